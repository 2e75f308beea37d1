// The phonebook window: construction, the form and its images, the phonebook folder and message
// boxes. GUI thread only.
#include "choosestation.h"

#include <cstring>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTreeWidget>

#include "appcore.h"
#include "ui_choosestation.h"
#include "windowhelpers.h"
#include "xplatform.h"

// The window's images are compiled into this library, the presence icons it shares with the live
// window into live; a static library's resource object is linked only when something names it,
// and this does, once per process (outside any namespace, as Q_INIT_RESOURCE requires).
static void InitPhonebookImagesResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(phonebookimages);
        Q_INIT_RESOURCE(liveimages);
        return true;
    }();
    Q_UNUSED(registered);
}

const char kLocalPhonebookFile[] = "local.csv";
const char kLinkPhonebookFile[] = "URI.csv";
const char kScrambledPhonebookPrefix[] = "encrypted,";

// Through the program's one box runner, so that a hook set for the whole program sees the
// phonebook's boxes too.
std::function<int(QMessageBox*)> choosestation::runMessageBox = [](QMessageBox* box) {
    return ExecMessageBox(box);
};

std::function<QAction*(QMenu*, const QPoint&)> choosestation::runContextMenu =
    [](QMenu* menu, const QPoint& globalPos) { return menu->exec(globalPos); };

choosestation::choosestation(QWidget* parent)
    : KeyReleasePassOn<QDialog>(parent), ui(new Ui::choosestation)
{
    InitPhonebookImagesResource();
    LoadIcons();
    std::memset(&currentProfile, 0, sizeof currentProfile);
    // The folder holds passwords and room codes: the user's alone.
    phonebookFolder =
        xplatform::Path(xplatform::kPathDataRoot, QStringLiteral("Phonebooks")) + QLatin1Char('/');
    QDir().mkpath(phonebookFolder);
    QFile::setPermissions(phonebookFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    ui->setupUi(this);
    stationTree = ui->StationList;
    ui->DefaultButton->hide();
    setWindowFlags(windowFlags() | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    windowRect = QRect(QPoint(0, 20), QPoint(480, 600));
    if (SettingsStore != nullptr)
        windowRect =
            SettingsStore->value(QStringLiteral("Geometry/ChooseStation"), windowRect).toRect();
    if (windowRect.top() < 20)
        windowRect.setTop(20);

    SetupNetwork();
    initPhonebooks(true);
}

choosestation::~choosestation()
{
    // No answer may arrive into a store being destroyed.
    AbortDownloads();
    // The tree's items point at nothing of the store, but its signals must not reach a store
    // being destroyed.
    ui->StationList->blockSignals(true);
    ui->StationList->clear();
    DestroyPhonebooks();
    delete ui;
}

void choosestation::LoadIcons()
{
    iconAddressBook = QIcon(QStringLiteral(":/AddressBook"));
    iconGeneric = QIcon(QStringLiteral(":/Generic"));
    iconUri = QIcon(QStringLiteral(":/URI"));
    iconPinCoded = QIcon(QStringLiteral(":/PinCoded"));
    iconCross = QIcon(QStringLiteral(":/Cross"));
    iconPresenceOffline = QIcon(QStringLiteral(":/PresenceOffline"));
    iconPresenceAvailable = QIcon(QStringLiteral(":/PresenceAvailable"));
    iconPresenceAway = QIcon(QStringLiteral(":/PresenceAway"));
    iconPresenceBusy = QIcon(QStringLiteral(":/PresenceBusy"));
    iconPresenceOnthephone = QIcon(QStringLiteral(":/PresenceOnthephone"));
}

void choosestation::ShowWarning(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, tr("Phonebook"), text);
    PrepareMessageBox(&box);
    runMessageBox(&box);
}
