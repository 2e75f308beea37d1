// Bodies from outside under a bound on the bytes read. GUI thread (the reply's).
#include "boundedbody.h"

#include <QNetworkReply>
#include <QObject>

namespace {

const char kWatcherName[] = "orvacastBodyWatcher";

class BodyWatcher : public QObject {
public:
    BodyWatcher(QNetworkReply* reply, qint64 limit, std::function<void()> overLimit)
        : QObject(reply), reply_(reply), limit_(limit), overLimit_(std::move(overLimit))
    {
        setObjectName(QLatin1String(kWatcherName));
        reply->setReadBufferSize(limit + 1);
        connect(reply, &QNetworkReply::readyRead, this, [this] { Take(); });
    }

    // Moves what the reply holds into the body, at most limit + 1 bytes in all.
    void Take()
    {
        while (!Over() && reply_->bytesAvailable() > 0) {
            const QByteArray chunk = reply_->read(limit_ + 1 - body_.size());
            if (chunk.isEmpty())
                break;
            body_ += chunk;
        }
        if (Over() && !reported_) {
            reported_ = true;
            if (overLimit_)
                overLimit_();
            if (!reply_->isFinished())
                reply_->abort();
        }
    }

    bool Over() const { return body_.size() > limit_; }
    const QByteArray& Body() const { return body_; }

private:
    QNetworkReply* reply_;
    qint64 limit_;
    std::function<void()> overLimit_;
    QByteArray body_;
    bool reported_ = false;
};

}  // namespace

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
