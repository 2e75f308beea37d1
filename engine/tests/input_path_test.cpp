// Input path: fold, input delay, frame assembly, record modes, the bypass of more than two
// channels, overload indication, the no-receive and beep watches, and bad input. The engine runs
// without a worker thread; the tests take the queued frames out of the frame queue themselves.
#include <algorithm>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "encoder.h"
#include "engine.h"
#include "player.h"

namespace input_path_test {

namespace {

// The tests look at the frame queue, the block and the record buffer, so the packet callback has
// nothing to do.
void Discard(const uint8_t*, int32_t, EngineConfig*) {}

// Gives a table row's own name to the test instance. GoogleTest accepts letters, digits and
// underscores there and wants no duplicates within one suite, so new rows need names of that kind.
template <typename T> std::string RowName(const testing::TestParamInfo<T>& i)
{
    return i.param.name;
}

// Owns one engine per test. A test calls Start before anything else, because the helpers below use
// the engine and the config it sets up.
class InputPathFixture : public testing::Test {
protected:
    // Returns void because the ASSERT_ macros leave the function they stand in with a plain
    // return. Gives a 48 kHz L24 profile with 10 ms blocks. With a fold, `channels` is the count
    // after the fold, and the blocks handed over carry two channels.
    void Start(int channels, int fold = 0, int outChannels = 2)
    {
        ClearEngineConfig(&config);
        config.codec = kCodecL24;
        config.protocol = kProtocolRtp;
        config.channels = channels;
        config.inputFold = fold;
        config.networkRate = 48000;
        config.inputRate = 48000;
        config.outputRate = 48000;
        config.outputChannels = outChannels;
        config.blockMs = 10;
        config.meterReleaseMs = 300;
        config.sendPacket = Discard;
        engine = Engine::Create();
        ASSERT_NE(nullptr, engine);
        // Has to be set before NewProfile, so that no worker competes with TakeQueued for the
        // frames.
        engine->workerThread = false;
        // A clock that stands an hour after the start: whatever the tests hand over, at any
        // pace, was captured since the start and is the stream's.
        engine->clock = clock.AsEngineClock();
        ASSERT_EQ(0, engine->NewProfile(&config));
        ASSERT_GT(config.frameSize, 0);
        clock.AdvanceMs(3600 * 1000);
    }
    // Deleting a null pointer does nothing, so a test may delete the engine itself as long as it
    // then clears the pointer.
    void TearDown() override { delete engine; }

    // The engine takes its time from this member, so the engine has to go first. TearDown runs
    // before the fixture's members are destroyed, which keeps that order.
    ManualClock clock;

    // Every frame waiting in the queue, in order, concatenated.
    std::vector<int32_t> TakeQueued()
    {
        std::vector<int32_t> all;
        uint32_t n = 0;
        // n counts samples over all channels, not frames. The samples are copied out before the
        // release, since the slot may be filled again once it is given back.
        while (const int32_t* f = FrameQueuePeek(engine->frameQueue, &n)) {
            all.insert(all.end(), f, f + n);
            FrameQueueRelease(engine->frameQueue);
        }
        return all;
    }

    // The same gain goes to both channels. Filter types and frequencies stay zero, so switching
    // the filter on here brings in the make-up gain without shaping the signal.
    void SetProcessing(bool on, int32_t makeUpDb = 0, bool filterOn = false, double db = 0.0)
    {
        FilterSettings s{};
        s.processingOn = on ? 1 : 0;
        s.filterOn = filterOn ? 1 : 0;
        s.makeUpDb = makeUpDb;
        engine->SetFilter(s, db, db, 0);
    }

    // Fills the received ring with frame p = value(p) and places the positions.
    void PlaceReceived(int32_t read, int32_t write, int32_t (*value)(int32_t frame, int channel))
    {
        // The ring is interleaved by the output channel count, not by the input's. The whole ring
        // is filled, so a read from a wrong position still gives a known value that the test can
        // tell apart.
        const int ch = config.outputChannels;
        for (int32_t p = 0; p < kRingFrames; ++p)
            for (int c = 0; c < ch; ++c)
                engine->receivedRing[static_cast<size_t>(p) * ch + c] = value(p, c);
        engine->receivedRead = read;
        engine->receivedWrite = write;
    }

    // Handed to NewProfile by address and used afterwards: the watch test changes a rate in it
    // while the engine runs and reads the receiver state back from it.
    EngineConfig config;
    Engine* engine = nullptr;
};

// ---- fold

struct FoldCase {
    const char* name;
    // Channels after the fold. The capture has two channels whenever a mono profile folds.
    int channels;
    int fold;
    std::vector<int32_t> capture;  // one frame
    std::vector<int32_t> sent;     // the frame after the fold
    int recordChannels;
};
class Fold : public InputPathFixture, public testing::WithParamInterface<FoldCase> {};

// The fold works in place and packs its result at the front of the block: with "left", the eight
// samples 1000, -2000, 1000, -2000 and so on become 1000 four times, so sent frame i starts at i *
// sent.size(). The record buffer keeps the capture as it was before the fold.
TEST_P(Fold, SendsTheFoldedFrameAndRecordsTheCapture)
{
    const FoldCase& c = GetParam();
    Start(c.channels, c.fold);
    std::vector<int32_t> frames;
    for (int i = 0; i < 4; ++i)
        frames.insert(frames.end(), c.capture.begin(), c.capture.end());
    int32_t recordChannels = 0;
    const int32_t* record = engine->AudioInputBuffer(frames.data(), 4, 0, &recordChannels);
    for (int i = 0; i < 4; ++i)
        for (size_t k = 0; k < c.sent.size(); ++k)
            EXPECT_EQ(c.sent[k], frames[i * c.sent.size() + k]) << "frame " << i;
    ASSERT_EQ(c.recordChannels, recordChannels);
    EXPECT_EQ(c.capture, std::vector<int32_t>(record, record + c.capture.size()));
}

// The sum is not halved: 0x30000000 + 0x20000000 gives 0x50000000. Twice 0x60000000 would be
// 0xC0000000, beyond INT32_MAX, and is clamped. Fold values outside the known ones act as 1, and a
// stereo profile ignores the fold altogether.
const FoldCase kFoldCases[] = {
    {"mono_without_fold", 1, 0, {0x12345600}, {0x12345600}, 1},
    {"left", 1, 1, {1000, -2000}, {1000}, 2},
    {"right", 1, 2, {1000, -2000}, {-2000}, 2},
    {"sum_without_halving", 1, 3, {0x30000000, 0x20000000}, {0x50000000}, 2},
    {"sum_saturates_up", 1, 3, {0x60000000, 0x60000000}, {INT32_MAX}, 2},
    {"sum_saturates_down", 1, 3, {INT32_MIN, -5}, {INT32_MIN}, 2},
    {"unknown_fold_is_left", 1, 9, {7, 8}, {7}, 2},
    {"negative_fold_is_left", 1, -1, {7, 8}, {7}, 2},
    {"stereo_is_not_folded", 2, 3, {7, 8}, {7, 8}, 2},
};
INSTANTIATE_TEST_SUITE_P(Table, Fold, testing::ValuesIn(kFoldCases), RowName<FoldCase>);

// ---- overload

class InputPath : public InputPathFixture {};

TEST_F(InputPath, RightOverloadLightsOnlyTheRightIndicatorForOneSecond)
{
    Start(2);
    SetProcessing(true);
    std::vector<int32_t> block(2 * 480, 0);
    // Index 2 * 100 + 1 is the right channel of frame 100. Bit 0x10000 of a held value is the
    // overload flag.
    block[2 * 100 + 1] = 0x72FF0001;  // one right sample above the threshold
    engine->AudioInputBuffer(block.data(), 480, 1);
    int32_t held[8], levels[8];
    engine->ReadInputMeters(held, levels, 0);
    EXPECT_EQ(0, held[0] & 0x10000);
    EXPECT_EQ(0x10000, held[1] & 0x10000);
    // Lit for one second of input frames (48000 = 100 blocks of 480), then dark.
    std::fill(block.begin(), block.end(), 0);
    // 99 silent blocks are 47520 frames, so the flag is still lit. The 100th block brings the
    // count to 48000 and the flag goes out. Emptying the queue each time keeps it from filling up.
    for (int i = 0; i < 99; ++i) {
        engine->AudioInputBuffer(block.data(), 480, 1);
        TakeQueued();
    }
    engine->ReadInputMeters(held, levels, 0);
    EXPECT_EQ(0x10000, held[1] & 0x10000);
    engine->AudioInputBuffer(block.data(), 480, 1);
    engine->ReadInputMeters(held, levels, 0);
    EXPECT_EQ(0, held[1] & 0x10000);
    EXPECT_EQ(0, held[0] & 0x10000);
}

// Meters are indexed by sent channel, so the overload of the captured right channel has to show at
// index 0. INT32_MIN also covers the sample whose magnitude does not fit into an int32_t.
TEST_F(InputPath, FoldOfTheRightChannelShowsItsOverloadOnTheSentChannel)
{
    Start(1, 2);
    SetProcessing(true);
    int32_t frames[2] = {0, INT32_MIN};
    engine->AudioInputBuffer(frames, 1, 0);
    int32_t held[8], levels[8];
    engine->ReadInputMeters(held, levels, 0);
    EXPECT_EQ(0x10000, held[0] & 0x10000);
}

// ---- input delay

struct DelayCase {
    const char* name;
    int channels;
    // Counts samples over all channels. On stereo it is rounded down to whole frames: 3 samples
    // act as 1 frame, 131071 as 65535. Without the rounding, left and right would change places.
    int32_t delaySamples;  // EngineParam 15
    int32_t block;         // [frames]
    int32_t blocks;
    int32_t wantFrames;  // the delay as it acts
};
class InputDelay : public InputPathFixture, public testing::WithParamInterface<DelayCase> {};

// The delay overwrites the block in place, so the block itself is checked after the call. Output
// frame first + i must be input frame first + i - wantFrames, and silence before the start. With a
// delay of 1, frame 0 is 0 and frame 1 carries +1 and -1.
TEST_P(InputDelay, DelaysByWholeFrames)
{
    const DelayCase& c = GetParam();
    Start(c.channels);
    engine->SetParam(kParamInputDelay, c.delaySamples);
    // Frame j carries +(j+1) on the left and -(j+1) on the right, so a swap shows.
    auto sample = [&](int64_t j, int ch) {
        return static_cast<int32_t>(ch == 0 ? j + 1 : -(j + 1));
    };
    std::vector<int32_t> block(static_cast<size_t>(c.block) * c.channels);
    // Runs on over the blocks, so a position lost or repeated at a block border shows as a wrong
    // value.
    int64_t j = 0;
    for (int b = 0; b < c.blocks; ++b) {
        const int64_t first = j;
        for (int32_t i = 0; i < c.block; ++i, ++j)
            for (int ch = 0; ch < c.channels; ++ch)
                block[static_cast<size_t>(i) * c.channels + ch] = sample(j, ch);
        engine->AudioInputBuffer(block.data(), c.block, 1);
        // The frames are not looked at here; taking them out keeps the queue from filling.
        TakeQueued();
        for (int32_t i = 0; i < c.block; ++i) {
            const int64_t src = first + i - c.wantFrames;
            for (int ch = 0; ch < c.channels; ++ch)
                ASSERT_EQ(src < 0 ? 0 : sample(src, ch),
                          block[static_cast<size_t>(i) * c.channels + ch])
                    << "block " << b << " frame " << i << " channel " << ch;
        }
    }
}

// Ten blocks of 16384 are 163840 frames, more than the largest delay. On mono, 131071 frames of
// silence last to the end of the eighth block less one frame, so the delay memory wraps and over
// two blocks of delayed signal are compared. One sample more, 131072, turns the delay off instead
// of being clamped.
const DelayCase kDelayCases[] = {
    {"none", 2, 0, 480, 3, 0},
    {"odd_delay_on_stereo_stays_frame_aligned", 2, 3, 480, 3, 1},
    {"mono_by_samples", 1, 3, 480, 3, 3},
    {"largest_on_stereo_with_largest_blocks", 2, 131071, 16384, 10, 65535},
    {"largest_on_mono_with_largest_blocks", 1, 131071, 16384, 10, 131071},
    {"beyond_the_largest_is_off", 2, 131072, 480, 2, 0},
    {"negative_is_off", 2, -4, 480, 2, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, InputDelay, testing::ValuesIn(kDelayCases), RowName<DelayCase>);

// ---- frame assembly

TEST_F(InputPath, FramesCarryAcrossBlockBorders)
{
    Start(2);
    const int32_t frameSamples = config.frameSize * 2;
    std::vector<int32_t> sent;
    std::vector<int32_t> queued;
    // Starts at 1 and counts on over the blocks, so each sample is unique and a zero in the queue
    // could not pass for a captured one.
    int32_t next = 1;
    // The counts cover an empty block, a single frame, one frame less than a whole frame of the
    // codec, and blocks that may span several.
    for (int32_t count : {7, 0, 1000, 333, 1, config.frameSize - 1, 2000}) {
        // Two spare samples keep the vector from being empty when count is 0, so data() points to
        // real storage.
        std::vector<int32_t> block(static_cast<size_t>(count) * 2 + 2);
        for (int32_t i = 0; i < 2 * count; ++i)
            block[i] = next++;
        sent.insert(sent.end(), block.begin(), block.begin() + 2 * count);
        engine->AudioInputBuffer(block.data(), count, 1);
        const std::vector<int32_t> q = TakeQueued();
        queued.insert(queued.end(), q.begin(), q.end());
    }
    // Integer division rounds down to whole codec frames. What is left over has to wait in the
    // assembly buffer, whose fill is counted in samples, not in frames.
    const size_t whole = sent.size() / frameSamples * frameSamples;
    ASSERT_EQ(whole, queued.size());
    EXPECT_EQ(std::vector<int32_t>(sent.begin(), sent.begin() + whole), queued);
    EXPECT_EQ(static_cast<int32_t>(sent.size() - whole), engine->assemblyFill);
}

TEST_F(InputPath, BlockOfZeroFramesChangesNothing)
{
    Start(2);
    engine->SetParam(kParamRecordMode, 4);
    std::vector<int32_t> block(2 * 100, 0x01000000);
    engine->AudioInputBuffer(block.data(), 100, 1);
    const std::vector<int32_t> record(engine->recordBuffer, engine->recordBuffer + 200);
    const int32_t fill = engine->assemblyFill, delayWrite = engine->delayWrite;
    const int32_t monitorWrite = engine->monitorWrite;
    const uint32_t level = engine->inputMeters[0].level;
    // The block now differs from what was recorded, so a stage that touched even one sample would
    // change the record buffer, a meter or a write position.
    block.assign(block.size(), 0x7FFFFFFF);
    int32_t channels = 0;
    // An empty block still returns the record buffer and reports its channel count, so a caller
    // can use both without a special case.
    EXPECT_EQ(engine->recordBuffer, engine->AudioInputBuffer(block.data(), 0, 1, &channels));
    EXPECT_EQ(2, channels);
    EXPECT_EQ(record, std::vector<int32_t>(engine->recordBuffer, engine->recordBuffer + 200));
    EXPECT_EQ(fill, engine->assemblyFill);
    EXPECT_EQ(delayWrite, engine->delayWrite);
    EXPECT_EQ(monitorWrite, engine->monitorWrite);
    EXPECT_EQ(level, engine->inputMeters[0].level);
    EXPECT_EQ(0x7FFFFFFF, block[0]);
}

TEST_F(InputPath, FullQueueDropsTheNewestFrameAndCountsIt)
{
    Start(2);
    // The block comes at once, as one hand-over, however slowly the calls run (the clock stands
    // still): only the full queue drops frames.
    const int32_t frameSamples = config.frameSize * 2;
    // The block is three codec frames longer than the queue can hold, and nothing is taken out in
    // between. With the sample's index as its value, the comparison below shows that the oldest
    // frames stay and the last three are lost.
    const int32_t slots = static_cast<int32_t>(engine->frameQueue->slotCount);
    const int32_t frames = (slots + 3) * config.frameSize;
    std::vector<int32_t> block(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<int32_t>(i);
    // In calls of at most 16384 frames, as the hand-over makes them.
    for (int32_t at = 0; at < frames; at += 16384)
        engine->AudioInputBuffer(block.data() + 2 * at, std::min(16384, frames - at), 1);
    EXPECT_EQ(3u, engine->frameQueue->dropped.load());
    const std::vector<int32_t> q = TakeQueued();
    ASSERT_EQ(static_cast<size_t>(slots) * frameSamples, q.size());
    EXPECT_EQ(std::vector<int32_t>(block.begin(), block.begin() + q.size()), q);
}

// ---- record modes

constexpr int32_t kSentL = 0x20000000, kSentR = 0x10000000;
// Single-bit values, so halves and quarters are exact and no sum comes near saturation. Half of
// kSentL plus half of kRxL is 0x10000000 + 0x04000000 = 0x14000000.
constexpr int32_t kRxL = 0x08000000, kRxR = 0x04000000;

int32_t ReceivedConstant(int32_t, int channel)
{
    return channel == 0 ? kRxL : kRxR;
}

struct RecordCase {
    const char* name;
    int32_t mode;
    int channels;
    int fold;
    // Channels in the received ring, which may differ from those of the record buffer; the mix
    // then has to copy one channel to both or average two into one.
    int outChannels;
    std::vector<int32_t> capture;  // one frame
    std::vector<int32_t> record;   // one frame of the record buffer
};
class RecordMode : public InputPathFixture, public testing::WithParamInterface<RecordCase> {};

TEST_P(RecordMode, MixesTheReceivedSignal)
{
    const RecordCase& c = GetParam();
    Start(c.channels, c.fold, c.outChannels);
    engine->SetParam(kParamRecordMode, c.mode);
    // After the 480 frames of this block the write position leads by exactly receivedDelay, the
    // middle of the range in which the reader neither waits nor jumps.
    PlaceReceived(0, 480 + engine->receivedDelay, ReceivedConstant);
    std::vector<int32_t> block;
    for (int i = 0; i < 480; ++i)
        block.insert(block.end(), c.capture.begin(), c.capture.end());
    int32_t channels = 0;
    const int32_t* record = engine->AudioInputBuffer(block.data(), 480, 1, &channels);
    ASSERT_EQ(static_cast<int>(c.record.size()), channels);
    for (int i : {0, 479})
        EXPECT_EQ(c.record,
                  std::vector<int32_t>(record + i * channels, record + (i + 1) * channels))
            << "frame " << i;
    // Mode 0 does not read the ring, so the position stays. Each other mode in the table moves it
    // on by one block.
    EXPECT_EQ(c.mode == 0 ? 0 : 480, engine->receivedRead);
}

// Modes 1 and 3 give the same mix. Mode 4 averages both captured channels into the left,
// 0x18000000, and both received ones into the right, 0x06000000. It takes the capture from before
// the fold: the folded row sends the left channel alone, yet its record holds both.
const RecordCase kRecordCases[] = {
    {"sent_only", 0, 2, 0, 2, {kSentL, kSentR}, {kSentL, kSentR}},
    {"half_each", 1, 2, 0, 2, {kSentL, kSentR}, {kSentL / 2 + kRxL / 2, kSentR / 2 + kRxR / 2}},
    {"half_each_3", 3, 2, 0, 2, {kSentL, kSentR}, {kSentL / 2 + kRxL / 2, kSentR / 2 + kRxR / 2}},
    {"one_received_into_two",
     1,
     2,
     0,
     1,
     {kSentL, kSentR},
     {kSentL / 2 + kRxL / 2, kSentR / 2 + kRxL / 2}},
    {"two_received_into_one", 1, 1, 0, 2, {kSentL}, {kSentL / 2 + kRxL / 4 + kRxR / 4}},
    {"received_only", 2, 2, 0, 2, {kSentL, kSentR}, {kRxL, kRxR}},
    {"received_only_mono_into_stereo", 2, 2, 0, 1, {kSentL, kSentR}, {kRxL, kRxL}},
    {"folded_mono_left_sent_right_received",
     4,
     1,
     1,
     2,
     {kSentL, kSentR},
     {kSentL / 2 + kSentR / 2, kRxL / 2 + kRxR / 2}},
    {"mono_without_fold_still_two_channels", 4, 1, 0, 2, {kSentL}, {kSentL, kRxL / 2 + kRxR / 2}},
    {"stereo_with_one_received", 4, 2, 0, 1, {kSentL, kSentR}, {kSentL / 2 + kSentR / 2, kRxL}},
};
INSTANTIATE_TEST_SUITE_P(Table, RecordMode, testing::ValuesIn(kRecordCases), RowName<RecordCase>);

// Received frame p carries (p + 1) << 8 on both channels, so the frame read shows the position.
int32_t ReceivedPosition(int32_t frame, int)
{
    // The + 1 keeps frame 0 from reading as 0, which would look like silence.
    return (frame + 1) << 8;
}

struct DriftCase {
    const char* name;
    int32_t read;
    int32_t write;  // -1: the output path has not written yet
    bool mixed;
    int32_t firstFrame;  // the ring frame recorded first, when mixed
    int32_t readAfter;
};
class RecordDrift : public InputPathFixture, public testing::WithParamInterface<DriftCase> {};

// What counts is the lead of the write position after this block is read: write - read - 480.
// Below half the delay (2400) nothing is mixed and the reader waits; up to one and a half delays
// (7200) it reads straight on; beyond that it first skips half a delay.
TEST_P(RecordDrift, FollowsTheRingDistance)
{
    const DriftCase& c = GetParam();
    Start(2);
    ASSERT_EQ(4800, engine->receivedDelay);  // 100 ms at 48 kHz
    engine->SetParam(kParamRecordMode, 2);
    PlaceReceived(c.read, c.write, ReceivedPosition);
    std::vector<int32_t> block(2 * 480, kSentL);
    const int32_t* record = engine->AudioInputBuffer(block.data(), 480, 1);
    if (c.mixed) {
        EXPECT_EQ(ReceivedPosition(c.firstFrame, 0), record[0]);
        EXPECT_EQ(ReceivedPosition((c.firstFrame + 479) % kRingFrames, 0), record[2 * 479]);
    } else {
        EXPECT_EQ(0, record[0]);  // nothing received: silence, never the sent signal
        EXPECT_EQ(0, record[2 * 479 + 1]);
    }
    EXPECT_EQ(c.readAfter, engine->receivedRead);
}

// Each limit is tried on both sides: 2399 waits and 2400 reads, 7200 reads on and 7201 jumps. The
// jump starts at frame 2400 and ends at 2400 + 480 = 2880. In the last row the write position has
// wrapped and is the smaller number, so the distance has to be taken modulo the ring.
const DriftCase kDriftCases[] = {
    {"not_started", 0, -1, false, 0, 0},
    {"closer_than_half_the_delay", 0, 480 + 2399, false, 0, 0},
    {"half_the_delay", 0, 480 + 2400, true, 0, 480},
    {"the_delay", 0, 480 + 4800, true, 0, 480},
    {"one_and_a_half_delays", 0, 480 + 7200, true, 0, 480},
    {"beyond_jumps_half_the_delay", 0, 480 + 7201, true, 2400, 2880},
    {"across_the_ring_end",
     16200,
     (16200 + 480 + 4800) % kRingFrames,
     true,
     16200,
     (16200 + 480) % kRingFrames},
};
INSTANTIATE_TEST_SUITE_P(Table, RecordDrift, testing::ValuesIn(kDriftCases), RowName<DriftCase>);

// "Sent left, received right" while nothing is mixed (before the first received block, and when
// the ring runs too close): the right channel is silent, the left the folded sent signal as in a
// mixed block; the mix modes keep the sent signal.
TEST_F(InputPath, UnmixedBlocksRecordNoSentSignalAsReceived)
{
    // First a ring never written, then one that is a single frame too close. Each pass starts its
    // own engine.
    for (const int32_t write : {-1, 480 + 2399}) {
        SCOPED_TRACE(write);
        Start(1, 1);
        engine->SetParam(kParamRecordMode, 4);
        PlaceReceived(0, write, ReceivedConstant);
        std::vector<int32_t> block;
        for (int i = 0; i < 480; ++i)
            block.insert(block.end(), {kSentL, kSentR});
        int32_t channels = 0;
        const int32_t* record = engine->AudioInputBuffer(block.data(), 480, 1, &channels);
        ASSERT_EQ(2, channels);
        for (int i : {0, 479})
            EXPECT_EQ((std::vector<int32_t>{kSentL / 2 + kSentR / 2, 0}),
                      std::vector<int32_t>(record + 2 * i, record + 2 * i + 2))
                << "frame " << i;
        // The mix without a peer is the sent signal, as recorded without mixing.
        engine->SetParam(kParamRecordMode, 0);
        record = engine->AudioInputBuffer(block.data(), 480, 1, &channels);
        // Copied, because the next call writes into the same record buffer. The first call folded
        // the block in place, so it now begins with kSentL twice; both this call and the next one
        // start from that frame and can be compared.
        const std::vector<int32_t> sent(record, record + 2);
        engine->SetParam(kParamRecordMode, 1);
        record = engine->AudioInputBuffer(block.data(), 480, 1, &channels);
        EXPECT_EQ(sent, std::vector<int32_t>(record, record + 2));
        // The next pass creates a new engine, and TearDown must not delete this one a second time.
        delete engine;
        engine = nullptr;
    }
}

// ---- more than two channels

TEST_F(InputPath, MoreThanTwoChannelsBypassFilterFoldMonitorDelayAndGain)
{
    Start(4, 3);
    FilterSettings s{};
    s.type[0] = 10;
    s.frequencyHz[0] = 80;
    s.filterOn = s.processingOn = 1;
    engine->SetFilter(s, 12.0, 12.0, 0);
    engine->SetParam(kParamInputDelay, 8);
    // A whole number of codec frames, so nothing stays in the assembly buffer and the queue has to
    // give back the complete capture.
    const int32_t count = 4 * config.frameSize;
    std::vector<int32_t> capture(static_cast<size_t>(count) * 4);
    for (size_t i = 0; i < capture.size(); ++i)
        capture[i] = static_cast<int32_t>(i * 4099);
    std::vector<int32_t> block = capture;
    int32_t channels = 0;
    const int32_t* record = engine->AudioInputBuffer(block.data(), count, 1, &channels);
    EXPECT_EQ(capture, block);
    EXPECT_EQ(capture, TakeQueued());
    ASSERT_EQ(4, channels);
    EXPECT_EQ(capture, std::vector<int32_t>(record, record + capture.size()));
    // Still the value that stands for "not written": the monitor ring is left out for these
    // profiles.
    EXPECT_EQ(-1, engine->monitorWrite);

    // Record mode 2 replaces the record buffer by the received signal (two channels into four).
    engine->SetParam(kParamRecordMode, 2);
    // The lead after the block is 4800 frames, the received delay at 48 kHz. The two received
    // channels go to the first two of the four, and the others are silent.
    PlaceReceived(0, count + 4800, ReceivedConstant);
    block = capture;
    record = engine->AudioInputBuffer(block.data(), count, 0, &channels);
    EXPECT_EQ((std::vector<int32_t>{kRxL, kRxR, 0, 0}), std::vector<int32_t>(record, record + 4));
    // Mode 1 leaves it alone.
    engine->SetParam(kParamRecordMode, 1);
    block = capture;
    record = engine->AudioInputBuffer(block.data(), count, 0, &channels);
    EXPECT_EQ(std::vector<int32_t>(capture.begin(), capture.begin() + 4),
              std::vector<int32_t>(record, record + 4));
}

// ---- gains through the facade's filter settings

TEST_F(InputPath, MakeUpGainAppliesWhileTheFilterSwitchIsOn)
{
    Start(2);
    SetProcessing(true, 6, true, 0.0);
    // Gains are Q10 with 1024 as unity: 1024 * 10^(6/20) = 2043.1, cut to 2043.
    EXPECT_EQ(2043, engine->encoder->inputGainQ10[0].load());
    int32_t frames[2] = {0x10000000, 0x10000000};
    engine->AudioInputBuffer(frames, 1, 0);
    // The gain works on the upper 24 bits: 0x10000000 becomes 0x100000, times 2043, shifted right
    // by 10, gives 0x1FEC00, and back in 32 bits 0x1FEC0000.
    EXPECT_EQ(static_cast<int32_t>(((0x100000 * 2043) >> 10) * 256), frames[0]);
    SetProcessing(true, 6, false, 0.0);  // filter switch off: no make-up
    EXPECT_EQ(1024, engine->encoder->inputGainQ10[1].load());
    // -60 dB mutes: the plain formula would still give 1024 * 0.001 = 1.02, so 1, but 0 is
    // expected. Just above it, -59.9 dB gives 1.04 and stays at 1.
    engine->SetFilter(FilterSettings{}, -60.0, -59.9, 0);
    EXPECT_EQ(0, engine->encoder->inputGainQ10[0].load());
    EXPECT_EQ(1, engine->encoder->inputGainQ10[1].load());
}

TEST_F(InputPath, PlayerWithoutAFileMixesNothing)
{
    Start(1);
    engine->player = new Player();
    engine->playFlag.store(1);
    for (int32_t mode : {0, 1}) {
        engine->SetPlayerGains(0.0, 0.0, mode);
        // Multiples of 256, so a stage that works on 24 bits hands them back exactly and any
        // difference comes from the player mix.
        int32_t frames[3] = {0x12345600, -0x100, 0x7E000000};
        int32_t channels = 0;
        const int32_t* record = engine->AudioInputBuffer(frames, 3, 0, &channels);
        EXPECT_EQ((std::vector<int32_t>{0x12345600, -0x100, 0x7E000000}),
                  std::vector<int32_t>(frames, frames + 3));
        ASSERT_EQ(2, channels);  // the record buffer of a playing mono profile has two channels
        EXPECT_EQ(0x12345600, record[0]);
        EXPECT_EQ(0x12345600, record[1]);
    }
}

// ---- watches

TEST_F(InputPath, NoReceiveAndBeepCountInputFrames)
{
    Start(2);
    config.outputRate = 44100;  // the thresholds follow the input rate, not the output rate
    engine->SetParam(kParamNoReceiveTime, 1);
    engine->SetParam(kParamWarningBeep, 1);
    std::vector<int32_t> block(2 * 480, 0);
    // 100 * 480 = 48000 frames reach the one-second limit without tripping it. Block 101 changes
    // the receiver state, and the beep cycle starts one block later, in block 102.
    for (int i = 0; i < 100; ++i) {  // exactly one second
        engine->AudioInputBuffer(block.data(), 480, 1);
        TakeQueued();
    }
    EXPECT_EQ(kRxReset, ConfigReceiverState(&config));
    engine->AudioInputBuffer(block.data(), 480, 1);
    EXPECT_EQ(kRxNoReceive, ConfigReceiverState(&config));
    EXPECT_EQ(0, engine->beep.remaining);
    engine->AudioInputBuffer(block.data(), 480, 1);
    EXPECT_EQ(48000, engine->beep.remaining);  // a 1000 ms cycle
    EXPECT_EQ(24000, engine->beep.silent);     // whose last 500 ms are silent

    // Not sending clears both counts.
    engine->AudioInputBuffer(block.data(), 480, 0);
    EXPECT_EQ(0, engine->noReceiveCount);
    EXPECT_EQ(0, engine->beepCount);
}

// ---- bad input

TEST_F(InputPath, ExtremeSamplesPassEveryStage)
{
    // Full-scale squares and runs of the most negative sample through the filter at +20 dB, the
    // saturating fold, the delay, the meters and record mode 4: the meters read full scale and
    // overload, and under UBSan nothing is reported.
    Start(1, 3);
    FilterSettings s{};
    s.type[0] = 10;
    s.frequencyHz[0] = 80;
    s.filterOn = s.processingOn = 1;
    engine->SetFilter(s, 20.0, 20.0, 0);
    engine->SetParam(kParamInputDelay, 77);
    engine->SetParam(kParamRecordMode, 4);
    // The write position stands still while each mixed block reads 480 frames, so the lead falls
    // from 4320 to 2400 over the first five blocks. After that the ring is too close, and the
    // remaining blocks go through the unmixed branch of mode 4.
    PlaceReceived(0, 4800, [](int32_t frame, int) { return frame % 2 ? INT32_MIN : INT32_MAX; });
    std::vector<int32_t> block(2 * 480);
    for (int b = 0; b < 20; ++b) {
        // Each third block is INT32_MIN throughout. The others are squares with 24 samples, or 12
        // stereo frames, per half wave, about 2 kHz. Left and right have the same sign, so the
        // fold saturates on each frame.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = (b % 3 == 0) ? INT32_MIN : ((i / 24) % 2 ? INT32_MAX : INT32_MIN);
        int32_t channels = 0;
        engine->AudioInputBuffer(block.data(), 480, 1, &channels);
        ASSERT_EQ(2, channels);
        TakeQueued();
    }
    int32_t held[8], levels[8];
    engine->ReadInputMeters(held, levels, 0);
    EXPECT_EQ(0x10000, held[0] & 0x10000);
    EXPECT_LE(levels[0], 2);  // near full scale
}

TEST_F(InputPath, BadFrameCountsAreRefusedAndCounted)
{
    Start(2);
    // Has room for one frame more than the largest block, so the call with kRingFrames + 1 has
    // real memory behind it.
    std::vector<int32_t> block(2 * (kRingFrames + 1), 0x01000000);
    const uint32_t levelBefore = engine->inputMeters[0].level;
    for (int32_t count : {-1, kRingFrames + 1, INT32_MIN})
        EXPECT_EQ(engine->recordBuffer, engine->AudioInputBuffer(block.data(), count, 1));
    EXPECT_EQ(3u, engine->refusedBlocks.load());
    EXPECT_EQ(0, engine->assemblyFill);
    EXPECT_EQ(0, engine->delayWrite);
    EXPECT_EQ(levelBefore, engine->inputMeters[0].level);
    // A null block is ignored as well, but not counted: the counter still stands at 3 below.
    EXPECT_EQ(engine->recordBuffer, engine->AudioInputBuffer(nullptr, 480, 1));
    EXPECT_EQ(0, engine->delayWrite);
    engine->AudioInputBuffer(block.data(), kRingFrames, 1);  // the largest block is taken
    EXPECT_EQ(3u, engine->refusedBlocks.load());
    // The delay position counts samples, so two per stereo frame. It moves although no delay is
    // set, because the delay memory is written in either case.
    EXPECT_EQ(2 * kRingFrames, engine->delayWrite);
}

}  // namespace

}  // namespace input_path_test
