// The newsroom boxes dialog: form, settings, box list, destinations, the render, the box, the
// file announcement, the chunks and the finish. GUI thread only.
#include "uploaddira.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTreeWidgetItem>

#include "jsontext.h"
#include "newsroomnet.h"
#include "ui_uploaddira.h"

namespace {

// One mebibyte. SendNextChunk counts the chunks with it and PostChunk limits each post to it, so
// both must use the same value.
constexpr qint64 kDiraChunkBytes = 1048576;

// The text carries %1 for the Qt error code and %2 for the HTTP status: a missing page gives
// "Error at upload:203, status:404". The status is 0 when no HTTP answer arrived at all.
QString NetworkFailure(const QString& text, QNetworkReply* reply)
{
    return text.arg(int(reply->error()))
        .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
}

// The object of a JSON answer; empty for anything else (an array, no JSON).
QJsonObject AnswerObject(const QByteArray& body)
{
    return ParseJsonText(body).object();
}

}  // namespace

uploadDIRA::uploadDIRA(const QString& baseUrl,
                       UploadTransferFolder* folder,
                       QObject* credentials,
                       QSettings* settings,
                       QWidget* parent)
    : NewsroomDialog(baseUrl, folder, settings, parent), ui(new Ui::uploadDIRA)
{
    ui->setupUi(this);
    SetUpForm(ui->version, ui->codec, ui->Stop, ui->destinations);
    // SLOT() makes a text that is looked up at run time, so a renamed slot or changed parameters
    // in the credentials object still compile but no longer connect.
    ConnectCredentials(credentials, SLOT(GetDIRAUploadCredentials(QString*, QString*)));
    progressTimer_.setInterval(200);
    connect(&progressTimer_, &QTimer::timeout, this, &uploadDIRA::progressCallback);
    // The values SaveSettings writes.
    RestoreFormat(QStringLiteral("Upload/DIRA/"));
    // Choices separated by ";". They stay in this member because the rows arrive only after a
    // log-in; FillDestinations then selects the rows that match.
    destinations_ = Stored("Upload/DIRA/destinations", QString()).toString();
    box_ = Stored("Upload/DIRA/box", QString()).toString();
    description_ = Stored("Upload/DIRA/description", QString()).toString();
    remark_ = Stored("Upload/DIRA/remarks", QString()).toString();
    ShowFormat(ui);
    ui->description->setPlainText(description_);
    ui->remarks->setText(remark_);
    ui->bwf->setChecked(bwf_);
    // The index -1 keeps the restored codec and only brings the BWF and bitrate fields into line
    // with it. It must follow the restoring of codec_ and bwf_, since it clears BWF for a codec
    // other than Layer II.
    on_codec_activated(-1);
    ui->Send->setEnabled(!fileName_.isEmpty());
}

uploadDIRA::~uploadDIRA()
{
    delete ui;
}

// retranslateUi writes the form's design texts over all labels, so the two texts set at run time
// are kept aside and put back. The status stays in the old language until the next message.
void uploadDIRA::Retranslate()
{
    const QString status = ui->status->text();
    const QString version = ui->version->text();
    ui->retranslateUi(this);
    ui->status->setText(status);
    ui->version->setText(version);
}

// Paths are relative to baseUrl_. Without authorise no user and password are sent; the box list is
// asked for that way because its path already carries the session.
QNetworkRequest
uploadDIRA::Request(const QString& path, const char* contentType, bool authorise) const
{
    QNetworkRequest request = NewsroomRequest(baseUrl_, path, contentType);
    if (authorise)
        request.setRawHeader("Authorization", BasicAuthorization(credentials_));
    return request;
}

// ---- Showing, log-in, lists

void uploadDIRA::ShowHandling()
{
    // A validity time that can't be parsed counts as still valid, so only an empty session or a
    // readable time in the past leads to a log-in. While a send runs, nothing is asked.
    const QDateTime valid = QDateTime::fromString(validUntil_, Qt::ISODate);
    if (phase_ == 0 &&
        (session_.isEmpty() || (valid.isValid() && valid < QDateTime::currentDateTime())))
        LogIn();
}

void uploadDIRA::LogIn()
{
    // The pointer doubles as the busy mark: replyFinished sets it to null, and until then a second
    // show of the dialog starts no further log-in.
    if (loginReply_ != nullptr)
        return;
    credentials_ = AskCredentials();
    loginReply_ = manager_->get(Request(QStringLiteral("Login"), "application/xml", true));
    LimitAnswerSize(loginReply_);
}

void uploadDIRA::RequestHistory()
{
    // The placeholder row stays until a usable answer clears the list. If this is called again
    // before the answer, historyReply_ moves to the newer request and the older answer matches no
    // branch in replyFinished, so it is just deleted.
    ui->history->clear();
    new QTreeWidgetItem(ui->history, {tr("Getting history...")});
    historyReply_ = manager_->get(Request(QStringLiteral("boxes/"), "application/json", true));
    LimitAnswerSize(historyReply_);
}

void uploadDIRA::FillDestinations(const QJsonDocument& answer)
{
    // The stored pieces are compared with the row's shown text, suffix included: a default
    // destination "North" is looked for as "North, default".
    const QStringList stored = destinations_.split(QLatin1Char(';'));
    ui->destinations->clear();
    for (const QJsonValue& value : answer.array()) {
        const QJsonObject destination = value.toObject();
        const QString name = destination.value(QLatin1String("name")).toString();
        // The stored choice is a list split at ";": such a name could not be kept or sent.
        if (name.isEmpty() || name.contains(QLatin1Char(';')))
            continue;
        const bool isDefault = destination.value(QLatin1String("default")).toBool();
        const QString text = isDefault ? name + QStringLiteral(", default") : name;
        auto* row = new QTreeWidgetItem({text});
        // Defaults go to the top, the others keep the order of the answer. With several defaults
        // the last one listed ends up first.
        if (isDefault)
            ui->destinations->insertTopLevelItem(0, row);
        else
            ui->destinations->addTopLevelItem(row);
        // The row has to be in the tree before this call, because the selection is kept by the
        // widget.
        row->setSelected(stored.contains(text, Qt::CaseSensitive));
    }
    // Anything but an array leaves the list empty and keeps the status, so an earlier message
    // remains readable. An empty array is a valid answer and clears it.
    if (answer.isArray())
        ui->status->clear();
    FitListWidth(ui->destinations);
}

// ---- Material, codec, form

void uploadDIRA::init(QString path)
{
    // A running send still reads the material, name and time members between its steps, so a new
    // file is ignored until phase_ is 0 again.
    if (phase_ != 0)
        return;
    // No path: nothing to send.
    if (path.isEmpty()) {
        ui->filename->clear();
        ui->Send->setEnabled(false);
        return;
    }
    // The material, and its base name as the file name.
    const QFileInfo info = TakeMaterial(path);
    // The first item decides the rate, even when later items differ; material without items counts
    // as 48000.
    inputRate_ = material_.itemCount() > 0 ? material_.items()[0].sampleRate : 48000;
    ui->filename->setText(fileName_);
    ui->Send->setEnabled(!fileName_.isEmpty());
    // The recording's own time, sent later as the file's "userCreationTime". The box gets the time
    // of the send instead.
    creationTime_ = UtcStamp(RecordingTime(info));
    on_codec_activated(-1);
}

// List positions map to codec numbers: 0 to 3, 1 to 0 (Layer II), 2 to 10 (linear PCM).
// SaveSettings repeats this mapping, so a change of the list order has to be made in both places.
void uploadDIRA::on_codec_activated(int index)
{
    // The chosen codec; index -1 (no choice) keeps the current one.
    if (index == 0)
        codec_ = 3;
    else if (index == 1)
        codec_ = 0;
    else if (index == 2)
        codec_ = 10;
    // BWF only with Layer II, a bitrate except for linear PCM.
    const bool layer2 = codec_ == 0;
    if (!layer2) {
        // The member is cleared along with the box, so a hidden BWF choice can't take effect in
        // the render.
        bwf_ = false;
        ui->bwf->setChecked(false);
    }
    ui->bwf->setVisible(layer2);
    ui->bwf_label->setVisible(layer2);
    ui->bitrate->setVisible(codec_ != 10);
    ui->bitrate_label->setVisible(codec_ != 10);
    FillBitrates(ui->bitrate);
    // The dialog stays in front after a choice.
    setFocus(Qt::OtherFocusReason);
    raise();
}

void uploadDIRA::on_bwf_toggled(bool checked)
{
    bwf_ = checked;
}

void uploadDIRA::on_bitrate_activated(const QString& text)
{
    bitrate_ = text.toInt();
    setFocus(Qt::OtherFocusReason);
    raise();
}

// Both ways of sending call this first, because the render and the JSON bodies read the members
// and not the widgets.
void uploadDIRA::SaveSettings()
{
    // The form into the members.
    fileName_ = ui->filename->text();
    remark_ = ui->remarks->text();
    description_ = ui->description->toPlainText();
    bwf_ = ui->bwf->isChecked();
    const int index = ui->codec->currentIndex();
    // Unlike on_codec_activated, a missing choice (-1) doesn't keep the current codec here but
    // becomes 10.
    codec_ = index == 0 ? 3 : index == 1 ? 0 : 10;
    bitrate_ = ui->bitrate->currentText().toInt();
    box_ = ui->box->currentText();
    title_ = ui->title->text();
    // Rows not yet listed keep the stored choice.
    if (ui->destinations->topLevelItemCount() > 0)
        destinations_ = SelectedRows(ui->destinations);
    Store("Upload/DIRA/destinations", destinations_);
    Store("Upload/DIRA/box", box_);
    Store("Upload/DIRA/description", description_);
    Store("Upload/DIRA/remarks", remark_);
    StoreFormat(QStringLiteral("Upload/DIRA/"));
}

// ---- Sending

void uploadDIRA::SendPreparedFile(const QString& path)
{
    if (!BeginSend())
        return;
    ui->Send->setEnabled(false);
    SaveSettings();
    author_ = Stored("Upload/DIRA/author", QString()).toString();
    transferPath_ = path;
    transferFile_.setFileName(path);
    CreateBox();
}

void uploadDIRA::on_Send_clicked()
{
    // The form shows the send (Send disabled) before the settings are written and the render
    // blocks.
    if (!BeginSend())
        return;
    ui->progressBar->setValue(0);
    ui->Send->setEnabled(false);
    ui->Send->repaint();
    PaintPending();
    SaveSettings();
    // The BWF texts.
    author_ = Stored("Upload/DIRA/author", QString()).toString();
    organisation_ = Stored("Upload/DIRA/organisation", QString()).toString();
    // SaveSettings has just reread the name from the form, so a name emptied since init ends the
    // send here. Setting phase_ to 0 lets init and the log-in work again.
    if (fileName_.isEmpty()) {
        phase_ = 0;
        return;
    }
    // The render into the transfer folder; Stop stays disabled until the chunks.
    UploadRenderHooks hooks;
    hooks.started = [this](const QString& extension) {
        ui->status->setText(tr("Creating the file: ") + fileName_ + extension);
    };
    QString path;
    const int status =
        Render(hooks, author_, description_, country_, organisation_, ui->progressBar, &path);
    if (status != kUploadRenderDone) {
        ui->status->setText(tr("Can not create the file to transfer"));
        ui->Send->setEnabled(true);
        phase_ = 0;
        return;
    }
    transferPath_ = path;
    transferFile_.setFileName(path);
    CreateBox();
}

// The first step of a chain driven by the answers: replyFinished takes the box id and calls
// PostFileMetadata, its answer gives the file id and starts the chunks, and the last chunk leads
// to FinishBox.
void uploadDIRA::CreateBox()
{
    QJsonObject body;
    QJsonArray destinations;
    for (const QString& piece : destinations_.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        destinations.append(QJsonObject{{QStringLiteral("name"), piece}});
    // Without a chosen destination the key is left out rather than sent as an empty array. Empty
    // pieces are skipped, so "A;;B" gives two entries.
    if (!destinations.isEmpty())
        body.insert(QStringLiteral("destinations"), destinations);
    body.insert(QStringLiteral("name"), title_);
    body.insert(QStringLiteral("uploadStatus"), QStringLiteral("new"));
    body.insert(QStringLiteral("description"), description_);
    body.insert(QStringLiteral("remark"), remark_);
    body.insert(QStringLiteral("author"), author_);
    body.insert(QStringLiteral("userCreationTime"), UtcStamp(QDateTime::currentDateTimeUtc()));
    PostJson(&boxReply_, QStringLiteral("boxes"), body, false);
    ui->status->setText(tr("Creating box..."));
}

// The network manager reads the body after this method has returned, so it lives in members. There
// is one buffer for all steps, which works because each step starts only after the answer to the
// one before. The reply pointer is filled through its address, so that replyFinished can recognise
// the answer.
void uploadDIRA::PostJson(QNetworkReply** reply,
                          const QString& path,
                          const QJsonObject& body,
                          bool put)
{
    jsonBody_ = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // QBuffer ignores setData while it is open, and the previous step may have left it open;
    // without the close the old body would be sent again.
    jsonBuffer_.close();
    jsonBuffer_.setData(jsonBody_);
    jsonBuffer_.open(QIODevice::ReadOnly);
    QNetworkRequest request = Request(path, "application/json", true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, jsonBody_.size());
    *reply = put ? manager_->put(request, &jsonBuffer_) : manager_->post(request, &jsonBuffer_);
    LimitAnswerSize(*reply);
}

void uploadDIRA::PostFileMetadata()
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), fileName_);
    body.insert(QStringLiteral("uploadStatus"), QStringLiteral("new"));
    body.insert(QStringLiteral("description"), description_);
    body.insert(QStringLiteral("remark"), remark_);
    // JSON numbers are doubles here, which hold whole sizes exactly up to 2^53 bytes.
    body.insert(QStringLiteral("fileSize"), double(QFileInfo(transferPath_).size()));
    body.insert(QStringLiteral("author"), author_);
    body.insert(QStringLiteral("userCreationTime"), creationTime_);
    body.insert(QStringLiteral("addedTime"), UtcStamp(QDateTime::currentDateTimeUtc()));
    PostJson(&fileReply_,
             QStringLiteral("boxes/") + UrlPart(boxId_) + QStringLiteral("/files"),
             body,
             false);
    ui->status->setText(tr("Send file metadata..."));
}

void uploadDIRA::SendNextChunk()
{
    // The file is opened once and stays open for all chunks; its read position is the only record
    // of where the next chunk begins.
    if (!transferFile_.open(QIODevice::ReadOnly)) {
        ui->Send->setEnabled(true);
        phase_ = 0;
        return;
    }
    phase_ = 2;
    ui->Stop->setEnabled(true);
    PaintPending();
    ui->status->setText(tr("Connecting"));
    const qint64 size = transferFile_.size();
    // The bar takes int values, so large sizes are shifted down. progressCallback must use the
    // same shift, or the bar would not match its range.
    ui->progressBar->setRange(0, int(size >> ProgressShift(size)));
    // A "Content-Range" numbers the chunks only when there is more than one.
    chunkNumber_ = 0;
    // Rounded up: 2500000 bytes give (2500000 + 1048575) / 1048576 = 3 chunks. A file of exactly
    // 1048576 bytes gives 0, which means a single post without the header.
    chunkCount_ = size > kDiraChunkBytes ? int((size + kDiraChunkBytes - 1) / kDiraChunkBytes) : 0;
    PostChunk();
    ui->status->setText(tr("Uploading"));
    progressTimer_.start();
}

void uploadDIRA::PostChunk()
{
    // The last chunk is the rest: of 2500000 bytes, 402848 remain after two full chunks. An empty
    // file gives one post of 0 bytes.
    const qint64 bytes = qMin(kDiraChunkBytes, transferFile_.size() - transferFile_.pos());
    chunkRequest_ = Request(QStringLiteral("boxes/") + UrlPart(boxId_) + QStringLiteral("/files/") +
                                UrlPart(fileId_),
                            "application/octet-stream",
                            true);
    // The device handed over is the whole open file, so the length has to be stated for this chunk
    // alone.
    chunkRequest_.setHeader(QNetworkRequest::ContentLengthHeader, bytes);
    // The header holds the chunk's number from 0 and the count, not byte positions: "0/3", "1/3",
    // "2/3".
    if (chunkCount_ > 0)
        chunkRequest_.setRawHeader(
            "Content-Range", QString::asprintf("%d/%d", chunkNumber_, chunkCount_).toLatin1());
    chunkReply_ = manager_->post(chunkRequest_, &transferFile_);
    LimitAnswerSize(chunkReply_);
}

// A PUT on the box made by CreateBox, turning its status from "new" to "uploaded". It needs only
// the title and the box id, so the transfer file may be gone by the time it is answered.
void uploadDIRA::FinishBox()
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), title_);
    body.insert(QStringLiteral("uploadStatus"), QStringLiteral("uploaded"));
    PostJson(&finishReply_, QStringLiteral("boxes/") + UrlPart(boxId_), body, true);
    ui->status->setText(tr("Finishing upload..."));
}

void uploadDIRA::progressCallback()
{
    // The position shows what has been read for sending, not what the service has confirmed.
    if (transferFile_.isOpen())
        ui->progressBar->setValue(int(transferFile_.pos() >> ProgressShift(transferFile_.size())));
}

// Nothing is tidied up here: an aborted reply finishes with an error, and replyFinished then
// resets the form and the phase as for a network failure.
void uploadDIRA::on_Stop_clicked()
{
    if (chunkReply_ != nullptr)
        chunkReply_->abort();
    if (fileReply_ != nullptr)
        fileReply_->abort();
}

// The common end when the box or the file announcement fails. The given text is used when the
// service did answer but without a usable id.
void uploadDIRA::EndBeforeChunks(QNetworkReply* reply, const QString& text)
{
    // An answer cut off for its size is a failed answer, not a network failure.
    const bool network =
        reply->error() != QNetworkReply::NoError && !reply->property("answerTooLarge").toBool();
    ui->status->setText(network ? NetworkFailure(tr("Error at upload:%1, status:%2"), reply)
                                : text);
    jsonBuffer_.close();
    ui->Stop->setEnabled(false);
    ui->Send->setEnabled(true);
    phase_ = 0;
}

// ---- Answers

void uploadDIRA::replyFinished(QNetworkReply* reply)
{
    QByteArray body;
    const bool ok = ReadAnswer(reply, &body);
    // Only a JSON string counts as an id: {"id": 17} gives an empty text and so ends the send like
    // a missing one.
    const auto id = [&] {
        return ok ? AnswerObject(body).value(QLatin1String("id")).toString() : QString();
    };
    const auto resultTrue = [&] {
        // Only the JSON value true passes; "true" as a string or the number 1 is a failure.
        return ok && AnswerObject(body).value(QLatin1String("result")) == QJsonValue(true);
    };
    if (reply == loginReply_) {
        loginReply_ = nullptr;
        const QString session = ok ? XmlElementText(body, QStringLiteral("Id")) : QString();
        // Success is judged by the "Id" element, not by the HTTP status alone. On failure an older
        // session_ stays as it was.
        if (session.isEmpty()) {
            ui->status->setText(tr("Can not log in"));
        } else {
            session_ = session;
            validUntil_ = XmlElementText(body, QStringLiteral("ValidUntil"));
            // A log-in can be answered while a send is running, and Send must not come back then.
            ui->Send->setEnabled(phase_ == 0 && !ui->filename->text().isEmpty());
            boxListReply_ = manager_->get(Request(
                QStringLiteral("Definitions/") + UrlPart(session_) + QStringLiteral("/?field=box"),
                "application/xml",
                false));
            LimitAnswerSize(boxListReply_);
            versionReply_ =
                manager_->get(Request(QStringLiteral("Version"), "application/xml", true));
            LimitAnswerSize(versionReply_);
            destinationsReply_ =
                manager_->get(Request(QStringLiteral("destinations"), "application/json", true));
            LimitAnswerSize(destinationsReply_);
        }
    } else if (reply == boxListReply_) {
        boxListReply_ = nullptr;
        QStringList boxes;
        if (ok && XmlElementTexts(body, QStringLiteral("string"), &boxes)) {
            ui->box->clear();
            ui->box->addItems(boxes);
            // A stored box that is no longer listed gives -1, so nothing is selected instead of a
            // wrong box.
            ui->box->setCurrentIndex(
                ui->box->findText(box_, Qt::MatchExactly | Qt::MatchCaseSensitive));
        }
    } else if (reply == versionReply_) {
        versionReply_ = nullptr;
        const QString version =
            ok ? XmlElementText(body, QStringLiteral("VersionString")) : QString();
        if (!version.isEmpty())
            ui->version->setText(QStringLiteral("AFT:") + version);
    } else if (reply == destinationsReply_) {
        destinationsReply_ = nullptr;
        if (reply->error() != QNetworkReply::NoError) {
            ui->status->setText(
                tr("Error at getting destinations:%1, status:%2")
                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                    .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
        } else {
            // An answer that arrived but can't be used becomes an empty document, which empties
            // the list and keeps the status.
            FillDestinations(ok ? ParseJsonText(body) : QJsonDocument());
        }
    } else if (reply == historyReply_) {
        historyReply_ = nullptr;
        unsetCursor();
        if (reply->error() != QNetworkReply::NoError) {
            ui->status->setText(NetworkFailure(tr("Error at history:%1, status:%2"), reply));
        } else if (ok && AnswerObject(body).value(QLatin1String("boxes")).isArray()) {
            ui->history->clear();
            const QLocale locale = QLocale::system();
            for (const QJsonValue& value :
                 AnswerObject(body).value(QLatin1String("boxes")).toArray()) {
                const QJsonObject box = value.toObject().value(QLatin1String("box")).toObject();
                // The "Z" is matched as a plain letter, so the time is first read as local time
                // and then relabelled as UTC without a shift. "10:00:00.000Z" is thus shown as
                // 12:00 in a zone two hours ahead. A time without milliseconds doesn't fit the
                // pattern and leaves the cell empty.
                QDateTime when = QDateTime::fromString(
                    box.value(QLatin1String("userLastModificationTime")).toString(),
                    QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ"));
                when.setTimeSpec(Qt::UTC);
                new QTreeWidgetItem(ui->history,
                                    {box.value(QLatin1String("name")).toString(),
                                     when.isValid()
                                         ? locale.toString(when.toLocalTime(), QLocale::ShortFormat)
                                         : QString(),
                                     box.value(QLatin1String("uploadStatus")).toString()});
            }
            ui->history->resizeColumnToContents(0);
            ui->history->resizeColumnToContents(1);
        }
    } else if (reply == boxReply_) {
        boxReply_ = nullptr;
        boxId_ = id();
        if (boxId_.isEmpty())
            EndBeforeChunks(reply, tr("Error at creating box"));
        else
            PostFileMetadata();
    } else if (reply == fileReply_) {
        fileReply_ = nullptr;
        fileId_ = id();
        if (fileId_.isEmpty())
            EndBeforeChunks(reply, tr("Error at post file metadata"));
        else
            SendNextChunk();
    } else if (reply == chunkReply_) {
        chunkReply_ = nullptr;
        bool failed = true;
        if (reply->error() != QNetworkReply::NoError) {
            ui->status->setText(NetworkFailure(tr("Error at upload:%1, status:%2"), reply));
        } else if (!resultTrue()) {
            ui->status->setText(tr("Error at uploading"));
        } else if (transferFile_.pos() < transferFile_.size()) {
            // The upload goes on, so this branch leaves early: the shared end below would stop the
            // timer and remove the file that is still being read. It therefore has to delete the
            // reply itself.
            ++chunkNumber_;
            PostChunk();
            reply->deleteLater();
            return;
        } else {
            failed = false;
            // The timer may have fired last before the final bytes were read, so the bar is filled
            // by hand.
            ui->progressBar->setValue(ui->progressBar->maximum());
            FinishBox();
        }
        // Reached after a failure and after the last chunk alike, as the file is no longer needed
        // in either case. The buttons change here only on failure; after a success they wait for
        // the answer to FinishBox.
        progressTimer_.stop();
        phase_ = 0;
        RemoveTransferFile();
        if (failed) {
            ui->Stop->setEnabled(false);
            ui->Send->setEnabled(true);
        }
    } else if (reply == finishReply_) {
        finishReply_ = nullptr;
        if (reply->error() != QNetworkReply::NoError)
            ui->status->setText(NetworkFailure(tr("Error at upload:%1, status:%2"), reply));
        else if (!resultTrue())
            ui->status->setText(tr("Error at finishing box"));
        else
            ui->status->setText(tr("Ready !"));
        // The answer is in, so the request body is no longer read and the buffer can be closed.
        jsonBuffer_.close();
        ui->Stop->setEnabled(false);
        ui->Send->setEnabled(true);
    }
    reply->deleteLater();
}
