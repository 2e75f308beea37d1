// The WASAPI back-end over the real ALSA layer, with PCMs from a private ALSA configuration: the
// scratch home's .asoundrc defines file PCMs over "null" with description hints. No sound card
// is needed. These PCMs are not paced: capture reads as fast as it can, and past the end of its
// input file the data is undefined, so only the file's length is compared.
#include <gtest/gtest.h>
#include <mutex>

#include <QAudioFormat>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include "backends/audiobackend.h"
#include "backends/wasapi/layerwasapi.h"
#include "scratch_home.h"

namespace alsawasapi_e2e_test {

namespace {

QString Home()
{
    return ScratchRoot() + QStringLiteral("/home");
}

QString Path(const char* name)
{
    return Home() + QLatin1Char('/') + QLatin1String(name);
}

void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(data.size(), f.write(data));
}

QByteArray LongDescription()
{
    return QByteArray(10 * 1024, 'x');
}

QByteArray AsoundRc()
{
    const QByteArray home = Home().toUtf8();
    QByteArray rc;
    rc += "pcm.testspk {\n type file\n slave.pcm \"null\"\n file \"" + home +
          "/out.raw\"\n format \"raw\"\n hint { show on description \"Test Speakers\" }\n}\n";
    rc += "pcm.testmic {\n type file\n slave.pcm \"null\"\n file \"" + home +
          "/mic-copy.raw\"\n infile \"" + home +
          "/in.raw\"\n format \"raw\"\n hint { show on description \"Test Microphone\" }\n}\n";
    rc += "pcm.testhtml {\n type file\n slave.pcm \"null\"\n file \"" + home +
          "/html.raw\"\n format \"raw\"\n hint { show on description \"<b>Html</b> & co\" }\n}\n";
    rc += "pcm.testlong {\n type file\n slave.pcm \"null\"\n file \"" + home +
          "/long.raw\"\n format \"raw\"\n hint { show on description \"" + LongDescription() +
          "\" }\n}\n";
    rc += "pcm.!default {\n type asym\n playback.pcm \"testspk\"\n capture.pcm \"testmic\"\n"
          " hint { show on description \"Test Default\" }\n}\n";
    return rc;
}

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

struct Host {
    std::mutex m;
    QByteArray input;
    QByteArray produced;
    uint8_t next = 1;
    AudioHandover table{&Host::In, &Host::Out, this};
    static int In(void* u, const char* d, int n, int64_t)
    {
        auto* h = static_cast<Host*>(u);
        std::lock_guard<std::mutex> l(h->m);
        h->input.append(d, n);
        return n;
    }
    static int Out(void* u, char* d, int n)
    {
        auto* h = static_cast<Host*>(u);
        std::lock_guard<std::mutex> l(h->m);
        for (int i = 0; i < n; ++i)
            d[i] = static_cast<char>(h->next++ * 7);
        h->produced.append(d, n);
        return n;
    }
    int InputBytes()
    {
        std::lock_guard<std::mutex> l(m);
        return input.size();
    }
};

class AlsaWasapiTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WriteFile(Path(".asoundrc"), AsoundRc());
        QByteArray in(48000 * 4 / 2, 0);  // 0.5 s of 16-bit stereo
        for (int i = 0; i < in.size(); ++i)
            in[i] = static_cast<char>((i * 31 + i / 256) & 0xFF);
        WriteFile(Path("in.raw"), in);
    }
    void SetUp() override { InstallAudioHandoverHook(&host_.table); }
    void TearDown() override { InstallAudioHandoverHook(nullptr); }

    Host host_;
    QAudioFormat in_ = Pcm16(), out_ = Pcm16();
};

QStringList Names(const QList<WasapiDevice>& list)
{
    QStringList names;
    for (const WasapiDevice& d : list)
        names.append(d.name);
    return names;
}

TEST_F(AlsaWasapiTest, HintedPcmsAreEndpointsAndHelpersAreNot)
{
    LayerWasapi w(coreaudio::CreateAlsaEnumerator());
    w.getDeviceInfo();
    ASSERT_TRUE(w.errorText.isEmpty()) << w.errorText.toStdString();
    const QStringList render = Names(w.renderDevices), capture = Names(w.captureDevices);
    for (const char* name : {"Test Speakers", "<b>Html</b> & co", "Test Default"})
        EXPECT_TRUE(render.contains(QLatin1String(name)))
            << name << render.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(render.contains(QString::fromLatin1(LongDescription())));
    EXPECT_TRUE(capture.contains(QStringLiteral("Test Microphone")));
    EXPECT_TRUE(capture.contains(QStringLiteral("Test Default")));
    // Helper PCMs are never listed.
    for (const QString& n : render + capture)
        for (const char* helper : {"Discard", "Rate Converter", "upmix", "downmix", "Speex"})
            EXPECT_FALSE(n.contains(QLatin1String(helper), Qt::CaseInsensitive)) << n.toStdString();
    for (const WasapiDevice& d : w.renderDevices)
        EXPECT_EQ(d.name == QLatin1String("Test Default"), d.isDefaultRender)
            << d.name.toStdString();
    // Order: configuration order.
    EXPECT_LT(render.indexOf(QStringLiteral("Test Speakers")),
              render.indexOf(QStringLiteral("<b>Html</b> & co")));
}

TEST_F(AlsaWasapiTest, DataArrivesBitExactBothWays)
{
    QFile::remove(Path("out.raw"));
    const QByteArray in = [] {
        QFile f(Path("in.raw"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        LayerWasapi w(coreaudio::CreateAlsaEnumerator());
        w.getDeviceInfo();
        w.SetFormats(&in_, &out_);
        ASSERT_TRUE(w.InitDevices(
            QStringLiteral("Test Microphone"), QStringLiteral("Test Speakers"), 20, true))
            << w.errorText.toStdString();
        const uint32_t primed = w.renderBufferFrames * 4;
        ASSERT_TRUE(w.StartWasapi()) << w.errorText.toStdString();
        for (int i = 0; i < 3000 && host_.InputBytes() < in.size(); ++i)
            QThread::msleep(1);
        w.stopThread();
        w.releaseClients();
        ASSERT_GE(host_.input.size(), in.size());
        EXPECT_EQ(in, host_.input.left(in.size()));
        QFile f(Path("out.raw"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray out = f.readAll();
        // One buffer of silence first, then exactly what the hand-over produced.
        ASSERT_GE(out.size(), static_cast<int>(primed) + 4);
        EXPECT_EQ(QByteArray(static_cast<int>(primed), 0), out.left(static_cast<int>(primed)));
        const QByteArray played = out.mid(static_cast<int>(primed));
        ASSERT_LE(played.size(), host_.produced.size());
        EXPECT_EQ(host_.produced.left(played.size()), played);
    }
}

TEST_F(AlsaWasapiTest, ManyStartStopCyclesEndCleanly)
{
    LayerWasapi w(coreaudio::CreateAlsaEnumerator());
    w.getDeviceInfo();
    w.SetFormats(&in_, &out_);
    for (int i = 0; i < 200; ++i) {
        const bool exclusive = (i % 2) == 0;
        ASSERT_TRUE(w.InitDevices(
            QStringLiteral("System default"), QStringLiteral("Test Speakers"), 10, exclusive))
            << i << w.errorText.toStdString();
        ASSERT_TRUE(w.StartWasapi()) << i;
        w.stopThread();
        w.releaseClients();
        ASSERT_TRUE(w.errorText.isEmpty()) << i << w.errorText.toStdString();
    }
}

TEST_F(AlsaWasapiTest, BrokenConfigurationGivesAnEmptyListOrAText)
{
    const QString rc = Path(".asoundrc");
    WriteFile(rc, "pcm.broken { type file slave.pcm \"null\" \n  hint { description \"x\" \n");
    {
        LayerWasapi w(coreaudio::CreateAlsaEnumerator());
        w.getDeviceInfo();
        EXPECT_TRUE(w.captureDevices.isEmpty() || !w.errorText.isEmpty());
        EXPECT_FALSE(Names(w.renderDevices).contains(QStringLiteral("x")));
    }
    WriteFile(rc, AsoundRc());
}

}  // namespace

}  // namespace alsawasapi_e2e_test
