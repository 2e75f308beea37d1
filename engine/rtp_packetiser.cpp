// RTP packetiser: aggregation, payload type and timestamp clock, the two-letter header
// extensions, payload headers, redundancy, and the packets that end a stream.
// Threads: SendRtp on the thread that encodes (the encode worker, or the audio input thread for
// codecs 11 and 12); SendRtpStop on the GUI thread once that thread has stopped using this
// state. Allocates nothing, takes no lock. The "LS" statistics are read from the receiver, whose
// getters read single words written by the datagram and device threads.
#include <cstring>

#include "encoder.h"
#include "receiver.h"

namespace {

enum TimestampClock { kClockSamples, kClockHalfSamples, kClock90kHz };

bool TextIsSet(const char* text)
{
    return text != nullptr && text[0] != '\0';
}

// The engine's payload type and timestamp clock for a codec; a negotiated type (0 or more)
// replaces the type, and for the 90 kHz row also decides the clock.
void ChoosePayloadType(int32_t codec,
                       bool sip,
                       int32_t channels,
                       bool compMode,
                       int32_t negotiated,
                       int32_t* type,
                       TimestampClock* clock)
{
    *clock = kClockSamples;
    switch (codec) {
    case kCodecG711A: *type = 8; break;
    case kCodecG711U: *type = 0; break;
    case kCodecG722:
        *type = 9;
        *clock = kClockHalfSamples;  // RFC 3551: G.722 counts 8000 Hz
        break;
    case kCodecL16: *type = sip ? 97 : (channels == 1 ? 11 : 10); break;
    case kCodecUlcc:
    case kCodecUlcc24:
    case kCodecUlccS: *type = 22; break;
    case kCodecOpusLowDelay:
    case kCodecOpusVoice:
    case kCodecOpusAudio: *type = 21; break;
    case kCodecL24: *type = sip ? 97 : 22; break;
    default:
        // Layer II, AAC and all others: MPEG audio on the 90 kHz clock.
        *type = compMode ? 97 : 14;
        *clock = kClock90kHz;
        if (negotiated >= 0 && (negotiated == 0 || negotiated >= 96))
            *clock = kClockSamples;
        break;
    }
    if (negotiated >= 0)
        *type = negotiated;
}

uint16_t FirstRecordCodecCode(int32_t compCodec)
{
    switch (compCodec) {
    case 0: return 2;
    case 1: return 11;
    case 3: return 12;
    default: return 0;
    }
}

}  // namespace

// ---- compatibility records

void BuildCompatRecords(uint8_t first[kCompatRecordBytes],
                        uint8_t second[kCompatRecordBytes],
                        int32_t compCodec,
                        int32_t compBitrate,
                        int32_t codec,
                        int32_t bitrate,
                        int32_t channels)
{
    const uint16_t firstCode = FirstRecordCodecCode(compCodec);
    uint16_t secondCode = firstCode;
    if (codec == 0)
        secondCode = 2;
    else if (codec == 1)
        secondCode = 11;
    else if (codec == 2)
        secondCode = 12;
    else if (codec >= 3 && codec <= 5)
        secondCode = 0;
    const uint8_t firstFlag = compCodec == 0 ? 1 : 0;
    const uint8_t secondFlag = codec == 0 ? 1 : (codec == 1 ? 0 : firstFlag);

    const auto fill = [](uint8_t* r, uint16_t code, int32_t rate, bool isFirst) {
        std::memset(r, 0, kCompatRecordBytes);
        WriteExtensionHeader(r, kExtCompatRecord, 9);
        r[4] = 0x01;
        r[6] = isFirst ? 0x01 : 0x00;
        r[8] = static_cast<uint8_t>(code);
        r[9] = static_cast<uint8_t>(code >> 8);
        r[10] = 0x80;  // 48000, little-endian
        r[11] = 0xBB;
        const uint32_t u = static_cast<uint32_t>(rate);
        r[14] = static_cast<uint8_t>(u);
        r[15] = static_cast<uint8_t>(u >> 8);
        r[16] = static_cast<uint8_t>(u >> 16);
        r[17] = static_cast<uint8_t>(u >> 24);
        r[19] = 0x10;
        r[20] = 0x01;
        r[23] = isFirst ? 0x01 : 0x00;
    };
    fill(first, firstCode, compBitrate, true);
    first[18] = 0x03;
    first[22] = firstFlag;
    fill(second, secondCode, bitrate, false);
    second[18] = channels == 2 ? 0x00 : 0x03;
    second[22] = secondFlag;
}

void BuildCompatStop(uint8_t out[kCompatStopBytes],
                     const uint8_t record[kCompatRecordBytes],
                     uint16_t sequence,
                     uint32_t timestamp,
                     const uint8_t ssrc[4])
{
    WriteRtpHeader(out, true, false, 14, sequence, timestamp, ssrc);
    std::memcpy(out + kRtpHeaderBytes, record, kCompatRecordBytes);
    out[kRtpHeaderBytes + 8] = 0xFF;  // codec code 0xFFFF: the stream ends
    out[kRtpHeaderBytes + 9] = 0xFF;
    std::memset(out + kRtpHeaderBytes + kCompatRecordBytes, 0, 4);
}

// ---- packetiser

int32_t Encoder::WriteExtension(uint8_t* p)
{
    const uint32_t seq = sequence;
    const bool key = TextIsSet(config->streamKey);
    if (key && (seq & 7u) == 1u) {
        uint8_t plain[kStreamTokenBytes];
        std::memcpy(plain, ssrc, 4);
        PutLe32(plain + 4, timestamp + kStreamTokenConstant);
        PutLe32(plain + 8, keyWord);
        const uint8_t* token = scrambler.Scramble(plain, kStreamTokenBytes);
        if (token == nullptr)
            return 0;
        std::memcpy(p + 4, token, kStreamTokenBytes + 4);
        WriteExtensionHeader(p, kExtStreamToken, (kStreamTokenBytes + 4) / 4);
        return 4 + kStreamTokenBytes + 4;
    }
    if (key && (seq & 15u) == 2u && TextIsSet(config->stationName)) {
        const int32_t n = static_cast<int32_t>(strnlen(config->stationName, kStationNameMaxBytes));
        const int32_t words = (n + 3) / 4;
        std::memset(p + 4, 0, static_cast<size_t>(words) * 4);
        std::memcpy(p + 4, config->stationName, static_cast<size_t>(n));
        WriteExtensionHeader(p, kExtStationName, static_cast<uint16_t>(words));
        return 4 + 4 * words;
    }
    if (key && (seq & 15u) == 3u) {
        WriteExtensionHeader(p, kExtLpFlag, 1);
        p[4] = lpFlag.load(std::memory_order_relaxed) != 0 ? 1 : 0;
        p[5] = p[6] = p[7] = 0;
        return 8;
    }
    if ((config->sendFlags & 0xFF) != 0 && (seq & 15u) == 4u) {
        WriteExtensionHeader(p, kExtSendFlags, 1);
        PutLe32(p + 4, static_cast<uint32_t>(config->sendFlags));
        return 8;
    }
    if ((seq & 7u) == 0u && receiver != nullptr) {
        const int32_t mode = statsMode.load(std::memory_order_relaxed);
        bool on = mode == 1;
        if (mode == 2) {
            PeerStatus peer = {{-1, 0}};
            receiver->GetPeerStatus(&peer);
            on = peer.v[0] >= 0;  // the peer has reported at least once
        }
        if (on) {
            ReceiveStatistics rx = {};
            receiver->GetStatistics(&rx);
            const int64_t missing = rx.v[6] < 0 ? 0 : (rx.v[6] > 0xFFFF ? 0xFFFF : rx.v[6]);
            int64_t jitter = static_cast<int64_t>(rx.v[0]) * 10;
            jitter = jitter < 0 ? 0 : (jitter > kJitterPerMilleMax ? kJitterPerMilleMax : jitter);
            WriteExtensionHeader(p, kExtStatistics, 1);
            PutBe16(p + 4, static_cast<uint32_t>(missing));
            PutBe16(p + 6, static_cast<uint32_t>(jitter));
            return 8;
        }
    }
    return 0;
}

void Encoder::Transmit(const uint8_t* data, int32_t length)
{
    // Protocols 42 and 43 have no transport of their own.
    if (protocol == kProtocolSrtSend || protocol == kProtocolSrtReceive)
        return;
    if (config->sendPacket != nullptr)
        config->sendPacket(data, length, config);
}

void Encoder::Send(int32_t length, bool keepForRepeat)
{
    const int32_t ms = redundancyMs.load(std::memory_order_relaxed);  // once per packet
    if (ms != redundancyMsApplied)
        RecomputeRedundancy(ms);
    if (redundancyDepth == 0) {
        Transmit(packet, length);
        return;
    }
    // Byte 4 carries the redundancy time for the system's own receivers; bit 0 marks a copy.
    packet[4] = static_cast<uint8_t>(((static_cast<uint32_t>(ms) / 20u) & 63u) << 2);
    Transmit(packet, length);
    if (!keepForRepeat)
        return;
    const int32_t slot = redundancyIndex;
    if (redundancyLength[slot] > 0)
        Transmit(redundancyStore[slot], redundancyLength[slot]);
    packet[4] |= 1;
    std::memcpy(redundancyStore[slot], packet, static_cast<size_t>(length));
    redundancyLength[slot] = length;
    redundancyIndex = (slot + 1) % redundancyDepth;
}

void Encoder::SendPacket(const uint8_t* payload,
                         int32_t length,
                         int32_t samples,
                         int32_t payloadType,
                         bool keepForRepeat)
{
    int32_t type = 0;
    TimestampClock clock = kClockSamples;
    ChoosePayloadType(
        codec, IsSipProtocol(protocol), channels, compMode, payloadType, &type, &clock);

    if (skipSamples != 0) {
        AdvanceClock(skipSamples, clock);  // frames dropped before this one
        skipSamples = 0;
    }
    int32_t extension = 0;
    if (compMode && (sequence == 2 || sequence == 3)) {
        std::memcpy(packet + kRtpHeaderBytes, compRecord[sequence - 2], kCompatRecordBytes);
        extension = kCompatRecordBytes;
    } else {
        extension = WriteExtension(packet + kRtpHeaderBytes);
    }
    const bool marker = IsSipAac() || sequence == 1;
    WriteRtpHeader(
        packet, extension > 0, marker, static_cast<uint8_t>(type), sequence, timestamp, ssrc);

    int32_t at = kRtpHeaderBytes + extension;
    const int32_t payloadHeader =
        type == 14 ? kRfc2250HeaderBytes : ((type == 22 || type == 21) ? 1 : 0);
    if (static_cast<int64_t>(at) + payloadHeader + length > kMaxDatagramBytes) {
        // Never sent truncated. The sequence still advances, so the receiver sees one lost
        // packet and conceals it.
        refusedPackets.fetch_add(1, std::memory_order_relaxed);
    } else {
        if (type == 14) {
            std::memset(packet + at, 0, kRfc2250HeaderBytes);
        } else if (type == 22) {
            const int32_t kind = codec == kCodecUlcc24  ? 1
                                 : codec == kCodecUlccS ? 2
                                 : codec == kCodecL24   ? 3
                                                        : 0;
            packet[at] = UlccPayloadHeader(kind, channels, networkRate);
        } else if (type == 21) {
            packet[at] = OpusPayloadHeader(config->bitrate);
        }
        at += payloadHeader;
        if (length > 0)
            std::memcpy(packet + at, payload, static_cast<size_t>(length));
        Send(at + length, keepForRepeat);
    }

    // Advance, also without a callback.
    AdvanceClock(static_cast<uint64_t>(samples > 0 ? samples : 0), clock);
    ++sequence;
}

void Encoder::AdvanceClock(uint64_t samples, int32_t clock)
{
    // The 90 kHz clock comes from the running sample count, so frames whose length is not a
    // whole number of ticks never drift.
    const uint64_t before = clockSamples;
    const uint64_t after = before + samples;
    uint64_t increment = after - before;
    if (clock == kClockHalfSamples)
        increment = after / 2 - before / 2;
    else if (clock == kClock90kHz)
        increment = after * 90000u / static_cast<uint64_t>(networkRate) -
                    before * 90000u / static_cast<uint64_t>(networkRate);
    clockSamples = after;
    timestamp += static_cast<uint32_t>(increment);
}

void Encoder::SkipInput(uint32_t frames)
{
    if (frames == 0 || config == nullptr || !codecOpen || frameSize <= 0 || networkRate <= 0)
        return;
    FlushAggregate();  // the frames before the gap keep the timestamp they were collected under
    // A handed frame is inputFrameSize samples at the audio rate; a network frame of frameSize
    // samples counts frameTimestampSamples. So a dropped frame counts
    // inputFrameSize x networkRate x frameTimestampSamples / (audio rate x frameSize) timestamp
    // samples, exactly frameTimestampSamples at equal rates.
    const uint64_t audioRate = static_cast<uint64_t>(converterOn ? inputRate : networkRate);
    const uint64_t per = audioRate * static_cast<uint64_t>(frameSize);
    const uint64_t each = static_cast<uint64_t>(inputFrameSize) *
                          static_cast<uint64_t>(networkRate) *
                          static_cast<uint64_t>(frameTimestampSamples);  // below 2^48
    const uint64_t whole = each / per;
    const uint64_t part = each % per;  // below 2^32
    skipSamples += frames * whole;
    // In steps of 2^16 frames, so that the fraction's product stays below 2^64.
    for (uint64_t left = frames; left != 0;) {
        const uint64_t step = left < 65536 ? left : 65536;
        skipRemainder += step * part;
        skipSamples += skipRemainder / per;
        skipRemainder %= per;
        left -= step;
    }
}

void Encoder::FlushAggregate()
{
    if (aggregateFrames == 0)
        return;
    uint8_t* start = aggregate + kAggregateHeadroom;
    int32_t bytes = aggregateBytes;
    if (IsSipAac()) {
        // RFC 3640: the AU-headers-length in bits, then one AU header per access unit.
        const int32_t section = 2 + 2 * aggregateFrames;
        start -= section;
        start[0] = 0x00;
        start[1] = static_cast<uint8_t>(aggregateFrames * 16);
        for (int32_t i = 0; i < aggregateFrames; ++i)
            PutBe16(start + 2 + 2 * i, auHeaders[i]);
        bytes += section;
    }
    const int32_t samples = aggregateSamples;
    const int32_t type = aggregatePayloadType;
    aggregateFrames = 0;
    aggregateBytes = 0;
    aggregateSamples = 0;
    SendPacket(start, bytes, samples, type, true);
}

void Encoder::SendRtp(const uint8_t* payload, int32_t length, int32_t samples, int32_t payloadType)
{
    if (config == nullptr || length < 0 || (length > 0 && payload == nullptr))
        return;
    const int32_t perPacket = config->framesPerPacket;
    if (perPacket <= 1 || codec == kCodecUlcc || length == 0) {
        SendPacket(payload, length, samples, payloadType, true);
        return;
    }
    const bool sipAac = IsSipAac();
    const uint8_t* unit = payload;
    int32_t unitBytes = length;
    int32_t target = perPacket;
    uint16_t auHeader = 0;
    if (sipAac) {
        if (length < kAuHeaderSectionBytes)
            return;  // not an access unit with its AU header section
        auHeader = static_cast<uint16_t>((payload[2] << 8) | payload[3]);
        unit += kAuHeaderSectionBytes;
        unitBytes -= kAuHeaderSectionBytes;
        target = perPacket < kMaxAuPerPacket ? perPacket : kMaxAuPerPacket;
    }
    // Frames are collected only while the datagram (with the largest extension and payload
    // header any packet may carry) stays within its limit and the payload within the buffer.
    const auto fits = [&](int32_t frames, int32_t bytes) {
        const int32_t section = sipAac ? 2 + 2 * frames : 0;
        return bytes <= kMaxAggregateBytes &&
               kMaxPacketOverheadBytes + section + bytes <= kMaxDatagramBytes;
    };
    if (aggregateFrames > 0 && (payloadType != aggregatePayloadType ||
                                !fits(aggregateFrames + 1, aggregateBytes + unitBytes)))
        FlushAggregate();
    if (!fits(1, unitBytes)) {
        SendPacket(payload, length, samples, payloadType, true);  // alone, or refused there
        return;
    }
    std::memcpy(
        aggregate + kAggregateHeadroom + aggregateBytes, unit, static_cast<size_t>(unitBytes));
    if (sipAac)
        auHeaders[aggregateFrames] = auHeader;
    aggregateBytes += unitBytes;
    aggregateSamples += samples;
    aggregatePayloadType = payloadType;
    ++aggregateFrames;
    if (aggregateFrames >= target)
        FlushAggregate();
}

void Encoder::SendRtpStop()
{
    if (config == nullptr || !codecOpen)
        return;
    // Nothing encodes any more: the worker was joined, and the inline sender is kept out.
    StopSending();
    FlushAggregate();
    // A station that encodes nothing (codec 27: the multicast receiver) sent no stream, so it
    // has none to end: it sends nothing at all, into its group least of all.
    if (codec == kCodecNone)
        return;
    if (compMode) {
        uint8_t stop[kCompatStopBytes];
        for (const uint8_t* record : compRecord) {
            BuildCompatStop(stop, record, sequence, timestamp, ssrc);
            Transmit(stop, kCompatStopBytes);
        }
        return;
    }
    switch (protocol) {
    case kProtocolRtp:
    case kProtocolMulticastReceiver:
    case kProtocolMulticastSource:
    case kProtocolScRtp:
    case kProtocolAvRtp:
    case kProtocolAvScRtp:
        // Payload type 0 without payload; it takes a sequence number, is never repeated, and
        // is the last datagram of the stream.
        SendPacket(nullptr, 0, 0, 0, false);
        break;
    default: break;
    }
}
