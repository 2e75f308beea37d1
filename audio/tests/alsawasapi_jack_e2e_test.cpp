// The WASAPI back-end over ALSA's JACK plug-in, against a jackd with the dummy driver that each
// test starts as its own child under a server name of the test pool. The scratch home's .asoundrc defines
// the float-only "type jack" PCM and an integer PCM over it ("type lfloat").
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAudioFormat>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "backends/audiobackend.h"
#include "backends/wasapi/layerwasapi.h"
#include "jack_support.h"
#include "peer_runner.h"
#include "scratch_home.h"

namespace alsawasapi_jack_e2e_test {

namespace {

const char kAsoundRc[] =
    "pcm.testjack {\n type jack\n"
    " playback_ports { 0 system:playback_1 1 system:playback_2 }\n"
    " capture_ports { 0 system:capture_1 1 system:capture_2 }\n"
    " hint { show on description \"Test JACK\" }\n}\n"
    "pcm.testjackint {\n type lfloat\n slave { pcm \"testjack\" format FLOAT_LE }\n"
    " hint { show on description \"Test JACK Integer\" }\n}\n";

QAudioFormat Pcm16()
{
    QAudioFormat f;
    f.setCodec(QStringLiteral("audio/pcm"));
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setSampleType(QAudioFormat::SignedInt);
    f.setSampleSize(16);
    f.setSampleRate(48000);
    f.setChannelCount(2);
    return f;
}

struct Counter {
    std::atomic<long> in{0};
    AudioHandover table{&Counter::In, &Counter::Out, this};
    static int In(void* u, const char*, int n, int64_t)
    {
        static_cast<Counter*>(u)->in.fetch_add(n);
        return n;
    }
    static int Out(void*, char* d, int n)
    {
        for (int i = 0; i < n; ++i)
            d[i] = 0;
        return n;
    }
};

template <typename F> bool WaitFor(F done, int steps = 60000)
{
    for (int i = 0; i < steps && !done(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

class JackWasapiTest : public testing::Test {
protected:
    void SetUp() override
    {
        QFile rc(ScratchRoot() + QStringLiteral("/home/.asoundrc"));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        rc.write(kAsoundRc);
        rc.close();
        ASSERT_TRUE(jack_.Start(48000, 256, 2));
        setenv("JACK_DEFAULT_SERVER", jack_.name().c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        InstallAudioHandoverHook(&counter_.table);
    }
    void TearDown() override
    {
        InstallAudioHandoverHook(nullptr);
        EXPECT_TRUE(jack_.Stop());
    }

    JackServer jack_;
    Counter counter_;
    QAudioFormat in_ = Pcm16(), out_ = Pcm16();
};

const WasapiDevice* Find(const QList<WasapiDevice>& list, const char* name)
{
    for (const WasapiDevice& d : list)
        if (d.name == QLatin1String(name))
            return &d;
    return nullptr;
}

TEST_F(JackWasapiTest, ProbeSettlesOnTheIntegerPcmAndTheFloatPcmFails)
{
    LayerWasapi w(coreaudio::CreateAlsaEnumerator());
    w.getDeviceInfo();
    ASSERT_TRUE(w.errorText.isEmpty()) << w.errorText.toStdString();
    for (const QList<WasapiDevice>* list : {&w.captureDevices, &w.renderDevices}) {
        const WasapiDevice* d = Find(*list, "Test JACK Integer");
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(2, d->exclusiveFormat.Format.nChannels);
        EXPECT_EQ(48000u, d->exclusiveFormat.Format.nSamplesPerSec);
        EXPECT_EQ(32, d->exclusiveFormat.Format.wBitsPerSample);
        EXPECT_EQ(32, d->exclusiveFormat.wValidBitsPerSample);
        EXPECT_EQ(2, d->mixChannels);
        EXPECT_EQ(48000, d->mixRate);
    }
    w.SetFormats(&in_, &out_);
    EXPECT_FALSE(w.InitDevices(QStringLiteral("Test JACK"), QStringLiteral("Test JACK"), 20, true));
    EXPECT_EQ(QStringLiteral("Wasapi::initCaptureDevice: Format unsupported (-2004287480)"),
              w.errorText);
    // Shared mode converts.
    EXPECT_TRUE(w.InitDevices(QStringLiteral("Test JACK"), QStringLiteral("Test JACK"), 20, false))
        << w.errorText.toStdString();
}

TEST_F(JackWasapiTest, StreamIsPacedAndStartStopCyclesEndCleanly)
{
    LayerWasapi w(coreaudio::CreateAlsaEnumerator());
    w.getDeviceInfo();
    w.SetFormats(&in_, &out_);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(w.InitDevices(QStringLiteral("Test JACK Integer"),
                                  QStringLiteral("Test JACK Integer"),
                                  10,
                                  (i % 2) == 0))
            << i << w.errorText.toStdString();
        ASSERT_TRUE(w.StartWasapi()) << i;
        w.stopThread();
        w.releaseClients();
        ASSERT_TRUE(w.errorText.isEmpty()) << i << w.errorText.toStdString();
    }
    // Paced by the JACK graph: 0.5 s of audio does not arrive in much less than 0.5 s.
    ASSERT_TRUE(w.InitDevices(
        QStringLiteral("Test JACK Integer"), QStringLiteral("Test JACK Integer"), 10, true));
    ASSERT_TRUE(w.StartWasapi());
    QElapsedTimer t;
    t.start();
    const long halfSecond = 48000 / 2 * 4;
    ASSERT_TRUE(WaitFor([&] { return counter_.in.load() >= halfSecond; }));
    const qint64 elapsed = t.elapsed();
    w.stopThread();
    EXPECT_GE(elapsed, 400);
}

TEST_F(JackWasapiTest, KilledServerEndsTheThreadAsALostDevice)
{
    LayerWasapi w(coreaudio::CreateAlsaEnumerator());
    w.getDeviceInfo();
    w.SetFormats(&in_, &out_);
    QString seen;
    QObject::connect(&w, &Wasapi::finished, &w, [&] { seen = w.errorText; });
    ASSERT_TRUE(w.InitDevices(
        QStringLiteral("Test JACK Integer"), QStringLiteral("Test JACK Integer"), 20, true))
        << w.errorText.toStdString();
    ASSERT_TRUE(w.StartWasapi());
    ASSERT_TRUE(WaitFor([&] { return counter_.in.load() > 48000; }));
    ASSERT_TRUE(jack_.Kill());
    // Two 3000 ms waits, then the thread ends.
    ASSERT_TRUE(WaitFor([&] { return !seen.isEmpty(); }, 120000));
    EXPECT_EQ(QStringLiteral("Wasapi::run: Capture device lost"), seen);
    QElapsedTimer t;
    t.start();
    w.stopThread();
    w.releaseClients();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(w.InitDevices(
        QStringLiteral("Test JACK Integer"), QStringLiteral("Test JACK Integer"), 20, true));
    EXPECT_TRUE(w.errorText.startsWith(QStringLiteral("Wasapi::initCaptureDevice: ")))
        << w.errorText.toStdString();
    EXPECT_FALSE(w.StartWasapi());
}

}  // namespace

}  // namespace alsawasapi_jack_e2e_test
