// RecordFile's naming and numbering in a scratch folder, and CLiveLib::SetRecordFile: the file
// chosen, ".out" and ".in" in record mode 5, the folder error, and the files freed with
// CLiveLib.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "appcore.h"
#include "clivelib.h"
#include "recordfile.h"

namespace recordfile_test {

namespace {

// One folder situation and the name it must lead to. The files in `existing` are created first,
// then a RecordFile is made with number -1, which leaves the choice of the number to the folder's
// contents.
struct NameCase {
    const char* name;
    std::vector<const char*> existing;  // files already in the folder
    const char* text;
    const char* nameTemplate;
    const char* expected;  // the file name chosen
};

// The number is one above the highest that fits, so 003 and 007 give 008 and the gap at 004 stays
// open. Three digits are a minimum width: 999 is followed by 1000, and 1000 beats 999 although it
// sorts before it as text. A file counts only if its whole name fits the template, so
// Studio_009.in.wav leaves the ".out" row at 005. In the text itself slashes, colons, question
// marks and percent signs are dropped, leading blanks go and a run of blanks shrinks to one.
const NameCase kNameCases[] = {
    {"empty_folder", {}, "Studio", "%b_%n", "Studio_001.wav"},
    {"after_007", {"Studio_007.wav", "Studio_003.wav"}, "Studio", "%b_%n", "Studio_008.wav"},
    {"numbers_compare_as_numbers",
     {"Studio_999.wav", "Studio_1000.wav"},
     "Studio",
     "%b_%n",
     "Studio_1001.wav"},
    {"1000_after_999", {"Studio_999.wav"}, "Studio", "%b_%n", "Studio_1000.wav"},
    {"other_names_do_not_count",
     {"Studio_x.wav", "Other_009.wav", "Studio_004.txt"},
     "Studio",
     "%b_%n",
     "Studio_001.wav"},
    {"number_first", {"012_Studio.wav"}, "Studio", "%n_%b", "013_Studio.wav"},
    {"out_suffix_third_from_end",
     {"Studio_004.out.wav", "Studio_009.in.wav"},
     "Studio",
     "%b_%n.out",
     "Studio_005.out.wav"},
    {"no_number_in_template", {"Take.wav"}, "Take", "%b", "Take.wav"},
    {"colon_and_question_removed", {}, "Live: Why?", "%b_%n", "Live Why_001.wav"},
    {"slashes_and_dots_stay_inside", {}, "../../etc/x", "%b_%n", "....etcx_001.wav"},
    {"white_space_trimmed", {}, "  Morning   Show ", "%b_%n", "Morning Show _001.wav"},
    {"placeholder_in_name_stays_text", {}, "50%n", "%b_%n", "50n_001.wav"},
};

class RecordNames : public testing::TestWithParam<NameCase> {};

// Runs once per row, each time in a new temporary folder, so numbers found in one row can't
// influence the next.
TEST_P(RecordNames, ChoosesTheNextFreeNameInsideTheFolder)
{
    const NameCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* f : c.existing) {
        QFile file(dir.filePath(QString::fromUtf8(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // The constructor both picks the name and tries out the folder. In the row without "%n" the
    // chosen Take.wav exists already, so the file count further down also shows that the trial
    // leaves an earlier recording in place.
    RecordFile r(dir.path(), QString::fromUtf8(c.text), -1, QString::fromUtf8(c.nameTemplate));
    ASSERT_FALSE(r.Failed());
    const QFileInfo chosen(r.FileName());
    EXPECT_EQ(chosen.fileName().toStdString(), c.expected);
    // Guards the row with "../../etc/x": the name must stay directly in the folder, whatever path
    // the text seems to describe.
    EXPECT_EQ(chosen.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    // Only the probe touched the folder, and it is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
              int(c.existing.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, RecordNames, testing::ValuesIn(kNameCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(RecordFileTest, DateAndTimePlaceholders)
{
    // The test sets no clock, so it can check only the shape of the digits. exactMatch needs the
    // whole name to fit, with nothing before or after the pattern.
    const QString name =
        QFileInfo(RecordFile::MakeFileName(
                      QStringLiteral("/r"), QStringLiteral("S"), 4, QStringLiteral("%b %s %t")))
            .fileName();
    EXPECT_TRUE(
        QRegExp(QStringLiteral("S \\d{6}-\\d{6} \\d\\d-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.wav"))
            .exactMatch(name))
        << name.toStdString();
    EXPECT_EQ(RecordFile::MakeFileName(
                  QStringLiteral("/r"), QStringLiteral("S"), 0, QStringLiteral("%b_%s")),
              QStringLiteral("/r/S_000.wav"));
}

class SetRecordFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        lib_ = std::make_unique<CLiveLib>();
    }
    // Members are destroyed in reverse order, so lib_ goes first, while its folder and the
    // settings store still exist. SetUp creates lib_ last for the same reason: the scratch store
    // is already in place when CLiveLib is constructed.
    ScopedSettingsStore store_;
    QTemporaryDir dir_;
    std::unique_ptr<CLiveLib> lib_;
};

TEST_F(SetRecordFileTest, PreparesTheNextRecordingInTheFolder)
{
    // Lies in the parent folder, not in the one used first. The first call must therefore begin at
    // 001, and only the second call, on the parent itself, sees 041.
    QFile earlier(dir_.filePath(QStringLiteral("Studio_041.wav")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    // A stale count from an earlier recording, there to show that preparing a new file sets it
    // back to 0.
    lib_->recordSamples = 5;
    const QString folder = dir_.filePath(QStringLiteral("made/on/demand"));
    ASSERT_EQ(lib_->SetRecordFile(folder, QStringLiteral("Studio"), -1, QStringLiteral("%b_%n")),
              0);
    RecordFile* file = lib_->recordFile.load();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(lib_->recordFileIn.load(), nullptr);
    EXPECT_EQ(file->FileName(), folder + QStringLiteral("/Studio_001.wav"));
    EXPECT_EQ(lib_->recordNumber, 1);
    EXPECT_EQ(lib_->recordingFolder, folder);
    EXPECT_EQ(lib_->recordName, QStringLiteral("Studio"));
    EXPECT_EQ(lib_->recordSuffix, QStringLiteral("%b_%n"));
    EXPECT_EQ(lib_->recordSamples.load(), 0);
    EXPECT_EQ(lib_->recordWriteCall, &RecordFile::WriteAudio);
    EXPECT_EQ(lib_->ExpandRecordName(), QStringLiteral("Studio (001)"));

    // The existing folder numbers on from its highest recording; the old file goes.
    ASSERT_EQ(
        lib_->SetRecordFile(dir_.path(), QStringLiteral("Studio"), -1, QStringLiteral("%b_%n")), 0);
    // 41 + 1, not 1 + 1: the number comes from the folder and not from the recordNumber left by
    // the call before.
    EXPECT_EQ(lib_->recordNumber, 42);
    EXPECT_NE(lib_->recordFile.load(), nullptr);
    // A given number is kept.
    ASSERT_EQ(
        lib_->SetRecordFile(dir_.path(), QStringLiteral("Studio"), 7, QStringLiteral("%b_%n")), 0);
    // The folder's highest number is still 41, yet 7 stands, since only -1 starts the search.
    EXPECT_EQ(lib_->recordNumber, 7);
}

TEST_F(SetRecordFileTest, RecordModeFiveMakesOutAndInFiles)
{
    lib_->recordMode = 5;
    ASSERT_EQ(
        lib_->SetRecordFile(dir_.path(), QStringLiteral("Studio"), -1, QStringLiteral("%b_%n")), 0);
    ASSERT_NE(lib_->recordFile.load(), nullptr);
    ASSERT_NE(lib_->recordFileIn.load(), nullptr);
    EXPECT_EQ(QFileInfo(lib_->recordFile.load()->FileName()).fileName(),
              QStringLiteral("Studio_001.out.wav"));
    EXPECT_EQ(QFileInfo(lib_->recordFileIn.load()->FileName()).fileName(),
              QStringLiteral("Studio_001.in.wav"));
    // The kept template is the caller's own. ".out" and ".in" go only into the two file names, so
    // passing recordSuffix to a later call doesn't add them twice.
    EXPECT_EQ(lib_->recordSuffix, QStringLiteral("%b_%n"));
    // Back to one file: the ".in" file goes.
    lib_->recordMode = 0;
    ASSERT_EQ(
        lib_->SetRecordFile(dir_.path(), QStringLiteral("Studio"), -1, QStringLiteral("%b_%n")), 0);
    EXPECT_EQ(lib_->recordFileIn.load(), nullptr);
}

TEST_F(SetRecordFileTest, UnwritableFolderSignalsAndKeepsThePreviousFile)
{
    // A call that succeeds first, so that there is a file, a folder and a name for the failing
    // call to leave alone.
    ASSERT_EQ(
        lib_->SetRecordFile(dir_.path(), QStringLiteral("Studio"), -1, QStringLiteral("%b_%n")), 0);
    RecordFile* before = lib_->recordFile.load();
    // A folder below a plain file can be made by nobody, root included.
    QFile plain(dir_.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString folder = dir_.filePath(QStringLiteral("plain/recordings"));
    // Must be connected before the call, as the signal is counted right after it without running
    // an event loop.
    QSignalSpy spy(lib_.get(), &CLiveLib::DefaultRecordingFolderError);
    EXPECT_EQ(lib_->SetRecordFile(folder, QStringLiteral("Other"), -1, QStringLiteral("%b_%n")), 1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), folder);
    // File, folder and name stay together as one set, so after the error CLiveLib still describes
    // the recording prepared before it.
    EXPECT_EQ(lib_->recordFile.load(), before);
    EXPECT_EQ(lib_->recordingFolder, dir_.path());
    EXPECT_EQ(lib_->recordName, QStringLiteral("Studio"));
}

TEST_F(SetRecordFileTest, ARecordingLandsUnderTheChosenNameAndCLiveLibFreesBothFiles)
{
    lib_->recordMode = 5;
    ASSERT_EQ(
        lib_->SetRecordFile(dir_.path(), QStringLiteral("Studio"), -1, QStringLiteral("%b_%n")), 0);
    RecordFile* out = lib_->recordFile.load();
    // Stereo, 8000 Hz, 16 bits. Only the ".out" file is started, so the reset at the end has to
    // free one finished file and one that was never written.
    ASSERT_EQ(out->WriteHeader({2, 8000, 16}), kRecordOk);
    // 160 stereo frames are 20 ms at 8000 Hz. The loop writes 24000 / 160 = 150 of these blocks,
    // three seconds in all, which is above the two seconds a recording must last to be kept.
    std::vector<int32_t> block(160 * 2, 1 << 28);
    for (int i = 0; i < 8000 * 3 / 160; ++i)
        lib_->recordWriteCall(out, block.data(), 160, 2);
    EXPECT_EQ(out->Finish(), 1);
    // 8000 frames x 3 s x 4 bytes per stereo frame is 96000 bytes of audio; the header makes the
    // file larger than that.
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("Studio_001.out.wav"))).size() >
                8000 * 3 * 4);
    lib_.reset();  // frees both files (the leak checker of the sanitizer pass watches)
}

}  // namespace

}  // namespace recordfile_test
