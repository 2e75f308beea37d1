// uploadDIRA: the dialog that delivers one recording or one ".opl" playlist to the newsroom boxes
// service (JSON, HTTP Basic authorisation): Send renders the material into the private transfer
// folder, creates a box with its metadata and destinations, announces the file in it, posts the
// file in chunks of 1 MiB (numbered in "Content-Range" when there is more than one) and marks
// the box as uploaded. The box list is an XML pick list; the History tab lists the user's boxes.
// Busy: 0 idle, 1 rendering, box and file announcement, 2 chunks; back to 0 after the last chunk
// answer (before the finish answer) and after every failure. Progress and failures are status
// texts; no message boxes.
// Threads: GUI thread only. The render blocks the window until it ends.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>

#include "newsroomdialog.h"

namespace Ui {
class uploadDIRA;
}

class uploadDIRA : public NewsroomDialog {
    Q_OBJECT

public:
    // baseUrl: "Upload/DIRA/URL" ("/" appended when missing). folder: where the transfer file is
    // made (not owned). credentials: an object with the slot GetDIRAUploadCredentials(QString*,
    // QString*) (the settings dialog), or null. settings: the store read and written (not
    // owned, may be null). The values SaveSettings writes are restored here.
    uploadDIRA(const QString& baseUrl,
               UploadTransferFolder* folder,
               QObject* credentials,
               QSettings* settings,
               QWidget* parent = nullptr);
    ~uploadDIRA() override;

    void SaveSettings();
    void RequestHistory() override;
    void PostFileMetadata();
    void SendNextChunk();
    void FinishBox();

    // Sends an already made transfer file as Send does after the render: box, file, chunks,
    // finish. The file is removed after the chunks as a rendered one is.
    void SendPreparedFile(const QString& path);

    // Read-outs for the owner and the tests.
    int busy() const { return phase_; }
    QString transferPath() const { return transferPath_; }

public slots:
    void init(QString path);
    void on_codec_activated(int index);
    void on_bitrate_activated(const QString& text);
    void on_bwf_toggled(bool checked);
    void on_Send_clicked();
    void on_Stop_clicked();
    void replyFinished(QNetworkReply* reply) override;
    void progressCallback();
    // Called by name after a language change.
    void Retranslate();

private:
    void ShowHandling() override;
    void LogIn();
    void CreateBox();
    void PostChunk();
    void PostJson(QNetworkReply** reply, const QString& path, const QJsonObject& body, bool put);
    // Ends the upload after a failed box or file answer.
    void EndBeforeChunks(QNetworkReply* reply, const QString& text);
    QNetworkRequest Request(const QString& path, const char* contentType, bool authorise) const;
    void FillDestinations(const QJsonDocument& answer);

    Ui::uploadDIRA* ui;
    QNetworkReply* boxReply_ = nullptr;
    QNetworkReply* fileReply_ = nullptr;
    QNetworkReply* boxListReply_ = nullptr;
    QNetworkReply* destinationsReply_ = nullptr;
    QNetworkReply* finishReply_ = nullptr;
    QString creationTime_;
    QString remark_;
    QString country_;
    QString organisation_, author_;
    QString description_;
    QString box_;
    QString credentials_;
    QString destinations_;
    int inputRate_ = 48000;
    int chunkCount_ = 0;
    int chunkNumber_ = 0;
    QString boxId_, fileId_;
    QString transferPath_;
    QBuffer jsonBuffer_;
    QByteArray jsonBody_;
    QTimer progressTimer_;
};
