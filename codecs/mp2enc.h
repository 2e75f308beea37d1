// MPEG audio Layer II encoder: MPEG-1 (32, 44.1, 48 kHz) and the half rates of MPEG-2 (16,
// 22.05, 24 kHz), mono or stereo, constant bitrate, psychoacoustic model 1 in integers.
//
// Frames. Each frame codes 1152 samples per channel into exactly FrameBytes() bytes: no padding,
// no CRC, no joint stereo, no ancillary data (the bits the allocation leaves are zero). The
// bitstream writer holds one frame and the 4 bytes after it, so a frame goes to the output
// function when the next frame's header has been written: every Mp2EncodeFrame hands over the
// frame of the call before it (the first call hands over nothing), and Mp2CloseEncoder hands
// over the last one.
//
// Safety. Every code is clamped to steps - 1 (a subband sample of exactly its scale factor
// quantises to the top code), and 62 is the largest scale-factor index written, since strict
// decoders refuse 63.
//
// Threads: one encoder object per stream; nothing is shared between objects, so two encoders
// run in two threads without a lock. Allocation: only Mp2OpenEncoder; coding allocates nothing.
#pragma once

#include <cstdint>

#include "mp2_frame.h"

enum Mp2Status {
    kMp2Ok = 0,
    kMp2BadRate = -1,        // rate code outside 0..5
    kMp2BadBitrate = -2,     // bitrate index outside 0..13
    kMp2ForbiddenPair = -3,  // MPEG-1: mono above 192 kbit/s, stereo at 32, 48, 56 or 80 kbit/s
    kMp2NoMemory = -4,       // the work buffers could not be allocated
    kMp2NotOpen = -5,
};
const char* Mp2StatusText(int status);

// The largest frame: 384 kbit/s at 32 kHz, 384 x 2880 / 640.
constexpr int32_t kMp2MaxFrameBytes = 1728;

// Receives each whole frame. Returns the bytes it took.
typedef int32_t (*Mp2OutputFn)(void* context, const uint8_t* bytes, int32_t length);

struct Mp2Work;  // filterbank, model and bitstream state, allocated by Mp2OpenEncoder

struct Mp2Encoder {
    // The caller fills these before each Mp2EncodeFrame; only input[0] is read in mono.
    int16_t input[2][kMp2FrameSamples] = {};

    // Set by Mp2OpenEncoder.
    int32_t rateCode = 0;      // 0 44100, 1 48000, 2 32000, 3 22050, 4 24000, 5 16000 Hz
    int32_t bitrateIndex = 0;  // 0..13 in the table of the version (bitrate_index - 1)
    int32_t channels = 0;      // 1 or 2; 0 while closed
    int32_t rateHz = 0;
    int32_t bitrateKbps = 0;
    int32_t frameBytes = 0;     // bytes of every frame
    int32_t availableBits = 0;  // frameBytes x 8
    int32_t table = 0;          // allocation table 0..4
    int32_t sblimit = 0;        // coded subbands
    Mp2OutputFn output = nullptr;
    void* context = nullptr;
    Mp2Work* work = nullptr;
};

// Opens (first closing a previous state) for a rate code, a bitrate index and stereo (non-zero:
// 2 channels). Returns 0 or a negative Mp2Status; a refused open leaves the encoder closed.
int Mp2OpenEncoder(Mp2Encoder* e,
                   Mp2OutputFn output,
                   void* context,
                   int32_t rateCode,
                   int32_t bitrateIndex,
                   int32_t stereo);
// Codes the input arrays as one frame and hands the previous frame to the output function.
// Returns the bits of the frame just coded (availableBits), or a negative Mp2Status.
int32_t Mp2EncodeFrame(Mp2Encoder* e);
// Hands over the frame still held and frees the state. Closing a closed encoder does nothing.
void Mp2CloseEncoder(Mp2Encoder* e);

// The allocation table and sblimit for a version, rate and bitrate (kbit/s in total).
void Mp2ChooseTable(
    int32_t rateCode, int32_t bitrateKbps, int32_t channels, int32_t* table, int32_t* sblimit);
