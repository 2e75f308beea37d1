// The software update check: request, answer, prompt. GUI thread only.
#include "swupdate.h"

#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QShowEvent>
#include <QThread>
#include <QTimer>

#include "appcore.h"
#include "boundedbody.h"
#include "boundedhttp.h"
#include "ui_swupdate.h"
#include "updatelist.h"
#include "windowhelpers.h"

const char kDefaultUpdateServer[] = "https://updates.orvacast.invalid/";
const char kUpdateListPath[] = "versions/OrvacastVK_Linux_versions.txt";

std::function<QDate()> swupdate::today;
std::function<qint64()> swupdate::elapsedSinceRequestMs;
std::function<bool(const QUrl& url)> swupdate::openUrl;
std::function<QNetworkAccessManager*(QObject* parent)> swupdate::makeManager;
int swupdate::deadlineMs = 30000;
int swupdate::openWaitMs = 5000;

namespace {

constexpr char kProductName[] = "ORVACAST Varnok";

QString Key(const char* name)
{
    return QStringLiteral("Update check/") + QLatin1String(name);
}

QString StoredText(const char* name)
{
    if (SettingsStore == nullptr)
        return QStringLiteral("0");
    return SettingsStore->value(Key(name), QStringLiteral("0")).toString();
}

void Store(const char* name, const QVariant& value)
{
    if (SettingsStore != nullptr)
        SettingsStore->setValue(Key(name), value);
}

}  // namespace

swupdate::swupdate(QWidget* parent, bool autoCheck)
    : QDialog(parent), appVersion(QLatin1String(kUserAgentVersion)), ui(new Ui::swupdate)
{
    ui->setupUi(this);
    manager_ = makeManager ? makeManager(this) : new BoundedNetworkManager(this);
    ApplySystemProxy(manager_);
    connect(manager_, &QNetworkAccessManager::finished, this, &swupdate::replyFinished);
    connect(manager_, &QNetworkAccessManager::sslErrors, this, &swupdate::sslErrors);
    // The day of the last check, kept as an ISO date, which toDate() reads back, and the last list.
    QDate last;
    if (SettingsStore != nullptr)
        last = SettingsStore->value(Key("last")).toDate();
    if (!last.isValid()) {
        last = Today();
        Store("last", last.toString(Qt::ISODate));
    }
    lastVersion = StoredText("lastversion");
    lastDownload = StoredText("lastdownload");
    lastHistory = StoredText("lasthistory");
    lastInstructions = StoredText("lastinstructions");
    skipVersion = StoredText("skipversion");
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &swupdate::myTimer);
    // A newer version already known is offered at once; the server is asked again unless it
    // was asked today or yesterday.
    if (autoCheck) {
        TestAndShow();
        const qint64 days = last.daysTo(Today());
        if (days != 0 && days != 1)
            CheckForUpdates();
    }
}

swupdate::~swupdate()
{
    delete timer_;
    if (reply_ != nullptr) {
        QNetworkReply* pending = reply_;
        reply_ = nullptr;
        manager_->disconnect(this);
        pending->abort();
    }
    delete ui;
}

QDate swupdate::Today() const
{
    return today ? today() : QDate::currentDate();
}

QUrl swupdate::UsableDownloadUrl(const QString& text)
{
    // The user is asked to install what the address delivers: only a web address of a named
    // host, never a local file or a scheme another program (or this one) would act on.
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return QUrl();
    return url;
}

void swupdate::CheckForUpdates()
{
    // Stored before the request, so a failing server is asked again two days later.
    Store("last", Today().toString(Qt::ISODate));
    sinceRequest_.start();
    // An earlier request still pending is abandoned.
    if (reply_ != nullptr) {
        QNetworkReply* old = reply_;
        reply_ = nullptr;
        old->disconnect(this);
        old->abort();  // its finished() finds it no longer pending
        old->deleteLater();
    }
    // Only an https server address is asked.
    const QString server =
        SettingsStore != nullptr
            ? SettingsStore->value(Key("server"), QLatin1String(kDefaultUpdateServer)).toString()
            : QString::fromLatin1(kDefaultUpdateServer);
    QUrl base(server.trimmed(), QUrl::StrictMode);
    if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty()) {
        qWarning("orvacast-vk: update check: no https server address in \"%s\"",
                 qPrintable(base.toString(QUrl::RemoveUserInfo)));
        return;
    }
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    // A redirect is not an answer: only the server asked for gives the list.
    QNetworkReply* reply =
        manager_->get(BoundedRequest(base.resolved(QUrl(QLatin1String(kUpdateListPath)))));
    reply_ = reply;
    // Counted on the bytes read: a list that arrives at once gets no progress signal before its
    // end. An announced size over the bound ends the request at once.
    const auto tooLarge = [] {
        qWarning("orvacast-vk: update check: the version list is larger than %lld bytes",
                 static_cast<long long>(kMaxListBytes));
    };
    WatchBodySize(reply, kMaxListBytes, tooLarge);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLarge](qint64, qint64 total) {
        if (total > kMaxListBytes && !reply->isFinished()) {
            tooLarge();
            reply->abort();
        }
    });
    // A stalled transfer would end by itself; a body that keeps dripping would not.
    QTimer::singleShot(deadlineMs, reply, [reply] {
        qWarning("orvacast-vk: update check: no complete answer within %d ms", deadlineMs);
        reply->abort();
    });
}

void swupdate::replyFinished(QNetworkReply* reply)
{
    // Every reply is deleted; an earlier one that was aborted is no longer pending.
    reply->deleteLater();
    if (reply != reply_)
        return;
    reply_ = nullptr;
    const QString where = reply->url().toString(QUrl::RemoveUserInfo);
    // A failed request, a status other than 200 or a list too large changes nothing.
    if (reply->error() != QNetworkReply::NoError) {
        qWarning("orvacast-vk: update check: %s: %s",
                 qPrintable(where),
                 qPrintable(reply->errorString()));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        qWarning("orvacast-vk: update check: %s: HTTP status %d", qPrintable(where), status);
        return;
    }
    QByteArray body;
    if (!TakeBoundedBody(reply, kMaxListBytes, &body)) {
        qWarning("orvacast-vk: update check: %s: the version list is too large", qPrintable(where));
        return;
    }
    TakeList(body);
}

void swupdate::TakeList(const QByteArray& body)
{
    const UpdateList list = ReadUpdateList(body, appVersion);
    if (list.hasVersion)
        lastVersion = list.version;
    if (list.hasDownload)
        lastDownload = list.download;
    lastInstructions = list.instructions;
    lastHistory = list.history;
    // Kept for the next start.
    Store("lastversion", lastVersion);
    Store("lastdownload", lastDownload);
    Store("lasthistory", lastHistory);
    Store("lastinstructions", lastInstructions);
    // Offered only for an answer that came soon: a monotonic interval, so a request just
    // before midnight is no slower than others.
    qint64 elapsed = kPromptWithinMs;
    if (elapsedSinceRequestMs)
        elapsed = elapsedSinceRequestMs();
    else if (sinceRequest_.isValid())
        elapsed = sinceRequest_.elapsed();
    if (elapsed < kPromptWithinMs)
        TestAndShow();
}

void swupdate::sslErrors(QNetworkReply* reply, QList<QSslError> errors)
{
    // Logged only: the request then ends with an error and nothing is stored.
    ++sslErrorCount_;
    for (const QSslError& e : errors)
        qWarning("orvacast-vk: update check: %s: %s",
                 qPrintable(reply->url().toString(QUrl::RemoveUserInfo)),
                 qPrintable(e.errorString()));
}

bool swupdate::TestAndShow()
{
    // Nothing to offer for the version the user skipped, or one no newer than this program
    if (compareversion(lastVersion, skipVersion) == 0)
        return false;
    if (compareversion(lastVersion, appVersion) <= 0)
        return false;
    ui->label->setText(PromptText());
    ui->historyText->setPlainText(lastHistory);
    prompted_ = true;
    show();
    return true;
}

QString swupdate::PromptText() const
{
    // All arguments in one pass: a "%1" in the server's instructions stays as it is.
    const QString product = QLatin1String(kProductName);
    if (!lastInstructions.isEmpty())
        return tr("A newer version of %1 is available: %2\n%3\nVersion history since your "
                  "version %4:")
            .arg(product, lastVersion, lastInstructions, appVersion);
    return tr("A newer version of %1 is available: %2\nVersion history since your version %3:")
        .arg(product, lastVersion, appVersion);
}

void swupdate::myTimer()
{
    CheckForUpdates();
}

int swupdate::compareversion(QString newv, QString oldv)
{
    return CompareVersions(newv, oldv);
}

void swupdate::on_Download_clicked()
{
    const QUrl url = UsableDownloadUrl(lastDownload);
    if (url.isEmpty())
        return;
    const bool opened = openUrl ? openUrl(url) : OpenInBrowser(url);
    if (!opened) {
        // The program stays open: closing it would leave the user with nothing.
        QMessageBox box(QMessageBox::Warning,
                        tr("Download"),
                        tr("No browser could open the address\n%1\nPlease open it yourself.")
                            .arg(url.toString(QUrl::RemoveUserInfo)),
                        QMessageBox::NoButton,
                        this);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        ExecMessageBox(&box);
        return;
    }
    emit quitmain();
}

bool swupdate::OpenInBrowser(const QUrl& url)
{
    // QDesktopServices::openUrl only says that xdg-open started; its exit status says whether a
    // program took the address. Started without Qt's process object, which would end it when
    // the wait is over: a browser that xdg-open runs in the foreground keeps running.
    QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    QByteArray program = "xdg-open";
    char* argv[] = {program.data(), address.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        qWarning("orvacast-vk: update check: xdg-open could not be started: %s",
                 std::strerror(spawned));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            qWarning("orvacast-vk: update check: xdg-open failed (status %d)",
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            return false;
        }
        if (ended < 0)
            return false;
        if (waited.elapsed() >= openWaitMs)
            break;
        QThread::msleep(10);
    }
    // No answer in time: the address counts as not opened, and the opener is reaped whenever
    // it ends.
    qWarning("orvacast-vk: update check: xdg-open gave no answer within %d ms", openWaitMs);
    auto* reaper = new QTimer(QCoreApplication::instance());
    connect(reaper, &QTimer::timeout, reaper, [reaper, pid] {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != 0)
            reaper->deleteLater();
    });
    reaper->start(1000);
    return false;
}

void swupdate::on_Skip_clicked()
{
    skipVersion = lastVersion;
    Store("skipversion", skipVersion);
    emit hideme();
}

void swupdate::on_Cancel_clicked()
{
    emit hideme();
}

void swupdate::Retranslate()
{
    ui->retranslateUi(this);
    if (prompted_)
        ui->label->setText(PromptText());
}

void swupdate::showEvent(QShowEvent* event)
{
    ui->Download->setVisible(!UsableDownloadUrl(lastDownload).isEmpty());
    QDialog::showEvent(event);
}
