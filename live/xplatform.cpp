// The desktop platform: the incoming-call notification with its ring tone, the special folders
// and the theme values. GUI thread only.
#include "xplatform.h"

#include <QApplication>
#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QSettings>
#include <QSound>
#include <QStandardPaths>
#include <QtGlobal>

#include "appcore.h"
#include "callwarning.h"
#include "clivelib_call.h"

// The ring tone is compiled into this library. A static library's resource object is only
// linked when something names it, and this does: once per process, outside any namespace as
// Q_INIT_RESOURCE requires.
static void InitRingToneResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(ringtone);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

xplatform* g_instance = nullptr;
int g_ringState = 0;

const char kRingTone[] = ":/files/ringtone.wav";

}  // namespace

xplatform::xplatform()
{
    InitRingToneResource();
    g_instance = this;
}

xplatform::~xplatform()
{
    PlaySound(QString(), true);
    delete callWindow;
    callWindow = nullptr;
    g_ringState = 0;
    if (g_instance == this)
        g_instance = nullptr;
}

xplatform* xplatform::Instance()
{
    return g_instance;
}

int xplatform::RingState()
{
    return g_ringState;
}

void xplatform::Notify(int kind, const QString& text, int protocol)
{
    if (kind == kNotifyStillRinging)
        return;
    if (kind == kNotifyIncomingCall && g_ringState == 0) {
        g_ringState = 1;
        if (!callWindow) {
            callWindow = new callwarning();
            // Closing the call window never ends the program, also when it is the only window
            // on screen (the main window hidden).
            callWindow->setAttribute(Qt::WA_QuitOnClose, false);
            connect(callWindow, &callwarning::cwbutton, this, &xplatform::notificationselected);
            connect(callWindow, &callwarning::languageChanged, this, [this] {
                callWindow->SetText(tr("Incoming call from:\n%1").arg(caller_));
            });
        }
        caller_ = text;
        callWindow->setWindowTitle(QStringLiteral("ORVACAST VK"));
        callWindow->SetText(tr("Incoming call from:\n%1").arg(text));
        // Protocol 37 offers no way to decline a call.
        if (protocol == 37)
            callWindow->HideButton(QStringLiteral("reject"));
        else
            callWindow->ShowButton(QStringLiteral("reject"));
        callWindow->showNormal();
        callWindow->activateWindow();
        callWindow->raise();
        PlaySound(QString::fromLatin1(kRingTone), true);
        return;
    }
    // kNotifyCallEnded, any unknown kind, and a second kNotifyIncomingCall while ringing.
    g_ringState = 0;
    if (callWindow)
        callWindow->close();
    PlaySound(QString(), true);
}

void xplatform::notificationselected(const QString& button)
{
    PlaySound(QString(), true);
    if (button == QLatin1String("pickup"))
        emit Pickup(QString());
    else if (button == QLatin1String("reject"))
        emit Dismiss();
    if (callWindow)
        callWindow->close();
}

void xplatform::PlaySound(const QString& file, bool loop)
{
    if (!loop) {
        if (!file.isEmpty())
            QSound::play(file);
        return;
    }
    if (ringPlayer) {
        ringPlayer->stop();
        ringPlayer->deleteLater();
        ringPlayer = nullptr;
    }
    if (file.isEmpty())
        return;
    ringPlayer = new QSound(file, this);
    ringPlayer->setLoops(QSound::Infinite);
    ringPlayer->play();
}

QString xplatform::AccentColorFromBytes(quint32 value)
{
    const QColor colour(int(value & 0xffu), int((value >> 8) & 0xffu), int((value >> 16) & 0xffu));
    return colour.name(QColor::HexRgb);
}

QString xplatform::AccentColor()
{
    const QString wanted = qEnvironmentVariable("ORVACAST_ACCENT_COLOR").trimmed();
    if (!wanted.isEmpty() && QColor::isValidColor(wanted))
        return QColor(wanted).name(QColor::HexRgb);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    return AccentColorFromBytes(quint32(highlight.red()) | quint32(highlight.green()) << 8 |
                                quint32(highlight.blue()) << 16);
}

bool xplatform::AppsUseLightTheme()
{
    return AppsUseLightTheme(QDBusConnection::sessionBus());
}

bool xplatform::AppsUseLightTheme(const QDBusConnection& bus)
{
    const QByteArray wanted = qgetenv("ORVACAST_THEME_DARK").trimmed();
    if (wanted == "1")
        return true;
    if (wanted == "0")
        return false;
    const int scheme = PortalColorScheme(bus);
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

int xplatform::PortalColorScheme(const QDBusConnection& bus, int timeoutMs)
{
    if (!bus.isConnected())
        return -1;
    QDBusMessage read =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                       QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.portal.Settings"),
                                       QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(read, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    // Read answers a variant that holds the value in a second variant; ReadOne, and some
    // portals' Read, answer the value in one variant.
    QVariant value = reply.arguments().constFirst();
    for (int depth = 0; depth < 4 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.userType() != QMetaType::UInt)
        return -1;
    const uint scheme = value.toUInt();
    return scheme <= 2 ? int(scheme) : -1;
}

void xplatform::RequestAudioAccess() {}

void xplatform::SetLiveActive(bool) {}

bool DestroyStringPair(QString, QString)
{
    return false;
}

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
