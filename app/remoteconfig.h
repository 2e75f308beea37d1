// RemoteConfig receives a remote configuration document from a provisioning service and hands it
// to the windows that apply it (updateWithJSON, connected directly: the receivers run inside the
// emit). The main window creates one, without a parent, and deletes it.
//
// Nothing in this build requests a document: requestConfig and requestConfigCommon have no body,
// so "Reload remote configuration" does nothing. The reply handlers keep their contract for a
// request added later, which must be made by BoundedRequest (boundedbody.h), make its reply the
// pending one (SetPendingConfigReply), set a wait cursor and connect the reply's finished signal
// to one of the two configuration handlers.
//
// A reply is untrusted: one that is not the pending one is ignored (its cursor untouched), a body
// over kMaxDocumentBytes is not parsed, and TLS errors are collected, never ignored.
// Threads: GUI thread only.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>

class QNetworkReply;

class RemoteConfig : public QObject {
    Q_OBJECT

public:
    // A document is a few hundred bytes; a larger body counts as no document.
    static constexpr qint64 kMaxDocumentBytes = 1 << 20;  // [bytes] 1 MiB

    explicit RemoteConfig(QObject* parent = nullptr);

    // The reply the configuration handlers accept, and the login reply. Null when none. The
    // configuration reply's body is read under kMaxDocumentBytes from here on: a larger one ends
    // the request as soon as the bound is passed.
    void SetPendingConfigReply(QNetworkReply* reply);
    void SetPendingLoginReply(QNetworkReply* reply) { pendingLoginReply = reply; }
    QNetworkReply* PendingConfigReply() const { return pendingConfigReply; }
    QNetworkReply* PendingLoginReply() const { return pendingLoginReply; }

    // The last document received.
    const QJsonObject& KeptConfig() const { return keptConfig; }
    // Every TLS error text reported, each followed by a line feed.
    const QString& SslErrorText() const { return sslErrorText; }
    // "Downloaded configuration successfully" or "No configuration available" after a reply;
    // empty before the first.
    const QString& StatusText() const { return statusText; }

signals:
    void updateWithJSON(QJsonObject json);
    // Declared for the windows that take it; never emitted.
    void SwitchToPentrelApp(bool on);

public slots:
    void requestConfig();
    void requestConfigCommon();
    // The pending reply: its body, when it is a non-empty JSON object, is kept and emitted;
    // anything else sets "No configuration available" and emits an empty object.
    void replyFinishedConfig(QNetworkReply* reply);
    // As replyFinishedConfig, except that a failure emits nothing and keeps the status text.
    void replyFinishedConfigCommon(QNetworkReply* reply);
    void replyFinishedLogin(QNetworkReply* reply);
    void sslErrors(QNetworkReply* reply, const QList<QSslError>& errors);

private:
    // Restores the request's wait cursor, schedules the reply for deletion and clears it; false
    // (nothing done) for any reply but the pending one.
    bool TakePendingConfigReply(QNetworkReply* reply);
    // The body as a document: false for a network error, an oversized body, or a body that is
    // not a non-empty JSON object.
    static bool ReadDocument(QNetworkReply* reply, QJsonObject* document);
    void Accept(const QJsonObject& document);

    QNetworkReply* pendingConfigReply = nullptr;
    QNetworkReply* pendingLoginReply = nullptr;
    QJsonObject keptConfig;
    QString sslErrorText;
    QString statusText;
};
