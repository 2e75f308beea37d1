// What the two newsroom upload dialogs (uploadAFT, uploadDIRA) share on the network side: the
// base URL, requests with the program's user agent, URL parts percent-encoded, answers read under
// a size limit, XML element texts, XML-safe values and the UTC time stamps of the boxes service.
// Threads: GUI thread (the replies' thread).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>

class QNetworkReply;

// [bytes] An answer larger than this is not parsed and counts as failed.
inline constexpr qint64 kNewsroomAnswerMaxBytes = 1 << 20;

// url with one "/" appended when it does not end in one, so that a path never runs into the host.
QString NewsroomBaseUrl(QString url);
// A request for baseUrl + path (path already encoded) with "User-Agent" and, when contentType is
// not null, "Content-Type".
QNetworkRequest NewsroomRequest(const QString& baseUrl,
                                const QString& path,
                                const char* contentType = "application/xml");
// A value that goes into a path or a query: every character but the unreserved ones is
// percent-encoded ("+" too, which a server would read as a space).
QString UrlPart(const QString& value);
// "Basic " + Base64 of the UTF-8 "user:password".
QByteArray BasicAuthorization(const QString& userColonPassword);
// Aborts the reply as soon as more than kNewsroomAnswerMaxBytes have arrived (the body is then
// never parsed).
void LimitAnswerSize(QNetworkReply* reply);
// The body of a finished reply: false on a network error or a body over the limit.
bool ReadAnswer(QNetworkReply* reply, QByteArray* body);
// The texts of every element named name, in order; false when the XML is not well-formed (the
// texts found so far are still given).
bool XmlElementTexts(const QByteArray& xml, const QString& name, QStringList* texts);
// The first text of element name; empty when there is none or the XML is broken before it.
QString XmlElementText(const QByteArray& xml, const QString& name);
// text without the characters XML 1.0 cannot carry (controls other than tab and line ends,
// U+FFFE, U+FFFF, unpaired surrogates).
QString XmlSafe(const QString& text);
// "yyyy-MM-ddThh:mm:ss.zzz" + "Z" of when in UTC.
QString UtcStamp(const QDateTime& when);
