// A CLiveLib whose hand-over reaches stand-ins for the engine's device calls: the input stand-in
// keeps what it was given, the output stand-in writes 0x40000000 into every sample but the last
// outputShortBy frames of each call. A stand-in for the live recorder's write counts what each
// record file got. The stand-ins keep fixed arrays: they never allocate.
#pragma once

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "appcore.h"
#include "clivelib.h"

struct StandIn {
    static constexpr int kSeen = 1 << 16;
    static inline int32_t seen[kSeen];  // the input's samples, in order (the first kSeen)
    static inline int inputCalls = 0, outputCalls = 0;
    static inline int64_t inputFrames = 0, outputFrames = 0;
    static inline int largestInputCount = 0, largestOutputCount = 0;
    static inline int32_t lastSend = -1;
    static inline int outputShortBy = 0;
    static inline int width = 2;  // samples per engine frame of the input
    static inline int outputChannels = 2;
    static inline int32_t record[16384];

    static void Reset()
    {
        std::fill(seen, seen + kSeen, -1);
        inputCalls = outputCalls = 0;
        inputFrames = outputFrames = 0;
        largestInputCount = largestOutputCount = 0;
        lastSend = -1;
        outputShortBy = 0;
    }
    static const int32_t* Input(EngineHandle*, int32_t* frames, int32_t count, int32_t send)
    {
        ++inputCalls;
        lastSend = send;
        largestInputCount = std::max(largestInputCount, int(count));
        const int64_t at = inputFrames * width;
        for (int64_t i = 0; i < int64_t(count) * width && at + i < kSeen; ++i)
            seen[at + i] = frames[i];
        inputFrames += count;
        return record;
    }
    static const int32_t* Output(EngineHandle*, int32_t* destination, int32_t count)
    {
        ++outputCalls;
        largestOutputCount = std::max(largestOutputCount, int(count));
        outputFrames += count;
        const int64_t n = int64_t(std::max(0, count - outputShortBy)) * outputChannels;
        for (int64_t i = 0; i < n; ++i)
            destination[i] = 0x40000000;
        return destination;
    }
};

// Two record files the taps may write to; only their addresses are used.
struct RecordStandIn {
    static inline char files[2];
    static RecordFile* File(int i) { return reinterpret_cast<RecordFile*>(&files[i]); }
    static inline int64_t frames[2];
    static inline int calls[2];
    static inline int32_t channels[2];
    static inline const int32_t* last[2];
    static inline int32_t firstFrame[2][2];  // the first two samples of the last call

    static void Reset()
    {
        for (int i = 0; i < 2; ++i) {
            frames[i] = calls[i] = channels[i] = 0;
            last[i] = nullptr;
            firstFrame[i][0] = firstFrame[i][1] = 0;
        }
    }
    static void Write(RecordFile* file, const int32_t* samples, int32_t count, int32_t ch)
    {
        const int i = file == File(1) ? 1 : 0;
        frames[i] += count;
        ++calls[i];
        channels[i] = ch;
        last[i] = samples;
        firstFrame[i][0] = samples[0];
        firstFrame[i][1] = ch > 1 ? samples[1] : 0;
    }
};

class HandoverFixture : public testing::Test {
protected:
    void SetUp() override
    {
        StandIn::Reset();
        RecordStandIn::Reset();
        lib_ = std::make_unique<CLiveLib>();
        lib_->audioInputCall = &StandIn::Input;
        lib_->audioOutputCall = &StandIn::Output;
        // Any non-null engine pointer: the stand-ins never look at it, and no facade call that
        // would is made (the device start's mark).
        static const EngineCalls calls = [] {
            EngineCalls c = *RealEngineCalls();
            c.inputStarting = nullptr;
            return c;
        }();
        lib_->SetEngineCalls(&calls);
        fakeEngine_ = reinterpret_cast<Engine*>(&fakeEngineBytes_);
        lib_->engineHandle.store(&fakeEngine_);
        EngineGateOpen(&lib_->engineBusy);
        lib_->config.blockMs = 20;
        lib_->config.outputRate = 48000;
        audioRunning = true;
    }
    void TearDown() override
    {
        audioRunning = false;
        lib_->recordFile = nullptr;  // the stand-ins' files are not CLiveLib's to free
        lib_->recordFileIn = nullptr;
        EngineGateClose(&lib_->engineBusy);
        lib_->engineHandle.store(nullptr);
        lib_.reset();
    }
    void SetInput(int bits, int deviceChannels, int profileChannels)
    {
        lib_->inputSampleSize = bits;
        lib_->inputChannels = deviceChannels;
        lib_->config.channels = profileChannels;
        const int e = profileChannels < 1 ? 1 : (profileChannels > 8 ? 8 : profileChannels);
        StandIn::width = e < 2 ? 2 : e;
        lib_->callState = 10;
    }
    void SetOutput(int bits, int channels)
    {
        lib_->outputSampleSize = bits;
        lib_->config.outputChannels = channels;
        StandIn::outputChannels = channels < 1 ? 1 : (channels > 8 ? 8 : channels);
    }
    int Input(const std::vector<uint8_t>& block)
    {
        return lib_->AudioInputBuffer(reinterpret_cast<const int*>(block.data()),
                                      int(block.size()));
    }
    int Output(std::vector<uint8_t>& block, int size = -1)
    {
        return lib_->AudioOutputBuffer(reinterpret_cast<int*>(block.data()),
                                       size < 0 ? int(block.size()) : size);
    }

    ScopedSettingsStore store_;
    std::unique_ptr<CLiveLib> lib_;
    Engine* fakeEngine_ = nullptr;
    alignas(8) unsigned char fakeEngineBytes_[8] = {};
};
