// The program's own HTTP/1.1 reader (BoundedNetworkManager's replies) reading a server's answer
// from an in-process socket: status line, head fields, interim answers, Content-Length, chunked
// and close-delimited bodies, chunk extensions and trailers, with the caller's bounds on the body
// (WatchBodySize, TakeBoundedBody) and on the bytes read (BoundReadBytes). The socket connects
// nowhere: it takes the request and hands the answer to the reader in reads of the sizes the
// input chooses, holding no more than the socket's read buffer, as Qt's socket does. Posted
// events are delivered by hand until nothing moves; no timer of the reader runs.
//
// Input framing: six option bytes, then the answer.
//   byte 0  bits 0-1  the request: GET, HEAD, POST of a 5-byte body, GET made by BoundedRequest
//           bits 2-3  the caller: 0 reads all on readyRead; 1 reads slowly through a read
//                     buffer of 1 + 4 * byte 2 bytes, half of it a round; 2 watches the
//                     body (WatchBodySize and TakeBoundedBody with a bound of 256 * byte 2
//                     bytes); 3 bounds the bytes read (BoundReadBytes at 64 * byte 2) and
//                     reads all on readyRead
//           bits 4-5  connections closed after the request without an answer (0 to 3)
//           bit 6     the server keeps the connection open after its last byte; the caller
//                     then aborts
//   byte 1  read sizes: 0 as much as the socket's buffer takes; 1 to 127 up to that many
//           bytes; 128 to 255 up to (byte 1 - 127) * 512 bytes; each size from a fixed sequence
//   byte 2  the caller's bound or buffer (see above)
//   byte 3  start of a slice of the answer that is repeated in place (a long head, many chunks)
//   byte 4  the slice's length (0: no repeat)
//   byte 5  repeats of the slice, in units of 64; the answer is cut at 256 KiB
// The socket and a slow caller take at least 1/256 of the answer at a time.
//
// Promises checked, beyond not crashing: the reply finishes exactly once; it never stalls while
// the answer goes on or after the server has closed (it waits only on a connection kept open
// with the answer incomplete); nothing is handed over after finished; a reply without error has a final
// status (200 to 399) and, with a Content-Length framing, exactly that many body bytes; the body
// is never longer than the answer; no read asks for more than a head's bound plus one byte; with
// a bound on the bytes read, no read follows the one that passed it, and passing it ends the
// reply as cancelled after one report; a watched body that is taken is within its bound.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QBuffer>
#include <QCoreApplication>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpSocket>

#include "boundedbody.h"
#include "boundedhttp.h"

namespace {

[[noreturn]] void Broken()
{
    __builtin_trap();
}

// [bytes] of the answer after its repeats: room for a head or trailer past its 64 KiB bound and
// for framing past a watched body's bound of the bytes read (its bound plus 128 KiB).
constexpr qint64 kMaxAnswerBytes = 256 * 1024;
// A long answer is read in at least this many pieces' worth of bytes at a time, and a slow caller
// reads as much, so that an input costs a few hundred rounds of events at most.
constexpr qint64 kMostPieces = 256;

// The server side of one request, over all its attempts (connections).
struct Server {
    QByteArray answer;
    int drops = 0;         // connections still to close without an answer
    int readSizeCode = 0;  // byte 1
    uint32_t sizeState = 1;
    qint64 fed = 0;         // [bytes] of answer handed to the answering connection's buffer
    qint64 readTotal = 0;   // [bytes] the reader took from every connection
    qint64 lastRead = 0;    // [bytes] of its last read
    uint64_t activity = 0;  // counts every call and event that moved something
    int connections = 0;

    // The size of the next read the server's bytes make available (before the buffer's room).
    qint64 NextReadSize()
    {
        if (readSizeCode == 0)
            return kMaxAnswerBytes;
        sizeState = sizeState * 1103515245u + 12345u;  // a fixed sequence per input
        const qint64 most = readSizeCode < 128 ? readSizeCode : (readSizeCode - 127) * 512;
        return std::max<qint64>(1 + (sizeState >> 8) % uint32_t(most), answer.size() / kMostPieces);
    }
};

// A connected socket without a network: what the reply writes is kept, what the server has made
// available is read. Opened unbuffered, so each read of the reply is one readData.
class FakeSocket : public QTcpSocket {
public:
    FakeSocket(Server* server, QObject* parent) : QTcpSocket(parent), server_(server)
    {
        answers_ = server->drops == 0;
        if (server->drops > 0)
            --server->drops;
        ++server->connections;
    }

    using QTcpSocket::connectToHost;
    void connectToHost(const QString&, quint16, OpenMode mode, NetworkLayerProtocol) override
    {
        ++server_->activity;
        setOpenMode(mode | QIODevice::Unbuffered);
        setSocketState(ConnectingState);
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (closed_)
                    return;
                ++server_->activity;
                setSocketState(ConnectedState);
                emit connected();
            },
            Qt::QueuedConnection);
    }
    void disconnectFromHost() override { Shut(); }
    void close() override { Shut(); }

    qint64 bytesAvailable() const override { return available_; }
    qint64 bytesToWrite() const override { return 0; }

    // The request's head has arrived and the connection is still open.
    bool Asked() const { return !closed_ && !peerClosed_ && request_.contains("\r\n\r\n"); }
    bool answers() const { return answers_; }
    bool peerClosed() const { return peerClosed_; }
    qint64 available() const { return available_; }

    // Makes the server's next bytes available, as far as the read buffer has room; false when
    // there is nothing more or no room.
    bool Feed()
    {
        const qint64 room = readBufferSize() > 0 ? readBufferSize() - available_ : kMaxAnswerBytes;
        const qint64 left = server_->answer.size() - server_->fed;
        const qint64 n = std::min({server_->NextReadSize(), room, left});
        if (n <= 0)
            return false;
        server_->fed += n;
        available_ += n;
        ++server_->activity;
        emit readyRead();
        return true;
    }

    // The server closes its end: Qt reports the remote close, then the disconnection.
    void PeerClose()
    {
        peerClosed_ = true;
        ++server_->activity;
        const QPointer<FakeSocket> self(this);
        setSocketError(RemoteHostClosedError);
        emit errorOccurred(RemoteHostClosedError);
        if (self && !closed_) {
            setSocketState(UnconnectedState);
            emit disconnected();
        }
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (maxSize > BoundedNetworkManager::kMaxHeaderBytes + 1)
            Broken();  // the reader holds at most a head and one byte unparsed
        const qint64 n = std::min(maxSize, available_);
        if (n <= 0)
            return peerClosed_ ? -1 : 0;
        const qint64 from = server_->fed - available_;
        std::memcpy(data, server_->answer.constData() + from, size_t(n));
        available_ -= n;
        server_->readTotal += n;
        server_->lastRead = n;
        ++server_->activity;
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (closed_)
            return -1;
        request_.append(data, int(size));
        ++server_->activity;
        QMetaObject::invokeMethod(
            this,
            [this, size] {
                ++server_->activity;
                emit bytesWritten(size);
            },
            Qt::QueuedConnection);
        return size;
    }

private:
    void Shut()
    {
        if (closed_)
            return;
        closed_ = true;
        ++server_->activity;
        setSocketState(UnconnectedState);
        QIODevice::close();
    }

    Server* server_;
    QByteArray request_;
    qint64 available_ = 0;  // [bytes] of the answer in the socket's buffer, not read yet
    bool answers_ = false;  // false: closed after the request without an answer
    bool closed_ = false;   // by the reply
    bool peerClosed_ = false;
};

class FakeManager : public BoundedNetworkManager {
public:
    Server* server = nullptr;
    QPointer<FakeSocket> socket;  // the latest attempt's

    QTcpSocket* NewPlainSocket(QObject* parent) override
    {
        ++server->activity;
        auto* made = new FakeSocket(server, parent);
        socket = made;
        return made;
    }
};

FakeManager* Manager()
{
    static FakeManager* manager = [] {
        static int argc = 1;
        static char name[] = "fuzz_bounded_http";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);  // kept to the end, as Qt's own globals
        auto* m = new FakeManager;
        m->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return m;
    }();
    return manager;
}

QByteArray Answer(const uint8_t* data, size_t size)
{
    const QByteArray plain(reinterpret_cast<const char*>(data) + 6, int(size - 6));
    const int start = data[3];
    const int length = data[4];
    const qint64 repeats = qint64(data[5]) * 64;
    if (length == 0 || repeats == 0 || start + length > plain.size())
        return plain;
    const QByteArray slice = plain.mid(start, length);
    const qint64 room = kMaxAnswerBytes - (plain.size() - length);
    const int count = int(std::min<qint64>(repeats, std::max<qint64>(1, room / length)));
    return plain.left(start) + slice.repeated(count) + plain.mid(start + length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    FakeManager* manager = Manager();
    Server server;
    server.answer = Answer(data, size);
    server.readSizeCode = data[1];
    server.sizeState = 1u + data[1];
    server.drops = (data[0] >> 4) & 3;
    manager->server = &server;
    manager->socket = nullptr;
    const int request = data[0] & 3;
    const int caller = (data[0] >> 2) & 3;
    const bool keepOpen = (data[0] & 0x40) != 0;
    const int parameter = data[2];

    const QUrl url(QStringLiteral("http://fuzz.invalid/list.csv"));
    QBuffer upload;
    upload.setData("a=b&c");
    upload.open(QIODevice::ReadOnly);
    QNetworkReply* reply = nullptr;
    switch (request) {
    case 0: reply = manager->get(QNetworkRequest(url)); break;
    case 1: reply = manager->head(QNetworkRequest(url)); break;
    case 2: reply = manager->post(QNetworkRequest(url), &upload); break;
    default: reply = manager->get(BoundedRequest(url)); break;
    }

    int finished = 0;
    int readsAfterFinished = 0;
    QByteArray body;
    QObject::connect(reply, &QNetworkReply::finished, [&finished, &server] {
        ++finished;
        ++server.activity;
    });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        ++server.activity;
        if (finished > 0)
            ++readsAfterFinished;
        if (caller == 0 || caller == 3)
            body += reply->readAll();
    });
    const qint64 slowBuffer =
        std::max<qint64>(1 + 4 * qint64(parameter), server.answer.size() / kMostPieces);
    const qint64 bodyLimit = 256 * qint64(parameter);
    const qint64 readLimit = 64 * qint64(parameter);
    int overs = 0;
    if (caller == 1)
        reply->setReadBufferSize(slowBuffer);
    else if (caller == 2)
        WatchBodySize(reply, bodyLimit, [&overs] { ++overs; });
    else if (caller == 3)
        BoundReadBytes(reply, readLimit, [&overs] { ++overs; });

    // Delivers posted events until two rounds in a row move nothing; the slow caller reads a
    // little in each round.
    const auto settle = [&] {
        for (int quiet = 0; quiet < 2;) {
            const uint64_t before = server.activity;
            QCoreApplication::sendPostedEvents();
            if (caller == 1 && reply->isOpen() && reply->bytesAvailable() > 0) {
                body += reply->read(slowBuffer / 2 + 1);
                ++server.activity;
            }
            quiet = server.activity == before ? quiet + 1 : 0;
        }
    };
    // Hands the answer over while the reply takes it. The reply may wait only for more of the
    // answer from a connection kept open; stopping anywhere else (its request never sent, the
    // socket's buffer left full, bytes left unread, the server's close not ended) is a stall.
    bool waiting = false;
    for (;;) {
        settle();
        if (reply->isFinished())
            break;
        FakeSocket* socket = manager->socket;
        if (socket == nullptr || !socket->Asked())
            break;
        if (!socket->answers()) {
            socket->PeerClose();
            continue;
        }
        if (server.fed < server.answer.size()) {
            if (socket->Feed())
                continue;
            break;
        }
        if (socket->available() > 0)
            break;
        if (keepOpen) {
            waiting = true;
            break;
        }
        socket->PeerClose();
    }
    if (!reply->isFinished()) {
        if (!waiting)
            Broken();
        reply->abort();
        settle();
    }
    if (finished != 1 || readsAfterFinished != 0 || !reply->isFinished())
        Broken();

    if (caller == 2) {
        QByteArray taken;
        if (TakeBoundedBody(reply, bodyLimit, &taken) && taken.size() > bodyLimit)
            Broken();
    } else if (reply->isOpen()) {
        body += reply->readAll();
    }
    if (body.size() > server.answer.size())
        Broken();

    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (error == QNetworkReply::NoError && (status < 200 || status > 399))
        Broken();
    if (caller == 3) {
        // Nothing is read after the read that passed the bound, and passing it cancels the
        // reply after one report.
        if (server.readTotal - server.lastRead > readLimit)
            Broken();
        const bool passed = server.readTotal > readLimit;
        if (overs != (passed ? 1 : 0))
            Broken();
        if (passed && error != QNetworkReply::OperationCanceledError)
            Broken();
    }
    // A body framed by its Content-Length is that long.
    if (error == QNetworkReply::NoError && caller != 2 && request != 1 && status != 204 &&
        status != 304 && reply->hasRawHeader("Content-Length")) {
        bool chunked = false;
        for (const QByteArray& coding : reply->rawHeader("Transfer-Encoding").split(','))
            chunked = chunked || coding.trimmed().toLower() == "chunked";
        if (!chunked && body.size() != reply->rawHeader("Content-Length").toLongLong())
            Broken();
    }

    delete reply;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    manager->server = nullptr;
    return 0;
}
