// Renders the main window after start-up (the live window page), then with the File menu and
// with the Tools menu open, both menus again while greyed for a live connection, the ask-to-call
// dialog, three boxes (phonebook loaded, recording folder refused, restore question), the
// phonebook window after two station links and the box for a dropped file that is no phonebook,
// into
// <folder>/mainwindow-*.png through ImageMagick's import (the boxes and the dialog by grabbing),
// after xwininfo has confirmed the window's 320 x 480. Run under a virtual X server
// (scripts/peers/with-xvfb.sh). Exits non-zero when the size differs or a picture is missing or
// of a single colour.
// Usage: mainwindow_screenshots <output folder>
#include <cstdio>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include "asktocall.h"
#include "choosestation.h"
#include "mainwindow.h"
#include "options.h"
#include "screenshot_util.h"
#include "ui_mainwindow.h"
#include "windowhelpers.h"
#include "xplatform.h"

namespace {

// xwininfo's answer for the window titled "ORVACAST VK": id and size.
bool WindowInfo(QString* id, QSize* size)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("ORVACAST VK")});
    p.closeWriteChannel();
    if (!p.waitForFinished(-1))
        return false;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const auto idMatch = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(out);
    const auto w = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(out);
    const auto h = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(out);
    if (!idMatch.hasMatch() || !w.hasMatch() || !h.hasMatch())
        return false;
    *id = idMatch.captured(1);
    *size = QSize(w.captured(1).toInt(), h.captured(1).toInt());
    return true;
}

// The screen area of the window, with what lies above it (an open menu), through import.
QString Import(const QRect& area, const QString& file)
{
    QTest::qWait(200);  // the menu's first paint
    QApplication::processEvents();
    QFile::remove(file);
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"),
                       QStringLiteral("root"),
                       QStringLiteral("-crop"),
                       QStringLiteral("%1x%2+%3+%4")
                           .arg(area.width())
                           .arg(area.height())
                           .arg(area.x())
                           .arg(area.y()),
                       file});
    std::printf("%s\n", qPrintable(file));
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "mainwindow_screenshots");
    if (folder.isEmpty())
        return 2;
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
    app.setStyleSheet(QStringLiteral("QWidget { font-family:\"Neo Sans\"; }"));
    CreateGlobalXplatform();
    int status = 0;
    {
        MainWindow window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "the main window was not exposed\n");
        for (int i = 0; i < 100 && window.StartupPending; ++i)
            QTest::qWait(20);
        QString id;
        QSize size;
        if (!WindowInfo(&id, &size) || size != QSize(320, 480)) {
            std::fprintf(stderr, "xwininfo: %dx%d, not 320x480\n", size.width(), size.height());
            status = 1;
        }
        const QRect frame = window.geometry();
        const QRect withMenu(frame.topLeft(), QSize(frame.width() + 160, frame.height()));
        QStringList files;
        files << Import(frame, folder + QStringLiteral("/mainwindow-live.png"));
        window.menuBar()->setActiveAction(window.ui->menuFile->menuAction());
        files << Import(withMenu, folder + QStringLiteral("/mainwindow-file-menu.png"));
        window.ui->menuFile->hide();
        window.menuBar()->setActiveAction(window.ui->menuTools->menuAction());
        files << Import(withMenu, folder + QStringLiteral("/mainwindow-tools-menu.png"));
        window.ui->menuTools->hide();

        // The menus while something is live: greyed but for the four entries kept usable.
        window.enableMenus(false);
        window.menuBar()->setActiveAction(window.ui->menuFile->menuAction());
        files << Import(withMenu, folder + QStringLiteral("/mainwindow-file-menu-disabled.png"));
        window.ui->menuFile->hide();
        window.menuBar()->setActiveAction(window.ui->menuTools->menuAction());
        files << Import(withMenu, folder + QStringLiteral("/mainwindow-tools-menu-disabled.png"));
        window.ui->menuTools->hide();
        window.enableMenus(true);

        window.AskToCall(QStringLiteral("Studio Helsinki"));
        files << SaveWindowShot(window.askToCall,
                                folder + QStringLiteral("/mainwindow-ask-to-call.png"));
        window.askToCall->hide();

        // Boxes are drawn through the message-box hook instead of their modal loop.
        QString boxFile;
        SetMessageBoxHook([&](QMessageBox* box) {
            box->show();
            files << SaveWindowShot(box, folder + boxFile);
            box->hide();
            return int(QMessageBox::No);
        });
        boxFile = QStringLiteral("/mainwindow-phonebook-loaded.png");
        window.PhonebookFromInternetOk();
        boxFile = QStringLiteral("/mainwindow-recording-folder-error.png");
        window.DefaultRecordingFolderError(QStringLiteral("<b>x</b>&y"));
        window.options->hide();
        boxFile = QStringLiteral("/mainwindow-restore-question.png");
        window.doRestoreData(QStringLiteral("/home/reporter/orvacast-backup.zip"));

        // Station links: the phonebook window with "Web links" open and the newest link, which
        // carries a PIN (Seed), selected; then a dropped file that is no phonebook.
        window.newURL(QStringLiteral("orva:studio.example.org:5004?Name=Studio%20Link"));
        window.newURL(
            QStringLiteral("orva:10.0.0.7:5004?Name=Remote%20Reporter&Seed=4711&Protocol=34"));
        if (window.askToCall != nullptr)
            window.askToCall->hide();
        window.ChooseStations();
        QTest::qWait(100);
        files << SaveWindowShot(window.chooseStation,
                                folder + QStringLiteral("/mainwindow-link-phonebook.png"));
        window.chooseStation->hide();
        QTemporaryDir drops;
        QFile wav(drops.filePath(QStringLiteral("take.wav")));
        wav.open(QIODevice::WriteOnly);
        wav.write("RIFF");
        wav.close();
        boxFile = QStringLiteral("/mainwindow-link-load-file.png");
        window.openDropFile(QUrl::fromLocalFile(wav.fileName()));
        SetMessageBoxHook(MessageBoxHook());
        status |= CheckScreenshots(files);
    }
    DestroyGlobalXplatform();
    return status;
}
