// CLiveLib's audio members: the formats a choice and a profile give (run on the test device,
// which takes Qt audio's place), the fall-back of a vanished device, open and close, Qt audio
// without a sound server, and the ASIO and WASAPI branches over fake layers.
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

#include <QAudioInput>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSignalSpy>

#include "appcore.h"
#include "audioformats.h"
#include "backends/audiobackend.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "fake_backends.h"
#include "windowhelpers.h"

namespace clivelib_audio_test {

namespace {

StationProfile ProfileAt(int32_t rate)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = rate;
    p.bitrate = 64000;
    p.frames = 1;
    return p;
}

OrvaAudioDevice DeviceWithChannels(const char* name, int channels)
{
    OrvaAudioDevice d;
    d.name = QString::fromUtf8(name);
    for (int i = 0; i < channels; ++i)
        d.channels.append(AudioChannel{i, QString::number(i + 1)});
    return d;
}

class AudioChoiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        lib_ = std::make_unique<CLiveLib>();
        config_.stepped = true;
    }
    void TearDown() override
    {
        lib_.reset();
        SetAsioHostLayer(nullptr);
        SetWasapiFactory(nullptr);
    }
    void UseTestDevice() { lib_->UseTestAudio(&config_); }

    ScopedSettingsStore store_;
    std::unique_ptr<CLiveLib> lib_;
    NullAudioConfig config_;
};

// --- formats ---

struct FormatCase {
    const char* name;
    int32_t profileRate;
    int deviceChannels;  // of the test device; 0 takes what is asked
    int deviceBits;
    int monoInput;      // chosen
    int outputsChosen;  // channels of the output choice
    int32_t rate;       // both device rates
    int sampleBits;     // both sample sizes
    int inputChannels;
    int outputChannels;
    int monoInputAfter;
    int inputFoldAfter;  // -1: unchanged
    int inputBufferBytes;
    int outputBufferBytes;
};

class AudioFormats : public AudioChoiceTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(AudioFormats, FollowTheProfileAndTheDevice)
{
    const FormatCase& c = GetParam();
    config_.channels = c.deviceChannels;
    config_.sampleBits = c.deviceBits;
    UseTestDevice();
    const StationProfile p = ProfileAt(c.profileRate);
    lib_->NewProfile(&p);
    const int32_t foldBefore = lib_->config.inputFold;
    lib_->NewAudioIO(QStringLiteral("Standard Windows"),
                     OrvaAudioDevice(true),
                     DeviceWithChannels("Out", c.outputsChosen),
                     c.monoInput,
                     0,
                     -10);
    EXPECT_EQ(c.rate, lib_->config.inputRate);
    EXPECT_EQ(c.rate, lib_->config.outputRate);
    EXPECT_EQ(c.sampleBits, lib_->inputSampleSize);
    EXPECT_EQ(c.sampleBits, lib_->outputSampleSize);
    EXPECT_EQ(c.inputChannels, lib_->inputChannels);
    EXPECT_EQ(c.outputChannels, lib_->config.outputChannels);
    EXPECT_EQ(c.monoInputAfter, lib_->monoInput);
    EXPECT_EQ(c.inputFoldAfter < 0 ? foldBefore : c.inputFoldAfter, lib_->config.inputFold);
    // The formats handed to the streams agree with the members.
    const QAudioFormat& in = lib_->inputFormat;
    EXPECT_EQ(QAudioFormat::SignedInt, in.sampleType());
    EXPECT_EQ(QAudioFormat::LittleEndian, in.byteOrder());
    EXPECT_EQ(QStringLiteral("audio/pcm"), in.codec());
    EXPECT_EQ(c.rate, in.sampleRate());
    EXPECT_EQ(c.inputChannels, in.channelCount());
    EXPECT_EQ(c.outputChannels, lib_->outputFormat.channelCount());
    EXPECT_EQ(c.inputBufferBytes, QtInputBufferBytes(in));
    EXPECT_EQ(c.outputBufferBytes, QtOutputBufferBytes(lib_->outputFormat, c.rate));
}

// Buffers: input bytes x channels x 10 ms of frames; output bytes x channels x 5 x 1024, doubled
// above 48 kHz.
const FormatCase kFormatCases[] = {
    {"rate_32000_runs_at_48000", 32000, 0, 0, 0, 2, 48000, 32, 2, 2, 0, -1, 3840, 40960},
    {"rate_44100_kept", 44100, 0, 0, 0, 2, 44100, 32, 2, 2, 0, -1, 3528, 40960},
    {"rate_96000_doubles_output", 96000, 0, 0, 0, 2, 96000, 32, 2, 2, 0, -1, 7680, 81920},
    {"mono_only_device", 48000, 1, 0, 0, 2, 48000, 32, 1, 1, 1, 1, 1920, 20480},
    {"mono_only_keeps_chosen_mode", 48000, 1, 0, 2, 2, 48000, 32, 1, 1, 2, -1, 1920, 20480},
    {"sixteen_bit_device", 48000, 0, 16, 0, 2, 48000, 16, 2, 2, 0, -1, 1920, 20480},
    {"no_output_channel_chosen", 48000, 0, 0, 0, 0, 48000, 32, 2, 1, 0, -1, 3840, 20480},
    {"nine_output_channels", 48000, 0, 0, 0, 9, 48000, 32, 2, 8, 0, -1, 3840, 163840},
};
INSTANTIATE_TEST_SUITE_P(Table, AudioFormats, testing::ValuesIn(kFormatCases), [](const auto& i) {
    return std::string(i.param.name);
});

// A stored device that is gone keeps its name and starts no audio: playing to another device
// would leave the user unaware that the chosen one is missing.
TEST_F(AudioChoiceTest, VanishedDeviceStartsNoAudio)
{
    OrvaAudioDevice gone = DeviceWithChannels("USB headset (unplugged)", 1);
    lib_->NewAudioIO(QStringLiteral("Standard Windows"), gone, gone, 0, 0, -10);
    EXPECT_EQ(QStringLiteral("USB headset (unplugged)"), lib_->input.name);
    EXPECT_TRUE(lib_->input.info.isNull());
    EXPECT_EQ(QStringLiteral("USB headset (unplugged)"), lib_->output.name);
    EXPECT_TRUE(lib_->output.info.isNull());
    EXPECT_EQ(QStringLiteral("Off"), lib_->asioDriver);
    QString error;
    EXPECT_FALSE(lib_->StartAudioIO(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Can not start audio I/O.")));
    EXPECT_TRUE(error.contains(QStringLiteral("Output: USB headset (unplugged)")))
        << error.toStdString();
    EXPECT_FALSE(audioRunning.load());
    EXPECT_EQ(nullptr, lib_->audioOutput);
}

// --- open and close on the test device ---

struct Collector {
    QByteArray input;
    AudioHandover table{&Input, nullptr, this};
    static int Input(void* user, const char* data, int bytes, int64_t)
    {
        static_cast<Collector*>(user)->input.append(data, bytes);
        return bytes;
    }
};

TEST_F(AudioChoiceTest, OpenWhileRunningChangesNothing)
{
    UseTestDevice();
    lib_->NewAudioIO(QStringLiteral("Standard Windows"),
                     OrvaAudioDevice(true),
                     OrvaAudioDevice(true),
                     0,
                     0,
                     -10);
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    EXPECT_TRUE(audioRunning.load());
    NullAudioDevice* device = lib_->TestAudioDevice();
    ASSERT_NE(nullptr, device);
    EXPECT_NE(0, lib_->audioStartTime);
    EXPECT_EQ(0, lib_->OpenAudioBackend());
    EXPECT_EQ(device, lib_->TestAudioDevice());

    // A new choice while running waits for the next open.
    const StationProfile p = ProfileAt(44100);
    lib_->NewProfile(&p);
    EXPECT_EQ(48000, lib_->inputFormat.sampleRate());

    // The device hands 10 ms blocks of 32-bit stereo at 48 kHz.
    Collector collector;
    InstallAudioHandoverHook(&collector.table);
    device->Step(3);
    InstallAudioHandoverHook(nullptr);
    EXPECT_EQ(3 * 480 * 8, collector.input.size());

    EXPECT_EQ(0, lib_->CloseAudioBackend());
    EXPECT_FALSE(audioRunning.load());
    EXPECT_EQ(nullptr, lib_->TestAudioDevice());
    lib_->SetupAudioFormats();
    EXPECT_EQ(44100, lib_->inputFormat.sampleRate());
}

TEST_F(AudioChoiceTest, ThreadedTestDeviceStopsWithTheHost)
{
    config_.stepped = false;
    UseTestDevice();
    lib_->NewAudioIO(
        QStringLiteral("Off"), OrvaAudioDevice(true), OrvaAudioDevice(true), 0, 0, -10);
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    ASSERT_NE(nullptr, lib_->TestAudioDevice());
    // The device thread calls into CLiveLib until teardown joins it.
    lib_.reset();
    EXPECT_FALSE(audioRunning.load());
}

// Without a sound server Qt's default devices are null; the streams fail to open. audioRunning
// stays set until the caller closes again.
TEST_F(AudioChoiceTest, QtOpenWithoutSoundServerFailsCleanly)
{
    ASSERT_TRUE(QAudioDeviceInfo::defaultInputDevice().isNull())
        << "expects no reachable sound server (PULSE_SERVER points nowhere in this test)";
    lib_->NewAudioIO(QStringLiteral("Standard Windows"),
                     OrvaAudioDevice(true),
                     OrvaAudioDevice(true),
                     0,
                     0,
                     -10);
    EXPECT_TRUE(lib_->input.info.isNull());
    QSignalSpy lost(lib_.get(), &CLiveLib::OnAudioError);
    EXPECT_EQ(1, lib_->OpenAudioBackend());
    QCoreApplication::processEvents();
    EXPECT_TRUE(lost.isEmpty());  // a stream that never opened lost no device
    EXPECT_TRUE(audioRunning.load());
    EXPECT_EQ(0, lib_->CloseAudioBackend());
    EXPECT_FALSE(audioRunning.load());
    EXPECT_EQ(nullptr, lib_->audioInput);

    QString error;
    EXPECT_FALSE(lib_->StartAudioIO(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Can not start audio I/O.\n")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("Input: System default\nOutput: System default")));
    EXPECT_FALSE(audioRunning.load());
    EXPECT_EQ(nullptr, lib_->audioOutput);
}

// --- ASIO over a fake driver layer ---

TEST_F(AudioChoiceTest, AsioChoiceTakesChannelsAndFollowsTheDriverRate)
{
    FakeAsio::Reset();
    SetAsioHostLayer(&FakeAsio::layer);
    lib_->NewAudioIO(QStringLiteral("ASIO"),
                     DeviceWithChannels("Fake ASIO", 2),
                     DeviceWithChannels("Fake ASIO", 4),
                     0,
                     0,
                     -10);
    EXPECT_EQ(QStringLiteral("Fake ASIO"), lib_->asioDriver);
    EXPECT_EQ(2, lib_->inputChannels);
    EXPECT_EQ(4, lib_->config.outputChannels);
    EXPECT_EQ(32, lib_->inputSampleSize);

    // The driver runs at 44100 and fails to start: unloaded again, not running.
    FakeAsio::openRate = 44100;
    FakeAsio::startOk = false;
    EXPECT_EQ(1, lib_->OpenAudioBackend());
    EXPECT_FALSE(audioRunning.load());
    EXPECT_EQ(1, FakeAsio::closes);
    EXPECT_EQ(44100, lib_->config.inputRate);
    EXPECT_EQ(44100, lib_->config.outputRate);
    EXPECT_EQ(256 * 2000 / 44100, lib_->config.blockMs);

    FakeAsio::startOk = true;
    EXPECT_EQ(0, lib_->OpenAudioBackend());
    EXPECT_TRUE(audioRunning.load());
    lib_->CloseAudioBackend();
    EXPECT_EQ(1, FakeAsio::stops);

    // A driver that does not load.
    FakeAsio::openRate = 0;
    const int starts = FakeAsio::starts;
    EXPECT_EQ(1, lib_->OpenAudioBackend());
    EXPECT_EQ(starts, FakeAsio::starts);
}

TEST_F(AudioChoiceTest, EmptyDriverStringListsAsioDrivers)
{
    FakeAsio::Reset();
    FakeAsio::names = QStringList{"Fake ASIO", "JACK"};
    SetAsioHostLayer(&FakeAsio::layer);
    EXPECT_EQ((QStringList{"Fake ASIO", "JACK"}), lib_->GetAsioDrivers());
    const QList<OrvaAudioDevice> list = lib_->GetAudioDevices(0, QString(), QString());
    ASSERT_EQ(2, list.size());
    EXPECT_EQ(QStringLiteral("JACK"), list[1].name);
    // For selection the empty string is Qt audio.
    lib_->NewAudioIO(QString(), OrvaAudioDevice(true), OrvaAudioDevice(true), 0, 0, -10);
    EXPECT_EQ(QStringLiteral("Off"), lib_->asioDriver);
    EXPECT_EQ(QStringLiteral("System default"),
              lib_->GetAudioDevices(0, "Off", QString()).last().name);
}

// --- WASAPI over a fake layer ---

TEST_F(AudioChoiceTest, WasapiWithoutLayerListsNothingAndFailsToOpen)
{
    SetWasapiFactory(nullptr);
    EXPECT_TRUE(
        lib_->GetAudioDevices(1, QStringLiteral("Wasapi Shared Mode"), QString()).isEmpty());
    lib_->NewAudioIO(QStringLiteral("Wasapi Shared Mode"),
                     OrvaAudioDevice(true),
                     OrvaAudioDevice(true),
                     0,
                     0,
                     -10);
    EXPECT_FALSE(lib_->CreateWasapi(false));
    EXPECT_EQ(1, lib_->OpenAudioBackend());
    EXPECT_FALSE(audioRunning.load());
}

TEST_F(AudioChoiceTest, WasapiChoiceReadsTheFormatsBack)
{
    SetWasapiFactory(&FakeWasapi::Make);
    const QList<OrvaAudioDevice> outputs =
        lib_->GetAudioDevices(1, QStringLiteral("Wasapi Shared Mode"), QString());
    ASSERT_EQ(2, outputs.size());
    EXPECT_EQ(QStringLiteral("System default"), outputs[1].name);
    FakeWasapi* fake = FakeWasapi::last;
    EXPECT_EQ(1, fake->deviceInfoCalls);

    fake->initChannels = 1;
    fake->initRate = 44100;
    lib_->NewAudioIO(QStringLiteral("Wasapi Exclusive Mode"),
                     DeviceWithChannels("Mic", 1),
                     DeviceWithChannels("Speakers", 2),
                     0,
                     0,
                     20);
    EXPECT_TRUE(fake->lastExclusive);
    EXPECT_EQ(1, fake->releaseCalls);
    EXPECT_EQ(1, lib_->inputChannels);
    EXPECT_EQ(1, lib_->monoInput);
    EXPECT_EQ(1, lib_->config.inputFold);
    EXPECT_EQ(44100, lib_->config.inputRate);
    EXPECT_EQ(1, lib_->config.outputChannels);

    EXPECT_EQ(0, lib_->OpenAudioBackend());
    EXPECT_TRUE(audioRunning.load());
    lib_->CloseAudioBackend();
    EXPECT_EQ(1, fake->stopCalls);

    fake->startOk = false;
    EXPECT_EQ(1, lib_->OpenAudioBackend());
    EXPECT_FALSE(audioRunning.load());

    // Kept while nothing asks for a new one; rebuilt when forced or asked for by the dialog.
    const int made = FakeWasapi::made;
    EXPECT_TRUE(lib_->CreateWasapi(false));
    EXPECT_EQ(made, FakeWasapi::made);
    EXPECT_TRUE(lib_->CreateWasapi(true));
    EXPECT_EQ(made + 1, FakeWasapi::made);
    lib_->wasapiRecreate = true;
    EXPECT_TRUE(lib_->CreateWasapi(false));
    EXPECT_EQ(made + 2, FakeWasapi::made);
    EXPECT_FALSE(lib_->wasapiRecreate);
}

TEST_F(AudioChoiceTest, WasapiKeepsARunningObjectUntilAudioStops)
{
    SetWasapiFactory(&FakeWasapi::Make);
    lib_->NewAudioIO(QStringLiteral("Wasapi Shared Mode"),
                     DeviceWithChannels("Mic", 1),
                     DeviceWithChannels("Speakers", 2),
                     0,
                     0,
                     20);
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    FakeWasapi* running = FakeWasapi::last;
    const int made = FakeWasapi::made;
    // The audio dialog asks for a new object during the call: the call's object stays.
    EXPECT_TRUE(lib_->CreateWasapi(true));
    EXPECT_EQ(made, FakeWasapi::made);
    EXPECT_EQ(0, running->stopCalls);
    EXPECT_TRUE(lib_->wasapiRecreate);
    lib_->CloseAudioBackend();
    EXPECT_TRUE(lib_->CreateWasapi(false));
    EXPECT_EQ(made + 1, FakeWasapi::made);
    EXPECT_FALSE(lib_->wasapiRecreate);
}

TEST_F(AudioChoiceTest, AudioErrorBoxShowsEveryTextLiterally)
{
    SetWasapiFactory(&FakeWasapi::Make);
    lib_->NewAudioIO(QStringLiteral("Wasapi Shared Mode"),
                     DeviceWithChannels("<i>Mic</i>", 1),
                     DeviceWithChannels("A & B", 2),
                     0,
                     0,
                     20);
    ASSERT_TRUE(lib_->CreateWasapi(false));
    QString title, text;
    int boxes = 0;
    SetMessageBoxHook([&](QMessageBox* box) {
        ++boxes;
        title = box->windowTitle();
        text = box->text();
        return int(QMessageBox::Ok);
    });
    lib_->wasapi->errorText.clear();
    lib_->wasapiFinished();
    EXPECT_EQ(0, boxes);  // no error: no box
    lib_->wasapi->errorText = QStringLiteral("Wasapi::run: Capture device lost <now>");
    lib_->wasapiFinished();
    SetMessageBoxHook({});
    EXPECT_EQ(1, boxes);
    EXPECT_EQ(QStringLiteral("Audio error"), title);
    EXPECT_EQ(QStringLiteral("<b>Wasapi::run: Capture device lost &lt;now&gt;</b><br>Input: "
                             "&lt;i&gt;Mic&lt;/i&gt;<br>Output: A &amp; B"),
              text);
}

// --- a device lost while audio runs ---

// Each back-end's report of a lost device stops the audio and reaches the window once, with
// the direction that was lost; no "Audio error" box of the back-end's own text. An error that
// loses nothing keeps that box and the audio; a report after the audio stopped does nothing.
TEST_F(AudioChoiceTest, EveryBackEndReportsALostDeviceOnceAndStopsTheAudio)
{
    QSignalSpy lost(lib_.get(), &CLiveLib::OnAudioError);
    QStringList boxes;
    SetMessageBoxHook([&](QMessageBox* box) {
        boxes << box->text();
        return int(QMessageBox::Ok);
    });
    auto reported = [&]() -> int {
        QCoreApplication::processEvents();
        const int which = lost.isEmpty() ? -1 : lost.takeFirst().at(0).toInt();
        EXPECT_TRUE(lost.isEmpty());
        return which;
    };

    // ASIO: the driver asks for a reset from its own thread (its server went away).
    FakeAsio::Reset();
    SetAsioHostLayer(&FakeAsio::layer);
    lib_->NewAudioIO(QStringLiteral("ASIO"),
                     DeviceWithChannels("Fake ASIO", 2),
                     DeviceWithChannels("Fake ASIO", 2),
                     0,
                     0,
                     -10);
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    std::thread([] { AsioReportReset(); }).join();
    EXPECT_EQ(kAudioLostBoth, reported());
    EXPECT_FALSE(audioRunning.load());
    EXPECT_EQ(1, FakeAsio::stops);
    AsioReportReset();  // audio stopped: nothing more
    EXPECT_EQ(-1, reported());
    SetAsioHostLayer(nullptr);

    // The WASAPI layer's thread ended on a lost capture or render device.
    SetWasapiFactory(&FakeWasapi::Make);
    lib_->NewAudioIO(QStringLiteral("Wasapi Shared Mode"),
                     DeviceWithChannels("Mic", 2),
                     DeviceWithChannels("Speakers", 2),
                     0,
                     0,
                     20);
    for (const auto& [loss, which] : {std::pair{Wasapi::kCaptureLoss, kAudioLostInput},
                                      std::pair{Wasapi::kRenderLoss, kAudioLostOutput}}) {
        ASSERT_EQ(0, lib_->OpenAudioBackend());
        FakeWasapi* fake = FakeWasapi::last;
        const int stops = fake->stopCalls;
        fake->errorText = QStringLiteral("Wasapi::run: Capture device lost");
        fake->lostDevice = loss;
        emit fake->finished();
        EXPECT_EQ(which, reported());
        EXPECT_FALSE(audioRunning.load());
        EXPECT_EQ(stops + 1, fake->stopCalls);
        fake->lostDevice = Wasapi::kNoLoss;
    }
    // An error that loses no device: the back-end's box, the audio goes on.
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    FakeWasapi::last->errorText = QStringLiteral("Wasapi::run: Render Could not release buffer");
    emit FakeWasapi::last->finished();
    EXPECT_EQ(-1, reported());
    EXPECT_TRUE(audioRunning.load());
    lib_->CloseAudioBackend();
    SetMessageBoxHook({});
    ASSERT_EQ(1, boxes.size());
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Render Could not release buffer")));
}

// --- the environment's choice (this executable runs once without and once with it) ---

TEST_F(AudioChoiceTest, EnvironmentSelectsTheTestDevice)
{
    const char* spec = std::getenv("ORVACAST_TEST_AUDIO");
    NullAudioConfig parsed;
    const bool expected = spec != nullptr && ParseTestAudioSpec(spec, &parsed);
    EXPECT_EQ(expected, lib_->TestAudioSelected());
    if (!expected)
        return;
    lib_->NewAudioIO(QStringLiteral("Standard Windows"),
                     OrvaAudioDevice(true),
                     OrvaAudioDevice(true),
                     0,
                     0,
                     -10);
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    ASSERT_NE(nullptr, lib_->TestAudioDevice());
    EXPECT_EQ(nullptr, lib_->audioInput);
    if (parsed.channels > 0) {
        EXPECT_EQ(parsed.channels, lib_->inputChannels);
    }
    if (parsed.sampleBits > 0) {
        EXPECT_EQ(parsed.sampleBits, lib_->inputSampleSize);
    }
    lib_->CloseAudioBackend();
}

}  // namespace

}  // namespace clivelib_audio_test
