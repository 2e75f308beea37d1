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

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QRect>
#include <QString>

namespace Ui {
class Options;
}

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
    void on_AutoCallForward_toggled(bool checked);
    void on_FTP_toggled(bool checked);
    void on_DIRA_on_toggled(bool checked);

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

    // The network interface list, the extra identities and the FTP server list of the form.
    void FillNetworkInterfaces();
    void LoadExtraIdentities();
    void FillFtpServers();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadSettings();
    void ChooseDefaultRecordingFolder();
    void FillLanguageList();
    void FillRemovedTabs();
    void FillRecordingCombo();

    Ui::Options* ui;
};
