// The newsroom mailbox dialog: form, settings, pick lists, the render, the transaction, the
// chunks and the registration. GUI thread only.
#include "uploadaft.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTreeWidgetItem>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "newsroomnet.h"
#include "ui_uploadaft.h"

namespace {

// A file goes up in pieces of this size, one POST each. A 40000-byte file is sent as 16384, 16384
// and 7232 bytes at the offsets 0, 16384 and 32768.
constexpr qint64 kChunkBytes = 16384;

// The combo whose entry text equals value (exact) is selected, else entry 0.
void SelectText(QComboBox* combo, const QString& value)
{
    // findText gives -1 for a text the list does not have. Index -1 is passed on only for an empty
    // combo, so a filled one never ends up without a selection.
    const int index = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
}

}  // namespace

uploadAFT::uploadAFT(const QString& baseUrl,
                     UploadTransferFolder* folder,
                     QObject* credentials,
                     QSettings* settings,
                     QWidget* parent)
    : NewsroomDialog(baseUrl, folder, settings, parent), ui(new Ui::uploadAFT)
{
    // Must run first: the widgets handed to SetUpForm and filled below exist only after it.
    ui->setupUi(this);
    SetUpForm(ui->version, ui->codec, ui->Stop, ui->targets);
    connect(manager_, &QNetworkAccessManager::sslErrors, this, &uploadAFT::sslErrors);
    ConnectCredentials(credentials, SLOT(GetUploadCredentials(QString*, QString*)));
    // The values SaveSettings writes.
    RestoreFormat(QStringLiteral("Upload/"));
    replicationTargets_ = Stored("Upload/replicatortargets", QString()).toString();
    language_ = Stored("Upload/language", QString()).toString();
    priority_ = Stored("Upload/priority", QString()).toString();
    department_ = Stored("Upload/department", QString()).toString();
    editor_ = Stored("Upload/editor", QString()).toString();
    owner_ = Stored("Upload/owner", QString()).toString();
    table_ = Stored("Upload/table", QString()).toString();
    type_ = Stored("Upload/type", QString()).toString();
    theme_ = Stored("Upload/theme", QString()).toString();
    city_ = Stored("Upload/city", QString()).toString();
    source_ = Stored("Upload/source", QString()).toString();
    informat_ = Stored("Upload/informat", QString()).toString();
    comment_ = Stored("Upload/description", QString()).toString();
    vsat_ = Stored("Upload/vsat", false).toBool();
    // The form shows the restored values at once (the show handling shows them again).
    ShowFormat(ui);
    ui->source->setText(source_);
    ui->city->setText(city_);
    ui->informat->setText(informat_);
    ui->editor->setText(editor_);
    ui->owner->setText(owner_);
    ui->comment->setPlainText(comment_);
    ui->vsat->setChecked(vsat_);
    const bool bwf = bwf_;
    // on_bwf_toggled returns at once when the value is unchanged, so bwf_ is flipped first to
    // force the comment field's visibility to be set. With true stored, bwf_ becomes false, then
    // the call sets it back to true and shows the field.
    bwf_ = !bwf;
    on_bwf_toggled(bwf);
    ui->bwf->setChecked(bwf_);
    // Index -1 keeps the restored codec, fills its bitrate list and drops BWF when the codec is
    // not Layer II.
    on_codec_activated(-1);
    UpdateSend();
}

uploadAFT::~uploadAFT()
{
    // Frees only the struct of widget pointers; the widgets are children of the dialog and go with
    // it.
    delete ui;
}

void uploadAFT::Retranslate()
{
    // retranslateUi writes the form's own texts over everything, so the current status is kept and
    // put back afterwards.
    const QString status = ui->status->text();
    ui->retranslateUi(this);
    ui->status->setText(status);
    ui->version->setText(QString());
}

void uploadAFT::UpdateSend()
{
    // Stop's enabled state doubles as the mark of a running send. Code that changes it must do so
    // before calling UpdateSend, or Send shows the former state.
    ui->Send->setEnabled(!ui->Stop->isEnabled());
}

// ---- Showing, log-in, pick lists

void uploadAFT::ShowHandling()
{
    // While a send runs the fields keep what the user typed; the members are shown only in phase
    // 0.
    if (phase_ == 0) {
        ui->filename->setText(fileName_);
        ui->informat->setText(informat_);
        ui->source->setText(source_);
    }
    UpdateSend();
    // A session whose validity has passed (or is unknown) is renewed.
    const QDateTime valid = QDateTime::fromString(validUntil_, Qt::ISODate);
    // The date is compared only if it parses. A session with a non-empty but unreadable validity
    // is therefore kept and not renewed on every show.
    if (validUntil_.isEmpty() || session_.isEmpty() ||
        (valid.isValid() && valid < QDateTime::currentDateTime()))
        LogIn();
}

void uploadAFT::LogIn()
{
    // One log-in at a time: the pointer stays set until replyFinished has taken the answer, so
    // repeated show events do not start more.
    if (loginReply_ != nullptr)
        return;
    const QString credentials = AskCredentials();
    // Only this log-in's TLS errors are shown when it fails.
    sslErrorText_.clear();
    // replyFinished resets the cursor, whether the log-in succeeded or not.
    setCursor(Qt::WaitCursor);
    QNetworkRequest request = NewsroomRequest(baseUrl_, QStringLiteral("Login"));
    request.setRawHeader("Authorization", BasicAuthorization(credentials));
    loginReply_ = manager_->get(request);
    LimitAnswerSize(loginReply_);
}

// The caller must store the returned reply in the matching member. replyFinished tells the answers
// apart by comparing pointers, and a reply it does not recognise is deleted without its content
// being used.
QNetworkReply* uploadAFT::Get(const QString& path)
{
    QNetworkReply* reply = manager_->get(NewsroomRequest(baseUrl_, path));
    LimitAnswerSize(reply);
    return reply;
}

void uploadAFT::reLogIn()
{
    // An empty validity is enough for ShowHandling to log in, even if the present session has not
    // run out.
    validUntil_.clear();
    ShowHandling();
}

void uploadAFT::updateWithJSON(QJsonObject object)
{
    if (object.isEmpty())
        return;
    // The fields the remote configuration hands over, where the object has them.
    const auto take = [&object](const char* key, QString* member) {
        // A key that is absent leaves its member alone, while a value that is not a string sets it
        // to empty. An object with just "aft_lang": "de" changes language_ and none of the other
        // four.
        const auto it = object.constFind(QLatin1String(key));
        if (it != object.constEnd())
            *member = it.value().toString();
    };
    take("aft_dst_tab", &table_);
    take("aft_informat", &informat_);
    take("aft_lang", &language_);
    take("aft_src", &source_);
    take("aft_dst_rpl", &replicationTargets_);
    ui->informat->setText(informat_);
    ui->source->setText(source_);
    // This takes effect at once only if the lists are already filled; FillPickList selects by the
    // same members when entries arrive later.
    SelectText(ui->language, language_);
    SelectText(ui->tables, table_);
    Store("Upload/language", language_);
    Store("Upload/table", table_);
    Store("Upload/source", source_);
    Store("Upload/informat", informat_);
    Store("Upload/replicatortargets", replicationTargets_);
    // Send follows the form; the cleared validity makes the show handling log in again.
    UpdateSend();
    validUntil_.clear();
    ShowHandling();
}

// Asks for one list. The answer does not say which field it belongs to, so pendingPickList_
// remembers it; this works because the next list is requested only after the previous answer. A
// second request in parallel would overwrite the name.
void uploadAFT::RequestDefinitions(const QString& field, const QString& selector)
{
    QString path = QStringLiteral("Definitions/") + UrlPart(session_) + QStringLiteral("/?field=") +
                   UrlPart(field);
    if (!selector.isEmpty())
        path += QStringLiteral("&selektor=") + UrlPart(selector);
    pendingPickList_ = field;
    pickListReply_ = Get(path);
}

// Handles one list and requests the next, so a log-in that asks for Table leads through Type,
// Theme, Priority, Language, Department and Replicator to ReplicationTargets. replyFinished calls
// this only for a readable answer, so a failed one ends the chain and the later lists stay as they
// were.
void uploadAFT::FillPickList(const QString& field, const QStringList& entries)
{
    struct Link {
        const char* field;
        QComboBox* combo;
        QString* choice;
        const char* next;
    };
    // Each row gives the field name, its combo, the member with the remembered choice and the
    // field to request next. The next names link the rows, so a new list must be hooked into that
    // sequence as well.
    const Link chain[] = {
        {"Table", ui->tables, &table_, "Type"},
        {"Type", ui->types, &type_, "Theme"},
        {"Theme", ui->themes, &theme_, "Priority"},
        {"Priority", ui->priority, &priority_, "Language"},
        {"Language", ui->language, &language_, "Department"},
        {"Department", ui->department, &department_, "Replicator"},
    };
    for (const Link& link : chain) {
        if (field != QLatin1String(link.field))
            continue;
        // Refilling does not touch the member behind choice, so the remembered entry can be
        // selected again, or entry 0 if the server no longer offers it.
        link.combo->clear();
        link.combo->addItems(entries);
        SelectText(link.combo, *link.choice);
        RequestDefinitions(QLatin1String(link.next), QString());
        return;
    }
    // The replicator has no widget. The last entry is taken, used as the selector for the targets
    // and later written into the UploadData document; an empty list keeps the former value.
    if (field == QLatin1String("Replicator")) {
        if (!entries.isEmpty())
            replicator_ = entries.last();
        RequestDefinitions(QStringLiteral("ReplicationTargets"), replicator_);
    } else if (field == QLatin1String("ReplicationTargets")) {
        FillTargets(entries);
    }
}

void uploadAFT::FillTargets(const QStringList& entries)
{
    // The choice is stored as names joined by semicolons. With "A;B" stored and the entries A, B
    // and C, the rows A and B become selected; a stored name that is not offered gets no row.
    const QStringList stored = replicationTargets_.split(QLatin1Char(';'));
    ui->targets->clear();
    for (const QString& entry : entries) {
        // Constructing the item with the tree as parent appends it and makes the tree its owner.
        auto* row = new QTreeWidgetItem(ui->targets, {entry});
        row->setSelected(stored.contains(entry, Qt::CaseSensitive));
    }
    FitListWidth(ui->targets);
}

QString uploadAFT::SelectedTargets() const
{
    return SelectedRows(ui->targets);
}

void uploadAFT::RequestHistory()
{
    ui->history->clear();
    // This row is a placeholder: replyFinished replaces it once a history answer has been parsed
    // without error.
    new QTreeWidgetItem(ui->history, {tr("Getting history...")});
    // Without a session there is no request and so no answer that would reset the cursor, which is
    // why the other branch does it here.
    if (!session_.isEmpty())
        historyReply_ = Get(QStringLiteral("History/") + UrlPart(session_));
    else
        unsetCursor();
}

void uploadAFT::sslErrors(QNetworkReply*, const QList<QSslError>& errors)
{
    // The errors are only collected, not ignored, so Qt fails the request. Each becomes a line of
    // number, comma and text, which replyFinished shows when the log-in ends in a handshake error.
    for (const QSslError& error : errors)
        sslErrorText_ += QString::number(int(error.error())) + QLatin1Char(',') +
                         error.errorString() + QLatin1Char('\n');
}

// ---- Material, codec, form

void uploadAFT::init(QString path)
{
    // Refused during a send, because the render and the UploadData document use the material and
    // the values set here.
    if (phase_ != 0 || path.isEmpty())
        return;
    // The material, and its base name as the file name.
    const QFileInfo info = TakeMaterial(path);
    ui->filename->setText(fileName_);
    UpdateSend();
    dateOfRecording_ = RecordingTime(info).toString(QStringLiteral("yyyy-MM-dd HH:mm.ss"));
    // [ms] the length of the material at its first item's rate.
    const int rate = material_.itemCount() > 0 ? material_.items()[0].sampleRate : 0;
    // 441000 frames at 44100 Hz give 10000. The cast comes before the multiplication because a
    // 32-bit product would overflow beyond 2147483 frames, less than 45 seconds at 48000 Hz. No
    // items or a rate of 0 give "0".
    duration_ = QString::number(rate > 0 ? qint64(material_.totalFrames()) * 1000 / rate : 0);
    on_codec_activated(-1);
    ui->status->setText(tr("File loaded"));
    // SendFirstChunk sets the range from the file size, so a former send's range is replaced here.
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
}

// The codec numbers are 3 for AAC-HE, 0 for Layer II and 10 for linear PCM, the same as in
// SaveSettings. The combo indexes 0, 1 and 2 map to 3, 0 and 10.
void uploadAFT::on_codec_activated(int index)
{
    // The chosen codec; index -1 (no choice) keeps a stored AAC-HE or Layer II and makes
    // anything else linear PCM.
    if (index == 0)
        codec_ = 3;
    else if (index == 2)
        codec_ = 10;
    else if (index > 0)
        codec_ = 0;
    else if (codec_ != 3 && codec_ != 0)
        codec_ = 10;
    // BWF is Layer II in a Broadcast Wave file; the renderer makes no PCM one.
    if (codec_ != 0)
        on_bwf_toggled(false);
    // bwf_ is settled before the check box is set, so a toggled signal from setChecked finds no
    // change and on_bwf_toggled returns at once.
    ui->bwf->setChecked(bwf_);
    ui->bwf->setVisible(codec_ == 0);
    FillBitrates(ui->bitrate);
}

void uploadAFT::on_bwf_toggled(bool checked)
{
    if (checked == bwf_)
        return;
    bwf_ = checked;
    // Only the visibility follows BWF. SaveSettings reads the comment even while it is hidden, and
    // the UploadData document carries it for every codec.
    ui->comment->setVisible(checked);
    ui->comment_label->setVisible(checked);
}

void uploadAFT::on_bitrate_activated(const QString& text)
{
    // The entry text is the number itself, and SaveSettings reads it the same way; a text that is
    // no number would give 0.
    bitrate_ = text.toInt();
}

void uploadAFT::on_filename_clicked()
{
    emit ChooseNewFile();
}

// This slot and those below only refresh Send. The chosen texts reach the members in SaveSettings,
// which both ways of sending call before the transaction.
void uploadAFT::on_tables_activated(int)
{
    UpdateSend();
}
void uploadAFT::on_types_activated(int)
{
    UpdateSend();
}
void uploadAFT::on_themes_activated(int)
{
    UpdateSend();
}
void uploadAFT::on_department_activated(int)
{
    UpdateSend();
}
void uploadAFT::on_language_activated(int)
{
    UpdateSend();
}
void uploadAFT::on_priority_activated(int)
{
    UpdateSend();
}
void uploadAFT::on_title_editingFinished()
{
    UpdateSend();
}
void uploadAFT::on_source_editingFinished()
{
    UpdateSend();
}
void uploadAFT::on_city_editingFinished()
{
    UpdateSend();
}
void uploadAFT::on_informat_editingFinished()
{
    UpdateSend();
}
void uploadAFT::on_filename_editingFinished()
{
    UpdateSend();
}

void uploadAFT::SaveSettings()
{
    // The form into the members, the codec by its entry text.
    fileName_ = ui->filename->text();
    comment_ = ui->comment->toPlainText();
    bwf_ = ui->bwf->isChecked();
    const QString codec = ui->codec->currentText();
    // Any text other than the two named ones, an empty one included, counts as linear PCM.
    codec_ = codec == QLatin1String("AAC-HE") ? 3 : codec == QLatin1String("MP2") ? 0 : 10;
    bitrate_ = ui->bitrate->currentText().toInt();
    table_ = ui->tables->currentText();
    type_ = ui->types->currentText();
    theme_ = ui->themes->currentText();
    title_ = ui->title->text();
    city_ = ui->city->text();
    source_ = ui->source->text();
    informat_ = ui->informat->text();
    vsat_ = ui->vsat->isChecked();
    language_ = ui->language->currentText();
    priority_ = ui->priority->currentText();
    department_ = ui->department->currentText();
    editor_ = ui->editor->text();
    owner_ = ui->owner->text();
    // The BWF texts of the program's options.
    reporter_ = Stored("Options/Reporter", QString()).toString();
    organisation_ = Stored("Options/Organisation", QString()).toString();
    // Rows not yet listed keep the stored choice.
    if (ui->targets->topLevelItemCount() > 0)
        replicationTargets_ = SelectedTargets();
    // The prefix here and the keys below must stay the same as those the constructor reads, or a
    // value is lost at the next start. The comment is kept under the description key in both
    // places.
    StoreFormat(QStringLiteral("Upload/"));
    Store("Upload/replicatortargets", replicationTargets_);
    Store("Upload/language", language_);
    Store("Upload/priority", priority_);
    Store("Upload/department", department_);
    Store("Upload/editor", editor_);
    Store("Upload/owner", owner_);
    Store("Upload/table", table_);
    Store("Upload/type", type_);
    Store("Upload/theme", theme_);
    Store("Upload/city", city_);
    Store("Upload/source", source_);
    Store("Upload/informat", informat_);
    Store("Upload/description", comment_);
    Store("Upload/vsat", vsat_);
}

// ---- Sending

void uploadAFT::on_Send_clicked()
{
    // The form shows the send (Stop enabled) before the settings are written and the render
    // blocks.
    if (!BeginSend())
        return;
    ui->progressBar->setValue(0);
    ui->Stop->setEnabled(true);
    UpdateSend();
    PaintPending();
    // Fills the members that the render, the remote file name and the UploadData document are made
    // from, so it has to come before all of them.
    SaveSettings();
    // The BWF texts of the program's options.
    country_ = Stored("Options/Country", QString()).toString();
    reporter_ = Stored("Options/Reporter", QString()).toString();
    organisation_ = Stored("Options/Organisation", QString()).toString();
    // The render into the transfer folder; Stop ends it.
    UploadRenderHooks hooks;
    // The extension is known only once the render starts. "news" with ".wav" gives "news.wav", the
    // name later sent with each chunk and in the UploadData document.
    hooks.started = [this](const QString& extension) {
        remoteFileName_ = fileName_ + extension;
        ui->status->setText(tr("Creating the file: ") + remoteFileName_);
    };
    // The render blocks this function, so a Stop click handled meanwhile can only leave a mark:
    // on_Stop_clicked turns phase_ from 1 to 0, and the render learns of it here.
    hooks.stopRequested = [this] { return phase_ != 1; };
    QString path;
    const int status =
        Render(hooks, reporter_, comment_, country_, organisation_, ui->progressBar, &path);
    if (status == kUploadRenderStopped) {
        // No removal is asked for here or in the next case, because transferFile_ does not name
        // the new file until the render has succeeded.
        EndWithStatus(tr("Stopped"), false);
        return;
    }
    if (status != kUploadRenderDone) {
        EndWithStatus(tr("Can not create the file to transfer"), false);
        return;
    }
    transferFile_.setFileName(path);
    StartTransaction();
}

// Sends an existing file without a render. It takes the place of the transfer file, so
// RemoveTransferFile is called for it when the upload ends; pass only a file that may go.
void uploadAFT::SendPreparedFile(const QString& path)
{
    if (!BeginSend())
        return;
    ui->Stop->setEnabled(true);
    UpdateSend();
    SaveSettings();
    // The remote name comes from the path and not from the form: "/tmp/news.mp2" is sent as
    // "news.mp2".
    remoteFileName_ = QFileInfo(path).fileName();
    transferFile_.setFileName(path);
    StartTransaction();
}

void uploadAFT::StartTransaction()
{
    // Without a session nothing can be sent: the attempt ends here.
    if (session_.isEmpty()) {
        EndWithStatus(tr("Can not log in"), true);
        return;
    }
    // phase_ is still 1 while this answer is awaited. A Stop click then only sets it to 0, and
    // replyFinished ends the attempt when the answer arrives.
    transactionReply_ = Get(QStringLiteral("Transaction/") + UrlPart(session_));
}

// Common end of a send, good or bad. Stop is disabled before UpdateSend because Send's state is
// derived from it. Pass true for removeFile once transferFile_ names a file that is still to be
// removed.
void uploadAFT::EndWithStatus(const QString& status, bool removeFile)
{
    ui->status->setText(status);
    ui->Stop->setEnabled(false);
    UpdateSend();
    phase_ = 0;
    if (removeFile)
        RemoveTransferFile();
}

void uploadAFT::SendFirstChunk()
{
    // On failure phase_ goes to 0 and no message is set here; replyFinished sees that it is not 2,
    // reports the end and removes the file.
    if (!transferFile_.open(QIODevice::ReadOnly)) {
        UpdateSend();
        phase_ = 0;
        return;
    }
    phase_ = 2;
    ui->Stop->setEnabled(true);
    UpdateSend();
    PaintPending();
    if (phase_ != 2)
        return;  // stopped meanwhile
    ui->status->setText(tr("Connecting"));
    // The bar takes an int, so sizes are shifted down to fit: with a shift of 1, 3000000000 bytes
    // become 1500000000. replyFinished must use the same shift for the values.
    ui->progressBar->setRange(0, int(transferFile_.size() >> ProgressShift(transferFile_.size())));
    PostChunk();
    ui->status->setText(tr("Uploading"));
}

// Posts the next piece of the open transfer file. The file's read position is the only record of
// how far the upload has come: the offset is taken from it, the post reads on from it, and
// replyFinished checks it to decide whether another piece follows.
void uploadAFT::PostChunk()
{
    const qint64 offset = transferFile_.pos();
    const qint64 bytes = qMin(kChunkBytes, transferFile_.size() - offset);
    chunkRequest_ = NewsroomRequest(baseUrl_,
                                    QStringLiteral("Upload/") + UrlPart(session_) +
                                        QLatin1Char('/') + UrlPart(transaction_),
                                    "application/octet-stream");
    // The device handed to post holds the whole rest of the file; this length limits the request
    // to one piece.
    chunkRequest_.setHeader(QNetworkRequest::ContentLengthHeader, bytes);
    chunkRequest_.setRawHeader("mbFilename", remoteFileName_.toUtf8());
    chunkRequest_.setRawHeader("mbOffset", QByteArray::number(offset));
    // The piece at offset 0 is sent with mode 0, each later one with mode 1.
    chunkRequest_.setRawHeader("mbMode", offset == 0 ? "0" : "1");
    // The post reads from the file after this function has returned, so transferFile_ must stay
    // open and in place until the answer is there.
    chunkReply_ = manager_->post(chunkRequest_, &transferFile_);
    LimitAnswerSize(chunkReply_);
}

// Phase 1 covers the render and the wait for the transaction, where clearing phase_ is enough.
// Later a request is under way; aborting it makes it finish with an error, and replyFinished then
// does the cleaning up.
void uploadAFT::on_Stop_clicked()
{
    if (phase_ == 1)
        phase_ = 0;
    if (chunkReply_ != nullptr)
        chunkReply_->abort();
    if (registrationReply_ != nullptr)
        registrationReply_->abort();
}

// ---- The UploadData document

QByteArray uploadAFT::UploadDataDocument()
{
    // Builds one UploadData element with the transaction id and an Items list, in which each field
    // is a MetadataItem with a Name and a Value. Most values come from the members SaveSettings
    // filled.
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(false);
    xml.writeStartElement(QStringLiteral("UploadData"));
    xml.writeAttribute(QStringLiteral("xmlns"),
                       XmlSafe(Stored("Upload/xmlns", QString()).toString()));
    xml.writeTextElement(QStringLiteral("TransactionId"), XmlSafe(transaction_));
    xml.writeStartElement(QStringLiteral("Items"));
    const auto item = [&xml](const char* name, const QString& value) {
        xml.writeStartElement(QStringLiteral("MetadataItem"));
        xml.writeTextElement(QStringLiteral("Name"), QLatin1String(name));
        xml.writeTextElement(QStringLiteral("Value"), XmlSafe(value));
        xml.writeEndElement();
    };
    // An empty title falls back to the remote name without its last suffix: "news.part1.mp2" gives
    // "news.part1".
    const QString title = title_.isEmpty() ? QFileInfo(remoteFileName_).completeBaseName() : title_;
    item("Title", title);
    item("Author", reporter_);
    item("Filename", remoteFileName_);
    item("Table", table_);
    item("Theme", theme_);
    item("Type", type_);
    // The Id item carries the organisation from the program's options, not an id of the upload.
    item("Id", organisation_);
    item("Comment", comment_);
    item("PlaceOfRecording", city_);
    item("Source", source_);
    item("Informat", informat_);
    item("Owner", owner_);
    item("Editor", editor_);
    item("Department", department_);
    item("Language", language_);
    item("Priority", priority_);
    item("DateOfRecording", dateOfRecording_);
    item("Duration", duration_);
    item("VSAT", vsat_ ? QStringLiteral("1") : QStringLiteral("0"));
    item("Replicator", replicator_);
    item("Class", QStringLiteral("AUDIO"));
    // Read from the rows as they are selected now, not from the stored choice. With nothing
    // selected the item is left out altogether.
    const QString targets = SelectedTargets();
    if (!targets.isEmpty())
        item("ReplicationTargets", targets);
    xml.writeEndElement();
    xml.writeEndElement();
    return body;
}

void uploadAFT::UploadDataXml()
{
    phase_ = 3;
    registrationBody_ = UploadDataDocument();
    // QBuffer ignores setData while it is open, so it is closed first. Buffer and body are members
    // because the post reads them after this function has returned.
    registrationBuffer_.close();
    registrationBuffer_.setData(registrationBody_);
    registrationBuffer_.open(QIODevice::ReadOnly);
    // The path is the one StartTransaction fetches with GET; here the document is posted to it.
    QNetworkRequest request =
        NewsroomRequest(baseUrl_, QStringLiteral("Transaction/") + UrlPart(session_));
    request.setHeader(QNetworkRequest::ContentLengthHeader, registrationBody_.size());
    request.setRawHeader("Accept", "application/xml");
    registrationReply_ = manager_->post(request, &registrationBuffer_);
    LimitAnswerSize(registrationReply_);
}

// ---- Answers

void uploadAFT::replyFinished(QNetworkReply* reply)
{
    QByteArray body;
    // Every answer is read here and then matched by pointer. Each branch clears its pointer first,
    // so Stop cannot abort a finished reply and a follow-up request can use the same member.
    const bool ok = ReadAnswer(reply, &body);
    if (reply == loginReply_) {
        loginReply_ = nullptr;
        unsetCursor();
        // Checked before the general failure, since only this case has the collected certificate
        // errors to show.
        if (reply->error() == QNetworkReply::SslHandshakeFailedError) {
            ui->status->setText(tr("SSL certificate error:\n%1").arg(sslErrorText_));
        } else if (!ok || XmlElementText(body, QStringLiteral("Id")).isEmpty()) {
            ui->status->setText(tr("Can not log in"));
        } else {
            // Only a log-in with a non-empty Id gets here; a failed one leaves the former session
            // and validity untouched.
            session_ = XmlElementText(body, QStringLiteral("Id"));
            validUntil_ = XmlElementText(body, QStringLiteral("ValidUntil"));
            UpdateSend();
            // Starts the chain of pick lists. The version request runs beside it, which is
            // possible because it has its own reply pointer.
            RequestDefinitions(QStringLiteral("Table"), QString());
            versionReply_ = Get(QStringLiteral("Version"));
            ui->status->setText(tr("Logged in"));
        }
    } else if (reply == versionReply_) {
        versionReply_ = nullptr;  // read and not used
    } else if (reply == pickListReply_) {
        pickListReply_ = nullptr;
        QStringList entries;
        if (ok && XmlElementTexts(body, QStringLiteral("string"), &entries))
            FillPickList(pendingPickList_, entries);
    } else if (reply == historyReply_) {
        historyReply_ = nullptr;
        unsetCursor();
        if (ok) {
            QXmlStreamReader xml(body);
            // The rows are gathered first and shown only if the whole document parsed, so a
            // truncated answer does not leave half a list.
            QList<QStringList> rows;
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement ||
                    xml.name() != QLatin1String("UploadHistory"))
                    continue;
                QString title, date, status;
                bool children = false;
                // Reads the children of one entry in whatever order they come; readElementText
                // consumes each up to its end tag, so the loop stops at the end of the entry.
                while (xml.readNextStartElement()) {
                    children = true;
                    const QString name = xml.name().toString();
                    const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                    if (name == QLatin1String("Title"))
                        title = text;
                    else if (name == QLatin1String("UploadDate"))
                        date = text;
                    else if (name == QLatin1String("Status"))
                        status = text;
                }
                if (!children)
                    continue;
                // The time is shown in the local zone: 22:30 UTC appears as 00:30 of the next day
                // where the clock is two hours ahead. A date that cannot be read leaves both cells
                // empty.
                const QDateTime when = QDateTime::fromString(date, Qt::ISODate).toLocalTime();
                const QLocale locale = QLocale::system();
                rows.append({title,
                             when.isValid() ? locale.toString(when.date(), QLocale::ShortFormat)
                                            : QString(),
                             when.isValid() ? locale.toString(when.time(), QLocale::ShortFormat)
                                            : QString(),
                             status});
            }
            if (!xml.hasError()) {
                ui->history->clear();
                for (const QStringList& row : rows)
                    new QTreeWidgetItem(ui->history, row);
                // The four columns are title, date, time and status, in the order the rows were
                // built.
                for (int c = 0; c < 4; ++c)
                    ui->history->resizeColumnToContents(c);
            }
        }
    } else if (reply == transactionReply_) {
        transactionReply_ = nullptr;
        if (phase_ != 1) {
            // Stopped while the answer was on its way: nothing is sent.
            EndWithStatus(tr("Stopped"), true);
        } else {
            const QString id =
                ok ? XmlElementText(body, QStringLiteral("TransactionId")) : QString();
            if (!id.isEmpty()) {
                transaction_ = id;
                SendFirstChunk();
            }
            // phase_ is 2 only after SendFirstChunk has opened the file. A missing id and a file
            // that does not open both end here, with the transfer file removed.
            if (phase_ != 2)
                EndWithStatus(tr("Can not get transaction ID"), true);
        }
    } else if (reply == chunkReply_) {
        chunkReply_ = nullptr;
        // An aborted chunk arrives here too. Without an HTTP answer the status attribute is
        // missing and is shown as 0.
        if (reply->error() != QNetworkReply::NoError) {
            EndWithStatus(
                tr("Error at upload:%1, status:%2")
                    .arg(int(reply->error()))
                    .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()),
                true);
        } else if (!transferFile_.atEnd() && transferFile_.pos() < transferFile_.size()) {
            // The bar moves only when a chunk has been answered: after the first one of a
            // 40000-byte file it stands at 16384, shifted like the range.
            ui->progressBar->setValue(
                int(transferFile_.pos() >> ProgressShift(transferFile_.size())));
            PostChunk();
        } else {
            ui->progressBar->setValue(ui->progressBar->maximum());
            ui->status->setText(tr("Registering upload"));
            // The document needs only the remote name and not the file, so the file can be removed
            // right after the last chunk is answered.
            UploadDataXml();
            RemoveTransferFile();
        }
    } else if (reply == registrationReply_) {
        registrationReply_ = nullptr;
        ui->status->setText(reply->error() != QNetworkReply::NoError
                                ? tr("Error at registering upload")
                                : tr("Ready !"));
        registrationBuffer_.close();
        // The text just set is passed through unchanged; the call is there to disable Stop, enable
        // Send and return to phase 0. The file is already gone, hence false.
        EndWithStatus(ui->status->text(), false);
    }
    // The reply is still delivering its signal, so it is deleted later from the event loop and not
    // at once.
    reply->deleteLater();
}
