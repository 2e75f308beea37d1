// Upload: the dialog that renders one recording or one ".opl" playlist into one transfer file
// (AAC-HE, Layer II, Layer II in BWF or 16-bit WAVE) and puts it with one
// QNetworkAccessManager::put on the server chosen from the FTP server list ("ftp:" and
// "https:" URLs; any other text is an FTP host). Progress, Stop and every result are status
// texts.
// Threads: GUI thread only. The render runs on it and processes pending events after every
// block; the put runs in Qt's network stack and reports through the reply's signals.
// Transfer state: 0 idle, 1 rendering, 2 transfer file opened; during the put itself the state is
// 0 and the reply exists. Send stays disabled while a reply exists. Over HTTPS with a user name
// the reply is first a HEAD request that takes the server's challenge (PutNeedsCredentialProbe),
// then the put.
#pragma once

#include <QDialog>
#include <QFile>
#include <QRect>
#include <QString>
#include <QUrl>

#include "uploadmaterial.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// A put on which nothing moves for this long is given up as failed: a server that drops the
// connection mid-put can leave Qt's FTP code waiting for an answer that never comes.
constexpr int kUploadStallLimitMs = 30000;

namespace Ui {
class Upload;
}

class Upload : public QDialog {
    Q_OBJECT

public:
    explicit Upload(QWidget* parent = nullptr);
    ~Upload() override;

    // Renders the material into the transfer file: true when the file was made or the render
    // was stopped (the state then is 0 again).
    bool CreateTransferFile(int codec);
    void SaveSettings();
    // The stall bound (kUploadStallLimitMs unless a test changes it), from now on: a running
    // put's wait starts again with it.
    void setStallLimit(int ms);

    // Read-outs for the owner and the tests.
    int transferState() const { return transferState_; }
    int codecId() const { return codec_; }
    int bitrateBps() const { return bitrate_; }
    const QString& remoteFileName() const { return remoteFileName_; }
    QUrl putUrl() const { return putUrl_; }
    QNetworkReply* reply() const { return reply_; }
    const UploadMaterial& material() const { return material_; }
    QString transferFolder() const { return folder_.path(); }

signals:
    void GetUploadCredentials(QString* user, QString* pw);
    void hideme();

public slots:
    void ckupdate();
    void on_Send_clicked();
    void commandFinished(int id, bool error);
    void dataTransferProgress(qint64 done, qint64 total);
    void on_server_activated(int index);
    void on_codec_activated(int index);
    void on_bitrate_activated(const QString& text);
    void on_bwf_toggled(bool checked);
    void on_Exit_clicked();
    void on_Stop_clicked();
    void finished();
    void init(QString path);
    // Called by name after a language change.
    void Retranslate();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Send is on when a server URL and a file name are set and no put runs.
    void UpdateSend();
    void SetProgressRange(int64_t total);
    void SetProgress(int64_t value);
    void RemoveTransferFile();
    QStringList CurrentServerFields() const;
    // Nothing moved on the put for the stall bound: it is aborted and reported as stalled.
    void PutStalled();
    // The put of the transfer file becomes the reply.
    void StartPut();

    Ui::Upload* ui;
    QNetworkAccessManager* manager_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QTimer* stallTimer_ = nullptr;
    int stallLimitMs_ = kUploadStallLimitMs;
    bool stalled_ = false;
    bool probing_ = false;  // the reply is the HEAD request before the put
    qint64 putBytes_ = 0;   // the transfer file's size
    qint64 sentBytes_ = 0;  // the most the put reported as sent
    UploadMaterial material_;
    QString fileName_;
    QString serverUrl_;
    QString country_;
    QString organisation_;
    QString reporter_;
    QString department_;
    QString description_;
    int codec_ = 3;
    int bitrate_ = 64000;
    bool bwf_ = false;
    QFile transferFile_;
    QUrl putUrl_;
    QString remoteFileName_;
    UploadTransferFolder folder_;
    int transferState_ = 0;
    int progressShift_ = 0;  // the progress bar counts bytes >> this
    QRect savedGeometry_;
};
