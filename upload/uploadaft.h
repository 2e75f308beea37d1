// uploadAFT: the dialog that delivers one recording or one ".opl" playlist to the newsroom
// mailbox service over HTTP(S), every answer XML:
// - log-in (user and password in a Basic "Authorization" header) gives the session;
// - the pick lists of the form come as "Definitions", in a chain Table -> Type -> Theme ->
//   Priority -> Language -> Department -> Replicator -> ReplicationTargets;
// - Send renders the material into the private transfer folder, asks for a transaction, posts
//   the file in chunks of 16384 bytes ("mbFilename", "mbOffset", "mbMode") and registers it with
//   an UploadData document (the metadata);
// - the History tab lists earlier uploads.
// State: 0 idle, 1 rendering or waiting for the transaction, 2 chunks, 3 registering; every
// failure and the end of the registration go back to 0. Send is enabled exactly when Stop is
// disabled. Progress and failures are status texts; no message boxes.
// Threads: GUI thread only. The render processes pending events after every block.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSslError>
#include <QString>

#include "newsroomdialog.h"

namespace Ui {
class uploadAFT;
}

class uploadAFT : public NewsroomDialog {
    Q_OBJECT

public:
    // baseUrl: "Upload/URL" ("/" appended when missing). folder: where the transfer file is
    // made (not owned). credentials: an object with the slot GetUploadCredentials(QString*,
    // QString*) (the settings dialog), or null. settings: the store read and written (not owned,
    // may be null). The values SaveSettings writes are restored here.
    uploadAFT(const QString& baseUrl,
              UploadTransferFolder* folder,
              QObject* credentials,
              QSettings* settings,
              QWidget* parent = nullptr);
    ~uploadAFT() override;

    void RequestDefinitions(const QString& field, const QString& selector);
    void RequestHistory() override;
    void SaveSettings();
    void SendFirstChunk();
    // The file name's editing ended: Send as after every form change. (The name is a button
    // here, so this is no auto-connected slot.)
    void on_filename_editingFinished();
    // Builds the UploadData document, sets the state to 3 and posts it.
    void UploadDataXml();
    // The UploadData document of the current values (UTF-8, no declaration, no whitespace).
    QByteArray UploadDataDocument();

    // Sends an already made transfer file (its name is the remote file name): the transaction,
    // the chunks and the registration, as Send does after the render. The file is removed at the
    // end as a rendered one is.
    void SendPreparedFile(const QString& path);

    // Read-outs for the owner and the tests.
    int state() const { return phase_; }
    QString transferPath() const { return transferFile_.fileName(); }
    const QString& remoteFileName() const { return remoteFileName_; }

signals:
    void ChooseNewFile();

public slots:
    void on_bwf_toggled(bool checked);
    void on_bitrate_activated(const QString& text);
    void on_codec_activated(int index);
    void on_Send_clicked();
    void on_Stop_clicked();
    void updateWithJSON(QJsonObject object);
    void reLogIn();
    void init(QString path);
    void sslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
    void replyFinished(QNetworkReply* reply) override;
    void on_tables_activated(int);
    void on_types_activated(int);
    void on_themes_activated(int);
    void on_department_activated(int);
    void on_language_activated(int);
    void on_priority_activated(int);
    void on_title_editingFinished();
    void on_source_editingFinished();
    void on_city_editingFinished();
    void on_informat_editingFinished();
    void on_filename_clicked();
    // Called by name after a language change.
    void Retranslate();

private:
    // The show handling: the form from the members, and a log-in when none is valid.
    void ShowHandling() override;
    void LogIn();
    void UpdateSend();
    void StartTransaction();
    void PostChunk();
    void EndWithStatus(const QString& status, bool removeFile);
    void FillPickList(const QString& field, const QStringList& entries);
    void FillTargets(const QStringList& entries);
    QString SelectedTargets() const;
    QNetworkReply* Get(const QString& path);

    Ui::uploadAFT* ui;
    QNetworkReply* transactionReply_ = nullptr;
    QNetworkReply* registrationReply_ = nullptr;
    QNetworkReply* pickListReply_ = nullptr;
    QString pendingPickList_;
    QString country_, organisation_, reporter_;
    QString comment_;
    QString table_, type_, theme_;
    QString city_, source_, informat_;
    QString language_, priority_, department_;
    QString editor_, owner_;
    QString dateOfRecording_;
    QString duration_;
    QString replicator_;
    QString replicationTargets_;
    bool vsat_ = false;
    QString transaction_;
    QString remoteFileName_;
    QBuffer registrationBuffer_;
    QByteArray registrationBody_;
    QString sslErrorText_;
};
