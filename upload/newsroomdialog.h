// NewsroomDialog: what the two newsroom upload dialogs (uploadAFT, uploadDIRA) share around their
// protocols: the network manager (system proxy, bounded answers), the stored settings, the
// material and its transfer file, the codec and bitrate choice, the render into the transfer
// folder, the History tab and the show handling. Each dialog keeps its own form, texts, requests
// and answers; this class calls no tr(), so every text stays in its dialog's context.
// Threads: GUI thread only.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QString>
#include <QVariant>

#include "uploadmaterial.h"

class QComboBox;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QSettings;
class QTreeWidget;

class NewsroomDialog : public QDialog {
    Q_OBJECT

public:
    ~NewsroomDialog() override;

    // Asked for when the History tab is chosen.
    virtual void RequestHistory() = 0;

    // Read-outs for the owner and the tests.
    const QString& session() const { return session_; }
    const QString& baseUrl() const { return baseUrl_; }
    int codecId() const { return codec_; }
    int bitrateBps() const { return bitrate_; }

signals:
    void hideme();
    void GetUploadCredentials(QString* user, QString* pw);

public slots:
    void on_Exit_clicked();
    void on_tabWidget_currentChanged(int index);

protected:
    // baseUrl gets a "/" appended when missing; folder and settings are not owned (settings may
    // be null). Every finished reply goes to replyFinished.
    NewsroomDialog(const QString& baseUrl,
                   UploadTransferFolder* folder,
                   QSettings* settings,
                   QWidget* parent);

    virtual void replyFinished(QNetworkReply* reply) = 0;
    // The log-in when the dialog is shown and its session is missing or has passed.
    virtual void ShowHandling() = 0;
    void showEvent(QShowEvent* event) override;

    // The form's common start: no version shown, the three codecs offered, Stop disabled, and
    // the list's one column as wide as its entries.
    static void SetUpForm(QLabel* version, QComboBox* codec, QPushButton* stop, QTreeWidget* list);
    // The codec entry of a codec id: AAC-HE, MP2 (Layer II), WAVE (linear PCM).
    static int CodecIndex(int codec);
    // The GetUploadCredentials signal reaches slot (a SLOT() text) of credentials at once; a null
    // credentials object leaves it unconnected.
    void ConnectCredentials(QObject* credentials, const char* slot);
    // "user:password" as the GetUploadCredentials signal gives them.
    QString AskCredentials();

    QVariant Stored(const char* key, const QVariant& fallback) const;
    void Store(const char* key, const QVariant& value);
    // The file name, title, BWF, codec and bitrate under prefix + "filename", "title", "BWF",
    // "codec", "bitrate"; a stored codec other than AAC-HE or Layer II reads as linear PCM.
    void RestoreFormat(const QString& prefix);
    void StoreFormat(const QString& prefix);
    // The form shows the file name, title and codec of the members.
    template <class Form> void ShowFormat(Form* form) const
    {
        form->filename->setText(fileName_);
        form->title->setText(title_);
        form->codec->setCurrentIndex(CodecIndex(codec_));
    }

    // The material of path taken in place of the last; the file name (to send under) becomes
    // the path's base name. Returns the path's file information.
    QFileInfo TakeMaterial(const QString& path);
    // When the recording was made: the file's birth time where the file system keeps one, else
    // its last change.
    static QDateTime RecordingTime(const QFileInfo& info);

    // The bitrates of the codec for the material's channels, the current one selected (else the
    // first).
    void FillBitrates(QComboBox* bitrate) const;
    // Renders the material in the chosen format into the transfer folder with the BWF texts
    // given; the progress bar follows the frames. Returns a UploadRenderStatus, the path in *path.
    int Render(UploadRenderHooks hooks,
               const QString& originator,
               const QString& description,
               const QString& countryCode,
               const QString& organisation,
               QProgressBar* progress,
               QString* path);
    // A send begins: false while one is going on, else the phase becomes 1.
    bool BeginSend();
    // Lets the form paint a change before a step that blocks.
    static void PaintPending();
    // The texts of the list's selected rows, each followed by ";".
    static QString SelectedRows(const QTreeWidget* list);
    // The list's column fitted to its entries and the list to its column.
    static void FitListWidth(QTreeWidget* list);
    // Closes and removes the transfer file, if any.
    void RemoveTransferFile();

    // The service: its manager, base URL and session, and the replies both protocols wait for.
    QNetworkAccessManager* manager_ = nullptr;
    QString baseUrl_;
    QString session_;
    QString validUntil_;
    QNetworkReply* versionReply_ = nullptr;
    QNetworkReply* loginReply_ = nullptr;
    QNetworkReply* historyReply_ = nullptr;
    QNetworkReply* chunkReply_ = nullptr;
    QNetworkRequest chunkRequest_;
    // Where the settings and the transfer file live.
    QSettings* settings_;
    UploadTransferFolder* folder_;
    QFile transferFile_;
    // The material and the format it is sent in.
    UploadMaterial material_;
    QString fileName_;
    QString title_;
    bool bwf_ = false;
    int codec_ = 3;
    int bitrate_ = 64000;
    // 0 idle; each protocol counts its own steps of a send from 1.
    int phase_ = 0;
};
