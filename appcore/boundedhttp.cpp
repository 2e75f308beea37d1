// The bounded HTTP/1.1 reader behind BoundedNetworkManager. GUI thread (the manager's); every
// step runs from a socket, timer or device signal, so nothing here waits.
#include "boundedhttp.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include <QCoreApplication>
#include <QHash>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

int BoundedNetworkManager::headerDeadlineMs = 10000;
int BoundedNetworkManager::setupDeadlineMs = 30000;

namespace {

// What the socket reads from the kernel ahead of the parser: a server sending faster than the
// program reads is held back by TCP, not kept in memory.
constexpr qint64 kSocketBufferBytes = 64 * 1024;  // [bytes]
// Unparsed bytes held at most: one more than a whole head, so that a head without an end is seen
// to pass the bound.
constexpr qint64 kInputBytes = BoundedNetworkManager::kMaxHeaderBytes + 1;  // [bytes]
constexpr qint64 kSendChunkBytes = 64 * 1024;  // [bytes] of a request body written at a time
// A chunk head is a hexadecimal size and perhaps an extension; a line this long is no chunk head.
constexpr int kMaxChunkLineBytes = 1024;  // [bytes]

// Qt's own texts for the same failures, in Qt's translation contexts, so that a reply reads as
// one of Qt's whatever reader made it.
QString QtText(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

QNetworkReply::NetworkError ErrorOfStatus(int status)
{
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError
                            : QNetworkReply::UnknownContentError;
    }
}

QNetworkReply::NetworkError ErrorOfSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError: return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyConnectionTimeoutError: return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyProtocolError: return QNetworkReply::UnknownProxyError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

// The proxy the manager would use for url, as a tunnel for the socket; none when it names no
// HTTP or SOCKS5 proxy.
QNetworkProxy TunnelFor(const QNetworkAccessManager* manager, const QUrl& url)
{
    const QNetworkProxyQuery query(url);
    QList<QNetworkProxy> proxies;
    if (manager->proxyFactory() != nullptr)
        proxies = manager->proxyFactory()->queryProxy(query);
    else if (manager->proxy().type() != QNetworkProxy::DefaultProxy)
        proxies = {manager->proxy()};
    else
        proxies = QNetworkProxyFactory::proxyForQuery(query);
    for (const QNetworkProxy& p : proxies) {
        if (p.type() == QNetworkProxy::HttpProxy || p.type() == QNetworkProxy::Socks5Proxy)
            return p;
        if (p.type() == QNetworkProxy::NoProxy)
            break;
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

QByteArray VerbOf(QNetworkAccessManager::Operation op, const QNetworkRequest& request)
{
    switch (op) {
    case QNetworkAccessManager::HeadOperation: return "HEAD";
    case QNetworkAccessManager::GetOperation: return "GET";
    case QNetworkAccessManager::PutOperation: return "PUT";
    case QNetworkAccessManager::PostOperation: return "POST";
    case QNetworkAccessManager::DeleteOperation: return "DELETE";
    default: return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

class BoundedHttpReply : public QNetworkReply {
    Q_DECLARE_TR_FUNCTIONS(BoundedNetworkManager)

public:
    BoundedHttpReply(BoundedNetworkManager* manager,
                     QNetworkAccessManager::Operation op,
                     const QNetworkRequest& request,
                     QIODevice* outgoing)
        : QNetworkReply(manager), manager_(manager), outgoing_(outgoing),
          outgoingStart_(outgoing != nullptr ? outgoing->pos() : 0), verb_(VerbOf(op, request))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        headerTimer_.setSingleShot(true);
        connect(&headerTimer_, &QTimer::timeout, this, [this] {
            Fail(TimeoutError,
                 tr("The server sent no complete answer head within %1 s.")
                     .arg(BoundedNetworkManager::headerDeadlineMs / 1000.0, 0, 'g'));
        });
        setupTimer_.setSingleShot(true);
        connect(&setupTimer_, &QTimer::timeout, this, [this] {
            Fail(TimeoutError, QtText("QAbstractSocket", "Socket operation timed out"));
        });
        // Started from the event loop, as Qt's replies are: the caller connects its signals
        // first.
        QMetaObject::invokeMethod(
            this, [this] { Start(); }, Qt::QueuedConnection);
    }

    ~BoundedHttpReply() override
    {
        if (socket_ != nullptr) {
            socket_->disconnect(this);
            socket_->abort();
        }
    }

    void abort() override
    {
        if (isFinished())
            return;
        Close();
        QNetworkReply::close();
        End(OperationCanceledError, QtText("QNetworkReplyHttpImpl", "Operation canceled"));
    }

    qint64 bytesAvailable() const override
    {
        return body_.size() + QNetworkReply::bytesAvailable();
    }
    bool isSequential() const override { return true; }
    void setReadBufferSize(qint64 size) override
    {
        QNetworkReply::setReadBufferSize(size);
        PumpLater();
    }
    void ignoreSslErrors() override
    {
        if (auto* ssl = qobject_cast<QSslSocket*>(socket_))
            ssl->ignoreSslErrors();
        ignoreAllSsl_ = true;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (body_.isEmpty())
            return isFinished() ? -1 : 0;
        const qint64 n = std::min<qint64>(maxSize, body_.size());
        std::memcpy(data, body_.constData(), size_t(n));
        body_.remove(0, int(n));
        PumpLater();  // room again below the read buffer size
        return n;
    }
    void ignoreSslErrorsImplementation(const QList<QSslError>& errors) override
    {
        if (auto* ssl = qobject_cast<QSslSocket*>(socket_))
            ssl->ignoreSslErrors(errors);
        ignoredSsl_ = errors;
    }
    void sslConfigurationImplementation(QSslConfiguration& configuration) const override
    {
        configuration = sslConfig_ ? *sslConfig_ : request().sslConfiguration();
    }
    void setSslConfigurationImplementation(const QSslConfiguration& configuration) override
    {
        sslConfig_ = configuration;
    }

private:
    enum Stage { kConnecting, kHead, kBody, kChunkHead, kChunkData, kChunkEnd, kTrailer, kDone };

    void Start()
    {
        if (isFinished() || manager_.isNull())
            return;
        const QUrl u = url();
        const bool tls = u.scheme() == QLatin1String("https");
        if (tls) {
            if (!sslConfig_)
                sslConfig_ = request().sslConfiguration();
            auto* ssl = new QSslSocket(this);
            ssl->setSslConfiguration(*sslConfig_);
            if (ignoreAllSsl_)
                ssl->ignoreSslErrors();
            else if (!ignoredSsl_.isEmpty())
                ssl->ignoreSslErrors(ignoredSsl_);
            connect(ssl, &QSslSocket::encrypted, this, [this, ssl] {
                sslConfig_ = ssl->sslConfiguration();
                setAttribute(QNetworkRequest::ConnectionEncryptedAttribute, true);
                emit encrypted();
                SendHead();
            });
            connect(ssl,
                    QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors),
                    this,
                    [this](const QList<QSslError>& errors) { emit sslErrors(errors); });
            socket_ = ssl;
        } else {
            socket_ = manager_->NewPlainSocket(this);
            connect(socket_, &QAbstractSocket::connected, this, [this] { SendHead(); });
        }
        socket_->setReadBufferSize(kSocketBufferBytes);
        // Plain http goes to an HTTP proxy as a request for the whole URL, as Qt sends it:
        // proxies commonly tunnel (CONNECT) to port 443 only. https and SOCKS5 are tunnelled.
        proxy_ = TunnelFor(manager_, u);
        forwarded_ = !tls && proxy_.type() == QNetworkProxy::HttpProxy;
        socket_->setProxy(forwarded_ ? QNetworkProxy(QNetworkProxy::NoProxy) : proxy_);
        connect(socket_, &QAbstractSocket::connected, this, [this] {
            if (stage_ == kConnecting)  // the TLS handshake follows
                setupTimer_.start(BoundedNetworkManager::setupDeadlineMs);
        });
        connect(socket_, &QIODevice::readyRead, this, [this] { Pump(); });
        connect(socket_, &QIODevice::bytesWritten, this, [this] { Written(); });
        connect(socket_, &QAbstractSocket::disconnected, this, [this] {
            peerClosed_ = true;
            Pump();
        });
        connect(
            socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
                if (e == QAbstractSocket::RemoteHostClosedError) {
                    peerClosed_ = true;
                    Pump();
                } else {
                    SocketFailed(e);
                }
            });
        // Qt's socket bounds a direct connect (its connect timer) but not a tunnel's handshake
        // with the proxy.
        if (!forwarded_ && proxy_.type() != QNetworkProxy::NoProxy)
            setupTimer_.start(BoundedNetworkManager::setupDeadlineMs);
        const quint16 port = quint16(u.port(tls ? 443 : 80));
        if (forwarded_)
            socket_->connectToHost(proxy_.hostName(), proxy_.port());
        else if (tls)
            static_cast<QSslSocket*>(socket_)->connectToHostEncrypted(u.host(), port);
        else
            socket_->connectToHost(u.host(), port);
    }

    // ---- Sending

    void SendHead()
    {
        if (isFinished())
            return;
        const QUrl u = url();
        const QNetworkRequest r = request();
        QByteArray target = u.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (u.hasQuery())
            target += '?' + u.query(QUrl::FullyEncoded).toLatin1();
        const bool tls = u.scheme() == QLatin1String("https");
        QByteArray host = u.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':'))
            host = '[' + host + ']';  // an IPv6 address
        if (u.port() != -1 && u.port() != (tls ? 443 : 80))
            host += ':' + QByteArray::number(u.port());

        if (uploadTotal_ < 0) {  // the first attempt
            if (r.header(QNetworkRequest::ContentLengthHeader).isValid())
                uploadTotal_ = r.header(QNetworkRequest::ContentLengthHeader).toLongLong();
            else if (outgoing_ != nullptr && !outgoing_->isSequential())
                uploadTotal_ = outgoing_->size() - outgoing_->pos();
            else if (outgoing_ != nullptr)
                readWhole_ = true;  // unknown length: read whole, as Qt does
            else
                uploadTotal_ = 0;
            if (readWhole_) {
                uploadAll_ = outgoing_->readAll();
                uploadTotal_ = uploadAll_.size();
            }
        }

        QByteArray head = verb_ + ' ' + (forwarded_ ? "http://" + host + target : target) +
                          " HTTP/1.1\r\nHost: " + host + "\r\n";
        if (forwarded_ && !proxy_.user().isEmpty())
            head += "Proxy-Authorization: Basic " +
                    (proxy_.user() + QLatin1Char(':') + proxy_.password()).toUtf8().toBase64() +
                    "\r\n";
        for (const QByteArray& name : r.rawHeaderList()) {
            const QByteArray lower = name.toLower();
            if (lower == "host" || lower == "connection" || lower == "content-length" ||
                lower == "transfer-encoding")
                continue;
            head += name + ": " + r.rawHeader(name) + "\r\n";
        }
        const bool hasBody = outgoing_ != nullptr || uploadTotal_ > 0 ||
                             verb_ == QByteArrayLiteral("POST") ||
                             verb_ == QByteArrayLiteral("PUT");
        if (hasBody) {
            if (!r.header(QNetworkRequest::ContentTypeHeader).isValid() &&
                verb_ == QByteArrayLiteral("POST"))
                head += "Content-Type: application/x-www-form-urlencoded\r\n";
            head += "Content-Length: " + QByteArray::number(uploadTotal_) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        setupTimer_.stop();
        stage_ = kHead;
        socket_->write(head);
        if (outgoing_ != nullptr)
            connect(
                outgoing_,
                &QIODevice::readyRead,
                this,
                [this] { SendBody(); },
                Qt::UniqueConnection);
        SendBody();
    }

    // Writes the body a chunk at a time while the socket has little to write.
    void SendBody()
    {
        while (!isFinished() && uploaded_ < uploadTotal_ &&
               socket_->bytesToWrite() < kSendChunkBytes) {
            const qint64 want = std::min(kSendChunkBytes, uploadTotal_ - uploaded_);
            QByteArray chunk;
            if (readWhole_) {
                chunk = uploadAll_.mid(int(uploaded_), int(want));
            } else if (outgoing_ != nullptr) {
                chunk = outgoing_->read(want);
            }
            if (chunk.isEmpty()) {
                if (outgoing_ == nullptr || outgoing_->atEnd() || !outgoing_->isOpen())
                    Fail(UnknownContentError,
                         tr("The data to send ended before its announced length."));
                return;  // a sequential device: more when it is ready
            }
            socket_->write(chunk);
            uploaded_ += chunk.size();
        }
        RequestMaybeSent();
    }

    void Written()
    {
        if (uploadTotal_ > 0 && !isFinished()) {
            const qint64 bodyWritten = std::min(uploadTotal_, uploaded_ - socket_->bytesToWrite());
            emit uploadProgress(std::max<qint64>(0, bodyWritten), uploadTotal_);
        }
        SendBody();
    }

    // The head deadline starts once the request's last byte has gone to the kernel.
    void RequestMaybeSent()
    {
        if (requestSent_ || isFinished() || uploaded_ < uploadTotal_ || socket_->bytesToWrite() > 0)
            return;
        requestSent_ = true;
        if (stage_ == kHead)
            headerTimer_.start(BoundedNetworkManager::headerDeadlineMs);
    }

    // ---- Reading

    void PumpLater()
    {
        if (pumpQueued_ || isFinished())
            return;
        pumpQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pumpQueued_ = false;
                Pump();
            },
            Qt::QueuedConnection);
    }

    bool BodyRoom() const { return readBufferSize() <= 0 || body_.size() < readBufferSize(); }

    // Moves what the socket holds into the parser and parses it, as long as there is room.
    void Pump()
    {
        const QPointer<BoundedHttpReply> self(this);
        while (self && !isFinished() && socket_ != nullptr) {
            const bool bodyStage = stage_ == kBody || stage_ == kChunkData;
            bool progressed = false;
            if (in_.size() < kInputBytes && (!bodyStage || BodyRoom()) &&
                socket_->bytesAvailable() > 0) {
                const QByteArray read = socket_->read(kInputBytes - in_.size());
                readBytes_ += read.size();
                if (readLimit_ >= 0 && readBytes_ > readLimit_) {
                    ReadOverLimit();
                    return;
                }
                in_ += read;
                progressed = true;
            }
            const qint64 before = in_.size();
            const Stage stageBefore = stage_;
            Parse();
            if (!self || isFinished())
                return;
            if (!progressed && in_.size() == before && stage_ == stageBefore) {
                if (peerClosed_ && socket_->bytesAvailable() == 0 && (!bodyStage || BodyRoom()))
                    PeerEnded();
                return;
            }
        }
    }

    // Parses in_ as far as it goes, then hands the body bytes it found to the caller at once: a
    // body of many small chunks costs a signal per read, not one per chunk.
    void Parse()
    {
        const QPointer<BoundedHttpReply> self(this);
        ParseBuffered();
        if (!self)
            return;
        in_.remove(0, int(at_));
        at_ = 0;
        FlushBody();
    }

    void ParseBuffered()
    {
        const QPointer<BoundedHttpReply> self(this);
        while (self && !isFinished() && at_ < in_.size()) {
            switch (stage_) {
            case kConnecting:
            case kHead:
            case kTrailer: {
                qint64 begin = 0;
                qint64 length = 0;
                if (!TakeHeadLine(&begin, &length))
                    return;
                Line(QByteArray(in_.constData() + begin, int(length)));
                break;
            }
            case kChunkHead:
            case kChunkEnd:
            case kChunkData: {
                const qint64 before = at_;
                if (!ParseChunks() || at_ == before)
                    return;
                break;
            }
            case kBody: {
                if (!BodyRoom())
                    return;
                qint64 n = in_.size() - at_;
                if (remaining_ >= 0)
                    n = std::min(n, remaining_);
                body_.append(in_.constData() + at_, int(n));
                at_ += n;
                received_ += n;
                bodyArrived_ = true;
                if (remaining_ >= 0)
                    remaining_ -= n;
                if (remaining_ == 0) {
                    Finish();
                    return;
                }
                break;
            }
            case kDone:
                in_.clear();
                at_ = 0;
                return;
            }
        }
    }

    // The next line of the head (or trailer) from at_, as its start and length in in_ without
    // its line end, counted against the head's bound; false when no whole line has arrived (or
    // the bound was broken, which ends the reply). Only the line's room is searched for its end.
    bool TakeHeadLine(qint64* begin, qint64* length)
    {
        const qint64 room = BoundedNetworkManager::kMaxHeaderBytes - headBytes_;
        const qint64 available = in_.size() - at_;
        const char* from = in_.constData() + at_;
        const void* lf =
            std::memchr(from, '\n', size_t(std::max<qint64>(0, std::min(available, room))));
        if (lf == nullptr) {
            if (available >= room)
                Fail(ProtocolFailure,
                     tr("The head of the server's answer is larger than %1 KiB.")
                         .arg(BoundedNetworkManager::kMaxHeaderBytes / 1024));
            return false;
        }
        const qint64 end = static_cast<const char*>(lf) - from;
        headBytes_ += end + 1;
        *begin = at_;
        *length = end > 0 && from[end - 1] == '\r' ? end - 1 : end;
        at_ += end + 1;
        return true;
    }

    // Chunk lines and chunk data from at_, in one pass over the input with the body written in
    // place: stops where the input ends, the caller's read buffer is full or the last chunk came
    // (the trailer follows). false when the chunks are malformed; the reply has then failed.
    bool ParseChunks()
    {
        const char* data = in_.constData();
        const qint64 size = in_.size();
        const qint64 room = readBufferSize() > 0 ? readBufferSize() - body_.size() : size - at_;
        const int old = body_.size();
        body_.resize(old + int(std::max<qint64>(0, std::min(room, size - at_))));
        char* const outStart = body_.data() + old;
        char* const outEnd = body_.data() + body_.size();
        char* out = outStart;
        bool bad = false;
        while (at_ < size) {
            if (stage_ == kChunkData) {
                const qint64 n = std::min({size - at_, remaining_, qint64(outEnd - out)});
                if (n <= 0)
                    break;  // the caller's buffer is full
                std::memcpy(out, data + at_, size_t(n));
                out += n;
                at_ += n;
                remaining_ -= n;
                if (remaining_ == 0)
                    stage_ = kChunkEnd;
                continue;
            }
            // A line of a few bytes: a plain loop finds its end sooner than memchr sets up.
            const char* line = data + at_;
            const char* lineEnd = line + std::min<qint64>(size - at_, kMaxChunkLineBytes);
            const char* lf = line;
            while (lf < lineEnd && *lf != '\n')
                ++lf;
            if (lf == lineEnd) {
                bad = lineEnd - line >= kMaxChunkLineBytes;
                break;
            }
            at_ = lf + 1 - data;
            if (lf > line && lf[-1] == '\r')
                --lf;
            if (!ChunkLine(line, lf - line)) {
                bad = true;
                break;
            }
            if (stage_ == kTrailer)
                break;
        }
        body_.resize(old + int(out - outStart));
        if (out != outStart) {
            received_ += out - outStart;
            bodyArrived_ = true;
        }
        if (bad)
            Fail(ProtocolFailure, QtText("QHttp", "Data corrupted"));
        return !bad;
    }

    // A chunk's size line ("1f;name=value") or the line end after its data; false when it is
    // neither.
    bool ChunkLine(const char* line, qint64 length)
    {
        if (stage_ == kChunkEnd) {
            stage_ = kChunkHead;
            return length == 0;
        }
        const char* end = line;  // of the size, before any extension
        while (end < line + length && *end != ';')
            ++end;
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        while (line < end && blank(*line))
            ++line;
        while (end > line && blank(end[-1]))
            --end;
        if (line == end)
            return false;
        qint64 n = 0;
        for (const char* c = line; c < end; ++c) {
            const int digit = *c >= '0' && *c <= '9'   ? *c - '0'
                              : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10
                              : *c >= 'A' && *c <= 'F' ? *c - 'A' + 10
                                                       : -1;
            if (digit < 0 || n > (std::numeric_limits<qint64>::max() >> 4))
                return false;
            n = n * 16 + digit;
        }
        remaining_ = n;
        stage_ = n == 0 ? kTrailer : kChunkData;
        if (n == 0)
            headBytes_ = 0;  // the trailer has a head's bound of its own
        return true;
    }

    void Line(const QByteArray& line)
    {
        switch (stage_) {
        case kConnecting:
        case kHead:
            if (status_ == 0) {
                if (line.isEmpty())
                    return;  // blank lines before the status line are tolerated
                StatusLine(line);
            } else if (line.isEmpty()) {
                HeadEnded();
            } else if ((line.startsWith(' ') || line.startsWith('\t')) && !fields_.isEmpty()) {
                fields_.last().second += ' ' + line.trimmed();  // a folded line continues
            } else {
                const int colon = line.indexOf(':');
                if (colon <= 0) {
                    Fail(ProtocolFailure, QtText("QHttp", "Data corrupted"));
                    return;
                }
                fields_.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            return;
        case kTrailer:
            if (line.isEmpty())
                Finish();
            return;
        case kChunkHead:
        case kChunkEnd:
        case kBody:
        case kChunkData:
        case kDone: return;
        }
    }

    void StatusLine(const QByteArray& line)
    {
        // "HTTP/1.1 200 OK"
        const QList<QByteArray> parts = line.split(' ');
        bool ok = false;
        const int code = parts.size() >= 2 ? parts[1].toInt(&ok) : 0;
        if (!line.startsWith("HTTP/") || !ok || code < 100 || code > 999) {
            Fail(ProtocolFailure, QtText("QHttp", "Data corrupted"));
            return;
        }
        status_ = code;
        reason_ = line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1);
        if (parts.size() < 3)
            reason_.clear();
    }

    void HeadEnded()
    {
        if (status_ >= 100 && status_ < 200) {
            // An interim answer ("100 Continue"): the real one follows, under the same bound.
            status_ = 0;
            fields_.clear();
            return;
        }
        headerTimer_.stop();
        stage_ = kBody;
        // The fields as Qt's reader gives them: a name's lines joined in order (a Set-Cookie's
        // by a line end, others by a comma), each name found by its lower case in a hash.
        // Handing the fields to the reply still costs a search of its list per name
        // (QNetworkReply::setRawHeader), once where Qt's reader searches it twice.
        QList<QPair<QByteArray, QByteArray>> merged;
        QHash<QByteArray, int> index;  // lower-case name: its place in merged
        index.reserve(fields_.size());
        for (const auto& field : fields_) {
            const QByteArray lower = field.first.toLower();
            const auto found = index.constFind(lower);
            if (found == index.constEnd()) {
                index.insert(lower, merged.size());
                merged.append(field);
            } else {
                merged[*found].second += (lower == "set-cookie" ? "\n" : ", ") + field.second;
            }
        }
        // Framing: a Transfer-Encoding overrides any Content-Length, whatever that holds. The
        // request offers no transfer coding but chunked, so a server may use no other (gzip
        // would reach the caller still compressed): chunked must be the only one, beside an
        // identity that changes nothing. Without one, one length however often it is repeated
        // (a list of identical values is one value; values that differ are refused).
        const auto encoding = index.constFind(QByteArrayLiteral("transfer-encoding"));
        bool chunked = false;
        if (encoding != index.constEnd()) {
            QList<QByteArray> codings;
            for (const QByteArray& coding : merged[*encoding].second.split(',')) {
                const QByteArray name = coding.trimmed().toLower();
                if (!name.isEmpty() && name != "identity")
                    codings.append(name);
            }
            if (!codings.isEmpty() && codings != QList<QByteArray>{"chunked"}) {
                Fail(ProtocolFailure,
                     tr("The server sent its answer in a transfer coding this program does not "
                        "read: %1.")
                         .arg(QString::fromLatin1(merged[*encoding].second)));
                return;
            }
            chunked = !codings.isEmpty();
        }
        qint64 length = -1;
        const auto lengthField = index.constFind(QByteArrayLiteral("content-length"));
        if (lengthField != index.constEnd() && !chunked) {
            for (const QByteArray& value : merged[*lengthField].second.split(',')) {
                bool ok = false;
                const qint64 n = value.trimmed().toLongLong(&ok);
                if (!ok || n < 0 || (length >= 0 && n != length)) {
                    Fail(ProtocolFailure, QtText("QHttp", "Data corrupted"));
                    return;
                }
                length = n;
            }
            merged[*lengthField].second = QByteArray::number(length);
        }
        for (const auto& field : merged)
            setRawHeader(field.first, field.second);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status_);
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(reason_));
        if (status_ >= 300 && status_ < 400 && hasRawHeader("Location"))
            setAttribute(QNetworkRequest::RedirectionTargetAttribute,
                         QUrl::fromEncoded(rawHeader("Location")));
        const bool noBody = verb_ == QByteArrayLiteral("HEAD") || status_ == 204 || status_ == 304;
        if (noBody) {
            remaining_ = 0;
        } else if (chunked) {
            stage_ = kChunkHead;
        } else {
            remaining_ = length;  // -1: the body ends with the connection
            total_ = length;
        }
        const QPointer<BoundedHttpReply> self(this);
        emit metaDataChanged();
        if (self && !isFinished() && stage_ == kBody && remaining_ == 0)
            Finish();
    }

    // Tells the caller of the body bytes that Parse added.
    void FlushBody()
    {
        if (!bodyArrived_ || isFinished())
            return;
        bodyArrived_ = false;
        const QPointer<BoundedHttpReply> self(this);
        emit readyRead();
        if (self && !isFinished())
            emit downloadProgress(received_, total_);
    }

    // The server closed the connection and everything it sent was parsed.
    void PeerEnded()
    {
        if (isFinished())
            return;
        if (stage_ == kBody && remaining_ < 0)
            Finish();  // a body that ends with the connection
        else if (!SendAgain())
            Fail(RemoteHostClosedError, QtText("QHttp", "Connection closed"));
    }

    // Qt's reader sends a request again, on a new connection and up to three times in all, when
    // its connection closed before any of the answer came (a server that dropped a busy or idle
    // connection); the program's callers count on it. false when it may not: something of the
    // answer came, the attempts are used up, or the body cannot be read again.
    bool SendAgain()
    {
        constexpr int kMaxAttempts = 3;
        if (attempts_ >= kMaxAttempts || status_ != 0 || headBytes_ != 0 || !in_.isEmpty())
            return false;
        if (outgoing_ != nullptr && !readWhole_ &&
            (outgoing_->isSequential() || !outgoing_->seek(outgoingStart_)))
            return false;
        ++attempts_;
        headerTimer_.stop();
        setupTimer_.stop();
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
        stage_ = kConnecting;
        uploaded_ = 0;
        requestSent_ = false;
        peerClosed_ = false;
        QMetaObject::invokeMethod(
            this, [this] { Start(); }, Qt::QueuedConnection);
        return true;
    }

    void SocketFailed(QAbstractSocket::SocketError e)
    {
        const NetworkError code = ErrorOfSocket(e);
        QString text;
        switch (code) {
        case HostNotFoundError:
            text = QtText("QHttp", "Host %1 not found").arg(url().host());
            break;
        case ConnectionRefusedError: text = QtText("QHttp", "Connection refused"); break;
        case SslHandshakeFailedError: text = QtText("QHttp", "SSL handshake failed"); break;
        case ProxyAuthenticationRequiredError:
            text = QtText("QHttp", "Proxy requires authentication");
            break;
        case TimeoutError: text = QtText("QAbstractSocket", "Socket operation timed out"); break;
        default: text = socket_->errorString(); break;
        }
        Fail(code, text);
    }

    // A read of the socket took what was read past the caller's bound.
    void ReadOverLimit()
    {
        const QPointer<BoundedHttpReply> self(this);
        Close();  // nothing more is read or parsed
        if (overRead_) {
            const std::function<void()> report = std::move(overRead_);
            overRead_ = nullptr;
            report();
        }
        if (self)
            abort();
    }

    // ---- Ending

    void Close()
    {
        headerTimer_.stop();
        setupTimer_.stop();
        stage_ = kDone;
        if (socket_ != nullptr) {
            socket_->disconnect(this);
            socket_->abort();  // the descriptor is closed here, not at a later event
        }
    }

    void Fail(NetworkError code, const QString& text)
    {
        if (isFinished())
            return;
        Close();
        End(code, text);
    }

    void Finish()
    {
        if (isFinished())
            return;
        const QPointer<BoundedHttpReply> self(this);
        FlushBody();
        if (!self || isFinished())
            return;
        Close();
        if (status_ == 401) {
            End(AuthenticationRequiredError, QtText("QHttp", "Host requires authentication"));
        } else if (status_ == 407) {
            End(ProxyAuthenticationRequiredError, QtText("QHttp", "Proxy requires authentication"));
        } else if (status_ >= 400) {
            End(ErrorOfStatus(status_),
                QtText("QNetworkReply", "Error transferring %1 - server replied: %2")
                    .arg(url().toString(), QString::fromLatin1(reason_)));
        } else {
            End(NoError, QString());
        }
    }

    void End(NetworkError code, const QString& text)
    {
        setFinished(true);
        const QPointer<BoundedHttpReply> self(this);
        if (code != NoError) {
            setError(code, text);
            emit errorOccurred(code);
        }
        if (self)
            emit readChannelFinished();
        if (self)
            emit finished();
    }

    QPointer<BoundedNetworkManager> manager_;
    QAbstractSocket* socket_ = nullptr;
    QPointer<QIODevice> outgoing_;
    qint64 outgoingStart_;  // [bytes] where the body starts in outgoing_
    QByteArray verb_;
    // Read from the request when a TLS connection starts, or set by the caller. Not made sooner:
    // making any configuration, even an empty one, has Qt set up OpenSSL (on the first request,
    // from a few ms up to a tenth of a second on the GUI thread), which plain http does without.
    std::optional<QSslConfiguration> sslConfig_;
    QList<QSslError> ignoredSsl_;
    bool ignoreAllSsl_ = false;
    QTimer headerTimer_;
    QTimer setupTimer_;  // from the start (through a tunnel) or the TCP connect to the request
    QNetworkProxy proxy_;
    bool forwarded_ = false;  // plain http through an HTTP proxy: the request names the whole URL
    Stage stage_ = kConnecting;
    QByteArray in_;            // read from the socket; at most kInputBytes
    qint64 at_ = 0;            // [bytes] of in_ parsed; removed when a parse ends
    QByteArray body_;          // parsed body bytes the caller has not read
    qint64 headBytes_ = 0;     // [bytes] of the answer's head lines so far (or the trailer's)
    qint64 remaining_ = -1;    // [bytes] of the body or chunk still to come; -1 until the close
    qint64 total_ = -1;        // [bytes] announced length of the body
    qint64 received_ = 0;      // [bytes] of body delivered
    qint64 uploadTotal_ = -1;  // [bytes] of the request body; -1 before the first attempt
    qint64 uploaded_ = 0;      // [bytes] of it handed to the socket
    QByteArray uploadAll_;     // a body of unknown length, read whole
    bool readWhole_ = false;
    int status_ = 0;
    QByteArray reason_;
    QList<QPair<QByteArray, QByteArray>> fields_;
    bool requestSent_ = false;
    bool peerClosed_ = false;
    bool pumpQueued_ = false;
    bool bodyArrived_ = false;  // body bytes were parsed that the caller has not been told of
    int attempts_ = 1;
    qint64 readBytes_ = 0;   // [bytes] read from the socket: head, framing and body
    qint64 readLimit_ = -1;  // [bytes] readBytes_ may reach; -1: no bound
    std::function<void()> overRead_;

    friend bool ::BoundReadBytes(QNetworkReply*, qint64, std::function<void()>);
};

}  // namespace

QNetworkReply* BoundedNetworkManager::createRequest(Operation op,
                                                    const QNetworkRequest& request,
                                                    QIODevice* outgoingData)
{
    const QString scheme = request.url().scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    return new BoundedHttpReply(this, op, request, outgoingData);
}

QTcpSocket* BoundedNetworkManager::NewPlainSocket(QObject* parent)
{
    return new QTcpSocket(parent);
}

bool BoundReadBytes(QNetworkReply* reply, qint64 limit, std::function<void()> overLimit)
{
    auto* bounded = dynamic_cast<BoundedHttpReply*>(reply);
    if (bounded == nullptr)
        return false;
    bounded->readLimit_ = limit;
    bounded->overRead_ = std::move(overLimit);
    return true;
}
