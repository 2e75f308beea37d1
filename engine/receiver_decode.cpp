// Receiver decoding: the next packet to output frames, concealment of missing packets by the
// last frame played backwards, the cross-fade out of it, the conversion from the decoded rate to
// the output rate and the channel mapping. Detection and the per-codec dispatch are
// receiver_dispatch.cpp.
// Threads: the one thread that owns decoding (receiver.h). Allocates nothing.
#include <cstring>

#include "receiver.h"

namespace {

constexpr uint8_t kPayloadTypeUlcc = 22;  // one header byte (format) before the data
constexpr int32_t kConsecutiveMissingRestart = 5;

}  // namespace

int32_t Receiver::DecodePacket(int32_t* out, int32_t length, const uint8_t* payload)
{
    const int32_t ch = length < 0 ? concealChannels_ : decChannels_;
    return DecodeInto(out, kWorkSamples / (ch > 0 ? ch : 1), length, payload);
}

int32_t Receiver::DecodeInto(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* p)
{
    if (buf_ == nullptr || out == nullptr)
        return 0;
    int32_t* conceal = buf_->conceal;
    if (length < 0) {
        // Conceal: the last frame backwards in time, each frame's channels kept in order. It
        // starts where the last frame ended, so there is no step.
        SetState(kRxConcealed);
        counters.concealed.fetch_add(1, std::memory_order_relaxed);
        crossFade_ = true;
        const int32_t n = concealFrames_ < maxFrames ? concealFrames_ : maxFrames;
        const int32_t ch = concealChannels_;
        const int32_t last = concealFrames_ - 1;
        for (int32_t i = 0; i < n; ++i)
            std::memcpy(
                out + i * ch, conceal + (last - i) * ch, static_cast<size_t>(ch) * sizeof(int32_t));
        std::memcpy(conceal, out, static_cast<size_t>(n) * ch * sizeof(int32_t));
        concealFrames_ = n;
        return n;
    }

    const int32_t ch = decChannels_ > 0 ? decChannels_ : 1;
    if (maxFrames > kWorkSamples / ch)
        maxFrames = kWorkSamples / ch;  // what the concealment buffer keeps
    int32_t frames = 0;
    if (p != nullptr && length > 0 && decCodec_ >= 0)
        frames = DecodeCodec(out, maxFrames, length, p);
    if (frames <= 0)
        return 0;
    MarkDecoded();

    if (crossFade_ && concealChannels_ == ch) {
        // Linear cross-fade from the concealed audio into the new frame. The concealment
        // buffer holds the last frame as played backwards; read from its end it continues
        // exactly where the concealment stopped. An old frame shorter than the new one
        // contributes only within its own length.
        const int64_t f = frames;
        const int32_t old = concealFrames_;
        for (int32_t i = 0; i < frames; ++i) {
            for (int32_t c = 0; c < ch; ++c) {
                const int64_t fresh = out[i * ch + c];
                const int64_t back = i < old ? conceal[(old - 1 - i) * ch + c] : 0;
                out[i * ch + c] = static_cast<int32_t>(fresh * i / f + back * (f - i) / f);
            }
        }
    }
    crossFade_ = false;
    std::memcpy(conceal, out, static_cast<size_t>(frames) * ch * sizeof(int32_t));
    concealFrames_ = frames;
    concealChannels_ = ch;
    return frames;
}

int32_t Receiver::MapChannels(
    const int32_t* in, int32_t frames, int32_t channels, int32_t* out, int32_t capacity)
{
    const int32_t outCh = outputChannels_;
    const int32_t maxFrames = capacity / outCh;
    if (frames > maxFrames) {
        counters.droppedSamples.fetch_add(static_cast<int64_t>(frames - maxFrames) * outCh,
                                          std::memory_order_relaxed);
        frames = maxFrames;
    }
    if (channels == outCh) {
        std::memcpy(out, in, static_cast<size_t>(frames) * outCh * sizeof(int32_t));
    } else if (channels == 1 && outCh == 2) {
        for (int32_t i = 0; i < frames; ++i)
            out[2 * i] = out[2 * i + 1] = in[i];
    } else if (channels == 2 && outCh == 1) {
        for (int32_t i = 0; i < frames; ++i)
            out[i] = static_cast<int32_t>((static_cast<int64_t>(in[2 * i]) + in[2 * i + 1]) / 2);
    } else {
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < outCh; ++c)
                out[i * outCh + c] = c < channels ? in[i * channels + c] : 0;
    }
    return frames;
}

void Receiver::UpdateLatencyFigures(int32_t frames)
{
    // s: decoded frames per packet at the output rate, averaged over about 8 packets.
    int32_t s = avgFrames_ == 0 ? frames : avgFrames_ + (frames - avgFrames_) / 8;
    if (s < 1)
        s = 1;
    avgFrames_ = s;
    const int64_t rate = outputRate_;
    int32_t pps = static_cast<int32_t>(rate / s);
    if (pps < 1)
        pps = 1;
    pps_.store(pps, std::memory_order_relaxed);
    // Decoded buffers kept ready: one device block's worth, at least 3, at most 16. The
    // low-delay codec with more than two frames per packet sends in bursts: 4.
    int64_t keep = rate * config->blockMs / (static_cast<int64_t>(s) * 1000);
    if (keep < 3)
        keep = 3;
    if (keep > 16)
        keep = 16;
    if (config->codec == kCodecUlcc && config->framesPerPacket > 2)
        keep = 4;
    keepReady_.store(static_cast<int32_t>(keep), std::memory_order_relaxed);
    // Packets held back: the extra jitter buffer plus the dynamic part, in packets.
    const int64_t latencyQ8 = static_cast<int64_t>(extraMs_.load(std::memory_order_relaxed)) * 256 +
                              dynLatencyQ8_.load(std::memory_order_relaxed);
    int64_t target = latencyQ8 * rate / (256 * static_cast<int64_t>(s) * 1000);
    if (target > kMaxPacketTarget)
        target = kMaxPacketTarget;
    if (target < 0)
        target = 0;
    target_.store(static_cast<int32_t>(target), std::memory_order_relaxed);
    totalLatencyMs_.store(static_cast<int32_t>((target + keep) * s * 1000 / rate),
                          std::memory_order_relaxed);
}

void Receiver::Restart()
{
    // A long loss: the stream may have changed. Detect the format again and pre-buffer anew;
    // the flag that hands decoding back is stored by the caller as its last act.
    counters.restarts.fetch_add(1, std::memory_order_relaxed);
    payloadCheck_.store(1, std::memory_order_relaxed);
    ResetReceiver();
    restartPending_ = true;
}

int32_t Receiver::DecodeNext(int32_t* out, int32_t capacity)
{
    if (buf_ == nullptr || out == nullptr || capacity <= 0)
        return 0;
    const int32_t length = TakePacket(buf_->take);
    if (length == 0)
        return 0;  // nothing waiting (or an empty payload)
    return DecodeTaken(length, takenPayloadType_, buf_->take, out, capacity);
}

int32_t Receiver::DecodeTaken(
    int32_t length, uint8_t payloadType, const uint8_t* payload, int32_t* out, int32_t capacity)
{
    if (buf_ == nullptr || out == nullptr || capacity <= 0 || length == 0)
        return 0;
    if (length > kMaxPayloadBytes || (length > 0 && payload == nullptr))
        return 0;
    const bool checking = payloadCheck_.load(std::memory_order_relaxed) != 0;
    if (length > 0 && !checking && payloadType != decType_) {
        // Only the type the format was detected from is decoded. Telephone events, comfort
        // noise and strays inside the stream are a missing packet there; a lasting change of
        // type restarts detection through the consecutive losses.
        counters.otherTypes.fetch_add(1, std::memory_order_relaxed);
        length = -1;
    }
    if (length == -1) {
        missing_.fetch_add(1, std::memory_order_relaxed);
        const int32_t pps = pps_.load(std::memory_order_relaxed);
        const int32_t limit = pps > 20 ? pps / 4 : kConsecutiveMissingRestart;
        if (++consecutiveMissing_ >= limit) {
            consecutiveMissing_ = 0;
            Restart();
        }
    } else {
        consecutiveMissing_ = 0;
    }

    if (length > 0) {
        if (checking) {
            if (!DetectFormat(payloadType, payload, length))
                return 0;  // no decoder for it: the packet is dropped, the next one examined
            payloadCheck_.store(0, std::memory_order_relaxed);
        }
        if (payloadType == kPayloadTypeOpus || payloadType == kPayloadTypeUlcc) {
            // The header byte the sender puts before the coded data.
            ++payload;
            --length;
            if (length == 0)
                return 0;
        }
    } else if (decCodec_ < 0) {
        return 0;  // nothing to conceal for: no stream was decoded yet
    }

    const int32_t ch = length < 0 ? concealChannels_ : decChannels_;
    if (ch < 1)
        return 0;
    int32_t frames;
    if (converting_ && ch == src_.channels) {
        // Decode behind what the converter still holds, then make as many output frames as the
        // held input allows; the unconverted rest waits for the next packet.
        int32_t room = 0;
        int32_t* in = SrcInputSpace(&src_, &room);
        if (in == nullptr)
            return 0;
        const int32_t decoded = DecodeInto(in, room, length, payload);
        if (decoded <= 0 || SrcCommitInput(&src_, decoded) != kSrcOk)
            return 0;
        frames = SrcConvertBufferedAll(&src_, buf_->work, kConvertedSamples / ch);
    } else if (converting_) {
        return 0;  // a concealment of another stream's channels: nothing to convert
    } else {
        frames = DecodeInto(buf_->work, kWorkSamples / ch, length, payload);
    }
    if (frames <= 0)
        return 0;
    UpdateLatencyFigures(frames);
    return MapChannels(buf_->work, frames, ch, out, capacity);
}
