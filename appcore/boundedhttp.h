// Requests to servers outside, read under bounds on the answer's head as well as on its body.
// Qt's own HTTP reader collects a response's status line and header lines without a limit, one
// byte at a time, on its own thread and out of reach of the reply: a server that sends header
// lines without end makes it hold every byte (hundreds of MB) and keep a core busy for as long as
// the connection lasts, and a body bound never starts. A BoundedNetworkManager instead answers
// http and https requests with replies of its own HTTP/1.1 reader, which reads the answer where
// it arrives: at most kMaxHeaderBytes of status line and header lines (and as much again of a
// chunked body's trailer, 1 KiB per chunk head), a head complete within headerDeadlineMs of the
// request's end, and no more than 64 KiB waiting in the socket (the kernel holds back the rest).
// A request that breaks a bound ends at once with an error and its connection is closed. A
// connection closed before any of the answer came is tried again, up to three attempts, as Qt
// does. Every other scheme goes to Qt.
//
// What the reader does: one request per connection ("Connection: close"); a body from the
// caller's device, streamed; Content-Length, chunked and close-delimited bodies; interim 1xx
// answers skipped; a proxy of the manager (HTTP CONNECT or SOCKS5) used as a tunnel, for plain
// http too; TLS with the
// request's configuration, whose errors are reported by sslErrors and never ignored unless the
// caller asks. Redirects are not followed (the Location is the RedirectionTargetAttribute), the
// body is handed over as sent (no Accept-Encoding is added), and there is no cookie jar, cache or
// HTTP authentication signal: the requests set their own Authorization (a user and password in
// the URL are not sent).
// Threads: the manager's and its replies' (the GUI thread in this program).
#pragma once

#include <QNetworkAccessManager>

class BoundedNetworkManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // A head is at most a status line and a few dozen header lines; 64 KiB lets every real server
    // through (common servers refuse requests with a head over 8 to 16 KiB) and bounds what a
    // hostile one makes the program keep.
    static constexpr qint64 kMaxHeaderBytes = 64 * 1024;  // [bytes] status line and headers
    // [ms] from the request's last byte to the end of the answer's head. Tests shorten it.
    static int headerDeadlineMs;

protected:
    QNetworkReply* createRequest(Operation op,
                                 const QNetworkRequest& request,
                                 QIODevice* outgoingData = nullptr) override;
};
