// Process-wide values decided at start-up and read by every window, declared once here.
// The main window's constructor fills them; until then, and in tests, they keep their defaults,
// and ScopedSettingsStore points SettingsStore at a temporary ini file.
// Threads: GUI thread only (written at start-up, read afterwards).
#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QNetworkProxy>
#include <QString>

class QSettings;
class QTemporaryDir;

// Where the program runs from: its installed place, a portable folder (a marker file beside the
// executable) or a removable drive. The settings holder and the main window choose the settings
// file and the data folder by it.
enum InstallLocationKind : int {
    kInstallDefault = 0,
    kInstallPortable = 1,
    kInstallUsb = 2,
};

// The settings store of the process (not owned here; the main window owns it). Null until set.
extern QSettings* SettingsStore;
// The data folder, always ending in "/" when set.
extern QString DataRoot;
// The proxies the system offers for an HTTPS request, asked once at start-up; ApplySystemProxy
// uses the first entry.
extern QList<QNetworkProxy> SystemProxyList;
extern InstallLocationKind InstallLocation;
// The locale of the language the user chose, in which the program writes dates itself (the
// phonebook's last use): set with the language; the default locale until then.
QLocale ShownLocale();
void SetShownLocale(const QLocale& locale);
// The SIP and HTTP user agent, UTF-8.
extern QByteArray UserAgentString;
// The program's version, CMake's project version: what --version prints, the user agent's
// version text, the about window's and the one the update check compares with.
extern const char kUserAgentVersion[];  // "4.9.3"
// A server list or identity count read from the store is kept within 0 to this (the settings
// dialog and the upload dialog read the same lists).
constexpr int kMaxListEntries = 1000;
// The base pixel size of the user-interface font: logical dpi x 13 / 96, so 96 dpi gives 13.
extern float AppFontPixelSize;

// Points SettingsStore at an ini file in a fresh temporary folder for the lifetime of the object
// and restores the previous store afterwards. For tests, and for runs without a main window.
class ScopedSettingsStore {
public:
    ScopedSettingsStore();
    ~ScopedSettingsStore();
    ScopedSettingsStore(const ScopedSettingsStore&) = delete;
    ScopedSettingsStore& operator=(const ScopedSettingsStore&) = delete;

    QSettings* settings() const { return settings_.get(); }
    QString fileName() const;
    QString folder() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> settings_;
    QSettings* previous_;
    QString previousDataRoot_;
};
