// Layer II decoding through libmad: MPEG-1 (32, 44.1, 48 kHz) and MPEG-2 (16, 22.05, 24 kHz)
// Layer II frames, one frame per call, to engine samples (16-bit x 65536).
//
// Every frame is parsed by libmad from its own header: the caller hands over the whole frame,
// and the glue places the next frame's 4 header bytes and libmad's guard bytes behind it. The
// length of a frame comes from its own header (Mp2FrameLength); only free format (bit-rate
// index 0) uses the bit rate configured at open. Headers with a reserved or forbidden field
// (layer, bit-rate index 15, sampling frequency 11, emphasis 10) are not Layer II frames this
// decoder plays: such frames are dropped and counted.
//
// Channels. The output keeps the channel count given at open (the detected one: single and
// dual channel give 1, stereo and joint stereo 2). A dual-channel frame in a one-channel output
// gives its first channel, a stereo frame the mean of both; a single-channel frame in a
// two-channel output is duplicated.
//
// Diagnostics. The decoding thread does no I/O: each failed frame is counted by libmad error
// code and a fixed record of it goes into a bounded lock-free queue (one producer, the decoding
// thread; one consumer, a thread that may write files). A full queue counts the record as lost
// and never waits. Mp2TakeLogLine formats the records into text lines for the consumer.
//
// Threads: one decoder object belongs to one stream and is used by one thread at a time; the log
// queue's consumer may be another thread. Allocation: none, also not in open (libmad allocates
// only for Layer III, which never reaches it here).
#pragma once

#include <atomic>
#include <cstdint>
#include <mad.h>

#include "mp2_frame.h"

// The longest Layer II frame: 384 kbit/s at 32 kHz with padding, 144 x 384000 / 32000 + 1.
constexpr int32_t kMp2DecodeMaxFrameBytes = 1729;
constexpr int32_t kMp2HeaderBytes = 4;
// The frame, the next frame's header, and the zero bytes libmad may read past a frame.
constexpr int32_t kMp2FrameBufferBytes =
    kMp2DecodeMaxFrameBytes + kMp2HeaderBytes + MAD_BUFFER_GUARD;
// libmad's Layer II reader trusts the bit allocation and does not stop at the frame's end, so a
// damaged frame can make it read on. The most it can read is 4500 bytes: header 32 bits, CRC 16,
// allocations 2 x 94, scfsi 2 x 30 x 2, scale factors 2 x 30 x 18 and samples 2 x 30 x 36 x 16
// (two channels, 30 subbands, 16-bit classes), 35,996 bits. The buffer holds that and the guard,
// so no frame, however damaged, reads outside it.
constexpr int32_t kMp2ReadBytes = 4608;
static_assert(kMp2ReadBytes >= 4500 + MAD_BUFFER_GUARD && kMp2ReadBytes >= kMp2FrameBufferBytes,
              "the decode buffer holds the longest frame and the longest read");
constexpr int32_t kMp2LogSlots = 32;      // power of two, so write - read wraps cleanly
constexpr int32_t kMp2LogLineBytes = 96;  // what Mp2TakeLogLine writes at most, with the NUL

enum Mp2DecodeStatus {
    kMp2DecodeOk = 0,
    kMp2DecoderNotOpen = -1,  // no decoder open
    kMp2BadHeader = -2,       // not a Layer II header, or a reserved field: dropped and counted
    kMp2BadLength = -3,       // shorter than its header says, or longer than any Layer II frame
    kMp2DecodeError = -4      // libmad refused the frame (counted and queued for the log)
};
const char* Mp2DecodeStatusText(int status);

// One failed frame, as the decoding thread records it.
struct Mp2LogRecord {
    int32_t
        madError;   // libmad error code, or a negative Mp2DecodeStatus for a frame libmad never saw
    int64_t frame;  // frames handed to the decoder before this one
    uint8_t header[4];  // the frame's first four bytes
};

// Error counts by cause. Relaxed words that stand alone; read by any thread.
struct Mp2Counters {
    std::atomic<int64_t> decoded{0};      // frames synthesised
    std::atomic<int64_t> badHeader{0};    // dropped: no Layer II header or a reserved field
    std::atomic<int64_t> badLength{0};    // dropped: truncated or too long
    std::atomic<int64_t> lostSync{0};     // libmad 0x01xx: header errors
    std::atomic<int64_t> badFrame{0};     // libmad 0x02xx: errors in the frame's data
    std::atomic<int64_t> bufferError{0};  // libmad 0x00xx: not recoverable
    std::atomic<int64_t> logLost{0};      // records dropped because the log queue was full
};

struct Mp2Decoder {
    bool open = false;
    int32_t channels = 0;     // output channels, fixed at open (1 or 2)
    int32_t bitrate = 64000;  // [bit/s] used for free-format frame lengths
    int32_t rateHz = 0;       // of the last valid header
    int32_t frameLength = 0;  // [bytes] of the last valid header, kept over a bad one
    int64_t frames = 0;       // frames handed to Mp2DecodeFrame
    alignas(8) uint8_t buffer[kMp2ReadBytes] = {};
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    Mp2Counters counters;
    // log queue: records written by the decoding thread, taken by the consumer
    Mp2LogRecord log[kMp2LogSlots] = {};
    std::atomic<uint32_t> logWrite{0};  // stored by the producer only (release: publishes a record)
    std::atomic<uint32_t> logRead{0};   // stored by the consumer only (release: frees a slot)
};

// The frame length in bytes from a frame's own 4 header bytes: 144 x bit rate / sample rate,
// plus 1 with the padding bit, the bit rate from the header's index (MPEG-1 or MPEG-2 Layer II
// table), or the decoder's configured bit rate for free format (index 0). Returns 0 when the
// bytes are no Layer II header or carry a reserved field; the decoder's frameLength and rateHz
// follow a valid header and are kept otherwise. decoder may be null (free format then gives 0).
int32_t Mp2FrameLength(Mp2Decoder* decoder, const uint8_t* header);

// Opens the decoder for a stream: the output channel count (1 or 2, others are clamped), the
// bit rate [bit/s] for free-format frames (1..384000, else 64000), and the stream's first header
// (may be null), which sets the first frame length. Opening an open decoder changes nothing but
// the first frame length. Returns kMp2DecodeOk.
int Mp2OpenDecoder(Mp2Decoder* decoder, const uint8_t* header, int32_t channels, int32_t bitrate);

// Decodes one frame. frame holds length bytes, the frame's own header first; next is the next
// frame's 4 header bytes (null: the frame's own header stands in). Writes kMp2FrameSamples frames
// of the decoder's channels (interleaved) to out and returns kMp2DecodeOk; on any failure out keeps
// its contents and a negative Mp2DecodeStatus is returned. CRC words are skipped, never checked.
int Mp2DecodeFrame(
    Mp2Decoder* decoder, const uint8_t* frame, int32_t length, const uint8_t* next, int32_t* out);

// Releases libmad's state; the log queue keeps its records for the consumer.
void Mp2CloseDecoder(Mp2Decoder* decoder);

// The consumer's side of the log queue: formats the oldest record into line (a NUL-terminated
// text without a line end, at most bytes - 1 characters) and returns true; false when the queue
// is empty.
bool Mp2TakeLogLine(Mp2Decoder* decoder, char* line, int32_t bytes);
