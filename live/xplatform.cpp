// The desktop platform: the incoming-call notification and the special folders. GUI thread only.
#include "xplatform.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

#include "appcore.h"

namespace {
xplatform* g_instance = nullptr;
}

xplatform::xplatform()
{
    g_instance = this;
}

xplatform::~xplatform()
{
    if (g_instance == this)
        g_instance = nullptr;
}

xplatform* xplatform::Instance()
{
    return g_instance;
}

void xplatform::Notify(int, const QString&, int) {}

void xplatform::notificationselected(const QString&) {}

void CreateGlobalXplatform()
{
    if (!g_instance)
        new xplatform();
}

void DestroyGlobalXplatform()
{
    delete g_instance;
}

QString xplatform::Path(int kind, const QString& name)
{
    QString folder;
    if (kind == kPathMusic) {
        folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    } else if (kind == kPathLogs) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                 QStringLiteral("/OrvacastVK-Logs");
        const QString base =
            SettingsStore ? QFileInfo(SettingsStore->fileName()).baseName() : QString();
        if (!base.isEmpty())
            folder += QLatin1Char('/') + base;
    } else {
        folder = DataRoot;
        if (folder.isEmpty())
            qCritical("inipath not set yet !");
    }
    return JoinPath(folder, name);
}

QString xplatform::JoinPath(const QString& folder, const QString& name)
{
    QString path = folder;
    if (!name.isEmpty()) {
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += name;
    }
    if (path.isEmpty())
        return path;
    if (QDir::isAbsolutePath(path))
        path = QDir::cleanPath(path);
    // The root folder keeps its only "/".
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!QDir().mkpath(path))
        qWarning("xplatform: could not create the folder %s", qPrintable(path));
    return path;
}
