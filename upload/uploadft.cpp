// The story upload dialog: the form, the send with its retries, the answers and the history.
#include "uploadft.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "appcore.h"
#include "boundedhttp.h"
#include "jsontext.h"
#include "windowhelpers.h"

// Lets the user gather files and metadata into a story and sends that story chunk by chunk,
// repeating failed attempts after a countdown. Two states steer the form: the enabled Pause button
// means a send or a retry wait is running, and a non-empty story token means the story is held,
// which locks its fields. on_Send_clicked makes a new network manager and asks for a token;
// replyFinished passes each answer to its handler, which sends the next chunk, starts a retry wait
// or ends the transfer. The target list and the size limits come from an account list requested
// whenever the dialog is shown.
const char kFtAccountListSetting[] = "Upload/FT/AccountList";

namespace uploadft_private {

// 1 MiB. AccountListAnswer reads up to one byte more than this, so that ParseAccountList can tell
// a body that is too long from one that just fits.
const int kMaxAccountListBytes = 1 << 20;
// 64 MiB, the largest chunk size accepted from the account list; anything above it falls back to
// kDefaultChunkSize.
const int kMaxChunkSize = 64 << 20;
const int kDefaultChunkSize = 16384;

const char kFileDialogSheet[] =
    "QDialog{ background: rgba(158, 152, 127, 255); } QLabel { color: black; } QPushButton { "
    "min-height: 1.5em; min-width: 4em; } QAbstractItemView { min-width: 5em; } "
    "QAbstractItemView::item { min-height: 1.5em; }";

// The word is placed in the markup as it is, so it is read as HTML and not as plain text.
QString RequiredLabel(const QString& word)
{
    return QStringLiteral("<html><head/><body><p>%1<span style=\" "
                          "color:#ff0000;\">*</span></p></body></html>")
        .arg(word);
}

// The first match wins, so the order of the tests counts: "application/pdf" fails the image, video
// and audio tests and gets the text icon. The suffix is compared case-sensitively and only helps
// playlists, whose type need not contain "audio".
QString IconFor(const QString& mime, const QString& suffix)
{
    if (mime.contains(QLatin1String("image")))
        return QStringLiteral(":/mime_image");
    if (mime.contains(QLatin1String("video")))
        return QStringLiteral(":/mime_video");
    if (mime.contains(QLatin1String("audio")) || suffix == QLatin1String("opl"))
        return QStringLiteral(":/mime_audio");
    if (mime.contains(QLatin1String("text")) || mime.contains(QLatin1String("pdf")) ||
        mime.contains(QLatin1String("doc")))
        return QStringLiteral(":/mime_text");
    return QStringLiteral(":/mime_generic");
}

// A program by its content alone: ELF programs and libraries, "#!" scripts, and Windows programs.
// The name and the x bit do not decide (every file on a FAT or SMB mount carries the x bit).
bool IsProgram(const QFileInfo& info)
{
    // MatchContent reads the file, so the caller checks first that it is a regular, readable one.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    return type.inherits(QStringLiteral("application/x-executable")) ||
           type.name() == QLatin1String("application/x-ms-dos-executable");
}

// A JSON number as int, or fallback when missing, not a number or outside [low, high].
int NumberIn(const QJsonObject& o, const char* name, int fallback, double low, double high)
{
    const QJsonValue v = o.value(QLatin1String(name));
    // The range is checked on the double, because converting a value that does not fit an int is
    // undefined. With a fallback of 7 and a range from 0, -1 and the string "5" both give 7, while
    // 3.9 passes and is cut to 3.
    if (!v.isDouble() || !(v.toDouble() >= low && v.toDouble() <= high))
        return fallback;
    return int(v.toDouble());
}

QStringList Folders(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::standardLocations(location);
}

}  // namespace uploadft_private

using namespace uploadft_private;

// The file icons are compiled into this static library; its resource object is linked only when
// something names it, once per process (outside any namespace, as Q_INIT_RESOURCE requires).
static void InitStoryImagesResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(storyimages);
        return true;
    }();
    (void)registered;
}

// The order matters: Wire looks the widgets up by the names BuildForm gives them, and
// UpdateEnables reads the state of the Pause button. The network manager is not made here but by
// MakeStoryUploadDialog.
uploadFT::uploadFT(QWidget* parent, std::function<QString()> playFile, QString defaultFolder)
    : QDialog(parent), defaultFolder_(std::move(defaultFolder)), playFile_(std::move(playFile))
{
    InitStoryImagesResource();
    BuildForm();
    Wire();
    UpdateEnables();
    UpdateSendButton();
}

uploadFT::~uploadFT()
{
    DeleteRetryTimer();
    // FTransfer was given the manager, the progress bar and the status label as plain pointers.
    // They are taken back before the manager is deleted and the widgets go with the dialog.
    FTransfer::attachNetwork(nullptr, nullptr, nullptr);
    delete manager_;
}

// The object names set here are lookup keys for Wire, so a button renamed here must be renamed
// there too.
void uploadFT::BuildForm()
{
    setWindowTitle(tr("File Transfer"));
    auto* top = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabWidget"));
    top->addWidget(tabs_);

    // The story tab: files on the left, the metadata on the right.
    auto* storyTab = new QWidget;
    auto* storyLayout = new QHBoxLayout(storyTab);
    auto* filesBox = new QVBoxLayout;
    auto* filesTitle = new QLabel(RequiredLabel(tr("Add Files")));
    filesBox->addWidget(filesTitle);
    fileList_ = new QTreeWidget;
    fileList_->setObjectName(QStringLiteral("fileList"));
    // Column 1 holds the absolute path, which identifies a row: AddFileItem compares it to find
    // duplicates and on_removeFile_clicked passes it to the story.
    fileList_->setHeaderLabels({tr("Files"), tr("Path"), tr("Type")});
    fileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList_->setRootIsDecorated(false);
    filesBox->addWidget(fileList_);
    // What the dark green names of the list mean, shown while it holds one.
    transferred_ =
        new QLabel(QStringLiteral("<span style=\"color:%1;\">&#9632;</span> %2")
                       .arg(QColor(Qt::darkGreen).name(), tr("Transferred Files").toHtmlEscaped()));
    transferred_->setObjectName(QStringLiteral("transferred"));
    transferred_->setTextFormat(Qt::RichText);
    transferred_->hide();
    filesBox->addWidget(transferred_);
    // Two rows of three: room for the longer words of other languages.
    auto* buttons = new QGridLayout;
    const std::pair<const char*, QString> adders[] = {{"addAudio", tr("Audio")},
                                                      {"addVideo", tr("Video")},
                                                      {"addImage", tr("Image")},
                                                      {"addText", tr("Text")},
                                                      {"addDiv", tr("Files")},
                                                      {"removeFile", tr("Remove")}};
    for (const auto& a : adders) {
        auto* b = new QPushButton(a.second);
        b->setObjectName(QLatin1String(a.first));
        // The list size before the append is the button's index: 0 to 2 fill the first row, and
        // "addText" with index 3 goes to row 1, column 0.
        buttons->addWidget(b, int(fileButtons_.size()) / 3, int(fileButtons_.size()) % 3);
        fileButtons_.append(b);
    }
    filesBox->addLayout(buttons);
    storage_ = new QLabel;
    storage_->setObjectName(QStringLiteral("storage"));
    filesBox->addWidget(storage_);
    storyLayout->addLayout(filesBox, 3);

    auto* meta = new QGridLayout;
    int row = 0;
    meta->addWidget(new QLabel(tr("Metadaten")), row++, 0, 1, 2);
    meta->addWidget(new QLabel(tr("Audiocodec")), row, 0);
    codecChoice_ = new QComboBox;
    codecChoice_->setObjectName(QStringLiteral("codec"));
    // SaveStoryFields compares these texts to choose the codec number, so they are not translated
    // and must stay the same in both places.
    codecChoice_->addItems(
        {QStringLiteral("AAC-HE"), QStringLiteral("MP2"), QStringLiteral("WAVE")});
    meta->addWidget(codecChoice_, row++, 1);
    meta->addWidget(new QLabel(RequiredLabel(tr("Title"))), row, 0);
    thema_ = new QLineEdit;
    thema_->setObjectName(QStringLiteral("thema"));
    meta->addWidget(thema_, row++, 1);
    meta->addWidget(new QLabel(RequiredLabel(tr("Location"))), row, 0);
    city_ = new QLineEdit;
    city_->setObjectName(QStringLiteral("city"));
    meta->addWidget(city_, row++, 1);
    // The author comes from the settings; the labels say which fields the send requires.
    const std::pair<QString, QLabel**> author[] = {
        {tr("<html><head/><body><p>Given name</p></body></html>"), &givenName_},
        {RequiredLabel(tr("Surname")), &familyName_},
        {RequiredLabel(tr("Telephone")), &telephone_}};
    for (const auto& a : author) {
        meta->addWidget(new QLabel(a.first), row, 0);
        *a.second = new QLabel;
        (*a.second)->setTextFormat(Qt::PlainText);
        meta->addWidget(*a.second, row++, 1);
    }
    meta->addWidget(new QLabel(tr("Comment")), row++, 0, 1, 2);
    comments_ = new QPlainTextEdit;
    comments_->setObjectName(QStringLiteral("comments"));
    meta->addWidget(comments_, row++, 0, 1, 2);
    storyLayout->addLayout(meta, 2);

    auto* targetsBox = new QVBoxLayout;
    targetsBox->addWidget(new QLabel(tr("Targets")));
    replicators_ = new QTreeWidget;
    replicators_->setObjectName(QStringLiteral("replicators"));
    replicators_->setColumnCount(1);
    replicators_->setHeaderLabels({tr("Request targets...")});
    replicators_->setSelectionMode(QAbstractItemView::MultiSelection);
    replicators_->setRootIsDecorated(false);
    targetsBox->addWidget(replicators_);
    storyLayout->addLayout(targetsBox, 1);
    // The story tab must stay at index 0 and the history at index 1: on_History_itemClicked and
    // on_tabWidget_currentChanged use these numbers.
    tabs_->addTab(storyTab, tr("Files to Transfer"));

    auto* historyTab = new QWidget;
    auto* historyLayout = new QVBoxLayout(historyTab);
    history_ = new QTreeWidget;
    history_->setObjectName(QStringLiteral("History"));
    history_->setHeaderLabels({tr("Date / Time"), tr("Files"), tr("Status"), tr("Title")});
    history_->setRootIsDecorated(false);
    historyLayout->addWidget(history_);
    auto* clear = new QPushButton(tr("Clear History"));
    clear->setObjectName(QStringLiteral("ClearHistory"));
    historyLayout->addWidget(clear, 0, Qt::AlignRight);
    tabs_->addTab(historyTab, tr("History"));

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    top->addWidget(status_);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setValue(0);
    top->addWidget(progress_);
    auto* bottom = new QHBoxLayout;
    http_ = new QCheckBox(tr("Disable SSL only for this Transmission"));
    http_->setObjectName(QStringLiteral("http"));
    bottom->addWidget(http_);
    bottom->addStretch(1);
    send_ = new QPushButton(tr("Send"));
    send_->setObjectName(QStringLiteral("Send"));
    cancel_ = new QPushButton(tr("Cancel"));
    cancel_->setObjectName(QStringLiteral("Cancel"));
    stop_ = new QPushButton(tr("Pause"));
    stop_->setObjectName(QStringLiteral("Stop"));
    // Besides being a button, this is the running flag: on_Send_clicked enables it, and the answer
    // handlers read it to learn whether the user has paused.
    stop_->setEnabled(false);
    auto* exit = new QPushButton(tr("Close"));
    exit->setObjectName(QStringLiteral("Exit"));
    for (QPushButton* b : {send_, cancel_, stop_, exit}) {
        // Push buttons in a QDialog are auto-default, so without this Enter in a text field could
        // press one of these four.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    top->addLayout(bottom);
}

// The widgets' signals to the slots of the same names (wired by hand: the retry slot has no
// widget, and the automatic wiring would warn about it).
void uploadFT::Wire()
{
    // The name must be that of a QPushButton from BuildForm; for any other name findChild returns
    // null and the connection is not made.
    const auto clicked = [this](const char* name, void (uploadFT::*slot)()) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, slot);
    };
    clicked("Send", &uploadFT::on_Send_clicked);
    clicked("Stop", &uploadFT::on_Stop_clicked);
    clicked("Cancel", &uploadFT::on_Cancel_clicked);
    clicked("Exit", &uploadFT::on_Exit_clicked);
    clicked("addAudio", &uploadFT::on_addAudio_clicked);
    clicked("addVideo", &uploadFT::on_addVideo_clicked);
    clicked("addImage", &uploadFT::on_addImage_clicked);
    clicked("addText", &uploadFT::on_addText_clicked);
    clicked("addDiv", &uploadFT::on_addDiv_clicked);
    clicked("removeFile", &uploadFT::on_removeFile_clicked);
    clicked("ClearHistory", &uploadFT::on_ClearHistory_clicked);
    connect(thema_, &QLineEdit::editingFinished, this, &uploadFT::on_thema_editingFinished);
    connect(city_, &QLineEdit::editingFinished, this, &uploadFT::on_city_editingFinished);
    connect(replicators_,
            &QTreeWidget::itemSelectionChanged,
            this,
            &uploadFT::on_replicators_itemSelectionChanged);
    connect(tabs_, &QTabWidget::currentChanged, this, &uploadFT::on_tabWidget_currentChanged);
    connect(history_, &QTreeWidget::itemClicked, this, &uploadFT::on_History_itemClicked);
}

// Call this after every change of the token or of the Pause button, since nothing else brings the
// form in line. Send and Cancel are the opposite of Pause. The target list is left out, so
// recipients can still be changed while a story is held.
void uploadFT::UpdateEnables()
{
    send_->setEnabled(!stop_->isEnabled());
    cancel_->setEnabled(send_->isEnabled());
    http_->setEnabled(!stop_->isEnabled());
    const bool editing = story_.token.isEmpty();
    fileList_->setEnabled(editing);
    for (QPushButton* b : fileButtons_)
        b->setEnabled(editing);
    codecChoice_->setEnabled(editing);
    thema_->setEnabled(editing);
    city_->setEnabled(editing);
    comments_->setEnabled(editing);
}

void uploadFT::UpdateSendButton()
{
    const bool held = !story_.token.isEmpty();
    // Set by ChunkAnswer when everything was sent but the story could not be archived; this label
    // then takes precedence over the one for a held story.
    if (tryResend_)
        send_->setText(tr("Try Resend"));
    else
        send_->setText(held ? tr("Resend") : tr("Send"));
    // Cancel shows only for a held story, while UpdateEnables decides whether it can be pressed.
    cancel_->setVisible(held);
}

// Rebuilds the form from the story, so unsaved input in the title, location and comment fields is
// lost unless SaveStoryFields ran before. The author's name and telephone go the other way: they
// are read from the settings and replace those in the story.
void uploadFT::RefreshForm()
{
    fileList_->clear();
    transferred_->hide();
    // Copies: AddFileItem may change the story's error text but never its list.
    QList<QPair<QString, bool>> listed;
    for (const auto& entry : story_.files)
        listed.append({entry->fileName(), entry->finished});
    // This only makes rows; the files are in the story already and must not be added again through
    // NewAddFile. A file that has since vanished gets no row.
    for (const auto& f : listed)
        AddFileItem(f.first, f.second);
    const auto text = [](const char* key) {
        return SettingsStore->value(QLatin1String(key), QString()).toString();
    };
    organisation_ = text("Upload/FT/Organisation");
    story_.givenName = text("Upload/FT/GivenName");
    story_.familyName = text("Upload/FT/FamilyName");
    story_.telephoneNumber = text("Upload/FT/TelephoneNumber");
    givenName_->setText(story_.givenName);
    familyName_->setText(story_.familyName);
    telephone_->setText(story_.telephoneNumber);
    comments_->setPlainText(story_.generalComments);
    city_->setText(story_.locationDescription);
    thema_->setText(story_.workingTitle);
    // While a story is held the list is disabled and the user's choice is kept for the resend;
    // otherwise it is reset. The state read here is the one last set by UpdateEnables, so that has
    // to run first when the token has changed.
    if (fileList_->isEnabled())
        http_->setChecked(false);
    ShowStorage();
}

void uploadFT::ShowStorage()
{
    // A maximum of 0 means no limit is known, so there is nothing to compare with and the line
    // stays blank.
    if (story_.maxTotalSizeGb == 0 || story_.files.empty()) {
        storage_->clear();
        return;
    }
    const double used = story_.TotalSizeGb();
    const double max = story_.maxTotalSizeGb;
    // With a maximum of 2 GB, 0.5 GB used gives "0.50 GB used / 1.50 GB remaining" in black; 2.25
    // GB used gives -0.25 GB remaining in red. Nothing is blocked here, the line only informs.
    const QColor colour = used > max ? QColor(Qt::red) : QColor(Qt::black);
    storage_->setText(
        QStringLiteral(
            "<html><head/><body><p><span style=\" color:%1;\">%2</span></p></body></html>")
            .arg(colour.name(),
                 tr("%1 GB used / %2 GB remaining")
                     .arg(used, 0, 'f', 2)
                     .arg(max - used, 0, 'f', 2)));
}

// Copies the form into the story. It must run before CanSend, and must not run between restoring a
// story and RefreshForm, or the old form contents would overwrite the restored ones.
void uploadFT::SaveStoryFields()
{
    const QString c = codecChoice_->currentText();
    // AAC-HE is stored as 3, MP2 as 0 and WAVE, or any other text, as 10.
    codec_ = c == QLatin1String("AAC-HE") ? 3 : c == QLatin1String("MP2") ? 0 : 10;
    SettingsStore->setValue(QStringLiteral("Upload/codec"), codec_);
    QStringList targets;
    for (QTreeWidgetItem* item : replicators_->selectedItems())
        targets.append(item->text(0));
    // Only the part of the organisation before the first dot is passed on, so "abc.def" becomes
    // "abc". The targets are joined with ";" and split at it again when the selection is restored,
    // so a target name cannot contain one.
    story_.SetStoryFields(thema_->text(),
                          story_.givenName,
                          story_.familyName,
                          story_.telephoneNumber,
                          organisation_.section(QLatin1Char('.'), 0, 0),
                          city_->text(),
                          comments_->toPlainText(),
                          targets.join(QLatin1Char(';')));
    status_->setText(story_.errorText);
    progress_->setValue(0);
}

// Gives each attempt a new manager, so requests of an earlier one can no longer reach the
// handlers. Do not call it from replyFinished, where the manager to be deleted is the sender of
// the signal; retries get here through the timer instead.
void uploadFT::CreateNetworkManager()
{
    delete manager_;
    manager_ = new BoundedNetworkManager(this);
    ApplySystemProxy(manager_);
    // The old replies are forgotten together with their manager, since a stale address could
    // otherwise be taken for that of a new reply.
    accountReply_ = chunkReply_ = tokenReply_ = nullptr;
    connect(manager_, &QNetworkAccessManager::finished, this, &uploadFT::replyFinished);
    connect(manager_, &QNetworkAccessManager::sslErrors, this, &uploadFT::sslErrors);
    FTransfer::attachNetwork(manager_, progress_, status_);
}

// The receiver writes through a pointer to a local variable, so it must be connected directly; a
// queued call would come after the variable is gone. Without a receiver the password is passed on
// empty.
void uploadFT::FetchPassword()
{
    QString password;
    emit GetFTCredentials(&password);
    FTransfer::SetPassword(password);
}

// Offers a file from outside. The password is fetched in any case, but the file is ignored while a
// transfer runs or a story is held, because the form is locked then.
void uploadFT::init(QString file, bool init)
{
    FetchPassword();
    if (stop_->isEnabled() || !story_.token.isEmpty())
        return;
    // With the flag set, a story that still has pending files is left as it is; without it the
    // file is added to that story.
    if (init && story_.HasPendingFiles())
        return;
    if (file.isEmpty())
        return;
    NewAddFile(file);
    UpdateEnables();
    status_->setText(story_.errorText.isEmpty() ? tr("File added") : story_.errorText);
    progress_->reset();
}

void uploadFT::NewAddFile(QString file)
{
    story_.errorText.clear();
    // An empty type means that no row was made, because the file was refused or is listed already,
    // so the story must not get it either. The row and the story entry thus stay in step.
    const QString type = AddFileItem(file, false);
    if (!type.isEmpty()) {
        story_.AddFile(file, type);
        ShowStorage();
        UpdateEnables();
    }
    status_->setText(story_.errorText);
}

// Checks a file and adds its row, but never touches the story's file list, which lets RefreshForm
// use it too. Returns the MIME type, or an empty string when no row was added; a duplicate leaves
// no error text.
QString uploadFT::AddFileItem(QString file, bool finished)
{
    if (file.isEmpty())
        return {};
    const QFileInfo info(file);
    // Folders, devices and FIFOs are no story files (a FIFO is never opened here).
    if (info.exists() && !info.isFile()) {
        story_.errorText = tr("Error: %1 is not a regular file").arg(file);
        return {};
    }
    // A file that does not exist also has size 0 and ends here.
    if (info.size() == 0) {
        story_.errorText = tr("Error: File %1 is empty").arg(file);
        return {};
    }
    // An unreadable file cannot be checked by its content; it is listed all the same, with a type
    // taken from its name below.
    if (info.isReadable() && IsProgram(info)) {
        story_.errorText = tr("Error: transmission of executable not supported");
        return {};
    }
    const QString absolute = info.absoluteFilePath();
    // Finds rows with the same file name first and then compares full paths, so "/a/x.wav" and
    // "/b/x.wav" can both be listed but neither of them twice.
    for (QTreeWidgetItem* row : fileList_->findItems(info.fileName(), Qt::MatchFixedString, 0)) {
        if (row->text(1) == absolute)
            return {};
    }
    QMimeDatabase db;
    const QMimeType type = info.isReadable()
                               ? db.mimeTypeForFile(info, QMimeDatabase::MatchDefault)
                               : db.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // Giving the list as parent already appends the row.
    auto* row = new QTreeWidgetItem(fileList_, {info.fileName(), absolute, type.name()});
    row->setIcon(0, QIcon(IconFor(type.name(), info.suffix())));
    if (finished) {
        row->setForeground(0, QBrush(Qt::darkGreen));
        transferred_->show();
    }
    return type.name();
}

// Used for the first send, for a resend and by the retry timer. Every attempt starts with a token
// request; the first chunk goes out from TokenAnswer. The retry count is not reset here, otherwise
// automatic retries would never reach their limit.
void uploadFT::on_Send_clicked()
{
    tryResend_ = false;
    SaveStoryFields();
    if (!story_.CanSend()) {
        QMessageBox box(QMessageBox::Information,
                        QString(),
                        tr("Please complete required (<span style=\"color:red;\">*</span>) fields"),
                        QMessageBox::NoButton,
                        this);
        ExecMessageBox(&box);
        // A retry whose story became incomplete (the recipients stay editable) ends here too.
        DeleteRetryTimer();
        retryCount_ = 0;
        stop_->setEnabled(false);
        UpdateEnables();
        UpdateSendButton();
        return;
    }
    CreateNetworkManager();
    progress_->setValue(0);
    // The buttons are switched before processEvents below, so a second click on Send handled there
    // cannot enter this method again. A click on Pause can be handled there; TokenAnswer then
    // finds the button disabled and sends no chunk.
    send_->setEnabled(false);
    stop_->setEnabled(true);
    send_->repaint();
    http_->setEnabled(!stop_->isEnabled());
    QThread::msleep(40);
    QCoreApplication::processEvents();
    // Fetched again for each attempt, so a password changed in the settings counts from the next
    // try.
    FetchPassword();
    story_.conversionCodec = codec_;
    // A failure to start the request shows in the error text and is retried like a failed answer.
    tokenReply_ = story_.RequestToken();
    if (!story_.errorText.isEmpty())
        ScheduleRetry(true, story_.errorText);
    UpdateSendButton();
    UpdateEnables();
}

// Starts a wait that on_retryTimer counts down, and counts the attempt. The timer is reused when
// there is one, so only one wait can run.
void uploadFT::StartRetryTimer()
{
    if (retryTimer_ == nullptr) {
        retryTimer_ = new QTimer(this);
        retryTimer_->setSingleShot(true);
        connect(retryTimer_, &QTimer::timeout, this, &uploadFT::on_retryTimer);
    }
    retryTimer_->start(retryTickMs_);
    retrySeconds_ = 60;
    ++retryCount_;
}

// Clearing the pointer is part of the job: StartRetryTimer makes a new timer only when it is null,
// and on_retryTimer does nothing then.
void uploadFT::DeleteRetryTimer()
{
    delete retryTimer_;
    retryTimer_ = nullptr;
}

// Failures one to five in a row each start a wait, with the count rising from 0 to 5; the sixth
// ends the transfer and resets the count. The caller must update the buttons afterwards, since
// only Pause is changed here.
void uploadFT::ScheduleRetry(bool error, const QString& text)
{
    if (error && retryCount_ < 5) {
        status_->setText(text);
        StartRetryTimer();
        return;
    }
    DeleteRetryTimer();
    retryCount_ = 0;
    if (error) {
        if (!text.isEmpty())
            status_->setText(text);
        stop_->setEnabled(false);
    }
}

void uploadFT::on_retryTimer()
{
    if (retryTimer_ == nullptr)
        return;
    // Each tick takes 5 off the 60, so the text shows 55 down to 5 and the twelfth tick sends
    // again. The real length of the wait is twelve times retryTickMs_, whatever the text says.
    retrySeconds_ -= 5;
    if (retrySeconds_ > 0) {
        status_->setText(tr("Error: Trying again in %1 seconds").arg(retrySeconds_));
        retryTimer_->start(retryTickMs_);
        return;
    }
    on_Send_clicked();
}

// Does not abort a request under way; its answer finds the button disabled and decides what to do.
void uploadFT::on_Stop_clicked()
{
    stop_->setEnabled(false);
    // During a retry wait no answer is due that would update the form, so it is done here.
    if (retryTimer_ != nullptr && retryTimer_->isActive()) {
        status_->setText(tr("Transfer stopped by user"));
        UpdateSendButton();
        UpdateEnables();
    }
    DeleteRetryTimer();
    retryCount_ = 0;
}

void uploadFT::on_Cancel_clicked()
{
    tryResend_ = false;
    // Archived first, because after DiscardStory there is no story left to archive.
    story_.Archive();
    story_.DiscardStory();
    // Comes before RefreshForm, which reads the enabled state of the file list to decide about the
    // SSL box.
    UpdateEnables();
    UpdateSendButton();
    RefreshForm();
    status_->setText(tr("Story Cancelled"));
    progress_->reset();
}

void uploadFT::on_Exit_clicked()
{
    emit hideme();
}

void uploadFT::ChooseFiles(const QString& caption,
                           const QStringList& folders,
                           const QString& filter)
{
    QFileDialog dialog(this, caption);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.setStyleSheet(QLatin1String(kFileDialogSheet));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!folders.isEmpty()) {
        QList<QUrl> urls;
        for (const QString& f : folders)
            urls.append(QUrl::fromLocalFile(f));
        dialog.setSidebarUrls(urls);
        // The dialog opens in the first folder; the others are only offered in the sidebar.
        dialog.setDirectory(folders.first());
    }
    // One ";" separates the filters and spaces separate the patterns within one, so "Playlist
    // (*.opl);Any (*.*)" gives two filters. Translations must keep this form.
    dialog.setNameFilters(filter.split(QLatin1Char(';')));
    for (const QString& file : ExecFileDialog(&dialog))
        NewAddFile(file);
}

void uploadFT::on_addAudio_clicked()
{
    QStringList folders = Folders(QStandardPaths::MusicLocation);
    const QString play = playFile_ ? playFile_() : QString();
    const int slash = play.lastIndexOf(QLatin1Char('/'));
    // Adds the folder of the file from playFile_, so "/a/b/x.wav" adds "/a/b"; without a slash in
    // the path the default folder is taken. It comes after the music folders, so it is the
    // starting folder only when there are none.
    folders.append(slash >= 0 ? play.left(slash) : defaultFolder_ + QLatin1Char('/'));
    ChooseFiles(tr("Select Audio to Add"),
                folders,
                tr("Audio files (*.wav *.bwf *.opl *.mus *.mp3);Playlist (*.opl);Any (*.*)"));
}

void uploadFT::on_addVideo_clicked()
{
    ChooseFiles(tr("Select Video to Add"),
                Folders(QStandardPaths::MoviesLocation),
                tr("Video files (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Any (*.*)"));
}

void uploadFT::on_addImage_clicked()
{
    ChooseFiles(tr("Select Image to Add"),
                Folders(QStandardPaths::PicturesLocation),
                tr("Image files (*.png *.gif *.jpg *.bmp *.tiff);Any (*.*)"));
}

void uploadFT::on_addText_clicked()
{
    ChooseFiles(tr("Select Text File to Add"),
                Folders(QStandardPaths::DocumentsLocation),
                tr("Text Files (*.txt *.doc *.docx *.odt *.pdf);Any (*.*)"));
}

void uploadFT::on_addDiv_clicked()
{
    ChooseFiles(
        tr("Select File to Add"), Folders(QStandardPaths::DocumentsLocation), tr("Any (*.*)"));
}

void uploadFT::on_removeFile_clicked()
{
    for (QTreeWidgetItem* row : fileList_->selectedItems()) {
        // The path is read before the row is deleted. selectedItems returned a list of its own, so
        // deleting rows does not disturb the loop.
        story_.removeFile(row->text(1));
        delete row;
    }
    status_->setText(story_.errorText);
    ShowStorage();
    UpdateEnables();
}

// Runs after each edit of title, location or targets, so the story follows the form before Send is
// pressed. It also rewrites the status text and sets the progress to 0.
void uploadFT::CheckRequired()
{
    SaveStoryFields();
    UpdateEnables();
}

void uploadFT::on_thema_editingFinished()
{
    CheckRequired();
}

void uploadFT::on_city_editingFinished()
{
    CheckRequired();
}

void uploadFT::on_replicators_itemSelectionChanged()
{
    CheckRequired();
}

void uploadFT::on_tabWidget_currentChanged(int index)
{
    if (index != 1)
        return;
    // Cleared first so that the status shows only what this listing reports, not an older error.
    story_.errorText.clear();
    story_.ListHistory(history_);
    status_->setText(story_.errorText);
}

void uploadFT::on_History_itemClicked(QTreeWidgetItem* item, int)
{
    if (item == nullptr)
        return;
    // The path of the archived story is kept with the row's first column; a row without one cannot
    // be restored.
    const QString path = item->data(0, Qt::UserRole).toString();
    if (path.isEmpty())
        return;
    if (!story_.RestoreFromHistory(path)) {
        status_->setText(story_.errorText);
        return;
    }
    tryResend_ = false;
    status_->setText(tr("Meta data retrieved from story %1").arg(story_.workingTitle));
    {
        // Without the block each change of selection would run SaveStoryFields, which would
        // overwrite the story just restored with what the form still shows.
        const QSignalBlocker block(replicators_);
        const QStringList wanted = story_.notificationList.split(QLatin1Char(';'));
        replicators_->setCurrentItem(nullptr);
        for (int i = 0; i < replicators_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* r = replicators_->topLevelItem(i);
            r->setSelected(wanted.contains(r->text(0)));
        }
    }
    UpdateEnables();
    UpdateSendButton();
    RefreshForm();
    progress_->reset();
    tabs_->setCurrentIndex(0);
}

void uploadFT::on_ClearHistory_clicked()
{
    story_.errorText.clear();
    story_.ClearHistory();
    story_.ListHistory(history_);
    status_->setText(story_.errorText);
}

// Takes the first text available: the reason phrase, the status code, Qt's own error text, then
// the last SSL error. An HTTP/2 answer has no reason phrase, so a 503 there is reported as "503";
// without any HTTP answer Qt's text is used.
QString uploadFT::ReplyErrorText(QNetworkReply* reply) const
{
    QString text = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (text.isEmpty()) {
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (code.isValid())
            text = QString::number(code.toInt());
    }
    if (text.isEmpty())
        text = reply->errorString();
    if (text.isEmpty())
        text = lastSslError_;
    return text;
}

QString uploadFT::TokenAnswer(QNetworkReply* reply)
{
    // deleteLater, because the reply is still being read below and its finished signal is still
    // being delivered.
    reply->deleteLater();
    tokenReply_ = nullptr;
    QString text;
    if (reply->error() != QNetworkReply::NoError) {
        text = tr("Error at upload request, Server replied: %1").arg(ReplyErrorText(reply));
    } else if (!story_.TakeTokenAnswer(reply)) {
        text = tr("Invalid Response");
    } else if (stop_->isEnabled()) {
        chunkReply_ = story_.SendNext(http_->isChecked());
        text = story_.errorText;
    } else {
        text = tr("Transfer stopped by user");
    }
    // Only a transfer that is still running is retried; after a pause the text is shown and
    // nothing more is sent.
    if (!text.isEmpty() && stop_->isEnabled()) {
        ScheduleRetry(true, text);
    } else if (!text.isEmpty()) {
        status_->setText(text);
        stop_->setEnabled(false);
    } else {
        DeleteRetryTimer();
        retryCount_ = 0;
    }
    return text;
}

// Handles the answer to one chunk: it sends the next, archives the finished story, or leaves a
// text that the second half turns into a retry or an end. An empty text means success and resets
// the retry count.
QString uploadFT::ChunkAnswer(QNetworkReply* reply)
{
    reply->deleteLater();
    chunkReply_ = nullptr;
    QString text;
    if (reply->error() == QNetworkReply::NoError) {
        // While this is true the next request goes out even after Pause; a paused transfer ends at
        // the first answer for which it is false.
        const bool advanced = story_.AdvanceChunk();
        if (story_.complete) {
            // The story is discarded only once it is archived; if that fails it is kept and can be
            // sent again.
            if (story_.Archive()) {
                story_.DiscardStory();
                ShowStorage();
                RefreshForm();
                status_->setText(tr("Ready, Story sent successfully"));
                stop_->setEnabled(false);
            } else {
                text = story_.errorText;
            }
        } else if (stop_->isEnabled() || advanced) {
            chunkReply_ = story_.SendNext(http_->isChecked());
            text = story_.errorText;
        } else {
            text = tr("Transfer stopped by user");
        }
    } else {
        text = tr("Error at upload, Server replied: %1").arg(ReplyErrorText(reply));
    }
    if (text.isEmpty()) {
        DeleteRetryTimer();
        retryCount_ = 0;
    } else if (story_.complete) {
        // Everything was sent but archiving failed. The transfer state is reset for a new send,
        // which is left to the user and not to the retry timer.
        story_.ResetTransfer();
        tryResend_ = true;
        stop_->setEnabled(false);
    } else if (!stop_->isEnabled()) {
        status_->setText(text);
    } else if (retryCount_ >= 5) {
        // The same limit of five as in ScheduleRetry, written out here; change both together.
        DeleteRetryTimer();
        retryCount_ = 0;
        status_->setText(text);
        stop_->setEnabled(false);
    } else {
        status_->setText(text);
        StartRetryTimer();
    }
    return text;
}

// Returns an empty string on success and otherwise the text for the status line; replyFinished
// then also clears the targets.
QString uploadFT::AccountListAnswer(QNetworkReply* reply)
{
    reply->deleteLater();
    accountReply_ = nullptr;
    if (reply->error() != QNetworkReply::NoError)
        return tr("Error at LRA list request, Server replied: %1").arg(ReplyErrorText(reply));
    QJsonObject config;
    if (!ParseAccountList(reply->read(kMaxAccountListBytes + 1), &config))
        return tr("LRA list empty response");
    if (!ReadAccountConfig(config))
        return tr("LRA list read error");
    return {};
}

// Answers are told apart by comparing pointers, so a handler must clear its pointer before it
// starts another request. After a known answer the buttons and the storage line are updated here,
// which is why the handlers mostly leave that out.
void uploadFT::replyFinished(QNetworkReply* reply)
{
    if (reply == nullptr)
        return;
    if (reply == tokenReply_) {
        TokenAnswer(reply);
    } else if (reply == chunkReply_) {
        ChunkAnswer(reply);
    } else if (reply == accountReply_) {
        const QString text = AccountListAnswer(reply);
        if (!text.isEmpty()) {
            status_->setText(text);
            replicators_->clear();
        } else {
            // Comes after the list was read, which has just put the limits and the chunk size into
            // the story.
            story_.backup();
            status_->clear();
        }
    } else {
        // An answer to a request that was forgotten (a replaced manager).
        reply->deleteLater();
        return;
    }
    UpdateSendButton();
    UpdateEnables();
    ShowStorage();
    // The form is rebuilt only near the start of the bar, not while a transfer is further on.
    // After reset() the value is one below the minimum, so that counts too.
    if (progress_->value() <= 1)
        RefreshForm();
}

// Only notes the text for ReplyErrorText. The errors are not ignored, so the connection fails and
// the reply ends with an error.
void uploadFT::sslErrors(QNetworkReply*, const QList<QSslError>&)
{
    lastSslError_ = tr("SSL certificate Error");
}

// Sends nothing and returns false unless the setting holds an https address with a host. A true
// result only means that the request has started.
bool uploadFT::RequestAccountList()
{
    const QUrl url(SettingsStore->value(QLatin1String(kFtAccountListSetting)).toString());
    if (manager_ == nullptr || !url.isValid() || url.scheme() != QLatin1String("https") ||
        url.host().isEmpty())
        return false;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgentString);
    // Replaces the pointer of an earlier request, whose late answer replyFinished then drops as
    // unknown.
    accountReply_ = manager_->get(request);
    return true;
}

bool uploadFT::ReadAccountConfig(const QJsonObject& object)
{
    if (object.isEmpty())
        return false;
    int rows = 0;
    {
        // Clearing the list would otherwise signal a changed selection, and SaveStoryFields would
        // then store an empty target list in the story.
        const QSignalBlocker block(replicators_);
        const QStringList kept = story_.notificationList.split(QLatin1Char(';'));
        replicators_->clear();
        story_.maxTotalSizeGb = NumberIn(object, "MaxTotalSizeInGb", 0, 0, INT32_MAX);
        story_.expirationDays = NumberIn(object, "ExpirationInDays", 7, 0, INT32_MAX);
        story_.chunkSize =
            NumberIn(object, "ChunksizeInBytes", kDefaultChunkSize, 1, kMaxChunkSize);
        QString account;
        for (const QJsonValue& v : object.value(QLatin1String("accounts")).toArray()) {
            const QJsonObject a = v.toObject();
            if (!a.contains(QLatin1String("name")) || !a.contains(QLatin1String("account")))
                continue;
            QString name = a.value(QLatin1String("name")).toString();
            // The organisation is the part after the last "@", so "user@abc" matches "ABC"; a name
            // without "@" is compared whole. If several entries match, the last one counts.
            const int at = name.lastIndexOf(QLatin1Char('@'));
            if (at >= 0)
                name = name.mid(at + 1);
            if (name.compare(organisation_, Qt::CaseInsensitive) == 0)
                account = a.value(QLatin1String("account")).toString();
        }
        for (const QJsonValue& v : object.value(QLatin1String("lra")).toArray()) {
            const QJsonObject l = v.toObject();
            if (!l.contains(QLatin1String("account")) || !l.contains(QLatin1String("targets")))
                continue;
            const QString owner = l.value(QLatin1String("account")).toString();
            // Public targets are for everyone, the others only for the account found above. With
            // no account found, only the public ones are listed.
            if (owner != QLatin1String("public") &&
                (account.isEmpty() || owner.compare(account, Qt::CaseInsensitive) != 0))
                continue;
            for (const QJsonValue& t : l.value(QLatin1String("targets")).toArray()) {
                if (!t.isString())
                    continue;
                auto* row = new QTreeWidgetItem(replicators_, {t.toString()});
                row->setSelected(kept.contains(t.toString()));
                ++rows;
            }
        }
    }
    replicators_->resizeColumnToContents(0);
    // The column and the list's frame.
    replicators_->setFixedWidth(qMax(replicators_->columnWidth(0), 80) +
                                2 * replicators_->frameWidth());
    // A list without a usable target counts as a failure, although the limits read above are
    // already in the story.
    return rows > 0;
}

// The targets list is the narrowest column of the story tab, and its head ("Request
// targets...") is longer in most languages than the share of the width it gets: the list is
// made at least as wide as its head asks, in the head's font and style sheet (hence after
// the polish that comes before the first show). The account-list answer sets its width from
// the head and the targets alike.
void uploadFT::FitTargetsToHead()
{
    const int head = replicators_->header()->sectionSizeHint(0);
    replicators_->setMinimumWidth(
        std::max(replicators_->minimumWidth(), head + 2 * replicators_->frameWidth()));
}

void uploadFT::showEvent(QShowEvent* event)
{
    FitTargetsToHead();
    QDialog::showEvent(event);
    // Asked for at every show event, so the targets are renewed each time the dialog opens; Qt
    // also sends one when a minimised window comes back.
    RequestAccountList();
}

// Returns false for a body that is too long or is no JSON object; the output is written only on
// success.
bool ParseAccountList(QByteArray body, QJsonObject* object)
{
    if (body.size() > kMaxAccountListBytes)
        return false;
    // Skips anything before the first brace, such as a byte order mark. Without a brace the body
    // stays as it is and is left to the parser to refuse.
    const int brace = body.indexOf('{');
    if (brace > 0)
        body = body.mid(brace);
    const QJsonDocument doc = ParseJsonText(body);
    if (doc.isEmpty() || doc.isNull() || !doc.isObject())
        return false;
    *object = doc.object();
    return true;
}

uploadFT* MakeStoryUploadDialog(QWidget* parent,
                                QObject* credentialHolder,
                                std::function<QString()> playFile,
                                const QString& defaultFolder,
                                const QString& deviceIdentifier)
{
    auto* dialog = new uploadFT(parent, std::move(playFile), defaultFolder);
    FTransfer::SetDeviceIdentifier(deviceIdentifier);
    FTransfer& story = dialog->story();
    // The saved story is loaded first; the chunk size, limit and codec set below replace its
    // values. The first two hold until the account list brings others.
    story.restore(DataRoot + QLatin1String("sornft"));
    story.chunkSize = 16384;
    story.maxTotalSizeGb = 0;
    story.conversionCodec = 3;
    dialog->setCodec(3);
    // Must be done before the dialog is shown, because showEvent requests the account list through
    // this manager.
    dialog->CreateNetworkManager();
    dialog->RefreshForm();
    dialog->UpdateEnables();
    dialog->UpdateSendButton();
    // Close only hides the dialog, so the story and a running transfer go on. The parent deletes
    // it; without a parent that is up to the caller.
    QObject::connect(dialog, &uploadFT::hideme, dialog, &QWidget::hide);
    // Connected by name, so the holder needs only a slot of this signature and not a certain
    // class. The connection is direct because the signal carries a pointer to a local variable of
    // FetchPassword.
    if (credentialHolder != nullptr)
        QObject::connect(dialog,
                         SIGNAL(GetFTCredentials(QString*)),
                         credentialHolder,
                         SLOT(GetFTCredentials(QString*)),
                         Qt::DirectConnection);
    return dialog;
}
