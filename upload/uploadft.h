// uploadFT: the dialog in which a reporter puts a story together (files of any kind, a title, a
// place, comments and the newsroom recipients) and sends it with the story transfer of
// ftransfer.h. It receives every answer, retries after errors (five times in a row, 60 s apart),
// offers Pause, Resend and Cancel, and lists earlier stories in a history tab.
//
// Errors are status texts; the one message box is the send check (required fields missing).
// The recipient list comes from the account list, a JSON object fetched with GET from the https
// address in the setting "Upload/FT/AccountList" each time the dialog is shown (nothing is
// fetched while it is empty or not https).
//
// Threads: GUI thread only. The send pauses 40 ms and processes pending events before the token
// request; a conversion processes events after every block.
#pragma once

#include <functional>

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QSslError>
#include <QString>

#include "ftransfer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The setting of the account-list address (an https URL; empty: none is requested).
extern const char kFtAccountListSetting[];  // "Upload/FT/AccountList"

// The account list's body (an FtAccountConfig): cut to begin at its first "{" and read as JSON.
// False for a body over 1 MiB, and for an empty or null document or one that is not an object.
bool ParseAccountList(QByteArray body, QJsonObject* object);

class uploadFT : public QDialog {
    Q_OBJECT

public:
    // playFile: the file the live window plays from (an empty text without one), asked when the
    // audio file dialog opens; defaultFolder: the audio dialog's folder without a play file.
    explicit uploadFT(QWidget* parent = nullptr,
                      std::function<QString()> playFile = {},
                      QString defaultFolder = QString());
    ~uploadFT() override;

    // Deletes the previous network manager and makes a new one with the system proxy; forgets
    // the pending replies and attaches the manager, the progress bar and the status label to
    // the story transfer.
    void CreateNetworkManager();
    void RefreshForm();
    void UpdateEnables();
    void UpdateSendButton();
    void ShowStorage();
    void SaveStoryFields();
    // Requests the account list when "Upload/FT/AccountList" holds an https address; false when
    // nothing was requested.
    bool RequestAccountList();
    bool ReadAccountConfig(const QJsonObject& object);

    // The countdown's step [ms]; 5000 unless a test makes it shorter.
    void setRetryTick(int ms) { retryTickMs_ = ms; }

    FTransfer& story() { return story_; }
    int codec() const { return codec_; }
    void setCodec(int codec) { codec_ = codec; }
    int retryCount() const { return retryCount_; }
    int retrySeconds() const { return retrySeconds_; }
    bool retryPending() const { return retryTimer_ != nullptr; }
    QNetworkAccessManager* manager() const { return manager_; }
    const QString& organisation() const { return organisation_; }

signals:
    void hideme();
    void GetFTCredentials(QString* pw);

public slots:
    void init(QString file, bool init);
    void NewAddFile(QString file);
    QString AddFileItem(QString file, bool finished);
    void on_Send_clicked();
    void on_Stop_clicked();
    void on_Cancel_clicked();
    void on_Exit_clicked();
    void on_addAudio_clicked();
    void on_addVideo_clicked();
    void on_addImage_clicked();
    void on_addText_clicked();
    void on_addDiv_clicked();
    void on_removeFile_clicked();
    void on_thema_editingFinished();
    void on_city_editingFinished();
    void on_replicators_itemSelectionChanged();
    void on_tabWidget_currentChanged(int index);
    void on_History_itemClicked(QTreeWidgetItem* item, int column);
    void on_ClearHistory_clicked();
    void on_retryTimer();
    void replyFinished(QNetworkReply* reply);
    void sslErrors(QNetworkReply* reply, const QList<QSslError>& errors);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void Wire();
    void FitTargetsToHead();
    void CheckRequired();
    void ChooseFiles(const QString& caption, const QStringList& folders, const QString& filter);
    void ScheduleRetry(bool error, const QString& text);
    void StartRetryTimer();
    void DeleteRetryTimer();
    void FetchPassword();
    QString ReplyErrorText(QNetworkReply* reply) const;
    QString TokenAnswer(QNetworkReply* reply);
    QString ChunkAnswer(QNetworkReply* reply);
    QString AccountListAnswer(QNetworkReply* reply);

    // The form.
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* fileList_ = nullptr;
    QList<QPushButton*> fileButtons_;
    QLabel* storage_ = nullptr;
    QLabel* transferred_ = nullptr;  // the legend of the dark green rows
    QComboBox* codecChoice_ = nullptr;
    QLineEdit* thema_ = nullptr;
    QLineEdit* city_ = nullptr;
    // The author from the settings, shown only.
    QLabel* givenName_ = nullptr;
    QLabel* familyName_ = nullptr;
    QLabel* telephone_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
    QTreeWidget* replicators_ = nullptr;
    QTreeWidget* history_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* stop_ = nullptr;
    QCheckBox* http_ = nullptr;

    QNetworkAccessManager* manager_ = nullptr;
    QNetworkReply* accountReply_ = nullptr;
    QNetworkReply* chunkReply_ = nullptr;
    QNetworkReply* tokenReply_ = nullptr;
    QString organisation_;
    int codec_ = 3;
    QString lastSslError_;
    QString defaultFolder_;
    std::function<QString()> playFile_;
    QTimer* retryTimer_ = nullptr;
    int retrySeconds_ = 0;
    int retryCount_ = 0;
    int retryTickMs_ = 5000;
    // Set when the closing request failed: Send reads "Try Resend" until the next send.
    bool tryResend_ = false;
    FTransfer story_;
};

// Makes the dialog ready to use: the story folder "sornft" below DataRoot (mode 0700), chunk
// size 16384, no size limit, AAC-HE for conversion and the form, the default folder, a network
// manager, the form filled from the story. hideme() hides the dialog; GetFTCredentials is
// connected by name (direct) to the holder's slot GetFTCredentials(QString*), so the password is
// there when the signal returns. The device identifier goes to the story transfer.
uploadFT* MakeStoryUploadDialog(QWidget* parent,
                                QObject* credentialHolder,
                                std::function<QString()> playFile,
                                const QString& defaultFolder,
                                const QString& deviceIdentifier);
