// The story dialog offscreen, without a server: the form's texts, the enabling rules and the
// icons as tables, the file checks (empty, missing, folders, FIFOs, programs), the storage label,
// the send check with its box, the file dialogs through their hook, the account list, the retry
// countdown against a closed loopback port, Stop, Cancel and the history, and the builder.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeWidget>

#include "appcore.h"
#include "free_port.h"
#include "ftransfer.h"
#include "tone.h"
#include "uploadft.h"
#include "windowhelpers.h"

namespace uploadft_test {

// The initialiser runs before main, so the variables are gone before a test can open a connection.
// With a proxy set, the requests meant for the closed loopback port could be answered by the proxy
// instead of being refused. SetUp asserts the value, which also keeps the constant in use.
const bool kProxiesCleared = [] {
    for (const char* name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        unsetenv(name);
    return true;
}();

// Looks up a child by object name and type, at whatever depth in the form. A missing child is
// reported by name through a non-fatal check and null is returned, so the caller's next use of the
// pointer crashes right after that message.
template <typename T> T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Answers GetFTCredentials as the settings holder does, with a password of its own.
class Holder : public QObject {
    Q_OBJECT
public slots:
    // The dialog's signal carries a pointer and the dialog reads the text as soon as the emit
    // returns, so the connection to this slot has to be a direct one.
    void GetFTCredentials(QString* pw)
    {
        // Counted so that a test can tell when the dialog asks: once per init call, even one that
        // adds no file, and once for a send with all its retries.
        ++asked;
        *pw = QStringLiteral("secret");
    }

public:
    int asked = 0;
};

// Text that does not parse gives an empty object, so a typing error in a test's JSON behaves like
// "{}" and not like an error.
QJsonObject Json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Fixture that builds the dialog through its real builder on a scratch settings store, with
// message boxes answered by a hook. The tests drive the form's widgets by name and read the
// results from the status label, the list rows and the story object. Waiting for the network is
// left to the two tests that need it.
class StoryDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kProxiesCleared);
        // The name is joined without a separator, so the folder lies inside DataRoot only because
        // DataRoot ends in a slash.
        files_ = DataRoot + QLatin1String("user");
        ASSERT_TRUE(QDir().mkpath(files_));
        // A modal box would stop the test for good, as nobody is there to close it. The hook
        // records the text and answers Ok; the hook that was set before is kept for TearDown.
        boxHook_ = SetMessageBoxHook([this](QMessageBox* box) {
            boxes_.append(box->text());
            return int(QMessageBox::Ok);
        });
        Fresh();
    }
    // A new dialog on the author's settings (the story folder keeps what earlier ones left).
    void Fresh()
    {
        // The old dialog has to go first: the reset further down evaluates the builder call before
        // it deletes the old object, so two dialogs would be alive on the same story folder for a
        // moment.
        dialog_.reset();
        // Written on each call and before the builder runs, because a case of the send check
        // removes the family name or the telephone number from the settings.
        SettingsStore->setValue(QStringLiteral("Upload/FT/FamilyName"), QStringLiteral("Doe"));
        SettingsStore->setValue(QStringLiteral("Upload/FT/TelephoneNumber"), QStringLiteral("12"));
        SettingsStore->setValue(QStringLiteral("Upload/FT/Organisation"),
                                QStringLiteral("Example.org"));
        // The play file is handed over as a callback that reads playFile_ when it is called, so a
        // test can change the member later without building a new dialog.
        dialog_.reset(MakeStoryUploadDialog(
            nullptr, &holder_, [this] { return playFile_; }, QStringLiteral("/rec"), kDevice));
    }
    void TearDown() override
    {
        // The dialog goes while the message box hook is still set, so a box raised during its
        // destruction would not block.
        dialog_.reset();
        SetMessageBoxHook(boxHook_);
        // The file dialog hook refers to local variables of the test that set it and must not be
        // left for the next test.
        SetFileDialogHook({});
    }

    // Creates the file or replaces one of the same name. The file is closed when the function
    // returns, so the dialog sees all its bytes. It gets no execute bit.
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = files_ + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Writes a real WAV of a short tone, since the dialog judges a file by its content and not
    // just by its name.
    QString Wav(const QString& name)
    {
        const QString path = files_ + QLatin1Char('/') + name;
        EXPECT_TRUE(WriteWav16(path.toStdString(), MakeTone16(ToneSpec(), 4800), 48000, 1));
        return path;
    }
    QTreeWidget* Files() { return Child<QTreeWidget>(dialog_.get(), "fileList"); }
    QTreeWidget* Targets() { return Child<QTreeWidget>(dialog_.get(), "replicators"); }
    QString Status() { return Child<QLabel>(dialog_.get(), "status")->text(); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(dialog_.get(), name); }
    // Every field the send requires, one target selected and one file.
    void Complete()
    {
        // A failed ASSERT in this helper ends the helper and not the test that called it, so later
        // failures in the same test may only be a consequence of this one.
        ASSERT_TRUE(dialog_->ReadAccountConfig(
            Json(R"({"lra":[{"account":"public","targets":["Desk","Night"]}]})")));
        // The rows follow the order of the targets, so this selects "Desk" and leaves "Night"
        // unselected. The history test relies on exactly this pair.
        Targets()->topLevelItem(0)->setSelected(true);
        Child<QLineEdit>(dialog_.get(), "thema")->setText(QStringLiteral("Flood"));
        Child<QLineEdit>(dialog_.get(), "city")->setText(QStringLiteral("Bonn"));
        dialog_->NewAddFile(File(QStringLiteral("photo.png"), QByteArray("\x89PNG\r\n\x1a\n", 8)));
        // Also a precondition: the story must have no files when Complete is called. Otherwise the
        // count is 2 or more, which is why callers discard or cancel an earlier story first.
        ASSERT_EQ(Files()->topLevelItemCount(), 1);
        // Copies the form into the story. RefreshForm fills the form from the story, so without
        // this step a test that refreshes later would lose the title and the place and fail the
        // send check for the wrong reason.
        dialog_->SaveStoryFields();
    }

    static constexpr const char* kDevice = "0d1f6c1e-2b4a-4c55-9a3f-5d8e1c2b3a4f";
    // Declared first and so destroyed last: the settings store outlives the dialog that uses it.
    ScopedSettingsStore store_;
    QString files_;
    // Empty means that no play file is loaded, and the audio dialog then offers the builder's
    // default folder "/rec".
    QString playFile_;
    Holder holder_;
    // Texts of the boxes shown so far. It grows over the whole test, so a test clears it before
    // the click whose boxes it counts.
    QStringList boxes_;
    MessageBoxHook boxHook_;
    std::unique_ptr<uploadFT> dialog_;
};

TEST_F(StoryDialog, FormTextsAreTheGivenOnes)
{
    uploadFT* d = dialog_.get();
    // The object names are identifiers and not the visible texts: the button "Stop" reads "Pause"
    // and "Exit" reads "Close".
    EXPECT_EQ(d->windowTitle(), "File Transfer");
    EXPECT_EQ(Button("Stop")->text(), "Pause");
    EXPECT_EQ(Button("Exit")->text(), "Close");
    EXPECT_EQ(Button("removeFile")->text(), "Remove");
    EXPECT_EQ(Button("ClearHistory")->text(), "Clear History");
    EXPECT_EQ(Child<QCheckBox>(d, "http")->text(), "Disable SSL only for this Transmission");
    // Other tests address these columns by number: the status is column 2 and the title column 3.
    QTreeWidgetItem* h = Child<QTreeWidget>(d, "History")->headerItem();
    EXPECT_EQ(QStringList({h->text(0), h->text(1), h->text(2), h->text(3)}),
              QStringList({"Date / Time", "Files", "Status", "Title"}));
    QStringList labels;
    for (QLabel* l : d->findChildren<QLabel*>())
        labels << l->text();
    for (const char* word : {"Title", "Location", "Surname", "Telephone", "Add Files"})
        EXPECT_TRUE(labels.contains(
            QStringLiteral("<html><head/><body><p>%1<span style=\" color:#ff0000;\">*</span></p>"
                           "</body></html>")
                .arg(QLatin1String(word))))
            << word;
    // The given name has no red star, as the send does not require it.
    EXPECT_TRUE(labels.contains("<html><head/><body><p>Given name</p></body></html>"));
    QComboBox* codec = Child<QComboBox>(d, "codec");
    // The box's position is not the stored number: the first entry stands for 3, the second for 0
    // and the third for 10. Reordering the entries without the mapping would change what is
    // stored.
    const struct {
        int index;
        int codec;
    } cases[] = {{0, 3}, {1, 0}, {2, 10}};
    for (const auto& c : cases) {
        codec->setCurrentIndex(c.index);
        // Called by hand because choosing the index that is already current emits no signal; the
        // first case would otherwise test nothing.
        d->SaveStoryFields();
        EXPECT_EQ(d->codec(), c.codec) << codec->currentText().toStdString();
        EXPECT_EQ(SettingsStore->value("Upload/codec").toInt(), c.codec);
    }
}

// Two independent conditions make up the table. Send, Cancel and the http box are enabled while
// Stop is disabled. The editing widgets are enabled while there is no token, and the token also
// shows Cancel and turns "Send" into "Resend". With a token and Stop disabled, for example, the
// story can be sent again but not edited.
TEST_F(StoryDialog, EnablingFollowsTokenAndStop)
{
    struct Case {
        bool token, stop;
        bool send, editing, http, cancelShown;
        const char* sendText;
    } cases[] = {
        {false, false, true, true, true, false, "Send"},
        {false, true, false, true, false, false, "Send"},
        {true, true, false, false, false, true, "Resend"},
        {true, false, true, false, true, true, "Resend"},
    };
    // A child of a window that is not shown reports isVisible() as false, so the checks on Cancel
    // need the dialog on the (offscreen) display.
    dialog_->show();
    for (const Case& c : cases) {
        dialog_->story().token = c.token ? QStringLiteral("t") : QString();
        // The enabled state of Stop doubles as the mark of a running send. UpdateEnables reads it,
        // and the tests further down wait on it.
        Button("Stop")->setEnabled(c.stop);
        dialog_->UpdateEnables();
        dialog_->UpdateSendButton();
        // Names the case in a failure: "01" is no token with Stop enabled.
        const std::string at = std::to_string(c.token) + std::to_string(c.stop);
        EXPECT_EQ(Button("Send")->isEnabled(), c.send) << at;
        EXPECT_EQ(Button("Cancel")->isEnabled(), c.send) << at;
        EXPECT_EQ(Child<QCheckBox>(dialog_.get(), "http")->isEnabled(), c.http) << at;
        for (const char* w :
             {"addAudio", "addVideo", "addImage", "addText", "addDiv", "removeFile"})
            EXPECT_EQ(Button(w)->isEnabled(), c.editing) << at << w;
        for (const char* w : {"fileList", "codec", "thema", "city", "comments"})
            EXPECT_EQ(Child<QWidget>(dialog_.get(), w)->isEnabled(), c.editing) << at << w;
        // Recipients can be changed in all four states, also while a token is held.
        EXPECT_TRUE(Targets()->isEnabled()) << at;
        EXPECT_EQ(Button("Cancel")->isVisible(), c.cancelShown) << at;
        EXPECT_EQ(Button("Send")->text(), c.sendText) << at;
    }
    // Every refresh with editing enabled unchecks the http box.
    dialog_->story().token.clear();
    // With the token cleared this is the state in which editing is enabled, the one in which a
    // refresh unchecks the box.
    Button("Stop")->setEnabled(false);
    dialog_->UpdateEnables();
    Child<QCheckBox>(dialog_.get(), "http")->setChecked(true);
    dialog_->RefreshForm();
    EXPECT_FALSE(Child<QCheckBox>(dialog_.get(), "http")->isChecked());
}

TEST_F(StoryDialog, RowsCarryTheIconOfTheirKind)
{
    // The arrays with zero bytes are given with their lengths, since a plain string would end at
    // the first zero; the MP4 head would be empty and refused as such. Its literal is split
    // because "f" is a hex digit and would be read as part of the escape before it.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* icon;
    } cases[] = {
        {"photo.png", QByteArray("\x89PNG\r\n\x1a\n", 8), ":/mime_image"},
        {"clip.mp4",
         QByteArray("\0\0\0\x18"
                    "ftypmp42",
                    12),
         ":/mime_video"},
        {"take.mp3", QByteArray("ID3\x03\0\0\0\0\0\0", 10), ":/mime_audio"},
        {"song.opl", QByteArray("# show\n/rec/a.wav\n"), ":/mime_audio"},
        {"song.OPL", QByteArray("# show\n/rec/a.wav\n"), ":/mime_text"},
        {"notes.txt", QByteArray("hello\n"), ":/mime_text"},
        {"paper.pdf", QByteArray("%PDF-1.4\n"), ":/mime_text"},
        {"blob.bin", QByteArray("\x01\x02\x03\x04", 4), ":/mime_generic"},
    };
    for (const auto& c : cases) {
        // Adds a row to the list and returns the detected type, without putting the file into the
        // story. The second argument marks the file as already transferred.
        const QString type = dialog_->AddFileItem(File(c.name, c.bytes), false);
        ASSERT_FALSE(type.isEmpty()) << c.name;
        // New rows go to the end of the list, so the last one belongs to this case.
        QTreeWidgetItem* row = Files()->topLevelItem(Files()->topLevelItemCount() - 1);
        EXPECT_EQ(row->text(2), type);
        // QIcon has no comparison, so both icons are drawn at the same size and the images are
        // compared.
        EXPECT_EQ(row->icon(0).pixmap(32).toImage(),
                  QIcon(QLatin1String(c.icon)).pixmap(32).toImage())
            << c.name << " " << type.toStdString();
    }
    EXPECT_EQ(Files()->topLevelItem(3)->text(2), "text/plain");  // song.opl: audio by its suffix
    // Guards the comparisons above: if the resources were not linked in, both sides would be null
    // images and compare as equal.
    EXPECT_FALSE(QIcon(":/mime_generic").pixmap(32).isNull());
    // A finished file's name is dark green, and a legend below the list says what that means.
    QLabel* legend = Child<QLabel>(dialog_.get(), "transferred");
    // isHidden() asks for the label's own state. isVisible() would be false in any case here, as
    // the dialog is not shown.
    EXPECT_TRUE(legend->isHidden());
    dialog_->AddFileItem(File("done.txt", "x"), true);
    QTreeWidgetItem* done = Files()->topLevelItem(Files()->topLevelItemCount() - 1);
    EXPECT_EQ(done->foreground(0).color(), QColor(Qt::darkGreen));
    EXPECT_FALSE(legend->isHidden());
    EXPECT_TRUE(legend->text().contains(QColor(Qt::darkGreen).name()));
    EXPECT_TRUE(legend->text().endsWith(QLatin1String(" Transferred Files")));
    // The list made anew from a story without a sent file has no legend.
    dialog_->RefreshForm();
    EXPECT_TRUE(legend->isHidden());
}

TEST_F(StoryDialog, BadFilesAreRefusedWithATextAndNothingIsAdded)
{
    const QString fifo = files_ + QLatin1String("/pipe");
    // Opening a FIFO without a writer blocks, so the dialog has to look at the kind of file before
    // it reads any content. If that order changed, this test would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = files_ + QLatin1String("/folder");
    QDir().mkpath(folder);
    const QString empty = File("empty.wav", QByteArray());
    const QString elf = files_ + QLatin1String("/prog");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), elf));
    // The same program under an audio name: the content decides, and a harmless suffix does not
    // get it through.
    const QString elfWav = files_ + QLatin1String("/x.wav");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), elfWav));
    // Written without an execute bit, so the refusal cannot come from the file's permissions.
    const QString script = File("run.sh", "#!/bin/sh\necho hi\n");
    const QString dos =
        File("setup.exe", QByteArray("MZ\x90\0\x03\0\0\0", 8) + QByteArray(512, 'a'));
    const struct {
        QString path;
        QString status;
    } cases[] = {
        {empty, "Error: File " + empty + " is empty"},
        {files_ + "/missing.wav", "Error: File " + files_ + "/missing.wav is empty"},
        {folder, "Error: " + folder + " is not a regular file"},
        {fifo, "Error: " + fifo + " is not a regular file"},
        {elf, "Error: transmission of executable not supported"},
        {elfWav, "Error: transmission of executable not supported"},
        {script, "Error: transmission of executable not supported"},
        {dos, "Error: transmission of executable not supported"},
    };
    for (const auto& c : cases) {
        // The same dialog takes all the cases in turn, so the counts below also show that no
        // earlier refusal left a row or a story entry behind.
        dialog_->NewAddFile(c.path);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(Files()->topLevelItemCount(), 0) << c.path.toStdString();
        EXPECT_TRUE(dialog_->story().files.empty()) << c.path.toStdString();
    }
    // An empty path returns an empty type, the same sign of refusal a caller gets for a bad file.
    EXPECT_TRUE(dialog_->AddFileItem(QString(), false).isEmpty());

    // A recording with the x bit (a FAT or SMB mount) is a recording; a name with a newline and
    // one in a deep path are files like any other; the same file twice is one row, a file whose
    // name differs in case is another.
    const QString wav = Wav(QStringLiteral("take.wav"));
    ASSERT_EQ(chmod(QFile::encodeName(wav).constData(), 0755), 0);
    dialog_->NewAddFile(wav);
    dialog_->NewAddFile(wav);
    // Another spelling of the same path: duplicates are found by the file meant and not by
    // comparing the raw text.
    dialog_->NewAddFile(files_ + QLatin1String("/./take.wav"));
    EXPECT_EQ(Files()->topLevelItemCount(), 1);
    EXPECT_EQ(Files()->topLevelItem(0)->text(2), "audio/x-wav");
    dialog_->NewAddFile(Wav(QStringLiteral("TAKE.wav")));
    dialog_->NewAddFile(File(QStringLiteral("two\nlines.txt"), "text"));
    // Six folders of 50 letters with their slashes make 306 characters, so the path passes 300
    // while each name stays below the 255 bytes a file system commonly allows.
    QString deep = files_;
    for (int i = 0; i < 6; ++i)
        deep += QLatin1Char('/') + QString(50, QLatin1Char('d'));
    QDir().mkpath(deep);
    const QString longPath = deep + QLatin1String("/long.txt");
    QFile lf(longPath);
    ASSERT_TRUE(lf.open(QIODevice::WriteOnly) && lf.write("x") == 1);
    lf.close();
    ASSERT_GT(longPath.size(), 300);
    dialog_->NewAddFile(longPath);
    // take.wav, TAKE.wav, the name with the newline and the long path; the three adds of take.wav
    // gave one row.
    EXPECT_EQ(Files()->topLevelItemCount(), 4);
    EXPECT_EQ(dialog_->story().files.size(), 4u);

    // init adds only while no transfer is held, and with init set only to a story without files.
    dialog_->init(File("more.txt", "m"), true);
    EXPECT_EQ(Files()->topLevelItemCount(), 4);
    dialog_->init(File("more.txt", "m"), false);
    EXPECT_EQ(Files()->topLevelItemCount(), 5);
    EXPECT_EQ(Status(), "File added");
    // Both init calls asked for the password, including the one that added nothing.
    EXPECT_EQ(holder_.asked, 2);

    // Remove takes the selected rows out of the list and the story.
    Files()->topLevelItem(0)->setSelected(true);
    Button("removeFile")->click();
    EXPECT_EQ(Files()->topLevelItemCount(), 4);
    EXPECT_EQ(dialog_->story().files.size(), 4u);
}

TEST_F(StoryDialog, StorageLabelShowsUseAgainstTheLimit)
{
    QLabel* storage = Child<QLabel>(dialog_.get(), "storage");
    dialog_->NewAddFile(File("a.txt", "abc"));
    // A limit of 0 stands for no limit, and the label then stays empty.
    EXPECT_TRUE(storage->text().isEmpty());  // no limit
    dialog_->story().maxTotalSizeGb = 1;
    // Writing to the story's field does not redraw the label, so this is called by hand. Adding a
    // file redraws it, as the check after the big file shows.
    dialog_->ShowStorage();
    EXPECT_EQ(storage->text(),
              "<html><head/><body><p><span style=\" color:#000000;\">0.00 GB used / 1.00 GB "
              "remaining</span></p></body></html>");
    // A sparse 2.5 GiB file: over the limit in red, and the send check refuses it.
    const QString big = files_ + QLatin1String("/big.bin");
    {
        QFile f(big);
        // 5 shifted by 29 is 2684354560, which is 2.5 times 2 to the 30th and too large for a
        // 32-bit int, hence the cast. Against a limit of 1 this leaves 1.00 - 2.50 = -1.50; the
        // three bytes of a.txt vanish in the rounding. resize() writes no data, so the disk space
        // is not really taken.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(5) << 29));
    }
    dialog_->NewAddFile(big);
    EXPECT_EQ(storage->text(),
              "<html><head/><body><p><span style=\" color:#ff0000;\">2.50 GB used / -1.50 GB "
              "remaining</span></p></body></html>");
}

TEST_F(StoryDialog, SendCheckShowsTheBoxAndSendsNothing)
{
    // Each case starts from a complete form and takes away one required thing, so the box can have
    // no other cause.
    struct Case {
        const char* missing;
        std::function<void()> spoil;
    } cases[] = {
        {"title", [&] { Child<QLineEdit>(dialog_.get(), "thema")->clear(); }},
        {"place", [&] { Child<QLineEdit>(dialog_.get(), "city")->clear(); }},
        {"family name",
         [&] {
             // The name and the telephone number come from the settings and have no step of their
             // own in Complete, so the dialog has to read them again.
             SettingsStore->remove("Upload/FT/FamilyName");
             dialog_->RefreshForm();
         }},
        {"telephone",
         [&] {
             SettingsStore->remove("Upload/FT/TelephoneNumber");
             dialog_->RefreshForm();
         }},
        {"recipients", [&] { Targets()->clearSelection(); }},
        {"files",
         [&] {
             Files()->selectAll();
             Button("removeFile")->click();
         }},
    };
    for (const Case& c : cases) {
        Fresh();
        // The new dialog can find the story of the previous case in the story folder. Left there,
        // its file would be counted as well and the check for one file in Complete would fail.
        dialog_->story().DiscardStory();
        dialog_->RefreshForm();
        Complete();
        c.spoil();
        // Kept to compare after the click. The same manager, a disabled Stop and an empty token
        // together show that no send was begun.
        QNetworkAccessManager* before = dialog_->manager();
        boxes_.clear();
        Button("Send")->click();
        // Comparing whole lists also proves that exactly one box came up.
        EXPECT_EQ(boxes_,
                  QStringList("Please complete required (<span style=\"color:red;\">*</span>) "
                              "fields"))
            << c.missing;
        EXPECT_EQ(dialog_->manager(), before) << c.missing;
        EXPECT_FALSE(Button("Stop")->isEnabled()) << c.missing;
        EXPECT_TRUE(dialog_->story().token.isEmpty());
    }
}

TEST_F(StoryDialog, FileDialogsArePreparedPerKind)
{
    QList<QFileDialog*> seen;
    // Values copied out of the dialog inside the hook; the dialog itself need not exist any more
    // when they are checked.
    struct Seen {
        QString caption, sheet;
        QStringList filters, sidebar;
        QString folder;
        bool several, maximised;
    };
    QList<Seen> got;
    const QString answer = File("pick.txt", "p");
    // Runs in place of showing the dialog, and the list it returns is taken as the user's choice.
    SetFileDialogHook([&](QFileDialog* d) {
        Seen s;
        s.caption = d->windowTitle();
        s.sheet = d->styleSheet();
        s.filters = d->nameFilters();
        for (const QUrl& u : d->sidebarUrls())
            s.sidebar << u.toLocalFile();
        s.folder = d->directory().absolutePath();
        s.several = d->fileMode() == QFileDialog::ExistingFiles;
        s.maximised = d->windowState() & Qt::WindowMaximized;
        got.append(s);
        return QStringList{answer, File("pick2.txt", "q")};
    });
    // The expected folders come from the same Qt call for whoever runs the test, so no home folder
    // is written into the table.
    const auto loc = [](QStandardPaths::StandardLocation l) {
        return QStandardPaths::standardLocations(l);
    };
    const struct {
        const char* button;
        const char* caption;
        QStringList folders;
        QStringList filters;
    } cases[] = {
        {"addAudio",
         "Select Audio to Add",
         // The default folder "/rec" + "/"; the file dialog keeps folders without a last "/".
         loc(QStandardPaths::MusicLocation) + QStringList("/rec"),
         {"Audio files (*.wav *.bwf *.opl *.mus *.mp3)", "Playlist (*.opl)", "Any (*.*)"}},
        {"addVideo",
         "Select Video to Add",
         loc(QStandardPaths::MoviesLocation),
         {"Video files (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov)", "Any (*.*)"}},
        {"addImage",
         "Select Image to Add",
         loc(QStandardPaths::PicturesLocation),
         {"Image files (*.png *.gif *.jpg *.bmp *.tiff)", "Any (*.*)"}},
        {"addText",
         "Select Text File to Add",
         loc(QStandardPaths::DocumentsLocation),
         {"Text Files (*.txt *.doc *.docx *.odt *.pdf)", "Any (*.*)"}},
        {"addDiv", "Select File to Add", loc(QStandardPaths::DocumentsLocation), {"Any (*.*)"}},
    };
    for (const auto& c : cases) {
        got.clear();
        Button(c.button)->click();
        // Fatal, because the lines below index the first element.
        ASSERT_EQ(got.size(), 1) << c.button;
        EXPECT_EQ(got[0].caption, c.caption);
        EXPECT_EQ(got[0].filters, c.filters) << c.button;
        EXPECT_EQ(got[0].sidebar, c.folders) << c.button;
        EXPECT_TRUE(got[0].several && got[0].maximised) << c.button;
        EXPECT_EQ(got[0].sheet,
                  "QDialog{ background: rgba(158, 152, 127, 255); } QLabel { color: black; } "
                  "QPushButton { min-height: 1.5em; min-width: 4em; } QAbstractItemView { "
                  "min-width: 5em; } QAbstractItemView::item { min-height: 1.5em; }");
    }
    // Five clicks with two files each are ten adds; the duplicates are dropped across the
    // different buttons too.
    EXPECT_EQ(Files()->topLevelItemCount(), 2);  // both chosen files, each once
    // With a play file, the audio dialog offers its folder.
    playFile_ = QStringLiteral("/media/show/take.wav");
    got.clear();
    Button("addAudio")->click();
    ASSERT_EQ(got.size(), 1);
    // The folder is taken from the path's text: the file does not exist here, and the dialog was
    // built before playFile_ was set.
    EXPECT_EQ(got[0].sidebar.last(), "/media/show");
}

TEST_F(StoryDialog, AccountListFillsTheRecipients)
{
    // The story's organisation is cut at ".", the account name after its last "@" is compared
    // with the whole organisation text, ignoring case.
    SettingsStore->setValue("Upload/FT/Organisation", QStringLiteral("Example.ORG"));
    // The refresh takes the organisation from the settings into the form, the save then puts its
    // shortened form into the story. Both are needed before the story can be checked.
    dialog_->RefreshForm();
    dialog_->SaveStoryFields();
    EXPECT_EQ(dialog_->story().organisation, "Example");
    const char* config = R"({"MaxTotalSizeInGb":3,"ExpirationInDays":2,"ChunksizeInBytes":4096,
        "accounts":[{"name":"a@b@example.org","account":"mine"},{"name":"x@example","account":"no"},
                    {"account":"nameless"}],
        "lra":[{"account":"public","targets":["Pub",7]},{"account":"MINE","targets":["Own"]},
               {"account":"no","targets":["Other"]},{"account":"mine"}]})";
    // Set before the config is read, because the rows are selected while the list is filled.
    dialog_->story().notificationList = QStringLiteral("Own;pub");
    ASSERT_TRUE(dialog_->ReadAccountConfig(Json(config)));
    QStringList rows, selected;
    for (int i = 0; i < Targets()->topLevelItemCount(); ++i) {
        rows << Targets()->topLevelItem(i)->text(0);
        if (Targets()->topLevelItem(i)->isSelected())
            selected << rows.last();
    }
    EXPECT_EQ(rows, QStringList({"Pub", "Own"}));
    EXPECT_EQ(selected, QStringList("Own"));  // the kept list is compared case-sensitively
    EXPECT_EQ(dialog_->story().maxTotalSizeGb, 3);
    EXPECT_EQ(dialog_->story().expirationDays, 2);
    EXPECT_EQ(dialog_->story().chunkSize, 4096);
    // The list is as wide as its column, but at least 80, plus the frame on both sides.
    EXPECT_EQ(Targets()->width(),
              qMax(Targets()->columnWidth(0), 80) + 2 * Targets()->frameWidth());

    // The cases run on the same dialog and their order matters. "{}" has no "lra" and leaves 3, 2
    // and 4096 from the config above. The next ones have it but name no limits, so the defaults 0,
    // 7 and 16384 apply even where no row results and false is returned. Negative numbers and an
    // oversized chunk also fall back to the defaults.
    struct Case {
        const char* json;
        bool rows;
        int max, days, chunk;
    } cases[] = {
        {"{}", false, 3, 2, 4096},
        {R"({"lra":[{"account":"public"}]})", false, 0, 7, 16384},
        {R"({"lra":[{"account":"public","targets":[1,2]}]})", false, 0, 7, 16384},
        {R"({"ChunksizeInBytes":-1,"MaxTotalSizeInGb":-4,"ExpirationInDays":-1,
             "lra":[{"account":"public","targets":["P"]}]})",
         true,
         0,
         7,
         16384},
        {R"({"ChunksizeInBytes":2147483647,"lra":[{"account":"public","targets":["P"]}]})",
         true,
         0,
         7,
         16384},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialog_->ReadAccountConfig(Json(c.json)), c.rows) << c.json;
        EXPECT_EQ(dialog_->story().maxTotalSizeGb, c.max) << c.json;
        EXPECT_EQ(dialog_->story().expirationDays, c.days) << c.json;
        EXPECT_EQ(dialog_->story().chunkSize, c.chunk) << c.json;
    }
    // 10000 targets are 10000 rows.
    QJsonArray many;
    for (int i = 0; i < 10000; ++i)
        many.append(QString::number(i));
    QJsonObject lra{{"account", "public"}, {"targets", many}};
    EXPECT_TRUE(dialog_->ReadAccountConfig(QJsonObject{{"lra", QJsonArray{lra}}}));
    // The case before left one row, "P". The exact count shows that the list is replaced and not
    // extended.
    EXPECT_EQ(Targets()->topLevelItemCount(), 10000);

    // The body: cut at its first "{", bounded at 1 MiB.
    const struct {
        // The long body carries 2 << 20 letters, 2 MiB, and is refused for its size although its
        // JSON is well formed.
        QByteArray body;
        bool ok;
    } bodies[] = {
        {"junk before {\"lra\":[]}", true},
        {"no brace at all", false},
        {"{}", true},              // read, then refused by ReadAccountConfig
        {"[{\"lra\":1}]", false},  // cut at "{", the array's "]" remains
        {"[1,2]", false},
        {"null", false},
        {"{\"a\":\"" + QByteArray(2 << 20, 'x') + "\"}", false},
    };
    for (const auto& b : bodies) {
        QJsonObject o;
        EXPECT_EQ(ParseAccountList(b.body, &o), b.ok) << b.body.left(40).toStdString();
    }

    // No address, or one that is not https: nothing is requested.
    for (const char* address : {"", "http://127.0.0.1:1/accounts", "ftp://h/x", "https://"}) {
        SettingsStore->setValue(kFtAccountListSetting, QLatin1String(address));
        EXPECT_FALSE(dialog_->RequestAccountList()) << address;
    }
}

TEST_F(StoryDialog, ErrorsAreRetriedFiveTimesThenTheSendEnds)
{
    // A connection to a port without a listener is refused at once on the loopback, so each
    // attempt fails quickly and without a server.
    const uint16_t closed = PickFreePort(SOCK_STREAM);  // nothing listens there
    ASSERT_NE(closed, 0);
    SettingsStore->setValue(kFtHostSetting, QStringLiteral("127.0.0.1:%1").arg(closed));
    Complete();
    // With a tick of an hour the timer does not fire during the test; on_retryTimer() is called
    // directly, and the 60 seconds pass without waiting.
    dialog_->setRetryTick(3600 * 1000);  // the test steps the countdown itself
    Button("Send")->click();
    EXPECT_EQ(holder_.asked, 1);  // the password is asked before the token request
    const auto waitForRetry = [&](int count) {
        // The second condition ends the wait when the send gives up early, so a wrong count fails
        // the assertion below instead of hanging.
        while (dialog_->retryCount() != count && Button("Stop")->isEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    // The first failure sets the count to 1 and starts a countdown. Five countdowns lead to five
    // more attempts, so six requests fail in all, and the sixth failure ends the send.
    for (int retry = 1; retry <= 5; ++retry) {
        waitForRetry(retry);
        ASSERT_EQ(dialog_->retryCount(), retry);
        // Has to be read before the first tick, which replaces the error with the countdown.
        EXPECT_TRUE(Status().startsWith("Error at upload request, Server replied: ")) << retry;
        EXPECT_TRUE(Button("Stop")->isEnabled());
        EXPECT_FALSE(Button("Send")->isEnabled());
        // Eleven ticks show 55 down to 5 in steps of 5. The twelfth completes the 60 seconds and
        // sends.
        for (int seconds = 55; seconds >= 5; seconds -= 5) {
            dialog_->on_retryTimer();
            ASSERT_EQ(Status(), QStringLiteral("Error: Trying again in %1 seconds").arg(seconds));
        }
        dialog_->on_retryTimer();  // 60 s: the send again
    }
    while (Button("Stop")->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Back to 0, so a later click on Send has its five retries again.
    EXPECT_EQ(dialog_->retryCount(), 0);
    EXPECT_FALSE(dialog_->retryPending());
    EXPECT_TRUE(Status().startsWith("Error at upload request, Server replied: "));
    EXPECT_TRUE(Button("Send")->isEnabled());
}

TEST_F(StoryDialog, StopDuringTheCountdownEndsTheSend)
{
    const uint16_t closed = PickFreePort(SOCK_STREAM);
    SettingsStore->setValue(kFtHostSetting, QStringLiteral("127.0.0.1:%1").arg(closed));
    Complete();
    dialog_->setRetryTick(3600 * 1000);
    // Stop keeps a token the story holds. The two rounds differ in the button's text afterwards:
    // "Resend" with a token, "Send" without one.
    for (bool held : {false, true}) {
        Button("Send")->click();
        while (!dialog_->retryPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // One tick puts the stop in the middle of a countdown and not before its beginning.
        dialog_->on_retryTimer();
        // Set after the request has failed, so this made-up token is not used for a request; it is
        // there for Stop to find.
        dialog_->story().token = held ? QStringLiteral("held") : QString();
        Button("Stop")->click();
        EXPECT_EQ(Status(), "Transfer stopped by user");
        EXPECT_FALSE(dialog_->retryPending());
        EXPECT_EQ(dialog_->retryCount(), 0);
        EXPECT_TRUE(Button("Send")->isEnabled());
        EXPECT_EQ(Button("Send")->text(), held ? "Resend" : "Send");
        // A token left over would lock the editing widgets and make the next click a resend.
        dialog_->story().token.clear();
    }
    // A retry whose story lost its recipients meanwhile ends with the box, not half-way.
    Button("Send")->click();
    while (!dialog_->retryPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    Targets()->clearSelection();
    boxes_.clear();
    // Twelve ticks are one full countdown. The last one runs the send check again, which now finds
    // no recipient.
    for (int step = 0; step < 12; ++step)
        dialog_->on_retryTimer();
    // One box, then the retry is over: Stop is disabled and no new countdown waits. Without that,
    // the box would come back every minute.
    EXPECT_EQ(boxes_.size(), 1);
    EXPECT_FALSE(dialog_->retryPending());
    EXPECT_FALSE(Button("Stop")->isEnabled());
    EXPECT_TRUE(Button("Send")->isEnabled());
}

TEST_F(StoryDialog, CancelArchivesAndTheHistoryGivesItBack)
{
    Complete();
    dialog_->NewAddFile(File("notes.txt", "n"));
    // Without a token Cancel is hidden but enabled, and click() works on a hidden button.
    Button("Cancel")->click();
    EXPECT_EQ(Status(), "Story Cancelled");
    EXPECT_EQ(Files()->topLevelItemCount(), 0);
    EXPECT_TRUE(Child<QLineEdit>(dialog_.get(), "thema")->text().isEmpty());

    // A story sent completely: archived without the "Finished" mark.
    Complete();
    // Refers to the dialog's own story object, which stays the same while stories are discarded
    // and taken back; the loop over its files further down depends on that.
    FTransfer& story = dialog_->story();
    // Set by hand in place of a real transfer, which would need a server. This makes the archived
    // story appear as "Send" and not as "Cancelled".
    story.complete = true;
    for (auto& f : story.files)
        f->finished = true;
    // Archive before discard: the discard empties the story, and nothing would be left to write.
    ASSERT_TRUE(story.Archive());
    story.DiscardStory();
    dialog_->RefreshForm();

    QTreeWidget* history = Child<QTreeWidget>(dialog_.get(), "History");
    // The history is read from its folder when its tab is opened, so the story archived just above
    // is listed.
    Child<QTabWidget>(dialog_.get(), "tabWidget")->setCurrentIndex(1);
    ASSERT_EQ(history->topLevelItemCount(), 2);
    QStringList states;
    for (int i = 0; i < 2; ++i)
        states << history->topLevelItem(i)->text(2);
    // Sorted because the two stories are archived within moments of each other and the test does
    // not depend on their order.
    states.sort();
    EXPECT_EQ(states, QStringList({"Cancelled", "Send"}));

    QTreeWidgetItem* cancelled = history->findItems("Cancelled", Qt::MatchExactly, 2).value(0);
    ASSERT_NE(cancelled, nullptr);
    // Cleared so that the selection checked below can only have come from the archived story.
    Targets()->clearSelection();
    dialog_->on_History_itemClicked(cancelled, 0);
    EXPECT_EQ(Status(), "Meta data retrieved from story Flood");
    EXPECT_EQ(Child<QTabWidget>(dialog_.get(), "tabWidget")->currentIndex(), 0);
    EXPECT_EQ(Files()->topLevelItemCount(), 2);
    EXPECT_TRUE(Targets()->topLevelItem(0)->isSelected());
    EXPECT_FALSE(Targets()->topLevelItem(1)->isSelected());
    // -1 means that no chunk has gone out yet. Chunks count from 0, so a story taken back is sent
    // from its beginning.
    for (const auto& f : story.files)
        EXPECT_EQ(f->lastChunkId, -1);
    EXPECT_EQ(Child<QLineEdit>(dialog_.get(), "city")->text(), "Bonn");

    // The sent story comes back with its texts and recipients but without files, and is refused.
    Child<QTabWidget>(dialog_.get(), "tabWidget")->setCurrentIndex(1);
    // Looked up after the tab is opened again, since the list is filled anew then and an item
    // pointer from before must not be used.
    QTreeWidgetItem* sent = history->findItems("Send", Qt::MatchExactly, 2).value(0);
    ASSERT_NE(sent, nullptr);
    dialog_->on_History_itemClicked(sent, 0);
    EXPECT_EQ(Child<QLineEdit>(dialog_.get(), "thema")->text(), "Flood");
    EXPECT_EQ(Files()->topLevelItemCount(), 0);
    boxes_.clear();
    Button("Send")->click();
    // The story has its title, place and recipients again, so the missing files are what the box
    // is about.
    EXPECT_EQ(boxes_.size(), 1);

    // A corrupt story file is listed as unreadable; taking it back fails with a text.
    {
        // Placed straight into the history folder, with JSON that breaks off inside an array.
        QFile junk(FTransfer::HistoryFolder() + QLatin1String("/junk.json"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("{\"WorkingTitle\": [");
    }
    // Leaving the tab and coming back forces a new reading of the folder. Setting an index that is
    // already current would emit no signal.
    Child<QTabWidget>(dialog_.get(), "tabWidget")->setCurrentIndex(0);
    Child<QTabWidget>(dialog_.get(), "tabWidget")->setCurrentIndex(1);
    // The read error stands in the title column, as the title could not be read.
    QTreeWidgetItem* junkRow = history->findItems("! Read Error", Qt::MatchExactly, 3).value(0);
    ASSERT_NE(junkRow, nullptr);
    dialog_->on_History_itemClicked(junkRow, 0);
    EXPECT_FALSE(Status().isEmpty());
    EXPECT_EQ(Files()->topLevelItemCount(), 0);

    // A history row whose file was deleted, and a row without a path, change nothing.
    Child<QTabWidget>(dialog_.get(), "tabWidget")->setCurrentIndex(1);
    QTreeWidgetItem* row = history->topLevelItem(0);
    // The row keeps the path of its story file as user data in column 0, and the file is removed
    // behind the dialog's back.
    QFile::remove(row->data(0, Qt::UserRole).toString());
    dialog_->on_History_itemClicked(row, 0);
    EXPECT_EQ(Status(), "Cannot Retrieve the story");
    // A null item is accepted as well and leaves the dialog as it is.
    dialog_->on_History_itemClicked(nullptr, 0);
    Button("ClearHistory")->click();
    EXPECT_EQ(history->topLevelItemCount(), 0);
}

TEST_F(StoryDialog, BuilderMakesTheDialogReady)
{
    const QString folder = DataRoot + QLatin1String("sornft");
    EXPECT_EQ(FTransfer::StoryFolder(), QDir(folder).absolutePath());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The folder holds the author's stories, so it is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The same chunk size and limit that ReadAccountConfig falls back to, so the dialog can work
    // before an account list has arrived.
    EXPECT_EQ(dialog_->story().chunkSize, 16384);
    EXPECT_EQ(dialog_->story().maxTotalSizeGb, 0);
    EXPECT_EQ(dialog_->story().conversionCodec, 3);
    EXPECT_EQ(dialog_->codec(), 3);
    EXPECT_NE(dialog_->manager(), nullptr);
    // The dialog keeps the whole text, which is compared with the account names; the story gets
    // the part before the ".".
    EXPECT_EQ(dialog_->organisation(), "Example.org");
    EXPECT_EQ(Button("Send")->text(), "Send");
    QString pw;
    // Emitted from the test to prove that the builder connected the holder. The answer is there
    // when the emit returns.
    emit dialog_->GetFTCredentials(&pw);
    EXPECT_EQ(pw, "secret");
    // Shown first, as the check after the click would also pass for a dialog that was never
    // visible.
    dialog_->show();
    Button("Exit")->click();
    EXPECT_FALSE(dialog_->isVisible());
}

}  // namespace uploadft_test

#include "uploadft_test.moc"
