// CLiveLib's recording and playback control with the real engine on the stepped test device:
// the playlist plays one entry at a time and wraps, stale play-timer finishes do nothing, bad
// play files and lists, the disk-space rules on an injected free-space figure, record modes and
// channel rules, short recordings, and the mono/stereo question.
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "player.h"
#include "playlistfile.h"
#include "publisher.h"
#include "recordfile.h"
#include "tone.h"
#include "windowhelpers.h"

namespace play_record_test {

namespace {

// Clears the profile first, so the fields not set here hold ClearStationProfile's values; only the
// channel count differs between callers.
StationProfile RtpProfile(int channels)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = channels;
    p.sampleRate = 48000;
    p.bitrate = 64000;
    p.frames = 1;
    return p;
}

// A 16-bit mono tone file.
bool WriteTone(const QString& path, int rate, int frames, double hz)
{
    // A frame is one sample here because the file is mono: 4410 frames at 44100 last 100 ms, and
    // 4800 frames at 48000 last the same.
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = int16_t(12000 * std::sin(2 * M_PI * hz * i / rate));
    return WriteWav16(QFile::encodeName(path).toStdString(), samples, rate, 1);
}

// Lets a test drive the library on its own thread. The device moves only when Step is called, the
// timer requests are noted instead of starting anything, and message boxes are answered by a hook.
// A test must therefore call myplayTimer, myrecordTimer and myplayFileEnd itself, in the order the
// live window's timers would.
class PlayRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // This flag is no member of the fixture and would carry over from one test to the next, so
        // it is cleared both before the library is made and after it is gone.
        audioRunning = false;
        lib_ = std::make_unique<CLiveLib>();
        NullAudioConfig device;
        // Without this the device runs on a thread of its own, and the exact frame counts below
        // would depend on timing.
        device.stepped = true;
        lib_->UseTestAudio(&device);
        lib_->NewAudioIO(
            QStringLiteral("Off"), OrvaAudioDevice(true), OrvaAudioDevice(true), 0, 0, -10);
        // Mono is the starting point; tests that need other channels or names call NewProfile
        // again with their own profile.
        const StationProfile p = RtpProfile(1);
        lib_->NewProfile(&p);
        // The timers are the live window's: here the test runs their work itself.
        QObject::connect(
            lib_.get(),
            &CLiveLib::StartStopTimer,
            lib_.get(),
            [this](int type, int) { timerCalls_.push_back(type); },
            Qt::DirectConnection);
        // Stands in for showing the box: notes it as "title: text", then clicks the button whose
        // text is exactly boxAnswer_. The return value is Ok in every case, so only the click
        // tells one answer from another, and an empty boxAnswer_ clicks nothing, which the caller
        // sees as a cancelled box.
        previousHook_ = SetMessageBoxHook([this](QMessageBox* box) {
            boxes_.push_back(box->windowTitle() + QStringLiteral(": ") + box->text());
            if (!boxAnswer_.isEmpty()) {
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == boxAnswer_)
                        b->click();
            }
            return int(QMessageBox::Ok);
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is taken out before anything it uses goes. The
        // library is then ended while the folder and the settings store still exist.
        SetMessageBoxHook(previousHook_);
        lib_.reset();
        audioRunning = false;
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // A list of the given tone files, each entry named "Entry <n>".
    QString WriteList(const QStringList& files)
    {
        std::vector<PlaylistItem> items(size_t(files.size()));
        for (int i = 0; i < files.size(); ++i) {
            ClearPlaylistItem(&items[size_t(i)]);
            SetPlaylistItemPath(&items[size_t(i)], QFile::encodeName(files[i]).constData());
            const QString name = QStringLiteral("Entry %1").arg(i + 1);
            // Copies UTF-16 units and writes no terminator: "Entry 1" fills seven units, and what
            // follows them is as ClearPlaylistItem left it.
            for (int k = 0; k < name.size(); ++k)
                items[size_t(i)].displayName[k] = name.at(k).unicode();
        }
        // The name is fixed, so a test can have one list at a time; a second call writes to the
        // same path.
        const QString path = Path(QStringLiteral("list.opl"));
        PlaylistFile list;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failure the path is still returned, and the caller's own checks
        // go on with it.
        EXPECT_TRUE(list.Create(path, int(items.size()), items.data()))
            << list.error().toStdString();
        return path;
    }
    // Runs the play timer and the device until the entry ends; false when it never does.
    bool PlayToTheEnd()
    {
        // The limit turns an entry that never ends into a failed test instead of a hang. With a
        // step of 10 ms, as the half second of 50 steps in the recording test implies, each round
        // plays 50 ms and the whole loop 100 s, far more than the longest entry here.
        for (int i = 0; i < 2000; ++i) {
            lib_->TestAudioDevice()->Step(5);
            // False from the timer only says that the entry is over. The follow-up is
            // myplayFileEnd, which the live window gets from the finished play thread and which
            // the test must call itself.
            if (!lib_->myplayTimer())
                return true;
        }
        return false;
    }

    // Declared before lib_, as is settings_, so both outlive the library even if it is destroyed
    // with the fixture.
    QTemporaryDir dir_;
    ScopedSettingsStore settings_;
    std::unique_ptr<CLiveLib> lib_;
    // The types asked for through StartStopTimer, in order: 0 starts and 1 stops the record timer,
    // 2 starts and 3 stops the play timer.
    std::vector<int> timerCalls_;
    QStringList boxes_;
    QString boxAnswer_;
    MessageBoxHook previousHook_;
};

// Each round starts the current entry, runs it out and then handles the finish, which moves
// playItem on but starts nothing. That is why every round needs its own start. The entries differ
// in rate or length, so values left over from the entry before would show.
TEST_F(PlayRecordTest, PlaylistPlaysOneEntryAtATimeAndWraps)
{
    const QString a = Path("a.wav"), b = Path("b.wav"), c = Path("c.wav");
    ASSERT_TRUE(WriteTone(a, 44100, 4410, 500));
    ASSERT_TRUE(WriteTone(b, 48000, 4800, 700));
    ASSERT_TRUE(WriteTone(c, 44100, 8820, 900));
    const QString list = WriteList({a, b, c});
    QSignalSpy editor(lib_.get(), &CLiveLib::NewPlayFileEditor);
    QSignalSpy stops(lib_.get(), &CLiveLib::StopPlay);
    QSignalSpy entries(lib_.get(), &CLiveLib::PlayListFileNrUpdated);

    ASSERT_EQ(0, lib_->OpenPlayFile(list));
    ASSERT_EQ(1, editor.count());
    EXPECT_EQ(list, editor.at(0).at(0).toString());
    EXPECT_EQ(3, lib_->PlayItemCount());
    // The shown name is the list's file name without its ending, a slash and the entry's own name.
    EXPECT_EQ(QStringLiteral("list/Entry 1"), lib_->PlayFileDisplayName());

    // The value of playItem after each round: from 0 to 1, to 2, back to 0 past the last of three,
    // and to 1 again.
    const int expected[] = {1, 2, 0, 1};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // The first argument chooses the action: -1 starts the current entry from its beginning,
        // -2 stops, and a value such as 5000 starts at that many milliseconds.
        ASSERT_EQ(0, lib_->StartStopPlay(-1, false));
        EXPECT_TRUE(lib_->playing.load());
        // The whole entry is to play: its length in the remaining time, and frames delivered.
        const PlaylistItem& entry = lib_->playJob->items[lib_->playItem];
        EXPECT_EQ(entry.totalFrames, lib_->playRemaining.load());
        const int rate = lib_->playJob->items[lib_->playItem].sampleRate;
        EXPECT_EQ(rate, lib_->playRate.load());
        ASSERT_TRUE(PlayToTheEnd());
        // Read before myplayFileEnd, while playItem still names this entry. The count is in the
        // file's own frames, not the 48000 of the profile: the first entry must give 4410.
        EXPECT_EQ(entry.totalFrames,
                  LiveLibGetPlayInfo(lib_->engineHandle.load())->request.framesPlayed);
        lib_->myplayFileEnd();
        EXPECT_EQ(round + 1, stops.count());
        EXPECT_EQ(expected[round], lib_->playItem);
        EXPECT_EQ(expected[round], entries.last().at(0).toInt());
    }
    // A finish that arrives once more (a queued one of a run already handled) changes nothing.
    lib_->myplayFileEnd();
    EXPECT_EQ(4, stops.count());
    EXPECT_EQ(1, lib_->playItem);
    // Re-opening the current list keeps the editor's file: no new announcement.
    const int announced = editor.count();
    // An empty path means the list that is open already.
    EXPECT_EQ(0, lib_->OpenPlayFile(QString()));
    EXPECT_EQ(announced, editor.count());
}

// A finish is queued, so it can arrive after the user has started or stopped again. It may only
// act when the run it belongs to ended and nothing else has happened since; the StopPlay count
// shows whether it acted.
TEST_F(PlayRecordTest, AStaleFinishAfterAStopOrRestartDoesNothing)
{
    const QString a = Path("a.WAV");  // any case opens
    ASSERT_TRUE(WriteTone(a, 48000, 4800, 500));
    ASSERT_EQ(0, lib_->OpenPlayFile(a));
    EXPECT_EQ(1, lib_->PlayItemCount());
    QSignalSpy stops(lib_.get(), &CLiveLib::StopPlay);
    ASSERT_EQ(0, lib_->StartStopPlay(-1, false));
    ASSERT_TRUE(PlayToTheEnd());
    // The user starts again before the finish of the ended run arrives.
    ASSERT_EQ(0, lib_->StartStopPlay(-1, false));
    // This finish belongs to the first run, while the second is already playing. Acting on it
    // would end the new run at once.
    lib_->myplayFileEnd();
    EXPECT_EQ(0, stops.count());
    EXPECT_TRUE(lib_->playing.load());
    // A stop, then the stale finish: nothing either.
    ASSERT_TRUE(PlayToTheEnd());
    // An explicit stop sends no StopPlay either, so the count stays 0 through both halves of the
    // test.
    ASSERT_EQ(0, lib_->StartStopPlay(-2, false));
    lib_->myplayFileEnd();
    EXPECT_EQ(0, stops.count());
    EXPECT_FALSE(lib_->playing.load());
}

// One file or list that must not open; contents chooses the branch of the test that prepares it.
struct BadPlayCase {
    const char* name;
    const char* file;      // written into the folder ("" = none)
    const char* contents;  // "tone", "list:<entries>" or raw text
    int result;            // 0 or the code
};

// Each row has one thing wrong with it. In other_ending the file holds a proper tone, so only its
// ending can be the reason for the refusal.
const BadPlayCase kBadPlayCases[] = {
    {"missing_file", "", "", 1},
    {"not_a_wave_file", "x.wav", "RIFF garbage", 1},
    {"other_ending", "x.mp3", "tone", 1},
    {"list_without_entries", "l.opl", "list:0", 1},
    {"list_with_missing_entry", "l.opl", "list:missing", 1},
    {"list_of_a_non_wave_file", "l.opl", "list:text", 1},
};

class BadPlayFiles : public PlayRecordTest, public testing::WithParamInterface<BadPlayCase> {};

TEST_P(BadPlayFiles, GiveTheirCodeAndLeaveNothingToPlay)
{
    const BadPlayCase& c = GetParam();
    // A row without a file name gets a path that no branch writes, as its contents are empty too.
    QString path = Path(QString::fromUtf8(c.file[0] != 0 ? c.file : "none.wav"));
    const QString contents = QString::fromUtf8(c.contents);
    if (contents == QLatin1String("tone")) {
        ASSERT_TRUE(WriteTone(path, 48000, 480, 500));
    } else if (contents == QLatin1String("list:0")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[size]\nsize=0\n");
    } else if (contents == QLatin1String("list:missing")) {
        const QString tone = Path("t.wav");
        ASSERT_TRUE(WriteTone(tone, 48000, 480, 500));
        // The first entry is good and the second was never written as a tone, so a single missing
        // entry has to refuse the whole list.
        path = WriteList({tone, Path("gone.wav")});
        QFile::remove(Path("gone.wav"));
    } else if (contents == QLatin1String("list:text")) {
        const QString text = Path("t.wav");
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text, not audio");
        // Closed here so that the text is in the file before the list that names it is made and
        // opened.
        f.close();
        path = WriteList({text});
    } else if (!contents.isEmpty()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents.toUtf8());
    }
    // Taken before the open, to compare afterwards. It stays empty when there is no file, and the
    // comparison is then skipped.
    const QByteArray before = QFile::exists(path) ? [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() : QByteArray();
    const int result = lib_->OpenPlayFile(path);
    // Only zero or not zero is compared, so a different error code would still pass.
    if (c.result == 0)
        EXPECT_EQ(0, result);
    else
        EXPECT_NE(0, result);
    EXPECT_EQ(0, lib_->PlayItemCount());
    EXPECT_EQ(1, lib_->StartStopPlay(-1, false));  // nothing to play
    EXPECT_FALSE(lib_->playing.load());
    if (!before.isEmpty()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(before, f.readAll());  // the file is left as it was
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BadPlayFiles, testing::ValuesIn(kBadPlayCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(PlayRecordTest, StartPositionBeyondTheEntryRefusesAndKeepsTheFile)
{
    const QString a = Path("a.wav");
    ASSERT_TRUE(WriteTone(a, 48000, 4800, 500));
    ASSERT_EQ(0, lib_->OpenPlayFile(a));
    // The file has 4800 frames at 48000, which is 100 ms, so a start at 5000 ms lies beyond its
    // end. The refusal must leave the file open, as the normal start below shows.
    EXPECT_EQ(1, lib_->StartStopPlay(5000, false));  // 5 s into a 100 ms file
    EXPECT_FALSE(lib_->playing.load());
    EXPECT_EQ(1, lib_->PlayItemCount());
    EXPECT_EQ(0, lib_->StartStopPlay(-1, false));
    EXPECT_TRUE(PlayToTheEnd());
    // A second start while one plays replaces it.
    EXPECT_EQ(0, lib_->StartStopPlay(-1, false));
    EXPECT_EQ(0, lib_->StartStopPlay(-1, false));
    EXPECT_TRUE(lib_->playing.load());
    EXPECT_EQ(0, lib_->StartStopPlay(-2, false));
}

// A free-space figure with the text, colour and box it must lead to; warn says whether
// CheckDiskSpace may show boxes.
struct DiskCase {
    const char* name;
    qint64 freeBytes;
    int channels, bits;
    bool warn;
    const char* hoursMinutes;  // "" = empty result
    const char* colour;
    const char* box;  // "" = none
};

// 16-bit stereo at 48 kHz takes 192000 bytes a second.
const DiskCase kDiskCases[] = {
    {"fifty_gb_stereo", 50000000000LL, 2, 16, true, "72h:20m", "#00b000", ""},
    {"fifty_gb_eight_channels", 50000000000LL, 8, 16, true, "18h:5m", "#00b000", ""},
    {"fifty_gb_24bit_mono", 50000000000LL, 1, 24, true, "96h:27m", "#00b000", ""},
    {"ten_minutes_warns",
     192000LL * 600,
     2,
     16,
     true,
     "0h:10m",
     "red",
     "Warning: Disk space only 10m remains"},
    {"five_minutes_stops",
     192000LL * 300,
     2,
     16,
     true,
     "",
     "",
     "Stop: Disk space reached lower limit of 5m"},
    {"five_minutes_quiet", 192000LL * 300, 2, 16, false, "0h:5m", "red", ""},
    {"full_disk", 0, 2, 16, true, "", "", "Stop: Disk space reached lower limit of 0m"},
};

class DiskSpace : public PlayRecordTest, public testing::WithParamInterface<DiskCase> {};

// Free bytes divided by rate, channels and bytes per sample give the seconds left. For 50000000000
// bytes in 16-bit stereo that is 260416 s, shown as 72h:20m with the odd seconds dropped; 24-bit
// mono takes 144000 bytes a second and gives 96h:27m.
TEST_P(DiskSpace, RemainingTimeColourAndBoxes)
{
    const DiskCase& c = GetParam();
    // The remaining time depends on this rate, and the table's figures hold for 48000 only.
    lib_->config.inputRate = 48000;
    lib_->freeSpaceProvider = [&](const QString&) { return c.freeBytes; };
    QSignalSpy codes(lib_.get(), &CLiveLib::UpdateCall);
    const QString text = lib_->CheckDiskSpace(dir_.path(), c.channels, c.bits, c.warn);
    if (QByteArray(c.hoursMinutes).isEmpty()) {
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    } else {
        EXPECT_TRUE(
            text.contains(QStringLiteral("Remaining: %1").arg(QString::fromUtf8(c.hoursMinutes))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.colour))) << text.toStdString();
    }
    if (QByteArray(c.box).isEmpty())
        EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('|').toStdString();
    else
        EXPECT_EQ(QStringList{QString::fromUtf8(c.box)}, boxes_);
    // Runs what the check may have queued before the spy is read.
    QCoreApplication::processEvents();
    // Without the boxes, 5 minutes or less asks the live window to stop the recording.
    const bool stopAsked = !codes.isEmpty() && codes.last().at(1).toInt() == kCodeStopRecording;
    // The bound is six minutes of 16-bit stereo, 69120000 bytes, which lies between the table's
    // five and ten minute rows. Only five_minutes_quiet, with 57600000 bytes and no boxes, expects
    // the request.
    EXPECT_EQ(!c.warn && QByteArray(c.box).isEmpty() && c.freeBytes <= 192000LL * 360, stopAsked);
}

INSTANTIATE_TEST_SUITE_P(Table, DiskSpace, testing::ValuesIn(kDiskCases), [](const auto& i) {
    return std::string(i.param.name);
});

// A negative figure stands for a volume whose free space is not known; it must not be taken for a
// full disk, which would stop the recording.
TEST_F(PlayRecordTest, NoSizeInfoFromAnUnknownVolume)
{
    lib_->freeSpaceProvider = [](const QString&) { return qint64(-1); };
    EXPECT_EQ(QStringLiteral("no size info"), lib_->CheckDiskSpace(dir_.path(), 2, 16, true));
}

// The settings a recording starts with and what must come of them. The refused rows still expect
// one file, since SetRecordFile succeeds before the bits are checked; their channel count is not
// looked at.
struct RecordCase {
    const char* name;
    int mode;
    int settingChannels;  // "Options/RecordNrChannels"
    int profileChannels;
    int bits;
    // Expected: started, files, channels of the first file.
    bool started;
    int files;
    int channels;
};

// In mode 4 the result is stereo though both the setting and the profile say mono. Mode 5 splits
// the sound into an out and an in file of one channel each.
const RecordCase kRecordCases[] = {
    {"mode0_profile_stereo", 0, 0, 2, 16, true, 1, 2},
    {"mode4_forces_stereo", 4, 1, 1, 16, true, 1, 2},
    {"mode5_two_files", 5, 0, 1, 24, true, 2, 1},
    {"eight_bits_refused", 0, 0, 2, 8, false, 1, 0},
    {"twenty_bits_refused", 0, 0, 2, 20, false, 1, 0},
    {"ninety_nine_bits_refused", 0, 0, 2, 99, false, 1, 0},
};

class RecordModes : public PlayRecordTest, public testing::WithParamInterface<RecordCase> {};

TEST_P(RecordModes, FilesChannelsAndShortRecordingsDeleted)
{
    const RecordCase& c = GetParam();
    const StationProfile p = RtpProfile(c.profileChannels);
    lib_->NewProfile(&p);
    // Set before SetRecordFile, whose result depends on it: the second file exists only in mode 5.
    lib_->SetRecordMode(c.mode);
    SettingsStore->setValue(QStringLiteral("Options/RecordNrChannels"), c.settingChannels);
    SettingsStore->setValue(QStringLiteral("Options/RecordNrBits"), c.bits);
    // Ample space, so that no disk-space box mixes with the counts of boxes_ below.
    lib_->freeSpaceProvider = [](const QString&) { return qint64(50000000000LL); };
    const QString folder = Path("rec");
    // In the pattern %b becomes the base name and %n the number in three digits; with -1 the
    // numbering starts at 1 in this new folder, giving Take_001.
    ASSERT_EQ(0, lib_->SetRecordFile(folder, QStringLiteral("Take"), -1, QStringLiteral("%b_%n")));
    ASSERT_NE(nullptr, lib_->recordFile.load());
    EXPECT_EQ(c.files == 2, lib_->recordFileIn.load() != nullptr);
    if (c.files == 2) {
        EXPECT_TRUE(
            lib_->recordFile.load()->FileName().endsWith(QLatin1String("Take_001.out.wav")));
        EXPECT_TRUE(
            lib_->recordFileIn.load()->FileName().endsWith(QLatin1String("Take_001.in.wav")));
    }
    QSignalSpy numbers(lib_.get(), &CLiveLib::RecordFileIncremented);
    const int started = lib_->StartStopRecording(true);
    ASSERT_EQ(c.started ? 0 : 1, started);
    if (!c.started) {
        // A refused bit depth shows one box that names the figure, and the test ends here because
        // nothing was started.
        ASSERT_EQ(1, boxes_.size());
        EXPECT_TRUE(boxes_.first().contains(QString::number(c.bits)));
        return;
    }
    EXPECT_TRUE(lib_->recording.load());
    EXPECT_EQ(48000, lib_->recordRate.load());
    EXPECT_EQ(c.channels, lib_->recordDisk.channels);
    // Half a second, far below the two seconds a recording must last to be kept.
    lib_->micLive = true;
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    ASSERT_NE(nullptr, lib_->TestAudioDevice());
    // Fifty steps come to 24000 frames at 48000, a quarter of the 96000 that two seconds need. The
    // record timer's work is run after each step, as no timer thread does it here.
    for (int i = 0; i < 50; ++i) {
        lib_->TestAudioDevice()->Step(1);
        lib_->myrecordTimer();
    }
    ASSERT_EQ(0, lib_->StartStopRecording(false));
    EXPECT_FALSE(lib_->recording.load());
    EXPECT_EQ(1, lib_->recordNumber);  // the number is kept for the next try
    // The signal is sent once even though the number did not move on, and it carries the unchanged
    // 1.
    ASSERT_EQ(1, numbers.count());
    EXPECT_EQ(1, numbers.at(0).at(0).toInt());
    EXPECT_TRUE(QDir(folder).entryList(QStringList{QStringLiteral("*.wav")}).isEmpty());
    // The record timer was started, then stopped (the window joins it) before the files were
    // finished.
    std::vector<int> recordTimer;
    // Keeps the record timer's types only, so requests for the play timer cannot disturb the
    // comparison.
    for (int t : timerCalls_)
        if (t == 0 || t == 1)
            recordTimer.push_back(t);
    EXPECT_EQ((std::vector<int>{0, 1}), recordTimer);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, RecordModes, testing::ValuesIn(kRecordCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(PlayRecordTest, UnwritableFolderRefusesTheRecording)
{
    const QString file = Path("plainfile");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QSignalSpy errors(lib_.get(), &CLiveLib::DefaultRecordingFolderError);
    // A folder below a plain file can never be made, not even as root.
    EXPECT_EQ(
        1, lib_->SetRecordFile(file + "/sub", QStringLiteral("Take"), -1, QStringLiteral("%b_%n")));
    EXPECT_EQ(1, errors.count());
    // After the failed SetRecordFile there is nothing to record into, so the start must be refused
    // as well.
    EXPECT_EQ(1, lib_->StartStopRecording(true));
    EXPECT_FALSE(lib_->recording.load());
}

TEST_F(PlayRecordTest, MixedListAsksMonoOrStereoAndAllStereoDoesNot)
{
    PlaylistItem items[3];
    for (PlaylistItem& i : items) {
        ClearPlaylistItem(&i);
        i.channels = 2;
    }
    // When all entries agree, their channel count is the answer and no question is asked; an empty
    // list gives 0, the same value as a cancelled box.
    EXPECT_EQ(2, lib_->AskMonoOrStereoRender(items, 3));
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_EQ(0, lib_->AskMonoOrStereoRender(nullptr, 0));
    items[1].channels = 1;
    boxAnswer_ = QStringLiteral("Mono");
    EXPECT_EQ(1, lib_->AskMonoOrStereoRender(items, 3));
    boxAnswer_ = QStringLiteral("Stereo");
    EXPECT_EQ(2, lib_->AskMonoOrStereoRender(items, 3));
    boxAnswer_.clear();
    EXPECT_EQ(0, lib_->AskMonoOrStereoRender(items, 3));  // cancelled
    // One box for each of the three calls with the mixed list; the two calls before them showed
    // none.
    ASSERT_EQ(3, boxes_.size());
    EXPECT_TRUE(boxes_.first().startsWith(QStringLiteral("Mixed mono/stereo: Playlist contains")));
}

TEST_F(PlayRecordTest, RoomLinksNeedABaseAddressAndEncodeTheStation)
{
    StationProfile p = RtpProfile(2);
    // The name holds characters with a meaning in a mail link: a raw & would begin another field,
    // and a raw line break another line in the subject. They have to arrive as %26 and %0A.
    CopyBoundedString(p.name, "A&B\nCc: x@y");
    CopyBoundedString(p.secureSeed, "seed");
    lib_->NewProfile(&p);
    EXPECT_TRUE(lib_->getGuestInviteLink().isEmpty());
    EXPECT_TRUE(lib_->getManagerLink().isEmpty());
    SettingsStore->setValue(QStringLiteral("Options/RoomServiceAddress"),
                            QStringLiteral("https://rooms.example.invalid/"));
    const QString link = lib_->getGuestInviteLink();
    EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:?SUBJECT=Join%20%27A%26B%0ACc")))
        << link.toStdString();
    EXPECT_EQ(1, link.count(QLatin1Char('&')));  // only the one between the two fields
    EXPECT_FALSE(link.contains(QLatin1Char('\n')));
    // The address is encoded as a whole because it sits inside a field of the mail link. The slash
    // that ends the base address is not doubled, and the profile's secureSeed follows as the value
    // of c.
    EXPECT_TRUE(link.contains(QStringLiteral("rooms.example.invalid%2Fconnect-to%2F%3Fc%3Dseed")));
}

// The identifier is made once, kept in the settings file (so a second program run, or a restore
// of a settings backup, sends the same one), and a stored value that is no UUID is replaced.
TEST_F(PlayRecordTest, DeviceIdentifierIsMadeOnceAndKept)
{
    const QString key = QStringLiteral("Options/DeviceId");
    // Starts from a store without an identifier, so the first call has to make one.
    SettingsStore->remove(key);
    const QString id = lib_->DeviceIdentifier();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_EQ(id, CLiveLib::DeviceIdentifier());
    EXPECT_EQ(id, QSettings(SettingsStore->fileName(), QSettings::IniFormat).value(key).toString());
    SettingsStore->setValue(key, QStringLiteral("{ABC}"));
    const QString renewed = lib_->DeviceIdentifier();
    // 32 hex digits and four hyphens, without braces.
    EXPECT_EQ(36, renewed.size());
    EXPECT_NE(id, renewed);
}

}  // namespace

}  // namespace play_record_test
