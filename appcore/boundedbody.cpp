// Bodies from outside under a bound on the bytes read and inflated. GUI thread (the reply's).
#include "boundedbody.h"

#include <zlib.h>

#include <QNetworkReply>
#include <QObject>

#include "appcore.h"
#include "boundedhttp.h"

namespace {

const char kWatcherName[] = "orvacastBodyWatcher";
const QByteArray kIdentity = QByteArrayLiteral("identity");

// A body Qt hands over as sent (the request asked for identity) but the server compressed.
bool InflatesHere(const QNetworkReply* reply)
{
    if (reply->request().rawHeader("Accept-Encoding") != kIdentity)
        return false;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    return encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate";
}

class BodyWatcher : public QObject {
public:
    BodyWatcher(QNetworkReply* reply, qint64 limit, std::function<void()> overLimit)
        : QObject(reply), reply_(reply), limit_(limit), overLimit_(std::move(overLimit))
    {
        setObjectName(QLatin1String(kWatcherName));
        reply->setReadBufferSize(limit + 1);
        connect(reply, &QNetworkReply::readyRead, this, [this] { Take(); });
        // The bytes read from the connection are bounded too, with room for what honest framing
        // adds to a body at the bound: a head and a chunked body's trailer at the reader's bound
        // (64 KiB each), and at most 8 bytes around each chunk (a size line such as "2000\r\n",
        // the line end after the data), a sixteenth of the body in chunks of 128 bytes or more.
        // Framing made to be endless (size lines padded with zeros, long extensions) ends the
        // request there.
        const qint64 readLimit = limit + limit / 16 + 2 * BoundedNetworkManager::kMaxHeaderBytes;
        BoundReadBytes(reply, readLimit, [this] {
            readOver_ = true;
            Report();
        });
    }

    ~BodyWatcher() override
    {
        if (decoding_)
            inflateEnd(&stream_);
    }

    // Moves what the reply holds into the body, at most limit + 1 bytes in all, read or
    // inflated.
    void Take()
    {
        if (!started_) {
            started_ = true;
            // 15 + 32: a gzip or a zlib stream, told apart by its header.
            decoding_ = InflatesHere(reply_) && inflateInit2(&stream_, 15 + 32) == Z_OK;
        }
        while (!Over() && reply_->bytesAvailable() > 0) {
            const QByteArray chunk = reply_->read(limit_ + 1 - (decoding_ ? read_ : body_.size()));
            if (chunk.isEmpty())
                break;
            read_ += chunk.size();
            if (!decoding_)
                body_ += chunk;
            else if (!broken_)
                Inflate(chunk);
            ended_ = ended_ && !broken_;
        }
        if (Over())
            Report();
    }

    bool Over() const { return body_.size() > limit_ || read_ > limit_ || readOver_; }
    // Empty for a compressed body that did not inflate to its end.
    QByteArray Body() const { return decoding_ && !ended_ ? QByteArray() : body_; }

private:
    // Tells the caller once that the bound was passed, and ends the request.
    void Report()
    {
        if (reported_)
            return;
        reported_ = true;
        if (overLimit_)
            overLimit_();
        if (!reply_->isFinished())
            reply_->abort();
    }

    // Adds what chunk inflates to, up to limit + 1 bytes of body. A stream that ends is
    // followed by the next gzip member, if any.
    void Inflate(const QByteArray& chunk)
    {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
        stream_.avail_in = uInt(chunk.size());
        char out[64 * 1024];
        while (stream_.avail_in > 0 && body_.size() <= limit_) {
            stream_.next_out = reinterpret_cast<Bytef*>(out);
            stream_.avail_out = uInt(std::min<qint64>(sizeof out, limit_ + 1 - body_.size()));
            const int result = inflate(&stream_, Z_NO_FLUSH);
            body_.append(out, int(reinterpret_cast<char*>(stream_.next_out) - out));
            ended_ = result == Z_STREAM_END;
            if (ended_) {
                inflateReset(&stream_);
            } else if (result != Z_OK) {
                broken_ = true;
                return;
            }
        }
    }

    QNetworkReply* reply_;
    qint64 limit_;
    std::function<void()> overLimit_;
    QByteArray body_;
    qint64 read_ = 0;  // [bytes] from the reply, before inflating
    z_stream stream_{};
    bool started_ = false;
    bool decoding_ = false;
    bool broken_ = false;  // not a gzip or zlib stream from here on
    bool ended_ = false;   // the last bytes inflated ended a stream
    bool reported_ = false;
    bool readOver_ = false;  // the reader read more than its bound from the connection
};

}  // namespace

QNetworkRequest BoundedRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", UserAgentString);
    request.setRawHeader("Accept-Encoding", kIdentity);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

void WatchBodySize(QNetworkReply* reply, qint64 limit, std::function<void()> overLimit)
{
    new BodyWatcher(reply, limit, std::move(overLimit));
}

bool TakeBoundedBody(QNetworkReply* reply, qint64 limit, QByteArray* body)
{
    // Found by its name: the watcher has no meta-object of its own to cast by.
    auto* watcher = static_cast<BodyWatcher*>(
        reply->findChild<QObject*>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly));
    bool over = false;
    if (watcher != nullptr) {
        watcher->Take();
        over = watcher->Over();
        *body = watcher->Body();
    } else {
        *body = reply->read(limit + 1);
        over = body->size() > limit || reply->bytesAvailable() > 0;
    }
    if (over)
        body->clear();
    return !over;
}
