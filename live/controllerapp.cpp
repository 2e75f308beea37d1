// Starting a controller's app, or its maker's page when the app is missing. GUI thread only.
#include "controllerapp.h"

#include <QDesktopServices>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include "appcore.h"

namespace {

UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
}

// [ms] the app gets to start. A found executable starts or fails within a fork and exec; the
// bound only keeps a hung start from holding the GUI for long.
constexpr int kStartWaitMs = 30000;

}  // namespace

QString ControllerAppName(ControllerApp app)
{
    return app == ControllerApp::kQor ? QStringLiteral("Qor Control")
                                      : QStringLiteral("Tavo-D Control");
}

QString ControllerPageKey(ControllerApp app)
{
    return app == ControllerApp::kQor ? QStringLiteral("Controllers/QorPage")
                                      : QStringLiteral("Controllers/TavoPage");
}

UrlOpener SetControllerUrlOpener(UrlOpener opener)
{
    UrlOpener previous = Opener();
    Opener() = std::move(opener);
    return previous;
}

QProcess* LaunchControllerApp(ControllerApp app, QObject* parent)
{
    const QString exe = QStandardPaths::findExecutable(ControllerAppName(app));
    if (!exe.isEmpty()) {
        auto* process = new QProcess(parent);
        process->start(exe, {QStringLiteral("orva")}, QIODevice::ReadWrite);
        if (process->waitForStarted(kStartWaitMs))
            return process;
    }
    const QString page = SettingsStore != nullptr
                             ? SettingsStore->value(ControllerPageKey(app)).toString().trimmed()
                             : QString();
    if (page.isEmpty())
        return nullptr;
    const QUrl url(page);
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
    return nullptr;
}
