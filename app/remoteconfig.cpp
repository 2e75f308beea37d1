// RemoteConfig: the reply handlers of a remote configuration document. GUI thread only.
#include "remoteconfig.h"

#include <QApplication>
#include <QJsonDocument>
#include <QNetworkReply>

#include "boundedbody.h"
#include "jsontext.h"

RemoteConfig::RemoteConfig(QObject* parent) : QObject(parent) {}

// No configuration service is addressed by this build: the requests stay empty.
void RemoteConfig::requestConfig() {}

void RemoteConfig::requestConfigCommon() {}

void RemoteConfig::SetPendingConfigReply(QNetworkReply* reply)
{
    pendingConfigReply = reply;
    if (reply != nullptr)
        WatchBodySize(reply, kMaxDocumentBytes);
}

bool RemoteConfig::TakePendingConfigReply(QNetworkReply* reply)
{
    // The wait cursor belongs to the pending request: a late answer to an earlier one must not
    // take away the cursor of the request still running.
    if (reply == nullptr || reply != pendingConfigReply)
        return false;
    QApplication::restoreOverrideCursor();
    reply->deleteLater();
    pendingConfigReply = nullptr;
    return true;
}

bool RemoteConfig::ReadDocument(QNetworkReply* reply, QJsonObject* document)
{
    if (reply->error() != QNetworkReply::NoError)
        return false;
    QByteArray body;
    if (!TakeBoundedBody(reply, kMaxDocumentBytes, &body))
        return false;
    const QJsonDocument parsed = ParseJsonText(body);
    if (parsed.isNull() || parsed.isEmpty() || !parsed.isObject())
        return false;
    *document = parsed.object();
    return !document->isEmpty();
}

void RemoteConfig::Accept(const QJsonObject& document)
{
    statusText = tr("Downloaded configuration successfully");
    keptConfig = document;
    emit updateWithJSON(keptConfig);
}

void RemoteConfig::replyFinishedConfig(QNetworkReply* reply)
{
    if (!TakePendingConfigReply(reply))
        return;
    QJsonObject document;
    if (ReadDocument(reply, &document)) {
        Accept(document);
        return;
    }
    // The receivers report an empty document to the user.
    statusText = tr("No configuration available");
    emit updateWithJSON(QJsonObject());
}

void RemoteConfig::replyFinishedConfigCommon(QNetworkReply* reply)
{
    if (!TakePendingConfigReply(reply))
        return;
    QJsonObject document;
    if (ReadDocument(reply, &document))
        Accept(document);
}

void RemoteConfig::replyFinishedLogin(QNetworkReply* reply)
{
    if (reply == nullptr || reply != pendingLoginReply)
        return;
    reply->deleteLater();
    pendingLoginReply = nullptr;
}

void RemoteConfig::sslErrors(QNetworkReply*, const QList<QSslError>& errors)
{
    for (const QSslError& error : errors)
        sslErrorText += error.errorString() + QLatin1Char('\n');
}
