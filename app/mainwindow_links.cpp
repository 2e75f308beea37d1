// MainWindow: station links (command line, second starts, link handlers), the consent to call a
// linked station, and files dropped on the window. Links and dropped files come from outside:
// a link only ever adds a station and offers it; connecting needs the user's Call.
#include <memory>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>

#include "choosestation.h"
#include "clivelib.h"
#include "clivelib_call.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "windowhelpers.h"

namespace {

// How long a second start may take to send its link.
constexpr int kSecondStartWaitMs = 1000;
// Between stopping what is live and connecting the linked station.
constexpr int kReconnectDelayMs = 1000;

int ShowPlainBox(QWidget* parent,
                 QMessageBox::Icon icon,
                 const QString& title,
                 const QString& text,
                 QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // The text may hold a path or link from outside: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    return ExecMessageBox(&box);
}

}  // namespace

bool MainWindow::CheckCommandLine(QByteArrayList arguments)
{
    // No argument: nothing to handle.
    if (arguments.size() < 2)
        return true;
    // A station link is kept until the phonebooks are loaded, or opened at once after start-up.
    const QString first = QString::fromLocal8Bit(arguments[1]);
    if (first.startsWith(QLatin1String("orva"), Qt::CaseInsensitive)) {
        pendingStationLink = first;
        if (chooseStation != nullptr && !StartupPending)
            OpenStationUri();
    }
    return false;
}

void MainWindow::OpenStationUri()
{
    if (chooseStation == nullptr)
        return;
    // Taken first, so a link that arrives while this one is handled stays pending.
    const QString link = pendingStationLink;
    pendingStationLink.clear();
    if (link.isEmpty())
        return;
    // A link that asks to call at once is offered like any other; AddStationFromURI offered
    // the others already (AskToCall), with the station it has just selected.
    if (chooseStation->AddStationFromURI(link))
        AskToCall(StationNameText(chooseStation->currentProfile));
}

void MainWindow::CallAskedStation(bool on)
{
    LiveWindow* live = liveWindow;
    if (live == nullptr)
        return;
    bool recording = false;
    bool streaming = false;
    if (liveLib != nullptr) {
        recording = liveLib->recording.load();
        // A SIP call that rings or is being set up (state 9 or less) is left alone.
        streaming = liveLib->callState.load() > kStateWaitingForPeer &&
                    (liveLib->micLive.load() || liveLib->playing.load() ||
                     liveLib->peerLearning.load() || liveLib->socketsWaiting.load());
    }
    if (!on || (!recording && !streaming)) {
        live->StartStopMicConnect(on);
        return;
    }
    if (recording)
        live->StartStopRecording(false);
    if (streaming)
        live->StartStopMicConnect(false);
    // The live window of that moment connects the selected station.
    QTimer::singleShot(kReconnectDelayMs, this, [this] {
        if (liveWindow != nullptr)
            liveWindow->AutoConnectOnStart();
    });
}

void MainWindow::receiveICPMessage()
{
    while (QLocalSocket* socket = localServer->nextPendingConnection()) {
        // Read as the bytes come; the GUI never waits for a sender.
        auto received = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        auto timer = new QTimer(socket);
        timer->setSingleShot(true);
        const auto finish = [this, socket, received, done, timer]() {
            if (*done)
                return;
            *done = true;
            timer->stop();
            received->append(socket->readAll());
            const bool tooLong = received->size() > kSecondStartLimit;
            socket->abort();
            socket->deleteLater();
            if (tooLong) {
                qWarning("orvacast-vk: a second start's message exceeded %d bytes and was "
                         "dropped",
                         kSecondStartLimit);
                return;
            }
            if (!received->isEmpty())
                CheckCommandLine({QCoreApplication::applicationFilePath().toLatin1(), *received});
            activateWindow();
            raise();
        };
        connect(socket, &QLocalSocket::readyRead, this, [socket, received, finish]() {
            received->append(socket->readAll());
            if (received->size() > kSecondStartLimit)
                finish();
        });
        connect(socket, &QLocalSocket::disconnected, this, finish);
        connect(timer, &QTimer::timeout, this, finish);
        timer->start(kSecondStartWaitMs);
        // Bytes and even the close may have come before the connection was taken.
        if (socket->bytesAvailable() > 0)
            emit socket->readyRead();
        if (socket->state() != QLocalSocket::ConnectedState)
            finish();
    }
}

void MainWindow::newURL(QString url)
{
    pendingStationLink = url;
    if (chooseStation != nullptr && !StartupPending)
        OpenStationUri();
}

void MainWindow::onReceiveIntentInfo(QString info)
{
    if (info.isEmpty())
        return;
    if (info.startsWith(QLatin1String("orva"))) {
        newURL(info);
        return;
    }
    if (info.contains(QLatin1String(".csv"))) {
        if (ShowPlainBox(this,
                         QMessageBox::Question,
                         QString(),
                         tr("Load as Phonebook: %1").arg(info),
                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            ChooseStations();
            if (chooseStation != nullptr)
                chooseStation->AddPhonebookFromFile(info);
            return;
        }
    }
    if (info.contains(QLatin1String("Backup")) && info.contains(QLatin1String(".zip")))
        doRestoreData(info);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data == nullptr || !data->hasUrls())
        return;
    for (const QUrl& url : data->urls())
        openDropFile(url);
}

void MainWindow::openDropFile(QUrl url)
{
    // Only a file of this machine; folders and remote URLs do nothing.
    const QFileInfo file(url.toLocalFile());
    if (url.toLocalFile().isEmpty() || !file.isFile())
        return;
    const QString suffix = file.suffix().toLower();
    // A sound file or a playlist, when the player is offered
    if (ui->actionOpen_file_for_playing->isVisible() &&
        (suffix == QLatin1String("wav") || suffix == QLatin1String("opl"))) {
        if (liveWindow != nullptr)
            liveWindow->NewPlayName(file.absoluteFilePath());
        return;
    }
    // A phonebook
    if (suffix == QLatin1String("csv")) {
        if (chooseStation != nullptr)
            chooseStation->AddPhonebookFromFile(file.absoluteFilePath());
        ChooseStations();
        return;
    }
    // Anything else is refused.
    ShowPlainBox(this,
                 QMessageBox::Warning,
                 tr("Load File"),
                 tr("This type of file is not supported"),
                 QMessageBox::Ok);
}
