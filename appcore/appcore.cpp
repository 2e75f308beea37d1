// Process-wide values of the application core. GUI thread only.
#include "appcore.h"

#include <optional>

#include <QSettings>
#include <QTemporaryDir>

QSettings* SettingsStore = nullptr;
QString DataRoot;
QList<QNetworkProxy> SystemProxyList;
InstallLocationKind InstallLocation = kInstallDefault;
QByteArray UserAgentString;
// CMake's project version, the one place that names it.
const char kUserAgentVersion[] = ORVACAST_VERSION;
float AppFontPixelSize = 40.0f;

namespace {
// Empty until SetShownLocale runs, so until then ShownLocale asks for the default locale on each
// call and follows a later QLocale::setDefault.
std::optional<QLocale> shownLocale;
}

QLocale ShownLocale()
{
    return shownLocale.value_or(QLocale());
}

void SetShownLocale(const QLocale& locale)
{
    shownLocale = locale;
}

// Objects may nest but must end in reverse order of creation, since each puts back the values it
// found here.
ScopedSettingsStore::ScopedSettingsStore()
    : dir_(std::make_unique<QTemporaryDir>()), previous_(SettingsStore), previousDataRoot_(DataRoot)
{
    settings_ = std::make_unique<QSettings>(dir_->filePath(QStringLiteral("OrvacastSettings.ini")),
                                            QSettings::IniFormat);
    settings_->setFallbacksEnabled(false);
    SettingsStore = settings_.get();
    // QTemporaryDir::path() has no trailing slash, which DataRoot must have.
    DataRoot = dir_->path() + QLatin1Char('/');
}

ScopedSettingsStore::~ScopedSettingsStore()
{
    // The members go after this body, settings_ before dir_, so QSettings writes its last changes
    // while the folder still exists.
    SettingsStore = previous_;
    DataRoot = previousDataRoot_;
}

QString ScopedSettingsStore::fileName() const
{
    return settings_->fileName();
}

QString ScopedSettingsStore::folder() const
{
    return dir_->path();
}
