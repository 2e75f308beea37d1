// The ASIO host layer with its JACK driver against a jackd (dummy driver) that each test starts
// under a name of its own. The test's own JACK client plays values into the driver's input ports
// and records its output ports; the host side of the hand-over is a recorder that answers the
// output with fixed values.
#include <atomic>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

#include <QSettings>

#include "appcore.h"
#include "backends/asio/asiolayer.h"
#include "backends/audiobackend.h"
#include "jack_support.h"
#include "progress_watchdog.h"

namespace asio_jack_e2e_test {

namespace {

const char kDriver[] = "JACK test";

// The host's end: counts calls, keeps the last frame of each input call, and outputs
// outValues[t] on channel t.
struct HostEnd {
    std::atomic<long> inCalls{0};
    std::atomic<int32_t> lastFrame[8] = {};
    int inChannels = 2, outChannels = 2;
    int32_t outValues[8] = {};
    AudioHandover table{&HostEnd::In, &HostEnd::Out, this};

    static int In(void* u, const char* d, int bytes, int64_t)
    {
        auto* h = static_cast<HostEnd*>(u);
        const int frames = bytes / 4 / h->inChannels;
        if (frames > 0)
            for (int t = 0; t < h->inChannels; ++t) {
                int32_t v;
                std::memcpy(&v, d + 4 * ((frames - 1) * h->inChannels + t), 4);
                h->lastFrame[t].store(v, std::memory_order_relaxed);
            }
        h->inCalls.fetch_add(1, std::memory_order_release);
        return bytes;
    }
    static int Out(void* u, char* d, int bytes)
    {
        auto* h = static_cast<HostEnd*>(u);
        const int n = bytes / 4;
        for (int i = 0; i < n; ++i)
            std::memcpy(d + 4 * i, &h->outValues[i % h->outChannels], 4);
        return bytes;
    }
};

OrvaAudioDevice Choice(const char* prefix, int n)
{
    OrvaAudioDevice d;
    d.name = QString::fromLatin1(kDriver);
    for (int i = 0; i < n; ++i)
        d.channels.append(AudioChannel{i, QStringLiteral("%1%2").arg(prefix).arg(i + 1)});
    return d;
}

template <typename F> bool WaitUntil(F done, ProgressWatchdog* dog = nullptr)
{
    // Bounded by the watchdog's quiet time, never by a total: each round is progress only when
    // the JACK graph moved.
    for (int i = 0; i < 200000 && !done(); ++i) {
        if (dog != nullptr)
            dog->Progress();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

class AsioJackTest : public testing::Test {
protected:
    void SetUp() override
    {
        QSettings* s = store_.settings();
        s->beginWriteArray(QStringLiteral("AsioDrivers"));
        s->setArrayIndex(0);
        s->setValue(QStringLiteral("Name"), QString::fromLatin1(kDriver));
        s->setValue(QStringLiteral("Kind"), QStringLiteral("jack"));
        s->endArray();
        SetAsioHostLayer(asio::AsioDriverLayer());
        InstallAudioHandoverHook(&host_.table);
    }
    void TearDown() override
    {
        AsioStop();
        ReleaseAsioDrivers();
        SetAsioHostLayer(nullptr);
        InstallAudioHandoverHook(nullptr);
        probe_.Close();
        EXPECT_TRUE(jack_.Stop());
    }
    testing::AssertionResult StartServer(int rate, int period, int channels)
    {
        testing::AssertionResult r = jack_.Start(rate, period, channels);
        if (!r)
            return r;
        store_.settings()->beginWriteArray(QStringLiteral("AsioDrivers"));
        store_.settings()->setArrayIndex(0);
        store_.settings()->setValue(QStringLiteral("Server"), QString::fromStdString(jack_.name()));
        store_.settings()->endArray();
        return probe_.Open(jack_.name(), channels);
    }
    // Opens and starts the driver with n channels each way; connects the probe client.
    void Run(int n, int rate, int* opened)
    {
        host_.inChannels = host_.outChannels = n;
        *opened = ::AsioOpen(
            QString::fromLatin1(kDriver), Choice("capture_", n), Choice("playback_", n), rate);
        ASSERT_GE(*opened, 10);
        ASSERT_TRUE(ASIOStart());
        ASSERT_TRUE(probe_.ConnectDriver(n, n));
    }
    // The values the probe plays arrive at the host, and the host's reach the probe.
    void ExpectValuesBothWays(int n)
    {
        for (int t = 0; t < n; ++t) {
            probe_.values[t] = 0.125f * float(t + 1) * (t % 2 == 0 ? 1.0f : -1.0f);
            host_.outValues[t] = int32_t(-0.0625 * (t + 1) * 2147483648.0);
        }
        ASSERT_TRUE(WaitUntil([&] {
            for (int t = 0; t < n; ++t)
                if (host_.lastFrame[t].load() != int32_t(probe_.values[t] * 2147483648.0))
                    return false;
            return true;
        })) << "the probe's values do not reach the host";
        probe_.Rewind();
        ASSERT_TRUE(WaitUntil([&] { return probe_.Recorded() > 4096; }));
        const size_t at = probe_.Recorded() - 1;
        for (int t = 0; t < n; ++t)
            EXPECT_FLOAT_EQ(-0.0625f * float(t + 1), probe_.Record(t)[at]) << t;
    }

    ScopedSettingsStore store_;
    JackServer jack_;
    JackProbeClient probe_;
    HostEnd host_;
};

TEST_F(AsioJackTest, StereoListsProbesRunsAndCallsBackAtTheGraphsPace)
{
    ASSERT_TRUE(StartServer(48000, 256, 2));
    ASSERT_EQ(QStringList{QString::fromLatin1(kDriver)}, ListAsioDriverNames());
    AsioChannelNames names;
    ASSERT_TRUE(AsioProbeChannels(QString::fromLatin1(kDriver), &names));
    EXPECT_EQ((QStringList{"capture_1", "capture_2"}), names.inputs);
    EXPECT_EQ((QStringList{"playback_1", "playback_2"}), names.outputs);

    ProgressWatchdog dog("asio jack start/stop cycles");
    for (int i = 0; i < 50; ++i) {
        const long before = host_.inCalls.load();
        ASSERT_EQ(
            48000,
            ::AsioOpen(
                QString::fromLatin1(kDriver), Choice("capture_", 2), Choice("playback_", 2), 48000))
            << i;
        EXPECT_EQ(256, AsioBufferFrames());
        ASSERT_TRUE(ASIOStart()) << i;
        ASSERT_TRUE(WaitUntil([&] { return host_.inCalls.load() > before; })) << i;
        AsioStop();
        dog.Progress();
    }

    int rate = 0;
    Run(2, 48000, &rate);
    ExpectValuesBothWays(2);
    // 48000 / 256 = 187.5 callbacks a second of the graph's own time.
    // Never faster than the graph; slower only by the cycles the server dropped as late. The
    // probe samples the count at the start of its cycles, which run before the driver's.
    probe_.Watch(&host_.inCalls);
    ASSERT_TRUE(WaitUntil([&] { return probe_.Sample() != 0; }));
    const uint64_t s0 = probe_.Sample();
    const long xruns0 = probe_.Xruns();
    uint64_t s1 = s0;
    ASSERT_TRUE(WaitUntil([&] {
        s1 = probe_.Sample();
        return uint32_t((s1 >> 32) - (s0 >> 32)) >= 2 * 48000;
    }));
    const long calls = long(uint32_t(s1) - uint32_t(s0));
    const double expected = double(uint32_t((s1 >> 32) - (s0 >> 32))) / 256.0;
    const long dropped = probe_.Xruns() - xruns0;
    EXPECT_LE(double(calls), expected + 1);
    EXPECT_GE(double(calls), expected - 1 - 2 * double(dropped)) << dropped << " xruns";
    // The audio dialog opened during the call: listing and probing never stop the driver.
    EXPECT_EQ(QStringList{QString::fromLatin1(kDriver)}, ListAsioDriverNames());
    names = AsioChannelNames();
    ASSERT_TRUE(AsioProbeChannels(QString::fromLatin1(kDriver), &names));
    EXPECT_EQ(2, names.inputs.size());
    const long after = host_.inCalls.load();
    ASSERT_TRUE(WaitUntil([&] { return host_.inCalls.load() > after + 10; }));
}

TEST_F(AsioJackTest, EightChannelsAt44100)
{
    ASSERT_TRUE(StartServer(44100, 256, 8));
    int rate = 0;
    Run(8, 48000, &rate);
    EXPECT_EQ(44100, rate);  // the server's rate is kept
    const asio::AsioOpenState s = asio::AsioOpenStateNow();
    EXPECT_EQ(8, s.inputBuffers);
    EXPECT_EQ(8, s.outputBuffers);
    ExpectValuesBothWays(8);
}

class AsioJackPeriod : public AsioJackTest, public testing::WithParamInterface<int> {};

TEST_P(AsioJackPeriod, RunsAtTheServersBufferSize)
{
    // 8192 frames of 8 channels do not fit the interleave buffer at once: converted in parts.
    const int channels = GetParam() > 4096 ? 8 : 2;
    ASSERT_TRUE(StartServer(48000, GetParam(), channels));
    int rate = 0;
    Run(channels, 48000, &rate);
    EXPECT_EQ(GetParam(), AsioBufferFrames());
    ExpectValuesBothWays(channels);
}

INSTANTIATE_TEST_SUITE_P(Table, AsioJackPeriod, testing::Values(16, 8192));

TEST_F(AsioJackTest, AServerThatIsGoneIsNotListedAndDoesNotOpen)
{
    ASSERT_TRUE(StartServer(48000, 256, 2));
    std::atomic<int> resets{0};
    SetAsioResetHandler([](void* u) { static_cast<std::atomic<int>*>(u)->fetch_add(1); }, &resets);
    int rate = 0;
    Run(2, 48000, &rate);
    ASSERT_TRUE(WaitUntil([&] { return host_.inCalls.load() > 20; }));
    probe_.Close();
    ASSERT_TRUE(jack_.Kill());
    ASSERT_TRUE(WaitUntil([&] { return resets.load() > 0; }));
    EXPECT_EQ(1, resets.load());
    EXPECT_TRUE(AsioLastError().startsWith(QStringLiteral("The JACK server stopped (")))
        << AsioLastError().toStdString();
    // No callback after the reset request; stop works.
    const long calls = host_.inCalls.load();
    AsioStop();
    EXPECT_EQ(calls, host_.inCalls.load());
    SetAsioResetHandler(nullptr, nullptr);
    EXPECT_TRUE(ListAsioDriverNames().isEmpty());
    EXPECT_EQ(
        2,
        ::AsioOpen(
            QString::fromLatin1(kDriver), Choice("capture_", 2), Choice("playback_", 2), 48000));
}

}  // namespace

}  // namespace asio_jack_e2e_test
