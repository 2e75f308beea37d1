// The upload dialog: settings, the server list, codec and bitrate, the render into the private
// transfer folder and the put. GUI thread only.
#include "upload.h"

#include <climits>

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>

#include "appcore.h"
#include "codec_catalogue.h"
#include "ui_upload.h"
#include "windowhelpers.h"

namespace {

QVariant Stored(const char* key, const QVariant& fallback = QVariant())
{
    return SettingsStore != nullptr ? SettingsStore->value(QLatin1String(key), fallback) : fallback;
}

void Store(const char* key, const QVariant& value)
{
    if (SettingsStore != nullptr)
        SettingsStore->setValue(QLatin1String(key), value);
}

// The codec combo's entries in order: "AAC-HE", "MP2", "WAVE".
int CodecOfIndex(int index)
{
    return index == 0 ? 3 : index == 1 ? 0 : 10;
}

int IndexOfCodec(int codec)
{
    return codec == 3 ? 0 : codec == 0 ? 1 : 2;
}

// A server entry: name, URL, directory, user, password (user and password scrambled). Missing
// fields read as empty.
QStringList EntryFields(const QString& entry)
{
    QStringList fields = entry.split(QLatin1Char(','));
    while (fields.size() < 5)
        fields << QString();
    return fields;
}

}  // namespace

Upload::Upload(QWidget* parent) : QDialog(parent), ui(new Ui::Upload)
{
    ui->setupUi(this);
    // The transfer folder is made on the first render, not here.
    savedGeometry_ = Stored("Geometry/FTP", frameGeometry()).toRect();
    // The values SaveSettings writes.
    fileName_ = Stored("Upload/FTP/filename", QString()).toString();
    serverUrl_ = Stored("Upload/FTP/URL", QString()).toString();
    description_ = Stored("Upload/FTP/description", QString()).toString();
    bwf_ = Stored("Upload/FTP/BWF", false).toBool();
    codec_ = Stored("Upload/FTP/codec", 3).toInt();
    bitrate_ = Stored("Upload/FTP/bitrate", 64000).toInt();
    ui->progressBar->setValue(0);
    transferState_ = 0;
    manager_ = new QNetworkAccessManager();
    stallTimer_ = new QTimer(this);
    stallTimer_->setSingleShot(true);
    connect(stallTimer_, &QTimer::timeout, this, &Upload::PutStalled);
    // The BWF fields other than the description stay hidden here.
    ui->Stop->setEnabled(false);
    setWindowTitle(QStringLiteral("FTP"));
    ui->codec->addItems({QStringLiteral("AAC-HE"), QStringLiteral("MP2"), QStringLiteral("WAVE")});
    for (QWidget* w : {static_cast<QWidget*>(ui->reporter),
                       static_cast<QWidget*>(ui->reporter_label),
                       static_cast<QWidget*>(ui->country),
                       static_cast<QWidget*>(ui->country_label),
                       static_cast<QWidget*>(ui->organisation),
                       static_cast<QWidget*>(ui->organisation_label),
                       static_cast<QWidget*>(ui->department),
                       static_cast<QWidget*>(ui->department_label)})
        w->hide();
    ui->description->setVisible(bwf_);
    ui->description_label->setVisible(bwf_);
    UpdateSend();
}

Upload::~Upload()
{
    if (reply_ != nullptr) {
        disconnect(reply_, nullptr, this, nullptr);
        reply_->abort();
        delete reply_;
        reply_ = nullptr;
    }
    RemoveTransferFile();
    material_.Clear();
    delete manager_;
    delete ui;
}

// ---- Showing and hiding

void Upload::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A stored geometry is fitted to the screens there are now.
    if (savedGeometry_.width() >= 0)
        FitGeometryToScreen(this, &savedGeometry_);
    // The form keeps what is typed while a put runs.
    if (transferState_ != 0)
        return;
    // The form from the members.
    ui->filename->setText(fileName_);
    ui->description->setPlainText(description_);
    ui->bwf->setChecked(bwf_);
    ui->codec->setCurrentIndex(IndexOfCodec(codec_));
    // The BWF texts of the settings.
    ui->country->setText(Stored("Upload/FTP/Country", QString()).toString());
    ui->reporter->setText(Stored("Upload/FTP/Reporter", QString()).toString());
    ui->organisation->setText(Stored("Upload/FTP/Organisation", QString()).toString());
    // The server list: the default server of the settings, then the stored entries.
    int index = ui->server->currentIndex();
    ui->server->clear();
    const QString fallback = QStringLiteral("Default,%1,%2,%3,%4")
                                 .arg(Stored("Upload/FTP/URL").toString(),
                                      Stored("Upload/FTP/Directory").toString(),
                                      Stored("Upload/FTP/User").toString(),
                                      Stored("Upload/FTP/Password").toString());
    ui->server->addItem(EntryFields(fallback).at(0), fallback);
    const int servers = qBound(0, Stored("Upload/FTP/NrServers", 0).toInt(), kMaxListEntries);
    for (int i = 0; i < servers; ++i) {
        const QString entry =
            SettingsStore != nullptr
                ? SettingsStore->value(QStringLiteral("Upload/FTP/Server%1").arg(i)).toString()
                : QString();
        ui->server->addItem(EntryFields(entry).at(0), entry);
    }
    // The list shows only when there is a choice.
    ui->server_label->setVisible(servers != 0);
    ui->server->setVisible(servers != 0);
    // An index beyond a shorter list falls back to the default entry too.
    if (index < 0 || index >= ui->server->count())
        index = 0;
    ui->server->setCurrentIndex(index);
    serverUrl_ = CurrentServerFields().at(1);
    UpdateSend();
    on_codec_activated(-1);
}

void Upload::hideEvent(QHideEvent* event)
{
    SaveSettings();
    savedGeometry_ = geometry();
    Store("Geometry/FTP", savedGeometry_);
    QDialog::hideEvent(event);
}

void Upload::Retranslate()
{
    const QString status = ui->statustext->text();
    ui->retranslateUi(this);
    setWindowTitle(QStringLiteral("FTP"));
    ui->statustext->setText(status);
    if (reply_ != nullptr)
        ui->Exit->setText(tr("Hide"));
}

// ---- Material, server, codec

void Upload::init(QString path)
{
    if (transferState_ != 0)
        return;
    // No path: the material and the file name are cleared, nothing to send.
    material_.Clear();
    if (path.isEmpty()) {
        fileName_.clear();
        ui->filename->clear();
        ui->Send->setEnabled(false);
        return;
    }
    material_.TakePath(path);
    // Its base name is the file name.
    fileName_ = QFileInfo(path).baseName();
    on_codec_activated(-1);
    ui->filename->setText(fileName_);
    UpdateSend();
}

QStringList Upload::CurrentServerFields() const
{
    return EntryFields(ui->server->currentData().toString());
}

void Upload::UpdateSend()
{
    ui->Send->setEnabled(reply_ == nullptr && transferState_ == 0 && !serverUrl_.isEmpty() &&
                         !ui->filename->text().isEmpty());
}

void Upload::on_server_activated(int)
{
    serverUrl_ = CurrentServerFields().at(1);
    UpdateSend();
}

void Upload::on_codec_activated(int index)
{
    // The chosen codec; index -1 (no choice) keeps the current one.
    if (index >= 0)
        codec_ = CodecOfIndex(index);
    // BWF only with Layer II.
    if (codec_ != 0) {
        ui->bwf->setChecked(false);
        ui->bwf->setEnabled(false);
    } else {
        ui->bwf->setEnabled(true);
    }
    // The codec's bitrates, the current one selected (else the first).
    ui->bitrate->clear();
    const CodecBitrates rates = GetCodecBitrates(codec_, material_.channels(), 48000);
    const int count = rates.Count();
    int selected = 0;
    for (int i = 0; i < count; ++i) {
        ui->bitrate->addItem(QString::asprintf("%d", rates.values[i]));
        if (rates.values[i] == bitrate_)
            selected = i;
    }
    ui->bitrate->setCurrentIndex(count > 0 ? selected : -1);
    // The dialog stays in front after a choice.
    setFocus(Qt::OtherFocusReason);
    raise();
}

void Upload::on_bitrate_activated(const QString& text)
{
    bitrate_ = text.toInt();
    setFocus(Qt::OtherFocusReason);
    raise();
}

void Upload::on_bwf_toggled(bool checked)
{
    if (checked == bwf_)
        return;
    bwf_ = checked;
    ui->description->setVisible(checked);
    ui->description_label->setVisible(checked);
}

void Upload::SaveSettings()
{
    // The form into the members.
    fileName_ = ui->filename->text();
    description_ = ui->description->toPlainText();
    bwf_ = ui->bwf->isChecked();
    codec_ = CodecOfIndex(ui->codec->currentIndex());
    bitrate_ = ui->bitrate->currentText().toInt();
    country_ = ui->country->text();
    reporter_ = ui->reporter->text();
    organisation_ = ui->organisation->text();
    department_ = ui->department->currentText();
    Store("Upload/FTP/filename", fileName_);
    Store("Upload/FTP/description", description_);
    Store("Upload/FTP/BWF", bwf_);
    Store("Upload/FTP/codec", codec_);
    Store("Upload/FTP/bitrate", bitrate_);
    Store("Upload/FTP/Country", country_);
    Store("Upload/FTP/Reporter", reporter_);
    Store("Upload/FTP/Organisation", organisation_);
    Store("Upload/FTP/Department", department_);
}

// ---- The render

bool Upload::CreateTransferFile(int codec)
{
    progressShift_ = 0;
    ui->progressBar->setValue(0);
    transferState_ = 1;
    UploadFormat format;
    format.codec = codec;
    format.bitrate = bitrate_;
    format.bwf = bwf_;
    format.originator = reporter_;
    format.description = description_;
    format.countryCode = country_;
    format.organisation = organisation_;
    UploadRenderHooks hooks;
    hooks.started = [this](const QString& extension) {
        remoteFileName_ = fileName_ + extension;
        ui->statustext->setText(tr("Creating the file: ") + remoteFileName_);
    };
    hooks.stopRequested = [this] { return transferState_ != 1; };
    hooks.progress = [this](int64_t done, int64_t total) {
        if (ui->progressBar->maximum() != total)
            ui->progressBar->setRange(0, int(qBound<int64_t>(0, total, INT_MAX)));
        ui->progressBar->setValue(int(qBound<int64_t>(0, done, INT_MAX)));
    };
    QString path;
    // The render into the transfer folder; Stop ends it.
    const int status =
        RenderTransferFile(&material_, format, &folder_, fileName_, hooks, &path, nullptr);
    if (status == kUploadRenderStopped)
        return true;
    if (status != kUploadRenderDone) {
        ui->statustext->setText(tr("Can not create the file to transfer"));
        transferState_ = 0;
        return false;
    }
    transferFile_.setFileName(path);
    return true;
}

// ---- The put

void Upload::on_Send_clicked()
{
    if (reply_ != nullptr || transferState_ != 0)
        return;  // one put at a time: a second render would overwrite the file being sent
    // The selected server's user and password.
    const QStringList fields = CurrentServerFields();
    QString user = fields.at(3);
    QString password = fields.at(4);
    // The form shows the put before the render blocks.
    ui->Send->setEnabled(false);
    ui->Stop->setEnabled(true);
    ui->Send->repaint();
    QCoreApplication::processEvents();
    // The settings dialog unscrambles the entry's credentials, or gives its own for empty ones.
    SaveSettings();
    emit GetUploadCredentials(&user, &password);
    const auto giveUp = [this] {
        ui->Stop->setEnabled(false);
        transferState_ = 0;
        UpdateSend();
    };
    if (!CreateTransferFile(codec_)) {
        giveUp();
        return;
    }
    // Stopped during the render.
    if (transferState_ == 0) {
        ui->statustext->setText(tr("Stopped"));
        ui->progressBar->setValue(0);
        RemoveTransferFile();
        giveUp();
        return;
    }
    // A file that cannot be read is not left behind.
    if (!transferFile_.open(QIODevice::ReadOnly)) {
        ui->statustext->setText(tr("Can not create the file to transfer"));
        RemoveTransferFile();
        giveUp();
        return;
    }
    transferState_ = 2;
    QCoreApplication::processEvents();
    ui->statustext->setText(tr("Connecting..."));
    ui->progressBar->setValue(0);
    transferState_ = 0;
    putUrl_ = BuildPutUrl(fields.at(1), fields.at(2), remoteFileName_, user, password);
    putBytes_ = transferFile_.size();
    sentBytes_ = 0;
    SetProgressRange(putBytes_);
    // Where the credentials must be tried first (PutNeedsCredentialProbe), a HEAD goes before
    // the put; the stall timer watches either.
    stalled_ = false;
    probing_ = PutNeedsCredentialProbe(putUrl_);
    if (probing_) {
        reply_ = manager_->head(QNetworkRequest(putUrl_));
        connect(reply_, &QNetworkReply::finished, this, &Upload::finished);
        stallTimer_->start(stallLimitMs_);
    } else {
        StartPut();
    }
    ui->statustext->setText(tr("Uploading: ") + remoteFileName_);
    ui->Exit->setText(tr("Hide"));
    UpdateSend();
}

void Upload::StartPut()
{
    reply_ = manager_->put(QNetworkRequest(putUrl_), &transferFile_);
    connect(reply_, &QNetworkReply::uploadProgress, this, &Upload::dataTransferProgress);
    connect(reply_, &QNetworkReply::finished, this, &Upload::finished);
    stallTimer_->start(stallLimitMs_);
}

void Upload::SetProgressRange(int64_t total)
{
    progressShift_ = ProgressShift(total);
    ui->progressBar->setRange(0, int(total >> progressShift_));
    ui->progressBar->setValue(0);
}

void Upload::SetProgress(int64_t value)
{
    ui->progressBar->setValue(
        int(qBound<int64_t>(0, value >> progressShift_, ui->progressBar->maximum())));
}

void Upload::dataTransferProgress(qint64 done, qint64 total)
{
    Q_UNUSED(total);
    SetProgress(done);
    sentBytes_ = qMax(sentBytes_, done);
    if (reply_ != nullptr)
        stallTimer_->start(stallLimitMs_);
}

void Upload::setStallLimit(int ms)
{
    stallLimitMs_ = ms;
    if (stallTimer_->isActive())
        stallTimer_->start(ms);
}

void Upload::PutStalled()
{
    if (reply_ == nullptr)
        return;
    stalled_ = true;
    reply_->abort();  // finished() reports it
}

void Upload::finished()
{
    QNetworkReply* reply = reply_;
    if (reply == nullptr)
        return;
    stallTimer_->stop();
    if (probing_) {
        probing_ = false;
        // The HEAD's own answer (a missing file, a refused method) does not matter. Refused
        // credentials would refuse the body too; Stop and a stall end the put here.
        const QNetworkReply::NetworkError probe = reply->error();
        if (probe != QNetworkReply::AuthenticationRequiredError &&
            probe != QNetworkReply::OperationCanceledError) {
            disconnect(reply, nullptr, this, nullptr);
            reply->deleteLater();
            StartPut();
            return;
        }
    }
    // The status: a stall, an error, a short put or success.
    if (reply->error() != QNetworkReply::NoError && stalled_) {
        ui->statustext->setText(tr("FTP error: The server stopped answering"));
        ui->progressBar->setValue(0);
    } else if (reply->error() != QNetworkReply::NoError) {
        ui->statustext->setText(
            tr("FTP error: %1").arg(WithoutUserInfo(reply->errorString(), putUrl_.password())));
        ui->progressBar->setValue(0);
    } else if (sentBytes_ < putBytes_) {
        // Qt's FTP code ends a put as done without sending the file when the server refuses
        // its HELP command.
        ui->statustext->setText(tr("FTP error: The server did not take the whole file"));
        ui->progressBar->setValue(0);
    } else {
        ui->statustext->setText(tr("Upload ready: ") + remoteFileName_);
        ui->progressBar->setValue(ui->progressBar->maximum());
    }
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    reply_ = nullptr;
    transferState_ = 0;
    // The password stays only as long as the put.
    putUrl_.setPassword(QString());
    ui->Exit->setText(tr("Done"));
    ui->Stop->setEnabled(false);
    RemoveTransferFile();
    UpdateSend();
}

void Upload::RemoveTransferFile()
{
    ::RemoveTransferFile(&transferFile_);
}

void Upload::on_Stop_clicked()
{
    if (transferState_ == 1)
        transferState_ = 0;
    if (reply_ != nullptr)
        reply_->abort();  // finished() reports the cancellation
}

void Upload::on_Exit_clicked()
{
    emit hideme();
}

void Upload::ckupdate() {}

void Upload::commandFinished(int, bool) {}
