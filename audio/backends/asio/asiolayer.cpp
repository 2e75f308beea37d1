// The host side of one ASIO-shaped driver (asiolayer.h).
// Threads: GUI thread, except the three driver callbacks. The callbacks read g_state and the
// buffer pointers, which the GUI thread writes only while buffersCreated is false (the driver
// calls back only between ASIOStart and ASIOStop); buffersCreated and resetRequested are atomics.
#include "asiolayer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "backends/audiobackend.h"
#include "backends/quietprobe.h"

namespace asio {

namespace {

// What the loaded driver reported and what was opened on it. inputChannels and outputChannels are
// what the driver has, while inputBuffers and outputBuffers count the buffers really created.
// bufferInfos and channelInfos run in parallel: the inputs come first, and output t sits at
// inputBuffers + t.
struct DriverState {
    ASIODriverInfo info;
    long inputChannels, outputChannels;
    long minSize, maxSize, preferredSize, granularity;
    ASIOSampleRate sampleRate;
    bool postOutput;
    long inputLatency, outputLatency;
    long inputBuffers, outputBuffers;
    ASIOBufferInfo bufferInfos[kMaxBuffers];
    ASIOChannelInfo channelInfos[kMaxBuffers];
};

DriverState g_state;
int g_bufferFrames = 256;  // [frames] of one half
int g_chosenInputs = 0, g_chosenOutputs = 0;
// Bytes of one half of one output channel, used to silence it before the host's frames are
// written. Stays 0 when no output buffer of a known sample size exists.
int g_outputBufferBytes = 0;
int64_t g_samplePosition = 0;  // [frames] since the open; callback thread only while running
// Holds the input frames on their way to the host and then the output frames coming back, so the
// input is gone once the output has been fetched.
int32_t g_interleave[kInterleaveSamples];
std::atomic<bool> g_buffersCreated{false};  // GUI writes; read by probes on the GUI thread
int g_rateSets = 0;
ASIOTime g_timeInfo;
ASIOCallbacks g_callbacks;
// Copies of the driver's channel descriptions. They outlive the driver's unloading, which lets
// names be read after a probe and lets a running driver be listed without being asked again.
ASIOChannelInfo g_inputTable[kMaxProbedChannels];
ASIOChannelInfo g_outputTable[kMaxProbedChannels];
long g_probedInputs = 0, g_probedOutputs = 0;
// Replaces the real wait in SettleRate when set; null means the thread sleeps.
void (*g_sleep)(int ms) = nullptr;

void SleepMs(int ms)
{
    if (g_sleep != nullptr)
        g_sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SampleRateDidChange(ASIOSampleRate) {}

// Stream channels of a choice: a choice without channels still carries one (silent) channel
// in the host's frames, and at most eight.
int StreamChannels(int chosen)
{
    return chosen < 1 ? 1 : chosen > kMaxStreamChannels ? kMaxStreamChannels : chosen;
}

int32_t SaturateToInt32(double v)
{
    // Full scale is 2^31; NaN carries nothing and becomes silence.
    const double scaled = v * 2147483648.0;
    // NaN is the one value unequal to itself. It has to be caught here because it would pass both
    // range checks below and reach the cast, where the result is undefined.
    if (!(scaled == scaled))
        return 0;
    // The limits are tested before the cast, since converting an out-of-range double to int32_t is
    // undefined behaviour.
    if (scaled >= 2147483647.0)
        return INT32_MAX;
    if (scaled <= -2147483648.0)
        return INT32_MIN;
    return int32_t(scaled);
}

// One driver sample to the host's 32-bit sample.
int32_t ToHost(const uint8_t* b, int i, ASIOSampleType type)
{
    // Samples are left-justified: the narrower integer formats fill the top bits and leave zeros
    // below, so full scale is the same for all formats. The little-endian multi-byte formats are
    // copied with memcpy, which needs no alignment of the driver's buffer but does rely on a
    // little-endian host.
    switch (type) {
    case ASIOSTInt16MSB: {
        const uint8_t* p = b + size_t(i) * 2;
        return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16));
    }
    case ASIOSTInt24MSB: {
        const uint8_t* p = b + size_t(i) * 3;
        return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8));
    }
    case ASIOSTInt32MSB: {
        const uint8_t* p = b + size_t(i) * 4;
        return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                       uint32_t(p[3]));
    }
    case ASIOSTInt16LSB: {
        int16_t s;
        std::memcpy(&s, b + size_t(i) * 2, 2);
        // Shifted as unsigned because a left shift of a negative signed value is not portable.
        // 0x1234 becomes 0x12340000, and -1 becomes 0xFFFF0000, that is -65536.
        return int32_t(uint32_t(int32_t(s)) << 16);
    }
    case ASIOSTInt24LSB: {
        const uint8_t* p = b + size_t(i) * 3;
        return int32_t((uint32_t(p[2]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[0]) << 8));
    }
    case ASIOSTInt32LSB: {
        int32_t s;
        std::memcpy(&s, b + size_t(i) * 4, 4);
        return s;
    }
    case ASIOSTInt32LSB24: {
        int32_t s;
        std::memcpy(&s, b + size_t(i) * 4, 4);
        // The 24 significant bits sit at the bottom of the 32-bit word. The shift drops the top
        // byte and puts them at full scale: 0x00123456 becomes 0x12345600.
        return int32_t(uint32_t(s) << 8);
    }
    case ASIOSTFloat32LSB: {
        float f;
        std::memcpy(&f, b + size_t(i) * 4, 4);
        return SaturateToInt32(f);
    }
    case ASIOSTFloat64LSB: {
        double d;
        std::memcpy(&d, b + size_t(i) * 8, 8);
        return SaturateToInt32(d);
    }
    default:
        // Any other format is unknown here: silence, never what the buffer held before.
        return 0;
    }
}

// The host's 32-bit sample into one driver sample. Unknown formats of a known size get silence.
void FromHost(uint8_t* b, int i, ASIOSampleType type, int32_t v)
{
    // The bytes are taken from the unsigned copy, so the shifts below move plain bits without sign
    // extension.
    const uint32_t u = uint32_t(v);
    switch (type) {
    case ASIOSTInt16MSB: {
        uint8_t* p = b + size_t(i) * 2;
        // The low 16 bits are cut, not rounded as in the little-endian case: 0x0001FFFF goes out
        // as 1.
        p[0] = uint8_t(u >> 24);
        p[1] = uint8_t(u >> 16);
        return;
    }
    case ASIOSTInt24MSB: {
        uint8_t* p = b + size_t(i) * 3;
        p[0] = uint8_t(u >> 24);
        p[1] = uint8_t(u >> 16);
        p[2] = uint8_t(u >> 8);
        return;
    }
    case ASIOSTInt32MSB: {
        uint8_t* p = b + size_t(i) * 4;
        p[0] = uint8_t(u >> 24);
        p[1] = uint8_t(u >> 16);
        p[2] = uint8_t(u >> 8);
        p[3] = uint8_t(u);
        return;
    }
    case ASIOSTInt16LSB: {
        // Rounded: (v + 2^15) >> 16 in 64 bits, so the largest samples give 32767.
        int64_t r = (int64_t(v) + 32768) >> 16;
        // Only the upper end needs a limit. INT32_MAX rounds to 32768 and is cut to 32767, while
        // INT32_MIN gives exactly -32768. In between, 98304 (one and a half steps) rounds up to 2.
        const int16_t s = int16_t(r > 32767 ? 32767 : r);
        std::memcpy(b + size_t(i) * 2, &s, 2);
        return;
    }
    case ASIOSTInt24LSB: {
        uint8_t* p = b + size_t(i) * 3;
        p[0] = uint8_t(u >> 8);
        p[1] = uint8_t(u >> 16);
        p[2] = uint8_t(u >> 24);
        return;
    }
    case ASIOSTInt32LSB: std::memcpy(b + size_t(i) * 4, &v, 4); return;
    case ASIOSTInt32LSB24: {
        // The signed shift keeps the sign in the unused top byte: -256 becomes -1, not 0x00FFFFFF.
        const int32_t s = v >> 8;
        std::memcpy(b + size_t(i) * 4, &s, 4);
        return;
    }
    case ASIOSTFloat32LSB: {
        // Divided as a double, then narrowed once. INT32_MAX rounds to 1.0f here, which
        // SaturateToInt32 would bring back to INT32_MAX.
        const float f = float(double(v) / 2147483648.0);
        std::memcpy(b + size_t(i) * 4, &f, 4);
        return;
    }
    case ASIOSTFloat64LSB: {
        const double d = double(v) / 2147483648.0;
        std::memcpy(b + size_t(i) * 8, &d, 8);
        return;
    }
    default: {
        // A size of 0 or less means the width of a sample is unknown; nothing is written then,
        // since no offset into the buffer could be worked out.
        const int bytes = AsioSampleBytes(type);
        if (bytes > 0)
            std::memset(b + size_t(i) * size_t(bytes), 0, size_t(bytes));
        return;
    }
    }
}

// Reads the counts (cut to 256) and both channel tables of the loaded, initialised driver.
int ReadChannelTables(long* inputs, long* outputs)
{
    long in = 0, out = 0;
    if (ASIOGetChannels(&in, &out) != ASE_OK)
        return 1;
    in = in < 0 ? 0 : in > kMaxProbedChannels ? kMaxProbedChannels : in;
    out = out < 0 ? 0 : out > kMaxProbedChannels ? kMaxProbedChannels : out;
    for (long i = 0; i < in; ++i) {
        ASIOChannelInfo& c = g_inputTable[i];
        // Cleared first, so an entry the driver does not fill in ends up with an empty name
        // instead of one left from the driver probed before.
        std::memset(&c, 0, sizeof c);
        c.channel = i;
        c.isInput = ASIOTrue;
        ASIOGetChannelInfo(&c);
        // The names are later read as C strings, so the last byte is forced to be a terminator
        // even if the driver used the whole field.
        c.name[sizeof c.name - 1] = 0;
    }
    for (long i = 0; i < out; ++i) {
        ASIOChannelInfo& c = g_outputTable[i];
        std::memset(&c, 0, sizeof c);
        c.channel = i;
        c.isInput = ASIOFalse;
        ASIOGetChannelInfo(&c);
        c.name[sizeof c.name - 1] = 0;
    }
    // Set after both tables are filled. When ASIOGetChannels fails, the function has already
    // returned and the counts and tables of the previous probe still stand.
    g_probedInputs = in;
    g_probedOutputs = out;
    *inputs = in;
    *outputs = out;
    return 0;
}

// Loads and initialises a driver and fills the channel tables; returns 0 on success and 1 on
// failure. It does not unload on failure: AsioOpen and LayerProbe call removeCurrentAsioDriver
// themselves.
int LoadAndProbe(const char* driverName, long* inputs, long* outputs)
{
    if (!loadAsioDriver(driverName))
        return 1;
    std::memset(&g_state.info, 0, sizeof g_state.info);
    // The ASIO version the host speaks; it has to agree with the answer AsioMessage gives to
    // kAsioEngineVersion.
    g_state.info.asioVersion = 2;
    if (ASIOInit(&g_state.info) != ASE_OK)
        return 1;
    return ReadChannelTables(inputs, outputs);
}

// A chosen channel opens the driver channel of the same name; a name the driver does not list
// falls back to the channel's position in the choice.
OrvaAudioDevice MapChannels(const OrvaAudioDevice& chosen, bool input)
{
    // Works on a copy: the caller's choice keeps its own indices, and the mapped ones go to
    // AsioCreateBuffers as driver channel numbers.
    OrvaAudioDevice mapped = chosen;
    const ASIOChannelInfo* table = input ? g_inputTable : g_outputTable;
    const long count = input ? g_probedInputs : g_probedOutputs;
    for (int i = 0; i < mapped.channels.size(); ++i) {
        AudioChannel& c = mapped.channels[i];
        // The fallback, replaced below when a name matches. If the second chosen channel is called
        // "Out 4" and the table lists that name as channel 3, its index becomes 3; with no such
        // name it stays 1.
        c.index = i;
        const QByteArray name = c.name.toLatin1();
        // The first match wins, so two driver channels with the same name both resolve to the
        // earlier one.
        for (long k = 0; k < count; ++k)
            if (name == QByteArray(table[k].name)) {
                c.index = int(table[k].channel);
                break;
            }
    }
    return mapped;
}

// Tries to bring the driver to the wanted rate and reports no result: AsioOpen reads back whatever
// rate came of it. A driver that refuses the rate is left at the one it has. The waits block the
// calling thread, for at most kRateTries times kRateSettleMs.
void SettleRate(int rate)
{
    ASIOSampleRate current = 0;
    ASIOGetSampleRate(&current);
    if (ASIOCanSampleRate(rate) != ASE_OK)
        return;
    // Written as "not within tolerance" so that a NaN rate counts as unsettled and is set again. A
    // driver already at the wanted rate is not touched, and g_rateSets stays 0.
    for (int tries = 0; tries < kRateTries && !(std::fabs(current - rate) <= kRateToleranceHz);
         ++tries) {
        ASIOSetSampleRate(rate);
        ++g_rateSets;
        // A driver may take a while to change its clock, so the rate is read back after a pause
        // and not straight after the call.
        SleepMs(kRateSettleMs);
        ASIOGetSampleRate(&current);
        if (ASIOCanSampleRate(rate) != ASE_OK)
            break;
    }
}

// Whether a reported rate can be worked with. The bounds also cover later uses: the rate is a
// divisor in ConvertPart and is converted to int when AsioOpen returns it.
bool RateUsable(ASIOSampleRate r)
{
    return r > 0 && r <= kHighestRateHz;  // false for NaN
}

// Undoes ASIOInit and yields an open result below 10, which the host takes as failure. The driver
// itself stays loaded until LayerClose unloads it.
int FailAfterInit()
{
    ASIOExit();
    return 1;
}

// Converts frames [first, first + n) of the half into and out of the interleave buffer.
void ConvertPart(const long index,
                 int first,
                 int n,
                 int inStride,
                 int outStride,
                 int64_t stampFrames,
                 bool clearOutputs)
{
    const long inCount = g_state.inputBuffers;
    const long outCount = g_state.outputBuffers;
    const ASIOSampleType inType = inCount > 0 ? g_state.channelInfos[inCount - 1].type : 0;
    const ASIOSampleType outType =
        outCount > 0 ? g_state.channelInfos[inCount + outCount - 1].type : 0;
    // Runs over the host's channels, not the driver's buffers. With four inputs chosen and two
    // buffers created, inStride is 4, and channels 2 and 3 are filled with zeros so that the frame
    // layout stays as the host expects.
    for (int t = 0; t < inStride; ++t) {
        const uint8_t* b = t < inCount
                               ? static_cast<const uint8_t*>(g_state.bufferInfos[t].buffers[index])
                               : nullptr;
        for (int f = 0; f < n; ++f)
            g_interleave[f * inStride + t] = b != nullptr ? ToHost(b, first + f, inType) : 0;
    }
    // The stamp in microseconds marks the end of this part: 480 frames at 48000 Hz give 10000.
    const int64_t stamp =
        g_state.sampleRate > 0 ? int64_t(double(stampFrames) * 1000000.0 / g_state.sampleRate) : 0;
    char* bytes = reinterpret_cast<char*>(g_interleave);
    // The host has to be done with these bytes when the call returns, because the output is
    // fetched into the same memory next.
    AudioHandoverInput(bytes, n * inStride * 4, stamp);
    const int want = n * outStride * 4;
    int got = AudioHandoverOutput(bytes, want);
    // The reported count is forced into 0..want before it is used as an offset and a length; a
    // negative or too large value would make the memset below write outside the part.
    got = got < 0 ? 0 : got > want ? want : got;
    // What the host did not fill is silence, never the input that was there.
    std::memset(bytes + got, 0, size_t(want - got));
    // The clearing covers the whole half, so it may happen only on the first part. On a later one
    // it would erase frames the earlier parts have already written.
    if (outCount > 0 && clearOutputs) {
        std::memset(g_state.bufferInfos[inCount].buffers[index], 0, size_t(g_outputBufferBytes));
        if (g_chosenOutputs == 2 && outCount > 1)
            std::memset(
                g_state.bufferInfos[inCount + 1].buffers[index], 0, size_t(g_outputBufferBytes));
    }
    for (long t = 0; t < outCount && t < outStride; ++t) {
        uint8_t* b = static_cast<uint8_t*>(g_state.bufferInfos[inCount + t].buffers[index]);
        for (int f = 0; f < n; ++f)
            FromHost(b, first + f, outType, g_interleave[f * outStride + t]);
    }
}

}  // namespace

// Sets the wait SettleRate uses between its tries; null brings back the real sleep.
void SetAsioRateSleep(void (*sleepMs)(int ms))
{
    g_sleep = sleepMs;
}

// Probes by name and hands back the channel counts, which are written only on success. The driver
// remains loaded afterwards, unlike with LayerProbe. The names are then read through
// ProbedChannelName.
int AsioProbeChannels(const char* driverName, long* inputs, long* outputs)
{
    long in = 0, out = 0;
    const QuietProbe quiet;
    if (LoadAndProbe(driverName, &in, &out) != 0)
        return 1;
    *inputs = in;
    *outputs = out;
    return 0;
}

// Gives a name from the last successful read of the tables, or "" for an index out of range. The
// pointer leads into the table itself, so the next probe or open overwrites the text.
const char* ProbedChannelName(bool input, int i)
{
    if (i < 0 || i >= (input ? g_probedInputs : g_probedOutputs))
        return "";
    return input ? g_inputTable[i].name : g_outputTable[i].name;
}

// Takes a driver from loading to created buffers, without starting it. Returns the rate it runs
// at, 2 when a driver is already open or this one cannot be loaded or lacks a direction, and 1
// when a later step fails. The order matters: the tables must be read before the names are mapped,
// and the rate settled before the buffer sizes are asked for, as these may depend on it.
int AsioOpen(const QString& driverName,
             const OrvaAudioDevice& input,
             const OrvaAudioDevice& output,
             int rate)
{
    if (g_buffersCreated.load(std::memory_order_relaxed))
        return 2;  // one driver per process: a running one is never replaced under its thread
    // The choice and the counters start afresh.
    g_chosenOutputs = int(output.channels.size());
    // The chosen counts, not the created ones, set the width of the host's frames in
    // AsioBufferSwitch.
    g_chosenInputs = int(input.channels.size());
    g_bufferFrames = 256;
    g_samplePosition = 0;
    g_rateSets = 0;
    // Load the driver and read its channel tables; it needs inputs and outputs.
    long in = 0, out = 0;
    const QByteArray name = driverName.toLatin1();
    if (LoadAndProbe(name.constData(), &in, &out) != 0 || in <= 0 || out <= 0) {
        removeCurrentAsioDriver();
        return 2;
    }
    const OrvaAudioDevice mappedIn = MapChannels(input, true);
    const OrvaAudioDevice mappedOut = MapChannels(output, false);
    // Ask for the wanted rate.
    SettleRate(rate);
    // The channel counts and buffer sizes
    if (ASIOGetChannels(&g_state.inputChannels, &g_state.outputChannels) != ASE_OK ||
        ASIOGetBufferSize(
            &g_state.minSize, &g_state.maxSize, &g_state.preferredSize, &g_state.granularity) !=
            ASE_OK)
        return FailAfterInit();
    // The rate the driver runs at, or the fallback rate when it reports no usable one
    if (ASIOGetSampleRate(&g_state.sampleRate) != ASE_OK)
        return FailAfterInit();
    // Some drivers report 0 until a rate has been set, so one is set here and read back before
    // giving up.
    if (!RateUsable(g_state.sampleRate)) {
        if (ASIOSetSampleRate(kFallbackRateHz) != ASE_OK ||
            ASIOGetSampleRate(&g_state.sampleRate) != ASE_OK)
            return FailAfterInit();
        // A driver that still reports no usable rate cannot be run.
        if (!RateUsable(g_state.sampleRate))
            return FailAfterInit();
    }
    // Whether the driver wants to be told when the output is written
    g_state.postOutput = ASIOOutputReady() == ASE_OK;
    // The table is a global because the driver keeps using its address after ASIOCreateBuffers has
    // returned.
    g_callbacks.bufferSwitch = &AsioBufferSwitch;
    g_callbacks.sampleRateDidChange = &SampleRateDidChange;
    g_callbacks.asioMessage = &AsioMessage;
    g_callbacks.bufferSwitchTimeInfo = &AsioBufferSwitchTimeInfo;
    if (AsioCreateBuffers(mappedIn, mappedOut) != ASE_OK)
        return FailAfterInit();
    // Set last, when nothing can fail any more. From here on AsioStop and AsioClose have buffers
    // to dispose of, and further opens are refused.
    g_buffersCreated.store(true, std::memory_order_relaxed);
    return int(g_state.sampleRate);
}

// Creates the buffers for channels already mapped by MapChannels, at the driver's preferred size.
// When a step after ASIOCreateBuffers fails, the buffers are disposed of here, so the caller has
// only ASIOExit left to do.
ASIOError AsioCreateBuffers(const OrvaAudioDevice& input, const OrvaAudioDevice& output)
{
    // At most eight buffers a direction: the host's frames carry no more.
    auto count = [](long driver, int chosen) {
        // The smaller of what the driver has and what was chosen, kept within
        // 0..kMaxStreamChannels: a driver with 2 channels and a choice of 4 gives 2.
        long n = driver < chosen ? driver : chosen;
        return n < 0 ? 0 : n > kMaxStreamChannels ? long(kMaxStreamChannels) : n;
    };
    g_state.inputBuffers = count(g_state.inputChannels, int(input.channels.size()));
    g_state.outputBuffers = count(g_state.outputChannels, int(output.channels.size()));
    std::memset(g_state.bufferInfos, 0, sizeof g_state.bufferInfos);
    std::memset(g_state.channelInfos, 0, sizeof g_state.channelInfos);
    g_outputBufferBytes = 0;
    // k runs on from the inputs into the outputs. ConvertPart relies on this order when it finds
    // output t at inputBuffers + t.
    long k = 0;
    for (long i = 0; i < g_state.inputBuffers; ++i, ++k) {
        g_state.bufferInfos[k].isInput = ASIOTrue;
        g_state.bufferInfos[k].channelNum = input.channels.at(int(i)).index;
    }
    for (long i = 0; i < g_state.outputBuffers; ++i, ++k) {
        g_state.bufferInfos[k].isInput = ASIOFalse;
        g_state.bufferInfos[k].channelNum = output.channels.at(int(i)).index;
    }
    // The driver's preferred buffer size
    g_bufferFrames = int(g_state.preferredSize);
    ASIOError e = ASIOCreateBuffers(g_state.bufferInfos, k, g_state.preferredSize, &g_callbacks);
    if (e != ASE_OK)
        return e;
    // Each channel's sample type, and the bytes of an output buffer
    for (long i = 0; i < k; ++i) {
        ASIOChannelInfo& c = g_state.channelInfos[i];
        c.channel = g_state.bufferInfos[i].channelNum;
        c.isInput = g_state.bufferInfos[i].isInput;
        e = ASIOGetChannelInfo(&c);
        if (e != ASE_OK) {
            ASIODisposeBuffers();
            return e;
        }
        const int bytes = AsioSampleBytes(c.type);
        // For example, 256 frames of a 4-byte format make 1024 bytes.
        if (!c.isInput && bytes > 0)
            g_outputBufferBytes = g_bufferFrames * bytes;
    }
    e = ASIOGetLatencies(&g_state.inputLatency, &g_state.outputLatency);
    if (e != ASE_OK)
        ASIODisposeBuffers();
    return e;
}

// Handles one half of the double buffer on the driver's thread: input to the host, output from it,
// part by part. It must not wait for the GUI thread, since the driver expects the half back within
// one buffer's time.
void AsioBufferSwitch(long index, ASIOBool)
{
    if (index != 0 && index != 1)
        return;
    const int frames = g_bufferFrames;
    const int inStride = StreamChannels(g_chosenInputs);
    const int outStride = StreamChannels(g_chosenOutputs);
    const int stride = inStride > outStride ? inStride : outStride;
    // The wider direction decides how many frames fit, because both use g_interleave.
    // kInterleaveSamples must be at least the widest stride, or part would be 0 and the loop would
    // not advance. With a part of 512, a half of 1200 frames is handled as 512, 512 and 176.
    const int part = kInterleaveSamples / stride;
    const int64_t start = g_samplePosition;
    g_samplePosition += frames;
    for (int first = 0; first < frames; first += part) {
        const int n = frames - first < part ? frames - first : part;
        ConvertPart(index, first, n, inStride, outStride, start + first + n, first == 0);
    }
    // Told once, after the last part, when the whole half holds its final output.
    if (g_state.postOutput)
        ASIOOutputReady();
}

// The variant for drivers that pass time information. It returns the address of a global copy,
// which stays valid after the call; with a null timeInfo that copy still holds the last values
// received.
ASIOTime* AsioBufferSwitchTimeInfo(ASIOTime* timeInfo, long index, ASIOBool directProcess)
{
    if (timeInfo != nullptr)
        g_timeInfo = *timeInfo;
    AsioBufferSwitch(index, directProcess);
    return &g_timeInfo;
}

long AsioMessage(long selector, long value, void*, double*)
{
    switch (selector) {
    case kAsioSelectorSupported:
        // Says which selectors are known, not how they are answered: kAsioSupportsTimeCode gets 1
        // here, but 0 when it is asked itself.
        return value == kAsioEngineVersion || value == kAsioResetRequest ||
                       value == kAsioResyncRequest || value == kAsioLatenciesChanged ||
                       value == kAsioSupportsTimeInfo || value == kAsioSupportsTimeCode ||
                       value == kAsioSupportsInputMonitor
                   ? 1
                   : 0;
    case kAsioEngineVersion: return 2;
    // Only passes the request on. Closing here would dispose of the buffers from within the
    // driver's own call.
    case kAsioResetRequest: AsioReportReset(); return 1;
    case kAsioResyncRequest:
    case kAsioLatenciesChanged:
    case kAsioSupportsTimeInfo: return 1;
    default: return 0;
    }
}

// Stops the driver and undoes the open: callbacks end first, then the buffers go, then the driver
// is shut down. Any other order could leave a callback with freed buffers. The driver stays loaded
// until LayerClose; without an open driver nothing happens.
int AsioStop()
{
    if (g_buffersCreated.load(std::memory_order_relaxed)) {
        ASIOStop();
        ASIODisposeBuffers();
        ASIOExit();
        g_buffersCreated.store(false, std::memory_order_relaxed);
    }
    return 0;
}

// Undoes an open that was not started. It does not call ASIOStop, so a started driver has to go
// through AsioStop first; after that the flag is false and this does nothing.
void AsioClose()
{
    if (g_buffersCreated.load(std::memory_order_relaxed)) {
        ASIODisposeBuffers();
        ASIOExit();
        g_buffersCreated.store(false, std::memory_order_relaxed);
    }
}

bool AsioControlPanel(const QString& driverName)
{
    // Loading a driver for its panel would replace the one that is open, so the request is refused
    // while buffers exist.
    if (g_buffersCreated.load(std::memory_order_relaxed))
        return false;
    const QByteArray name = driverName.toLatin1();
    if (!loadAsioDriver(name.constData()))
        return false;
    return ASIOControlPanel() == ASE_OK;
}

int AsioBufferFramesNow()
{
    return g_bufferFrames;
}

// True from a successful open until the stop or close, whether or not the driver has been started.
bool AsioBuffersCreated()
{
    return g_buffersCreated.load(std::memory_order_relaxed);
}

// A snapshot of the last open. channelNums lists the inputs first, then the outputs, and is 0 past
// the created buffers.
AsioOpenState AsioOpenStateNow()
{
    AsioOpenState s{};
    s.rateHz = g_state.sampleRate;
    s.postOutput = g_state.postOutput;
    s.inputBuffers = int(g_state.inputBuffers);
    s.outputBuffers = int(g_state.outputBuffers);
    for (int i = 0; i < kMaxBuffers; ++i)
        s.channelNums[i] = g_state.bufferInfos[i].channelNum;
    s.outputBufferBytes = g_outputBufferBytes;
    s.rateSets = g_rateSets;
    return s;
}

namespace {

QStringList LayerDriverNames()
{
    QStringList names;
    for (const std::string& n : PresentAsioDrivers(AsioDriverList::kMaxDrivers))
        names.append(QString::fromLatin1(n.data(), int(n.size())));
    return names;
}

bool LayerProbe(const QString& driver, AsioChannelNames* names)
{
    // Compared and loaded as Latin-1, the same form AsioOpen uses.
    const QByteArray wanted = driver.toLatin1();
    const bool running = g_buffersCreated.load(std::memory_order_relaxed);
    if (running) {
        // One driver per process: the running one answers from the tables of its open, and no
        // other driver is loaded under its thread.
        if (wanted.toStdString() != CurrentAsioDriverName())
            return false;
    } else {
        long in = 0, out = 0;
        const QuietProbe quiet;
        const int r = LoadAndProbe(wanted.constData(), &in, &out);
        // Unloaded before the result is looked at, so a driver that loaded but failed to
        // initialise does not stay behind. The names below come from the copied tables and no
        // longer need it.
        removeCurrentAsioDriver();
        if (r != 0)
            return false;
    }
    names->inputs.clear();
    names->outputs.clear();
    for (long i = 0; i < g_probedInputs; ++i)
        names->inputs.append(QString::fromLatin1(g_inputTable[i].name));
    for (long i = 0; i < g_probedOutputs; ++i)
        names->outputs.append(QString::fromLatin1(g_outputTable[i].name));
    return true;
}

int LayerOpen(const QString& driver,
              const OrvaAudioDevice& input,
              const OrvaAudioDevice& output,
              int rate)
{
    // The qualification is needed: the OrvaAudioDevice arguments would otherwise also bring in the
    // global AsioOpen, which has the same parameters and itself calls through this layer.
    return asio::AsioOpen(driver, input, output, rate);
}

bool LayerStart()
{
    return ASIOStart() == ASE_OK;
}

void LayerStop()
{
    asio::AsioStop();
}

void LayerClose()
{
    asio::AsioClose();
    // Reached with the flag false also after an open that failed late, where FailAfterInit has
    // left the driver loaded; this is what unloads it.
    if (!g_buffersCreated.load(std::memory_order_relaxed))
        removeCurrentAsioDriver();
}

QString LayerError()
{
    // Zeroed, so that the result is an empty string when no text is written.
    char text[124] = {0};
    AsioDriverErrorText(text, sizeof text);
    return QString::fromLatin1(text);
}

// The entries must keep the field order of AsioHostLayer. LayerStop and LayerClose have the same
// type, so swapping them would still compile.
const AsioHostLayer kLayer = {
    &LayerDriverNames,
    &LayerProbe,
    &LayerOpen,
    &AsioBufferFramesNow,
    &LayerStart,
    &LayerStop,
    &LayerClose,
    &LayerError,
};

}  // namespace

// The table to pass to SetAsioHostLayer. It has static storage, which matters because the host
// keeps the pointer and not a copy.
const AsioHostLayer* AsioDriverLayer()
{
    return &kLayer;
}

}  // namespace asio
