// The settings holder: loading every key once, pruning the dialog, and filling the form when it
// is shown. GUI thread only.
#include "options.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QStyle>

#include "appcore.h"
#include "credential_store.h"
#include "credentials.h"
#include "ui_options.h"
#include "windowhelpers.h"
#include "xplatform.h"

namespace {

// A stored rectangle closer than this to the top of the screen is moved down to it, so that the
// title bar stays reachable.
constexpr int kMinimumTop = 20;

QSettings* Store()
{
    return SettingsStore;
}

QString ReadText(const char* key, const QString& fallback = QString())
{
    return Store()->value(QLatin1String(key), fallback).toString();
}

int ReadInt(const char* key, int fallback)
{
    return Store()->value(QLatin1String(key), fallback).toInt();
}

bool ReadBool(const char* key, bool fallback)
{
    return Store()->value(QLatin1String(key), fallback).toBool();
}

QString ReadScrambled(const char* key)
{
    return ReadCredential(Store(), QLatin1String(key));
}

}  // namespace

Options::Options(QWidget* parent) : QDialog(parent), ui(new Ui::Options)
{
    ui->setupUi(this);
    ui->tabWidget->setCurrentIndex(0);
    // List entries join their fields with ",": the plain fields refuse it. Upload users and
    // passwords are stored scrambled and may hold one. An identity reaches the SIP session as
    // its five fields joined by ",", so none of its fields may hold one.
    const QRegularExpression noComma(QStringLiteral("[^,]*"));
    for (QLineEdit* edit : {ui->FTPservername,
                            ui->FTP_uploadURL,
                            ui->FTP_uploadDir,
                            ui->extra_id_name,
                            ui->extra_id_server,
                            ui->extra_id_displayname,
                            ui->extra_id_User,
                            ui->extra_id_Password})
        edit->setValidator(new QRegularExpressionValidator(noComma, edit));
    // An identity stored while its user and password still took a "," shows a mark on the
    // field to mend; it is not registered until the "," is gone.
    for (QLineEdit* edit : {ui->extra_id_User, ui->extra_id_Password}) {
        QAction* mark = edit->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                        QLineEdit::TrailingPosition);
        mark->setObjectName(QStringLiteral("commaMark"));
        mark->setVisible(false);
        connect(edit, &QLineEdit::textChanged, mark, [mark](const QString& text) {
            mark->setVisible(text.contains(QLatin1Char(',')));
        });
    }
    LoadSettings();
}

Options::~Options()
{
    delete ui;
}

// Every key is read once, in this order. Only the credential migration and the re-save write to
// the store.
void Options::LoadSettings()
{
    // Default rectangle: the dialog's frame centred on the parent. A stored text that does not
    // convert to a valid rectangle is treated as absent; a null rectangle would otherwise
    // become a few pixels in the corner of the screen after the top rule below.
    QRect centred = frameGeometry();
    if (parentWidget())
        centred.moveCenter(parentWidget()->geometry().center());
    geometry = Store()->value(QStringLiteral("Geometry/Options"), centred).toRect();
    if (!geometry.isValid())
        geometry = centred;
    // The whole rectangle moves down: a stored size is never cut, so the dialog opens at the
    // same place and size at every start.
    if (geometry.top() < kMinimumTop)
        geometry.moveTop(kMinimumTop);

    // The text of these fields shows only while it is edited.
    for (QLineEdit* edit : {ui->FTP_uploadPassword,
                            ui->Password,
                            ui->uploadPassword,
                            ui->pbpassword,
                            ui->DIRA_password,
                            ui->extra_id_Password})
        edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    ui->AFT->setText(QStringLiteral("PelkMailbox"));

    configLoaded = ReadText("Options/ConfigLoaded", QStringLiteral("Not yet loaded"));
    aftUrl = ReadText("Upload/URL");

    ftpUrl = ReadText("Upload/FTP/URL");
    ftpDirectory = ReadText("Upload/FTP/Directory");
    ftpUser = ReadScrambled("Upload/FTP/User");
    ftpPassword = ReadScrambled("Upload/FTP/Password");
    ftpOrganisation = ReadText("Upload/FTP/Organisation");
    ftpCountry = ReadText("Upload/FTP/Country");
    ftpReporter = ReadText("Upload/FTP/Reporter");

    storyOutput = ReadInt("Upload/STORY/Output", 0);
    storyCloud = ReadText("Upload/STORY/Cloud");
    storyAuthor = ReadText("Upload/STORY/Author");
    storyOrganisation = ReadText("Upload/STORY/Organisation");

    nic = ReadInt("Options/Nic", -1);

    diraUrl = ReadText("Upload/DIRA/URL");
    diraUser = ReadScrambled("Upload/DIRA/user");
    diraPassword = ReadScrambled("Upload/DIRA/password");
    diraAuthor = ReadText("Upload/DIRA/author");
    diraOrganisation = ReadText("Upload/DIRA/organisation");

    orvaUser = ReadScrambled("Options/eDefaultOrvaUser");
    orvaPassword = ReadScrambled("Options/eDefaultOrvaPassword");
    orvaDisplayName = ReadText("Options/OrvaDisplayname");

    LoadAccountCredentials(Store(), kSipAccountKeys, &sipUser, &sipPassword);
    sipServer = ReadText("Options/DefaultSipServer");
    sipDisplayName = ReadText("Options/SipDisplayname");
    LoadAccountCredentials(Store(), kUploadAccountKeys, &aftUser, &aftPassword);
    LoadAccountCredentials(Store(), kPhonebookAccountKeys, &pbUser, &pbPassword);
    pbUrl = ReadText("Options/pbURL");
    pbAutoLoad = ReadBool("Options/pbAutoLoad", false);

    micMuteNotCue = ReadBool("Options/MicMuteNotCue", false);
    ui->presencemax->addItem(QString());
    ui->presencemax->addItem(QString());
    autoCheckUpdates = ReadBool("Options/AutoCheckUpdates", true);

    recordingFolder = ReadText("Options/DefaultRecordingFolder");
    ChooseDefaultRecordingFolder();

    xTalkCompensation = ReadBool("Options/XTalkCompensation", false);
    keepScreenOn = ReadBool("Options/KeepScreenOn", true);
    showConnectionQuality = ReadBool("Options/ShowConnectionQuality", true);
    returnStreamRecording = ReadInt("Options/ReturnStreamRecording", 0);
    autoLoadRecording = ReadBool("Options/AutoLoadRecording", true);
    autoPlayFile = ReadBool("Options/AutoPlayFile", false);
    if (autoLoadRecording)
        autoPlayFile = false;
    buttonGuard = ReadBool("Options/ButtonGuard", false);
    micSliderLock = ReadBool("Options/MicSliderLock", false);
    micFaderAsLevel = ReadBool("Options/MicFaderAsLevel", false);
    showClock = ReadBool("Options/ShowClock", false);
    reporter = ReadText("Options/Reporter");
    organisation = ReadText("Options/Organisation");
    autoCallForward = ReadBool("Options/AutoCallForward", false);
    autoDnd = ReadBool("Options/AutoDND", false);
    cfNumber = ReadText("Options/CFNumber");
    cfNumberOff = ReadText("Options/CFNumberOff");
    rtpPort = ReadInt("Options/RTPPort", 5004);
    enableIpv6 = ReadInt("Options/EnableIPV6", 0);
    autoAnswer = ReadBool("Options/AutoAnswer", false);
    sipTransport = ReadInt("Options/SipTransport", 0);
    sipSessionTimer = ReadInt("Options/SipSessiontimer", 0);
    sipDscp = ReadInt("Options/SipDscp", 34);
    rtpDscp = ReadInt("Options/RtpDscp", 34);
    rtpTimeOut = ReadInt("Options/RtpTimeOut", 0);
    rtpTimeOutAlarm = ReadInt("Options/RtpTimeOutAlarm", 0);

    // Written back on every confirmation and shown by the dialog, so they are read from their
    // keys too: a stored value survives a confirmation and none starts undefined.
    emberPort = ReadInt("Options/Ember/Port", 0);
    // Unread, the name would be shown empty and replaced by the file's base name on the next
    // confirmation.
    emberName = ReadText("Options/Ember/Name");
    emberGroupTag = ReadInt("Options/Ember/GroupTag", 0);
    autoGrid = ReadInt("Options/AutoGrid", 0);
    loggingDays = ReadInt("Options/LoggingDays", 0);
    legacyAudio = ReadBool("Options/LegacyAudio", false);

    // The identities fill their list; they reach extraIdentities only while switched on, which
    // this build never is at this point.
    LoadExtraIdentities();

    emberNameAsTitle = false;
    emberNameAsTag = false;

    FillLanguageList();
    SetCodeTexts();
    languageSet = ReadInt("Options/LanguageSet", int(QLocale::English));

    fadeType = ReadInt("Options/FadeType", 0);
    if (fadeType > 2)
        fadeType = 2;
    recordNrChannels = ReadInt("Options/RecordNrChannels", 0);
    recordNrBits = ReadInt("Options/RecordNrBits", 16);
    autoRecordOn = ReadBool("Options/AutoRecordOn", false);

    for (QRadioButton* button :
         {ui->checkMono, ui->checkStereo, ui->checkAsStation, ui->check16bit, ui->check24bit})
        connect(button, &QRadioButton::clicked, this, &Options::on_RecordingFormatChanged);
    connect(ui->comboRecord,
            qOverload<int>(&QComboBox::currentIndexChanged),
            this,
            &Options::on_RecordingComboChanged);
    grabGesture(Qt::TapAndHoldGesture);

    // A credential read in the three-digit form of older versions is written again in the
    // current form. The story upload password is never loaded and is written empty.
    if (credentialResaveNeeded) {
        CredentialMembers m;
        m.ftpPassword = ftpPassword;
        m.ftpUser = ftpUser;
        m.diraUser = diraUser;
        m.diraPassword = diraPassword;
        m.aftUser = aftUser;
        m.aftPassword = aftPassword;
        m.sipUser = sipUser;
        m.sipPassword = sipPassword;
        m.pbUser = pbUser;
        m.pbPassword = pbPassword;
        m.ftPassword = ftPassword;
        m.orvaUser = orvaUser;
        m.orvaPassword = orvaPassword;
        ResaveCredentials(Store(), m);
    }

    themeStyle = ReadInt("Options/ThemeStyle", 1);
    tavoIntegration = ReadBool("Options/TavoDIntergration", false);

    EnforcePruning();
}

void Options::EnforcePruning()
{
    for (QWidget* tab : {ui->tab_Recording, ui->tab_upload, ui->tab_network}) {
        const int index = ui->tabWidget->indexOf(tab);
        if (index >= 0)
            ui->tabWidget->removeTab(index);
    }

    // The uploads, presence, automatic answering and recording, the phone interface, the status
    // light and logging are not offered by this build.
    aftOn = false;
    ftpOn = false;
    diraOn = false;
    ftOn = false;
    storyOn = false;
    autoConnectAtStartup = false;
    showStatusLight = false;
    enablePhoneUi = false;
    upnp = false;
    presenceOn = false;
    autoAnswer = false;  // an incoming call never opens the microphone unannounced
    autoRecordOn = false;
    extraIdsOn = 0;
    presenceMax = 0;
    loggingLevel = 0;

    ui->FTP->setChecked(false);
    on_FTP_toggled(false);
    ui->DIRA_on->setChecked(false);
    on_DIRA_on_toggled(false);
    ui->presence->setChecked(false);

    for (QWidget* w : {static_cast<QWidget*>(ui->orva_password),
                       static_cast<QWidget*>(ui->orva_password_label),
                       static_cast<QWidget*>(ui->orva_server),
                       static_cast<QWidget*>(ui->orva_server_label),
                       static_cast<QWidget*>(ui->AutoCallForward),
                       static_cast<QWidget*>(ui->FTP_exportgroup),
                       static_cast<QWidget*>(ui->STORY_FTP_on),
                       static_cast<QWidget*>(ui->STORY_FTP_dest),
                       static_cast<QWidget*>(ui->FT_group),
                       static_cast<QWidget*>(ui->STORY_group),
                       static_cast<QWidget*>(ui->extra_id_on_frame),
                       static_cast<QWidget*>(ui->pushTestPort),
                       static_cast<QWidget*>(ui->DIRA_exportgroup),
                       static_cast<QWidget*>(ui->AutoConnect_frame),
                       static_cast<QWidget*>(ui->AFT_exportgroup),
                       static_cast<QWidget*>(ui->presenceframe),
                       static_cast<QWidget*>(ui->callforwardframe),
                       static_cast<QWidget*>(ui->autoanswer),
                       static_cast<QWidget*>(ui->configframe),
                       static_cast<QWidget*>(ui->frameLogging),
                       static_cast<QWidget*>(ui->statuslight_frame),
                       static_cast<QWidget*>(ui->autoplayfile),
                       static_cast<QWidget*>(ui->rtp_timeout_label),
                       static_cast<QWidget*>(ui->rtp_timeout),
                       static_cast<QWidget*>(ui->autoRecord),
                       static_cast<QWidget*>(ui->phoneui_frame),
                       static_cast<QWidget*>(ui->frameTAVOCNTRL)})
        w->hide();
}

void Options::ChooseDefaultRecordingFolder()
{
    if (recordingFolder.size() >= 2)
        return;
    const bool ownFolder = InstallLocation == kInstallPortable || InstallLocation == kInstallUsb;
    recordingFolder =
        xplatform::Path(xplatform::kPathMusic, ownFolder ? QStringLiteral("Audio") : QString());
}

void Options::FillLanguageList()
{
    QComboBox* list = ui->LanguageSet;
    list->clear();
    list->addItem(QLocale::languageToString(QLocale::English), int(QLocale::English));
    list->addItem(QString(), 0);  // "System Locale": SetCodeTexts
    for (QLocale::Language language : {QLocale::German,
                                       QLocale::Spanish,
                                       QLocale::French,
                                       QLocale::Italian,
                                       QLocale::Dutch,
                                       QLocale::Portuguese}) {
        QString name = QLocale(language).nativeLanguageName().section(QLatin1Char(' '), 0, 0);
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        list->addItem(name, int(language));
    }
}

int Options::RecordingTabIndex() const
{
    return ui->tabWidget->indexOf(ui->tab_Recording);
}

void Options::SetCurrentTab(int index)
{
    if (index >= 0 && index < ui->tabWidget->count())
        ui->tabWidget->setCurrentIndex(index);
}

void Options::Retranslate()
{
    ui->retranslateUi(this);
    SetCodeTexts();
    // The lists the dialog fills on showing, again if it is open; the choices stay.
    if (isVisible()) {
        const int record = ui->comboRecord->currentIndex();
        FillRecordingCombo();
        ui->comboRecord->setCurrentIndex(record);
        ui->nic_combo->setItemText(0, tr("Default"));
    }
}

QString Options::SystemLocaleEntry(const QLocale& system)
{
    const QString name = system.nativeLanguageName();
    return name.isEmpty() ? tr("System Locale") : tr("System Locale (%1)").arg(name);
}

void Options::SetCodeTexts()
{
    ui->presencemax->setItemText(0, tr("Last 5 Connected"));
    ui->presencemax->setItemText(1, tr("All"));
    ui->LanguageSet->setItemText(1, SystemLocaleEntry(QLocale::system()));
    for (QAction* mark : findChildren<QAction*>(QStringLiteral("commaMark")))
        mark->setToolTip(tr("This identity is not registered while its user name or password "
                            "holds a \",\". Remove the \",\" to use it."));
    // The stored marker of a configuration never loaded is shown in the window's language.
    ui->config_lastloaded->setText(tr("Last loaded: %1")
                                       .arg(configLoaded == QLatin1String("Not yet loaded")
                                                ? tr("Not yet loaded")
                                                : configLoaded));
}

void Options::keyReleaseEvent(QKeyEvent* event)
{
    PassOnKeyRelease(event);
}

void Options::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
}

void Options::FillRecordingCombo()
{
    ui->returnrecord->hide();
    QComboBox* combo = ui->comboRecord;
    combo->clear();
    combo->addItem(tr("Microphone as wav"), 0);
    combo->addItem(tr("Mix as wav"), 1);
    combo->addItem(tr("Return stream as wav"), 2);
    combo->addItem(tr("Microphone and Return stream as separate channels"), 4);
    combo->addItem(tr("Microphone and Return stream as separate files"), 5);
    combo->show();
    ui->labelRecording->show();
    // No item carries mode 3 or an unknown mode: the combo then shows no selection.
    combo->setCurrentIndex(combo->findData(returnStreamRecording));
}

void Options::FillRemovedTabs()
{
    ui->FTP_country->setText(ftpCountry);
    ui->FTP_organisation->setText(ftpOrganisation);
    ui->FTP_reporter->setText(ftpReporter);
    ui->FTP->setChecked(ftpOn);

    ui->DIRA_URL->setText(diraUrl);
    ui->DIRA_user->setText(diraUser);
    ui->DIRA_password->setText(diraPassword);
    ui->DIRA_author->setText(diraAuthor);
    ui->DIRA_id->setText(diraOrganisation);
    ui->DIRA_on->setChecked(diraOn);

    ui->FTgivenname->setText(ReadText("Upload/FT/GivenName"));
    ui->FTsurname->setText(ReadText("Upload/FT/FamilyName"));
    ui->FTtelphone->setText(ReadText("Upload/FT/TelephoneNumber"));
    ui->FT->setChecked(ftOn);

    // Unchecking the checked button of the exclusive pair does nothing: a destination shown
    // once as the FTP server stays so until the user changes it.
    ui->STORY_FTP_on->setChecked(storyOutput != 0);
    ui->STORY_Cloud_dest->setText(storyCloud);
    ui->STORY_author->setText(storyAuthor);
    ui->STORY_organisation->setText(storyOrganisation);
    ui->STORY_on->setChecked(storyOn);
}

void Options::showEvent(QShowEvent* event)
{
    FillNetworkInterfaces();

    ui->extra_id_on->setChecked(extraIdsOn != 0);
    if (extraIdsOn == 0)
        ui->extra_ids_frame->hide();

    LoadExtraIdentities();
    FillFtpServers();

    FillRemovedTabs();

    ui->uploadURL->setText(aftUrl);
    ui->reporter->setText(reporter);
    ui->organisation->setText(organisation);
    ui->uploadUser->setText(aftUser);
    ui->uploadPassword->setText(aftPassword);

    ui->Password->setText(sipPassword);
    ui->User->setText(sipUser);
    ui->sipdisplayname->setText(sipDisplayName);
    ui->sipserveredit->setText(sipServer);
    ui->rtpportedit->setText(QString::number(rtpPort));
    ui->ipv6->setChecked(enableIpv6 != 0);
    ui->autoanswer->setChecked(autoAnswer);

    ui->orva_password->setText(orvaPassword);
    ui->orva_user->setText(orvaUser);
    ui->orva_name->setText(orvaDisplayName);

    ui->pbURL->setText(pbUrl);
    ui->pbuser->setText(pbUser);
    ui->pbpassword->setText(pbPassword);
    ui->AutoLoadPhonebook->setChecked(pbAutoLoad);
    ui->AutoConnectAtStartup->setChecked(autoConnectAtStartup);
    ui->MicMuteNotCue->setChecked(micMuteNotCue);

    ui->recordinglocation->setText(recordingFolder);
    ui->AutoUpdateCheck->setChecked(autoCheckUpdates);
    ui->connectionquality->setChecked(showConnectionQuality);

    FillRecordingCombo();

    ui->autoloadrec->setChecked(autoLoadRecording);
    ui->buttonguard->setChecked(buttonGuard);
    ui->micFaderAsLevel->setChecked(micFaderAsLevel);
    ui->micsliderlock->setChecked(micSliderLock);
    ui->AutoCallForward->setChecked(autoCallForward);
    ui->rt_clock->setChecked(showClock);
    ui->number->setText(cfNumber);
    ui->numberoff->setText(cfNumberOff);
    on_AutoCallForward_toggled(autoCallForward);

    SetCodeTexts();

    ui->LoggingLevel->setCurrentIndex(loggingLevel);
    ui->LoggingDays->setCurrentIndex(loggingDays);

    ui->emberport->setText(QString::number(emberPort));
    ui->embername->setText(emberName);
    ui->emberastitle->setChecked(emberNameAsTitle);
    ui->emberastag->setChecked(emberNameAsTag);
    // The group tag colour is not shown: the swatch stays empty whatever is stored.
    ui->EmberTagColor->setStyleSheet(QStringLiteral("QFrame{background-color: %1}").arg(QString()));

    ui->statuslight->setChecked(showStatusLight);
    ui->autoplayfile->setChecked(autoPlayFile);
    ui->checkAutoGrid->setChecked(autoGrid > 0);
    // The field takes two digits: a count above 99 would show cut to another count. It shows
    // empty instead, which confirms as no grid.
    if (autoGrid > 0 && autoGrid <= 99)
        ui->poscolumns->setText(QString::number(autoGrid));

    for (int i = 0; i < ui->LanguageSet->count(); ++i) {
        if (ui->LanguageSet->itemData(i).toInt() == languageSet) {
            ui->LanguageSet->setCurrentIndex(i);
            break;
        }
    }

    ui->rtp_alarm->setCurrentIndex(rtpTimeOutAlarm);

    setFocus();
    // No screen holds the rectangle's corner (a monitor since detached, or the default centred on
    // a parent near the screen's edge): it is brought onto the parent's screen, so that what is
    // stored on hiding opens at the same place next time.
    if (QGuiApplication::screenAt(geometry.topLeft()) == nullptr) {
        const QWidget* anchor = parentWidget() != nullptr ? parentWidget() : this;
        if (const QScreen* screen = anchor->screen())
            geometry = FitRectToScreen(geometry, screen->geometry());
    }
    FitGeometryToScreen(this, &geometry);

    if (!presenceOn) {
        ui->presencemax->hide();
        ui->presencemax_label->hide();
    }
    ui->presencemax->setCurrentIndex(presenceMax == 5 ? 0 : 1);

    ui->editFadeType->setCurrentIndex(fadeType);
    ui->autoRecord->setChecked(autoRecordOn);
    if (recordNrBits > 19)
        ui->check24bit->setChecked(true);
    else
        ui->check16bit->setChecked(true);
    if (recordNrChannels == 1)
        ui->checkMono->setChecked(true);
    else if (recordNrChannels == 2)
        ui->checkStereo->setChecked(true);
    else
        ui->checkAsStation->setChecked(true);
    on_RecordingFormatChanged();

    ui->phoneUI->setChecked(enablePhoneUi);

    if (themeStyle == 0)
        ui->radioLightTheme->setChecked(true);
    else if (themeStyle == 1)
        ui->radioDarkTheme->setChecked(true);
    else
        ui->radioSystemTheme->setChecked(true);

    ui->TavoDIntergration->setChecked(tavoIntegration);

    QDialog::showEvent(event);
}

// Row toggles. They change visibility only; the switches are taken from the check boxes when the
// dialog is confirmed.
void Options::on_FTP_toggled(bool checked)
{
    for (QWidget* w : {static_cast<QWidget*>(ui->FTPservername_label),
                       static_cast<QWidget*>(ui->FTPservername),
                       static_cast<QWidget*>(ui->FTP_uploadDir),
                       static_cast<QWidget*>(ui->FTP_uploaddir_label),
                       static_cast<QWidget*>(ui->FTP_uploadURL),
                       static_cast<QWidget*>(ui->FTP_uploadurl_label),
                       static_cast<QWidget*>(ui->FTP_uploadUser),
                       static_cast<QWidget*>(ui->FTP_uploaduser_label),
                       static_cast<QWidget*>(ui->FTP_uploadPassword),
                       static_cast<QWidget*>(ui->FTP_uploadpassword_label),
                       static_cast<QWidget*>(ui->FTP_reporter),
                       static_cast<QWidget*>(ui->FTP_reporter_label),
                       static_cast<QWidget*>(ui->FTP_organisation),
                       static_cast<QWidget*>(ui->FTP_organisation_label),
                       static_cast<QWidget*>(ui->FTP_country),
                       static_cast<QWidget*>(ui->FTP_country_label)})
        w->setVisible(checked);
    // A fixed server list (set by a remote configuration) cannot be edited.
    const bool listEditable =
        checked && !Store()->value(QStringLiteral("Upload/FTP/ServersFixed"), false).toBool();
    for (QWidget* w : {static_cast<QWidget*>(ui->servers),
                       static_cast<QWidget*>(ui->newServer),
                       static_cast<QWidget*>(ui->removeServer)})
        w->setVisible(listEditable);
}

void Options::on_DIRA_on_toggled(bool checked)
{
    for (QWidget* w : {static_cast<QWidget*>(ui->DIRA_URL),
                       static_cast<QWidget*>(ui->DIRA_url_label),
                       static_cast<QWidget*>(ui->DIRA_user),
                       static_cast<QWidget*>(ui->DIRA_user_label),
                       static_cast<QWidget*>(ui->DIRA_password),
                       static_cast<QWidget*>(ui->DIRA_password_label),
                       static_cast<QWidget*>(ui->DIRA_author),
                       static_cast<QWidget*>(ui->DIRA_author_label),
                       static_cast<QWidget*>(ui->DIRA_id),
                       static_cast<QWidget*>(ui->DIRA_id_label)})
        w->setVisible(checked);
}

void Options::GetDIRAUploadCredentials(QString* user, QString* pw)
{
    *user = diraUser;
    *pw = diraPassword;
}

void Options::GetUploadCredentials(QString* user, QString* pw)
{
    *user = aftUser;
    *pw = aftPassword;
}

void Options::GetFTCredentials(QString* pw)
{
    *pw = ftPassword;
}

void Options::GetFTPUploadCredentials(QString* user, QString* pw)
{
    if (user)
        *user = user->isEmpty() ? ftpUser : UnscrambleCredential(*user);
    if (pw)
        *pw = pw->isEmpty() ? ftpPassword : UnscrambleCredential(*pw);
}

void Options::GetPhonebookCredentials(QString& url, QString* user, QString* pw)
{
    if (!url.isEmpty() && url != pbUrl)
        return;
    *user = pbUser;
    *pw = pbPassword;
}
