// Requests to servers outside, read under bounds on the answer's head as well as on its body.
// Qt's own HTTP reader collects a response's status line and header lines without a limit, one
// byte at a time, on its own thread and out of reach of the reply: a server that sends header
// lines without end makes it hold every byte (hundreds of MB) and keep a core busy for as long as
// the connection lasts, and a body bound never starts. A BoundedNetworkManager instead answers
// http and https requests with replies of its own HTTP/1.1 reader, which reads the answer where
// it arrives: at most kMaxHeaderBytes of status line and header lines (and as much again of a
// chunked body's trailer, 1 KiB per chunk head), a head complete within headerDeadlineMs of the
// request's end, and no more than 64 KiB waiting in the socket (the kernel holds back the rest).
// A request that breaks a bound ends at once with an error and its connection is closed; a bound
// on everything read from the connection is the caller's (BoundReadBytes). A connection closed
// before any of the answer came is tried again, up to three attempts, as Qt does. Every other
// scheme goes to Qt.
//
// What the reader does: one request per connection ("Connection: close"); a body from the
// caller's device, streamed; Content-Length, chunked and close-delimited bodies (a
// Transfer-Encoding other than chunked is refused, since the request offers none); interim 1xx
// answers skipped; a proxy of the manager used as Qt uses it: plain http goes to an HTTP proxy
// as a request for the whole URL ("GET http://host/path", with a Basic Proxy-Authorization when
// the proxy has a user), https through its CONNECT tunnel and everything through a SOCKS5 proxy;
// TLS with the request's configuration (read for https alone: reading it has Qt set up OpenSSL), whose
// errors are reported by sslErrors and never ignored unless the caller asks. The connection's
// set-up (a tunnel's handshake with its proxy, the TLS handshake) must end within
// setupDeadlineMs; the TCP connect itself is bounded by Qt's socket (its connect timer). The
// body is handed to the caller as it is parsed, a signal per read of the socket, not per chunk.
// What it does not do, unlike Qt's: addresses of a name are tried one after another, not
// IPv4 and IPv6 at once (a dead first address stalls the request until Qt's connect timer ends);
// no connection is kept for a later request; redirects are not followed (the Location is the
// RedirectionTargetAttribute); the body is handed over as sent (no Accept-Encoding is added);
// there is no cookie jar, cache or HTTP authentication signal: the requests set their own
// Authorization (a user and password in the URL are not sent).
// Not every request goes through it: the upload dialog's put (upload/upload.cpp) keeps Qt's
// manager, since its servers' challenges are answered by Qt with the URL's user and password in
// whatever scheme they ask (Basic, Digest, NTLM), which a preset Authorization cannot do.
// Threads: the manager's and its replies' (the GUI thread in this program).
#pragma once

#include <functional>

#include <QNetworkAccessManager>

class QTcpSocket;

class BoundedNetworkManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // The socket through which one attempt of a plain http request connects, owned by parent (the
    // reply): a new QTcpSocket. Called on the manager's thread as each attempt starts. A test's
    // manager hands out sockets of its own that connect nowhere; the reply asks of one only
    // connectToHost, reads, writes, abort and the signals of a QAbstractSocket. https always
    // connects through a QSslSocket of the reply's own.
    virtual QTcpSocket* NewPlainSocket(QObject* parent);

    // A head is at most a status line and a few dozen header lines; 64 KiB lets every real server
    // through (common servers refuse requests with a head over 8 to 16 KiB) and bounds what a
    // hostile one makes the program keep.
    static constexpr qint64 kMaxHeaderBytes = 64 * 1024;  // [bytes] status line and headers
    // [ms] from the request's last byte to the end of the answer's head. Tests shorten it.
    static int headerDeadlineMs;
    // [ms] from the start through a proxy tunnel, or from the TCP connect, to the request's
    // first byte: a server that takes the connection and never ends the TLS handshake. As long
    // as Qt's connect timer. Tests shorten it.
    static int setupDeadlineMs;

protected:
    QNetworkReply* createRequest(Operation op,
                                 const QNetworkRequest& request,
                                 QIODevice* outgoingData = nullptr) override;
};

// Bounds what reply, made by a BoundedNetworkManager, reads from its connection: every byte
// counts where it is read from the socket (status line, header lines, chunk size lines and their
// extensions, the trailer and the body), since chunk framing around a bounded body can be
// endless (a byte of body per 1 KiB size line). As soon as a read of the socket takes the count
// past limit, nothing of that read is parsed, overLimit runs once and the reply is aborted
// (unless overLimit ended it). Call it before control returns to the event loop. false for a
// reply of another manager, which is left as it is.
bool BoundReadBytes(QNetworkReply* reply, qint64 limit, std::function<void()> overLimit);
