// swupdate: the software update check. Fetches the version list of the update server over HTTPS
// ("Update check/server", an https base address; the list is
// versions/OrvacastVK_Linux_versions.txt below it), stores what it found in the group
// "Update check" and shows a prompt when the offered version is newer than the running one and
// not the one the user skipped. Download hands an https address to the desktop's browser and asks
// the main window to close once a program took it (else a box says so and the program stays);
// the program never downloads or runs an installer itself.
//
// Settings ("Update check/..."): last (day of the last request, ISO date), lastversion,
// lastdownload, lasthistory, lastinstructions, skipversion (texts, default "0"), server.
// Bounds: only an HTTP 200 answer is read; a body over kMaxListBytes or a reply still running
// deadlineMs after its request is aborted; either way nothing is stored.
// Threads: GUI thread only; the reply is handled in the event loop.
#pragma once

#include <functional>

#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QSslError>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Ui {
class swupdate;
}

// The update server when none is set: a name that never resolves, so a check without a
// configured server fails quietly.
extern const char kDefaultUpdateServer[];  // "https://updates.orvacast.invalid/"
// The path of the version list below the server's base address.
extern const char kUpdateListPath[];  // "versions/OrvacastVK_Linux_versions.txt"

class swupdate : public QDialog {
    Q_OBJECT

public:
    // Reads the stored values ("Update check/last" becomes today when missing or invalid); with
    // autoCheck the stored values are tested first, then a request is sent when the last one
    // lies two or more days back or in the future.
    swupdate(QWidget* parent, bool autoCheck);
    ~swupdate() override;

    static constexpr qint64 kMaxListBytes = 64 * 1024;
    // A reply answered within this time after its request shows the prompt at once; a slower
    // one is stored and offered at the next start.
    static constexpr qint64 kPromptWithinMs = 1000;

    // Seams for tests. Null functions: the real clock, a QElapsedTimer started at the request,
    // and OpenInBrowser.
    static std::function<QDate()> today;
    static std::function<qint64()> elapsedSinceRequestMs;
    static std::function<bool(const QUrl& url)> openUrl;
    // The network manager of a new dialog (a child of parent); null function: a plain one.
    static std::function<QNetworkAccessManager*(QObject* parent)> makeManager;
    // The overall bound of one request [ms]: a body that keeps dripping never stalls.
    static int deadlineMs;
    // [ms] How long Download waits for xdg-open's answer.
    static int openWaitMs;
    // Runs xdg-open (found on PATH) with url and waits at most openWaitMs for it: true only when
    // it exited with 0, that is a program took the address. One that has not ended by then
    // counts as a failure and is left to run.
    static bool OpenInBrowser(const QUrl& url);

    // The download address when it may be opened: https with a host; else an empty URL.
    static QUrl UsableDownloadUrl(const QString& text);

    QString lastVersion;
    QString lastDownload;
    QString lastHistory;
    QString lastInstructions;
    QString skipVersion;
    const QString appVersion;

    // The request under way, or null.
    QNetworkReply* PendingReply() const { return reply_; }
    // How often sslErrors ran (each time logged, never ignored).
    int SslErrorCount() const { return sslErrorCount_; }
    // Stores what the version list says and, when the answer came within kPromptWithinMs of the
    // request, runs TestAndShow. replyFinished calls it with an HTTP 200 body.
    void TakeList(const QByteArray& body);

signals:
    void hideme();
    void quitmain();

public slots:
    void sslErrors(QNetworkReply* reply, QList<QSslError> errors);
    void replyFinished(QNetworkReply* reply);
    void on_Download_clicked();
    void on_Cancel_clicked();
    void CheckForUpdates();
    bool TestAndShow();
    void myTimer();
    int compareversion(QString newv, QString oldv);
    void on_Skip_clicked();
    void Retranslate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDate Today() const;
    QString PromptText() const;

    Ui::swupdate* ui;
    QNetworkAccessManager* manager_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QTimer* timer_ = nullptr;  // runs CheckForUpdates; nothing starts it
    QElapsedTimer sinceRequest_;
    bool prompted_ = false;  // the label holds a prompt (kept over a language change)
    int sslErrorCount_ = 0;
};
