// Options: the settings dialog and, at the same time, the in-memory holder of most settings.
// The main window creates one, with itself as parent, and keeps it for the whole run. The
// constructor reads every key once from SettingsStore into the public members below; the rest of
// the system reads the members. Only the dialog's own operations and a remote configuration
// document change them afterwards.
//
// This build always prunes the dialog: the Recording, Upload and Network tabs are removed, the
// upload, presence, auto-answer and a few other switches are forced off and their widgets hidden
// (EnforcePruning). The removed tabs' widgets still exist and are filled when the dialog is shown.
//
// Threads: GUI thread only.
#pragma once

#include <initializer_list>

#include <QByteArray>
#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QNetworkInterface>
#include <QRect>
#include <QString>
#include <QVariant>

#include "appcore.h"

namespace Ui {
class Options;
}

// What the interface list of the dialog looks at in one network interface.
struct NetworkInterfaceTraits {
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool pointToPoint = false;
    bool ppp = false;  // of type PPP
    int addressEntries = 0;
};
// True for an interface the media may be bound to: up and running, at least one address entry,
// neither loopback nor point-to-point nor PPP.
bool OffersNetworkInterface(const NetworkInterfaceTraits& nic);
NetworkInterfaceTraits TraitsOf(const QNetworkInterface& nic);
// The text after an interface's name in the list: " , LAN", " , WIFI", " , Virtual", " , WiMAX",
// " , FireWire", or empty for any other type.
QString NetworkInterfaceSuffix(QNetworkInterface::InterfaceType type);

// One key the confirmation writes; scrambled values go through WriteCredential.
struct ConfirmedSetting {
    QString key;
    QVariant value;
    bool scrambled = false;
};

class Options : public QDialog {
    Q_OBJECT

public:
    // parent is required: the default rectangle is centred on its geometry.
    explicit Options(QWidget* parent);
    ~Options() override;

    // The index of the Recording tab in the tab widget; -1 while it is not in it, which is always.
    int RecordingTabIndex() const;
    // Makes tab index current when 0 <= index < the number of tabs (0 General, 1 Config, 2 SIP,
    // 3 ORVA, 4 Ember+); any other index changes nothing.
    void SetCurrentTab(int index);
    // Runs the form's translation again, after a change of language.
    void Retranslate();

    // Forces the switches and hidden widgets of this build: the three removed tabs, the twelve
    // switches false and extraIdsOn, presenceMax and loggingLevel 0, the pruned widgets hidden.
    // The constructor runs it; anything that sets members wholesale (a remote configuration
    // document) runs it again afterwards.
    void EnforcePruning();

    // ---- Account, phonebook and configuration
    QString sipServer;
    QString sipDisplayName;
    QString sipUser;
    QString sipPassword;
    QString orvaUser;
    QString orvaPassword;
    QString orvaDisplayName;
    QString pbUrl;
    QString pbUser;
    QString pbPassword;
    bool pbAutoLoad = false;
    QString configLoaded;

    // ---- Network and calls
    int rtpPort = 5004;
    int enableIpv6 = 0;
    bool autoAnswer = false;
    int sipTransport = 0;
    int sipSessionTimer = 0;
    int sipDscp = 34;
    int rtpDscp = 34;
    int rtpTimeOut = 0;
    int rtpTimeOutAlarm = 0;  // 0 off, 1 to 5 seconds of loss
    int nic = -1;             // network interface index, -1 any
    bool autoConnectAtStartup = false;
    bool autoCallForward = false;
    bool autoDnd = false;
    QString cfNumber;
    QString cfNumberOff;
    int extraIdsOn = 0;

    // ---- Live window, recording and look
    bool autoCheckUpdates = true;
    bool keepScreenOn = true;
    bool showConnectionQuality = true;
    bool xTalkCompensation = false;
    bool buttonGuard = false;
    bool micSliderLock = false;
    bool micMuteNotCue = false;
    bool micFaderAsLevel = false;
    bool showClock = false;
    bool showStatusLight = false;
    bool enablePhoneUi = false;
    bool tavoIntegration = false;
    int themeStyle = 1;    // 0 light, 1 dark, other: the system's
    int languageSet = 31;  // QLocale::Language; 0 the system's language
    int loggingLevel = 0;  // 0 off, 1 calls, 2 events, 3 detailed
    int loggingDays = 0;   // 0 per session ... 6 indefinitely
    bool legacyAudio = false;
    QString audioInputPreset;
    QString audioOutputPreset;
    int fadeType = 0;  // 0 linear, 1 log, 2 dB log; at most 2
    QString recordingFolder;
    int returnStreamRecording = 0;  // RecordMode: 0, 1, 2, 4 or 5
    int recordNrChannels = 0;       // 0 as the station, 1 mono, 2 stereo
    int recordNrBits = 16;
    bool autoRecordOn = false;
    bool autoLoadRecording = true;
    bool autoPlayFile = false;
    QString emberName;
    int emberPort = 0;  // 1 to 65535 once set
    bool emberNameAsTitle = false;
    bool emberNameAsTag = false;
    int emberGroupTag = 0;
    int autoGrid = 0;  // maximum grid columns, 0 off, at most 99
    QRect geometry;

    // ---- Uploads
    bool aftOn = false;
    bool ftpOn = false;
    bool diraOn = false;
    bool ftOn = false;
    bool storyOn = false;
    QString aftUrl;
    QString aftUser;
    QString aftPassword;
    QString reporter;
    QString organisation;
    QString ftpUrl;
    QString ftpDirectory;
    QString ftpUser;
    QString ftpPassword;
    QString ftpOrganisation;
    QString ftpCountry;
    QString ftpReporter;
    QString ftpDepartment;
    QString ftpDepartments;
    QString diraUrl;
    QString diraUser;
    QString diraPassword;
    QString diraAuthor;
    QString diraOrganisation;
    QString ftPassword;
    int storyOutput = 0;  // 1 an FTP server, 0 the cloud folder
    QString storyCloud;
    QString storyAuthor;
    QString storyOrganisation;

    // ---- Without a key
    bool presenceOn = false;
    int presenceMax = 0;  // 5 the last five connected stations, 0 all
    bool upnp = false;
    QList<QByteArray> extraIdentities;  // plain extra SIP identities
    int shownServer = -1;
    int shownIdentity = -1;

signals:
    void NewOptions();
    void SetXTalkCompensation(bool on);
    void CheckForUpdates();
    void ChooseFile(const QObject* receiver,
                    const char* method,
                    QString root,
                    QString name,
                    QString filter,
                    int type);
    void reloadConfig();
    void signalBackupData(QString folder);
    void signalRestoreData(QString folder);
    void NewPbURL(QString url);
    void hideme();

public slots:
    // Takes every widget into the members, writes every key the dialog owns (ConfirmedKeys last),
    // then emits CheckForUpdates (only when automatic checks were just switched on), NewOptions
    // and hideme.
    void on_OK_clicked();
    // Emits hideme; nothing is stored.
    void on_Cancel_clicked();
    void on_ChooseLocation_clicked();
    // Shows and raises the dialog; a non-empty folder is tested like a chosen recording folder.
    void NewDefaultFolder(QString folder);

    // Row toggles: visibility only.
    void on_AutoCallForward_toggled(bool checked);
    void on_AFT_toggled(bool checked);
    void on_FTP_toggled(bool checked);
    void on_presence_toggled(bool checked);  // also sets presenceOn
    void on_DIRA_on_toggled(bool checked);
    void on_STORY_on_toggled(bool checked);
    void on_FT_toggled(bool checked);
    void on_update_config_clicked();

    // The upload server list: the shown entry is folded back into its item before another one
    // is shown. Item 0 is the default account.
    void on_servers_currentIndexChanged(int index);
    void on_newServer_clicked();
    void on_removeServer_clicked();
    void on_FTPservername_textEdited(QString text);
    void on_FTPservername_editingFinished();
    void on_StoryDir_clicked();

    // Backup and restore hide the dialog (hideme) before their file dialog opens.
    void on_BackupData_clicked();
    void on_RestoreData_clicked();
    void doBackupData(QString filename);   // emits only for a non-empty name
    void doRestoreData(QString filename);  // emits only for a non-empty name

    // The extra SIP identities, folded back like the server list.
    void on_extra_id_on_clicked(bool checked);
    void on_add_id_clicked();
    void on_remove_id_clicked();
    void on_extra_ids_currentIndexChanged(int newindex);
    void on_extra_id_name_textEdited(QString text);

    // Stores the phonebook account at once and emits NewPbURL.
    void on_LoadPhonebook_clicked();
    void on_autoloadrec_clicked(bool checked);
    void on_autoplayfile_clicked(bool checked);

    // A remote configuration document (see remote_config_fields.h for how fields read). Each
    // layout sets the members, widgets and keys its fields name, runs EnforcePruning again and
    // emits NewOptions; the auto-answer and upload switches stay off whatever the document says.
    // The flat layout, connected to RemoteConfig: an empty document only sets the label
    // "No configuration available". Credentials are stored through WriteCredential; nothing of
    // a document is logged.
    void updateWithJSON(QJsonObject json);
    // A nested layout ("SIP", "FTP", "recordLength"); not connected.
    void updateWithJSON_GlobalData(QJsonObject json);
    // A customer layout with a fixed upload server list ("TQ_FTP"); not connected.
    void updateWithJSON_TQ(QJsonObject json);

    // Stored credentials in plain text. GetPhonebookCredentials fills user and pw only when url
    // is empty or the phonebook URL (connect it directly, so the values are there when the
    // signal returns). GetFTPUploadCredentials accepts null pointers: a non-empty text (a scrambled
    // server-list field) is unscrambled in place, an empty one receives the default account. The
    // others require valid pointers.
    void GetDIRAUploadCredentials(QString* user, QString* pw);
    void GetUploadCredentials(QString* user, QString* pw);
    void GetFTCredentials(QString* pw);
    void GetFTPUploadCredentials(QString* user, QString* pw);
    void GetPhonebookCredentials(QString& url, QString* user, QString* pw);

public:
    // Connected by the constructor to the recording format buttons and the recording stream
    // combo. Plain functions rather than slots: their names would otherwise send Qt's
    // connect-by-name looking for widgets that do not exist.
    void on_RecordingFormatChanged();
    void on_RecordingComboChanged(int index);
    // The colour buttons of the Ember+ tab: nothing happens.
    void on_SelectEmberTagColor();

    // The network interface list: "Default" (data -1), then every interface OffersNetworkInterface
    // accepts, with its position in QNetworkInterface::allInterfaces() as data (the meaning of
    // nic); the last item whose position equals nic is selected.
    void FillNetworkInterfaces();
    // The extra identities: into extra_ids and, while they are switched on, extraIdentities.
    // An identity with a "," in a field (stored before its user and password refused one) is
    // never handed on; the first such identity is the one shown.
    void LoadExtraIdentities();
    // Writes the identity list (the group "Options/SIP" is removed first) and hands the
    // identities with a SIP server and no "," in a field to extraIdentities.
    void SaveExtraIdentities();
    // The upload server list: item 0 "Default", then the stored entries (not while the list is
    // fixed by "Upload/FTP/ServersFixed").
    void FillFtpServers();
    // Writes the default account, the server list (unless fixed; entry keys at or above the new
    // count are removed) and the story destination.
    void SaveFtpServers();
    // Rebuilds the story destination list from the server list, keeping the chosen entry.
    void FillStoryFtpServers();
    // Appends the ORVA, SIP and Ember+ tabs when missing; present tabs stay where they are.
    void UpdateProtocolTabs();
    // The keys confirmation writes last, in their order, from the members.
    QList<ConfirmedSetting> ConfirmedKeys() const;
    // The language list's entry for the system's locale: its language's native name in brackets,
    // or no brackets at all when the locale names none (the C locale).
    static QString SystemLocaleEntry(const QLocale& system);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Both store the dialog's rectangle; a close only hides the dialog, without hideme.
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void StoreGeometry();
    void TestRecordingFolder();
    void ShowServer(int index);
    void SetRowsVisible(std::initializer_list<QWidget*> rows, bool visible);

    // Parts of the document layouts (options_remote.cpp).
    bool ReportedEmpty(const QJsonObject& json);
    void ApplySipAccount(const QJsonObject& json);
    void ApplyRecordingFolderText(const QString& text);
    void FinishDocument();
    void StampConfigLoaded();
    void ReloadListsIfVisible();

    void LoadSettings();
    void ChooseDefaultRecordingFolder();
    void FillLanguageList();
    // The code's own texts of the form, in the current language (the constructor, Retranslate).
    void SetCodeTexts();
    void FillRemovedTabs();
    void FillRecordingCombo();

    Ui::Options* ui;
};
