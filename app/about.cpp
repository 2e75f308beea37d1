// The about window: texts, the two hidden gestures and Close.
#include "about.h"

#include <QSysInfo>
#include <QVersionNumber>

#include "ui_about.h"
#include "version.h"

// The background and the maker's logo come with the shell's images, the product logo with the
// live window's; a static library's resources are registered by name, once per process (outside
// any namespace, as Q_INIT_RESOURCE requires). So the window also renders on its own.
static void InitAboutImages()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(appimages);
        Q_INIT_RESOURCE(liveimages);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

int makerClicks = 0;

}  // namespace

about::about(QWidget* parent) : KeyReleasePassOn<QDialog>(parent), ui(new Ui::about)
{
    InitAboutImages();
    ui->setupUi(this);
    // With the customize hint, Qt lets the title and system-menu hints of a dialog win over the
    // frameless one (the window would get a title bar): the dialog keeps its type and only
    // these two hints.
    setWindowFlags(windowType() | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    buildShown = false;
    UpdateTexts();
}

about::~about()
{
    delete ui;
}

int about::MakerClicks()
{
    return makerClicks;
}

QString about::OsText(const QString& kernelRelease)
{
    const QVersionNumber v = QVersionNumber::fromString(kernelRelease);
    return QStringLiteral("OS %1.%2.%3")
        .arg(v.majorVersion())
        .arg(v.minorVersion())
        .arg(v.microVersion());
}

void about::UpdateTexts()
{
    ui->retranslateUi(this);
    ui->MakerLine->setText(
        tr("<span>Made with care by <b>Halvorn</b> &copy; %1</span>").arg(Today().year()));
    if (buildShown)
        ui->VersionNr->setText(tr("ORVACAST VK Build %1").arg(QLatin1String(kBuildNumber)));
    else
        ui->VersionNr->setText(tr("ORVACAST Varnok V %1").arg(QLatin1String(kUserAgentVersion)));
}

void about::on_OrvaLogo_clicked()
{
    buildShown = !buildShown;
    UpdateTexts();
}

void about::on_Close_clicked()
{
    if (buildShown) {
        buildShown = false;
        UpdateTexts();
    }
    emit SwitchToLive();
}

void about::on_HLVLogo_clicked()
{
    // The kernel's release stands for the system's version: Qt names no Linux distribution's
    // version numbers.
    const QString os = OsText(QSysInfo::kernelVersion());
    ++makerClicks;
    if (makerClicks % 5 != 0)
        return;
    // The build is x86-64 only.
    ui->MakerLine->setText(QStringLiteral("%1 Dpi/%2 Dpi - Qt %3-%4r %5")
                               .arg(physicalDpiX())
                               .arg(logicalDpiX())
                               .arg(QLatin1String(qVersion()))
                               .arg(64)
                               .arg(os));
}
