// The ASIO host layer over the in-process test driver: opening (channel mapping, the rate steps,
// failures), the buffer switch's conversions in both directions, clamping, the frame stride, the
// conversion in parts, messages, probing while a driver runs, and the driver list from the
// settings store. The host side of the hand-over is a recorder installed as the test hook.
#include <atomic>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QSettings>

#include "appcore.h"
#include "backends/asio/asiolayer.h"
#include "backends/asio/asiotestdriver.h"
#include "backends/asio/jackdriver.h"
#include "backends/audiobackend.h"

namespace asiohost_test {

namespace {

using namespace asio;

const char kDriver[] = "Test driver";

// The host's end of the hand-over: keeps every input call's samples (up to a cap) and answers
// the output with the samples the test set, frame after frame.
struct Recorder {
    // Room for 131072 samples. The largest half in these tests, 8192 frames of 8 channels, is
    // 65536 samples and fits. Past the cap samples are dropped, while calls, bytes and stamps are
    // still recorded.
    static constexpr int kCap = 1 << 17;
    std::vector<int32_t> in = std::vector<int32_t>(kCap);
    int inSamples = 0;
    // Atomic because the threaded test polls inCalls from the test thread while the driver's own
    // thread is calling In. The plain vectors below have no such protection, so the tests that
    // read them run the halves themselves with Cycle.
    std::atomic<int> inCalls{0}, outCalls{0};
    std::vector<int> inBytes;  // bytes of each input call
    std::vector<int64_t> stamps;
    std::vector<int32_t> out;  // what the output gives, repeated
    int outPos = 0;
    int outShortBy = 0;  // bytes the output leaves unfilled
    // The last entry is the user pointer that In and Out cast back to Recorder. The object
    // therefore has to stay where it is for as long as the table is installed.
    AudioHandover table{&Recorder::In, &Recorder::Out, this};

    // The contents of `in` stay as they are. Setting inSamples to 0 makes the next call overwrite
    // them from the start, so samples beyond inSamples may be stale. Setting outPos to 0 lines the
    // output pattern up with channel 0 of the next frame again.
    void Clear()
    {
        inSamples = outPos = outShortBy = 0;
        inCalls = outCalls = 0;
        inBytes.clear();
        stamps.clear();
        out.clear();
    }

    // Reports all bytes as taken, even when the cap has made it drop samples, so the host layer
    // sees a recorder that keeps up.
    static int In(void* u, const char* d, int bytes, int64_t stamp)
    {
        auto* r = static_cast<Recorder*>(u);
        ++r->inCalls;
        r->inBytes.push_back(bytes);
        r->stamps.push_back(stamp);
        const int n = bytes / 4;
        for (int i = 0; i < n && r->inSamples < kCap; ++i)
            std::memcpy(&r->in[size_t(r->inSamples++)], d + 4 * i, 4);
        return bytes;
    }
    // outPos survives from one call to the next, so a half delivered in several parts gets one
    // unbroken run of the pattern.
    static int Out(void* u, char* d, int bytes)
    {
        auto* r = static_cast<Recorder*>(u);
        ++r->outCalls;
        // With 256 stereo frames the host asks for 2048 bytes. An outShortBy of 80 leaves 1968,
        // which is 492 samples or 246 frames.
        const int n = (bytes - r->outShortBy) / 4;
        for (int i = 0; i < n && !r->out.empty(); ++i) {
            std::memcpy(d + 4 * i, &r->out[size_t(r->outPos)], 4);
            r->outPos = (r->outPos + 1) % int(r->out.size());
        }
        // Without a pattern nothing is written to the buffer and 0 is returned, which tells the
        // host layer that the whole buffer is unfilled.
        return r->out.empty() ? 0 : n * 4;
    }
};

OrvaAudioDevice Choice(std::vector<QString> names)
{
    OrvaAudioDevice d;
    d.name = QString::fromLatin1(kDriver);
    // The stored numbers start at 7 on purpose. A mapping that trusted them would open channel 7
    // or 8, where the mapping test expects 2 (by name) and 1 (by position).
    for (size_t i = 0; i < names.size(); ++i)
        d.channels.append(AudioChannel{int(i) + 7, names[i]});
    return d;
}

// The names "ch 0", "ch 1" and so on match none of the driver names the tests set, so these
// channels open by position. With n = 0 the device has no channels, which stands for a direction
// that is not used.
OrvaAudioDevice Channels(int n)
{
    std::vector<QString> names;
    for (int i = 0; i < n; ++i)
        names.push_back(QStringLiteral("ch %1").arg(i));
    return Choice(names);
}

std::vector<std::string> Names(const char* prefix, int n)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::string(prefix) + " " + std::to_string(i + 1));
    return v;
}

// A global because the sleep hook is a plain function that takes no user pointer. Counting in
// place of sleeping lets the rate cases check the number of waits without spending 500 ms on each.
int g_sleeps = 0;
void CountSleep(int)
{
    ++g_sleeps;
}

// Tests change config_ first and then call Open. The test driver is handed pointers to config_ and
// driver_, so driver_ shows the loaded instance and goes back to null when it is unloaded.
class AsioHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A store with one entry whose server never runs: nothing but the test driver is present.
        store_.settings()->beginWriteArray(QStringLiteral("AsioDrivers"));
        store_.settings()->setArrayIndex(0);
        store_.settings()->setValue(QStringLiteral("Name"), QStringLiteral("Elsewhere"));
        store_.settings()->setValue(QStringLiteral("Kind"), QStringLiteral("jack"));
        // The process id keeps the server name from matching a JACK server that happens to run on
        // the machine, or the name used by another test process.
        store_.settings()->setValue(QStringLiteral("Server"),
                                    QStringLiteral("none-%1").arg(getpid()));
        store_.settings()->endArray();
        InstallAsioTestDriver(kDriver, &config_, &driver_);
        InstallAudioHandoverHook(&rec_.table);
        SetAsioHostLayer(AsioDriverLayer());
        g_sleeps = 0;
        SetAsioRateSleep(&CountSleep);
    }
    // The order matters. The stream is ended and the driver unloaded while the layer, the
    // hand-over table and the driver offer are still in place. After that the hooks are taken out,
    // because they point into this fixture, which is about to be destroyed.
    void TearDown() override
    {
        asio::AsioStop();
        asio::AsioClose();
        removeCurrentAsioDriver();
        ReleaseAsioDrivers();
        SetAsioHostLayer(nullptr);
        SetAsioRateSleep(nullptr);
        InstallAudioHandoverHook(nullptr);
        InstallAsioTestDriver(std::string(), nullptr, nullptr);
    }
    // Answers the rate the driver was opened at, or a small code on failure: 2 before the driver
    // is initialised and 1 after it.
    int Open(const OrvaAudioDevice& in, const OrvaAudioDevice& out, int rate = 48000)
    {
        return asio::AsioOpen(QString::fromLatin1(kDriver), in, out, rate);
    }

    ScopedSettingsStore store_;
    AsioTestDriverConfig config_;
    AsioTestDriver* driver_ = nullptr;
    Recorder rec_;
};

// --- opening ---

TEST_F(AsioHostTest, ChannelsMapByNameAndFallBackToThePosition)
{
    config_.inputNames = {"A", "B", "Mic"};
    config_.outputNames = {"L", "R", "Phones"};
    // "Mic" is the driver's channel 2 whatever the choice stored; "Gone" is no driver channel
    // and opens the channel of its position (1). Names compare case-sensitively.
    ASSERT_EQ(48000, Open(Choice({"Mic", "Gone"}), Choice({"phones", "Phones", "L"})));
    const AsioOpenState s = AsioOpenStateNow();
    ASSERT_EQ(2, s.inputBuffers);
    ASSERT_EQ(3, s.outputBuffers);
    EXPECT_EQ(2, s.channelNums[0]);
    EXPECT_EQ(1, s.channelNums[1]);
    // Outputs follow the inputs in channelNums, so entry 2 is the first output. "phones" differs
    // from "Phones" in case and falls back to its position, 0. "Phones" is found at 2 and "L" at
    // 0, so two choices may open the same driver channel.
    EXPECT_EQ(0, s.channelNums[2]);
    EXPECT_EQ(2, s.channelNums[3]);
    EXPECT_EQ(0, s.channelNums[4]);
    EXPECT_FALSE(s.postOutput);
    // The half length in frames when a test leaves bufferFrames alone. Later tests build their
    // byte counts and time stamps on this 256.
    EXPECT_EQ(256, AsioBufferFramesNow());
}

struct RateCase {
    const char* name;
    double driverRate;
    // The rates the driver says it can run at, apart from the one it is already using.
    std::vector<double> canRates;
    // How long the driver goes on showing its old rate after a set. With 3 the new rate is seen
    // after the fourth wait, and -1 means it never appears.
    int settleReads;
    bool setRateFails;
    int asked;
    int expected;  // AsioOpen's answer
    int sleeps;
};

class AsioRate : public AsioHostTest, public testing::WithParamInterface<RateCase> {};

// Runs one open per row and checks three things together: the answer, the number of waits and
// whether buffers exist afterwards.
TEST_P(AsioRate, OpenSettlesKeepsOrReplacesTheRate)
{
    const RateCase& c = GetParam();
    config_.rateHz = c.driverRate;
    config_.canRates = c.canRates;
    config_.settleReads = c.settleReads;
    config_.setRateFails = c.setRateFails;
    EXPECT_EQ(c.expected, Open(Channels(2), Channels(2), c.asked));
    EXPECT_EQ(c.sleeps, g_sleeps);
    // Answers below 10 are failure codes and real rates lie far above, so 10 divides the two. A
    // failed open must leave no buffers behind.
    EXPECT_EQ(c.expected >= 10, AsioBuffersCreated());
}

// NaN compares false with every number, so a check such as "rate <= 0" or "rate > 192000" lets it
// through. That is why it has a row of its own beside zero and 384000.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table,
    AsioRate,
    testing::Values(
        // Set, wait 500 ms and read again until the driver shows the rate.
        RateCase{"settles_after_three_reads", 44100, {48000}, 3, false, 48000, 48000, 4},
        RateCase{"already_there", 48000, {}, 0, false, 48000, 48000, 0},
        // A driver that cannot run at the asked rate keeps its own.
        RateCase{"kept", 44100, {}, 0, false, 48000, 44100, 0},
        // A driver that claims the rate but never reaches it: ten rounds, then its own.
        RateCase{"never_settles_is_bounded", 44100, {48000}, -1, false, 48000, 44100, 10},
        // No usable rate after the rate step: 44100 is set.
        RateCase{"zero_becomes_44100", 0, {}, 0, false, 48000, 44100, 0},
        RateCase{"nan_becomes_44100", kNaN, {}, 0, false, 48000, 44100, 0},
        RateCase{"above_192000_becomes_44100", 384000, {}, 0, false, 48000, 44100, 0},
        // A driver that refuses 44100 as well cannot run: failure after initialisation.
        RateCase{"zero_and_set_refused_fails", 0, {}, 0, true, 48000, 1, 0}),
    [](const testing::TestParamInfo<RateCase>& i) { return std::string(i.param.name); });

// Each step puts right the cause of the failure before it and then sets the next one, so every
// answer has a single cause. A driver with no inputs or no outputs at all is refused with 2, even
// though the other direction would work.
TEST_F(AsioHostTest, OpenFailuresAreTwoBeforeAndOneAfterInitialisation)
{
    EXPECT_EQ(2, asio::AsioOpen(QStringLiteral("No such driver"), Channels(2), Channels(2), 48000));
    config_.initFails = true;
    EXPECT_EQ(2, Open(Channels(2), Channels(2)));
    EXPECT_TRUE(CurrentAsioDriverName().empty());
    config_.initFails = false;
    config_.inputNames.clear();
    EXPECT_EQ(2, Open(Channels(2), Channels(2)));
    config_.inputNames = {"In"};
    config_.outputNames.clear();
    EXPECT_EQ(2, Open(Channels(2), Channels(2)));
    // Buffers the driver refuses: 1, and the driver is unloaded.
    config_.outputNames = {"Out"};
    // Both directions have a channel again, so the open gets past initialisation and fails at the
    // buffers, which changes the answer from 2 to 1.
    config_.bufferFrames = 0;
    EXPECT_EQ(1, Open(Channels(2), Channels(2)));
    EXPECT_TRUE(CurrentAsioDriverName().empty());
    EXPECT_FALSE(AsioBuffersCreated());
}

TEST_F(AsioHostTest, NoDriverAnswersNotPresent)
{
    removeCurrentAsioDriver();
    long a = 0, b = 0;
    ASIODriverInfo info{};
    EXPECT_EQ(ASE_NotPresent, ASIOInit(&info));
    EXPECT_EQ(ASE_NotPresent, ASIOGetChannels(&a, &b));
    // Qualified because the global ASIOStart, which answers a bool, is visible here as well as the
    // one in the asio namespace.
    EXPECT_EQ(ASE_NotPresent, asio::ASIOStart());
    EXPECT_EQ(ASE_NotPresent, ASIOStop());
    EXPECT_EQ(ASE_NotPresent, ASIOControlPanel());
    EXPECT_EQ(ASE_NotPresent, ASIOOutputReady());
    EXPECT_EQ(ASE_NotPresent, ASIOExit());
}

// --- the buffer switch ---

// One sample of each driver format, in both directions: the driver's bytes, the host's sample
// they give, and the bytes a host sample gives back.
struct FormatCase {
    const char* name;
    ASIOSampleType type;
    // The length of this vector is also the sample size the test uses to find its place in the
    // driver's buffer.
    std::vector<uint8_t> driverIn;
    // Host samples are 32-bit and full scale, so narrower formats sit in the upper bits: the
    // 16-bit value 0x1234 becomes 0x12340000.
    int32_t hostIn;
    int32_t hostOut;
    std::vector<uint8_t> driverOut;
};

class AsioFormat : public AsioHostTest, public testing::WithParamInterface<FormatCase> {};

// One input and one output channel with four frames per half, so each frame is one sample and
// offsets are simply the frame number times the sample size.
TEST_P(AsioFormat, ConvertsBothDirections)
{
    const FormatCase& c = GetParam();
    config_.inputType = config_.outputType = c.type;
    config_.inputNames = {"In"};
    config_.outputNames = {"Out"};
    config_.bufferFrames = 4;
    ASSERT_EQ(48000, Open(Channels(1), Channels(1)));
    ASSERT_NE(nullptr, driver_);
    // From 2 bytes for the 16-bit formats to 8 for Float64. Half takes the buffer number and the
    // half, with inputs numbered before outputs, so here buffer 0 is the input and buffer 1 the
    // output.
    const size_t b = c.driverIn.size();
    // Frame 2 of half 1 carries the sample; the output buffer holds leftovers that must go.
    std::memcpy(driver_->Half(0, 1) + 2 * b, c.driverIn.data(), b);
    std::memset(driver_->Half(1, 1), 0x5A, 4 * b);
    // Four samples for four frames: the value under test lands in frame 2 and the others are zero.
    rec_.out = {0, 0, c.hostOut, 0};
    driver_->Cycle(1);
    ASSERT_EQ(4, rec_.inSamples);
    EXPECT_EQ(c.hostIn, rec_.in[2]);
    EXPECT_EQ(0, rec_.in[0]);
    EXPECT_EQ(c.driverOut,
              std::vector<uint8_t>(driver_->Half(1, 1) + 2 * b, driver_->Half(1, 1) + 3 * b));
    // Frame 1 was given a zero by the host, so its bytes must have changed from 0x5A to 0. This
    // shows that the frame was written, also for the formats that are turned into silence.
    EXPECT_EQ(std::vector<uint8_t>(b, 0),
              std::vector<uint8_t>(driver_->Half(1, 1) + b, driver_->Half(1, 1) + 2 * b));
}

// Copies the bytes in the machine's own order, which agrees with the LSB formats on a
// little-endian machine.
std::vector<uint8_t> FloatBytes(float f)
{
    std::vector<uint8_t> v(4);
    std::memcpy(v.data(), &f, 4);
    return v;
}

std::vector<uint8_t> DoubleBytes(double d)
{
    std::vector<uint8_t> v(8);
    std::memcpy(v.data(), &d, 8);
    return v;
}

// The 16-bit formats differ on output. MSB cuts, so 0x7ABCDEF0 gives 0x7ABC, where rounding would
// give 0x7ABD. LSB rounds, so 32768, half a step, gives 1. The 24-bit rows cut too: 0x7ABCDEF0
// gives 0x7ABCDE. In Int32LSB24 the sample fills the low three bytes and the sign fills the top
// one, so INT32_MIN becomes 0xFF800000. Floats are scaled by 2 to the power 31: 0.5 is 0x40000000,
// and 3.0 stops at INT32_MAX.
INSTANTIATE_TEST_SUITE_P(
    Table,
    AsioFormat,
    testing::Values(
        FormatCase{"int16msb", ASIOSTInt16MSB, {0x12, 0x34}, 0x12340000, 0x7ABCDEF0, {0x7A, 0xBC}},
        FormatCase{"int24msb",
                   ASIOSTInt24MSB,
                   {0x12, 0x34, 0x56},
                   0x12345600,
                   0x7ABCDEF0,
                   {0x7A, 0xBC, 0xDE}},
        FormatCase{"int32msb",
                   ASIOSTInt32MSB,
                   {0x12, 0x34, 0x56, 0x78},
                   0x12345678,
                   0x7ABCDEF0,
                   {0x7A, 0xBC, 0xDE, 0xF0}},
        FormatCase{"int16lsb", ASIOSTInt16LSB, {0x34, 0x12}, 0x12340000, -65536, {0xFF, 0xFF}},
        // The largest sample rounds to 32767, not past it; 32768 rounds up to 1; -1 gives 0.
        FormatCase{
            "int16lsb_largest", ASIOSTInt16LSB, {0, 0x80}, INT32_MIN, INT32_MAX, {0xFF, 0x7F}},
        FormatCase{"int16lsb_half_step", ASIOSTInt16LSB, {1, 0}, 65536, 32768, {1, 0}},
        FormatCase{"int16lsb_minus_one", ASIOSTInt16LSB, {0xFF, 0xFF}, -65536, -1, {0, 0}},
        FormatCase{"int24lsb",
                   ASIOSTInt24LSB,
                   {0x56, 0x34, 0x12},
                   0x12345600,
                   0x7ABCDEF0,
                   {0xDE, 0xBC, 0x7A}},
        FormatCase{"int32lsb",
                   ASIOSTInt32LSB,
                   {0x78, 0x56, 0x34, 0x12},
                   0x12345678,
                   -2,
                   {0xFE, 0xFF, 0xFF, 0xFF}},
        FormatCase{"int32lsb24",
                   ASIOSTInt32LSB24,
                   {0x56, 0x34, 0x12, 0x00},
                   0x12345600,
                   0x12345678,
                   {0x56, 0x34, 0x12, 0x00}},
        FormatCase{"int32lsb24_negative",
                   ASIOSTInt32LSB24,
                   {0x00, 0x00, 0x80, 0xFF},
                   INT32_MIN,
                   INT32_MIN,
                   {0x00, 0x00, 0x80, 0xFF}},
        // Floats are converted with saturation (NaN is silence).
        FormatCase{"float32lsb",
                   ASIOSTFloat32LSB,
                   FloatBytes(0.5f),
                   0x40000000,
                   INT32_MIN,
                   FloatBytes(-1.0f)},
        FormatCase{"float32lsb_saturates",
                   ASIOSTFloat32LSB,
                   FloatBytes(3.0f),
                   INT32_MAX,
                   0x40000000,
                   FloatBytes(0.5f)},
        FormatCase{
            "float32lsb_nan", ASIOSTFloat32LSB, FloatBytes(std::nanf("")), 0, 0, FloatBytes(0.0f)},
        FormatCase{"float64lsb",
                   ASIOSTFloat64LSB,
                   DoubleBytes(-2.0),
                   INT32_MIN,
                   0x40000000,
                   DoubleBytes(0.5)},
        // Any other format is silence both ways, never what the buffers held before.
        FormatCase{
            "int32lsb16_is_silence", ASIOSTInt32LSB16, {1, 2, 3, 4}, 0, 0x12345678, {0, 0, 0, 0}},
        FormatCase{"float32msb_is_silence",
                   ASIOSTFloat32MSB,
                   {0x3F, 0, 0, 0},
                   0,
                   0x12345678,
                   {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

// The driver keeps 44100 although 48000 was asked for, and the stamps must follow the rate that
// was really opened.
TEST_F(AsioHostTest, TimeStampsCountFramesAtTheOpenedRate)
{
    config_.rateHz = 44100;
    ASSERT_EQ(44100, Open(Channels(2), Channels(2), 48000));
    driver_->Cycle(0);
    driver_->Cycle(1);
    ASSERT_EQ(2u, rec_.stamps.size());
    // A stamp is in microseconds and marks the end of its half, so the first is 5804 and not 0.
    EXPECT_EQ(256 * 1000000LL / 44100, rec_.stamps[0]);
    // Worked out from the total frame count: 512 frames give 11609. Adding two truncated steps of
    // 5804 would give 11608 and drift further with each half.
    EXPECT_EQ(512 * 1000000LL / 44100, rec_.stamps[1]);
    EXPECT_EQ(256 * 2 * 4, rec_.inBytes[0]);
}

// Buffers are opened for the smallest of the chosen count, the driver's count and 8. The frame
// width seen by the host depends on the chosen count alone.
TEST_F(AsioHostTest, ChannelCountsAreClampedAndMissingChannelsAreSilent)
{
    config_.inputNames = Names("In", 2);
    config_.outputNames = Names("Out", 12);
    config_.bufferFrames = 16;
    struct Case {
        int chosenIn, chosenOut;
        int inBuffers, outBuffers;
        // The stride is the chosen count held between 1 and 8: 4 stays 4, 100 becomes 8 and 0
        // becomes 1. In the first case the driver has two inputs, yet the host still gets frames
        // four samples wide.
        int inStride, outStride;
    };
    for (const Case& c : {Case{4, 9, 2, 8, 4, 8},
                          Case{0, 100, 0, 8, 1, 8},
                          Case{2, 0, 2, 0, 2, 1},
                          Case{100, 3, 2, 3, 8, 3}}) {
        SCOPED_TRACE(testing::Message() << c.chosenIn << " in, " << c.chosenOut << " out");
        // Also rewinds the output pattern, which has a different length in each case.
        rec_.Clear();
        ASSERT_EQ(48000, Open(Channels(c.chosenIn), Channels(c.chosenOut)));
        const AsioOpenState s = AsioOpenStateNow();
        EXPECT_EQ(c.inBuffers, s.inputBuffers);
        EXPECT_EQ(c.outBuffers, s.outputBuffers);
        // Driver inputs carry 1000 x (channel + 1); the frames are of the chosen width.
        for (int k = 0; k < s.inputBuffers; ++k)
            for (int f = 0; f < 16; ++f) {
                const int32_t v = 1000 * (k + 1);
                std::memcpy(driver_->Half(k, 0) + 4 * f, &v, 4);
            }
        rec_.out.clear();
        // The pattern is exactly one frame long, so each frame repeats it and channel t carries 7
        // x (t + 1) throughout.
        for (int t = 0; t < c.outStride; ++t)
            rec_.out.push_back(7 * (t + 1));
        driver_->Cycle(0);
        ASSERT_EQ(16 * c.inStride * 4, rec_.inBytes.at(0));
        // Looks at the last of the 16 frames, where a wrong stride would have added up to the
        // largest shift. In the first case these are samples 60 to 63, expected to be 1000, 2000,
        // 0 and 0.
        for (int t = 0; t < c.inStride; ++t)
            EXPECT_EQ(t < c.inBuffers ? 1000 * (t + 1) : 0,
                      rec_.in[size_t(16 * c.inStride - c.inStride + t)])
                << t;
        // Output buffers come after the opened inputs, so their numbers start at inputBuffers.
        // Frame 15 is again the last one.
        for (int t = 0; t < s.outputBuffers; ++t) {
            int32_t v;
            std::memcpy(&v, driver_->Half(s.inputBuffers + t, 0) + 4 * 15, 4);
            EXPECT_EQ(7 * (t + 1), v) << t;
        }
        asio::AsioStop();
    }
}

TEST_F(AsioHostTest, OutputTheHostLeavesUnfilledIsSilence)
{
    ASSERT_EQ(48000, Open(Channels(2), Channels(2)));
    // The inputs are filled with a recognisable value so that any input sample left over in a
    // conversion buffer would show up in the output.
    for (int k = 0; k < 2; ++k)
        for (int f = 0; f < 256; ++f) {
            const int32_t v = 12345;
            std::memcpy(driver_->Half(k, 0) + 4 * f, &v, 4);
        }
    rec_.out = {99};
    // A stereo frame is 8 bytes, so the recorder fills frames 0 to 245 and leaves 246 to 255. The
    // checks below read frame 0 and frame 255, one on each side of that border.
    rec_.outShortBy = 8 * 10;  // the last ten frames
    driver_->Cycle(0);
    int32_t last, first;
    std::memcpy(&first, driver_->Half(2, 0), 4);
    std::memcpy(&last, driver_->Half(3, 0) + 4 * 255, 4);
    EXPECT_EQ(99, first);
    EXPECT_EQ(0, last);  // never the microphone's 12345
}

TEST_F(AsioHostTest, LongHalvesAreConvertedInParts)
{
    // 8192 frames of 8 channels are 65536 samples: two parts of 4096 frames each.
    config_.inputNames = Names("In", 8);
    config_.outputNames = Names("Out", 8);
    config_.bufferFrames = 8192;
    ASSERT_EQ(48000, Open(Channels(8), Channels(8)));
    for (int k = 0; k < 8; ++k)
        for (int f = 0; f < 8192; ++f) {
            // Frame times 16 plus channel is different for each sample, so a swapped channel or a
            // part put in the wrong place cannot pass unnoticed.
            const int32_t v = f * 16 + k;
            std::memcpy(driver_->Half(k, 1) + 4 * f, &v, 4);
        }
    for (int i = 0; i < 8192 * 8; ++i)
        rec_.out.push_back(i);
    // One driver half leads to two hand-over calls, and both must work on the same half at
    // different frame offsets.
    driver_->Cycle(1);
    ASSERT_EQ(2, rec_.inCalls);
    EXPECT_EQ(4096 * 8 * 4, rec_.inBytes[0]);
    EXPECT_EQ(4096 * 8 * 4, rec_.inBytes[1]);
    // The stamp moves on with each part and not once for the half: 4096 frames are 85333
    // microseconds and 8192 are 170666.
    EXPECT_EQ(4096 * 1000000LL / 48000, rec_.stamps[0]);
    EXPECT_EQ(8192 * 1000000LL / 48000, rec_.stamps[1]);
    // Steps of 1001 check nine frames, 0 to 8008, with some in each part: 4004 is in the first and
    // 5005 in the second. The output pattern is as long as the half, so frame f, channel k must
    // hold f x 8 + k.
    for (int f = 0; f < 8192; f += 1001)
        for (int k = 0; k < 8; ++k) {
            ASSERT_EQ(f * 16 + k, rec_.in[size_t(f * 8 + k)]);
            int32_t v;
            std::memcpy(&v, driver_->Half(8 + k, 1) + 4 * f, 4);
            ASSERT_EQ(f * 8 + k, v);
        }
}

TEST_F(AsioHostTest, OutputReadyFollowsTheDriver)
{
    config_.outputReady = true;
    ASSERT_EQ(48000, Open(Channels(2), Channels(2)));
    EXPECT_TRUE(AsioOpenStateNow().postOutput);
    // Counted after the open, so that the check below measures the calls of this one cycle and
    // none made while opening.
    const int before = driver_->outputReadyCalls;
    driver_->Cycle(0);
    EXPECT_EQ(before + 1, driver_->outputReadyCalls);
}

// --- messages ---

int g_resets = 0;

// Needs no driver or fixture, since AsioMessage is called directly with a selector and a value.
TEST(AsioMessages, AnswerAsTabled)
{
    EXPECT_EQ(0, AsioMessage(kAsioSelectorSupported, kAsioBufferSizeChange, nullptr, nullptr));
    EXPECT_EQ(2, AsioMessage(kAsioEngineVersion, 0, nullptr, nullptr));
    for (long v : {2, 3, 5, 6, 7, 8, 10})
        EXPECT_EQ(1, AsioMessage(kAsioSelectorSupported, v, nullptr, nullptr)) << v;
    for (long v : {0, 1, 4, 9, 11})
        EXPECT_EQ(0, AsioMessage(kAsioSelectorSupported, v, nullptr, nullptr)) << v;
    for (long s : {5, 6, 7})
        EXPECT_EQ(1, AsioMessage(s, 0, nullptr, nullptr)) << s;
    // Being reported as supported and being answered with 1 are separate things: 8 is in the
    // supported list above and still answers 0 itself.
    for (long s : {4, 8, 9, 0, 99})
        EXPECT_EQ(0, AsioMessage(s, 0, nullptr, nullptr)) << s;
    g_resets = 0;
    SetAsioResetHandler([](void* u) { ++*static_cast<int*>(u); }, &g_resets);
    EXPECT_EQ(1, AsioMessage(kAsioResetRequest, 0, nullptr, nullptr));
    EXPECT_EQ(1, g_resets);
    // With the handler gone the request is still answered with 1, but nothing is called. Clearing
    // it also keeps later tests from counting into g_resets.
    SetAsioResetHandler(nullptr, nullptr);
    EXPECT_EQ(1, AsioMessage(kAsioResetRequest, 0, nullptr, nullptr));
    EXPECT_EQ(1, g_resets);
}

// --- the table, listings and probing while running ---

TEST_F(AsioHostTest, ProbesWhileADriverRunsNeverUnloadIt)
{
    config_.inputNames = {"Mic L", "Mic R"};
    const QStringList drivers = ListAsioDriverNames();
    ASSERT_EQ(QStringList{QString::fromLatin1(kDriver)}, drivers);  // "Elsewhere" is not running
    AsioChannelNames names;
    ASSERT_TRUE(AsioProbeChannels(QString::fromLatin1(kDriver), &names));
    EXPECT_EQ((QStringList{"Mic L", "Mic R"}), names.inputs);
    // A probe with nothing running loads the driver, reads the names and unloads it again, so no
    // instance is left over before the real open below.
    EXPECT_EQ(nullptr, driver_);  // unloaded after the probe

    ASSERT_EQ(48000, ::AsioOpen(QString::fromLatin1(kDriver), Channels(2), Channels(2), 48000));
    ASSERT_TRUE(::ASIOStart());
    // Kept to compare with driver_ later: if a probe or a second open replaced the instance, the
    // two would differ.
    AsioTestDriver* running = driver_;
    ASSERT_NE(nullptr, running);
    // The running driver answers from its tables; another driver is not loaded; the control
    // panel does nothing.
    names = AsioChannelNames();
    // The names were emptied just before, so this result cannot be left over from the first probe.
    ASSERT_TRUE(AsioProbeChannels(QString::fromLatin1(kDriver), &names));
    EXPECT_EQ((QStringList{"Mic L", "Mic R"}), names.inputs);
    EXPECT_FALSE(AsioProbeChannels(QStringLiteral("Elsewhere"), &names));
    EXPECT_FALSE(asio::AsioControlPanel(QString::fromLatin1(kDriver)));
    // A second open is turned away with 2, the code for failures before initialisation, and the
    // running stream is left as it was.
    EXPECT_EQ(2, asio::AsioOpen(QString::fromLatin1(kDriver), Channels(2), Channels(2), 48000));
    EXPECT_EQ(running, driver_);
    EXPECT_TRUE(running->started);
    EXPECT_EQ(0, running->controlPanelCalls);
    // One more half reaches the recorder, which shows that buffers and hand-over still work after
    // all the refused calls.
    driver_->Cycle(0);
    EXPECT_EQ(1, rec_.inCalls);

    ::AsioStop();
    EXPECT_EQ(nullptr, driver_);
    // Stopped: the control panel opens (true on success) and leaves the driver loaded.
    EXPECT_TRUE(asio::AsioControlPanel(QString::fromLatin1(kDriver)));
    ASSERT_NE(nullptr, driver_);
    EXPECT_EQ(1, driver_->controlPanelCalls);
    ReleaseAsioDrivers();
    EXPECT_EQ(nullptr, driver_);
}

// Most rounds stop or close straight after the start, while the driver's thread may be in the
// middle of a half. Even rounds end with AsioStop and odd ones with AsioClose, and both must leave
// no driver loaded.
TEST_F(AsioHostTest, StartStopCyclesOnTheDriversThread)
{
    config_.threaded = true;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(48000, ::AsioOpen(QString::fromLatin1(kDriver), Channels(2), Channels(2), 48000))
            << i;
        ASSERT_TRUE(::ASIOStart()) << i;
        if (i % 50 == 0)
            while (rec_.inCalls == 0)
                std::this_thread::yield();
        if (i % 2 == 0)
            ::AsioStop();
        else
            ::AsioClose();  // disposes a running driver's buffers as well
        ASSERT_EQ(nullptr, driver_) << i;
    }
}

struct ListCase {
    const char* name;
    std::vector<std::pair<QString, QString>> entries;  // name, kind
    int count;                                         // entries written (repeating the list)
};

class AsioDriverStore : public testing::TestWithParam<ListCase> {};

TEST_P(AsioDriverStore, OddEntriesAreLeftOut)
{
    ScopedSettingsStore store;
    const ListCase& c = GetParam();
    store.settings()->beginWriteArray(QStringLiteral("AsioDrivers"));
    for (int i = 0; i < c.count; ++i) {
        // Repeats the short list until count entries are written. With two entries and a count of
        // 1000 this makes 500 of each.
        const auto& e = c.entries[size_t(i) % c.entries.size()];
        store.settings()->setArrayIndex(i);
        store.settings()->setValue(QStringLiteral("Name"), e.first);
        store.settings()->setValue(QStringLiteral("Kind"), e.second);
    }
    store.settings()->endArray();
    const std::vector<AsioDriverEntry> entries = ConfiguredAsioDrivers();
    // Checks rules that hold for any input and not an exact list, so the same body serves all
    // rows.
    for (const AsioDriverEntry& e : entries) {
        EXPECT_FALSE(e.name.empty());
        EXPECT_EQ("jack", e.kind);
    }
    // The large row stores 500 entries of kind "jack", so leaving out the other half is not enough
    // and the limit of 256 itself is put to the test.
    EXPECT_LE(entries.size(), 256u);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    AsioDriverStore,
    testing::Values(ListCase{"unknown_kind_and_empty_name",
                             {{"Card", "wdm"}, {"", "jack"}, {"Real", "jack"}},
                             3},
                    ListCase{"forty_characters", {{QString(40, 'n'), "jack"}}, 1},
                    ListCase{"thousand_entries", {{"Same", "jack"}, {"Other", "x"}}, 1000}),
    [](const testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

TEST(AsioDriverStoreDefault, NoEntryMeansTheDefaultJackServer)
{
    ScopedSettingsStore store;
    const std::vector<AsioDriverEntry> entries = ConfiguredAsioDrivers();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("JACK", entries[0].name);
    EXPECT_EQ("jack", entries[0].kind);
    EXPECT_EQ("", entries[0].server);
}

TEST(AsioDriverList, FortyCharacterTestDriverNameIsCut)
{
    ScopedSettingsStore store;
    store.settings()->beginWriteArray(QStringLiteral("AsioDrivers"));
    store.settings()->setArrayIndex(0);
    store.settings()->setValue(QStringLiteral("Name"), QStringLiteral("X"));
    // An entry of a kind other than "jack" is left out, so the one name expected below is that of
    // the test driver.
    store.settings()->setValue(QStringLiteral("Kind"), QStringLiteral("none"));
    store.settings()->endArray();
    const std::string name(40, 'd');
    AsioTestDriverConfig config;
    InstallAsioTestDriver(name, &config, nullptr);
    SetAsioHostLayer(AsioDriverLayer());
    const QStringList names = ListAsioDriverNames();
    ASSERT_EQ(1, names.size());
    // 28 characters and three dots make 31, the longest name the list shows.
    EXPECT_EQ(QString(28, 'd') + QStringLiteral("..."), names[0]);
    // Re-asked each time: the offer gone, the list is empty.
    InstallAsioTestDriver(std::string(), nullptr, nullptr);
    EXPECT_TRUE(ListAsioDriverNames().isEmpty());
    ReleaseAsioDrivers();
    SetAsioHostLayer(nullptr);
}

// --- JACK channel names ---

TEST(JackChannelNames, AreLatin1CutToThirtyOneBytes)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A character outside Latin-1 becomes one question mark however many bytes it takes, so the
    // three-byte euro sign gives one. Bytes that are not valid UTF-8 give one each, so \xFF\xC3
    // becomes two. The long port name stops after its 31st byte, inside the word "thirty".
    const Case cases[] = {
        {"capture_1", "capture_1"},
        {"Eing\xC3\xA4nge", "Eing\xE4nge"},                // ä is Latin-1
        {"\xE2\x82\xAC \xF0\x9F\x8E\xA4 mic", "? ? mic"},  // euro sign, microphone emoji
        {"bad\xFF\xC3", "bad??"},                          // no UTF-8
        {"a_port_name_much_longer_than_thirty_one_bytes", "a_port_name_much_longer_than_th"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Holds 31 bytes and the terminator. It is filled with 'z' first, so a missing terminator
        // shows up as extra characters, also for the empty name.
        char out[32];
        std::memset(out, 'z', sizeof out);
        JackChannelName(c.in, out);
        EXPECT_STREQ(c.out, out) << c.in;
    }
}

}  // namespace

}  // namespace asiohost_test
