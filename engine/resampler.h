// Sample-rate converter: one polyphase FIR design for every rate pair, on the engine's 32-bit
// left-justified samples (full scale 2^31), 1 to 8 interleaved channels.
//
// Users: the Encoder (device rate to network rate, on the encode path), the Receiver (decoded rate
// to the output rate, on the thread that decodes) and the Player (file rate to the device rate,
// once per reader on the device threads).
//
// Threads: set-up (SrcReserve, SrcInit) on a thread that may allocate; SrcInitReserved and every
// conversion call allocate nothing, take no lock and use integer multiply-accumulate only, so they
// may run on the audio, encode and datagram threads. One state is used by one thread at a time.
//
// Design. The step is the exact ratio in : out reduced by the greatest common divisor, so the
// long-run frame counts are exact (10 s at 22050 Hz make 480000 frames at 48000 Hz). The filter is
// a Hann-windowed sinc whose cut-off (half amplitude) lies at 22050/48000 x min(in, out) Hz and
// whose window spans 8 periods of the lower rate either side of its centre; from a higher input
// rate the window is stretched to match, so the filter gets longer (16 taps per output frame up to
// 48 kHz input, 32 from 96 kHz to 48 kHz, 96 from 48 kHz to 8 kHz). Every phase of the filter
// sums to exactly 1.0, so the pass-band gain is 1 at every rate pair. Each state owns its
// coefficients.
//
// Positions. With the read position at input frame p and the phase at f / L, the next output
// frame lies at input position p + leadFrames + f / L and reads the taps input frames p .. p +
// taps - 1, never any frame beyond them. Then f grows by S; each time it passes L, p advances by
// one frame (consumed).
#pragma once

#include <cstdint>

enum SrcStatus {
    kSrcOk = 0,
    kSrcBadRate = -1,      // a rate <= 0 or above 384000 Hz, or one rate over 48 times the other
    kSrcBadChannels = -2,  // a channel count outside 1 .. 8
    kSrcBadCount = -3,     // a negative count, null buffers, or more than the buffer holds
    kSrcShortInput = -4,   // fewer input frames than the requested output frames need
    kSrcNoRoom = -5,       // the rate pair needs more storage than was reserved
    kSrcNoMemory = -6,     // the storage could not be allocated
    kSrcNotReady = -7,     // no successful set-up yet
};

// Text for logs; never null.
const char* SrcStatusText(int status);

constexpr int32_t kSrcMaxRate = 384000;  // [Hz]
constexpr int32_t kSrcMaxRatio = 48;     // 384000 / 8000: the widest pair the engine meets
constexpr int32_t kSrcMaxChannels = 8;
// Filter phases kept per converter. A pair whose reduced output step has more phases (only
// uncommon pairs such as 11025 to 384000 Hz) picks the nearest phase from this many, a timing
// error of at most 1/4096 of an input period: -64 dB at worst, at the top of the pass band.
// Frame counts stay exact.
constexpr int32_t kSrcMaxPhases = 2048;
// Input buffer of a state when the owner reserves none: 16384 samples (64 KB), as much as one
// decoded packet or one device block holds.
constexpr int32_t kSrcDefaultInputSamples = 16384;
// The converter's own clamp: 0x3FFFFFF shifted left 5. Louder results saturate here.
constexpr int32_t kSrcClamp = 0x7FFFFFE0;

struct SrcState {
    SrcState() = default;
    ~SrcState();  // frees the storage
    SrcState(const SrcState&) = delete;
    SrcState& operator=(const SrcState&) = delete;

    // Set by SrcInit / SrcInitReserved; read-only for callers.
    int32_t inputRate = 0;      // [Hz]
    int32_t outputRate = 0;     // [Hz]
    int32_t channels = 0;       // of the state's own input buffer
    int32_t phaseCount = 0;     // L = outputRate / gcd: phase steps per input frame
    int32_t phaseStep = 0;      // S = inputRate / gcd: phase steps per output frame
    int32_t phase = 0;          // 0 .. L-1: position between two input frames, in 1/L frames
    int32_t taps = 0;           // input frames each output frame reads: 2 x (leadFrames + 1)
    int32_t leadFrames = 0;     // [input frames] from the read position to the output instant
    int32_t rows = 0;           // filter phases stored: L, or kSrcMaxPhases when L is larger
    int32_t* coeffs = nullptr;  // rows x taps, Q28; every row sums to exactly 1 << 28
    int32_t coeffCapacity = 0;  // [coefficients] allocated
    bool reserved = false;      // storage fixed by SrcReserve: set-up never allocates

    // The state's own input buffer (the encoder's, the player's and the receiver's hold of
    // unconverted frames): frames [readFrame, bufferedFrames) are not yet consumed.
    int32_t* input = nullptr;
    int32_t inputCapacity = 0;   // [samples]
    int32_t bufferedFrames = 0;  // [frames] valid from the start of input
    int32_t readFrame = 0;       // [frames] consumed from the start of input
};

// ---- Set-up ---------------------------------------------------------------------------------

// Coefficients a rate pair needs, or kSrcBadRate.
int32_t SrcCoefficientsNeeded(int32_t inputRate, int32_t outputRate);
// The most coefficients any input rate from 1 Hz up to maxInputRate needs at this output rate:
// what an owner that learns its input rate later (the receiver) reserves. Or kSrcBadRate.
int32_t SrcCoefficientsBound(int32_t maxInputRate, int32_t outputRate);

// Allocates storage for coefficientCount coefficients and an input buffer of inputSamples
// samples, and fixes it: SrcInit and SrcInitReserved then never allocate, and refuse a pair that
// does not fit with kSrcNoRoom. Not on a real-time thread. 0, kSrcBadCount or kSrcNoMemory.
int SrcReserve(SrcState* s, int32_t coefficientCount, int32_t inputSamples);

// Sets the state up for a rate pair: computes the coefficients, phase 0, and fills the state's
// own input buffer with leadFrames frames of silence, so that output frame 0 lies on the first
// frame appended. Grows the storage when it was not reserved (not on a real-time thread; the input
// buffer gets kSrcDefaultInputSamples). 0 or a negative SrcStatus; on failure the state is not
// ready.
int SrcInit(SrcState* s, int32_t inputRate, int32_t outputRate, int32_t channels);
// The same without allocation, for a thread that must not allocate (the receiver sets its
// converter up on the thread that decodes): kSrcNoRoom when the reserved storage is too small.
int SrcInitReserved(SrcState* s, int32_t inputRate, int32_t outputRate, int32_t channels);

// Input frames that must be readable from the current read position to make outFrames frames
// (0 for outFrames <= 0). What the encoder and the player hold before they convert.
int32_t SrcInputFramesNeeded(const SrcState* s, int32_t outFrames);
// Input buffer [samples] an owner reserves when it converts outFrames frames (at least 1) at a
// time from held input and appends appendFrames frames between conversions: the most input
// left unconverted (one frame short of the need at the worst phase) plus one append. Also
// enough for every lower input rate. Or kSrcBadRate, kSrcBadChannels, kSrcBadCount.
int32_t SrcInputSamplesFor(int32_t inputRate,
                           int32_t outputRate,
                           int32_t channels,
                           int32_t outFrames,
                           int32_t appendFrames);
// The reserve the shared variants keep: the input frames one output frame reads.
inline int32_t SrcReserveFrames(const SrcState* s)
{
    return s->taps;
}

// ---- Conversion on the caller's buffer ------------------------------------------------------
// in: inFrames interleaved frames from the current read position. The state keeps only the phase;
// the caller keeps the frames from the returned count on (they are the next call's start).

// Make exactly outFrames frames. Returns the input frames consumed, or kSrcShortInput when
// inFrames < SrcInputFramesNeeded(s, outFrames), kSrcBadCount, kSrcBadChannels, kSrcNotReady; on
// an error nothing is written and the state is unchanged.
int32_t
SrcConvertMono(SrcState* s, const int32_t* in, int32_t inFrames, int32_t* out, int32_t outFrames);
int32_t
SrcConvertStereo(SrcState* s, const int32_t* in, int32_t inFrames, int32_t* out, int32_t outFrames);
int32_t SrcConvertMulti(SrcState* s,
                        const int32_t* in,
                        int32_t inFrames,
                        int32_t* out,
                        int32_t outFrames,
                        int32_t channels);

// Make as many frames as the input allows while keeping the reserve (never reading beyond
// inFrames), at most outCapacity. *made gets the frames made; returns the input frames consumed
// or a negative SrcStatus (then *made is 0). The count made varies from call to call.
int32_t SrcConvertMonoShared(SrcState* s,
                             const int32_t* in,
                             int32_t inFrames,
                             int32_t* out,
                             int32_t outCapacity,
                             int32_t* made);
int32_t SrcConvertStereoShared(SrcState* s,
                               const int32_t* in,
                               int32_t inFrames,
                               int32_t* out,
                               int32_t outCapacity,
                               int32_t* made);
int32_t SrcConvertMultiShared(SrcState* s,
                              const int32_t* in,
                              int32_t inFrames,
                              int32_t* out,
                              int32_t outCapacity,
                              int32_t* made,
                              int32_t channels);

// ---- Conversion on the state's own input buffer (s->channels channels) ----------------------

// Where the next input frames go: moves the unconsumed frames to the front of the buffer, sets
// *freeFrames to the room behind them and returns the first free position. Null when not ready.
int32_t* SrcInputSpace(SrcState* s, int32_t* freeFrames);
// Counts frames written into the space. kSrcBadCount when more than the room.
int SrcCommitInput(SrcState* s, int32_t frames);
// SrcInputSpace, copy, SrcCommitInput. kSrcBadCount (nothing appended) when they do not fit.
int SrcAppendInput(SrcState* s, const int32_t* frames, int32_t count);
// Frames held and not yet consumed.
inline int32_t SrcHeldFrames(const SrcState* s)
{
    return s->bufferedFrames - s->readFrame;
}

// Exactly outFrames frames when enough input is held: returns outFrames; 0 when more input is
// needed (nothing made); or a negative SrcStatus.
int32_t SrcConvertBuffered(SrcState* s, int32_t* out, int32_t outFrames);
// As many frames as the held input allows, at most outCapacity: returns the frames made or a
// negative SrcStatus.
int32_t SrcConvertBufferedAll(SrcState* s, int32_t* out, int32_t outCapacity);

// ---- The prototype --------------------------------------------------------------------------

// Tap i (0 .. 7680) of the prototype at the 48 kHz design, as stored tables of earlier versions
// held it: A x sinc((i - 3840) / Z) x (0.5 + 0.5 cos(2 pi (i - 3840) / 7680)) truncated toward
// zero, Z = 23040000 / 44100, A = 27658.7. Every converter samples the same curve (stretched to
// its rate pair) in floating point at set-up. 0 outside the range.
int32_t SrcPrototypeTap(int32_t i);
