// The device watcher's wait on a PulseAudio server of the test's own (devicenotify/pulseevents.h),
// turned by the test itself: a server that systemd would start on a socket it holds (the test
// binds the socket and hands it over as systemd does) is seen again soon after it was killed
// and started anew, although its socket never changed; a server that was there and stays away
// is tried again less and less often.
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "devicenotify/pulseevents.h"
#include "progress_watchdog.h"
#include "pulse_server.h"
#include "scoped_env.h"

namespace pulseevents_e2e_test {

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A unix stream socket bound to path and listening, closed with its owner.
class HeldSocket {
public:
    explicit HeldSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (fd_ < 0 || path.size() >= sizeof a.sun_path)
            return;
        path.copy(a.sun_path, path.size());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~HeldSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeldSocket(const HeldSocket&) = delete;
    HeldSocket& operator=(const HeldSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A turn of the watcher's loop lasts 20 ms: an attempt (or a loss) is seen up to a turn after it
// came, so a gap between two is seen up to about a turn shorter.
constexpr int kSeenLateMs = 50;

class PulseEventsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok()) << dir_.error;
        ASSERT_EQ(0, ::mkdir(dir_.File("pa").c_str(), 0700));
    }

    // Turns the watcher's loop (20 ms at a time) until done; false when the bound, which only
    // ends a hang, passes first. Every turn is progress; a turn that blocks trips the watchdog.
    bool Turn(const std::function<bool()>& done, int boundMs)
    {
        const Clock::time_point start = Clock::now();
        while (!done()) {
            if (MsSince(start) >= boundMs)
                return false;
            if (w_.Wait(Clock::now() + std::chrono::milliseconds(20)))
                ++reports_;
            watchdog_.Progress();
        }
        return true;
    }

    // Starts the server and waits for the watcher's connection.
    void Connect()
    {
        ASSERT_TRUE(StartPulseServer(dir_, &pulse_));
        ASSERT_TRUE(Turn([&] { return w_.Subscribed(); }, 60000)) << pulse_.Log();
    }

    // Kills the server (no goodbye to its clients) and waits for its end and the watcher's loss.
    void Kill()
    {
        ASSERT_EQ(0, ::kill(pulse_.pid(), SIGKILL));
        ASSERT_TRUE(pulse_.WaitForExit(30000));
        ASSERT_TRUE(Turn([&] { return !w_.Subscribed(); }, 60000));
    }

    // Milliseconds from now to the watcher's next attempt, seen up to one turn late: its time
    // from the call is at most this.
    long long NextAttemptMs()
    {
        const Clock::time_point from = Clock::now();
        const int seen = w_.Attempts();
        EXPECT_TRUE(Turn([&] { return w_.Attempts() > seen; }, 60000)) << "no attempt";
        return MsSince(from);
    }

    ScratchDir dir_{"orvacast-pulseevents"};
    const std::string socket_ = PulseSocket(dir_);
    const ScopedEnv server_{"PULSE_SERVER", ("unix:" + socket_).c_str()};
    PeerRunner pulse_{"pulseaudio", dir_.File("pulse.log")};
    PulseEvents w_;  // tries the server at its first Wait
    ProgressWatchdog watchdog_{"the device watcher's loop", std::chrono::seconds(60)};
    int reports_ = 0;  // Waits that returned a change
};

// As systemd restarts a socket-activated server: the socket stays bound and held, the new
// server takes it over. The watcher's first attempt after the loss waits on the held socket
// without blocking its loop until the new server serves it. Lost again soon after its return,
// the server is tried again only after twice as long.
TEST_F(PulseEventsTest, ServerRestartedOnItsHeldSocketIsSeenAgainWithin5s)
{
    const HeldSocket held(socket_);
    ASSERT_GE(held.fd(), 0) << socket_;
    pulse_.PassListenSocket(held.fd());
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(Kill());
    const Clock::time_point killed = Clock::now();
    const int attemptsBefore = w_.Attempts();
    Turn([] { return false; }, 1000);
    const int attemptsWhileAway = w_.Attempts() - attemptsBefore;
    const int reportsBefore = reports_;
    ASSERT_TRUE(StartPulseServer(dir_, &pulse_));
    const Clock::time_point restarted = Clock::now();
    ASSERT_TRUE(Turn([&] { return w_.Subscribed(); }, 60000)) << pulse_.Log();
    const long long backMs = MsSince(restarted);
    std::cout << "attempts while the server was away: " << attemptsWhileAway << "; back " << backMs
              << " ms after the restart, " << MsSince(killed) << " ms after the kill\n";
    EXPECT_LT(backMs, 5000);
    EXPECT_GT(reports_, reportsBefore) << "the server's return was not reported as a change";

    ASSERT_NO_FATAL_FAILURE(Kill());
    EXPECT_GE(NextAttemptMs(), 2 * PulseEvents::kDropRetryMs - kSeenLateMs);
}

// A server that was connected and was killed leaves its socket file behind, which refuses every
// connection from then on: the first attempt comes long before the plain retry, and the attempts
// come at least 0.5, 1, 2 and 4 s apart from the loss on, however slow the machine.
TEST_F(PulseEventsTest, AServerThatStaysAwayIsTriedLessAndLessOften)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(Kill());
    std::vector<long long> gaps;
    while (gaps.size() < 4 && !HasFailure())
        gaps.push_back(NextAttemptMs());
    std::cout << "attempts after the loss, ms apart:";
    for (long long g : gaps)
        std::cout << ' ' << g;
    std::cout << '\n';
    ASSERT_EQ(4u, gaps.size());
    EXPECT_LT(gaps[0], PulseEvents::kRetryMs);
    for (size_t i = 0; i < gaps.size(); ++i)
        EXPECT_GE(gaps[i], (PulseEvents::kDropRetryMs << i) - kSeenLateMs) << "attempt " << i + 1;
    EXPECT_FALSE(w_.Subscribed());
}

}  // namespace

}  // namespace pulseevents_e2e_test
