// The live window's call status display and the level meter on the offscreen platform: the call
// code table (station text, button states and the boxes through the message-box hook), the code
// 1 and 7 counters, the guard cleared while a code runs, the reconnect of code 180; the
// connection time, the antenna's phases, the LED, the counters, the presence, the status lines
// and the clock; the redial countdown; and the meter's segments, peaks, quality box, layout and
// repaints on QImage renders of injected readouts.
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "free_port.h"
#include "levelmeter.h"
#include "livewindow.h"
#include "qt_printers.h"
#include "recording_engine.h"
#include "redial.h"
#include "timerthread.h"
#include "ui_livewindow.h"
#include "windowhelpers.h"

namespace livestatus_test {

namespace {

// ---- boxes, recorded with the buttons' states at the moment they are shown

struct ShownBox {
    // The fields are copies taken inside the hook, so a test can read them after UpdateCall has
    // returned, whatever has become of the QMessageBox itself.
    QMessageBox::Icon icon;
    QString title;
    QString text;
    // Tells whether markup in a caller's name would be interpreted: with Qt::PlainText a name such
    // as <b>Bob</b> is shown letter for letter.
    Qt::TextFormat format;
    // Both button states are sampled while the box is up, not after UpdateCall. That difference is
    // what lets CodeTable check that a button went off before its box appeared.
    bool micChecked;
    bool connectChecked;
};

// Holds the message-box hook for its own lifetime. The hook's lambda keeps this object's address
// and the window pointer, so the recorder must stay where it is and the window must outlive it;
// the tests create it as a local after the fixture has made the window.
class BoxRecorder {
public:
    explicit BoxRecorder(LiveWindow* w)
    {
        // Keeps the hook that was installed before, so the destructor can put it back. Nested
        // recorders work as long as they end in reverse order.
        previous_ = SetMessageBoxHook([this, w](QMessageBox* box) {
            boxes.push_back({box->icon(),
                             box->windowTitle(),
                             box->text(),
                             box->textFormat(),
                             w->ui->MicButton->isChecked(),
                             w->ui->ConnectButton->isChecked()});
            // Answers as a user pressing OK would, so the window's code gets its result and runs
            // on with nobody at the screen.
            return int(QMessageBox::Ok);
        });
    }
    // Without this, a later box in the same process would call a lambda whose recorder no longer
    // exists.
    ~BoxRecorder() { SetMessageBoxHook(previous_); }
    std::vector<ShownBox> boxes;

private:
    MessageBoxHook previous_;
};

// Recording is the media buttons' business: the window's entry is logged here.
class StatusWindow : public LiveWindow {
public:
    using LiveWindow::LiveWindow;
    // The base method is not called, so a recording code starts nothing here. The list keeps the
    // order of the requests, which matters to the test that compares it with {false, true}.
    void StartStopRecording(bool on) override { recordingCalls << on; }
    QList<bool> recordingCalls;
};

// Base fixture: a live window with no CLiveLib made by the fixture, enough for display code that
// takes its input as arguments. Every test gets a fresh window, so counters and images left by one
// test do not reach the next.
class StatusTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The window is given a pointer to main_, so main_ has to exist first.
        main_ = std::make_unique<QWidget>();
        window_ = std::make_unique<StatusWindow>(main_.get());
        // The name and the shown text differ on purpose: "Before" still on the button means a code
        // left it alone, "Studio" means the code put the station's name back. With equal texts the
        // two could not be told apart.
        window_->stationName = QStringLiteral("Studio");
        window_->SetStationText(QStringLiteral("Before"));
    }
    Ui::LiveWindow* ui() { return window_->ui; }
    // The buttons' states before a code, set without running their slots.
    void SetButtons(bool mic, bool connect, bool record)
    {
        for (auto [b, on] : {std::pair<QPushButton*, bool>{ui()->MicButton, mic},
                             {ui()->ConnectButton, connect},
                             {ui()->RecordButton, record}}) {
            // Blocks toggled and the other signals of this one button until the end of the loop
            // pass. Without it setChecked would run the button's slot, and a test would start by
            // connecting or hanging up.
            const QSignalBlocker block(b);
            b->setChecked(on);
        }
    }
    // Everything a call code may change, as one text.
    QString Snapshot()
    {
        // Joins checked states, style sheets, texts and the guard into one string, so a single
        // comparison before and after a code covers them all, and a failure prints which part
        // differs.
        QStringList s;
        for (QPushButton* b : {ui()->MicButton, ui()->ConnectButton, ui()->RecordButton})
            s << QString::number(b->isChecked()) << b->styleSheet();
        // The guard is part of the text, so a code that cleared it and did not restore it counts
        // as a change too.
        s << ui()->Station->text() << ui()->DisplayAntenna->styleSheet()
          << ui()->connectTime->text() << QString::number(window_->buttonGuard);
        return s.join('|');
    }

    // Declared first and therefore destroyed last: the settings store is in place before the
    // window, and in the derived fixtures the library, is created, and it is still there while
    // they go.
    ScopedSettingsStore store_;
    // Declared before window_, so it is destroyed after the window that points to it, unless a
    // TearDown has already reset the window.
    std::unique_ptr<QWidget> main_;
    std::unique_ptr<StatusWindow> window_;
};

// The initializers are positional and must follow the order of the fields in CallControlCalls. The
// lambdas capture nothing, which lets them convert to plain function pointers; they return fixed
// values and have no effect.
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

// Adds a CLiveLib to the window. The window is never handed a pointer to it, yet it shows the
// values the tests write into lib_, so the two have to exist side by side for the whole test.
class StatusWithLib : public StatusTest {
protected:
    void SetUp() override
    {
        // The library comes before the window, so it is there from the window's constructor on.
        lib_ = std::make_unique<CLiveLib>();
        StatusTest::SetUp();
    }
    void TearDown() override
    {
        // The counter test stores the address of a local variable here, and that variable is gone
        // by now. Clearing the pointer keeps the library's destructor from finding it.
        lib_->recordFile.store(nullptr);
        // The window goes before the library, the reverse of SetUp, because it reads the library's
        // fields.
        window_.reset();
        lib_.reset();
    }
    std::unique_ptr<CLiveLib> lib_;
};

// Again positional, in the order of FileCalls. The entries only return fixed results, so the
// record button's slot can run in the code table without a file being opened through this table.
const FileCalls kRecordingStarts = {
    [](CLiveLib*, const QString&) -> int { return 1; },
    [](CLiveLib*, const QString&, const QString&, int, const QString&) -> int { return 0; },
    [](CLiveLib*, bool) -> int { return 0; },
    [](CLiveLib*, int, bool) -> int { return 1; },
    [](CLiveLib*) -> bool { return false; },
    [](CLiveLib*) {},
    [](CLiveLib*) {},
    nullptr,  // disk space: "no size info"
};

// A window on its engine, as the application has it: the buttons UpdateCall checks and
// unchecks run their slots (hang-up, connect, recording). CLiveLib runs on the recording engine
// with a station that sends to a free loopback port; recording starts succeed.
class StatusOnStation : public StatusWithLib {
protected:
    // The order matters: the worker is stopped first, then the call tables and the test audio are
    // put in, then the profile is set and the engine started, and the window gets its profile
    // last.
    void SetUp() override
    {
        StatusWithLib::SetUp();
        lib_->workerThread->stop();
        // stop() is followed by wait(), so the thread has really ended before the call tables are
        // replaced below. A poll still running could otherwise use a half-changed setup.
        lib_->workerThread->wait();
        lib_->SetEngineCalls(RecordingEngineCalls());
        lib_->SetReadoutCalls(RecordingReadoutCalls());
        lib_->SetCallControlCalls(&kQuietCalls);
        lib_->SetFileCalls(&kRecordingStarts);
        lib_->notify = NoNotify;
        NullAudioConfig audio;
        audio.stepped = true;
        lib_->UseTestAudio(&audio);
        // The local address is fixed to loopback, and the next line makes the address list hold
        // only that, so the result does not depend on the machine's network interfaces.
        lib_->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        lib_->localAddressSource = [] { return QList<QHostAddress>{QHostAddress("127.0.0.1")}; };
        StationProfile p;
        // Must come before the assignments below, which fill in only the fields this station
        // needs.
        ClearStationProfile(&p, 0);
        CopyBoundedString(p.name, "Studio");
        // The port is picked at run time, so test processes running at the same time do not depend
        // on one fixed number.
        const std::string server = "127.0.0.1:" + std::to_string(PickFreePort(SOCK_DGRAM));
        CopyBoundedString(p.server, server.c_str());
        p.protocol = kProtocolRtp;
        p.codec = kCodecL16;
        p.channels = 2;
        p.sampleRate = 48000;
        lib_->NewProfile(&p);
        lib_->StartEngine(0);
        // What the engine's NewProfile copies (the recording engine copies nothing).
        lib_->Config()->protocol = p.protocol;
        // Read from the library's own profile, which lives as long as lib_, and not from p, which
        // ends with this method.
        lib_->Config()->server = lib_->currentProfile.server;
        window_->NewProfile(&p, 0);
        // Name and text are set again after the window's NewProfile, so the "Before"/"Studio"
        // distinction holds whatever that call wrote on the station button.
        window_->stationName = QStringLiteral("Studio");
        window_->SetStationText(QStringLiteral("Before"));
    }
    void TearDown() override
    {
        // Hangs up while the window and the library both still exist; the base TearDown then
        // destroys them in that order.
        lib_->Connect(false);
        StatusWithLib::TearDown();
    }
};

// ---- the call code table
//
// A button UpdateCall unchecks runs its stop path: the microphone's hangs up through the connect
// button, and both put the station's name back on the station button.

constexpr int kOff = 0, kOn = 1, kKeep = -1;

// One row gives the call code with its text, the button states before it and the expected result
// after all slots it set off have run.
struct CodeCase {
    const char* name;
    // Written as plain numbers in the table, so a changed value of a kCode constant shows up as a
    // failure instead of moving along with the test.
    int code;
    const char* caller;
    bool micBefore, connectBefore, recordBefore;
    const char* station;  // nullptr: unchanged ("Before")
    // Expected states as kOff, kOn or kKeep. In the rows below mic and connect are spelled out,
    // and kKeep is used for the record button wherever the code does not concern recording.
    int mic, connect, record;
    QMessageBox::Icon icon;  // NoIcon: no box
    // nullptr in the rows without a box; the test returns before it would read it.
    const char* boxText;
    Qt::TextFormat format;
};

// Where a code releases the microphone, the connect button goes with it: mic_off (23) starts with
// both on and ends with both off. Where a code releases only the connect button, the microphone
// stays: connect_off (21) starts the same way and ends with the microphone still on. In both cases
// the station button is back at "Studio".
const CodeCase kCodeCases[] = {
    {"idle_unchecks_mic",
     0,
     "",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"call_closed_unchecks_mic",
     101,
     "Peer",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"wrong_account",
     3,
     "reg",
     true,
     true,
     false,
     "Studio",
     kOn,
     kOff,
     kKeep,
     QMessageBox::Critical,
     "Wrong user name or password.",
     Qt::PlainText},
    {"show_text",
     4,
     "Peer Name",
     false,
     true,
     false,
     "Peer Name",
     kOff,
     kOn,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"show_text_empty_keeps",
     4,
     "",
     false,
     true,
     false,
     nullptr,
     kOff,
     kOn,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"no_answer",
     6,
     "Peer",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Critical,
     "No answer",
     Qt::PlainText},
    {"cannot_connect",
     8,
     "sip.test",
     true,
     true,
     false,
     "Studio",
     kOn,
     kOff,
     kKeep,
     QMessageBox::Critical,
     "Can not connect to:\nsip.test",
     Qt::PlainText},
    {"not_online",
     9,
     "Bob",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Warning,
     "Tried to call Bob\nBut that user is not online.",
     Qt::PlainText},
    {"cancelled",
     10,
     "Bob",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Warning,
     "Tried to call Bob\nBut that user cancelled the call.",
     Qt::PlainText},
    {"busy",
     11,
     "Bob",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Warning,
     "Tried to call Bob\nBut that user is busy.",
     Qt::PlainText},
    {"format_refused",
     12,
     "Bob",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Warning,
     "Tried to call Bob\nBut that user refused the requested format.",
     Qt::PlainText},
    {"unknown_user",
     14,
     "Bob",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Warning,
     "Tried to call Bob\nBut that user does not seem to exist.",
     Qt::PlainText},
    {"markup_in_name_stays_text",
     9,
     "<b>Bob</b>",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Warning,
     "Tried to call <b>Bob</b>\nBut that user is not online.",
     Qt::PlainText},
    {"connect_on",
     15,
     "",
     false,
     false,
     false,
     nullptr,
     kOff,
     kOn,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"sip_refused",
     16,
     "reg",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Warning,
     "Call refused by SIP server.\nMaybe you're not registered ?",
     Qt::PlainText},
    {"malformed",
     17,
     "",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Warning,
     "Malformed response received.",
     Qt::PlainText},
    {"server_down",
     18,
     "reg",
     true,
     true,
     false,
     "Studio",
     kOn,
     kOff,
     kKeep,
     QMessageBox::Warning,
     "SIP Server down.",
     Qt::PlainText},
    {"peer_found",
     19,
     "127.0.0.1",
     false,
     true,
     false,
     "127.0.0.1",
     kOn,
     kOn,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"no_input_stream",
     20,
     "",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Warning,
     "Time out.\nNo input stream anymore.",
     Qt::PlainText},
    {"connect_off",
     21,
     "",
     true,
     true,
     false,
     "Studio",
     kOn,
     kOff,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"mic_on",
     22,
     "",
     false,
     true,
     false,
     nullptr,
     kOn,
     kOn,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"mic_off",
     23,
     "",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"no_clock_mic",
     40,
     "",
     true,
     true,
     false,
     "Studio",
     kOff,
     kOff,
     kKeep,
     QMessageBox::Critical,
     "! No Audio clock from Audioinput !<br>Check Digital Input",
     Qt::RichText},
    {"no_clock_connect",
     41,
     "",
     true,
     true,
     false,
     "Studio",
     kOn,
     kOff,
     kKeep,
     QMessageBox::Critical,
     "! No Audio clock from Audioinput !<br>Check Digital Input",
     Qt::RichText},
    {"registering",
     110,
     "00:04",
     false,
     true,
     false,
     "SIP registering..",
     kOff,
     kOn,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"registering_ended",
     110,
     "",
     false,
     true,
     false,
     "Studio",
     kOff,
     kOn,
     kKeep,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"record_on_any_case",
     151,
     "on",
     false,
     true,
     false,
     nullptr,
     kOff,
     kOn,
     kOn,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"record_off",
     151,
     "Off",
     false,
     true,
     true,
     nullptr,
     kOff,
     kOn,
     kOff,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"record_empty_off",
     151,
     "",
     false,
     true,
     true,
     nullptr,
     kOff,
     kOn,
     kOff,
     QMessageBox::NoIcon,
     nullptr,
     Qt::PlainText},
    {"server_not_known",
     181,
     "reg",
     true,
     true,
     false,
     "Studio",
     kOn,
     kOff,
     kKeep,
     QMessageBox::Critical,
     "SIP Server not known,",
     Qt::PlainText},
    {"cannot_register",
     182,
     "reg",
     true,
     true,
     false,
     "Studio",
     kOn,
     kOff,
     kKeep,
     QMessageBox::Critical,
     "Can not register.\nMaybe username or password wrong ?",
     Qt::PlainText},
};

// Every row runs on its own StatusOnStation with its own library, engine and window, so the order
// of the rows has no influence.
class CodeTable : public StatusOnStation, public testing::WithParamInterface<CodeCase> {};

TEST_P(CodeTable, StationButtonsAndBox)
{
    const CodeCase& c = GetParam();
    // Set with the signals blocked and before UpdateCall, so every slot that runs in this test was
    // set off by the code under test.
    SetButtons(c.micBefore, c.connectBefore, c.recordBefore);
    BoxRecorder boxes(window_.get());
    window_->UpdateCall(QString::fromUtf8(c.caller), c.code);

    // A nullptr in the row means the text from SetUp has to be still there.
    EXPECT_EQ(QString::fromUtf8(c.station != nullptr ? c.station : "Before"),
              ui()->Station->text());
    // kKeep compares with the state before the code, anything else with want == kOn. For
    // record_off, want is 0 and before is true: 0 is not kKeep, 0 == kOn is false, so the button
    // must be unchecked.
    auto expect = [](int want, bool before, QPushButton* b) {
        EXPECT_EQ(want == kKeep ? before : want == kOn, b->isChecked())
            << qPrintable(b->objectName());
    };
    expect(c.mic, c.micBefore, ui()->MicButton);
    expect(c.connect, c.connectBefore, ui()->ConnectButton);
    expect(c.record, c.recordBefore, ui()->RecordButton);
    // NoIcon rows end here, after checking that no box came up at all.
    if (c.icon == QMessageBox::NoIcon) {
        EXPECT_TRUE(boxes.boxes.empty());
        return;
    }
    // An assertion, not an expectation: with no recorded box the next line would read past the end
    // of the vector. It also catches a slot that brings up a second box.
    ASSERT_EQ(1u, boxes.boxes.size());
    const ShownBox& b = boxes.boxes[0];
    EXPECT_EQ(c.icon, b.icon);
    // The title is the same for warnings and critical boxes; only icon and text tell them apart.
    EXPECT_EQ(QStringLiteral("Connect error"), b.title);
    EXPECT_EQ(QString::fromUtf8(c.boxText), b.text);
    // Only the two audio-clock rows expect rich text, for their <br>. The rows that put the
    // caller's name in the box expect plain text.
    EXPECT_EQ(c.format, b.format);
    // The button goes off before the box is shown, except for the audio-clock box.
    if (c.code != kCodeNoAudioClockMic && c.code != kCodeNoAudioClockConnect) {
        // The final states were checked above, so equality here proves the order. For no_answer
        // the microphone ends off; had the box come first, micChecked would have been true.
        EXPECT_EQ(ui()->MicButton->isChecked(), b.micChecked);
        EXPECT_EQ(ui()->ConnectButton->isChecked(), b.connectChecked);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, CodeTable, testing::ValuesIn(kCodeCases), [](const auto& i) {
    // The row's name becomes the test's suffix, so it must be unique in the table and made of
    // letters, digits and underscores only.
    return std::string(i.param.name);
});

TEST_F(StatusTest, ConnectedCodesSetTheButtonAndAntennaImages)
{
    // The microphone button's image name is this prefix plus a state, so with the prefix
    // "ConnectButton" it shows ConnectButtonOn, the same image as the connect button.
    window_->micImagePrefix = QStringLiteral("ConnectButton");  // a push-to-talk station
    window_->UpdateCall(QString(), kCodeConnected);
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/ConnectButtonOn);}"),
              ui()->ConnectButton->styleSheet());
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/ConnectButtonOn);}"),
              ui()->MicButton->styleSheet());
    const QString antennaBefore = ui()->DisplayAntenna->styleSheet();
    EXPECT_EQ(antennaBefore, ui()->DisplayAntenna->styleSheet());

    // The prefix is read again when the next code arrives: the same button now turns to
    // MicButtonOn without a new window.
    window_->micImagePrefix = QStringLiteral("MicButton");
    window_->UpdateCall(QStringLiteral("Peer"), kCodeConnectedFull);
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/MicButtonOn);}"),
              ui()->MicButton->styleSheet());
    // Besides the microphone image, this code sets the antenna to its full picture.
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/DisplayAntenna-Full);}"),
              ui()->DisplayAntenna->styleSheet());
}

// An incoming call taken with the microphone button: the caller's ACK (code 4 with the peer's
// text) turns the button from "Trying" to "On", as code 5 does for an outgoing call. Without an
// up call, with the button released or without a text, nothing changes.
TEST_F(StatusWithLib, TakenIncomingCallShowsTheMicrophoneOn)
{
    // The starting image of every row, and also the expected one where the code must not touch the
    // button.
    const QString trying = QStringLiteral("QPushButton{border-image: url(:/MicButtonTrying);}");
    const struct {
        const char* name;
        int state;
        bool mic;
        QString text;
        bool on;
    } cases[] = {
        {"taken", kStateConnected, true, QStringLiteral("Anna"), true},
        {"still_ringing", kStateIncomingRinging, true, QStringLiteral("Anna"), false},
        {"mic_released", kStateConnected, false, QStringLiteral("Anna"), false},
        {"no_text", kStateConnected, true, QString(), false},
    };
    // The first row meets all three conditions: an up call, a checked button and a text. Each of
    // the others breaks exactly one of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetButtons(c.mic, true, false);
        // Set anew in each pass; otherwise the "On" image left by the first row would make the
        // following rows fail.
        ui()->MicButton->setStyleSheet(trying);
        lib_->callState = c.state;
        window_->UpdateCall(c.text, kCodeShowText);
        EXPECT_EQ(c.on ? QStringLiteral("QPushButton{border-image: url(:/MicButtonOn);}") : trying,
                  ui()->MicButton->styleSheet());
    }
    // Back to idle, so that TearDown does not destroy a library that believes it is in a call.
    lib_->callState = kStateIdle;
}

TEST_F(StatusTest, IncomingCallTextAlternatesAndRingingAntennaBlinks)
{
    const QString name = QStringLiteral("Anna");
    QStringList texts;
    // The alternation follows the number of codes received, not the time, so five calls in a row
    // give a fixed sequence: the long text on the first, third and fifth, the bare name between
    // them.
    for (int i = 0; i < 5; ++i) {
        window_->UpdateCall(name, kCodeIncomingCall);
        texts << ui()->Station->text();
    }
    EXPECT_EQ((QStringList{"Incoming call from: Anna",
                           "Anna",
                           "Incoming call from: Anna",
                           "Anna",
                           "Incoming call from: Anna"}),
              texts);

    QStringList antenna;
    for (int i = 0; i < 3; ++i) {
        // The blink also advances once per code: Full, Off, Full. A new window starts it, so the
        // first ringing code of this test has to show the full antenna.
        window_->UpdateCall(name, kCodeOutgoingRinging);
        antenna << ui()->DisplayAntenna->styleSheet();
    }
    EXPECT_EQ((QStringList{"QPushButton{border-image: url(:/DisplayAntenna-Full);}",
                           "QPushButton{border-image: url(:/DisplayAntenna-Off);}",
                           "QPushButton{border-image: url(:/DisplayAntenna-Full);}"}),
              antenna);
}

TEST_F(StatusTest, InformingAndUnknownCodesChangeNothing)
{
    // All buttons are on, so a code that released any of them would show in the snapshot.
    SetButtons(true, true, true);
    // Set to true so that a guard cleared and left cleared is noticed; true is the state
    // UpdateCall has to restore.
    window_->buttonGuard = true;
    BoxRecorder boxes(window_.get());
    // Taken once, before the loop. All codes are compared with this one state, so changes cannot
    // add up unnoticed from code to code.
    const QString before = Snapshot();
    for (int code : {13,
                     50,
                     51,
                     52,
                     53,
                     54,
                     55,
                     56,
                     57,
                     201,
                     202,
                     25,
                     26,
                     99,
                     152,
                     302,
                     -1,
                     INT_MIN,
                     INT_MAX}) {
        // The marked-up text would appear on the station button if one of these codes were treated
        // as a text code. INT_MIN, INT_MAX and -1 cover values that no table index could hold.
        window_->UpdateCall(QStringLiteral("<i>x</i>"), code);
        EXPECT_EQ(before, Snapshot()) << code;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(StatusTest, GuardIsClearedWhileACodeRunsAndRestoredAfter)
{
    SetButtons(true, true, false);
    window_->buttonGuard = true;
    QList<bool> seen;
    // The lambda runs inside the toggle, which is the only moment the cleared guard can be
    // observed. It refers to a local list, so nothing may toggle the button after the test body
    // has ended.
    QObject::connect(
        ui()->MicButton, &QAbstractButton::toggled, [&] { seen << window_->buttonGuard; });
    BoxRecorder boxes(window_.get());
    window_->UpdateCall(QString(), kCodeNoInputStream);
    // One entry, false: the button toggled exactly once and the guard was down at that moment, so
    // the button's own slot would not have been held back by it.
    EXPECT_EQ(QList<bool>{false}, seen);
    // The earlier value comes back, here true.
    EXPECT_TRUE(window_->buttonGuard);
}

TEST_F(StatusTest, RecordingCodesGoThroughTheWindowsRecordingEntry)
{
    // Stop is sent before start, so the expected list {false, true} shows both that each code has
    // its own direction and that the calls arrive in order.
    window_->UpdateCall(QString(), kCodeStopRecording);
    window_->UpdateCall(QString(), kCodeStartRecording);
    EXPECT_EQ((QList<bool>{false, true}), window_->recordingCalls);
}

TEST_F(StatusTest, HugeCallerNameIsShownAsPlainText)
{
    // 12 characters of an opening tag and 10240 letters, 10252 in all. The name has to come
    // through whole, neither shortened nor read as a link.
    const QString name = QStringLiteral("<a href='x'>") + QString(10240, QLatin1Char('n'));
    BoxRecorder boxes(window_.get());
    window_->UpdateCall(name, kCodeCannotConnect);
    window_->UpdateCall(name, kCodeShowText);
    // Two codes were sent but only the first shows a box; kCodeShowText writes to the station
    // button alone.
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(QStringLiteral("Can not connect to:\n") + name, boxes.boxes[0].text);
    EXPECT_EQ(Qt::PlainText, boxes.boxes[0].format);
    EXPECT_EQ(name, ui()->Station->text());
}

// Code 180: the hang-up and a new connect, on a recording engine.
TEST(StatusReconnect, Code180HangsUpAndConnectsAgain)
{
    // Created before the library and so destroyed after it, as in the fixture.
    ScopedSettingsStore store;
    CLiveLib lib;
    lib.workerThread->stop();
    // The thread has to be finished before the engine's call tables are swapped below.
    lib.workerThread->wait();
    lib.SetEngineCalls(RecordingEngineCalls());
    lib.SetReadoutCalls(RecordingReadoutCalls());
    lib.SetCallControlCalls(&kQuietCalls);
    lib.notify = NoNotify;
    NullAudioConfig audio;
    audio.stepped = true;
    lib.UseTestAudio(&audio);
    lib.bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    lib.localAddressSource = [] { return QList<QHostAddress>{QHostAddress("127.0.0.1")}; };
    StationProfile p;
    ClearStationProfile(&p, 0);
    const std::string server = "127.0.0.1:" + std::to_string(PickFreePortRange(SOCK_DGRAM, 8));
    CopyBoundedString(p.server, server.c_str());
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    lib.NewProfile(&p);
    lib.StartEngine(0);
    // What the engine's NewProfile copies (the recording engine copies nothing).
    lib.Config()->protocol = p.protocol;
    lib.Config()->server = lib.currentProfile.server;
    // An empty string is success; an error would come back as text and be printed by the
    // assertion.
    ASSERT_EQ(QString(), lib.Connect(true));
    QWidget main;
    LiveWindow window(&main);
    // Attached only after the first connect, so the list holds nothing but the codes of the
    // hang-up and the reconnect.
    QSignalSpy codes(&lib, &CLiveLib::UpdateCall);
    window.UpdateCall(QStringLiteral("reg.test"), kCodeReconnectWithoutIpv6);
    std::vector<int> seen;
    for (const QList<QVariant>& a : codes)
        seen.push_back(a.at(1).toInt());
    // Sockets closed by the hang-up, then connected anew.
    ASSERT_FALSE(seen.empty());
    // The closing code must occur somewhere and the last code must be the connected one. As the
    // two differ, the sockets were closed before the final connect was reported.
    EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), int(kCodeSocketsClosed)));
    EXPECT_EQ(int(kCodeConnected), seen.back());
    // The connect went on past the codes: the call is at least connecting again and has not fallen
    // back to idle.
    EXPECT_GE(lib.callState.load(), int(kStateConnecting));
    lib.Connect(false);
}

// ---- connection time and antenna

struct TimeCase {
    const char* name;
    // 64 bits are needed: the row of a hundred days, 8640000000 ms, is beyond the range of
    // uint32_t.
    uint64_t ms;
    const char* text;
};
// Fractions of a second are cut, not rounded: 3599999 ms is still 59:59. Hours appear from the
// first full hour without a leading zero, days from the first full day. 90061000 = 86400000 +
// 3600000 + 60000 + 1000 gives 1 d 1:01:01, and a hundred days keep their zero hours.
const TimeCase kTimeCases[] = {
    {"zero", 0, "00:00"},
    {"under_a_second", 999, "00:00"},
    {"minute_and_second", 61000, "01:01"},
    {"last_before_an_hour", 3599999, "59:59"},
    {"one_hour", 3600000, "1:00:00"},
    {"last_before_a_day", 86399999, "23:59:59"},
    {"day_hour_minute_second", 90061000, "1 d 1:01:01"},
    {"hundred_days", 8640000000ull, "100 d 0:00:00"},
};

class ConnectionTime : public testing::TestWithParam<TimeCase> {};

TEST_P(ConnectionTime, Text)
{
    // Called on the class, so this table needs neither a window nor a library.
    EXPECT_EQ(QString::fromLatin1(GetParam().text), LiveWindow::ConnectionTimeText(GetParam().ms));
}

INSTANTIATE_TEST_SUITE_P(Table, ConnectionTime, testing::ValuesIn(kTimeCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(StatusWithLib, AntennaAnimatesOnlyWhileStreaming)
{
    // The image a fresh window starts with; a call that is still waiting for its peer has to leave
    // it.
    const QString off = ui()->DisplayAntenna->styleSheet();
    lib_->connectionTime = 1500;
    lib_->callState = kStateWaitingForPeer;
    window_->redrawConnectionTime();
    EXPECT_EQ(off, ui()->DisplayAntenna->styleSheet());
    // The time is written in the waiting state as well, 1500 ms as 00:01; only the antenna depends
    // on the call being connected.
    EXPECT_EQ(QStringLiteral("00:01"), ui()->connectTime->text());

    lib_->callState = kStateConnected;
    // The picture changes every 500 ms and repeats every 2000 ms: 499 is in the first quarter, 500
    // in the second, 1999 in the last, and 2000 starts over. 86401700 leaves 1700 after division
    // by 2000, again the last quarter, so a call longer than a day animates in the same way.
    const std::pair<int64_t, const char*> phases[] = {{1, "-1"},
                                                      {499, "-1"},
                                                      {500, "-2"},
                                                      {1000, "-3"},
                                                      {1999, "-Full"},
                                                      {2000, "-1"},
                                                      {86400000 + 1700, "-Full"}};
    for (const auto& [ms, image] : phases) {
        lib_->connectionTime = ms;
        window_->redrawConnectionTime();
        EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/DisplayAntenna%1);}")
                      .arg(QLatin1String(image)),
                  ui()->DisplayAntenna->styleSheet())
            << ms;
    }
    // Time 0 leaves the last image.
    const QString last = ui()->DisplayAntenna->styleSheet();
    // The text returns to 00:00 while the picture stays, so the antenna does not jump at the
    // moment the counter is reset.
    lib_->connectionTime = 0;
    window_->redrawConnectionTime();
    EXPECT_EQ(last, ui()->DisplayAntenna->styleSheet());
    EXPECT_EQ(QStringLiteral("00:00"), ui()->connectTime->text());
}

// ---- LED

struct LedCase {
    const char* name;
    int32_t protocol;
    // Matters to the Icecast and Shoutcast rows only; the rows that receive a stream leave it at
    // 0.
    uint32_t flags;
    int err;
    const char* image;
};
// For the RTP, SIP and SRT rows the receive state picks the colour, and values outside the known
// states, such as 5 and -1, give grey. For Icecast and Shoutcast the receive state is ignored and
// both flags have to be set: stream_connected_only passes kRxDecoding, green for RTP, and still
// expects grey.
const LedCase kLedCases[] = {
    {"rtp_decoding", kProtocolRtp, 0, kRxDecoding, "LEDGreen"},
    {"sip_concealed", kProtocolSip, 0, kRxConcealed, "LEDAmber"},
    {"rtp_long_loss", kProtocolRtp, 0, kRxLongLoss, "LEDAmber"},
    {"rtp_buffering", kProtocolRtp, 0, kRxBuffering, "LEDRed"},
    {"rtp_reset", kProtocolRtp, 0, kRxReset, "LEDGray"},
    {"rtp_no_receive", kProtocolRtp, 0, kRxNoReceive, "LEDGray"},
    {"rtp_five", kProtocolSrtReceive, 0, 5, "LEDGray"},
    {"rtp_negative", kProtocolRtp, 0, -1, "LEDGray"},
    {"stream_sending", kProtocolIcecast, kLiveConnected | kLiveTransmitting, 3, "LEDGreen"},
    {"stream_connected_only", kProtocolShoutcast, kLiveConnected, kRxDecoding, "LEDGray"},
    {"stream_transmitting_only", kProtocolIcecast, kLiveTransmitting, kRxDecoding, "LEDGray"},
};

class Led : public StatusWithLib, public testing::WithParamInterface<LedCase> {};

TEST_P(Led, Image)
{
    const LedCase& c = GetParam();
    // Written straight into the current profile, so no engine and no call are needed to choose the
    // protocol.
    lib_->currentProfile.protocol = c.protocol;
    window_->liveFlags = c.flags;
    window_->DrawLED(c.err);
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/%1);}").arg(QLatin1String(c.image)),
              ui()->_LED->styleSheet());
}

INSTANTIATE_TEST_SUITE_P(Table, Led, testing::ValuesIn(kLedCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- counters

TEST_F(StatusWithLib, CountersShowOnlyWhileTheirFileExists)
{
    // The numbers are set before there is a file, so the first redraw proves that the labels
    // depend on the file and not on the counters.
    lib_->recordMinutes = 12;
    lib_->recordSeconds = 5;
    lib_->playMinutes = 3;
    lib_->playSeconds = 9;
    window_->redrawRecord();
    window_->redrawPlay();
    EXPECT_EQ(QStringLiteral("0:00"), ui()->recordcounter->text());
    EXPECT_EQ(QString(), ui()->playcounter->text());

    int marker = 0;  // never dereferenced: no audio runs
    // Only whether the pointer is null counts for the display. TearDown sets it back to null
    // before the library is destroyed.
    lib_->recordFile.store(reinterpret_cast<RecordFile*>(&marker));
    // For playing, a non-empty path is enough; the test never creates the file.
    lib_->playFilePath = QStringLiteral("/tmp/take.wav");
    window_->redrawRecord();
    window_->redrawPlay();
    // Minutes are not padded, seconds have two digits: 12 and 5 give 12:05, 3 and 9 give 3:09.
    EXPECT_EQ(QStringLiteral("12:05"), ui()->recordcounter->text());
    EXPECT_EQ(QStringLiteral("3:09"), ui()->playcounter->text());
    lib_->recordMinutes = 0;
    lib_->recordSeconds = 0;
    // The change of file redraws the counter from the library's values, which were just set to
    // zero; the argument 4 does not appear in it.
    window_->RecordFileIncremented(4);
    EXPECT_EQ(QStringLiteral("0:00"), ui()->recordcounter->text());
}

// ---- audio lost before sending, audio sent late

// The real engine, whose drop count and send delay the test sets.
uint32_t g_framesDropped = 0;
// Globals, because the entries of EngineCalls are filled with lambdas that cannot capture. They
// outlive a test, so each test sets what it relies on.
int32_t g_sendDelayMs = 0;
const EngineCalls* DroppingEngineCalls()
{
    // Static, so the returned pointer stays valid after the function ends. The table is built
    // once, but its two lambdas read the globals at each call, so a test can change the values
    // while the engine runs.
    static EngineCalls calls = [] {
        // Starts from a copy of the real table: only the drop count and the send delay are
        // replaced, and RealEngineCalls' own table is not altered.
        EngineCalls c = *RealEngineCalls();
        c.framesDropped = [](EngineHandle*) { return g_framesDropped; };
        c.sendDelayMs = [](EngineHandle*) { return g_sendDelayMs; };
        return c;
    }();
    return &calls;
}

// A G.722 RTP station "Studio" on the engine of DroppingEngineCalls, the poll left to the test.
void StartG722Engine(CLiveLib* lib)
{
    lib->workerThread->stop();
    // With the worker ended, PollEngine runs only when a test calls it, so each step sees exactly
    // the values set just before.
    lib->workerThread->wait();
    lib->SetEngineCalls(DroppingEngineCalls());
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    p.protocol = kProtocolRtp;
    p.codec = kCodecG722;
    p.channels = 1;
    p.sampleRate = 48000;
    lib->NewProfile(&p);
    lib->StartEngine(0);
}

// The audio the engine dropped before sending shows while the call runs, counted from the
// call's start, and the line goes when the call ends.
TEST_F(StatusWithLib, SendLossShowsWhileTheCallRunsAndGoesWithIt)
{
    StartG722Engine(lib_.get());
    ASSERT_EQ(960, lib_->config.frameSize);  // 20 ms at the 48 kHz it is coded from
    ASSERT_EQ(48000, lib_->config.networkRate);
    // Poll first, then redraw: the poll carries the engine's numbers into the library, and the
    // label is written from there. The other way round the label would lag one step behind.
    auto tick = [&] {
        lib_->PollEngine();
        window_->redrawSendLoss();
    };
    // Drops from before the call. They become the starting count when the call comes up and must
    // never be shown.
    g_framesDropped = 7;  // before the call
    tick();
    EXPECT_TRUE(ui()->sendLoss->isHidden());
    lib_->callState = kStateConnected;
    tick();
    // The first poll of the call takes 7 as its base, so the loss is 0 and the line stays hidden.
    EXPECT_EQ(0, lib_->sendLossMs);
    EXPECT_TRUE(ui()->sendLoss->isHidden());
    g_framesDropped = 17;
    tick();
    // 17 - 7 = 10 frames of 20 ms each, 200 ms.
    EXPECT_EQ(200, lib_->sendLossMs);
    EXPECT_FALSE(ui()->sendLoss->isHidden());
    EXPECT_EQ(QStringLiteral("Audio lost before sending: 0.2 s"), ui()->sendLoss->text());
    g_framesDropped = 18;  // 220 ms: a started tenth counts
    tick();
    EXPECT_EQ(QStringLiteral("Audio lost before sending: 0.3 s"), ui()->sendLoss->text());
    lib_->callState = kStateIdle;
    tick();
    // The end of the call clears the value as well as the line, although the engine's own counter
    // still stands at 18.
    EXPECT_EQ(0, lib_->sendLossMs);
    EXPECT_TRUE(ui()->sendLoss->isHidden());
    // The next call starts from nothing.
    lib_->callState = kStateConnected;
    // The new call takes 18 as its base; the 11 frames lost in the call before do not come back.
    tick();
    EXPECT_TRUE(ui()->sendLoss->isHidden());
    lib_->callState = kStateIdle;
}

// The send delay shows beside the loss while the call runs and the audio leaves more than 0.5 s
// after its capture (a source that hands over long blocks), and goes when it is back or the
// call ends.
TEST_F(StatusWithLib, SendDelayShowsOverHalfASecondDuringTheCall)
{
    StartG722Engine(lib_.get());
    auto tick = [&] {
        lib_->PollEngine();
        window_->redrawSendDelay();
    };
    // Set explicitly, as another test may have left a count in the global.
    g_framesDropped = 0;
    g_sendDelayMs = 2040;  // before the call
    tick();
    EXPECT_TRUE(ui()->sendDelay->isHidden());
    lib_->callState = kStateConnected;
    struct Row {
        int32_t ms;
        // Also used for the text below: a null pointer becomes a null QString, which compares
        // equal to an empty one, so a hidden line must have an empty text too.
        const char* shown;  // null: hidden
    };
    // The limit is exclusive: 500 ms is hidden, 501 ms shown. Tenths are cut, not rounded up as
    // they are for the loss: 4090 ms reads 4.0 s. The rows go above and below the limit in turn,
    // so showing and hiding are both seen as changes.
    for (const Row& r : {Row{2040, "Audio sent 2.0 s after capture"},
                         Row{500, nullptr},
                         Row{501, "Audio sent 0.5 s after capture"},
                         Row{40, nullptr},
                         Row{4090, "Audio sent 4.0 s after capture"}}) {
        g_sendDelayMs = r.ms;
        tick();
        EXPECT_EQ(r.shown == nullptr, ui()->sendDelay->isHidden()) << r.ms;
        EXPECT_EQ(QString::fromLatin1(r.shown), ui()->sendDelay->text()) << r.ms;
    }
    EXPECT_TRUE(ui()->sendLoss->isHidden());  // the loss line is its own
    lib_->callState = kStateIdle;
    tick();
    // Outside a call the library reports 0 even though the engine still returns 4090.
    EXPECT_EQ(0, lib_->sendDelayMs);
    EXPECT_TRUE(ui()->sendDelay->isHidden());
    // The global is put back for the tests that run afterwards in this process.
    g_sendDelayMs = 0;
}

// ---- presence, status lines, clock

TEST_F(StatusTest, PresenceIconsAndVisibility)
{
    QPushButton* b = ui()->stationPresence;
    // 6, 8 and 11 are absent because they do not set an icon; they are checked separately below.
    const std::pair<int, const char*> shown[] = {{0, ":/PresenceOffline"},
                                                 {1, ":/PresenceAvailable"},
                                                 {2, ":/PresenceBusy"},
                                                 {3, ":/PresenceAway"},
                                                 {4, ":/PresenceAway"},
                                                 {5, ":/PresenceOnthephone"},
                                                 {7, ":/PresenceOffline"},
                                                 {9, ":/PresenceOffline"},
                                                 {10, ":/PresenceOffline"}};
    for (const auto& [state, icon] : shown) {
        // Hidden before each state, so that being shown afterwards is the work of this call and
        // not of the one before.
        b->hide();
        window_->setPresenceLiveWindow(state);
        // isHidden and not isVisible: the window itself is never shown, so isVisible would be
        // false for its children in any case.
        EXPECT_FALSE(b->isHidden()) << state;
        // QIcon has no comparison of its own, and two icons made from one resource are separate
        // objects, so the drawn 24-pixel images are compared.
        EXPECT_EQ(QIcon(QLatin1String(icon)).pixmap(24).toImage(), b->icon().pixmap(24).toImage())
            << state;
    }
    // 6 and 8 keep both the icon and the visibility, shown or hidden.
    window_->setPresenceLiveWindow(1);
    // The key changes when the icon is replaced, so an equal key later shows that the icon was
    // left alone, which equal pictures alone would not prove.
    const qint64 key = b->icon().cacheKey();
    for (int state : {6, 8}) {
        window_->setPresenceLiveWindow(state);
        EXPECT_FALSE(b->isHidden());
        EXPECT_EQ(key, b->icon().cacheKey());
    }
    // This state only hides the button; the last check shows that the icon set by state 1 is kept
    // meanwhile.
    window_->setPresenceLiveWindow(11);
    EXPECT_TRUE(b->isHidden());
    window_->setPresenceLiveWindow(6);
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(key, b->icon().cacheKey());
}

TEST_F(StatusTest, StatusLinesJoinWithoutSeparator)
{
    // The line break is an element of the list itself; the label adds nothing between the parts.
    window_->UpdateStatusLabel({QStringLiteral("ST"), QStringLiteral("\n"), QStringLiteral("SC")});
    EXPECT_EQ(QStringLiteral("ST\nSC"), ui()->status_label->text());
    // An empty list clears the label instead of leaving the old lines.
    window_->UpdateStatusLabel({});
    EXPECT_EQ(QString(), ui()->status_label->text());
}

TEST_F(StatusTest, ClockOptionShowsTicksAndHides)
{
    QLabel* clock = ui()->rt_clock;
    const QString style =
        QStringLiteral("QLabel{ color: #eeeeee; font: normal 24px; font-family: \"Arial\";}");
    // The first option applies even when it matches the label's state at construction.
    window_->SetClockOption(false);
    EXPECT_TRUE(clock->isHidden());
    window_->SetClockOption(true);
    EXPECT_FALSE(clock->isHidden());
    // Anchored at both ends, so only hours, minutes and seconds with two digits each pass, without
    // a date or other text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(clock->text())
                    .hasMatch())
        << qPrintable(clock->text());
    EXPECT_EQ(style, clock->styleSheet());
    // The 200 ms clock keeps writing the time, and puts a changed style back.
    clock->setText(QString());
    clock->setStyleSheet(QStringLiteral("color: red;"));
    // Runs the event loop so the clock's timer can fire, and goes on as soon as the text is back.
    // The long limit only matters on a heavily loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(!clock->text().isEmpty(), 60000);
    EXPECT_EQ(style, clock->styleSheet());
    window_->SetClockOption(false);
    EXPECT_TRUE(clock->isHidden());
    clock->setText(QString());
    // More than two periods of 200 ms: a clock still running behind the hidden label would have
    // written its text again.
    QTest::qWait(450);
    EXPECT_EQ(QString(), clock->text());
}

// ---- redial countdown

TEST(Redial, CountsDownAcceptsAndRejects)
{
    {
        // The countdown is stepped by calling sectimer directly, so the test does not wait for
        // real seconds: 3 is shown at once, then 2, then 1, and the third call reaches zero and
        // fires.
        Redial r(3);
        QSignalSpy fired(&r, &Redial::timeout);
        EXPECT_EQ(QStringLiteral("Redialing in 03 seconds..."), r.label->text());
        r.sectimer();
        EXPECT_EQ(QStringLiteral("Redialing in 02 seconds..."), r.label->text());
        r.sectimer();
        EXPECT_EQ(0, fired.count());
        // A widget that was never shown counts as hidden, so it has to be shown first for the
        // isHidden check to mean anything.
        r.show();
        r.sectimer();
        EXPECT_EQ(1, fired.count());
        // The timer has to stop with the signal; otherwise the next second would go on counting
        // below zero.
        EXPECT_FALSE(r.timer->isActive());
        EXPECT_TRUE(r.isHidden());
    }
    {
        Redial r(12);
        QSignalSpy fired(&r, &Redial::timeout);
        r.show();
        // Accepting does not wait for the rest of the 12 seconds: the same signal is sent at once,
        // and exactly once.
        r.on_buttonBox_accepted();
        EXPECT_EQ(1, fired.count());
        EXPECT_FALSE(r.timer->isActive());
        EXPECT_TRUE(r.isHidden());
    }
    {
        Redial r(12);
        QSignalSpy fired(&r, &Redial::timeout);
        r.show();
        // Rejecting closes the dialog without the signal, as the signal is what asks for the
        // redial.
        r.on_buttonBox_rejected();
        EXPECT_EQ(0, fired.count());
        EXPECT_FALSE(r.timer->isActive());
        EXPECT_TRUE(r.isHidden());
    }
}

// ---- level meter

const QColor kBackdrop(255, 0, 255);
// Colours expected on the render. qRgb gives an alpha of 255, the same as pixel() returns for an
// RGB32 image, so the values can be compared directly.
const QRgb kUnlit = qRgb(135, 130, 108);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kBox = qRgb(116, 110, 86);
const QRgb kGreen = qRgb(20, 216, 20);
const QRgb kOrange = qRgb(255, 148, 0);
const QRgb kRed = qRgb(255, 0, 0);

// Puts the same level and peak into every channel slot, including those beyond the given count.
// Levels are steps below full scale: 0 lights the whole bar, 79 lights nothing. Tests change
// single channels afterwards.
MeterReadout Readout(int channels, int32_t level, int32_t peak)
{
    MeterReadout r;
    for (int c = 0; c < kReadoutChannels; ++c) {
        r.v[MeterReadout::kMeterLevels + c] = level;
        r.v[MeterReadout::kMeterPeaks + c] = peak;
    }
    r.v[MeterReadout::kMeterChannelCount] = channels;
    return r;
}

class Meter : public testing::Test {
protected:
    void SetUp() override
    {
        // The layout tests calculate with this size: 252 pixels give columns of 4, and 20 is the
        // middle of the height.
        meter_.resize(252, 40);
        // The meter's own timer would read the library and overwrite the injected readouts, so
        // only Step and direct calls move the meter.
        meter_.Timer()->stop();
    }
    QImage Render()
    {
        QImage image(meter_.size(), QImage::Format_RGB32);
        // Filled with a colour the meter does not use: a pixel that still has it was not painted.
        image.fill(kBackdrop);
        meter_.render(&image);
        return image;
    }
    // The middle pixel of segment i of bar k in the OUT or IN area of a render.
    QRgb Segment(const QImage& image, bool out, int k, int i)
    {
        const MeterBarGroup& g = out ? meter_.OutGroup() : meter_.InGroup();
        // The stored rectangles count from the top of their own bar area, so the area's position
        // in the widget is added here.
        const QRect r = g.segments[k][i].translated(0, out ? meter_.OutTop() : meter_.InTop());
        // The centre keeps clear of the edges: the segment at x 13, 3 wide and 6 high, is read at
        // x 14, y 2 of its area.
        return image.pixel(r.center());
    }
    LevelMeter meter_;
};

TEST(MeterArithmetic, SegmentsAndQualitySteps)
{
    // The rule is 60 - index x 7 / 8 in whole numbers, kept within 0 to 60. Index 68 gives 476 / 8
    // = 59, one segment; 69 gives 483 / 8 = 60, none. The extremes check that the product does not
    // overflow.
    const std::pair<int64_t, int32_t> segments[] = {{0, 60},
                                                    {8, 53},
                                                    {40, 25},
                                                    {68, 1},
                                                    {69, 0},
                                                    {79, 0},
                                                    {80, 0},
                                                    {-1, 60},
                                                    {-8, 60},
                                                    {INT32_MAX, 0},
                                                    {INT32_MIN, 60}};
    for (const auto& [index, lit] : segments)
        EXPECT_EQ(lit, LevelMeter::SegmentsOfIndex(index)) << index;
    // Per cent (divisor 25) and per mille (divisor 250): steps of a quarter, capped at 5.
    const std::tuple<int32_t, int32_t, int32_t> quality[] = {{0, 25, 1},
                                                             {24, 25, 1},
                                                             {25, 25, 2},
                                                             {99, 25, 4},
                                                             {100, 25, 5},
                                                             {-1, 25, 0},
                                                             {-7, 25, 0},
                                                             {1000000, 25, 5},
                                                             {INT32_MAX, 25, 5},
                                                             {249, 250, 1},
                                                             {250, 250, 2},
                                                             {999, 250, 4},
                                                             {1000, 250, 5},
                                                             {INT32_MIN, 250, 0}};
    for (const auto& [ratio, divisor, step] : quality)
        EXPECT_EQ(step, LevelMeter::QualityStep(ratio, divisor)) << ratio << " / " << divisor;
}

TEST_F(Meter, LitUnlitAndPeakColours)
{
    // OUT: bar 0 at full scale with an overload at full scale, bar 1 at index 40 with a plain
    // full-scale peak. IN: bar 0 silent with a full-scale peak, bar 1 at full scale.
    MeterReadout sent = Readout(2, 0, 0x10000);
    sent.v[MeterReadout::kMeterLevels + 1] = 40;
    // Full scale without the overload bit 0x10000, which the readout above put into every peak.
    sent.v[MeterReadout::kMeterPeaks + 1] = 0;
    MeterReadout received = Readout(2, 79, 0);
    received.v[MeterReadout::kMeterLevels + 1] = 0;
    meter_.Step(sent, received, -1, -1);
    const QImage image = Render();

    EXPECT_EQ(kBlack, Segment(image, true, 0, 0));
    EXPECT_EQ(kBlack, Segment(image, true, 0, 57));
    // The peak mark covers two segments, here the top ones, and takes precedence over the lit
    // colour: red with the overload bit, orange without it as on bar 1.
    EXPECT_EQ(kRed, Segment(image, true, 0, 58));
    EXPECT_EQ(kRed, Segment(image, true, 0, 59));
    // 60 - 40 x 7 / 8 = 25 lit.
    EXPECT_EQ(kBlack, Segment(image, true, 1, 24));
    EXPECT_EQ(kUnlit, Segment(image, true, 1, 25));
    EXPECT_EQ(kUnlit, Segment(image, true, 1, 57));
    EXPECT_EQ(kOrange, Segment(image, true, 1, 58));
    EXPECT_EQ(kOrange, Segment(image, true, 1, 59));
    // IN: no segment lit, the peak mark black (never orange or red).
    EXPECT_EQ(kUnlit, Segment(image, false, 0, 0));
    EXPECT_EQ(kUnlit, Segment(image, false, 0, 57));
    EXPECT_EQ(kBlack, Segment(image, false, 0, 58));
    EXPECT_EQ(kBlack, Segment(image, false, 0, 59));
    // Fully lit with a full-scale peak: on the IN side the mark has the colour of the lit segments
    // and cannot be seen.
    EXPECT_EQ(kBlack, Segment(image, false, 1, 59));
    // Without a known quality no box.
    EXPECT_EQ(kBackdrop.rgb(), image.pixel(1, meter_.OutTop() + 2));

    // A peak below two segments draws no mark.
    meter_.Step(Readout(2, 79, 78), Readout(2, 79, 79), -1, -1);
    // Index 78 is so low that it gives no segment at all, so there is no room for a mark of two.
    const QImage quiet = Render();
    EXPECT_EQ(kUnlit, Segment(quiet, true, 0, 0));
    EXPECT_EQ(kUnlit, Segment(quiet, true, 0, 1));
    EXPECT_EQ(kUnlit, Segment(quiet, false, 0, 0));
}

// The quality box's column from the top of the bar area: counts of each colour.
struct BoxCase {
    const char* name;
    int32_t ownPercent;
    // The four numbers of a row add up to the 12 rows of the box.
    int red, box, orange, green;  // rows of a 12-pixel box (5 steps of 2 rows)
};
// Traced for 60 per cent: 60 / 25 + 1 = 3 steps of 2 rows, the lower two green and the third
// orange, which leaves 6 rows in the box colour.
const BoxCase kBoxCases[] = {
    {"percent_24", 24, 0, 10, 0, 2},
    {"percent_25", 25, 0, 8, 0, 4},
    {"percent_60", 60, 0, 6, 2, 4},
    {"percent_99", 99, 0, 4, 4, 4},
    {"percent_100", 100, 2, 2, 4, 4},
    {"million", 1000000, 2, 2, 4, 4},
};

class QualityBox : public Meter, public testing::WithParamInterface<BoxCase> {};

TEST_P(QualityBox, Steps)
{
    const BoxCase& c = GetParam();
    // The third argument is per mille and the fourth per cent, so the same ratio goes in twice and
    // both boxes must show the same step: 240 / 250 and 24 / 25 both give 1.
    meter_.Step(Readout(2, 79, 79), Readout(2, 79, 79), c.ownPercent * 10, c.ownPercent);
    const QImage image = Render();
    for (int top : {meter_.OutTop(), meter_.InTop()}) {
        std::vector<QRgb> want;
        // Built from the top down. Red takes the two topmost rows, and the box-coloured rows lie
        // between it and the orange; at 100 per cent two of them remain there.
        want.insert(want.end(), size_t(c.red), kRed);
        want.insert(want.end(), size_t(c.box), kBox);
        want.insert(want.end(), size_t(c.orange), kOrange);
        want.insert(want.end(), size_t(c.green), kGreen);
        // The IN area of two bars reaches one row past the widget's 40 (20 + 5 + 4 + 12).
        want.resize(size_t(std::min(12, image.height() - top)));
        std::vector<QRgb> column;
        for (int y = top; y < top + int(want.size()); ++y)
            column.push_back(image.pixel(5, y));
        EXPECT_EQ(want, column) << top;
        // The box is three columns wide.
        EXPECT_EQ(column.back(), image.pixel(11, top + 10));
        EXPECT_NE(column.back(), image.pixel(12, top + 10));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, QualityBox, testing::ValuesIn(kBoxCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(Meter, LayoutScaleTicksAndSixChannelBars)
{
    meter_.Step(Readout(2, 79, 79), Readout(2, 79, 79), -1, -1);
    QImage image = Render();
    // 252 / 62 = 4 px a column, segments 3 px wide from x = 13; two 6-pixel rows in 12.
    EXPECT_EQ(QRect(13, 0, 3, 6), meter_.OutGroup().segments[0][0]);
    // 13 + 59 x 4 = 249, three pixels wide: the last segment ends at 251, the widget's last
    // column.
    EXPECT_EQ(QRect(13 + 59 * 4, 6, 3, 6), meter_.OutGroup().segments[1][59]);
    EXPECT_EQ(20 - 12 - 5 - 2, meter_.OutTop());
    EXPECT_EQ(20 + 5 + 4, meter_.InTop());
    // The ticks beside each labelled column, above and below the labels' line.
    for (int column : {1, 7, 15, 24, 32, 40, 47, 53, 58}) {
        // Column 1 gives (1 + 3) x 4 + 4 = 20, column 58 gives 248.
        const int x = (column + 3) * 4 + 3 + 1;
        for (int y : {20 - 7, 20 - 5, 20 + 6, 20 + 8})
            EXPECT_EQ(kBlack, image.pixel(x, y)) << column;
        // For column 58 the neighbour would be at x 252, just outside the image, so it is left
        // out.
        if (x + 4 < image.width()) {
            EXPECT_EQ(kBackdrop.rgb(), image.pixel(x + 4, 20 - 6)) << column;
        }
    }

    // Six channels: the OUT area grows to 18 rows of 3 pixels each, even rows lit.
    MeterReadout six = Readout(6, 79, 79);
    for (int k = 0; k < 6; k += 2)
        six.v[MeterReadout::kMeterLevels + k] = 0;
    meter_.Step(six, Readout(2, 79, 79), -1, -1);
    EXPECT_EQ(18, meter_.OutGroup().barAreaHeight);
    // Bar 5 starts at 5 x 3 = 15 within the area.
    EXPECT_EQ(QRect(13, 15, 3, 3), meter_.OutGroup().segments[5][0]);
    image = Render();
    std::vector<QRgb> column, want;
    // The top is now at 20 - 18 - 5 - 2 = -5, so the first five rows lie outside the widget and
    // are skipped, here and in the expected column alike; 13 rows are compared.
    for (int y = meter_.OutTop(); y < meter_.OutTop() + 18; ++y)
        if (y >= 0)
            column.push_back(image.pixel(14, y));
    for (int y = meter_.OutTop(); y < meter_.OutTop() + 18; ++y)
        if (y >= 0)
            want.push_back((y - meter_.OutTop()) / 3 % 2 == 0 ? kBlack : kUnlit);
    EXPECT_EQ(want, column);
}

TEST_F(Meter, ChannelCountsKeepOrClampAndHeightsFollow)
{
    // A count of 3 before any height was known keeps 0; the other group has its 12.
    meter_.Step(Readout(3, 0, 0), Readout(2, 0, 0), -1, -1);
    EXPECT_EQ(3, meter_.OutGroup().channels);
    // A height is known only for some counts, and 3 is not one of them, although the count itself
    // is accepted.
    EXPECT_EQ(0, meter_.OutGroup().barAreaHeight);
    EXPECT_EQ(12, meter_.InGroup().barAreaHeight);
    Render();  // nothing to draw in a zero-height area

    // Each row builds on the state the one before left. 1 and 2 set a height of 12, 6 sets 18 and
    // 8 sets 16; 3, 5 and 7 change the count but keep the height, so 5 has 18 after 6, and 7 has
    // 16 after 8. Counts of zero or less change nothing, and counts above 8 become 8.
    const std::tuple<int32_t, int32_t, int32_t> steps[] = {
        // count, channels after, bar-area height after
        {1, 1, 12},
        {3, 3, 12},
        {6, 6, 18},
        {5, 5, 18},
        {8, 8, 16},
        {7, 7, 16},
        {0, 7, 16},
        {-5, 7, 16},
        {9, 8, 16},
        {1000, 8, 16},
        {2, 2, 12},
        {INT32_MIN, 2, 12}};
    for (const auto& [count, channels, height] : steps) {
        meter_.Step(Readout(2, 0, 0), Readout(count, 0, 0), -1, -1);
        EXPECT_EQ(channels, meter_.InGroup().channels) << count;
        EXPECT_EQ(height, meter_.InGroup().barAreaHeight) << count;
        // Draws after every change, so each mixture of count and kept height also goes through the
        // paint code.
        Render();
    }
}

TEST_F(Meter, WithoutEngineNothingIsLitAndCountsStay)
{
    ScopedSettingsStore store;
    CLiveLib lib;  // no engine: every level 79, both counts -1, ratios unknown
    // Gives both groups lit bars, a quality step and channel counts other than two, so that what
    // the next tick clears and what it keeps can be told apart.
    meter_.Step(Readout(6, 0, 0), Readout(8, 0, 0), 100, 10);
    // Called directly, as the fixture has stopped the timer. This is the path that reads the
    // library instead of an injected readout.
    meter_.myTimer();
    EXPECT_EQ(6, meter_.OutGroup().channels);
    EXPECT_EQ(8, meter_.InGroup().channels);
    for (const MeterBarGroup* g : {&meter_.OutGroup(), &meter_.InGroup()}) {
        EXPECT_EQ(0, g->quality);
        for (int k = 0; k < g->channels; ++k)
            EXPECT_EQ(0, g->litSegments[k]);
    }
    // Nothing to show until an engine stands: a quarter-second tick is enough to see one.
    EXPECT_EQ(250, meter_.Timer()->interval());
}

TEST_F(Meter, HostileReadoutsStayInRange)
{
    // Chosen around the limits of an index (0, 79, 80), of the low 16 bits and of the overload bit
    // above them, with negative numbers and both ends of the type.
    const int32_t values[] = {
        INT32_MIN, -1000, -1, 0, 79, 80, 0xFFFF, 0x10000, 0x1FFFF, int32_t(0xFFFF0000u), INT32_MAX};
    for (int32_t v : values) {
        MeterReadout r;
        // Every slot gets the value, so the same number serves as level, peak and channel count at
        // once, and below as both ratios.
        for (int32_t& x : r.v)
            x = v;
        meter_.Step(r, r, v, v);
        for (const MeterBarGroup* g : {&meter_.OutGroup(), &meter_.InGroup()}) {
            // The first value is negative and keeps the count the meter was created with, so this
            // pass also checks that starting count.
            EXPECT_GE(g->channels, 1);
            EXPECT_LE(g->channels, 8);
            EXPECT_GE(g->quality, 0);
            EXPECT_LE(g->quality, 5);
            for (int k = 0; k < g->channels; ++k) {
                EXPECT_GE(g->litSegments[k], 0);
                EXPECT_LE(g->litSegments[k], 60);
                EXPECT_GE(g->peakSegment[k], 0);
                EXPECT_LE(g->peakSegment[k], 60);
            }
        }
        Render();
    }
}

// Records the region of every paint of the meter.
class PaintLog : public QObject {
public:
    // Returns false so that the event goes on to the meter, which paints as usual; the filter only
    // looks on.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
    std::vector<QRegion> regions;
};

TEST_F(Meter, OnlyBarAreasRepaintExceptFourTicksAfterACountChange)
{
    meter_.show();
    // A widget that is not exposed gets no paint events, and every check below counts them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter_));
    meter_.Step(Readout(2, 10, 10), Readout(2, 10, 10), 0, 0);
    // The first layout asks for several full repaints, and each Step uses one up. They are drained
    // before the log is attached, so they cannot be mistaken for later ones.
    while (meter_.RelayoutPaints() > 0)
        meter_.Step(Readout(2, 10, 10), Readout(2, 10, 10), 0, 0);
    PaintLog log;
    meter_.installEventFilter(&log);
    // The same readout again paints nothing: an idle meter costs no drawing.
    meter_.Step(Readout(2, 10, 10), Readout(2, 10, 10), 0, 0);
    EXPECT_TRUE(log.regions.empty());
    // With two channels the OUT bars end above y 13 and the IN bars start at 29, so y 20 is
    // painted only when the whole widget is.
    const QPoint scaleBand(100, 20);  // between the two bar areas
    int32_t level = 10;
    auto tick = [&](int channels) {
        const size_t before = log.regions.size();
        // Switches between 10 and 30, because an unchanged readout would cause no paint and the
        // count below would fail.
        level = level == 10 ? 30 : 10;  // a moving level
        meter_.Step(Readout(channels, level, 10), Readout(2, level, 10), 0, 0);
        // Painted at once, inside the tick.
        EXPECT_EQ(before + 1, log.regions.size());
        // The empty region keeps back() from being called on an empty vector when the expectation
        // above has failed.
        return log.regions.empty() ? QRegion() : log.regions.back();
    };
    QRegion r = tick(2);
    EXPECT_FALSE(r.contains(scaleBand));
    EXPECT_TRUE(r.contains(QPoint(100, meter_.OutTop() + 1)));
    EXPECT_TRUE(r.contains(QPoint(100, meter_.InTop() + 1)));

    // The change from 2 to 6 channels moves the layout, so four ticks in a row paint the whole
    // widget, scale included.
    for (int i = 0; i < 4; ++i) {
        r = tick(6);
        EXPECT_TRUE(r.contains(meter_.rect())) << i;
    }
    EXPECT_EQ(0, meter_.RelayoutPaints());
    // The fifth tick with the same count is back to the bar areas alone.
    r = tick(6);
    EXPECT_FALSE(r.contains(scaleBand));
    EXPECT_TRUE(r.contains(QPoint(100, 0)));  // the 18-row OUT area starts above the widget
}

}  // namespace

}  // namespace livestatus_test
