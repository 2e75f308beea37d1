// The station editor: construction, opening for add or edit, loading the form from the record,
// writing the record back on OK, the user and name fields, geometry and the video group.
// Threads: GUI thread only.
#include "addstation.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QMessageBox>
#include <QSettings>
#include <QShowEvent>
#include <QSize>

#include "appcore.h"
#include "codec_catalogue.h"
#include "ui_addstation.h"

namespace {

// The protocols of the default list that the editor does not offer (audio/video variants).
bool IsHiddenProtocol(int32_t protocol)
{
    return protocol == kProtocolAvSip || protocol == kProtocolAvRtp || protocol == kProtocolAvScRtp;
}

// The protocol list's names come from the signalling tables; those that are words rather than
// protocol terms are shown translated.
[[maybe_unused]] const char* const kProtocolWords[] = {
    QT_TRANSLATE_NOOP("addstation", "RTP Multicast receiver"),
    QT_TRANSLATE_NOOP("addstation", "RTP Multicast source"),
};

// The user text that stands for the account of the settings.
constexpr char kDefaultUser[] = "Default user";

// A bounded record text as shown in a field.
template <size_t N> QString TextOf(const char (&text)[N])
{
    return QString::fromUtf8(BoundedText(text));
}

}  // namespace

addstation::addstation(QWidget* parent) : KeyReleasePassOn<QDialog>(parent), ui(new Ui::addstation)
{
    // The stored geometry, and a new station's defaults.
    ui->setupUi(this);
    windowRect = frameGeometry();
    if (SettingsStore != nullptr) {
        // A stored value that is no rectangle, or an empty one, counts as absent: it would
        // otherwise open the editor at a few pixels.
        const QRect stored =
            SettingsStore->value(QStringLiteral("Geometry/EditStation"), windowRect).toRect();
        if (stored.isValid())
            windowRect = stored;
    }
    ClearStationProfile(&profile, 0);
    CopyBoundedString(profile.name, "Untitled");
    profile.protocol = kProtocolRtp;
    profile.codec = kCodecMp2;
    profile.channels = 1;
    profile.sampleRate = 48000;
    profile.bitrate = 64000;
    profile.jitterBuffer = 100;
    ui->AnswerFormat->addItem(tr("Force format"));
    ui->AnswerFormat->addItem(tr("Follow caller"));
    ui->AnswerFormat->setCurrentIndex(0);
    // Signals stay blocked while the codec list fills: the handler would take the first name as
    // the station's codec.
    QStringList names;
    for (int32_t id = 0; id < kCodecCount; ++id) {
        const CodecDescriptor* d = GetCodecDescriptor(id, kDeviceTypeDefault);
        if (d != nullptr && d->channels[0] != 0)
            names << QString::fromUtf8(d->displayName);
    }
    std::sort(names.begin(), names.end());  // plain, case-sensitive order
    {
        const QSignalBlocker block(ui->Format);
        ui->Format->addItems(names);
    }
    FillSamplerates();
    FillBitrates();
    // Controls this build does not offer stay hidden.
    for (QWidget* w : {static_cast<QWidget*>(ui->autorecord),
                       static_cast<QWidget*>(ui->checkVideoOn),
                       static_cast<QWidget*>(ui->Redial)})
        w->hide();
    ShowVideoRows(false);
    grabGesture(Qt::TapAndHoldGesture);
}

addstation::~addstation()
{
    delete ui;
}

void addstation::changeEvent(QEvent* event)
{
    // A new style sheet polishes the boxes anew after this event: they are fitted after it.
    if (event->type() == QEvent::StyleChange)
        QMetaObject::invokeMethod(
            this, [this] { FitCheckBoxes(); }, Qt::QueuedConnection);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        FitCheckBoxes();
        setWindowTitle(editMode == 0 ? tr("Add a station") : tr("Edit station"));
        ui->AnswerFormat->setItemText(0, tr("Force format"));
        ui->AnswerFormat->setItemText(1, tr("Follow caller"));
        for (const ProtocolListEntry* e = GetProtocolList(kDeviceTypeApplication);
             e->protocol != -1;
             ++e) {
            const int row = ui->Protocol->findData(e->protocol);
            if (row >= 0)
                ui->Protocol->setItemText(row, tr(e->name));
        }
    }
    KeyReleasePassOn<QDialog>::changeEvent(event);
}

// ---- Opening ----

void addstation::ShowAdd(const StationProfile& current)
{
    setWindowTitle(tr("Add a station"));
    editMode = 0;
    stationIndex = -1;
    phonebookIndex = 0;
    profile = current;
    profile.name[0] = 0;
    profile.group[0] = 0;
    profile.secureSeed[0] = 0;
    profile.locked = 0;
    profile.videoHeight = 0;
    profile.videoWidth = 0;
    profile.videoBitrate = 2000;
    profile.videoFFInterval = 500;
    profile.videoFramerate = 0;
    // An open dialog gets no new show event: the form is loaded here instead.
    if (isVisible())
        ShowSteps();
    else
        show();
    ui->Name->setFocus();
}

void addstation::ShowEdit(const StationProfile& station, int phonebook, int index)
{
    setWindowTitle(tr("Edit station"));
    editMode = 1;
    phonebookIndex = phonebook;
    stationIndex = index;
    profile = station;
    if (isVisible())
        ShowSteps();
    else
        show();
}

void addstation::ShowSteps()
{
    EnableOk();
    LoadForm();
    FitCheckBoxes();
    FitGeometryToScreen(this, &windowRect);
    raise();
}

// The desktop theme's sheet gives every button of a dialog a minimum width of 1.2em, and a
// layout takes a minimum width so set in place of the width the text asks for: the "Default"
// box beside the user field, alone in its column, would be cut to a few letters. Each box asks for
// its whole text again; the sheet sets its minimum when it polishes the box (on the first show
// and on a new sheet), so this runs after those and after a new language.
void addstation::FitCheckBoxes()
{
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setMinimumWidth(box->sizeHint().width());
}

void addstation::showEvent(QShowEvent* event)
{
    ShowSteps();
    QDialog::showEvent(event);
}

void addstation::hideEvent(QHideEvent* event)
{
    windowRect = geometry();
    if (SettingsStore != nullptr)
        SettingsStore->setValue(QStringLiteral("Geometry/EditStation"), windowRect);
    QDialog::hideEvent(event);
}

// ---- Loading ----

void addstation::LoadForm()
{
    // Codecs past the catalogue (255 marks an unknown one) open as G722.
    const CodecDescriptor* d = GetCodecDescriptor(profile.codec, kDeviceTypeDefault);
    if (profile.codec >= 128 || d == nullptr) {
        profile.codec = kCodecG722;
        profile.channels = 1;
        profile.sampleRate = 48000;
        profile.bitrate = 64000;
        d = GetCodecDescriptor(profile.codec, kDeviceTypeDefault);
    }
    if (d != nullptr) {
        UpdateCodecFields(d);
        const QString name = QString::fromUtf8(d->displayName);
        on_Format_currentIndexChanged(name);
        const int row = ui->Format->findText(name);
        if (row >= 0)
            ui->Format->setCurrentIndex(row);
    }
    ui->StreamCloning->setChecked(profile.streamCloning != 0);
    ui->Name->setText(TextOf(profile.name));
    ui->Server->setText(TextOf(profile.server));
    ui->Stun->setText(TextOf(profile.stunServer));
    ui->Title->setText(TextOf(profile.streamTitle));
    ui->Description->setText(TextOf(profile.description));
    ui->Mount->setText(TextOf(profile.mount));
    ui->Password->setText(TextOf(profile.password));
    ui->User->setText(TextOf(profile.user));
    ui->AnswerFormat->setCurrentIndex(profile.answerMode != 0 ? 1 : 0);
    // A station whose user is the default user's name uses the default account.
    defaultUser =
        TextOf(profile.user).compare(QLatin1String(kDefaultUser), Qt::CaseInsensitive) == 0;
    ui->UseDefaultUser->setChecked(defaultUser);
    // The jitter field holds two halves: the fixed buffer low, the dynamic one high.
    ui->Jitterbuffer->setText(QString::number(profile.jitterBuffer & 0xFFFFu));
    ui->dynjitterbuffer->setText(QString::number(int16_t(uint16_t(profile.jitterBuffer >> 16))));
    // The protocols this build offers, the station's selected.
    {
        const QSignalBlocker block(ui->Protocol);
        ui->Protocol->clear();
        for (const ProtocolListEntry* e = GetProtocolList(kDeviceTypeApplication);
             e->protocol != -1;
             ++e) {
            if (!IsHiddenProtocol(e->protocol))
                ui->Protocol->addItem(tr(e->name), e->protocol);
            if (e->protocol == profile.protocol)
                ui->Protocol->setCurrentIndex(ui->Protocol->count() - 1);
        }
    }
    ui->pushtotalk->setChecked(profile.pushToTalk != 0);
    // The fields follow the codec and the protocol.
    UpdatePacketInfo();
    UpdateFieldsForProtocol();
    // A protocol that fixes the codec (or replaces "No encoding") leaves the lists of the stored
    // codec, rate and bitrate behind; OK reads the rate and bitrate from them, so they are built
    // again.
    if (profile.codec != listedCodec_ ||
        ui->Samplerate->currentText().toInt() != profile.sampleRate ||
        ui->Bitrate->currentText().toInt() != profile.bitrate) {
        ShowWorkingCodec();
        FillSamplerates();
        FillBitrates();
        UpdatePacketInfo();
        UpdateFieldsForProtocol();
    }
    // A stored count outside 1 to 4 opens on the first row.
    const int row = profile.frames >= 1 && profile.frames <= 4 ? profile.frames - 1 : 0;
    ui->frames->setCurrentIndex(row);
    ui->autorecord->setChecked(profile.autoRecord != 0);
    for (QComboBox* combo :
         {ui->Protocol, ui->AnswerFormat, ui->Format, ui->Samplerate, ui->Bitrate})
        FitToItems(combo);
}

// ---- Writing back ----

QString addstation::OverlongField() const
{
    const struct {
        const QLineEdit* field;
        const QLabel* label;
    } fields[] = {
        {ui->Name, ui->label_10},
        {ui->Server, ui->label_2},
        {ui->Stun, ui->label_stun},
        {ui->Title, ui->label_title},
        {ui->Description, ui->label_description},
        {ui->Mount, ui->label_mount},
        {ui->User, ui->label_user},
        {ui->Password, ui->label_password},
    };
    for (const auto& f : fields) {
        if (f.field == ui->User && defaultUser)
            continue;
        if (f.field->text().toUtf8().size() > kMaxTextBytes)
            return f.label->text().simplified();
    }
    return QString();
}

void addstation::on_OK_clicked()
{
    ui->label_protocol->setFocus();
    // Without a name or a server there is nothing to store.
    if (ui->Name->text().isEmpty() || ui->Server->text().isEmpty()) {
        emit hideme();
        return;
    }
    // A text too long for the record is refused as a whole, so nothing typed is lost; the
    // fields stop at 255 characters, which multi-byte characters can still exceed in bytes.
    const QString overlong = OverlongField();
    if (!overlong.isEmpty()) {
        QMessageBox box(QMessageBox::Warning,
                        windowTitle(),
                        tr("The %1 is too long: at most %2 bytes can be stored. Please shorten it.")
                            .arg(overlong, QString::number(kMaxTextBytes)),
                        QMessageBox::NoButton,
                        this);
        ExecMessageBox(&box);
        return;
    }
    // The form goes back into the record.
    CopyBoundedString(profile.name, ui->Name->text().toUtf8().constData());
    CopyBoundedString(profile.server, ui->Server->text().toUtf8().constData());
    CopyBoundedString(profile.stunServer, ui->Stun->text().toUtf8().constData());
    CopyBoundedString(profile.streamTitle, ui->Title->text().toUtf8().constData());
    CopyBoundedString(profile.description, ui->Description->text().toUtf8().constData());
    CopyBoundedString(profile.mount, ui->Mount->text().toUtf8().constData());
    CopyBoundedString(profile.user,
                      defaultUser ? kDefaultUser : ui->User->text().toUtf8().constData());
    CopyBoundedString(profile.password, ui->Password->text().toUtf8().constData());
    // Each half of the jitter field is replaced only by a value in range; a value out of range
    // (or no number) keeps its half.
    bool ok = false;
    const int extra = ui->Jitterbuffer->text().toInt(&ok);
    if (ok && extra >= 0 && extra <= 9999)
        profile.jitterBuffer = (profile.jitterBuffer & 0xFFFF0000u) | uint32_t(extra);
    const int dynamic = ui->dynjitterbuffer->text().toInt(&ok);
    if (ok && dynamic >= 0 && dynamic <= 9999)
        profile.jitterBuffer = (profile.jitterBuffer & 0xFFFFu) | (uint32_t(dynamic) << 16);
    profile.streamCloning = !ui->StreamCloning->isHidden() && ui->StreamCloning->isChecked();
    profile.bitrate = ui->Bitrate->currentText().toInt();
    profile.sampleRate = ui->Samplerate->currentText().toInt();
    profile.answerMode =
        ui->AnswerFormat->isHidden() || ui->AnswerFormat->currentIndex() == 1 ? 255 : 0;
    profile.autoRecord = ui->autorecord->isChecked();
    profile.frames = uint8_t(ui->frames->currentIndex() + 1);
    profile.pushToTalk = !ui->pushtotalk->isHidden() && ui->pushtotalk->isChecked();
    // A new station is added, an edited one replaces its old record.
    emit AddLocalStation(profile, phonebookIndex, editMode == 1 ? stationIndex : -1);
    emit hideme();
}

void addstation::on_Cancel_clicked()
{
    emit hideme();
}

// ---- Name, destination and user ----

void addstation::EnableOk()
{
    ui->OK->setEnabled(!ui->Name->text().isEmpty() && !ui->Server->text().isEmpty());
}

void addstation::on_Name_textChanged(QString)
{
    EnableOk();
}

void addstation::on_Server_textChanged(QString)
{
    EnableOk();
    ui->pushTestPort->hide();
}

void addstation::on_pushTestPort_clicked() {}

void addstation::testIsServer()
{
    ui->pushTestPort->hide();
}

void addstation::on_UseDefaultUser_stateChanged(int state)
{
    const QString text = ui->UseDefaultUser->text() + QLatin1Char(' ') + ui->label_user->text();
    if (state == Qt::Checked) {
        ui->User->setText(text);
        defaultUser = true;
    } else {
        defaultUser = false;
        if (ui->User->text() == text)
            ui->User->clear();
        setFocus();
    }
    UpdateFieldsForProtocol();
}

void addstation::on_AnswerFormat_activated(QString)
{
    raise();
}

// ---- Video (built, never reachable: its check box stays hidden) ----

void addstation::on_checkVideoOn_stateChanged(int state)
{
    if (state == Qt::Checked && profile.videoHeight == 0 && profile.videoWidth == 0) {
        profile.videoHeight = 1;
        profile.videoWidth = 1;
        FillVideoResolutions();
    }
    ShowVideoRows(state == Qt::Checked);
}

void addstation::ShowVideoRows(bool shown)
{
    for (QWidget* w : {static_cast<QWidget*>(ui->videoResolution),
                       static_cast<QWidget*>(ui->labelVideoResolution),
                       static_cast<QWidget*>(ui->videoFramerate),
                       static_cast<QWidget*>(ui->labelFramerate),
                       static_cast<QWidget*>(ui->videoBitrate),
                       static_cast<QWidget*>(ui->labelVideoBitrate),
                       static_cast<QWidget*>(ui->videoFullframe),
                       static_cast<QWidget*>(ui->labelFullFrame)})
        w->setVisible(shown);
}

void addstation::FillVideoResolutions()
{
    if (profile.videoWidth != 0)
        ui->checkVideoOn->setChecked(true);
    ui->videoResolution->clear();
    const QSize input =
        SettingsStore != nullptr
            ? SettingsStore->value(QStringLiteral("Video/InputResolution"), QSize(640, 480))
                  .toSize()
            : QSize(640, 480);
    ui->videoResolution->addItem(input.isValid()
                                     ? tr("Default (%1x%2)").arg(input.width()).arg(input.height())
                                     : tr("Default"),
                                 QSize(1, 1));
    const struct {
        const char* text;
        int width;
        int height;
    } sizes[] = {{" 320 x 240   4:3", 320, 240},
                 {" 640 x 480   4:3", 640, 480},
                 {" 720 x 480   3:2", 720, 480},
                 {" 800 x 600   4:3", 800, 600},
                 {" 960 x 720   4:3", 960, 720},
                 {"1024 x 576  16:9", 1024, 576},
                 {"1280 x 720  16:9", 1280, 720},
                 {"1920 x 1080 16:9", 1920, 1080}};
    for (const auto& s : sizes)
        ui->videoResolution->addItem(QLatin1String(s.text), QSize(s.width, s.height));
    const int count = ui->videoResolution->count();
    int chosen = count - 1;
    for (int i = 0; i + 1 < count && profile.videoWidth != 0; ++i) {
        const int mean = (ui->videoResolution->itemData(i).toSize().width() +
                          ui->videoResolution->itemData(i + 1).toSize().width()) /
                         2;
        if (profile.videoWidth < mean) {
            chosen = i;
            break;
        }
    }
    ui->videoResolution->setCurrentIndex(chosen);
}
