// Quiet device probes against a private ALSA configuration whose two PCMs complain when opened:
// a jack PCM whose server does not run (libjack's errors) and an oss PCM on a missing device
// (ALSA's own). The program's probes (Qt's listing, the ALSA enumerator, the JACK driver list,
// the watcher's snapshot) print nothing on stderr; the same errors of another thread, and of
// this one after its probe ended, still reach stderr.
#include <algorithm>
#include <alsa/asoundlib.h>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "audiodevice.h"
#include "backends/asio/asiodriver.h"
#include "backends/quietprobe.h"
#include "backends/wasapi/corelayer.h"
#include "devicenotify/audiodevicenotifications.h"
#include "scoped_env.h"

namespace quietprobe_test {

namespace {

const char kLoudConfig[] = R"(pcm.loudjack {
    type jack
    playback_ports { 0 nosuch:port }
    capture_ports { 0 nosuch:port }
    hint { show on description "Loud JACK" }
}
pcm.loudoss {
    type oss
    device "/dev/orvacast-no-dsp"
    hint { show on description "Loud OSS" }
}
)";

// What the process writes on file descriptor 2 while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), 2);
    }
    ~StderrCapture() { Stop(); }
    std::string Stop()
    {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
            std::rewind(file_);
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0)
                text_.append(buf, n);
            std::fclose(file_);
        }
        return text_;
    }

private:
    int saved_ = -1;
    FILE* file_ = nullptr;
    std::string text_;
};

class QuietProbes : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QFile f(dir_.filePath(QStringLiteral("asound.conf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(qint64(sizeof kLoudConfig - 1), f.write(kLoudConfig, sizeof kLoudConfig - 1));
        f.close();
        config_ = std::make_unique<ScopedEnv>(
            "ALSA_CONFIG_PATH", dir_.filePath(QStringLiteral("asound.conf")).toLocal8Bit());
    }

    QTemporaryDir dir_;
    std::unique_ptr<ScopedEnv> config_;
    // A server name nobody runs, for libjack's default.
    ScopedEnv server_{"JACK_DEFAULT_SERVER", ("orvacast-none-" + std::to_string(getpid())).c_str()};
};

// Opens both loud PCMs, as a probe that does not hold a QuietProbe would.
void OpenLoudPcms()
{
    for (const char* name : {"loudjack", "loudoss"}) {
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) >= 0)
            snd_pcm_close(pcm);
    }
}

TEST_F(QuietProbes, TheProgramsProbesPrintNothing)
{
    StderrCapture capture;
    const QList<OrvaAudioDevice> in = ListQtAudioDevices(0), out = ListQtAudioDevices(1);
    for (coreaudio::DataFlow flow : {coreaudio::DataFlow::kRender, coreaudio::DataFlow::kCapture}) {
        std::unique_ptr<coreaudio::DeviceEnumerator> e = coreaudio::CreateAlsaEnumerator();
        std::unique_ptr<coreaudio::EndpointCollection> list;
        e->EnumAudioEndpoints(flow, &list);
        std::unique_ptr<coreaudio::Endpoint> def;
        e->GetDefaultAudioEndpoint(flow, &def);
    }
    const std::vector<std::string> drivers = asio::PresentAsioDrivers(32);
    DeviceSnapshot snapshot;
    AudioDeviceNotifications::AlsaSnapshot(&snapshot);
    EXPECT_EQ("", capture.Stop());
    // The configuration was the loud one: Qt lists the jack PCM, and so do the watcher's name
    // hints, both of them.
    EXPECT_NE(std::find(snapshot.render.begin(), snapshot.render.end(), "Loud JACK"),
              snapshot.render.end());
    EXPECT_NE(std::find(snapshot.render.begin(), snapshot.render.end(), "Loud OSS"),
              snapshot.render.end());
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const OrvaAudioDevice& d) {
        return d.name == QLatin1String("loudjack");
    }));
    EXPECT_TRUE(drivers.empty());
}

TEST_F(QuietProbes, OnlyTheProbingThreadIsSilencedAndOnlyWhileItProbes)
{
    StderrCapture capture;
    std::string otherThread;
    {
        const QuietProbe quiet;
        OpenLoudPcms();  // silenced
        std::thread([] { OpenLoudPcms(); }).join();
        {
            const QuietProbe nested;
        }
        OpenLoudPcms();  // the outer probe still holds
    }
    const std::string whileProbing = capture.Stop();
    StderrCapture after;
    OpenLoudPcms();
    const std::string afterProbe = after.Stop();
    for (const std::string* text : {&whileProbing, &afterProbe}) {
        // From the other thread, and after the probe: ALSA's own and libjack's errors.
        EXPECT_NE(text->find("ALSA lib"), std::string::npos) << *text;
        EXPECT_NE(text->find("/dev/orvacast-no-dsp"), std::string::npos) << *text;
        EXPECT_NE(text->find("jack server is not running"), std::string::npos) << *text;
    }
}

}  // namespace

}  // namespace quietprobe_test
