// The software update check: request, answer, prompt. GUI thread only.
#include "swupdate.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>

#include "appcore.h"
#include "ui_swupdate.h"
#include "updatelist.h"
#include "windowhelpers.h"

const char kDefaultUpdateServer[] = "https://updates.orvacast.invalid/";
const char kUpdateListPath[] = "versions/OrvacastVK_Linux_versions.txt";

std::function<QDate()> swupdate::today;
std::function<qint64()> swupdate::elapsedSinceRequestMs;
std::function<bool(const QUrl& url)> swupdate::openUrl;
int swupdate::deadlineMs = 30000;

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
    // 1
    ui->setupUi(this);
    manager_ = new QNetworkAccessManager(this);
    ApplySystemProxy(manager_);
    connect(manager_, &QNetworkAccessManager::finished, this, &swupdate::replyFinished);
    connect(manager_, &QNetworkAccessManager::sslErrors, this, &swupdate::sslErrors);
    // 2: the day is kept as an ISO date, which toDate() reads back.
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
    // 3
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &swupdate::myTimer);
    // 4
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
    // 1: stored before the request, so a failing server is asked again two days later.
    Store("last", Today().toString(Qt::ISODate));
    sinceRequest_.start();
    // 2
    if (reply_ != nullptr) {
        QNetworkReply* old = reply_;
        reply_ = nullptr;
        old->disconnect(this);
        old->abort();  // its finished() finds it no longer pending
        old->deleteLater();
    }
    // 3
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
    QNetworkRequest request(base.resolved(QUrl(QLatin1String(kUpdateListPath))));
    request.setRawHeader("User-Agent", UserAgentString);
    // A redirect is not an answer: only the server asked for gives the list.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > kMaxListBytes || total > kMaxListBytes) {
            qWarning("orvacast-vk: update check: the version list is larger than %lld bytes",
                     static_cast<long long>(kMaxListBytes));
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
    // 5: every reply is deleted; an earlier one that was aborted is no longer pending.
    reply->deleteLater();
    if (reply != reply_)
        return;
    reply_ = nullptr;
    const QString where = reply->url().toString(QUrl::RemoveUserInfo);
    // 1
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
    const QByteArray body = reply->read(kMaxListBytes + 1);
    if (body.size() > kMaxListBytes) {
        qWarning("orvacast-vk: update check: %s: the version list is too large", qPrintable(where));
        return;
    }
    // 2 to 4
    TakeList(body);
}

void swupdate::TakeList(const QByteArray& body)
{
    // 2
    const UpdateList list = ReadUpdateList(body, appVersion);
    if (list.hasVersion)
        lastVersion = list.version;
    if (list.hasDownload)
        lastDownload = list.download;
    lastInstructions = list.instructions;
    lastHistory = list.history;
    // 3
    Store("lastversion", lastVersion);
    Store("lastdownload", lastDownload);
    Store("lasthistory", lastHistory);
    Store("lastinstructions", lastInstructions);
    // 4: a monotonic interval, so a request just before midnight is no slower than others.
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
    // 1, 2
    if (compareversion(lastVersion, skipVersion) == 0)
        return false;
    if (compareversion(lastVersion, appVersion) <= 0)
        return false;
    // 3, 4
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
    const bool opened = openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        // The program stays open: closing it would leave the user with nothing.
        qWarning("orvacast-vk: update check: the browser did not open %s",
                 qPrintable(url.toString(QUrl::RemoveUserInfo)));
        return;
    }
    emit quitmain();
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
