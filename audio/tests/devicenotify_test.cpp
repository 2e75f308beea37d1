// The device watcher over injected endpoint and Qt name sources: what a poll that finds an
// endpoint added, removed or the default redefined emits, the flow and role texts, teardown
// while the thread polls, and what an idle watcher costs the GUI thread: the sources charge
// their cost to a clock of the calling thread, so a stall shows on the GUI thread's clock
// whatever the machine's speed.
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "devicenotify/audiodevicenotifications.h"
#include "progress_watchdog.h"
#include "scoped_env.h"

namespace devicenotify_test {

namespace {

struct Source {
    std::mutex lock;
    DeviceSnapshot now;
    std::atomic<int> polls{0};
    void Take(DeviceSnapshot* out)
    {
        std::lock_guard<std::mutex> g(lock);
        *out = now;
        polls.fetch_add(1);
    }
};

struct Seen {
    QString name;
    unsigned int state;
    bool nullId;
};

class Watcher : public testing::Test {
protected:
    void SetUp() override
    {
        src_.now.capture = {"Mic"};
        src_.now.render = {"Speakers", "Phones"};
        src_.now.defaultDefinition = "default { type hw card 0 }";
        // A long interval: the test polls itself after the thread's first (learning) poll.
        w_ = std::make_unique<AudioDeviceNotifications>(
            600000, [this](DeviceSnapshot* s) { src_.Take(s); }, [this] { return qtNames_; });
        QObject::connect(
            w_.get(),
            &AudioDeviceNotifications::DeviceChanged,
            w_.get(),
            [this](wchar_t* id, QString name, unsigned int state) {
                seen_.push_back(Seen{name, state, id == nullptr});
            },
            Qt::DirectConnection);
        QObject::connect(
            w_.get(),
            &AudioDeviceNotifications::DefaultDeviceChanged,
            w_.get(),
            [this](QString flow, QString role) { defaults_.append(flow + "/" + role); },
            Qt::DirectConnection);
        while (src_.polls.load() == 0)
            std::this_thread::yield();
    }
    void Set(std::function<void(DeviceSnapshot*)> change)
    {
        std::lock_guard<std::mutex> g(src_.lock);
        change(&src_.now);
    }

    Source src_;
    QStringList qtNames_{"default", "sysdefault:CARD=PCH"};
    std::unique_ptr<AudioDeviceNotifications> w_;
    std::vector<Seen> seen_;
    QStringList defaults_;
};

TEST_F(Watcher, EndpointsThatComeAndGoAreReportedWithTheirNames)
{
    w_->PollEndpoints();
    EXPECT_TRUE(seen_.empty());  // nothing changed
    Set([](DeviceSnapshot* s) {
        s->capture.push_back("USB Headset");
        s->render = {"Phones"};  // "Speakers" went away
    });
    w_->PollEndpoints();
    ASSERT_EQ(2u, seen_.size());
    EXPECT_EQ(QStringLiteral("USB Headset"), seen_[0].name);
    EXPECT_EQ(1u, seen_[0].state);
    EXPECT_EQ(QStringLiteral("Speakers"), seen_[1].name);
    EXPECT_EQ(4u, seen_[1].state);
    EXPECT_TRUE(seen_[0].nullId && seen_[1].nullId);
    EXPECT_TRUE(defaults_.isEmpty());
}

TEST_F(Watcher, ARedefinedDefaultGivesRenderAndCaptureConsole)
{
    Set([](DeviceSnapshot* s) { s->defaultDefinition = "default { type jack }"; });
    w_->PollEndpoints();
    EXPECT_EQ((QStringList{"eRender/eConsole", "eCapture/eConsole"}), defaults_);
    EXPECT_TRUE(seen_.empty());
    w_->PollEndpoints();
    EXPECT_EQ(2, defaults_.size());
}

TEST_F(Watcher, AnEmptyNameStillEmits)
{
    Set([](DeviceSnapshot* s) { s->render.push_back(""); });
    w_->PollEndpoints();
    ASSERT_EQ(1u, seen_.size());
    EXPECT_EQ(QString(), seen_[0].name);
    EXPECT_EQ(1u, seen_[0].state);
    w_->OnDeviceStateChanged(QString(), 8);
    ASSERT_EQ(2u, seen_.size());
    EXPECT_EQ(8u, seen_[1].state);  // passed on unchanged
}

TEST_F(Watcher, QtDeviceNamesAreDiffed)
{
    w_->PollQtNames();  // the thread learnt them already: nothing changed
    EXPECT_TRUE(seen_.empty());
    qtNames_ = QStringList{"default", "pulse"};
    w_->PollQtNames();
    ASSERT_EQ(2u, seen_.size());
    EXPECT_EQ(QStringLiteral("pulse"), seen_[0].name);
    EXPECT_EQ(1u, seen_[0].state);
    EXPECT_EQ(QStringLiteral("sysdefault:CARD=PCH"), seen_[1].name);
    EXPECT_EQ(4u, seen_[1].state);
}

// [ms] of the calling thread's clock; the fake sources advance it by what the real ones cost.
thread_local int64_t t_clockMs = 0;
constexpr int64_t kEndpointPollMs = 5;  // the name-hint snapshot, generously
constexpr int64_t kQtListingMs = 70;    // Qt's listing opens every PCM: measured 70 ms
constexpr int64_t kLongestGuiStallMs = 20;

// A watcher polling every millisecond over sources that cost their time on the calling thread's
// clock; the GUI (test) thread receives its signals queued and turns its event loop while it
// waits, measuring how far its own clock moved in each turn.
class WatcherCost : public testing::Test {
protected:
    void SetUp() override
    {
        now_.capture = {"Mic"};
        now_.render = {"Speakers"};
        now_.defaultDefinition = "default { type hw card 0 }";
        w_ = std::make_unique<AudioDeviceNotifications>(
            1,
            [this](DeviceSnapshot* s) {
                t_clockMs += kEndpointPollMs;
                std::lock_guard<std::mutex> g(lock_);
                *s = now_;
                endpointPolls_.fetch_add(1);
                watchdog_.Progress();
            },
            [this] {
                t_clockMs += kQtListingMs;
                std::lock_guard<std::mutex> g(lock_);
                qtListings_.fetch_add(1);
                return qtNames_;
            });
        QObject::connect(w_.get(),
                         &AudioDeviceNotifications::DeviceChanged,
                         &receiver_,
                         [this](wchar_t*, QString name, unsigned int state) {
                             seen_ << QStringLiteral("%1=%2").arg(name).arg(state);
                         });
        QObject::connect(w_.get(),
                         &AudioDeviceNotifications::DefaultDeviceChanged,
                         &receiver_,
                         [this](QString flow, QString) { seen_ << flow; });
    }
    // Turns the GUI thread's event loop until done() holds.
    template <typename F> void TurnUntil(F done)
    {
        while (!done()) {
            const int64_t before = t_clockMs;
            QCoreApplication::processEvents();
            longestStallMs_ = std::max(longestStallMs_, t_clockMs - before);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Turns it for n more endpoint polls.
    void TurnPolls(int n)
    {
        const int until = endpointPolls_.load() + n;
        TurnUntil([&] { return endpointPolls_.load() >= until; });
    }
    void Change(std::function<void()> change)
    {
        std::lock_guard<std::mutex> g(lock_);
        change();
    }

    ProgressWatchdog watchdog_{"device watcher polls"};
    std::mutex lock_;
    DeviceSnapshot now_;
    QStringList qtNames_{"default", "sysdefault:CARD=PCH"};
    std::atomic<int> endpointPolls_{0}, qtListings_{0};
    QObject receiver_;
    QStringList seen_;
    int64_t longestStallMs_ = 0;
    std::unique_ptr<AudioDeviceNotifications> w_;
};

TEST_F(WatcherCost, AnIdleWatcherListsNoQtNamesAndNeverStallsTheGuiThread)
{
    TurnPolls(50);
    EXPECT_EQ(1, qtListings_.load());  // the thread's first look only
    EXPECT_LE(longestStallMs_, kLongestGuiStallMs);
    EXPECT_TRUE(seen_.isEmpty());
}

TEST_F(WatcherCost, AChangeTheThreadSeesReadsQtNamesAgainOffTheGuiThread)
{
    TurnPolls(3);
    Change([this] {
        now_.capture.push_back("USB Headset");
        qtNames_.append("hw:CARD=Headset");
    });
    TurnUntil([this] { return seen_.size() >= 2; });
    TurnPolls(3);
    EXPECT_EQ((QStringList{"USB Headset=1", "hw:CARD=Headset=1"}), seen_);
    EXPECT_EQ(2, qtListings_.load());

    Change([this] { now_.defaultDefinition = "default { type pulse }"; });
    TurnUntil([this] { return seen_.size() >= 4; });
    TurnPolls(3);
    EXPECT_EQ((QStringList{"eRender", "eCapture"}), seen_.mid(2));
    EXPECT_EQ(3, qtListings_.load());

    // The dialog shown: the Qt names are read again, and a change only Qt sees is reported.
    Change([this] { qtNames_.removeAll("hw:CARD=Headset"); });
    w_->RefreshQtNames();
    TurnUntil([this] { return seen_.size() >= 5; });
    EXPECT_EQ(QStringLiteral("hw:CARD=Headset=4"), seen_.value(4));
    EXPECT_EQ(4, qtListings_.load());
    EXPECT_LE(longestStallMs_, kLongestGuiStallMs);
}

TEST(WatcherTexts, FlowsAndRolesAsTabled)
{
    struct Case {
        int flow, role;
        const char* f;
        const char* r;
    };
    AudioDeviceNotifications w(
        600000, [](DeviceSnapshot*) {}, [] { return QStringList(); });
    QSignalSpy spy(&w, &AudioDeviceNotifications::DefaultDeviceChanged);
    const Case cases[] = {{0, 0, "eRender", "eConsole"},
                          {1, 2, "eCapture", "eCommunications"},
                          {2, 1, "eAll", "eMultimedia"},
                          {3, -1, "?????", "?????"},
                          {-1, 3, "?????", "?????"}};
    for (const Case& c : cases)
        w.OnDefaultDeviceChanged(c.flow, c.role);
    ASSERT_EQ(5, spy.size());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(QString::fromLatin1(cases[i].f), spy[i][0].toString()) << i;
        EXPECT_EQ(QString::fromLatin1(cases[i].r), spy[i][1].toString()) << i;
    }
}

TEST(WatcherTeardown, JoinsAThreadThatIsPolling)
{
    // Destroyed while its thread polls as fast as it can: the destructor stops and joins it.
    for (int i = 0; i < 50; ++i) {
        std::atomic<int> polls{0};
        auto w = std::make_unique<AudioDeviceNotifications>(
            1,
            [&polls](DeviceSnapshot* s) { s->render = {polls.fetch_add(1) % 2 == 0 ? "A" : "B"}; },
            [] { return QStringList(); });
        while (polls.load() < 3)
            std::this_thread::yield();
        w.reset();
        const int after = polls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(after, polls.load());
    }
}

// Without a server, what other programs make in the runtime folder (where the server's socket
// folder would appear) makes the watcher try again, but at most once every 2 s; the next attempt
// still comes long before the plain retry.
// Without a server, files other programs make in the runtime folder start no attempt; a socket
// made anew again and again (a server that fails as it starts) starts one at most every 2 s, and
// the first well before the plain retry.
TEST(WatcherPulseRetry, OnlyTheSocketMadeAnewRetriesAndAtMostEvery2s)
{
    using Clock = std::chrono::steady_clock;
    QTemporaryDir run;
    ASSERT_TRUE(run.isValid());
    const ScopedEnv runtime("XDG_RUNTIME_DIR", run.path().toUtf8().constData());
    const ScopedEnv server("PULSE_SERVER", nullptr);
    const ScopedEnv display("DISPLAY", nullptr);
    PulseEvents pulse;
    ASSERT_TRUE(pulse.Available());
    const Clock::time_point start = Clock::now();
    pulse.Wait(start);
    ASSERT_EQ(1, pulse.Attempts());
    const auto ms = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    for (int i = 0; i < 100; ++i) {
        QFile f(run.path() + QStringLiteral("/file%1").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        pulse.Wait(Clock::now() + std::chrono::milliseconds(10));
    }
    EXPECT_EQ(1, pulse.Attempts()) << ms() << " ms";
    // The socket (a plain file stands in: no server answers it) made anew every 50 ms.
    ASSERT_TRUE(QDir(run.path()).mkpath(QStringLiteral("pulse")));
    const QString socket = run.path() + QStringLiteral("/pulse/native");
    for (int i = 0; pulse.Attempts() < 3 && ms() < PulseEvents::kRetryMs; ++i) {
        QFile::remove(socket);
        QFile f(socket);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        pulse.Wait(Clock::now() + std::chrono::milliseconds(50));
        // Attempts 2 s apart or more, from start on.
        ASSERT_LE(pulse.Attempts(), 1 + ms() / PulseEvents::kSocketRetryMs) << ms() << " ms";
    }
    EXPECT_EQ(3, pulse.Attempts());
    EXPECT_LT(ms(), PulseEvents::kRetryMs);
}

}  // namespace

}  // namespace devicenotify_test
