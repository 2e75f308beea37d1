// Renders the main window with its live window, the phonebook window and the settings dialog's
// General tab in the light and the dark theme and following a dark desktop with a yellow accent
// and a light one with a blue accent, into <folder>/theme-<theme>-<window>.png; the main window's
// File and Tools menus in German (theme-german-*-menu.png); and the about window with the version
// line, with the build line and after the fifth click on the maker's logo (about-*.png). Run
// under a virtual X server (scripts/peers/with-xvfb.sh) with no session bus. Exits non-zero when
// a picture is missing or of a single colour.
// Usage: theme_screenshots <output folder>
#include <cstdio>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include "about.h"
#include "choosestation.h"
#include "mainwindow.h"
#include "options.h"
#include "screenshot_util.h"
#include "theme.h"
#include "ui_about.h"
#include "ui_mainwindow.h"
#include "xplatform.h"

namespace {

struct ThemeCase {
    const char* name;
    int mode;
    const char* dark;    // ORVACAST_THEME_DARK; null: unset
    const char* accent;  // ORVACAST_ACCENT_COLOR; null: unset
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "theme_screenshots");
    if (folder.isEmpty())
        return 2;
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
    CreateGlobalXplatform();
    QStringList files;
    {
        MainWindow window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "the main window was not exposed\n");
        for (int i = 0; i < 100 && window.StartupPending; ++i)
            QTest::qWait(20);
        const ThemeCase themes[] = {
            {"light", 0, nullptr, nullptr},
            {"dark", 1, nullptr, nullptr},
            {"follow-dark-yellow", -1, "1", "#ffff00"},
            {"follow-light-blue", -1, "0", "#0000ff"},
        };
        for (const ThemeCase& t : themes) {
            if (t.dark)
                qputenv("ORVACAST_THEME_DARK", t.dark);
            else
                qputenv("ORVACAST_THEME_DARK", "");
            if (t.accent)
                qputenv("ORVACAST_ACCENT_COLOR", t.accent);
            else
                qputenv("ORVACAST_ACCENT_COLOR", "");
            currentTheme = kThemeNone;
            window.nightMode(t.mode);
            const QString prefix = folder + QStringLiteral("/theme-%1-").arg(QLatin1String(t.name));
            window.ShowLiveWindow();
            files << SaveWindowShot(&window, prefix + QStringLiteral("main.png"));
            window.ChooseStations();
            files << SaveWindowShot(window.chooseStation, prefix + QStringLiteral("phonebook.png"));
            window.chooseStation->hide();
            window.options->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
            window.options->show();
            files << SaveWindowShot(window.options, prefix + QStringLiteral("settings.png"));
            window.options->hide();
        }
        qputenv("ORVACAST_THEME_DARK", "");
        qputenv("ORVACAST_ACCENT_COLOR", "");
        window.nightMode(1);

        // German menus: the screen area of the window and the open menu beside it.
        window.options->languageSet = QLocale::German;
        window.ApplyOptions();
        window.activateWindow();
        const QRect frame = window.frameGeometry();
        const QRect withMenu(frame.topLeft(), QSize(frame.width() + 200, frame.height()));
        window.menuBar()->setActiveAction(window.ui->menuFile->menuAction());
        files << SaveScreenArea(
            window.ui->menuFile, withMenu, folder + QStringLiteral("/theme-german-file-menu.png"));
        window.ui->menuFile->hide();
        window.menuBar()->setActiveAction(window.ui->menuTools->menuAction());
        files << SaveScreenArea(window.ui->menuTools,
                                withMenu,
                                folder + QStringLiteral("/theme-german-tools-menu.png"));
        window.ui->menuTools->hide();
        window.options->languageSet = QLocale::English;
        window.ApplyOptions();

        auto* a = qobject_cast<about*>(window.aboutWindow);
        window.ShowAboutWindow();
        files << SaveWindowShot(a, folder + QStringLiteral("/about-version.png"));
        QTest::mouseClick(a->ui->OrvaLogo, Qt::LeftButton);
        files << SaveWindowShot(a, folder + QStringLiteral("/about-build.png"));
        QTest::mouseClick(a->ui->OrvaLogo, Qt::LeftButton);
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(a->ui->HLVLogo, Qt::LeftButton);
        files << SaveWindowShot(a, folder + QStringLiteral("/about-maker-fifth-click.png"));
        a->hide();
    }
    DestroyGlobalXplatform();
    return CheckScreenshots(files);
}
