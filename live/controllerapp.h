// The apps of the two external controllers (the Qor USB controller, the Tavo-D MIDI cable),
// started from the audio I/O dialog and the microphone pop-up. On this platform an app is looked
// up on PATH only: a missing app is known at once, and the GUI never waits for it. When it cannot
// be found or started, the maker's page opens in the desktop's browser; its address is a setting
// ("Controllers/QorPage", "Controllers/TavoPage"), empty by default, and then nothing opens.
// GUI thread only.
#pragma once

#include <functional>

#include <QString>
#include <QUrl>

class QObject;
class QProcess;

enum class ControllerApp { kQor, kTavo };

// The app's executable name ("Qor Control", "Tavo-D Control") and the maker's page key.
QString ControllerAppName(ControllerApp app);
QString ControllerPageKey(ControllerApp app);

// Starts the app with the single argument "orva" as a QProcess child of parent (kept until the
// parent goes). Returns the process when it started, else null after offering the maker's page.
QProcess* LaunchControllerApp(ControllerApp app, QObject* parent);

// Opens a URL in the desktop's browser; tests replace it (an empty function: the desktop's).
// Returns the previous opener.
using UrlOpener = std::function<bool(const QUrl& url)>;
UrlOpener SetControllerUrlOpener(UrlOpener opener);
