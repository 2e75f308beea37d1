// Network replies whose bodies a test hands over in steps, for the bounds on bodies from outside.
// Qt's HTTP reply reports progress at most every 100 ms and, at the end, only after it has
// marked itself finished; a body that arrives within that time reaches the client as readyRead
// signals and the end alone. A ScriptedReply does exactly that, whatever the machine's speed:
// each chunk of its plan is appended in one event-loop turn with a readyRead (never a progress
// signal), and the end follows the last chunk in the same turn (finished state, one last
// downloadProgress, finished). An abort stops the plan; the reply's log says how far it got.
//
//   ScriptedManager manager;  // every request gets the plan of manager.plan
//   manager.plan = {QByteArray(limit + 1, 'x')};           // one write
//   manager.plan = ScriptedManager::Drip(body, 4096);      // the body in pieces
//   ... the client uses &manager ...; manager.logs[0]->delivered, ->aborted
//
// Header only; no Q_OBJECT (no signals of its own). GUI thread.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

// What happened to one scripted reply; it outlives the reply.
struct ScriptedReplyLog {
    qint64 delivered = 0;  // [bytes] handed to the reply
    qint64 read = 0;       // [bytes] the client read
    bool aborted = false;
    bool finished = false;
};

class ScriptedReply : public QNetworkReply {
public:
    ScriptedReply(const QNetworkRequest& request,
                  std::vector<QByteArray> plan,
                  std::shared_ptr<ScriptedReplyLog> log,
                  QObject* parent)
        : QNetworkReply(parent), plan_(std::move(plan)), log_(std::move(log))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QTimer::singleShot(0, this, [this] { Next(); });
    }

    void abort() override
    {
        if (isFinished())
            return;
        log_->aborted = true;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        End();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return body_.size() - position_ + QNetworkReply::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, body_.size() - position_);
        std::memcpy(data, body_.constData() + position_, size_t(n));
        position_ += n;
        log_->read += n;
        return n;
    }

private:
    void Next()
    {
        if (isFinished())
            return;
        if (next_ == 0)
            emit metaDataChanged();
        if (next_ < plan_.size()) {
            body_ += plan_[next_];
            log_->delivered += plan_[next_].size();
            ++next_;
            emit readyRead();
        }
        if (isFinished())
            return;
        if (next_ < plan_.size()) {
            QTimer::singleShot(0, this, [this] { Next(); });
            return;
        }
        End();
    }
    void End()
    {
        log_->finished = true;
        setFinished(true);
        emit downloadProgress(log_->delivered, log_->delivered);
        emit finished();
    }

    std::vector<QByteArray> plan_;
    std::shared_ptr<ScriptedReplyLog> log_;
    size_t next_ = 0;
    QByteArray body_;
    qint64 position_ = 0;
};

// A manager whose every request is answered by a ScriptedReply with the current plan.
class ScriptedManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // body in pieces of at most piece bytes.
    static std::vector<QByteArray> Drip(const QByteArray& body, int piece)
    {
        std::vector<QByteArray> plan;
        for (int at = 0; at < body.size(); at += piece)
            plan.push_back(body.mid(at, piece));
        return plan;
    }

    std::vector<QByteArray> plan;
    std::vector<std::shared_ptr<ScriptedReplyLog>> logs;

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override
    {
        logs.push_back(std::make_shared<ScriptedReplyLog>());
        return new ScriptedReply(request, plan, logs.back(), this);
    }
};
