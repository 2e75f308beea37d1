// The settings dialog while it is open: confirmation and cancel, the row toggles, the recording
// choices, the file and folder choices, the phonebook account, the protocol tabs and the stored
// rectangle. GUI thread only.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHideEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include "appcore.h"
#include "clivelib.h"
#include "credential_store.h"
#include "options.h"
#include "ui_options.h"
#include "windowhelpers.h"

namespace {

// The name and counter the recording-folder test hands to CLiveLib::SetRecordFile.
const char kFolderTestName[] = "dlkqglxk";
const char kFolderTestPattern[] = "%b_%n";
// RecordMode of one file with the microphone and the return stream as its two channels.
constexpr int kRecordModeSeparateChannels = 4;
// Used when the text of the RTP port field converts to 0, which covers an empty field, text that
// is not a number and a typed 0.
constexpr int kDefaultRtpPort = 5004;
// Upper limit for the grid columns. A larger count is not clamped to it but switches the grid off:
// 99 is kept, 100 becomes 0.
constexpr int kMaxAutoGrid = 99;

// Where the backup and restore dialogs open: the user's Documents folder, or the home folder
// when there is none (a dialog given a missing folder opens in the working folder).
QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

}  // namespace

// Entries must not be null, since each is dereferenced. Only visibility changes: a hidden field
// keeps its content, and on_OK_clicked still reads it.
void Options::SetRowsVisible(std::initializer_list<QWidget*> rows, bool visible)
{
    for (QWidget* w : rows)
        w->setVisible(visible);
}

// ---- Confirmation

void Options::on_OK_clicked()
{
    // Whether update checks were on before this confirmation.
    const bool checkedUpdatesBefore = autoCheckUpdates;
    // Extra identities and presence.
    extraIdsOn = ui->extra_id_on->isChecked() ? 1 : 0;
    presenceOn = ui->presence->isChecked();
    // The first entry of the list means the last five stations; any other index, including -1 for
    // no selection, gives 0, all stations.
    presenceMax = ui->presencemax->currentIndex() == 0 ? 5 : 0;
    // The server and identity lists are saved as edited.
    SaveFtpServers();
    // Runs before NewOptions is emitted, so that receivers find extraIdentities already rebuilt
    // from the edited list.
    SaveExtraIdentities();
    // The upload and account fields.
    ftpCountry = ui->FTP_country->text();
    ftpOrganisation = ui->FTP_organisation->text();
    ftpReporter = ui->FTP_reporter->text();
    // Like the other upload switches, this one follows its check box, and EnforcePruning is not
    // run again during confirmation. A switch therefore stays off here only if its box is
    // unchecked.
    ftpOn = ui->FTP->isChecked();
    diraUrl = ui->DIRA_URL->text();
    diraUser = ui->DIRA_user->text();
    diraPassword = ui->DIRA_password->text();
    diraAuthor = ui->DIRA_author->text();
    diraOrganisation = ui->DIRA_id->text();
    diraOn = ui->DIRA_on->isChecked();
    storyOutput = ui->STORY_FTP_on->isChecked() ? 1 : 0;
    storyCloud = ui->STORY_Cloud_dest->text();
    storyAuthor = ui->STORY_author->text();
    storyOrganisation = ui->STORY_organisation->text();
    storyOn = ui->STORY_on->isChecked();
    aftUrl = ui->uploadURL->text();
    sipUser = ui->User->text();
    // The members hold credentials as plain text; scrambling happens only on the way to the
    // settings file, through WriteCredential.
    sipPassword = ui->Password->text();
    orvaUser = ui->orva_user->text();
    orvaPassword = ui->orva_password->text();
    orvaDisplayName = ui->orva_name->text();
    aftUser = ui->uploadUser->text();
    aftPassword = ui->uploadPassword->text();
    // A new phonebook address forgets the last phonebook loaded.
    if (ui->pbURL->text() != pbUrl)
        SettingsStore->remove(QStringLiteral("Last phonebook URL"));
    // Must stay below the comparison above: assigned earlier, the old and new addresses would
    // always be equal and the last loaded phonebook would never be forgotten.
    pbUrl = ui->pbURL->text();
    pbPassword = ui->pbpassword->text();
    pbUser = ui->pbuser->text();
    pbAutoLoad = ui->AutoLoadPhonebook->isChecked();
    autoConnectAtStartup = ui->AutoConnectAtStartup->isChecked();
    micMuteNotCue = ui->MicMuteNotCue->isChecked();
    aftOn = ui->AFT->isChecked();
    // The list position is itself the number of seconds, with 0 for off, so the entries of this
    // combo box must keep their order.
    rtpTimeOutAlarm = ui->rtp_alarm->currentIndex();
    sipServer = ui->sipserveredit->text();
    sipDisplayName = ui->sipdisplayname->text();
    // Overwrites the old state, which is why checkedUpdatesBefore is captured at the top of the
    // method.
    autoCheckUpdates = ui->AutoUpdateCheck->isChecked();
    showConnectionQuality = ui->connectionquality->isChecked();
    // The mode is read from the item's data, not from its position, because the RecordMode values
    // skip 3. With no item selected the data is invalid and converts to 0.
    returnStreamRecording = ui->comboRecord->currentData().toInt();
    autoLoadRecording = ui->autoloadrec->isChecked();
    buttonGuard = ui->buttonguard->isChecked();
    micSliderLock = ui->micsliderlock->isChecked();
    micFaderAsLevel = ui->micFaderAsLevel->isChecked();
    showClock = ui->rt_clock->isChecked();
    reporter = ui->reporter->text();
    organisation = ui->organisation->text();
    autoCallForward = ui->AutoCallForward->isChecked();
    cfNumber = ui->number->text();
    cfNumberOff = ui->numberoff->text();
    // No other range check here; CLiveLib takes 5004 for a port outside 1 to 65535.
    rtpPort = ui->rtpportedit->text().toInt(nullptr, 10);
    // toInt returns 0 when it cannot convert, so an empty field and "abc" both end up as 5004,
    // while "70000" passes through unchanged.
    if (rtpPort == 0)
        rtpPort = kDefaultRtpPort;
    enableIpv6 = ui->ipv6->isChecked() ? 1 : 0;
    autoAnswer = ui->autoanswer->isChecked();
    loggingLevel = ui->LoggingLevel->currentIndex();
    loggingDays = ui->LoggingDays->currentIndex();
    // The Ember name (the settings file's name when empty) and port; a port out of range keeps
    // the old one.
    emberName = ui->embername->text();
    // completeBaseName drops only the last extension: a settings file called studio.a.ini gives
    // the name studio.a.
    if (emberName.isEmpty())
        emberName = QFileInfo(SettingsStore->fileName()).completeBaseName();
    emberNameAsTitle = ui->emberastitle->isChecked();
    emberNameAsTag = ui->emberastag->isChecked();
    bool portOk = false;
    const int port = ui->emberport->text().toInt(&portOk, 10);
    // Both tests are needed: "abc" fails the conversion, while "0" and "70000" convert but fall
    // outside the range. In all three cases emberPort keeps its value, which is still 0 if no port
    // was ever set.
    if (portOk && port >= 1 && port <= 65535)
        emberPort = port;
    // The data is the interface's position in the system's full list, not its row here. As the
    // list leaves out unsuitable interfaces, row 1 may carry position 3. No selection counts as
    // any interface, -1.
    nic = ui->nic_combo->currentIndex() >= 0 ? ui->nic_combo->currentData().toInt() : -1;
    showStatusLight = ui->statuslight->isChecked();
    autoPlayFile = ui->autoplayfile->isChecked();
    // A negative count is no grid either.
    autoGrid = ui->poscolumns->text().toInt(nullptr, 10);
    // Text that is not a number has already become 0. With the box checked, "12" gives 12, while
    // "-3" and "120" give 0; with the box unchecked the result is 0 whatever the field says.
    if (autoGrid > kMaxAutoGrid || autoGrid < 0 || !ui->checkAutoGrid->isChecked())
        autoGrid = 0;
    if (ui->radioLightTheme->isChecked())
        themeStyle = 0;
    else if (ui->radioDarkTheme->isChecked())
        themeStyle = 1;
    else
        themeStyle = -1;
    languageSet = ui->LanguageSet->currentData().toInt();
    fadeType = ui->editFadeType->currentIndex();
    autoRecordOn = ui->autoRecord->isChecked();
    recordNrBits = ui->check16bit->isChecked() ? 16 : 24;
    // The station choice is tested first, then mono; whatever remains counts as stereo.
    // on_RecordingFormatChanged uses the same mapping, so the two have to be changed together.
    recordNrChannels = ui->checkAsStation->isChecked() ? 0 : ui->checkMono->isChecked() ? 1 : 2;
    enablePhoneUi = ui->phoneUI->isChecked();
    tavoIntegration = ui->TavoDIntergration->isChecked();
    // The folder is taken without a test here; TestRecordingFolder runs when a folder is chosen or
    // handed to NewDefaultFolder.
    if (ui->recordinglocation->text() != recordingFolder)
        recordingFolder = ui->recordinglocation->text();
    // The story upload needs its password.
    ftOn = ui->FT->isChecked() && !ftPassword.isEmpty();
    // ConfirmedKeys lists this key as well. Both writes store the same value, because ftOn does
    // not change in between.
    SettingsStore->setValue(QStringLiteral("Options/FT"), ftOn);
    // The story upload's contact details.
    SettingsStore->setValue(QStringLiteral("Upload/FT/FamilyName"), ui->FTsurname->text());
    // The contact details have no members, so ConfirmedKeys cannot supply them and they go
    // straight from the widgets to the store.
    SettingsStore->setValue(QStringLiteral("Upload/FT/GivenName"), ui->FTgivenname->text());
    SettingsStore->setValue(QStringLiteral("Upload/FT/TelephoneNumber"), ui->FTtelphone->text());
    // Everything confirmed goes to the settings file, credentials scrambled; the file is private.
    for (const ConfirmedSetting& setting : ConfirmedKeys()) {
        // ConfirmedKeys builds its list from the members, so this loop has to follow all the
        // assignments above; a member set after it would be stored only at the next confirmation.
        if (setting.scrambled)
            WriteCredential(SettingsStore, setting.key, setting.value.toString());
        else
            SettingsStore->setValue(setting.key, setting.value);
    }
    RestrictSettingsFile(SettingsStore);
    // Update checks just switched on run at once.
    if (autoCheckUpdates && !checkedUpdatesBefore)
        emit CheckForUpdates();
    raise();
    // Emitted after the members and keys are written, so a directly connected receiver sees the
    // new values in both. hideme follows because the dialog does not hide itself on confirmation.
    emit NewOptions();
    emit hideme();
}

// Reads members only, never widgets. A new setting of the form therefore needs two additions: an
// assignment in on_OK_clicked and an entry here, marked scrambled if it is a credential.
QList<ConfirmedSetting> Options::ConfirmedKeys() const
{
    auto plain = [](const char* key, const QVariant& value) {
        return ConfirmedSetting{QLatin1String(key), value, false};
    };
    // Takes a QString rather than a QVariant, because the confirmation loop passes scrambled
    // values on as text.
    auto scrambled = [](const char* key, const QString& value) {
        return ConfirmedSetting{QLatin1String(key), value, true};
    };
    // Some members listed here are not taken from the form on confirmation, among them
    // keepScreenOn, xTalkCompensation, autoDnd, legacyAudio, the audio presets, rtpTimeOut and
    // emberGroupTag. They are written back with whatever value they hold at that moment.
    return {
        plain("Options/Nic", nic),
        plain("Options/Ember/Name", emberName),
        plain("Options/Ember/Port", emberPort),
        plain("Options/Ember/NameAsTitle", emberNameAsTitle),
        plain("Options/Ember/NameAsTag", emberNameAsTag),
        plain("Options/Ember/GroupTag", emberGroupTag),
        plain("Options/AutoGrid", autoGrid),
        plain("Upload/FTP/On", ftpOn),
        plain("Upload/FTP/Organisation", ftpOrganisation),
        plain("Upload/FTP/Country", ftpCountry),
        plain("Upload/FTP/Reporter", ftpReporter),
        plain("Upload/DIRA/On", diraOn),
        plain("Upload/DIRA/URL", diraUrl),
        scrambled("Upload/DIRA/user", diraUser),
        scrambled("Upload/DIRA/password", diraPassword),
        plain("Upload/DIRA/author", diraAuthor),
        plain("Upload/DIRA/organisation", diraOrganisation),
        plain("Upload/STORY/Output", storyOutput),
        plain("Upload/STORY/Cloud", storyCloud),
        plain("Upload/STORY/Author", storyAuthor),
        plain("Upload/STORY/Organisation", storyOrganisation),
        plain("Upload/URL", aftUrl),
        scrambled("Upload/euser", aftUser),
        scrambled("Upload/epassword", aftPassword),
        scrambled("Options/eDefaultOrvaUser", orvaUser),
        scrambled("Options/eDefaultOrvaPassword", orvaPassword),
        plain("Options/OrvaDisplayname", orvaDisplayName),
        scrambled("Options/eDefaultUser", sipUser),
        scrambled("Options/eDefaultPassword", sipPassword),
        scrambled("Options/epbUser", pbUser),
        scrambled("Options/epbPassword", pbPassword),
        plain("Options/AFT", aftOn),
        plain("Options/FT", ftOn),
        plain("Options/STORY", storyOn),
        plain("Options/Reporter", reporter),
        plain("Options/Organisation", organisation),
        plain("Options/pbURL", pbUrl),
        plain("Options/pbAutoLoad", pbAutoLoad),
        plain("Options/AutoConnectAtStartup", autoConnectAtStartup),
        plain("Options/MicMuteNotCue", micMuteNotCue),
        plain("Options/DefaultSipServer", sipServer),
        plain("Options/SipDisplayname", sipDisplayName),
        plain("Options/DefaultRecordingFolder", recordingFolder),
        plain("Options/XTalkCompensation", xTalkCompensation),
        plain("Options/AutoCheckUpdates", autoCheckUpdates),
        plain("Options/ShowConnectionQuality", showConnectionQuality),
        plain("Options/ReturnStreamRecording", returnStreamRecording),
        plain("Options/KeepScreenOn", keepScreenOn),
        plain("Options/AutoCallForward", autoCallForward),
        plain("Options/AutoDND", autoDnd),
        plain("Options/CFNumber", cfNumber),
        plain("Options/CFNumberOff", cfNumberOff),
        plain("Options/RTPPort", rtpPort),
        plain("Options/EnableIPV6", enableIpv6),
        plain("Options/AutoAnswer", autoAnswer),
        plain("Options/LegacyAudio", legacyAudio),
        plain("Options/AudioInputPreset", audioInputPreset),
        plain("Options/AudioOutputPreset", audioOutputPreset),
        plain("Options/AutoLoadRecording", autoLoadRecording),
        plain("Options/AutoPlayFile", autoPlayFile),
        plain("Options/ButtonGuard", buttonGuard),
        plain("Options/MicSliderLock", micSliderLock),
        plain("Options/MicFaderAsLevel", micFaderAsLevel),
        plain("Options/ShowClock", showClock),
        plain("Options/LoggingLevel", loggingLevel),
        plain("Options/LoggingDays", loggingDays),
        plain("Options/ShowStatusLight", showStatusLight),
        plain("Options/LanguageSet", languageSet),
        plain("Options/SIP/ExtraIDOn", extraIdsOn),
        plain("Options/FadeType", fadeType),
        plain("Options/RecordNrChannels", recordNrChannels),
        plain("Options/RecordNrBits", recordNrBits),
        plain("Options/AutoRecordOn", autoRecordOn),
        plain("Options/EnablePhoneUI", enablePhoneUi),
        plain("Options/RtpTimeOut", rtpTimeOut),
        plain("Options/RtpTimeOutAlarm", rtpTimeOutAlarm),
        plain("Options/ThemeStyle", themeStyle),
        plain("Options/TavoDIntergration", tavoIntegration),
    };
}

void Options::on_Cancel_clicked()
{
    // Members that were set while the dialog was open are not rolled back: presenceOn from its
    // toggle, the recording format from its buttons, and the phonebook account, which
    // on_LoadPhonebook_clicked has already stored.
    emit hideme();
}

// ---- Row toggles (visibility only; the switches are taken on confirmation)

void Options::on_AutoCallForward_toggled(bool checked)
{
    SetRowsVisible({ui->number_label, ui->number, ui->numberoff_label, ui->numberoff}, checked);
}

void Options::on_AFT_toggled(bool checked)
{
    SetRowsVisible({ui->uploadUser,
                    ui->uploaduser_label,
                    ui->uploadPassword,
                    ui->uploadpassword_label,
                    ui->reporter,
                    ui->reporter_label,
                    ui->organisation,
                    ui->organisation_label,
                    ui->uploadURL,
                    ui->uploadurl_label},
                   checked);
}

void Options::on_presence_toggled(bool checked)
{
    // Unlike the other row toggles, this one changes its member at once; confirmation reads the
    // same check box again.
    presenceOn = checked;
    SetRowsVisible({ui->presencemax, ui->presencemax_label}, checked);
}

void Options::on_STORY_on_toggled(bool checked)
{
    SetRowsVisible({ui->StoryDir,
                    ui->STORY_Cloud_dest,
                    ui->STORY_Cloud_on,
                    ui->STORY_author,
                    ui->STORY_author_label,
                    ui->STORY_organisation,
                    ui->STORY_organisation_label},
                   checked);
    // The two FTP rows are hidden together with the others but not shown again from here, so
    // switching the story upload on brings back only the rows listed above.
    if (!checked)
        SetRowsVisible({ui->STORY_FTP_on, ui->STORY_FTP_dest}, false);
}

void Options::on_FT_toggled(bool checked)
{
    // The rows follow the check box alone. Whether the upload is really on is decided at
    // confirmation, which also demands a password.
    SetRowsVisible({ui->FTlabelSN,
                    ui->FTsurname,
                    ui->FTtabelGN,
                    ui->FTgivenname,
                    ui->FTlabelTP,
                    ui->FTtelphone},
                   checked);
}

void Options::on_update_config_clicked()
{
    ui->config_lastloaded->setText(tr("Loading..."));
    // Blocks the GUI thread for 50 milliseconds. setText only schedules a repaint, so without the
    // processEvents call below the text might not appear until the request had been handled. That
    // call also delivers other waiting events, so other slots can run before reloadConfig is
    // emitted.
    QThread::msleep(50);
    QApplication::processEvents();  // paints the text before the request
    emit reloadConfig();
}

// A click needs no action of its own, since confirmation reads the check box; the same holds for
// the slot below.
void Options::on_autoloadrec_clicked(bool) {}

void Options::on_autoplayfile_clicked(bool) {}

void Options::on_SelectEmberTagColor() {}

// ---- Recording

void Options::on_RecordingComboChanged(int)
{
    // The index argument is ignored, as the mode is in the data of the current item.
    const bool twoChannels = ui->comboRecord->currentData().toInt() == kRecordModeSeparateChannels;
    if (twoChannels)
        ui->checkStereo->setChecked(true);
    // With mono and station hidden, the user cannot leave stereo while each source needs its own
    // channel. Choosing another mode shows them again but leaves stereo checked.
    SetRowsVisible({ui->checkMono, ui->checkAsStation}, !twoChannels);
    // Called directly because setChecked signals no change when stereo was already checked, and
    // the members and the remaining-space text must be brought up to date in that case too.
    if (twoChannels)
        on_RecordingFormatChanged();
}

void Options::on_RecordingFormatChanged()
{
    // The format goes into the members at once, before any confirmation, and the disk space check
    // below uses these new values.
    recordNrBits = ui->check16bit->isChecked() ? 16 : 24;
    recordNrChannels = ui->checkAsStation->isChecked() ? 0 : ui->checkMono->isChecked() ? 1 : 2;
    // Without the library the format is still taken; only the text for the remaining space stays
    // as it was.
    if (liveLib != nullptr)
        ui->labelRecRemain->setText(liveLib->CheckDiskSpace(
            ui->recordinglocation->text(), recordNrChannels, recordNrBits, false));
}

// A folder in which no recording can be made is reported by CLiveLib (DefaultRecordingFolderError).
void Options::TestRecordingFolder()
{
    // The folder comes from the widget, not from recordingFolder, so callers must set the text
    // first. Nothing is returned: callers do not learn here whether the folder can be used.
    if (liveLib != nullptr)
        liveLib->SetRecordFile(ui->recordinglocation->text(),
                               QLatin1String(kFolderTestName),
                               -1,
                               QLatin1String(kFolderTestPattern));
    // Another folder may lie on another disk, so the remaining space is worked out again even
    // though the format is the same.
    on_RecordingFormatChanged();
}

void Options::on_ChooseLocation_clicked()
{
    const QString folder =
        ExecFolderDialog(this, tr("Choose location to record to"), recordingFolder);
    if (folder.isEmpty())
        return;
    // Only the widget changes. recordingFolder keeps the old folder until confirmation, so a
    // cancelled dialog leaves recordings where they were.
    ui->recordinglocation->setText(folder);
    TestRecordingFolder();
}

void Options::NewDefaultFolder(QString folder)
{
    // Showing the dialog fills the widgets of the removed tabs, so the folder is entered only
    // afterwards; set earlier, it could be overwritten.
    show();
    activateWindow();
    raise();
    setFocus();
    if (folder.isEmpty())
        return;
    ui->recordinglocation->setText(folder);
    TestRecordingFolder();
}

void Options::on_StoryDir_clicked()
{
    const QString folder = ExecFolderDialog(this, tr("Choose Cloud Directory"), storyCloud);
    // An empty result leaves the field alone, and storyCloud itself changes only on confirmation.
    if (!folder.isEmpty())
        ui->STORY_Cloud_dest->setText(folder);
}

// ---- Backup and restore

void Options::on_BackupData_clicked()
{
    emit hideme();
    // The day is written in ISO form, year first, so backups sort by date in a folder. A second
    // backup on the same day is proposed under the same name.
    const QString proposed =
        DocumentsFolder() + QLatin1Char('/') +
        QStringLiteral("OrvacastVK-Backup-%1.zip").arg(Today().toString(Qt::ISODate));
    // The result passes through doBackupData, which drops an empty name, so no backup is requested
    // without a file.
    doBackupData(ExecSaveFileDialog(
        this, tr("Choose File Destination for Backup"), proposed, tr("Zip Archive (*.zip)")));
}

void Options::on_RestoreData_clicked()
{
    emit hideme();
    doRestoreData(ExecOpenFileDialog(
        this, tr("Choose Archive File to Restore"), DocumentsFolder(), tr("Zip Archive (*.zip)")));
}

void Options::doBackupData(QString filename)
{
    if (!filename.isEmpty())
        emit signalBackupData(filename);
}

void Options::doRestoreData(QString filename)
{
    if (!filename.isEmpty())
        emit signalRestoreData(filename);
}

// ---- Phonebook account, stored at once

void Options::on_LoadPhonebook_clicked()
{
    // Compared before pbUrl is overwritten below, as in on_OK_clicked; only a changed address
    // forgets the last phonebook.
    if (ui->pbURL->text() != pbUrl)
        SettingsStore->remove(QStringLiteral("Last phonebook URL"));
    pbUrl = ui->pbURL->text();
    pbPassword = ui->pbpassword->text();
    pbUser = ui->pbuser->text();
    // These three keys are written without waiting for confirmation, so a later Cancel does not
    // undo them. The automatic loading switch is not among them and still waits for OK.
    SettingsStore->setValue(QStringLiteral("Options/pbURL"), pbUrl);
    WriteCredential(SettingsStore, QStringLiteral("Options/epbUser"), pbUser);
    WriteCredential(SettingsStore, QStringLiteral("Options/epbPassword"), pbPassword);
    // Emitted last, because a receiver may ask GetPhonebookCredentials for the account of this
    // address, and that compares against the phonebook URL and hands out the stored credentials.
    emit NewPbURL(pbUrl);
}

// ---- Protocol tabs and rectangle

void Options::UpdateProtocolTabs()
{
    // The order counts only for tabs that are missing: each is appended at the end, in this
    // sequence.
    const struct {
        QWidget* tab;
        const char* title;
    } tabs[] = {{ui->tab_ORVA, "ORVA"}, {ui->tab_SIP, "SIP"}, {ui->tab_ember, "Ember+"}};
    // indexOf gives -1 for a widget that is not a page, so repeated calls add nothing twice.
    for (const auto& t : tabs)
        if (ui->tabWidget->indexOf(t.tab) < 0)
            ui->tabWidget->addTab(t.tab, QLatin1String(t.title));
}

void Options::StoreGeometry()
{
    // The qualification is required: the member named geometry hides the function of the same name
    // inherited from QWidget.
    geometry = QWidget::geometry();
    // Without a store the rectangle is still kept in the member.
    if (SettingsStore != nullptr)
        SettingsStore->setValue(QStringLiteral("Geometry/Options"), geometry);
}

// The event stays accepted and is not passed on to QDialog: the window hides, without reject()
// and without hideme().
void Options::closeEvent(QCloseEvent* event)
{
    // Closing also hides the window, so hideEvent normally stores the rectangle a second time,
    // which changes nothing.
    StoreGeometry();
    event->accept();
}

void Options::hideEvent(QHideEvent* event)
{
    // Covers the ways of hiding that send no close event, such as a plain hide(), so the rectangle
    // is kept then as well.
    StoreGeometry();
    QDialog::hideEvent(event);
}
