// The newsroom dialogs' network helpers.
#include "newsroomnet.h"

#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QXmlStreamReader>

#include "appcore.h"
#include "boundedbody.h"

// Prepares newsroom requests and turns their replies into plain values. UrlPart encodes a value
// before it joins a path, and NewsroomRequest puts that path behind the base URL as it stands.
// LimitAnswerSize has to be called before the body has come in; it leaves its verdict as a
// property on the reply, where ReadAnswer looks for it. The XML readers then work on the bytes
// ReadAnswer yields.
QString NewsroomBaseUrl(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

QNetworkRequest
NewsroomRequest(const QString& baseUrl, const QString& path, const char* contentType)
{
    // The body asked for as stored: a compressed answer would be inflated out of sight of the
    // answer bound.
    QNetworkRequest request = BoundedRequest(QUrl(baseUrl + path, QUrl::StrictMode));
    if (contentType != nullptr)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(contentType));
    return request;
}

QString UrlPart(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QByteArray BasicAuthorization(const QString& userColonPassword)
{
    return "Basic " + userColonPassword.toUtf8().toBase64();
}

void LimitAnswerSize(QNetworkReply* reply)
{
    // The pointer turns null when the reply is destroyed, so a late callback touches nothing.
    QPointer<QNetworkReply> guard(reply);
    WatchBodySize(reply, kNewsroomAnswerMaxBytes, [guard] {
        if (guard != nullptr)
            guard->setProperty("answerTooLarge", true);
    });
}

bool ReadAnswer(QNetworkReply* reply, QByteArray* body)
{
    // Cleared first, so the early return below leaves no earlier answer in body.
    body->clear();
    if (reply->error() != QNetworkReply::NoError || reply->property("answerTooLarge").toBool())
        return false;
    return TakeBoundedBody(reply, kNewsroomAnswerMaxBytes, body);
}

bool XmlElementTexts(const QByteArray& xml, const QString& name, QStringList* texts)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name) {
            // Only the element's own text counts: x, a child, then z gives "xz". A child of the
            // same name is skipped too and adds no entry.
            const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
            if (reader.hasError())
                break;
            texts->append(text);
        }
    }
    return !reader.hasError();
}

QString XmlElementText(const QByteArray& xml, const QString& name)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name) {
            const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
            // Reading ends at the first match, so broken XML after it goes unnoticed here, unlike
            // in XmlElementTexts.
            return reader.hasError() ? QString() : text;
        }
    return QString();
}

QString XmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            // ++i steps over the low half, which the surrogate test below would otherwise drop.
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        out += c;
    }
    return out;
}

QString UtcStamp(const QDateTime& when)
{
    // Noon at UTC+2 gives 10:00:00.000Z; the conversion must come first, since the Z is merely
    // appended.
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")) + QLatin1Char('Z');
}
