// The WASAPI back-end over the fake layer: the exclusive probe, the format conversions, the
// enumeration, the stream set-up (device choice, periods, the alignment retry, error texts) and
// the thread (channel selection, render fill, stop, a lost capture device).
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>

#include <QAudioFormat>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "backends/audiobackend.h"
#include "backends/wasapi/layerwasapi.h"
#include "fake_corelayer.h"

namespace layerwasapi_test {

using namespace coreaudio;

namespace {

// Little-endian signed PCM is the baseline here; the conversion tests change one property of it at
// a time to see what is refused.
QAudioFormat Pcm(int bits, int rate, int channels)
{
    QAudioFormat f;
    f.setCodec(QStringLiteral("audio/pcm"));
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setSampleType(QAudioFormat::SignedInt);
    f.setSampleSize(bits);
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    return f;
}

// The mix format is 32-bit float, so the tests also cover a mix format that the back-end has to
// relabel as integer. The name is what the default device and InitDevices are matched against.
FakeLayerEndpoint Ep(const char* name, int channels = 2, int rate = 48000)
{
    FakeLayerEndpoint e;
    e.name = name;
    e.mix = MakeWave(channels, rate, 32, 32, true);
    return e;
}

// Answers like an exclusive device that takes only the listed (channels, rate, container, valid).
struct Accepts {
    // An empty list refuses all exclusive asks, which ProbeWithoutCandidateKeepsTheLastOne uses.
    std::vector<std::array<int, 4>> formats;
    HRESULT
    operator()(ShareMode mode, const WAVEFORMATEXTENSIBLE& f, WAVEFORMATEXTENSIBLE*, bool*) const
    {
        // Shared asks pass unconditionally, so the list constrains the exclusive side alone.
        if (mode == ShareMode::kShared)
            return kOk;
        // The sample type is not compared: float and integer formats with the same four numbers
        // count as equal.
        for (const auto& a : formats)
            if (f.Format.nChannels == a[0] && static_cast<int>(f.Format.nSamplesPerSec) == a[1] &&
                f.Format.wBitsPerSample == a[2] && f.wValidBitsPerSample == a[3])
                return kOk;
        // The closest-format arguments stay untouched on a refusal, so the caller gets no proposal
        // to take over and has to ask for its next candidate.
        return AUDCLNT_E_UNSUPPORTED_FORMAT;
    }
};

// The hand-over a test installs: records the input, serves the output in blocks.
struct Host {
    // The callbacks run on the back-end's thread while a test polls through InputBytes(). The
    // tests read input and stamps directly only after stopThread(), when nothing appends to them
    // any more.
    std::mutex m;
    std::vector<uint8_t> input;
    std::vector<int64_t> stamps;
    int outputBlock = 1 << 30;  // at most this many bytes per call
    int outputLeft = 1 << 30;   // bytes served in all
    // Not zero, so that bytes served by the host can be told from silence.
    uint8_t outputByte = 0x11;
    // Holds the address of this Host, so the hook has to be taken out before the Host is
    // destroyed; TearDown does that.
    AudioHandover table{&Host::In, &Host::Out, this};

    // Takes the whole block and stores one stamp per call, so the length of stamps is the number
    // of hand-overs.
    static int In(void* u, const char* d, int n, int64_t t)
    {
        auto* h = static_cast<Host*>(u);
        std::lock_guard<std::mutex> l(h->m);
        h->input.insert(h->input.end(), d, d + n);
        h->stamps.push_back(t);
        return n;
    }
    static int Out(void* u, char* d, int n)
    {
        auto* h = static_cast<Host*>(u);
        std::lock_guard<std::mutex> l(h->m);
        // The smallest of request, block and remainder wins. With 3840 bytes left and a request of
        // 7680 it serves 3840, and 0 on the next call. The max with 0 below keeps a negative count
        // from turning into a huge size_t in memset.
        const int k = std::min({n, h->outputBlock, h->outputLeft});
        std::memset(d, h->outputByte, static_cast<size_t>(std::max(k, 0)));
        h->outputLeft -= std::max(k, 0);
        return k;
    }
    size_t InputBytes()
    {
        std::lock_guard<std::mutex> l(m);
        return input.size();
    }
};

// Waits for a condition, watching progress rather than total time.
template <typename F> bool WaitFor(F done)
{
    // Gives up after 20000 passes of at least 1 ms each. The condition is evaluated again after
    // the loop, so it must be free of side effects.
    for (int i = 0; i < 20000 && !done(); ++i) {
        // Runs the slots queued to this thread; without it the finished handler in
        // ThreadErrorsReachTheGuiThreadAsTextAndLostDevice would not be called while waiting.
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

// Gives each test a fake layer with one microphone and one pair of speakers, and a Host installed
// as the hand-over. A test first adjusts layer_, then calls Make(), because enumeration and the
// exclusive probe already run there; InitDevices, StartWasapi and stopThread follow in that order.
class LayerWasapiTest : public testing::Test {
protected:
    void SetUp() override
    {
        layer_.capture = {Ep("Mic")};
        layer_.render = {Ep("Speakers")};
        InstallAudioHandoverHook(&host_.table);
    }
    void TearDown() override
    {
        // The back-end goes first: a test may end with its thread still running, and that thread
        // calls into host_ through the hook removed on the next line.
        wasapi_.reset();
        InstallAudioHandoverHook(nullptr);
    }
    // A second call replaces the back-end and destroys the former one, so a pointer from an
    // earlier call dangles. Tests that call it twice go on with wasapi_ instead of their local w.
    LayerWasapi* Make()
    {
        wasapi_ = std::make_unique<LayerWasapi>(layer_.MakeEnumerator());
        wasapi_->getDeviceInfo();
        // Passed by address because the back-end writes back: InitDevices can change the sample
        // rate and sample size of in_, and the tests read the result there.
        wasapi_->SetFormats(&in_, &out_);
        return wasapi_.get();
    }

    FakeLayer layer_;
    Host host_;
    // Two channels of 4 bytes make 8 bytes per frame, the factor 8 in the byte counts of the
    // thread tests.
    QAudioFormat in_ = Pcm(32, 48000, 2), out_ = Pcm(32, 48000, 2);
    // Declared last, so it would be destroyed before the layer, host and formats it refers to even
    // without the reset in TearDown.
    std::unique_ptr<LayerWasapi> wasapi_;
};

// --- the exclusive probe ---

TEST_F(LayerWasapiTest, ProbeTriesChannelsThenRatesThenSizes)
{
    layer_.render = {Ep("Speakers")};
    // Both rates are acceptable, but the probe goes down from 192000 Hz and meets 48000 first, so
    // 44100 must not be the result.
    layer_.render[0].supports = Accepts{{{2, 48000, 32, 24}, {2, 44100, 32, 24}}};
    layer_.capture.clear();
    LayerWasapi* w = Make();
    ASSERT_TRUE(w->errorText.isEmpty()) << w->errorText.toStdString();
    // 8 channel counts above 2 at 7 rates and 5 sizes, then 2 channels at 192000 and 96000 Hz
    // with every size, then 48000 Hz (32, 32) and (32, 24).
    ASSERT_EQ(8u * 7 * 5 + 10 + 2, layer_.exclusiveAsks.size());
    // The sizes vary fastest, then the rates, then the channels: the index is 35 * channel step +
    // 5 * rate step + size step. So a[25] is the sixth rate at 64 channels, and a[35] is the first
    // ask with the second channel count.
    const auto& a = layer_.exclusiveAsks;
    EXPECT_EQ(64, a[0].Format.nChannels);
    EXPECT_EQ(192000u, a[0].Format.nSamplesPerSec);
    EXPECT_EQ(0x80000000u, a[0].dwChannelMask);
    EXPECT_EQ(8, a[4].wValidBitsPerSample);  // (8, 8) is the fifth pair
    EXPECT_EQ(22500u, a[5 * 5].Format.nSamplesPerSec);
    EXPECT_EQ(48, a[35].Format.nChannels);
    const auto& settled = w->renderDevices[0].exclusiveFormat;
    EXPECT_EQ(2, settled.Format.nChannels);
    EXPECT_EQ(48000u, settled.Format.nSamplesPerSec);
    EXPECT_EQ(32, settled.Format.wBitsPerSample);
    EXPECT_EQ(24, settled.wValidBitsPerSample);
    // Block size follows the 32-bit container, not the 24 valid bits: 2 channels * 4 bytes = 8,
    // and 8 * 48000 = 384000 bytes per second.
    EXPECT_EQ(8, settled.Format.nBlockAlign);
    EXPECT_EQ(384000u, settled.Format.nAvgBytesPerSec);
    EXPECT_EQ(48000, w->renderDevices[0].exclusiveRate);
}

TEST_F(LayerWasapiTest, ProbeWithoutCandidateKeepsTheLastOne)
{
    layer_.capture.clear();
    layer_.render[0].supports = Accepts{};
    LayerWasapi* w = Make();
    EXPECT_EQ(10u * 7 * 5, layer_.exclusiveAsks.size());
    // The last candidate is kept although the device refused it, so a filled exclusiveFormat is no
    // proof that the device takes that format.
    const auto& f = w->renderDevices[0].exclusiveFormat;
    EXPECT_EQ(1, f.Format.nChannels);
    EXPECT_EQ(16000u, f.Format.nSamplesPerSec);
    EXPECT_EQ(8, f.Format.wBitsPerSample);
    EXPECT_EQ(8, f.wValidBitsPerSample);
    EXPECT_EQ(4u, f.dwChannelMask);
}

TEST_F(LayerWasapiTest, ProbeTakesAClosestFormat)
{
    layer_.capture.clear();
    // Answers the first ask, whatever it is, with a proposal of its own. The probe must end there
    // with a single ask and adopt the 6 channels instead of the 64 it asked for.
    layer_.render[0].supports =
        [](ShareMode, const WAVEFORMATEXTENSIBLE&, WAVEFORMATEXTENSIBLE* c, bool* has) {
            *c = MakeWave(6, 44100, 16, 16);
            *has = true;
            return kFalse;
        };
    LayerWasapi* w = Make();
    EXPECT_EQ(1u, layer_.exclusiveAsks.size());
    EXPECT_EQ(6, w->renderDevices[0].exclusiveFormat.Format.nChannels);
}

// --- conversions ---

TEST(WasapiFormats, ChannelMasks)
{
    // From 2 to 31 channels the expected mask has that many low bits set, such as 6 giving 0x3F.
    // Mono is the exception with bit 2 alone, and from 32 channels on, where the low bits no
    // longer fit the pattern, just the top bit is set.
    const std::pair<int, uint32_t> cases[] = {{1, 4u},
                                              {2, 3u},
                                              {6, 0x3Fu},
                                              {16, 0xFFFFu},
                                              {31, 0x7FFFFFFFu},
                                              {32, 0x80000000u},
                                              {64, 0x80000000u}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, LayerWasapi::ChannelMask(c.first)) << c.first;
}

TEST(WasapiFormats, FloatMixFormatIsRelabelledAsInteger)
{
    WAVEFORMATEXTENSIBLE w = MakeWave(2, 44100, 32, 32, true);
    QAudioFormat f;
    // A value that differs from the 2 channels of the wave format, to show that the conversion
    // leaves the count alone; a caller has to set it separately.
    f.setChannelCount(5);
    ASSERT_TRUE(LayerWasapi::waveFormatToAudioFormat(&w, &f));
    EXPECT_EQ(QAudioFormat::SignedInt, f.sampleType());
    EXPECT_EQ(32, f.sampleSize());
    EXPECT_EQ(44100, f.sampleRate());
    EXPECT_EQ(5, f.channelCount());  // not touched
    // The wave format passed in is changed too: the float subtype is overwritten with PCM, so the
    // caller's structure agrees with the integer format it got.
    EXPECT_TRUE(SameGuid(w.SubFormat, KSDATAFORMAT_SUBTYPE_PCM));

    // Without the extensible tag the type is in wFormatTag, not in SubFormat, so the relabelling
    // has to happen in that field.
    WAVEFORMATEXTENSIBLE plain{};
    plain.Format = WAVEFORMATEX{WAVE_FORMAT_IEEE_FLOAT, 1, 48000, 192000, 4, 32, 0};
    ASSERT_TRUE(LayerWasapi::waveFormatToAudioFormat(&plain, &f));
    EXPECT_EQ(WAVE_FORMAT_PCM, plain.Format.wFormatTag);

    WAVEFORMATEXTENSIBLE other = MakeWave(2, 48000, 16, 16);
    other.SubFormat.data1 = 0x92;  // neither PCM nor float
    EXPECT_FALSE(LayerWasapi::waveFormatToAudioFormat(&other, &f));
    EXPECT_FALSE(LayerWasapi::waveFormatToAudioFormat(nullptr, &f));
}

TEST(WasapiFormats, AudioFormatToWaveFormat)
{
    // An unsigned sample type serves as the mark for 24 valid bits in a 32-bit container. The
    // conversion consumes it: afterwards the source reads as signed 32-bit, so the 24 survives
    // only in wValidBitsPerSample.
    QAudioFormat marked = Pcm(24, 48000, 2);
    marked.setSampleType(QAudioFormat::UnSignedInt);
    WAVEFORMATEXTENSIBLE w{};
    ASSERT_TRUE(LayerWasapi::audioFormatToWaveFormat(&marked, &w));
    EXPECT_EQ(32, w.Format.wBitsPerSample);
    EXPECT_EQ(24, w.wValidBitsPerSample);
    EXPECT_EQ(8, w.Format.nBlockAlign);
    EXPECT_EQ(WAVE_FORMAT_EXTENSIBLE, w.Format.wFormatTag);
    // The size of the extension that follows the basic WAVEFORMATEX in an extensible format.
    EXPECT_EQ(22, w.Format.cbSize);
    EXPECT_EQ(32, marked.sampleSize());
    EXPECT_EQ(QAudioFormat::SignedInt, marked.sampleType());

    // Reuses w from the conversion above, so the mask and byte rate must be written anew: 6
    // channels * 2 bytes = 12 bytes per frame.
    QAudioFormat six = Pcm(16, 44100, 6);
    ASSERT_TRUE(LayerWasapi::audioFormatToWaveFormat(&six, &w));
    EXPECT_EQ(0x3Fu, w.dwChannelMask);
    EXPECT_EQ(12u * 44100, w.Format.nAvgBytesPerSec);

    QAudioFormat fl = Pcm(32, 48000, 2);
    fl.setSampleType(QAudioFormat::Float);
    QAudioFormat big = Pcm(16, 48000, 2);
    big.setByteOrder(QAudioFormat::BigEndian);
    // A default-constructed QAudioFormat has no valid rate, size or channel count and must be
    // refused like the float and big-endian ones.
    QAudioFormat none;
    for (QAudioFormat* bad : {&fl, &big, &none})
        EXPECT_FALSE(LayerWasapi::audioFormatToWaveFormat(bad, &w));
}

// --- enumeration ---

TEST_F(LayerWasapiTest, EndpointsNamedLikeTheDefaultAreBothDefault)
{
    // The default is recognised by name, not by identity, so two endpoints with the same name are
    // both flagged; index, the position in the list, still tells them apart.
    layer_.render = {Ep("HDMI", 8, 44100), Ep("Speakers"), Ep("Speakers")};
    layer_.defaultRender = "Speakers";
    LayerWasapi* w = Make();
    ASSERT_EQ(3, w->renderDevices.size());
    EXPECT_FALSE(w->renderDevices[0].isDefaultRender);
    EXPECT_TRUE(w->renderDevices[1].isDefaultRender);
    EXPECT_TRUE(w->renderDevices[2].isDefaultRender);
    EXPECT_EQ(2, w->renderDevices[2].index);
    EXPECT_EQ(8, w->renderDevices[0].mixChannels);
    EXPECT_EQ(44100, w->renderDevices[0].mixRate);
    EXPECT_EQ(1, w->renderDevices[0].probed);
    EXPECT_TRUE(w->captureDevices[0].isDefaultCapture);
}

TEST_F(LayerWasapiTest, EnumerationStopsAtTheFirstFailure)
{
    layer_.render = {Ep("A"), Ep("B"), Ep("C")};
    // A is already in the list when B fails and stays there; C is not reached.
    layer_.render[1].activateFails = true;
    LayerWasapi* w = Make();
    EXPECT_EQ(QStringLiteral("Wasapi::getDeviceInfo: Unable to retrieve device audio client."),
              w->errorText);
    EXPECT_EQ(1, w->renderDevices.size());
    EXPECT_TRUE(w->captureDevices.isEmpty());  // render endpoints come first
}

TEST(WasapiConstruct, WithoutEnumeratorEveryStepFails)
{
    // The constructor reports the missing enumerator through errorText, and the later calls must
    // cope with the null: an empty list and a refused start.
    LayerWasapi w(nullptr);
    EXPECT_EQ(QStringLiteral("Wasapi::Wasapi: Unable to instantiate device enumerator"),
              w.errorText);
    w.getDeviceInfo();
    EXPECT_TRUE(w.renderDevices.isEmpty());
    EXPECT_FALSE(w.StartWasapi());
}

// --- stream set-up ---

TEST(WasapiPeriod, LatencyAndRounding)
{
    // Periods are in units of 100 ns, so 10000 is 1 ms. The period is raised to whole frames and
    // cut to whole units: 3 ms at 44100 Hz is 132.3 frames, 133 frames last 30158.7 units, and
    // 30158 is expected.
    struct Case {
        int latency;
        int rate;
        int64_t period;
    } const cases[] = {
        {-10, 48000, 100000},  // the default period
        {0, 48000, 100000},    // 0 also means the default
        {-1000000000, 48000, 100000},
        {1, 48000, 30000},  // below the 3 ms minimum: the minimum
        {20, 48000, 200000},
        {3, 44100, 30158},  // 132.3 frames raised to 133
        {20, 44100, 200000},
        {1000000000, 48000, 10000000},  // capped at 1000 ms
        {20, 192000, 200000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.period, LayerWasapi::StreamPeriod(c.latency, 100000, 30000, c.rate))
            << c.latency << " ms at " << c.rate;
}

TEST_F(LayerWasapiTest, SharedStreamsTakeTheMixRateAndThePeriod)
{
    // The capture endpoint mixes at 44100 Hz while in_ asks for 48000, so the rate written back to
    // in_ shows that the mix rate wins.
    layer_.capture = {Ep("Mic", 2, 44100)};
    LayerWasapi* w = Make();
    ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 3, false))
        << w->errorText.toStdString();
    EXPECT_EQ(44100, in_.sampleRate());
    ASSERT_EQ(2u, layer_.inits.size());
    EXPECT_TRUE(layer_.inits[0].capture);
    EXPECT_EQ(30158, layer_.inits[0].duration);
    // Shared mode requires a periodicity of 0; the exclusive test below expects the period itself
    // here.
    EXPECT_EQ(0, layer_.inits[0].periodicity);
    EXPECT_EQ(AUDCLNT_STREAMFLAGS_EVENTCALLBACK, layer_.inits[0].flags);
    // Only the capture stream is event-driven; the render stream gets no event flag. Its 3 ms are
    // exactly 144 frames at 48000 Hz, so its period is not raised.
    EXPECT_EQ(0u, layer_.inits[1].flags);
    EXPECT_EQ(30000, layer_.inits[1].duration);
}

TEST_F(LayerWasapiTest, ExclusiveStreamsUseTheProbedFormat)
{
    // Set before Make(), because the probe that settles on 24 valid bits in 32 runs there.
    for (FakeLayerEndpoint* e : {&layer_.capture[0], &layer_.render[0]})
        e->supports = Accepts{{{2, 48000, 32, 24}, {2, 44100, 32, 24}}};
    in_ = Pcm(24, 48000, 2);
    LayerWasapi* w = Make();
    ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, true))
        << w->errorText.toStdString();
    // 24 bits in 32-bit containers: marked, written with 32-bit containers, read back as 32-bit.
    EXPECT_EQ(32, layer_.inits[0].format.Format.wBitsPerSample);
    EXPECT_EQ(24, layer_.inits[0].format.wValidBitsPerSample);
    EXPECT_EQ(32, in_.sampleSize());
    EXPECT_EQ(200000, layer_.inits[0].periodicity);
    EXPECT_EQ(ShareMode::kExclusive, layer_.inits[1].mode);
}

TEST_F(LayerWasapiTest, DeviceChoiceFallsBackToTheDefault)
{
    // The default capture device is second in the list, next to a name that is not asked for. An
    // unknown name and "System default" both have to end in a usable device.
    layer_.capture = {Ep("Line"), Ep("Mic")};
    LayerWasapi* w = Make();
    ASSERT_TRUE(
        w->InitDevices(QStringLiteral("Gone"), QStringLiteral("System default"), -10, false));
    ASSERT_EQ(2u, layer_.inits.size());
    // Takes away the fallback as well. It needs the second Make(), since the default flags are
    // worked out during enumeration.
    layer_.defaultCapture = "Nobody";
    Make();
    EXPECT_FALSE(
        wasapi_->InitDevices(QStringLiteral("Gone <b>"), QStringLiteral("Speakers"), -10, false));
    EXPECT_EQ(QStringLiteral("Wasapi::initCaptureDevice: Unable to find device: Gone <b>"),
              wasapi_->errorText);
    EXPECT_FALSE(wasapi_->StartWasapi());  // the text blocks the start
}

TEST_F(LayerWasapiTest, UnsupportedFormatTexts)
{
    // Refuses the integer formats the back-end offers, in both modes, so that InitDevices fails on
    // the format and not on the device name.
    const auto floatOnly =
        [](ShareMode, const WAVEFORMATEXTENSIBLE& f, WAVEFORMATEXTENSIBLE*, bool*) {
            return DataTag(f) == WAVE_FORMAT_IEEE_FLOAT ? kOk : AUDCLNT_E_UNSUPPORTED_FORMAT;
        };
    layer_.capture[0].supports = floatOnly;
    LayerWasapi* w = Make();
    EXPECT_FALSE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, true));
    // The number is AUDCLNT_E_UNSUPPORTED_FORMAT (0x88890008) printed as a signed 32-bit value.
    // The render text below carries no code.
    EXPECT_EQ(QStringLiteral("Wasapi::initCaptureDevice: Format unsupported (-2004287480)"),
              w->errorText);

    // Capture is set up before render, so it has to succeed again for the render text to appear.
    layer_.capture[0].supports = nullptr;
    layer_.render[0].supports = floatOnly;
    Make();
    EXPECT_FALSE(wasapi_->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, true));
    EXPECT_EQ(QStringLiteral("Wasapi::initRenderDevice: Format unsupported"), wasapi_->errorText);
}

TEST_F(LayerWasapiTest, AlignmentRetryRunsOnceOnAFreshClient)
{
    // The first Initialize is refused for its alignment, and the client then reports 1056 frames
    // as the aligned size: 1056 / 48000 s = 22 ms = 220000 units, instead of the 200000 asked for.
    layer_.capture[0].unalignedInits = 1;
    layer_.capture[0].alignedFrames = 1056;
    LayerWasapi* w = Make();
    // Taken after Make() because enumeration activates clients too. The three that follow are the
    // capture client, its replacement for the retry and the render client.
    const int before = layer_.activations;
    ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, true))
        << w->errorText.toStdString();
    ASSERT_EQ(3u, layer_.inits.size());
    EXPECT_EQ(200000, layer_.inits[0].duration);
    EXPECT_EQ(220000, layer_.inits[1].duration);  // 1056 frames at 48000 Hz
    EXPECT_EQ(220000, layer_.inits[1].periodicity);
    EXPECT_NE(layer_.inits[0].client, layer_.inits[1].client);
    EXPECT_EQ(before + 3, layer_.activations);

    // A second refusal must end in an error instead of another retry.
    layer_.capture[0].unalignedInits = 2;
    Make();
    EXPECT_FALSE(wasapi_->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, true));
    EXPECT_EQ(
        QStringLiteral("Wasapi::captureAudioClient: Could not initialize audio capture client."),
        wasapi_->errorText);
}

// --- the thread ---

std::vector<uint8_t> Frames(int frames, int channels, int sampleBytes)
{
    // Every sample carries its frame (low byte) and channel (next byte).
    std::vector<uint8_t> v(static_cast<size_t>(frames) * channels * sampleBytes);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            uint8_t* s = &v[(static_cast<size_t>(f) * channels + c) * sampleBytes];
            // The low byte repeats after 256 frames. Frame 300, channel 2 of 6 with 4-byte samples
            // starts at byte 7208 and holds 44 and 3.
            s[0] = static_cast<uint8_t>(f);
            // Counted from 1, so that no channel looks like silence. Samples need at least 2 bytes
            // for this.
            s[1] = static_cast<uint8_t>(c + 1);
        }
    return v;
}

TEST_F(LayerWasapiTest, TwoChannelsPassUnchangedWithStreamTimeStamps)
{
    LayerWasapi* w = Make();
    ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, false));
    ASSERT_TRUE(w->StartWasapi());
    const std::vector<uint8_t> packet = Frames(480, 2, 4);
    layer_.PushPacket(packet, 480);
    layer_.PushPacket(packet, 480);
    ASSERT_TRUE(WaitFor([&] { return host_.InputBytes() == 2 * packet.size(); }));
    w->stopThread();
    EXPECT_TRUE(std::equal(packet.begin(), packet.end(), host_.input.begin()));
    // One stamp per packet, in microseconds of stream time: the second packet starts after 480
    // frames at 48000 Hz, which is 10 ms or 10000.
    EXPECT_EQ((std::vector<int64_t>{0, 10000}), host_.stamps);
    EXPECT_TRUE(w->errorText.isEmpty());
}

TEST_F(LayerWasapiTest, SixChannelCaptureSelectsTheChosenChannels)
{
    layer_.capture = {Ep("Mic", 6)};
    // Like a shared device with a fixed channel count: it turns down the 2-channel ask but
    // proposes 6 channels, which the back-end must adopt in captureWaveFormat.
    layer_.capture[0].supports =
        [](ShareMode m, const WAVEFORMATEXTENSIBLE& f, WAVEFORMATEXTENSIBLE* c, bool* has) {
            if (m == ShareMode::kShared && f.Format.nChannels != 6) {
                *c = MakeWave(6, 48000, 32, 32);
                *has = true;
                return kFalse;
            }
            return kOk;
        };
    LayerWasapi* w = Make();
    // Channels 3 and 4, then indexes outside the stream: silence.
    for (const QVector<int>& map : {QVector<int>{3, 4}, QVector<int>{-1, 9, 1000, 5}}) {
        // Both passes share host_; clearing it without the lock is fine here because no thread
        // runs between stopThread() and the next start.
        host_.input.clear();
        host_.stamps.clear();
        ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, false));
        EXPECT_EQ(6, w->captureWaveFormat.Format.nChannels);
        // Map entries count from 0, so {3, 4} selects the samples whose channel byte is 4 and 5.
        w->SetChannelMap(map, {});
        ASSERT_TRUE(w->StartWasapi());
        layer_.PushPacket(Frames(480, 6, 4), 480);
        // The host receives as many channels as the map has entries, not the 6 captured: 3840
        // bytes for two entries, 7680 for four.
        const size_t want = 480u * map.size() * 4;
        ASSERT_TRUE(WaitFor([&] { return host_.InputBytes() == want; }));
        w->stopThread();
        // Starts as silence, and the loop fills in just the entries inside the stream. In the
        // second map that is the 5 alone; -1, 9 and 1000 keep their zeros, and their places in the
        // frame.
        std::vector<uint8_t> expect(want, 0);
        for (int f = 0; f < 480; ++f)
            for (int i = 0; i < map.size(); ++i)
                if (map[i] >= 0 && map[i] < 6) {
                    expect[(static_cast<size_t>(f) * map.size() + i) * 4] = static_cast<uint8_t>(f);
                    expect[(static_cast<size_t>(f) * map.size() + i) * 4 + 1] =
                        static_cast<uint8_t>(map[i] + 1);
                }
        EXPECT_EQ(expect, host_.input);
    }
}

TEST(WasapiChannels, LargePacketsAreSelectedInParts)
{
    // 8 channels of 4 bytes, far beyond what one scratch buffer holds for 8 chosen channels.
    const int frames = LayerWasapi::kScratchBytes / 32 * 3 + 7;
    // A frame is 32 bytes, so this is three full scratch buffers and 7 frames more, which also
    // covers a last part that is not full.
    const std::vector<uint8_t> in = Frames(frames, 8, 4);
    std::vector<uint8_t> out(in.size());
    // Reverses the channels. As each channel appears once, spreading with the same map undoes the
    // selection, and the round trip must give back the input exactly.
    const int map[8] = {7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(static_cast<int>(in.size()),
              LayerWasapi::SelectChannels(in.data(), frames, 8, 4, map, 8, out.data()));
    // The channel byte of the first output sample: input channel 7, stored as 7 + 1.
    EXPECT_EQ(8, out[1]);
    std::vector<uint8_t> back(in.size(), 0);
    LayerWasapi::SpreadChannels(out.data(), frames, 8, 4, map, 8, back.data());
    EXPECT_EQ(in, back);
}

TEST_F(LayerWasapiTest, RenderFillsALargeRequestFromSmallBlocks)
{
    // 100 ms of room, so a 40 ms request fits into the render buffer as a whole.
    layer_.bufferFrames = 4800;
    LayerWasapi* w = Make();
    ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, false));
    host_.outputBlock = 960 * 8;  // 20 ms of 2-channel 32-bit audio per call
    ASSERT_TRUE(w->StartWasapi());
    // Read as soon as StartWasapi() returns, before any packet is pushed, so the priming has to be
    // finished by then.
    const size_t primed = layer_.Rendered().size();
    EXPECT_EQ(4800u * 8, primed);                 // one buffer of silence first
    layer_.PushPacket(Frames(1920, 2, 4), 1920);  // 40 ms captured: 40 ms to render
    // 15360 bytes are due but a call yields at most 7680, so the back-end has to ask the host
    // repeatedly until the request is full.
    ASSERT_TRUE(WaitFor([&] { return layer_.Rendered().size() == primed + 1920 * 8; }));
    const std::vector<uint8_t> r = layer_.Rendered();
    EXPECT_TRUE(std::all_of(r.begin() + primed, r.end(), [](uint8_t b) { return b == 0x11; }));

    // The host runs dry after 10 ms: the rest is silence.
    host_.outputLeft = 480 * 8;
    layer_.PushPacket(Frames(1920, 2, 4), 1920);
    ASSERT_TRUE(WaitFor([&] { return layer_.Rendered().size() == primed + 2 * 1920 * 8; }));
    w->stopThread();
    const std::vector<uint8_t> r2 = layer_.Rendered();
    // Skips the priming silence and the first 40 ms: 38400 + 15360 = 53760. From there 3840 bytes
    // come from the host and the remaining 11520 must be zero.
    const size_t start = primed + 1920 * 8;
    EXPECT_TRUE(std::all_of(
        r2.begin() + start, r2.begin() + start + 480 * 8, [](uint8_t b) { return b == 0x11; }));
    EXPECT_TRUE(
        std::all_of(r2.begin() + start + 480 * 8, r2.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(LayerWasapiTest, MultichannelRenderLeavesUnmappedChannelsSilent)
{
    layer_.render = {Ep("Speakers", 4)};
    out_ = Pcm(16, 48000, 4);
    LayerWasapi* w = Make();
    ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, false));
    // The host serves two channels, which go to render channels 1 and 3, counted from 0. With
    // 16-bit samples those are bytes 2-3 and 6-7 of each 8-byte frame; channels 0 and 2 must stay
    // zero.
    w->SetChannelMap({}, {1, 3});
    ASSERT_TRUE(w->StartWasapi());
    const size_t primed = layer_.Rendered().size();
    layer_.PushPacket(Frames(480, 2, 4), 480);
    ASSERT_TRUE(WaitFor([&] { return layer_.Rendered().size() >= primed + 480 * 8; }));
    w->stopThread();
    const std::vector<uint8_t> r = layer_.Rendered();
    for (size_t f = 0; f < 480; ++f) {
        const uint8_t* frame = &r[primed + f * 8];
        ASSERT_EQ((std::vector<uint8_t>{0, 0, 0x11, 0x11, 0, 0, 0x11, 0x11}),
                  std::vector<uint8_t>(frame, frame + 8))
            << f;
    }
}

TEST_F(LayerWasapiTest, StopWakesTheWaitAndJoins)
{
    LayerWasapi* w = Make();
    ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, false));
    ASSERT_TRUE(w->StartWasapi());
    ASSERT_TRUE(w->isRunning());
    QThread::msleep(20);  // the thread now sits in its 3000 ms first wait
    QElapsedTimer t;
    t.start();
    w->stopThread();
    // Below the 3000 ms wait, so a stop that merely sat out the wait would fail here.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(w->isRunning());
    EXPECT_TRUE(w->errorText.isEmpty());
    // Started again on the same clients, and released by the destructor while running.
    ASSERT_TRUE(w->StartWasapi());
    // Data reaching the host shows that the second run works. The test then ends without
    // stopThread(), leaving the running thread to the destructor called in TearDown.
    layer_.PushPacket(Frames(480, 2, 4), 480);
    ASSERT_TRUE(WaitFor([&] { return host_.InputBytes() == 480u * 8; }));
}

// The text and the device the thread lost, both read on the GUI thread when it ends; a stop
// afterwards loses nothing more.
TEST_F(LayerWasapiTest, ThreadErrorsReachTheGuiThreadAsTextAndLostDevice)
{
    LayerWasapi* w = Make();
    // Shortens the wait for capture data, so that the loss is reported quickly.
    w->captureWaitMs = 30;
    QString seen;
    Wasapi::Loss lost = Wasapi::kNoLoss;
    // With w as the context object the lambda runs in this thread, from processEvents() in
    // WaitFor, so seen and lost need no lock.
    QObject::connect(w, &Wasapi::finished, w, [&] {
        seen = w->errorText;
        lost = w->lostDevice;
    });
    ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, false));
    ASSERT_TRUE(w->StartWasapi());
    // Nothing arrives, nothing after the restart either.
    ASSERT_TRUE(WaitFor([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(QStringLiteral("Wasapi::run: Capture device lost"), seen);
    EXPECT_EQ(Wasapi::kCaptureLoss, lost);
    w->stopThread();
    EXPECT_EQ(QStringLiteral("Wasapi::run: Capture device lost"), w->errorText);
    // The stop resets lostDevice but keeps the text, which is why the handler copies the loss when
    // the thread ends.
    EXPECT_EQ(Wasapi::kNoLoss, w->lostDevice);

    // WaitFor below waits for a non-empty text, so the old one has to go first. InitDevices must
    // likewise clear the back-end's errorText, as a leftover text would block the start.
    seen.clear();
    ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, false));
    // Back to a long wait, so that the failing GetBuffer ends the thread and not the timeout.
    w->captureWaitMs = 3000;
    layer_.captureGetBufferFails = true;
    ASSERT_TRUE(w->StartWasapi());
    layer_.PushPacket(Frames(480, 2, 4), 480);
    ASSERT_TRUE(WaitFor([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(QStringLiteral("Wasapi::run: Capture GetBuffer Error 0"), seen);
    EXPECT_EQ(Wasapi::kCaptureLoss, lost);
    w->stopThread();

    seen.clear();
    ASSERT_TRUE(w->InitDevices(QStringLiteral("Mic"), QStringLiteral("Speakers"), 20, false));
    // Capture has to work again: a packet must get through for the thread to reach the render
    // step, whose failure is then reported as a render loss.
    layer_.captureGetBufferFails = false;
    layer_.renderGetBufferFails = true;
    ASSERT_TRUE(w->StartWasapi());
    layer_.PushPacket(Frames(480, 2, 4), 480);
    ASSERT_TRUE(WaitFor([&] { return !seen.isEmpty(); }));
    EXPECT_TRUE(seen.startsWith(QStringLiteral("Wasapi::run: Render GetBuffer Error")))
        << seen.toStdString();
    EXPECT_EQ(Wasapi::kRenderLoss, lost);
}

}  // namespace

}  // namespace layerwasapi_test
