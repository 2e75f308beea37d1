// The live window's form and its call and media buttons on the offscreen platform, with CLiveLib
// on a recording engine facade, the stepped test audio device, a scripted name resolver and a
// scripted recording and playback table: the visible set and the tab order, the microphone and
// connect flows with their boxes (answered through the message-box hook), the status lines each
// way a call ends leaves (none) and the connection time across a stop, the stream guard, the
// station button, Space and the media keys with push-to-talk, on_MicAndCue, record and play, the
// file chooser and the folder button, input while a name lookup runs, and the resource names
// the form and the code use.
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "free_port.h"
#include "livewindow.h"
#include "poll_word.h"
#include "recording_engine.h"
#include "resolve.h"
#include "shoutstream.h"
#include "timerthread.h"
#include "ui_livewindow.h"
#include "windowhelpers.h"

namespace livewindow_buttons_test {

namespace {

// ---- scripted engine call set-up and files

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

// A stream's connect as the engine runs it: started by connectOn, its outcome g_streamOutcome.
std::atomic<int32_t> g_streamOutcome{kStreamConnecting};
CallControlCalls StreamCalls()
{
    CallControlCalls calls = kQuietCalls;
    calls.connectOn = [](EngineHandle*) -> int32_t { return kStreamConnecting; };
    calls.pollStreamConnect = [](EngineHandle*) -> int32_t { return g_streamOutcome.load(); };
    return calls;
}
const CallControlCalls kStreamCalls = StreamCalls();

std::atomic<int> g_recordResult{1};
std::atomic<int> g_playResult{1};
QStringList g_fileCalls;

const FileCalls kScriptedFiles = {
    [](CLiveLib*, const QString& path) -> int {
        g_fileCalls << QStringLiteral("open:") + path;
        return 1;
    },
    [](CLiveLib*, const QString&, const QString&, int, const QString&) -> int { return 1; },
    [](CLiveLib*, bool on) -> int {
        g_fileCalls << QStringLiteral("record:%1").arg(on);
        return on ? g_recordResult.load() : 0;
    },
    [](CLiveLib*, int position, bool entry) -> int {
        g_fileCalls << QStringLiteral("play:%1:%2").arg(position).arg(entry);
        return position == -2 ? 0 : g_playResult.load();
    },
    [](CLiveLib*) -> bool { return false; },
    [](CLiveLib*) {},
    [](CLiveLib*) {},
    nullptr,  // disk space: "no size info"
};

// Resolves "studio.test"; "slow.test" after running events for slowMs, as a real lookup does.
// Counts lookups and how deeply they nest.
class WindowResolver : public ServerResolver {
public:
    QList<QHostAddress> LookupHost(const QString& name) override
    {
        ++lookups;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (name == QLatin1String("slow.test")) {
            QEventLoop loop;
            QTimer::singleShot(slowMs, &loop, &QEventLoop::quit);
            if (during)
                QTimer::singleShot(0, during);
            loop.exec();
        }
        --depth;
        if (name == QLatin1String("studio.test") || name == QLatin1String("slow.test"))
            return {QHostAddress(QStringLiteral("127.0.0.1"))};
        return {};
    }
    SrvAnswer LookupSrv(const QString&) override { return {}; }
    int lookups = 0;
    int depth = 0;
    int maxDepth = 0;
    int slowMs = 3000;
    std::function<void()> during;
};

struct ShownBox {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

class BoxRecorder {
public:
    explicit BoxRecorder(int answer = QMessageBox::Yes)
    {
        previous_ = SetMessageBoxHook([this, answer](QMessageBox* box) {
            boxes.push_back({box->icon(), box->windowTitle(), box->text()});
            return answer;
        });
    }
    ~BoxRecorder() { SetMessageBoxHook(previous_); }
    std::vector<ShownBox> boxes;

private:
    MessageBoxHook previous_;
};

// A key pressed and released at w (QTest's key clicks know no media keys).
void PressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class ButtonsTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_fileCalls.clear();
        g_recordResult = 1;
        g_playResult = 1;
        lib_ = std::make_unique<CLiveLib>();
        lib_->workerThread->stop();
        lib_->workerThread->wait();
        lib_->SetEngineCalls(RecordingEngineCalls());
        lib_->SetReadoutCalls(RecordingReadoutCalls());
        lib_->SetCallControlCalls(&kQuietCalls);
        lib_->SetFileCalls(&kScriptedFiles);
        lib_->SetResolver(&resolver_);
        lib_->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        lib_->bindAddress6 = QHostAddress(QStringLiteral("::1"));
        lib_->localAddressSource = [] { return QList<QHostAddress>{QHostAddress("127.0.0.1")}; };
        NullAudioConfig audio;
        audio.stepped = true;
        lib_->UseTestAudio(&audio);
        lib_->notify = NoNotify;
        main_ = std::make_unique<QWidget>();
        main_->setGeometry(100, 80, 320, 460);
        w_ = new LiveWindow(main_.get());
        main_->show();
    }
    void TearDown() override
    {
        SetOpenFileHook({});
        main_.reset();
        lib_->Connect(false);
        lib_.reset();
    }
    // Selects a station on CLiveLib and the window, as the phonebook does. "%P" in server is a
    // free port.
    void Select(int32_t protocol, std::string server, const char* seed = "", int ptt = 0)
    {
        const size_t at = server.find("%P");
        if (at != std::string::npos)
            server.replace(at, 2, std::to_string(PickFreePort(SOCK_DGRAM)));
        StationProfile p;
        ClearStationProfile(&p, 0);
        CopyBoundedString(p.name, "Studio");
        CopyBoundedString(p.server, server.c_str());
        CopyBoundedString(p.secureSeed, seed);
        p.protocol = protocol;
        p.codec = kCodecL16;
        p.channels = 2;
        p.sampleRate = 48000;
        p.bitrate = 1536000;
        p.pushToTalk = uint8_t(ptt);
        lib_->NewProfile(&p);
        lib_->StartEngine(0);
        // What the engine's NewProfile copies (the recording engine copies nothing).
        EngineConfig* c = lib_->Config();
        c->protocol = protocol;
        c->server = lib_->currentProfile.server;
        w_->NewProfile(&p, 0);
    }
    void ClickMic() { QTest::mouseClick(w_->ui->MicButton, Qt::LeftButton); }
    // Every call button shows what CLiveLib and the flags say.
    void ExpectConsistent()
    {
        const bool mic = lib_->micLive.load();
        EXPECT_EQ(mic, w_->ui->MicButton->isChecked());
        EXPECT_EQ(mic, (w_->liveFlags & kLiveTransmitting) != 0);
        EXPECT_EQ(w_->ui->ConnectButton->isChecked(), (w_->liveFlags & kLiveConnected) != 0);
        EXPECT_EQ((w_->liveFlags & kLiveConnected) != 0, lib_->callState.load() != kStateIdle);
        EXPECT_FALSE(w_->CallRunning());
        EXPECT_TRUE(w_->ui->MicButton->isEnabled());
    }

    ScopedSettingsStore store_;
    WindowResolver resolver_;
    std::unique_ptr<CLiveLib> lib_;
    std::unique_ptr<QWidget> main_;
    LiveWindow* w_ = nullptr;  // owned by main_
};

// ---- the form

TEST_F(ButtonsTest, OnlyTheWorkingSetIsShownInTabOrder)
{
    const Ui::LiveWindow* ui = w_->ui;
    EXPECT_EQ(QSize(320, 460), w_->size());
    EXPECT_EQ(QSize(320, 460), w_->minimumSize());
    EXPECT_EQ(QSize(320, 460), w_->maximumSize());
    const QList<QWidget*> shown = {ui->About,
                                   ui->Station,
                                   ui->MicButton,
                                   ui->CueButton,
                                   ui->HeadPhoneButton,
                                   ui->MicLevel,
                                   ui->HeadPhoneLevel,
                                   ui->DisplayFrame,
                                   ui->_LED,
                                   ui->_LevelMeter,
                                   ui->DisplayAntenna,
                                   ui->label,
                                   ui->status_label,
                                   ui->rt_clock};
    for (QWidget* x : shown)
        EXPECT_TRUE(x->isVisible()) << qPrintable(x->objectName());
    const QList<QWidget*> hidden = {ui->RecordButton,
                                    ui->RecordFile,
                                    ui->DisplayRecord,
                                    ui->ConnectButton,
                                    ui->PlayFile,
                                    ui->DisplayPlay,
                                    ui->playcounter,
                                    ui->recordcounter,
                                    ui->PlayButton,
                                    ui->DirButton,
                                    ui->pushMuteBell,
                                    ui->PushToTalk,
                                    ui->pushPhoneUI,
                                    ui->stationPresence,
                                    ui->labelHPdB,
                                    ui->labelMicDB,
                                    ui->labelMh,
                                    ui->labelMm,
                                    ui->connectTime};
    for (QWidget* x : hidden)
        EXPECT_FALSE(x->isVisible()) << qPrintable(x->objectName());
    EXPECT_EQ(QSize(252, 40), ui->_LevelMeter->size());
    EXPECT_EQ(QRect(40, 99, 252, 40), ui->_LevelMeter->geometry());
    EXPECT_EQ(QSize(77, 77), ui->MicButton->size());
    EXPECT_EQ(QStringLiteral("0:00"), ui->playcounter->text());
    EXPECT_EQ(QStringLiteral("Push & Button"), ui->Station->text());  // a mnemonic, kept
    EXPECT_EQ(QStringLiteral("Dail Pad"), ui->pushPhoneUI->toolTip());
    EXPECT_TRUE(ui->About->isEnabled());

    // The tab chain visits the form's focusable widgets in this order.
    const QStringList order = {QStringLiteral("ConnectButton"),
                               QStringLiteral("PlayButton"),
                               QStringLiteral("RecordButton"),
                               QStringLiteral("Station"),
                               QStringLiteral("RecordFile"),
                               QStringLiteral("PlayFile"),
                               QStringLiteral("MicLevel"),
                               QStringLiteral("CueButton"),
                               QStringLiteral("HeadPhoneLevel"),
                               QStringLiteral("HeadPhoneButton"),
                               QStringLiteral("About"),
                               QStringLiteral("PushToTalk")};
    QStringList chain;
    QWidget* at = ui->ConnectButton;
    for (int i = 0; i < 200 && chain.size() < order.size(); ++i, at = at->nextInFocusChain())
        if (order.contains(at->objectName()) && !chain.contains(at->objectName()))
            chain << at->objectName();
    EXPECT_EQ(order, chain);
}

TEST_F(ButtonsTest, LongStationNameWithAmpersandFitsWithoutMnemonic)
{
    // Longer than a profile holds: a caller's name shown on the station button.
    w_->SetStationText(QStringLiteral("Rock & Roll ") + QString(300, QLatin1Char('x')));
    EXPECT_TRUE(w_->ui->Station->text().startsWith(QStringLiteral("Rock && Roll x")))
        << qPrintable(w_->ui->Station->text().left(40));
    // The font shrank, never below 7 px.
    EXPECT_EQ(QStringLiteral("QPushButton{font: normal 7px;color:#202020;}"),
              w_->ui->Station->styleSheet());
}

// ---- microphone and connect

TEST_F(ButtonsTest, MicClickCallsThroughTheConnectButtonAndReleaseHangsUp)
{
    Select(kProtocolRtp, "studio.test:%P");
    QSignalSpy phone(w_, &LiveBase::SetOnThePhone);
    QSignalSpy lastUsed(w_, &LiveBase::UpdateLastUsed);
    QSignalSpy menu(w_, &LiveBase::EnableMenu);
    BoxRecorder boxes;
    ClickMic();
    EXPECT_EQ(kLiveConnected | kLiveTransmitting, w_->liveFlags);
    EXPECT_TRUE(w_->ui->ConnectButton->isChecked());
    EXPECT_EQ(kStateConnected, lib_->callState.load());
    EXPECT_TRUE(w_->pollTimer->isActive());
    EXPECT_EQ(1, lastUsed.count());
    ASSERT_EQ(1, phone.count());
    EXPECT_TRUE(phone.at(0).at(0).toBool());
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_FALSE(menu.last().at(0).toBool());
    EXPECT_FALSE(w_->ui->About->isEnabled());
    EXPECT_TRUE(w_->ui->connectTime->isVisible());
    EXPECT_TRUE(
        w_->ui->DisplayAntenna->styleSheet().contains(QLatin1String(":/DisplayAntenna-Full")));
    EXPECT_TRUE(boxes.boxes.empty());
    ExpectConsistent();

    ClickMic();
    EXPECT_EQ(0u, w_->liveFlags);
    EXPECT_FALSE(w_->ui->ConnectButton->isChecked());
    EXPECT_EQ(kStateIdle, lib_->callState.load());
    EXPECT_FALSE(w_->pollTimer->isActive());
    EXPECT_TRUE(menu.last().at(0).toBool());
    EXPECT_TRUE(w_->ui->About->isEnabled());
    EXPECT_FALSE(w_->ui->connectTime->isVisible());
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/MicButtonOff);}"),
              w_->ui->MicButton->styleSheet());
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/LEDGray);}"),
              w_->ui->_LED->styleSheet());
    ExpectConsistent();
}

// ---- failures while live

// What fails while live ends as the user's own stop ends it, whatever the guard says: the
// microphone (the control this layout shows) and the hidden connect button go off, the engine
// with its stream is ended and the meters read nothing before the one box shows.
struct FailureCase {
    const char* name;
    int32_t protocol;
    std::function<void(LiveWindow*, CLiveLib*)> fail;
    const char* title;
    const char* text;
};

class LiveFailure : public ButtonsTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(LiveFailure, EndsWhatIsLiveBeforeItsBox)
{
    const FailureCase& c = GetParam();
    Select(c.protocol, "studio.test:%P");
    lib_->input.name = QStringLiteral("USB Mic");
    lib_->output.name = QStringLiteral("Speakers");
    QObject::connect(lib_.get(), &CLiveLib::OnAudioError, w_, &LiveBase::OnAudioError);
    w_->buttonGuard = true;
    ClickMic();
    ASSERT_EQ(kLiveConnected | kLiveTransmitting, w_->liveFlags);
    ASSERT_EQ(kStateConnected, lib_->callState.load());
    MeterReadout in, out;
    ASSERT_TRUE(lib_->GetLevels(&in, &out));

    struct Shown {
        QString title, text;
        bool mic, engine;
    };
    std::vector<Shown> shown;
    const MessageBoxHook previous = SetMessageBoxHook([&](QMessageBox* box) {
        shown.push_back({box->windowTitle(),
                         box->text(),
                         w_->ui->MicButton->isChecked(),
                         lib_->engineHandle.load() != nullptr});
        return int(QMessageBox::Yes);
    });
    c.fail(w_, lib_.get());
    SetMessageBoxHook(previous);

    ASSERT_EQ(1u, shown.size());  // no guard question
    EXPECT_EQ(QString::fromUtf8(c.title), shown[0].title);
    EXPECT_EQ(QString::fromUtf8(c.text), shown[0].text);
    EXPECT_FALSE(shown[0].mic);
    EXPECT_FALSE(shown[0].engine);
    EXPECT_EQ(0u, w_->liveFlags);
    EXPECT_FALSE(w_->ui->ConnectButton->isChecked());
    EXPECT_EQ(kStateIdle, lib_->callState.load());
    EXPECT_FALSE(lib_->micLive.load());
    EXPECT_FALSE(audioRunning.load());
    EXPECT_FALSE(lib_->GetLevels(&in, &out));
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/MicButtonOff);}"),
              w_->ui->MicButton->styleSheet());
    EXPECT_TRUE(w_->buttonGuard);
    ExpectConsistent();
}

const FailureCase kFailureCases[] = {
    {"stream_dropped",
     kProtocolIcecast,
     [](LiveWindow* w, CLiveLib*) {
         w->UpdateCall(QStringLiteral("Studio: the server closed the connection"),
                       kCodeStreamFailed);
     },
     "Connect error",
     "Studio: the server closed the connection"},
    {"input_lost_in_call",
     kProtocolRtp,
     [](LiveWindow*, CLiveLib* lib) { lib->AudioDeviceLost(kAudioLostInput); },
     "Audio Disconnected",
     "The audio input device \"USB Mic\" was lost.\nThe connection has been ended."},
    {"output_lost_on_air",
     kProtocolShoutcast,
     [](LiveWindow*, CLiveLib* lib) { lib->AudioDeviceLost(kAudioLostOutput); },
     "Audio Disconnected",
     "The audio output device \"Speakers\" was lost.\nThe connection has been ended."},
    {"driver_lost_in_call",
     kProtocolRtp,
     [](LiveWindow*, CLiveLib* lib) { lib->AudioDeviceLost(kAudioLostBoth); },
     "Audio Disconnected",
     "The audio device \"USB Mic\" was lost.\nThe connection has been ended."},
};
INSTANTIATE_TEST_SUITE_P(Table, LiveFailure, testing::ValuesIn(kFailureCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- what a call leaves on the window

// The engine's drop count and send delay, which the tests set; the rest of the facade records.
uint32_t g_framesDropped = 0;
int32_t g_sendDelayMs = 0;
const EngineCalls* SendStatusEngineCalls()
{
    static const EngineCalls calls = [] {
        EngineCalls c = *RecordingEngineCalls();
        c.framesDropped = [](EngineHandle*) { return g_framesDropped; };
        c.sendDelayMs = [](EngineHandle*) { return g_sendDelayMs; };
        return c;
    }();
    return &calls;
}

// A SIP session that reports the pushed events, one a poll.
std::deque<int32_t> g_sipEvents;
CallControlCalls ScriptedSipCalls()
{
    CallControlCalls calls = kQuietCalls;
    calls.pollState = [](EngineHandle*, char*, char*, char*) -> int32_t {
        if (g_sipEvents.empty())
            return -1;
        const int32_t r = g_sipEvents.front();
        g_sipEvents.pop_front();
        return r;
    };
    return calls;
}
const CallControlCalls kScriptedSipCalls = ScriptedSipCalls();
constexpr int kSipAnswered = 7;  // the SIP library's event numbers
constexpr int kSipClosed = 21;

// One poll of the window with the SIP event given, and the codes it emitted delivered.
void PollWith(LiveWindow* w, int event, int status)
{
    g_sipEvents.push_back(PackPollWord(status, event));
    w->clibTimer();
    QCoreApplication::processEvents();
}

// Each way a call ends: after it, the window shows neither the audio the call lost nor how late
// it sent, and a later poll cannot bring them back (it has stopped).
struct CallEndCase {
    const char* name;
    int32_t protocol;
    const char* server;
    std::function<void(LiveWindow*)> answer;  // brings the clicked call up; null: it is up
    std::function<void(LiveWindow*, CLiveLib*)> end;
};

class CallEnd : public ButtonsTest, public testing::WithParamInterface<CallEndCase> {};

TEST_P(CallEnd, LeavesNoStatusLine)
{
    const CallEndCase& c = GetParam();
    g_sipEvents.clear();
    g_framesDropped = 0;
    g_sendDelayMs = 0;
    lib_->SetEngineCalls(SendStatusEngineCalls());
    lib_->SetCallControlCalls(&kScriptedSipCalls);
    lib_->localRtpPort = PickFreePort(SOCK_DGRAM);
    Select(c.protocol, c.server);
    // What the real engine sets: 20 ms frames at 48 kHz, and a SIP answer's peer.
    lib_->Config()->frameSize = 960;
    lib_->Config()->networkRate = 48000;
    lib_->Config()->sendAddress = "127.0.0.1";
    QObject::connect(lib_.get(), &CLiveLib::OnAudioError, w_, &LiveBase::OnAudioError);
    QObject::connect(
        lib_.get(), &CLiveLib::UpdateCall, w_, &LiveWindow::UpdateCall, Qt::QueuedConnection);
    BoxRecorder boxes(QMessageBox::Ok);
    ClickMic();
    if (c.answer)
        c.answer(w_);
    ASSERT_EQ(kStateConnected, lib_->callState.load());
    ASSERT_TRUE(w_->pollTimer->isActive());

    // 2.1 s lost and the audio leaving 3.8 s after its capture (a source of 2 s blocks).
    g_framesDropped = 105;
    g_sendDelayMs = 3800;
    w_->clibTimer();
    ASSERT_EQ(QStringLiteral("Audio lost before sending: 2.1 s"), w_->ui->sendLoss->text());
    ASSERT_EQ(QStringLiteral("Audio sent 3.8 s after capture"), w_->ui->sendDelay->text());
    ASSERT_FALSE(w_->ui->sendLoss->isHidden());
    ASSERT_FALSE(w_->ui->sendDelay->isHidden());

    c.end(w_, lib_.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(0u, w_->liveFlags);
    EXPECT_FALSE(w_->pollTimer->isActive());
    EXPECT_EQ(0, lib_->sendLossMs);
    EXPECT_EQ(0, lib_->sendDelayMs);
    EXPECT_TRUE(w_->ui->sendLoss->isHidden());
    EXPECT_TRUE(w_->ui->sendDelay->isHidden());
    ExpectConsistent();
}

const CallEndCase kCallEndCases[] = {
    {"hang_up",
     kProtocolRtp,
     "studio.test:%P",
     {},
     [](LiveWindow* w, CLiveLib*) { QTest::mouseClick(w->ui->MicButton, Qt::LeftButton); }},
    // The studio's BYE: the SIP poll closes the call and the window hangs up.
    {"studio_hung_up",
     kProtocolSip,
     "studio@127.0.0.1",
     [](LiveWindow* w) { PollWith(w, kSipAnswered, 200); },
     [](LiveWindow* w, CLiveLib*) { PollWith(w, kSipClosed, -1); }},
    {"stream_failed",
     kProtocolIcecast,
     "studio.test:%P",
     {},
     [](LiveWindow* w, CLiveLib*) {
         w->UpdateCall(QStringLiteral("Studio: the server closed the connection"),
                       kCodeStreamFailed);
     }},
    {"input_lost",
     kProtocolRtp,
     "studio.test:%P",
     {},
     [](LiveWindow*, CLiveLib* lib) { lib->AudioDeviceLost(kAudioLostInput); }},
};
INSTANTIATE_TEST_SUITE_P(Table, CallEnd, testing::ValuesIn(kCallEndCases), [](const auto& i) {
    return std::string(i.param.name);
});

// The connection time is the call's elapsed time: the poll a stopped process (or a held GUI
// thread) brings 6 s late counts those 6 s.
TEST_F(ButtonsTest, ConnectionTimeCountsAStopOfTheProgram)
{
    ManualClock clock;
    lib_->pollClock = clock.AsEngineClock();
    Select(kProtocolRtp, "studio.test:%P");
    ClickMic();
    ASSERT_EQ(kStateConnected, lib_->callState.load());
    auto poll = [&](int64_t afterMs) {
        clock.AdvanceMs(afterMs);
        w_->clibTimer();
    };
    for (int i = 0; i < 30; ++i)
        poll(100);
    EXPECT_EQ(QStringLiteral("00:03"), w_->ui->connectTime->text());
    poll(6000);
    EXPECT_EQ(QStringLiteral("00:09"), w_->ui->connectTime->text());
    for (int i = 0; i < 10; ++i)
        poll(100);
    EXPECT_EQ(10000, lib_->connectionTime.load());
    EXPECT_EQ(QStringLiteral("00:10"), w_->ui->connectTime->text());
}

struct FlowCase {
    const char* name;
    int32_t protocol;
    const char* server;
    const char* seed;
    int pin;  // the PIN check's answer: -1 none connected, 0 false, 1 true
    std::function<void(CLiveLib*)> prepare;
    QMessageBox::Icon icon;  // NoIcon: no box
    const char* title;
    const char* text;
    int lookups;
    uint32_t flags;
};

class MicFlow : public ButtonsTest, public testing::WithParamInterface<FlowCase> {};

TEST_P(MicFlow, BoxesAndFinalState)
{
    const FlowCase& c = GetParam();
    Select(c.protocol, c.server, c.seed);
    if (c.pin >= 0)
        QObject::connect(
            w_,
            &LiveBase::CheckStationPinCode,
            w_,
            [&c](QString, QString, QString) { return c.pin == 1; },
            Qt::DirectConnection);
    if (c.prepare)
        c.prepare(lib_.get());
    BoxRecorder boxes;
    ClickMic();
    EXPECT_EQ(c.lookups, resolver_.lookups);
    EXPECT_EQ(c.flags, w_->liveFlags);
    if (c.icon == QMessageBox::NoIcon) {
        EXPECT_TRUE(boxes.boxes.empty()) << qPrintable(boxes.boxes[0].text);
    } else {
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(c.icon, boxes.boxes[0].icon);
        EXPECT_EQ(QString::fromUtf8(c.title), boxes.boxes[0].title);
        EXPECT_EQ(QString::fromUtf8(c.text), boxes.boxes[0].text);
    }
    EXPECT_EQ(c.flags != 0, w_->ui->MicButton->isChecked());
    EXPECT_FALSE(w_->CallRunning());
}

void Registered(CLiveLib* lib)
{
    lib->callState = kStateRegistered;
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    MicFlow,
    testing::Values(FlowCase{"PinAccepted",
                             kProtocolRtp,
                             "studio.test:%P",
                             "1234",
                             1,
                             {},
                             QMessageBox::NoIcon,
                             "",
                             "",
                             1,
                             kLiveConnected | kLiveTransmitting},
                    // A wrong PIN never reaches the connection: no lookup, no socket.
                    FlowCase{"PinRefused",
                             kProtocolRtp,
                             "studio.test:%P",
                             "1234",
                             0,
                             {},
                             QMessageBox::Critical,
                             "Connect error",
                             "Pincode incorrect",
                             0,
                             0},
                    FlowCase{"UnknownServer",
                             kProtocolRtp,
                             "nowhere.test:5004",
                             "",
                             -1,
                             {},
                             QMessageBox::Critical,
                             "Connect error",
                             "Can not find server: Studio",
                             1,
                             0},
                    // A destination that waits for calls, asked while an engine exists: no box.
                    FlowCase{"SilentOff",
                             kProtocolSip,
                             "waitforcall",
                             "",
                             -1,
                             {},
                             QMessageBox::NoIcon,
                             "",
                             "",
                             0,
                             0},
                    FlowCase{"NoDestination",
                             kProtocolSip,
                             "studio@127.0.0.1",
                             "",
                             -1,
                             [](CLiveLib* lib) {
                                 Registered(lib);
                                 lib->sipServerText = "registrar.test";
                                 lib->Config()->user = "";
                             },
                             QMessageBox::Information,
                             "Transmit warning",
                             "There is no codec destination set.\nWaiting for a call...",
                             0,
                             0},
                    FlowCase{"MicError",
                             kProtocolSip,
                             "me@127.0.0.1",
                             "",
                             -1,
                             [](CLiveLib* lib) {
                                 Registered(lib);
                                 lib->serverParts = QStringList{QStringLiteral("me")};
                                 lib->Config()->user = "me";
                             },
                             QMessageBox::Critical,
                             "Mic error",
                             "You can not call yourself",
                             0,
                             0}),
    [](const testing::TestParamInfo<FlowCase>& i) { return std::string(i.param.name); });

TEST_F(ButtonsTest, GuardAnsweredNoKeepsTheCallWithoutASecondToggle)
{
    Select(kProtocolRtp, "studio.test:%P");
    ClickMic();
    ASSERT_EQ(kStateConnected, lib_->callState.load());
    w_->buttonGuard = true;
    QSignalSpy toggles(w_->ui->MicButton, &QAbstractButton::toggled);
    {
        BoxRecorder no(QMessageBox::No);
        ClickMic();
        ASSERT_EQ(1u, no.boxes.size());
        EXPECT_EQ(QStringLiteral("Button Guard"), no.boxes[0].title);
    }
    EXPECT_EQ(1, toggles.count());
    EXPECT_TRUE(w_->ui->MicButton->isChecked());
    EXPECT_EQ(kLiveConnected | kLiveTransmitting, w_->liveFlags);
    ExpectConsistent();
    BoxRecorder yes(QMessageBox::Yes);
    ClickMic();
    EXPECT_EQ(0u, w_->liveFlags);
    ExpectConsistent();
}

// ---- the station button

TEST_F(ButtonsTest, StationButtonDuringACallAndWhileOnlyWaiting)
{
    QSignalSpy choose(w_, &LiveBase::ChooseStations);
    w_->ui->Station->click();  // idle
    EXPECT_EQ(1, choose.count());

    Select(kProtocolRtp, "studio.test:%P");
    ClickMic();
    w_->ui->Station->click();  // a call: nothing
    EXPECT_EQ(1, choose.count());
    EXPECT_EQ(kStateConnected, lib_->callState.load());
    w_->ownProtocol = true;  // the own protocol chooses during a call
    w_->ui->Station->click();
    EXPECT_EQ(2, choose.count());
    w_->ownProtocol = false;

    // Only connected (the microphone released without hanging up): hang up, then choose.
    {
        const QSignalBlocker block(w_->ui->MicButton);
        w_->ui->MicButton->setChecked(false);
    }
    lib_->MicOnOff(false);
    w_->liveFlags = kLiveConnected;
    w_->ui->Station->click();
    EXPECT_EQ(3, choose.count());
    EXPECT_EQ(kStateIdle, lib_->callState.load());
    EXPECT_FALSE(w_->ui->ConnectButton->isChecked());
    EXPECT_EQ(0u, w_->liveFlags);
}

// ---- keys and push-to-talk

TEST_F(ButtonsTest, SpaceAndMediaKeysSwitchTheMicNeverTheFocusedButton)
{
    Select(kProtocolRtp, "studio.test:%P");
    QSignalSpy choose(w_, &LiveBase::ChooseStations);
    w_->activateWindow();
    w_->ui->Station->setFocus();
    PressKey(w_->ui->Station, Qt::Key_Space);
    EXPECT_TRUE(lib_->micLive.load());
    EXPECT_EQ(0, choose.count());
    // A held key repeats: nothing more switches.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(w_->ui->Station, &repeat);
    }
    EXPECT_TRUE(lib_->micLive.load());
    PressKey(w_, Qt::Key_MediaPause);
    EXPECT_FALSE(lib_->micLive.load());
    PressKey(w_, Qt::Key_MediaPlay);
    EXPECT_TRUE(lib_->micLive.load());
    ExpectConsistent();
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(w_, &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(ButtonsTest, PushToTalkMutesTheHeadphonesAndGivesThemBackLater)
{
    Select(kProtocolRtp, "studio.test:%P", "", 1);
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/ConnectButtonOff);}"),
              w_->ui->MicButton->styleSheet());
    ClickMic();
    // On the air the station listens: microphone muted, talk-back shown, cue and headphone
    // buttons locked.
    EXPECT_TRUE(w_->ui->PushToTalk->isVisible());
    EXPECT_TRUE(lib_->micMuted);
    EXPECT_FALSE(w_->ui->CueButton->isEnabled());
    EXPECT_FALSE(w_->ui->HeadPhoneButton->isEnabled());

    QTest::mouseClick(w_->ui->PushToTalk, Qt::LeftButton);  // talk
    EXPECT_FALSE(lib_->micMuted);
    EXPECT_TRUE(lib_->headphoneMuted);
    EXPECT_TRUE(w_->ui->HeadPhoneButton->isChecked());
    EXPECT_EQ(QStringLiteral("border-image: url(:/TalkBackOn);"), w_->ui->PushToTalk->styleSheet());
    PressKey(w_, Qt::Key_Space);  // listen: the headphones come back after 300 ms
    EXPECT_TRUE(lib_->micMuted);
    EXPECT_TRUE(lib_->headphoneMuted);
    PressKey(w_, Qt::Key_Space);  // talk again at once: the pending return is dropped
    QTest::qWait(450);
    EXPECT_TRUE(lib_->headphoneMuted);
    EXPECT_FALSE(lib_->micMuted);
    PressKey(w_, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!lib_->headphoneMuted, 10000);
    EXPECT_FALSE(w_->ui->HeadPhoneButton->isChecked());
    EXPECT_TRUE(lib_->micLive.load());  // the keys talked, the microphone stayed on

    ClickMic();
    EXPECT_FALSE(w_->ui->PushToTalk->isVisible());
    EXPECT_FALSE(lib_->micMuted);
    EXPECT_TRUE(w_->ui->CueButton->isEnabled());
    EXPECT_TRUE(w_->ui->HeadPhoneButton->isEnabled());
}

// ---- on_MicAndCue

TEST_F(ButtonsTest, MicAndCueSwitchesBothOrReportsTheMismatch)
{
    Select(kProtocolRtp, "studio.test:%P");
    EXPECT_TRUE(w_->on_MicAndCue(true));
    EXPECT_TRUE(lib_->micLive.load());
    EXPECT_TRUE(lib_->IsCueOn());
    EXPECT_EQ(0, resolver_.lookups);  // the connect button's signals were blocked
    EXPECT_FALSE(w_->ui->HeadPhoneButton->isChecked());
    EXPECT_FALSE(lib_->headphoneMuted);
    EXPECT_TRUE(w_->on_MicAndCue(false));
    EXPECT_FALSE(lib_->micLive.load());
    EXPECT_FALSE(lib_->IsCueOn());

    // A microphone that cannot start leaves the cue off: the answer tells the mismatch.
    Select(kProtocolSip, "me@127.0.0.1");
    Registered(lib_.get());
    lib_->serverParts = QStringList{QStringLiteral("me")};
    lib_->Config()->user = "me";
    BoxRecorder boxes;
    EXPECT_FALSE(w_->on_MicAndCue(true));
    EXPECT_FALSE(lib_->IsCueOn());
    EXPECT_FALSE(w_->ui->MicButton->isChecked());
    EXPECT_FALSE(w_->ui->HeadPhoneButton->isChecked());
}

// ---- record, play, files and folder

TEST_F(ButtonsTest, RecordAndPlayStartsSetTheirBitsAndFailuresUncheck)
{
    QAbstractButton* record = w_->ui->RecordButton;
    QAbstractButton* play = w_->ui->PlayButton;
    record->setChecked(true);  // fails
    EXPECT_FALSE(record->isChecked());
    EXPECT_EQ(0u, w_->liveFlags);
    g_recordResult = 0;
    w_->StartStopRecording(true);
    EXPECT_TRUE(record->isChecked());
    EXPECT_EQ(uint32_t(kLiveRecording), w_->liveFlags);
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/RecordButtonOn);}"),
              record->styleSheet());
    w_->StartStopRecording(false);
    EXPECT_EQ(0u, w_->liveFlags);

    QSignalSpy disable(w_, &LiveBase::DisableEditWindow);
    QSignalSpy stopped(w_, &LiveBase::StopEditPlay);
    play->setChecked(true);  // fails
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(0u, w_->liveFlags);
    g_playResult = 0;
    play->setChecked(true);
    EXPECT_EQ(uint32_t(kLivePlaying), w_->liveFlags);
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/PlayButtonStop);}"),
              play->styleSheet());
    EXPECT_EQ(2, disable.count());
    w_->StopPlay();
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(0u, w_->liveFlags);
    w_->StartEditPlay(1500);
    EXPECT_EQ(uint32_t(kLivePlaying), w_->liveFlags);
    EXPECT_EQ(QStringList({QStringLiteral("record:1"),
                           QStringLiteral("record:0"),
                           QStringLiteral("record:1"),
                           QStringLiteral("record:0"),
                           QStringLiteral("play:-1:0"),
                           QStringLiteral("play:-2:0"),
                           QStringLiteral("play:-1:0"),
                           QStringLiteral("play:-2:0"),
                           QStringLiteral("play:1500:1")}),
              g_fileCalls);
    EXPECT_LE(2, stopped.count());
}

// Receives the "file" URLs the folder button opens.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls << url; }
};

TEST_F(ButtonsTest, FileChooserAndFolderButton)
{
    w_->SetRecordFolder(QStringLiteral("/tmp/orvacast-rec"));
    QStringList starts;
    QString answer;
    SetOpenFileHook([&](QWidget*, const QString& caption, const QString& start, const QString& f) {
        starts << caption << start << f;
        return answer;
    });
    BoxRecorder boxes;
    w_->PlayFileClicked();  // cancelled
    ASSERT_EQ(3, starts.size());
    EXPECT_EQ(QStringLiteral("Open file for playing"), starts[0]);
    EXPECT_EQ(QStringLiteral("/tmp/orvacast-rec/"), starts[1]);
    EXPECT_EQ(QStringLiteral("All supported files (*.wav *.bwf *.opl);;Audio files (*.wav "
                             "*.bwf);;Playlist (*.opl)"),
              starts[2]);
    EXPECT_EQ(QStringList{QStringLiteral("open:")}, g_fileCalls);
    EXPECT_EQ(QStringLiteral("Play from... press me"), w_->ui->PlayFile->text());
    answer = QStringLiteral("/tmp/orvacast-rec/take.wav");
    w_->PlayFileClicked();
    EXPECT_EQ(QStringLiteral("open:/tmp/orvacast-rec/take.wav"), g_fileCalls.last());
    // While a file plays the chooser stays shut.
    w_->liveFlags = kLivePlaying;
    w_->PlayFileClicked();
    EXPECT_EQ(6, starts.size());
    w_->liveFlags = 0;

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    w_->on_DirButton_toggled(true);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(1, catcher.urls.size());
    EXPECT_EQ(QUrl::fromLocalFile(QStringLiteral("/tmp/orvacast-rec")), catcher.urls[0]);
}

// ---- input while a call runs

// A stream's connect fails while the user's Stop still waits in the input queue: on a busy
// machine the connect's last poll and its outcome can come before the click is handled. The
// Stop is taken before any box, as during a connect that holds the window, and none follows.
TEST_F(ButtonsTest, StreamConnectFailureWithAStopQueuedGivesNoBox)
{
    lib_->SetCallControlCalls(&kStreamCalls);
    g_streamOutcome = kStreamConnecting;
    Select(kProtocolIcecast, "127.0.0.1:%P");
    BoxRecorder boxes;
    ClickMic();
    ASSERT_TRUE(lib_->StreamConnectPending());
    ASSERT_TRUE(w_->ui->MicButton->isChecked());
    // The click reaches the queue right after the outcome does.
    QPushButton* mic = w_->ui->MicButton;
    const QPoint at = mic->rect().center();
    QObject::connect(
        lib_.get(),
        &CLiveLib::StreamConnectDone,
        mic,
        [mic, at] {
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(mic,
                                            new QMouseEvent(type,
                                                            at,
                                                            mic->mapToGlobal(at),
                                                            Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress
                                                                ? Qt::LeftButton
                                                                : Qt::NoButton,
                                                            Qt::NoModifier));
        },
        Qt::DirectConnection);
    g_streamOutcome = kStreamTimedOut;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lib_->StreamConnectPending(); }));
    QTest::qWait(100);  // the outcome and the click are handled
    EXPECT_TRUE(boxes.boxes.empty()) << qPrintable(boxes.boxes[0].text);
    EXPECT_FALSE(lib_->StreamConnectPending());
    EXPECT_EQ(0u, w_->liveFlags);
    EXPECT_EQ(kStateIdle, lib_->callState.load());
    ExpectConsistent();
}

TEST_F(ButtonsTest, RapidClicksEndInTheLiveState)
{
    Select(kProtocolRtp, "127.0.0.1:%P");
    for (int i = 0; i < 20; ++i)
        ClickMic();
    ExpectConsistent();
    ClickMic();
    EXPECT_TRUE(lib_->micLive.load());
    ExpectConsistent();
}

// A lookup of 3 s runs events: clicks, Space (held and plain), the media keys, the shell's
// StartStopMic and AutoConnectOnStart, the station button and on_MicAndCue all come in while it
// runs. None starts a second call, and the buttons end as CLiveLib is.
TEST_F(ButtonsTest, InputDuringASlowLookupIsIgnored)
{
    Select(kProtocolRtp, "slow.test:%P");
    QSignalSpy choose(w_, &LiveBase::ChooseStations);
    int inputs = 0;
    resolver_.during = [&] {
        for (int i = 0; i < 20; ++i)
            QTest::mouseClick(w_->ui->MicButton, Qt::LeftButton);
        QTest::mouseClick(w_->ui->PushToTalk, Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), i > 0);
            QApplication::sendEvent(w_, &held);
        }
        PressKey(w_, Qt::Key_MediaPlay);
        w_->StartStopMic(false);
        w_->StartStopMicConnect(false);
        w_->AutoConnectOnStart();
        w_->ui->Station->click();
        EXPECT_FALSE(w_->on_MicAndCue(false));
        w_->ui->ConnectButton->setChecked(false);  // a status report from outside
        inputs = 1;
    };
    ClickMic();
    EXPECT_EQ(1, inputs);
    EXPECT_EQ(1, resolver_.lookups);
    EXPECT_EQ(1, resolver_.maxDepth);
    EXPECT_EQ(0, choose.count());
    EXPECT_EQ(kStateConnected, lib_->callState.load());
    EXPECT_EQ(kLiveConnected | kLiveTransmitting, w_->liveFlags);
    ExpectConsistent();
    // Nothing queued inside CLiveLib runs later.
    QTest::qWait(100);
    EXPECT_TRUE(lib_->micLive.load());
    EXPECT_EQ(kStateConnected, lib_->callState.load());
    ClickMic();
    EXPECT_EQ(0u, w_->liveFlags);
    ExpectConsistent();
}

// ---- resources

// Every image the form and the window's code name exists as a resource. The style texts with a
// prefix are expanded with the prefixes the code uses.
TEST(LiveWindowResources, EveryNamedImageExists)
{
    LiveWindow window;  // registers the window's resources
    QSet<QString> names;
    QStringList sources = {QStringLiteral(LIVE_SOURCE_DIR "/livewindow.ui")};
    for (const QString& f :
         QDir(QStringLiteral(LIVE_SOURCE_DIR))
             .entryList({QStringLiteral("livewindow*.cpp"), QStringLiteral("livebase.cpp")}))
        sources << QStringLiteral(LIVE_SOURCE_DIR "/") + f;
    const QRegularExpression url(QStringLiteral("url\\(:/([^)]+)\\)"));
    const QRegularExpression icon(QStringLiteral("[>\"]:/([A-Za-z0-9_%-]+)[<\"]"));
    int files = 0;
    for (const QString& path : sources) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        ++files;
        const QString text = QString::fromUtf8(f.readAll());
        for (const QRegularExpression& re : {url, icon}) {
            auto it = re.globalMatch(text);
            while (it.hasNext()) {
                const QString n = it.next().captured(1);
                if (n == QLatin1String("%1"))
                    continue;  // a whole name filled in by the caller; the names are listed below
                if (n.startsWith(QLatin1String("%1-")))
                    names << QStringLiteral("DisplayAntenna") + n.mid(2);
                else if (n.startsWith(QLatin1String("%1%2")))
                    for (const char* state : {"Off", "Trying", "On"})
                        for (const char* prefix :
                             {"MicButton", "ConnectButton", "RecordButton", "PlayButton"})
                            names << QLatin1String(prefix) + QLatin1String(state);
                else if (n.startsWith(QLatin1String("%1")))
                    for (const char* prefix : {"MicButton", "ConnectButton", "RecordButton"})
                        names << QLatin1String(prefix) + n.mid(2);
                else
                    names << QString(n).remove(QStringLiteral("%1"));
            }
        }
    }
    EXPECT_LE(3, files);
    // Named through a prefix and a state word the pattern above does not show.
    for (const char* n : {"DisplayPlay",
                          "PlayButtonTrying",
                          "PlayButtonStop",
                          "PlayButtonStopTrying",
                          "DisplayPlaylist",
                          "DisplayPlaylistOff",
                          "DisplayAntenna-1",
                          "DisplayAntenna-2",
                          "DisplayAntenna-3",
                          "LEDGreen",
                          "LEDAmber",
                          "LEDRed",
                          "PresenceAvailable",
                          "PresenceBusy",
                          "PresenceAway",
                          "PresenceOnthephone",
                          "PresenceOffline"})
        names << QLatin1String(n);
    EXPECT_TRUE(names.contains(QStringLiteral("DisplayAntennaOff")));
    EXPECT_TRUE(names.contains(QStringLiteral("DisplayAntenna-Off")));
    EXPECT_LE(50, names.size());
    for (const QString& n : names)
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + n)) << qPrintable(n);
}

}  // namespace

}  // namespace livewindow_buttons_test

#include "livewindow_buttons_test.moc"
