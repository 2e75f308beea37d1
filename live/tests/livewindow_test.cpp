// The live window's base and faders on the offscreen platform, with CLiveLib on a recording
// engine facade: the timer connections and their threads, the fader law and the mode switch,
// the gain calls, the cue and mute styles, the stream guard, the play-file and record-name paths
// with their message boxes (answered through the message-box hook), the microphone pop-up, the
// value beside a moving fader and the button-font fit.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "appcore.h"
#include "choosename.h"
#include "clivelib.h"
#include "livewindow.h"
#include "micpopup.h"
#include "recording_engine.h"
#include "timerthread.h"
#include "ui_livewindow.h"
#include "windowhelpers.h"

namespace livewindow_test {

namespace {

// ---- the scripted file operations (the table the window's tests drive)

struct FileScript {
    // Result the scripted open returns. 0 means success; the default 1 is a failure, so a test
    // that does not set it takes the window's error path whenever a play file is opened.
    std::atomic<int> openCode{1};
    // 0 makes the scripted record call fill in the library's record fields. Another value leaves
    // them as they were, which the tests use for a record file that cannot be made.
    std::atomic<int> setRecordResult{0};
    std::atomic<int> playTicks{0};
    std::atomic<int> recordTicks{0};
    // What a play tick reports back. Once it is false the play timer sets its own interval to 0
    // and its thread finishes, which leads to the end call on the GUI thread.
    std::atomic<bool> playContinues{true};
    // Stretches a tick, so that a test can destroy the window while a timer thread is still inside
    // one.
    std::atomic<int> tickSleepMs{0};
    // One flag for both timer threads, set on entry to a tick and cleared on exit. Read it as
    // proof that ticks are over only after both threads have been joined.
    std::atomic<bool> insideTick{false};
    // These hold the QThread object that ran the call. The window's timers are QThreads
    // themselves, so a test compares the pointer directly with playTimer or recordTimer.
    std::atomic<QThread*> playThread{nullptr};
    std::atomic<QThread*> recordThread{nullptr};
    std::atomic<QThread*> playEndThread{nullptr};
    QString openedPath;  // GUI thread
    // One entry for each call, as folder, name, number and template joined by bars, for example
    // "/rec|Morning|-1|%b_%n".
    QStringList setRecordCalls;
    QString playFileOnSuccess;
};
// The lambdas in the tables below capture nothing, so they reach the running test's script through
// this pointer. SetUp sets it before the library exists and TearDown clears it only after the
// window and the library are gone.
FileScript* g_script = nullptr;

// Runs on a timer thread. The thread pointer is stored before the counter goes up, so a test that
// has seen the counter above 0 can read the pointer at once. The counter rises after the sleep and
// therefore counts ticks whose work is done.
void Tick(std::atomic<int>* counter, std::atomic<QThread*>* thread)
{
    g_script->insideTick.store(true);
    thread->store(QThread::currentThread());
    if (const int ms = g_script->tickSleepMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    counter->fetch_add(1);
    g_script->insideTick.store(false);
}

// The entries are matched to the fields of FileCalls by position, so their order must follow that
// struct. The bool entry is the play tick, the one after it runs when the play thread has ended,
// and the one after that is the record tick.
const FileCalls kScriptedFiles = {
    [](CLiveLib* lib, const QString& path) -> int {
        // Noted before the result is chosen, so a failed open shows up in the test as well.
        g_script->openedPath = path;
        const int code = g_script->openCode.load();
        // On failure playFilePath is left alone here. When a test then finds it empty, code
        // outside this table has cleared it.
        if (code == 0)
            lib->playFilePath = g_script->playFileOnSuccess;
        return code;
    },
    [](CLiveLib* lib,
       const QString& folder,
       const QString& name,
       int number,
       const QString& nameTemplate) -> int {
        g_script->setRecordCalls
            << QStringLiteral("%1|%2|%3|%4").arg(folder, name).arg(number).arg(nameTemplate);
        const int r = g_script->setRecordResult.load();
        // Success copies the arguments into the library and always gives number 7, whatever number
        // was asked for. That is where "Morning (007)" and the stored RecordNr 7 in the tests come
        // from.
        if (r == 0) {
            lib->recordingFolder = folder;
            lib->recordName = name;
            lib->recordSuffix = nameTemplate;
            lib->recordNumber = 7;
        }
        return r;
    },
    [](CLiveLib*, bool) -> int { return 1; },
    [](CLiveLib*, int, bool) -> int { return 1; },
    [](CLiveLib*) -> bool {
        Tick(&g_script->playTicks, &g_script->playThread);
        return g_script->playContinues.load();
    },
    [](CLiveLib*) { g_script->playEndThread.store(QThread::currentThread()); },
    [](CLiveLib*) { Tick(&g_script->recordTicks, &g_script->recordThread); },
    nullptr,  // disk space: "no size info"
};

// Fixed answers by position: no entry touches the handle, fills the text buffers or sets the
// presence pointer. The poll can therefore run in these tests without a real call behind it.
const CallControlCalls kQuietCalls = {
    [](EngineHandle*) -> int32_t { return 0; },
    [](EngineHandle*) {},
    [](EngineHandle*) -> int32_t { return 0; },
    [](EngineHandle*) {},
    [](EngineHandle*) {},
    [](EngineHandle*) -> int32_t { return 0; },
    [](EngineHandle*, char*, char*, char*) -> int32_t { return -1; },
    [](EngineHandle*, presence**) -> int32_t { return 0; },
    [](EngineHandle*, int32_t) {},
    nullptr,
};

// ---- the message boxes the window shows

struct ShownBox {
    // The values are copied while the hook holds the box, so a test can check them after the box
    // itself is gone.
    QMessageBox::Icon icon;
    QString title;
    QString text;
    // Kept because device names can hold angle brackets. As plain text, "USB <Mic>" is shown
    // literally and not read as markup.
    Qt::TextFormat format;
    QMessageBox::StandardButtons buttons;
};

// Scoped recorder: the constructor puts its hook in place and the destructor restores the one
// before. The hook captures this object's address, so the recorder has to stay where it is while
// it is active.
class BoxRecorder {
public:
    // The answer is returned for each box in place of a user's click. Boxes with only an OK button
    // ignore the difference, while the stream guard's tests pass Yes and No in turn.
    explicit BoxRecorder(int answer = QMessageBox::Yes)
    {
        previous_ = SetMessageBoxHook([this, answer](QMessageBox* box) {
            boxes.push_back({box->icon(),
                             box->windowTitle(),
                             box->text(),
                             box->textFormat(),
                             box->standardButtons()});
            return answer;
        });
    }
    // Restoring here, before the members are destroyed, means no later box can write into a vector
    // that no longer exists.
    ~BoxRecorder() { SetMessageBoxHook(previous_); }
    std::vector<ShownBox> boxes;

private:
    MessageBoxHook previous_;
};

// ---- LiveWindow with the operations the base calls recorded

class RecordingWindow : public LiveWindow {
public:
    using LiveWindow::LiveWindow;
    // The overrides below record the call in order and do not pass it on to LiveWindow. A test
    // therefore checks what the base asked for, not what the widgets show, and must change by hand
    // any state the real operation would have changed.
    QStringList log;
    // Counted apart from the log, because the clock calls this repeatedly and would otherwise mix
    // into the sequences that tests compare.
    int showTimes = 0;
    void SetPlayFileText(QString t) override { log << QStringLiteral("play:") + t; }
    void SetRecordFileText(QString t) override { log << QStringLiteral("record:") + t; }
    void SetStationText(QString t) override { log << QStringLiteral("station:") + t; }
    void UpdateDisplayIndicators() override { log << QStringLiteral("indicators"); }
    void redrawPlay() override { log << QStringLiteral("redrawPlay"); }
    void redrawConnectionTime() override { log << QStringLiteral("connectionTime"); }
    void DrawLED(int v) override { log << QStringLiteral("led:%1").arg(v); }
    void UpdateStatusLabel(QStringList t) override
    {
        log << QStringLiteral("status:") + t.join(',');
    }
    void showTime() override { ++showTimes; }
    void StopPlay() override { log << QStringLiteral("stopPlay"); }
    void StartStopMic(bool on) override { log << QStringLiteral("mic:%1").arg(on); }
    // The base's key handling, which the window replaces.
    void BaseKeyPress(QKeyEvent* e) { LiveBase::keyPressEvent(e); }
};

class LiveWindowTest : public testing::Test {
protected:
    // The script comes first, then the library, then its call tables. All tables are in place
    // before a test starts the engine or makes a window, so no earlier call can slip past the
    // recorders.
    void SetUp() override
    {
        // The recorded calls are global and outlive a test, so what the previous one left is
        // dropped.
        g_engineCalls.clear();
        script_ = std::make_unique<FileScript>();
        g_script = script_.get();
        lib_ = std::make_unique<CLiveLib>();
        lib_->SetEngineCalls(RecordingEngineCalls());
        lib_->SetReadoutCalls(RecordingReadoutCalls());
        lib_->SetCallControlCalls(&kQuietCalls);
        lib_->SetFileCalls(&kScriptedFiles);
        lib_->notify = NoNotify;
    }
    void TearDown() override
    {
        // The window must go first. Its destructor waits for timer threads that still use the
        // library and the script, and it is a child of main_: destroying main_ first would delete
        // it as a child and leave window_ to delete it a second time.
        window_.reset();
        main_.reset();
        lib_.reset();
        // Last, because ticks and file calls made while the window and the library shut down still
        // read the script.
        g_script = nullptr;
    }
    // The window inside a main window, as the application shell makes it.
    RecordingWindow* MakeWindow()
    {
        // The fixed geometry is what the pop-up placement test builds on: 100 + 320 and 80 + 460
        // put the bottom right corner at 420, 540.
        main_ = std::make_unique<QWidget>();
        main_->setGeometry(100, 80, 320, 460);
        // The parent is passed as a raw pointer, so main_ could delete this window too. Ownership
        // stays with window_, and TearDown resets it before main_.
        window_ = std::make_unique<RecordingWindow>(main_.get());
        return window_.get();
    }
    // Drops the calls recorded by the start itself, so a test sees only what follows. Tests that
    // check the gains sent while the window is built call this before MakeWindow.
    void StartEngine()
    {
        ASSERT_EQ(0, lib_->StartEngine(0));
        g_engineCalls.clear();
    }
    static std::vector<std::string> Calls(const char* prefix)
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test: "input" keeps "input 6,6" and skips "headphone -10,-10".
        for (const std::string& s : g_engineCalls)
            if (s.rfind(prefix, 0) == 0)
                out.push_back(s);
        return out;
    }

    // Declared first and so destroyed last: the window still writes its fader positions to these
    // settings when it goes.
    ScopedSettingsStore store_;
    std::unique_ptr<FileScript> script_;
    std::unique_ptr<CLiveLib> lib_;
    std::unique_ptr<QWidget> main_;
    std::unique_ptr<RecordingWindow> window_;
};

// Bounded by progress: the loop ends when the condition holds; ctest's timeout ends a hang.
template <class F> void WaitUntil(F done)
{
    // Pumping events is part of the wait. Queued signals and QTimer timeouts belong to this thread
    // and would never arrive in a plain sleep, while the short sleep gives the timer threads room
    // to run.
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ---- timers

TEST_F(LiveWindowTest, TimerConnectionsRunOnTheirThreads)
{
    // Exercises StartStopTimer(type, interval): type 0 is the record timer, type 2 the play timer,
    // and interval 0 stops. Each timer is checked for the thread its tick runs on and for how it
    // stops.
    RecordingWindow* w = MakeWindow();
    // CLiveLib's StartStopTimer is direct: the timer runs when the emit returns.
    emit lib_->StartStopTimer(0, 2);
    EXPECT_TRUE(w->recordTimer->isRunning());
    EXPECT_EQ(2, w->recordTimer->interval.load());
    WaitUntil([&] { return script_->recordTicks.load() > 0; });
    EXPECT_EQ(w->recordTimer, script_->recordThread.load());
    // Interval 0 asks the thread to leave its loop and does not wait for it, so the test joins it
    // with wait() before going on.
    emit lib_->StartStopTimer(1, 0);
    EXPECT_EQ(0, w->recordTimer->interval.load());
    ASSERT_TRUE(w->recordTimer->wait(10000));

    // A play timer started again while it runs only changes its interval.
    emit lib_->StartStopTimer(2, 1000);
    // The first interval of 1000 ms is long enough that the thread is still waiting when the
    // second start arrives. The timer must take over the interval of 2 ms without a second thread.
    ASSERT_TRUE(w->playTimer->isRunning());
    emit lib_->StartStopTimer(2, 2);
    EXPECT_EQ(2, w->playTimer->interval.load());
    WaitUntil([&] { return script_->playTicks.load() > 0; });
    EXPECT_EQ(w->playTimer, script_->playThread.load());
    // The file ends: the tick stops its own timer, and finished reaches myplayFileEnd queued,
    // on the GUI thread.
    QSignalSpy finished(w->playTimer, &QThread::finished);
    script_->playContinues = false;
    // The end call is queued to this thread, so it can only arrive because WaitUntil processes
    // events.
    WaitUntil([&] { return script_->playEndThread.load() != nullptr; });
    EXPECT_EQ(QThread::currentThread(), script_->playEndThread.load());
    EXPECT_EQ(0, w->playTimer->interval.load());
    EXPECT_GE(finished.count(), 1);
    emit lib_->StartStopTimer(7, 5);  // unknown types do nothing
    // The record timer was stopped and joined above, so finding it running here would mean that
    // the unknown type 7 had started it.
    EXPECT_FALSE(w->recordTimer->isRunning());

    // DrawLED and UpdateStatusLabel are queued.
    emit lib_->DrawLED(2);
    emit lib_->UpdateStatusLabel({QStringLiteral("a"), QStringLiteral("b")});
    // Nothing has run the event loop since the emits, so an entry in the log now would mean a
    // direct call from the emitting thread.
    EXPECT_FALSE(w->log.contains(QStringLiteral("led:2")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->log.contains(QStringLiteral("led:2")));
    EXPECT_TRUE(w->log.contains(QStringLiteral("status:a,b")));

    // The poll timer: the connection time reset, then PollEngine and redrawConnectionTime.
    w->log.clear();
    w->StartStopLibTimer(100);
    EXPECT_TRUE(w->pollTimer->isActive());
    EXPECT_EQ(100, w->pollTimer->interval());
    EXPECT_EQ(100, lib_->pollInterval);
    // Qt calls slots in the order they were connected. The window's own connection is older than
    // this spy, so when the spy has counted a timeout the window's poll slot has already run.
    QSignalSpy polled(w->pollTimer, &QTimer::timeout);
    WaitUntil([&] { return polled.count() > 0; });
    // One entry comes from StartStopLibTimer resetting the display and at least one more from the
    // timeout.
    EXPECT_GE(w->log.count(QStringLiteral("connectionTime")), 2);
    w->StartStopLibTimer(0);
    EXPECT_FALSE(w->pollTimer->isActive());
}

// The window goes while both timers are inside a tick: its destructor waits for them.
TEST_F(LiveWindowTest, DestructionDuringTicksJoinsBothTimers)
{
    RecordingWindow* w = MakeWindow();
    // With ticks of 30 ms and an interval of 1 ms, the threads spend nearly all their time inside
    // a tick, so the window is destroyed in the middle of one.
    script_->tickSleepMs = 30;
    emit lib_->StartStopTimer(0, 1);
    emit lib_->StartStopTimer(2, 1);
    WaitUntil([&] { return script_->insideTick.load(); });
    window_.reset();
    (void)w;
    // The destructor has joined both threads, so the last tick has run to its end and cleared the
    // flag.
    EXPECT_FALSE(script_->insideTick.load());
    const int play = script_->playTicks.load(), record = script_->recordTicks.load();
    // Waits longer than a whole cycle of about 31 ms (1 ms interval and 30 ms tick). A thread that
    // had survived the window would raise one of the counters in that time.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(play, script_->playTicks.load());
    EXPECT_EQ(record, script_->recordTicks.load());
}

// The engine's end may run the event loop (closing Qt audio's streams on the GUI thread once
// did: Qt's PulseAudio plug-in waits in it); here it does so, for longer than several poll
// periods. The window that goes ends the call first, while it is whole: its poll is stopped
// before, and a queued call that loop delivers reaches the window's own override, never the
// base's pure one ("pure virtual method called" ended the process).
TEST_F(LiveWindowTest, DestructionEndsTheCallWhileTheWindowIsWhole)
{
    // Static because the lambda captures nothing and the library is given the address of the
    // table. It is a copy of the recording table with one entry replaced, so the shared table
    // stays as it is for other tests.
    static EngineCalls calls = *RecordingEngineCalls();
    static int loopsInEnd = 0;
    // The initialiser of a static runs once per process, so a repeated run of the test needs this
    // reset.
    loopsInEnd = 0;
    // Records the end as usual, then processes events for 50 ms. At a poll interval of 1 ms that
    // leaves time for many timeouts, if the poll were still active.
    calls.end = [](EngineHandle* handle) {
        RecordingEngineCalls()->end(handle);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 50) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ++loopsInEnd;
        }
    };
    lib_->SetEngineCalls(&calls);
    RecordingWindow* w = MakeWindow();
    StartEngine();
    // Marks the microphone as live, so the window has something to end. That it is false
    // afterwards shows that the destructor ended it.
    lib_->micLive = true;
    w->StartStopLibTimer(1);
    QSignalSpy polled(w->pollTimer, &QTimer::timeout);
    WaitUntil([&] { return polled.count() > 0; });
    emit lib_->DrawLED(3);  // queued: delivered while the call ends
    window_.reset();
    // The library is still alive at this point, so the engine's end can only have been called by
    // the window's destructor.
    EXPECT_GT(loopsInEnd, 0);
    EXPECT_FALSE(lib_->micLive.load());
}

// ---- fader law

struct LawCase {
    const char* name;
    int mode;
    // May lie outside the fader's range, to check that the law clamps.
    int position;
    double db;
};

class FaderLaw : public testing::TestWithParam<LawCase> {};

TEST_P(FaderLaw, PositionToDbAndBack)
{
    ScopedSettingsStore store;
    // Declared before the window, so it is there for the whole of the window's life and is
    // destroyed after it.
    CLiveLib lib;
    RecordingWindow w;
    w.faderMode = GetParam().mode;
    EXPECT_DOUBLE_EQ(GetParam().db, w.SliderToDb(GetParam().position));
    // The way back starts from a clamped level, so it gives the clamped position: -5 in mode 0
    // reads as -20 dB and returns to 0, and 9999 in mode 1 reads as +20 dB and returns to 400.
    const int inRange = std::clamp(GetParam().position, 0, GetParam().mode == 1 ? 400 : 40);
    EXPECT_EQ(inRange, w.DbToSlider(GetParam().db));
}

// Mode 0 is 1 dB per step around position 20. Mode 1 has two slopes that meet at 200: 0.1 dB per
// step above it, so 300 is +10 dB, and 0.3 dB per step below it, so 50 is 150 steps down and gives
// -45 dB.
const LawCase kLawCases[] = {
    {"mode0_bottom", 0, 0, -20.0},
    {"mode0_zero", 0, 20, 0.0},
    {"mode0_top", 0, 40, 20.0},
    {"mode0_below", 0, -5, -20.0},
    {"mode0_above", 0, 9999, 20.0},
    {"mode1_bottom", 1, 0, -60.0},
    {"mode1_zero", 1, 200, 0.0},
    {"mode1_top", 1, 400, 20.0},
    {"mode1_step_up", 1, 201, 0.1},
    {"mode1_step_down", 1, 199, -0.3},
    {"mode1_minus45", 1, 50, -45.0},
    {"mode1_plus10", 1, 300, 10.0},
    {"mode1_above", 1, 9999, 20.0},
};
INSTANTIATE_TEST_SUITE_P(Table, FaderLaw, testing::ValuesIn(kLawCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Since DbToSlider truncates, a level that floating point puts a hair below its step would come
// back one position too low. Walking through the full range of both modes catches that at any
// position.
TEST_F(LiveWindowTest, FaderLawRoundTripsAndTruncatesTowardZero)
{
    RecordingWindow* w = MakeWindow();
    for (int mode : {0, 1}) {
        w->faderMode = mode;
        for (int p = 0; p <= (mode == 1 ? 400 : 40); ++p)
            ASSERT_EQ(p, w->DbToSlider(w->SliderToDb(p))) << "mode " << mode;
    }
    w->faderMode = 1;
    EXPECT_EQ(200, w->DbToSlider(0.05));  // 0.5 steps above 200
    EXPECT_EQ(198, w->DbToSlider(-0.5));  // 198.33
    EXPECT_EQ(0, w->DbToSlider(-100.0));  // clamped
    // Not a number lands on the 0 dB position. It has to be caught before the conversion, because
    // turning NaN into an int is undefined in C++.
    EXPECT_EQ(200, w->DbToSlider(qQNaN()));
    w->faderMode = 0;
    // 6.9 dB lies at 26.9 in mode 0, and the fraction is dropped.
    EXPECT_EQ(26, w->DbToSlider(6.9));
}

TEST_F(LiveWindowTest, FaderModeSwitchKeepsTheDbValue)
{
    StartEngine();
    RecordingWindow* w = MakeWindow();
    QSlider* mic = w->ui->MicLevel;
    mic->setValue(30);  // +10 dB
    // The mode comes from the settings: ApplyMicFaderMode reads this key and compares it with the
    // mode in use.
    store_.settings()->setValue(QStringLiteral("Options/MicFaderAsLevel"), true);
    g_engineCalls.clear();
    w->ApplyMicFaderMode();
    EXPECT_EQ(1, w->faderMode);
    EXPECT_EQ(400, mic->maximum());
    // +10 dB is 100 steps of 0.1 dB above 200, so the handle moves from 30 to 300 while the level
    // stays.
    EXPECT_EQ(300, mic->value());
    EXPECT_DOUBLE_EQ(10.0, lib_->micGain);
    // The switch changes both the range and the value of the slider, yet the engine must get one
    // call with the unchanged level. An extra entry would be a jump in level that can be heard.
    EXPECT_EQ(std::vector<std::string>({"input 10,10"}), Calls("input"));
    w->ApplyMicFaderMode();  // the same mode: nothing
    EXPECT_EQ(1u, Calls("input").size());

    // A level the other mode cannot hold: mode 0 ends at -20 dB, so after the switch the fader
    // sits at 0 and the gain has risen from -45 to -20 dB.
    mic->setValue(50);  // -45 dB
    store_.settings()->setValue(QStringLiteral("Options/MicFaderAsLevel"), false);
    w->ApplyMicFaderMode();
    EXPECT_EQ(0, w->faderMode);
    EXPECT_EQ(40, mic->maximum());
    EXPECT_EQ(0, mic->value());
    EXPECT_DOUBLE_EQ(-20.0, lib_->micGain);

    // Mode 1 at the bottom reads as off in the tool tip.
    store_.settings()->setValue(QStringLiteral("Options/MicFaderAsLevel"), true);
    w->ApplyMicFaderMode();
    // The bottom of mode 1 is -60 dB in the fader law, but the tool tip shows it as minus
    // infinity.
    mic->setValue(0);
    EXPECT_EQ(QStringLiteral("Mic level\n-\u221e dB"), mic->toolTip());
    mic->setValue(200);
    EXPECT_EQ(QStringLiteral("Mic level\n0.0 dB"), mic->toolTip());
}

// ---- gains

TEST_F(LiveWindowTest, FadersAndMutesReachTheEngineThroughTheFacade)
{
    StartEngine();
    RecordingWindow* w = MakeWindow();
    g_engineCalls.clear();
    // Position 26 is six steps above the middle of mode 0, so +6 dB goes to both channels.
    w->ui->MicLevel->setValue(26);
    EXPECT_EQ(std::vector<std::string>({"input 6,6"}), Calls("input"));
    EXPECT_EQ(QStringLiteral("Mic level\n6.0 dB"), w->ui->MicLevel->toolTip());

    // Muted: the fader moves and stores its level, the engine stays at -100 dB.
    g_engineCalls.clear();
    w->on_Mute(true);
    w->ui->MicLevel->setValue(30);
    EXPECT_DOUBLE_EQ(10.0, lib_->micGain);
    w->on_Mute(false);
    // The three calls in order: muting sends -100, moving the fader while muted sends -100 again,
    // and releasing the mute sends the level stored in the meantime, 30 - 20 = 10.
    EXPECT_EQ(std::vector<std::string>({"input -100,-100", "input -100,-100", "input 10,10"}),
              Calls("input"));

    g_engineCalls.clear();
    w->ui->HeadPhoneLevel->setValue(10);
    EXPECT_DOUBLE_EQ(-10.0, lib_->headphoneGain);
    EXPECT_EQ(QStringLiteral("Headphone level\n-10 dB"), w->ui->HeadPhoneLevel->toolTip());
    // The same pattern as for the microphone: muting sends -100, the move to 12 while muted sends
    // -100 again, and the release sends 12 - 20 = -8.
    w->ui->HeadPhoneButton->setChecked(true);
    EXPECT_TRUE(lib_->headphoneMuted);
    w->ui->HeadPhoneLevel->setValue(12);
    w->ui->HeadPhoneButton->setChecked(false);
    EXPECT_EQ(
        std::vector<std::string>(
            {"headphone -10,-10", "headphone -100,-100", "headphone -100,-100", "headphone -8,-8"}),
        Calls("headphone"));

    // Arrow-key shortcuts move the faders by one.
    w->LiveShortcutUp();
    // The microphone fader stood at 30 from the mute check above, and two steps down from here
    // give 29. The headphone fader likewise starts from 12.
    EXPECT_EQ(31, w->ui->MicLevel->value());
    w->LiveShortcutDown();
    w->LiveShortcutDown();
    EXPECT_EQ(29, w->ui->MicLevel->value());
    w->LiveShortcutRight();
    EXPECT_EQ(13, w->ui->HeadPhoneLevel->value());
    w->LiveShortcutLeft();
    EXPECT_EQ(12, w->ui->HeadPhoneLevel->value());

    // The locked fader is disabled.
    w->SetMicLevelLocked(true);
    EXPECT_FALSE(w->ui->MicLevel->isEnabled());
    w->SetMicLevelLocked(false);
    EXPECT_TRUE(w->ui->MicLevel->isEnabled());
}

struct StoredLevelCase {
    const char* name;
    const char* mic;  // "Buttons/MicLevel" as the file holds it
    const char* hp;   // "Buttons/HPLevel"
    // The position expected in the slider after loading, and again in the settings after the
    // window has gone.
    int micPosition;
    int hpPosition;
};

class StoredLevels : public LiveWindowTest, public testing::WithParamInterface<StoredLevelCase> {};

// Damaged positions are clamped by the faders; the engine never gets more than +20 dB.
TEST_P(StoredLevels, ClampedToTheFaders)
{
    // Written before the window exists, because the window reads the positions while it is being
    // built.
    store_.settings()->setValue(QStringLiteral("Buttons/MicLevel"), GetParam().mic);
    store_.settings()->setValue(QStringLiteral("Buttons/HPLevel"), GetParam().hp);
    StartEngine();
    RecordingWindow* w = MakeWindow();
    EXPECT_EQ(GetParam().micPosition, w->ui->MicLevel->value());
    EXPECT_EQ(GetParam().hpPosition, w->ui->HeadPhoneLevel->value());
    EXPECT_LE(lib_->micGain, 20.0);
    EXPECT_LE(lib_->headphoneGain, 20.0);
    // Scans each recorded call, since a level that was too high for a moment would not show in the
    // final gains. Calls of another kind match neither format and are passed over.
    for (const std::string& s : g_engineCalls) {
        int a = 0;
        if (std::sscanf(s.c_str(), "input %d", &a) == 1 ||
            std::sscanf(s.c_str(), "headphone %d", &a) == 1) {
            EXPECT_LE(a, 20) << s;
        }
    }
    // The positions are stored again on hide and at the end.
    window_.reset();
    // The value written back is the one the fader holds, so a damaged entry is repaired on the
    // way: "9999" is stored as 40 and "-5" as 0.
    EXPECT_EQ(GetParam().micPosition,
              store_.settings()->value(QStringLiteral("Buttons/MicLevel")).toInt());
    EXPECT_EQ(GetParam().hpPosition,
              store_.settings()->value(QStringLiteral("Buttons/HPLevel")).toInt());
}

// Text that is not a number falls back to position 20, which is 0 dB, and not to the bottom of the
// fader.
const StoredLevelCase kStoredLevelCases[] = {
    {"negative", "-5", "-5", 0, 0},
    {"huge", "9999", "9999", 40, 40},
    {"not_a_number", "abc", "x", 20, 20},
    {"plain", "26", "10", 26, 10},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         StoredLevels,
                         testing::ValuesIn(kStoredLevelCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- cue and mute

struct CueStyleCase {
    const char* name;
    // Chooses what the button stands for: the cue when false, the microphone mute when true. It is
    // set directly here instead of through the settings.
    bool cueAsMute;
    bool cue;
    bool muted;
    const char* normalImage;   // the unchecked image
    const char* checkedImage;  // the pressed image
    bool checked;
    const char* toolTip;
};

class CueStyle : public LiveWindowTest, public testing::WithParamInterface<CueStyleCase> {};

TEST_P(CueStyle, ImagesAndCheckedState)
{
    RecordingWindow* w = MakeWindow();
    const CueStyleCase& c = GetParam();
    w->cueAsMute = c.cueAsMute;
    lib_->SetCueOn(c.cue);
    lib_->micMuted = c.muted;
    QSignalSpy toggled(w->ui->CueButton, &QAbstractButton::toggled);
    // Builds the style sheet and the checked state from the cue, the mute and cueAsMute in one go,
    // so it has to be called after a change to one of them made behind the button's back.
    w->UpdateCueMuteStyle();
    const QString style = w->ui->CueButton->styleSheet();
    EXPECT_TRUE(style.contains(
        QStringLiteral("QPushButton{border-image: url(:/%1);}").arg(QLatin1String(c.normalImage))))
        << qPrintable(style);
    EXPECT_TRUE(style.contains(QStringLiteral("QPushButton::checked{border-image: url(:/%1);}")
                                   .arg(QLatin1String(c.checkedImage))))
        << qPrintable(style);
    EXPECT_EQ(c.checked, w->ui->CueButton->isChecked());
    EXPECT_EQ(QLatin1String(c.toolTip), w->ui->CueButton->toolTip());
    // A toggled signal here would act like a click and switch the cue or the mute that the button
    // is only meant to show.
    EXPECT_EQ(0, toggled.count());  // changed with the signals blocked
}

// As a cue button, checked follows the cue and the mute selects the image pair with "Mute" in its
// name. As a mute button the roles swap: checked follows the mute and the cue selects the pair, so
// cue on gives CueOn and CueOnMute.
const CueStyleCase kCueStyleCases[] = {
    {"cue_off", false, false, false, "CueOff", "CueOn", false, "Switch Cue On/Off"},
    {"cue_on", false, true, false, "CueOff", "CueOn", true, "Switch Cue On/Off"},
    {"cue_on_muted", false, true, true, "CueOffMute", "CueOnMute", true, "Switch Cue On/Off"},
    {"cue_off_muted", false, false, true, "CueOffMute", "CueOnMute", false, "Switch Cue On/Off"},
    {"as_mute_cue_off", true, false, false, "CueOff", "CueOffMute", false, "Mic Mute On/Off"},
    {"as_mute_muted", true, false, true, "CueOff", "CueOffMute", true, "Mic Mute On/Off"},
    {"as_mute_cue_on_muted", true, true, true, "CueOn", "CueOnMute", true, "Mic Mute On/Off"},
    {"as_mute_cue_on", true, true, false, "CueOn", "CueOnMute", false, "Mic Mute On/Off"},
};
INSTANTIATE_TEST_SUITE_P(Table, CueStyle, testing::ValuesIn(kCueStyleCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(LiveWindowTest, CueButtonSwitchesCueOrMuteAndThePopupFollows)
{
    StartEngine();
    RecordingWindow* w = MakeWindow();
    // The pop-up's widgets are looked up by object name, so renaming them in the form makes these
    // lookups return null. The assertions below stop the test before such a pointer is used.
    auto* popupCue = w->micPopup->findChild<QCheckBox*>(QStringLiteral("MicCue"));
    auto* popupMute = w->micPopup->findChild<QCheckBox*>(QStringLiteral("MicMute"));
    ASSERT_NE(nullptr, popupCue);
    ASSERT_NE(nullptr, popupMute);
    g_engineCalls.clear();
    w->ui->CueButton->click();
    EXPECT_TRUE(lib_->IsCueOn());
    EXPECT_TRUE(popupCue->isChecked());
    // Without fixed cue the monitor follows the headphones.
    EXPECT_EQ(std::vector<std::string>({"monitor -200"}), Calls("monitor"));

    // The cue button as a microphone mute: checked follows the mute, the cue stays.
    w->cueAsMute = true;
    w->UpdateCueMuteStyle();
    // The cue is still on from the click above, but the button now stands for the mute, which is
    // off.
    EXPECT_FALSE(w->ui->CueButton->isChecked());
    g_engineCalls.clear();
    w->ui->CueButton->click();
    EXPECT_TRUE(lib_->micMuted);
    EXPECT_TRUE(lib_->IsCueOn());
    EXPECT_TRUE(w->ui->CueButton->isChecked());
    EXPECT_TRUE(popupMute->isChecked());
    EXPECT_EQ(std::vector<std::string>({"input -100,-100"}), Calls("input"));

    // Mute toggled in the pop-up comes back checked from micMuted; the cue button follows.
    popupMute->click();
    EXPECT_FALSE(lib_->micMuted);
    EXPECT_FALSE(popupMute->isChecked());
    EXPECT_FALSE(w->ui->CueButton->isChecked());
    // A second click has to bring the mute back. This fails if the box and micMuted get out of
    // step after the first click.
    popupMute->click();
    EXPECT_TRUE(lib_->micMuted);
    EXPECT_TRUE(popupMute->isChecked());
    popupCue->click();
    EXPECT_FALSE(lib_->IsCueOn());
}

// ---- the stream guard

struct GuardCase {
    const char* name;
    // In these cases 10 is a running stream and 9 is not, so with 9 no question is asked even
    // though the microphone is live.
    int32_t callState;
    // Any one of these counts as audio being sent. With all four false there is nothing to lose
    // and the guard stays quiet.
    bool micLive, playing, peerLearning, socketsWaiting;
    bool buttonGuard, compat3;
    // Where the request comes from: 0 is closing the window, 4 the connect button and 8 the
    // microphone button.
    int reason;
    bool asks;
};

class StreamGuard : public LiveWindowTest, public testing::WithParamInterface<GuardCase> {};

TEST_P(StreamGuard, AsksExactlyWhenAudioIsSent)
{
    RecordingWindow* w = MakeWindow();
    const GuardCase& c = GetParam();
    lib_->callState = c.callState;
    lib_->micLive = c.micLive;
    lib_->playing = c.playing;
    lib_->peerLearning = c.peerLearning;
    lib_->socketsWaiting = c.socketsWaiting;
    w->buttonGuard = c.buttonGuard;
    w->stationCompatMode3 = c.compat3;
    // Each case runs with both answers. When no box is due the result must be true both times;
    // when one is due the result must follow the answer.
    for (int answer : {int(QMessageBox::Yes), int(QMessageBox::No)}) {
        BoxRecorder boxes(answer);
        const bool result = w->ConfirmStopLive(c.reason);
        ASSERT_EQ(c.asks ? 1u : 0u, boxes.boxes.size());
        EXPECT_EQ(!c.asks || answer == QMessageBox::Yes, result);
        if (c.asks) {
            const ShownBox& b = boxes.boxes[0];
            EXPECT_EQ(QMessageBox::Question, b.icon);
            EXPECT_EQ(QStringLiteral("Button Guard"), b.title);
            EXPECT_EQ(QStringLiteral("This will stop the Live Stream.\n\nDisconnect ?"), b.text);
            EXPECT_EQ(QMessageBox::Yes | QMessageBox::No, b.buttons);
        }
    }
    // The window ends what is live when it is destroyed. No engine was started here, so the
    // made-up state is taken back before TearDown.
    lib_->callState = 0;
    lib_->micLive = lib_->playing = lib_->peerLearning = lib_->socketsWaiting = false;
}

// Closing asks whenever audio is sent, with or without the button guard. The two buttons ask only
// with the guard on, and in compat mode 3 the microphone button does not ask at all while the
// connect button still does.
const GuardCase kGuardCases[] = {
    {"closing_streaming_asks_without_guard", 10, true, false, false, false, false, false, 0, true},
    {"closing_compat3_asks", 10, true, false, false, false, false, true, 0, true},
    {"closing_idle_never", 9, true, false, false, false, true, false, 0, false},
    {"closing_nothing_sent", 10, false, false, false, false, true, false, 0, false},
    {"mic_button_guard_asks", 10, true, false, false, false, true, false, 8, true},
    {"mic_button_without_guard", 10, true, false, false, false, false, false, 8, false},
    {"mic_button_compat3_never", 10, true, false, false, false, true, true, 8, false},
    {"connect_button_compat3_asks", 10, false, true, false, false, true, true, 4, true},
    {"learning_counts_as_sending", 10, false, false, true, false, true, false, 4, true},
    {"waiting_counts_as_sending", 10, false, false, false, true, true, false, 8, true},
};
INSTANTIATE_TEST_SUITE_P(Table, StreamGuard, testing::ValuesIn(kGuardCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- play file

struct PlayCase {
    const char* name;
    const char* file;  // made in the scratch folder when exists
    bool exists;
    // The code the scripted open returns. It decides the outcome by itself; the content of the
    // file is not read, so an empty file will do.
    int code;
    const char* title;  // empty: no box
    const char* text;
};

class PlayName : public LiveWindowTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(PlayName, CodesTextsAndBoxes)
{
    RecordingWindow* w = MakeWindow();
    QTemporaryDir dir;
    const PlayCase& c = GetParam();
    const QString path = dir.filePath(QLatin1String(c.file));
    if (c.exists) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A leftover value, so the failing cases can show that the key is cleared and not just left
    // unset.
    store_.settings()->setValue(QStringLiteral("Files/Play"), QStringLiteral("old"));
    script_->openCode = c.code;
    script_->playFileOnSuccess = path;
    QSignalSpy upload(w, &LiveBase::UpdateUploadFile);
    QSignalSpy activate(w, &LiveBase::ActivateMainWindow);
    QSignalSpy editor(lib_.get(), &CLiveLib::NewPlayFileEditor);
    BoxRecorder boxes;
    w->log.clear();
    w->NewPlayName(path);

    EXPECT_EQ(path, script_->openedPath);
    // Both signals are expected on success and on failure. These are hard assertions because the
    // checks below index into the first recorded signal.
    ASSERT_EQ(1, upload.count());
    ASSERT_EQ(1, activate.count());
    if (c.code == 0) {
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(path, upload[0][0].toString());
        EXPECT_EQ(path, store_.settings()->value(QStringLiteral("Files/Play")).toString());
        // Only the last suffix is cut from the shown name, so "take.wav" is shown as "take".
        EXPECT_EQ(QStringLiteral("play:") + QFileInfo(path).completeBaseName(), w->log.value(0));
    } else {
        EXPECT_EQ(QString(), upload[0][0].toString());
        EXPECT_EQ(QString(), store_.settings()->value(QStringLiteral("Files/Play")).toString());
        EXPECT_TRUE(lib_->playFilePath.isEmpty());
        // A failed open also tells the play-file editor to load a name that does not exist.
        ASSERT_EQ(1, editor.count());
        EXPECT_EQ(QStringLiteral("nonextistentfile.wav"), editor[0][0].toString());
        EXPECT_EQ(QStringLiteral("play:Play from... press me"), w->log.value(0));
        if (*c.title == '\0') {
            EXPECT_TRUE(boxes.boxes.empty());
        } else {
            ASSERT_EQ(1u, boxes.boxes.size());
            EXPECT_EQ(QMessageBox::Critical, boxes.boxes[0].icon);
            EXPECT_EQ(QLatin1String(c.title), boxes.boxes[0].title);
            EXPECT_EQ(QString::fromUtf8(c.text), boxes.boxes[0].text);
            EXPECT_EQ(QMessageBox::StandardButtons(QMessageBox::Ok), boxes.boxes[0].buttons);
        }
    }
    // Always last: redraw and indicators.
    EXPECT_EQ(QStringList({QStringLiteral("redrawPlay"), QStringLiteral("indicators")}),
              w->log.mid(w->log.size() - 2));
}

// The suffix decides the box: wav and bwf report the error of the file, opl reports on the
// playlist, and mp3 shows none. Case does not matter, as TAKE.WAV and show.OPL check. Codes
// without a text of their own appear as a number, as in "File error 4".
const PlayCase kPlayCases[] = {
    {"opened", "take.wav", true, 0, "", ""},
    {"wav_error_4", "take.wav", true, 4, "Can not load file", "File error 4"},
    {"wav_capitals_rate", "TAKE.WAV", true, 2, "Can not load file", "Unsupported sample-rate."},
    {"bwf_bits", "take.bwf", true, 3, "Can not load file", "Only 16, 24 or 32-bit files allowed."},
    {"wav_format_7", "take.wav", true, 7, "Can not load file", "Unsupported data Format 7"},
    {"wav_missing", "gone.wav", false, 1, "Can not load file", "File not found"},
    {"mp3_no_box", "take.mp3", true, 4, "", ""},
    {"playlist_entry_bad",
     "show.opl",
     true,
     3,
     "Can not load playlist",
     "At least one file has Only 16, 24 or 32-bit files allowed."},
    {"playlist_missing",
     "show.OPL",
     false,
     1,
     "Can not load playlist",
     "Maybe a referred file doesn't exist?"},
    {"amp_and_newline", "a&b\nc.wav", true, 0, "", ""},
};
INSTANTIATE_TEST_SUITE_P(Table, PlayName, testing::ValuesIn(kPlayCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- record name and folder

TEST_F(LiveWindowTest, ExpandRecordNameTable)
{
    struct Row {
        const char* suffix;
        const char* name;
        int number;
        const char* expanded;
    };
    // Both %b and %i give the name, %t and %s give the placeholder "(..)", and %n gives the number
    // in brackets, padded to three digits but not cut, so 1234 stays whole. Underscores become
    // spaces, which leaves a leading space when the name is empty.
    const Row rows[] = {
        {"%b_%n", "Recording", 7, "Recording (007)"},
        {"%b_%n", "Recording", 99, "Recording (099)"},
        {"%b_%n", "Recording", 100, "Recording (100)"},
        {"%i_%t_%s_%n", "Take", 1234, "Take (..) (..) (1234)"},
        {"%b_%n", "", 0, " (000)"},
    };
    for (const Row& r : rows) {
        lib_->recordSuffix = QLatin1String(r.suffix);
        lib_->recordName = QLatin1String(r.name);
        lib_->recordNumber = r.number;
        EXPECT_EQ(QLatin1String(r.expanded), lib_->ExpandRecordName()) << r.suffix << r.number;
    }
    lib_->playFilePath = QStringLiteral("/a/b/show.final.wav");
    // Folder and last suffix go; a dot inside the name stays.
    EXPECT_EQ(QStringLiteral("show.final"), lib_->PlayFileDisplayName());
}

TEST_F(LiveWindowTest, NewRecordNamePreparesTheFileAndClearsThePlayFile)
{
    RecordingWindow* w = MakeWindow();
    w->recordFolder = QStringLiteral("/rec");
    lib_->playFilePath = QStringLiteral("/rec/old.wav");
    w->NewRecordName(QStringLiteral("Morning"), QStringLiteral("ignored"));
    // The window asks for number -1 and then uses the number the library holds after the call,
    // here 7 from the script.
    EXPECT_EQ(QStringList({QStringLiteral("/rec|Morning|-1|%b_%n")}), script_->setRecordCalls);
    EXPECT_TRUE(w->log.contains(QStringLiteral("record:Morning (007)")));
    EXPECT_EQ(QStringLiteral("Morning"),
              store_.settings()->value(QStringLiteral("Files/Record")).toString());
    EXPECT_EQ(7, store_.settings()->value(QStringLiteral("Files/RecordNr")).toInt());
    EXPECT_EQ(QString(), script_->openedPath);  // NewPlayName with an empty name
    EXPECT_TRUE(lib_->playFilePath.isEmpty());

    // The same name in the same folder, and an empty name: nothing.
    script_->setRecordCalls.clear();
    w->NewRecordName(QStringLiteral("Morning"), QString());
    w->NewRecordName(QString(), QString());
    EXPECT_TRUE(script_->setRecordCalls.isEmpty());

    // The remote configuration: a number gives its digits; an object and an empty text nothing.
    const QJsonObject obj = QJsonDocument::fromJson(R"({"opt_rec_name": 42, "x": 1})").object();
    // The current name is "Morning" at this point, so 42 counts as a new name. The three calls
    // after it must add nothing, which the single entry in the list confirms.
    w->updateWithJSON(obj);
    w->updateWithJSON(QJsonDocument::fromJson(R"({"opt_rec_name": {"a": 1}})").object());
    w->updateWithJSON(QJsonDocument::fromJson(R"({"opt_rec_name": ""})").object());
    w->updateWithJSON(QJsonDocument::fromJson(R"({"other": "x"})").object());
    EXPECT_EQ(QStringList({QStringLiteral("/rec|42|-1|%b_%n")}), script_->setRecordCalls);

    // A record file that cannot be made changes no text.
    script_->setRecordResult = 1;
    // Cleared so that an empty log proves that neither the record text nor the play text was
    // touched after the failure.
    w->log.clear();
    w->NewRecordName(QStringLiteral("Evening"), QString());
    EXPECT_TRUE(w->log.isEmpty());

    // A finished recording: the number stored, the texts again.
    script_->setRecordResult = 0;
    lib_->playFilePath = QStringLiteral("/rec/Morning_007.wav");
    w->RecordFileIncremented(8);
    EXPECT_EQ(8, store_.settings()->value(QStringLiteral("Files/RecordNr")).toInt());
    EXPECT_TRUE(w->log.contains(QStringLiteral("play:Morning_007")));
}

TEST_F(LiveWindowTest, RecordButtonAsksForTheNameOneDialogAtATime)
{
    RecordingWindow* w = MakeWindow();
    main_->show();
    w->recordFolder = QStringLiteral("/rec");
    lib_->recordName = QStringLiteral("Morning");
    // The dialog's fields are found by object name, since the test has no other access to them.
    auto field = [](ChooseName* d) { return d->findChild<QLineEdit*>(QStringLiteral("name")); };
    auto button = [](ChooseName* d, const char* name) {
        return d->findChild<QPushButton*>(QLatin1String(name));
    };

    w->ui->RecordFile->click();
    // A QPointer turns null when its object is deleted, so the test can tell that a dialog is gone
    // without touching freed memory.
    QPointer<ChooseName> first = w->recordNameDialog;
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(main_.get(), first->parentWidget());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(QStringLiteral("Morning"), field(first)->text());
    EXPECT_EQ(QString(), first->tag);
    auto* status = first->findChild<QLabel*>(QStringLiteral("statustext"));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(QStringLiteral("Choose a name for your new recordings."), status->text());

    // The menu entry calls the same slot: the first dialog goes, a new one takes its place.
    w->RecordFileClicked();
    QPointer<ChooseName> second = w->recordNameDialog;
    // No events have been processed since the second call, so the first dialog must have been
    // deleted directly and not left for the event loop.
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(1, main_->findChildren<ChooseName*>().size());

    // Cancel, and a name made only of removed characters: nothing changes.
    button(second, "Cancel")->click();
    // After a button the dialog may go only once control is back in the event loop, so the test
    // waits for it here instead of checking at once.
    WaitUntil([&] { return second.isNull(); });
    EXPECT_EQ(nullptr, w->recordNameDialog);
    w->RecordFileClicked();
    QPointer<ChooseName> third = w->recordNameDialog;
    // Each of these characters is removed, which leaves an empty name, and an empty name is
    // dropped without a call to the library.
    field(third)->setText(QStringLiteral(":?*"));
    button(third, "OK")->click();
    WaitUntil([&] { return third.isNull(); });
    EXPECT_TRUE(script_->setRecordCalls.isEmpty());

    // OK hands the cleaned name on to the record file.
    w->RecordFileClicked();
    QPointer<ChooseName> fourth = w->recordNameDialog;
    // Cleaning removes the colon and the question mark, trims both ends and reduces the double
    // space to one, which gives "Evening show".
    field(fourth)->setText(QStringLiteral(" Evening:  show? "));
    button(fourth, "OK")->click();
    WaitUntil([&] { return fourth.isNull(); });
    EXPECT_EQ(QStringList({QStringLiteral("/rec|Evening show|-1|%b_%n")}), script_->setRecordCalls);

    // While recording the button does nothing; a dialog left open goes with the window.
    w->liveFlags = kLiveRecording;
    w->RecordFileClicked();
    EXPECT_EQ(nullptr, w->recordNameDialog);
    w->liveFlags = 0;
    w->RecordFileClicked();
    QPointer<ChooseName> open = w->recordNameDialog;
    // The dialog is a child of the main window, which is still alive, so Qt's parent rule does not
    // delete it here. The live window has to do it.
    window_.reset();
    EXPECT_TRUE(open.isNull());
}

TEST_F(LiveWindowTest, SetRecordFolderMakesTheFolderAndMovesTheRecordFile)
{
    RecordingWindow* w = MakeWindow();
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a"));
    // Two levels that do not exist yet, so the parent folder has to be made as well.
    const QString second = dir.filePath(QStringLiteral("b/c"));
    w->SetRecordFolder(first);  // no record name yet: only the folder
    EXPECT_TRUE(QDir(first).exists());
    EXPECT_TRUE(script_->setRecordCalls.isEmpty());
    // A name in the library is what makes the next call move the record file. The name handed on
    // is the stored "Show", not this one, as the expected call below shows.
    lib_->recordName = QStringLiteral("Recording");
    store_.settings()->setValue(QStringLiteral("Files/Record"), QStringLiteral("Show"));
    QSignalSpy upload(w, &LiveBase::UpdateUploadFile);
    w->SetRecordFolder(second);
    EXPECT_TRUE(QDir(second).exists());
    EXPECT_EQ(QStringList({second + QStringLiteral("|Show|-1|%b_%n")}), script_->setRecordCalls);
    EXPECT_TRUE(w->log.contains(QStringLiteral("record:Show (007)")));
    EXPECT_TRUE(w->log.contains(QStringLiteral("play:Play from... press me")));
    EXPECT_GE(upload.count(), 1);

    // A folder that cannot be made (below a file): no crash, no text changes.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // An ordinary file now stands where a folder would be needed, so the folder below it cannot be
    // made on any platform.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    script_->setRecordResult = 1;
    w->log.clear();
    w->SetRecordFolder(dir.filePath(QStringLiteral("file/sub")));
    EXPECT_TRUE(w->log.isEmpty());
    // The window keeps the requested folder even though making it failed.
    EXPECT_EQ(dir.filePath(QStringLiteral("file/sub")), w->recordFolder);
}

// ---- station, keys, audio errors

TEST_F(LiveWindowTest, NewProfileTakesTheStationAndAsksForThePin)
{
    RecordingWindow* w = MakeWindow();
    QStringList asked;
    // The signal returns a bool, and its result only gets back to the sender over a direct
    // connection. The slot notes the arguments and lets the station through.
    QObject::connect(
        w,
        &LiveBase::CheckStationPinCode,
        w,
        [&](QString name, QString seed, QString icon) {
            asked << name << seed << icon;
            return true;
        },
        Qt::DirectConnection);
    StationProfile p;
    ClearStationProfile(&p, 0);
    // The two bytes are the UTF-8 form of the letter u with two dots. The station text must come
    // out as that one character.
    CopyBoundedString(p.name, "Studio \xC3\xBC");
    // With protocol 37 the window sets ownProtocol and with 32 it clears it; compMode 3 sets the
    // compat flag in the same way. The second profile below checks that neither flag sticks.
    p.protocol = 37;
    p.compMode = 3;
    w->NewProfile(&p, 0);
    EXPECT_TRUE(w->ownProtocol);
    EXPECT_TRUE(w->stationCompatMode3);
    EXPECT_TRUE(w->log.contains(QStringLiteral("station:Studio \u00fc")));
    EXPECT_TRUE(asked.isEmpty());  // no PIN: no question
    CopyBoundedString(p.secureSeed, "1234");
    CopyBoundedString(p.streamIcon, "icon.png");
    p.protocol = 32;
    p.compMode = 0;
    w->NewProfile(&p, 5);
    EXPECT_EQ(
        QStringList(
            {QStringLiteral("Studio \u00fc"), QStringLiteral("1234"), QStringLiteral("icon.png")}),
        asked);
    EXPECT_FALSE(w->ownProtocol);
    EXPECT_FALSE(w->stationCompatMode3);
}

TEST_F(LiveWindowTest, SpaceIsSwallowedAndAudioErrorsStopWhatRuns)
{
    RecordingWindow* w = MakeWindow();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // A new key event counts as accepted, so without this the check after the call would pass even
    // if the handler did nothing.
    space.ignore();
    w->BaseKeyPress(&space);
    EXPECT_TRUE(space.isAccepted());
    w->BaseKeyPress(&other);
    // This event was not ignored beforehand, so the handler itself must have passed the key on.
    EXPECT_FALSE(other.isAccepted());

    // A lost device is named in plain words; what is live ends first (here a playing file; the
    // call buttons in LiveFailure) and the box says so.
    BoxRecorder boxes;
    lib_->input.name = QStringLiteral("USB <Mic>");
    lib_->output.name = QString();
    w->OnAudioError(kAudioLostInput);
    EXPECT_FALSE(w->log.contains(QStringLiteral("stopPlay")));
    // Simulates a playing file. The lost device must now lead to StopPlay, and the box gets its
    // second sentence.
    w->liveFlags = kLivePlaying;
    w->OnAudioError(kAudioLostOutput);
    // The recorded StopPlay only writes to the log, so the flag is cleared by hand. The next error
    // then finds nothing live, and its text has no sentence about an ended connection.
    w->liveFlags = 0;
    lib_->output.name = QStringLiteral("Speakers");
    w->OnAudioError(kAudioLostInputAndOutput);  // a sound server that went: both named
    w->OnAudioError(7);                         // not a device: nothing
    EXPECT_TRUE(w->log.contains(QStringLiteral("stopPlay")));
    // Four errors were reported and code 7 shows no box, which leaves three.
    ASSERT_EQ(3u, boxes.boxes.size());
    EXPECT_EQ(QStringLiteral("Audio Disconnected"), boxes.boxes[0].title);
    EXPECT_EQ(QStringLiteral("The audio input device \"USB <Mic>\" was lost."),
              boxes.boxes[0].text);
    EXPECT_EQ(Qt::PlainText, boxes.boxes[0].format);
    // A device without a name is mentioned without quotation marks.
    EXPECT_EQ(QStringLiteral("The audio output device was lost.\nThe connection has been ended."),
              boxes.boxes[1].text);
    EXPECT_EQ(QMessageBox::Warning, boxes.boxes[1].icon);
    EXPECT_EQ(QStringLiteral("The audio input device \"USB <Mic>\" and the audio output device "
                             "\"Speakers\" were lost."),
              boxes.boxes[2].text);
    QSignalSpy about(w, &LiveBase::SwitchToABout);
    w->ui->About->click();
    EXPECT_EQ(1, about.count());
}

// ---- the microphone pop-up

struct PopupKeyCase {
    const char* name;
    const char* loCut;
    const char* fixedCue;
    const char* cueLevel;
    // The values expected after reading. levelRead must be found both in the library and on the
    // dial, so the two cannot differ after loading.
    bool loCutRead;
    bool fixedRead;
    int levelRead;
};

class PopupKeys : public LiveWindowTest, public testing::WithParamInterface<PopupKeyCase> {};

// Read at construction, clamped to the dial before CLiveLib gets the level.
TEST_P(PopupKeys, ReadClampedAndWrittenOnHide)
{
    const PopupKeyCase& c = GetParam();
    store_.settings()->setValue(QStringLiteral("Buttons/LoCut"), QLatin1String(c.loCut));
    store_.settings()->setValue(QStringLiteral("Buttons/FixedCue"), QLatin1String(c.fixedCue));
    store_.settings()->setValue(QStringLiteral("Buttons/CueLevel"), QLatin1String(c.cueLevel));
    StartEngine();
    // Switched on before the pop-up is made, so that the monitor calls caused by loading the keys
    // are recorded and can be checked.
    lib_->SetCueOn(true);
    g_engineCalls.clear();
    MicPopup popup;
    EXPECT_EQ(c.fixedRead, lib_->IsFixedCue());
    EXPECT_EQ(c.levelRead, lib_->CueLevel());
    EXPECT_EQ(c.loCutRead, popup.findChild<QCheckBox*>(QStringLiteral("LoCut"))->isChecked());
    EXPECT_EQ(c.levelRead, popup.findChild<QSlider*>(QStringLiteral("dialMonitor"))->value());
    for (const std::string& s : Calls("monitor")) {
        int db = 0;
        ASSERT_EQ(1, std::sscanf(s.c_str(), "monitor %d", &db));
        // A monitor level is either within the dial's range of -60 to 0 or one of the two fixed
        // values -100 and -200. A raw stored value such as 50 or -1000 must not get through.
        EXPECT_TRUE(db <= 0 && (db >= -60 || db == -100 || db == -200)) << s;
    }
}

// Levels outside the dial go to its nearest end, so 50 becomes 0 and -1000 becomes -60, and text
// that is not a number becomes 0. The text "1" reads as true.
const PopupKeyCase kPopupKeyCases[] = {
    {"plain", "true", "true", "-12", true, true, -12},
    {"level_too_high", "false", "true", "50", false, true, 0},
    {"level_too_low", "false", "false", "-1000", false, false, -60},
    {"level_not_a_number", "false", "false", "x", false, false, 0},
    {"bools_as_text", "1", "false", "0", true, false, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, PopupKeys, testing::ValuesIn(kPopupKeyCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(LiveWindowTest, PopupWritesItsKeysOnHideAndOpensAtTheBottomRight)
{
    RecordingWindow* w = MakeWindow();
    main_->show();
    MicPopup* popup = w->micPopup;
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
    EXPECT_FALSE(popup->isModal());
    auto* fixed = popup->findChild<QCheckBox*>(QStringLiteral("FixedCue"));
    auto* loCut = popup->findChild<QCheckBox*>(QStringLiteral("LoCut"));
    auto* dial = popup->findChild<QSlider*>(QStringLiteral("dialMonitor"));
    auto* edit = popup->findChild<QWidget*>(QStringLiteral("frameMon"));
    fixed->setChecked(false);
    EXPECT_FALSE(edit->isEnabled());
    w->CueButtonLongpressed();
    ASSERT_TRUE(popup->isVisible());
    const QRect g = main_->geometry();
    // The pop-up's own size is subtracted from the main window's far corner, so the two bottom
    // right corners meet.
    EXPECT_EQ(QPoint(g.x() + g.width() - popup->width(), g.y() + g.height() - popup->height()),
              popup->pos());
    for (const char* hidden : {"StereoIn", "labelStereoIn", "tavoPreset", "pushButtonTAVOD"})
        EXPECT_FALSE(popup->findChild<QWidget*>(QLatin1String(hidden))->isVisible()) << hidden;
    dial->setValue(-30);  // fixed cue off: not stored
    loCut->setChecked(true);
    popup->hide();
    EXPECT_TRUE(store_.settings()->value(QStringLiteral("Buttons/LoCut")).toBool());
    EXPECT_FALSE(store_.settings()->value(QStringLiteral("Buttons/FixedCue")).toBool());
    // The key must be missing altogether: without fixed cue the dial's value is not written on
    // hide.
    EXPECT_FALSE(store_.settings()->contains(QStringLiteral("Buttons/CueLevel")));
    fixed->setChecked(true);
    EXPECT_TRUE(edit->isEnabled());
    dial->setValue(-25);
    w->on_micContextMenu(QPoint());
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
    EXPECT_EQ(-25, store_.settings()->value(QStringLiteral("Buttons/CueLevel")).toInt());
    EXPECT_EQ(-25, lib_->CueLevel());

    // A resize of the window closes a visible pop-up.
    w->CueButtonLongpressed();
    ASSERT_TRUE(popup->isVisible());
    // Old and new size are equal, so the pop-up has to react to the event itself and not to a
    // change in size.
    QResizeEvent resize(w->size(), w->size());
    QApplication::sendEvent(w, &resize);
    EXPECT_FALSE(popup->isVisible());
}

// ---- the value beside a fader, the clock and the button font

TEST_F(LiveWindowTest, SliderValueGoesBelowWhenSteppingUpAndAboveWhenDragged)
{
    RecordingWindow* w = MakeWindow();
    main_->show();
    // Positions and visibility of child widgets are only dependable once the main window is really
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    QSlider* s = w->ui->MicLevel;
    QLabel* l = w->ui->labelMicDB;
    s->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // 20 -> 21, marker 20
    // The label's line width is used as a marker for the side: 20 after a step up puts the value
    // below the handle, and 0 puts it above.
    EXPECT_EQ(20, l->lineWidth());
    EXPECT_TRUE(l->isVisible());
    EXPECT_EQ(QStringLiteral("1dB"), l->text());
    EXPECT_TRUE(l->styleSheet().contains(QStringLiteral("sliderValueDown")));
    const QPoint fader = s->mapToGlobal(QPoint(0, 0));
    const int lh = l->height(), lw = l->width();
    QPoint expected = fader + QPoint((s->width() - lw) / 2, (s->height() - lh) / 2);
    // The handle travels 146 pixels over 40 steps. One step above the middle is 1 * 146 / 40,
    // which integer division makes 3 pixels, so the label moves up by 3 before the offset below
    // the handle is added.
    expected.ry() -= (21 - 20) * 146 / 40;
    expected.ry() += int(lh * 1.5);
    EXPECT_EQ(expected, l->mapToGlobal(QPoint(0, 0)));

    s->setSliderDown(true);
    s->setSliderPosition(30);  // dragged: marker 0, the value above
    s->setSliderDown(false);
    EXPECT_EQ(0, l->lineWidth());
    EXPECT_TRUE(l->styleSheet().contains(QStringLiteral("sliderValueUp")));
    EXPECT_EQ(QStringLiteral("10dB"), l->text());
    EXPECT_EQ(Qt::AlignHCenter | Qt::AlignTop, l->alignment());
    // Hidden 1500 ms after the last move (waits on the timer, not on the clock).
    WaitUntil([&] { return !l->isVisible(); });

    // A fractional value keeps one decimal.
    store_.settings()->setValue(QStringLiteral("Options/MicFaderAsLevel"), true);
    w->ApplyMicFaderMode();
    s->setValue(199);
    // Whole values are shown without a decimal, as in "10dB" above, while 199 in mode 1 is one
    // step of 0.3 dB below zero.
    EXPECT_EQ(QStringLiteral("-0.3dB"), l->text());
}

TEST_F(LiveWindowTest, ClockTicksUntilSwitchedOff)
{
    RecordingWindow* w = MakeWindow();
    w->ShowClock(true);
    // Switching the clock on shows the time at once, before the first timer tick.
    EXPECT_EQ(1, w->showTimes);
    WaitUntil([&] { return w->showTimes >= 3; });
    w->ShowClock(false);
    const int n = w->showTimes;
    // qWait keeps the event loop running, so a clock timer that was still active would have the
    // chance to fire.
    QTest::qWait(450);
    EXPECT_EQ(n, w->showTimes);
}

struct FontCase {
    const char* name;
    int width;
    int pixelSize;
    int textLength;
    bool shrinks;
};

class FitFont : public LiveWindowTest, public testing::WithParamInterface<FontCase> {};

TEST_P(FitFont, NeverBelowSevenAndNeverLarger)
{
    RecordingWindow* w = MakeWindow();
    QPushButton b;  // outside the window, whose style sheet sets the buttons' font
    b.setFixedWidth(GetParam().width);
    QFont f = b.font();
    f.setPixelSize(GetParam().pixelSize);
    b.setFont(f);
    // Gives the button a style of its own first, so the cases that must not shrink can show that
    // no font rule was added.
    b.setStyleSheet(QStringLiteral("color: 0;"));
    b.show();
    w->SetButtonText(&b, QString(GetParam().textLength, QLatin1Char('W')));
    const QString style = b.styleSheet();
    if (!GetParam().shrinks) {
        EXPECT_FALSE(style.contains(QStringLiteral("font:"))) << qPrintable(style);
        return;
    }
    int size = 0;
    // The scan starts at the first character, so a shrunk button's style sheet must begin with the
    // font rule.
    ASSERT_EQ(1, std::sscanf(style.toLatin1().constData(), "QPushButton{font: normal %dpx", &size))
        << qPrintable(style);
    EXPECT_GE(size, 7);
    EXPECT_LT(size, GetParam().pixelSize);
}

// A size of 7 pixels is the floor: a thousand letters in 50 pixels would need far less, and the
// text is then allowed to overflow.
const FontCase kFontCases[] = {
    {"fits", 300, 20, 3, false},
    {"slightly_long", 100, 20, 10, true},
    {"very_long_floor_7", 50, 20, 1000, true},
    {"already_small", 20, 6, 40, false},  // 7 would be larger: left alone
};
INSTANTIATE_TEST_SUITE_P(Table, FitFont, testing::ValuesIn(kFontCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(LiveWindowTest, ButtonTextDoublesAmpersandsAndSkipsEmptyOrHidden)
{
    RecordingWindow* w = MakeWindow();
    QPushButton b(w);
    // In button text Qt reads a single ampersand as the mark of a keyboard shortcut and hides it,
    // so it has to be doubled to be seen. The line break must pass unchanged.
    w->SetButtonText(&b, QStringLiteral("Rock & Roll\nnight"));
    EXPECT_EQ(QStringLiteral("Rock && Roll\nnight"), b.text());
    w->SetButtonText(&b, QString());
    EXPECT_EQ(QStringLiteral("Rock && Roll\nnight"), b.text());
    b.setFixedWidth(10);
    // A marker text, so that the slightest rewrite of the style sheet would be noticed.
    b.setStyleSheet(QStringLiteral("x"));
    b.hide();
    w->FitButtonFont(&b);  // hidden: untouched
    EXPECT_EQ(QStringLiteral("x"), b.styleSheet());
}

}  // namespace

}  // namespace livewindow_test
