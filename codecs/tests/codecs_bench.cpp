// One 20 ms frame through each G.711 and G.722 coder; one packet of Opus (20 ms) and AAC (the
// profile's access unit) encoded or decoded; one 1152-sample Layer II frame (24 ms) decoded.
// Budgets (bench_budget.h), release build, as a share of the audio one iteration handles:
// - G.711 and G.722: under 1 % of the 20 ms frame, the bound their coders were written to
//   (expected far below it).
// - Opus and AAC: decode under 2 % of the packet (it runs on the output thread), encode under
//   10 % (the encode worker), the budgets set when those codecs came in.
// - Layer II decode: the same 2 % as every decoder on the output thread.
// - ULCC and ULCC-24: encode and decode under 1 % of the packet: the encoder runs inside the
//   audio input callback. Worst cases: ULCC stereo 512 frames; ULCC-24 with 8 channels and
//   256 frames at 192 kHz (750 packets a second, 1.33 ms each). ULCC-s: 960 frames (20 ms)
//   under 1 %, as the other telephone coders.
// - Against libspandsp, as fast as it on the same input (budget_x_base 1): the G.722 core
//   (16 kHz 16-bit PCM, 64 kbit/s; the two cores are bit-identical, so like is compared with
//   like) and the G.711 compander one sample at a time, 160 samples an iteration. The G.711 rows
//   also count the codes or samples that differ from spandsp's (the counter "differ", no budget).
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "aac_glue.h"
#include "bench_budget.h"
#include "g711.h"
#include "g722.h"
#include "mp2dec.h"
#include "mp2enc.h"
#include "opus_glue.h"
#include "ulcc.h"

// spandsp's headers use the C integer names without including them; g722.h and g711.h need
// telephony.h first, and g711.h's inline functions bit_operations.h.
// clang-format off
extern "C" {
#include <stdint.h>
#include <spandsp/telephony.h>
#include <spandsp/bit_operations.h>
#include <spandsp/g711.h>
#include <spandsp/g722.h>
}
// clang-format on

namespace {

constexpr int32_t kFrame = 960;  // 20 ms at 48 kHz

std::vector<int32_t> Tone()
{
    std::vector<int32_t> v(kFrame);
    for (int32_t i = 0; i < kFrame; ++i)
        v[i] =
            static_cast<int32_t>(1.0e9 * std::sin(2.0 * 3.141592653589793 * 1000.0 * i / 48000.0));
    return v;
}

// One 20 ms frame may use 1 % of its duration.
void SetFrameBudget(benchmark::State& state)
{
    bench::RealTimeBudget(state, 20 * bench::kMs, 0.01 * 20 * bench::kMs);
}

void BM_G711Encode(benchmark::State& state)
{
    const int32_t law = static_cast<int32_t>(state.range(0));
    const std::vector<int32_t> in = Tone();
    DecimatorState s;
    G711ResetEncoder(&s);
    uint8_t out[160];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G711Encode(law, in.data(), kFrame, out, &s));
        benchmark::ClobberMemory();
    }
    SetFrameBudget(state);
}
BENCHMARK(BM_G711Encode)->Arg(kG711ALaw)->Arg(kG711ULaw);

void BM_G711Decode(benchmark::State& state)
{
    const int32_t law = static_cast<int32_t>(state.range(0));
    uint8_t in[160];
    for (int i = 0; i < 160; ++i)
        in[i] = static_cast<uint8_t>(i * 37);
    int32_t out[160];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G711Decode(out, 160, in, law));
        benchmark::ClobberMemory();
    }
    SetFrameBudget(state);
}
BENCHMARK(BM_G711Decode)->Arg(kG711ALaw)->Arg(kG711ULaw);

void BM_G722Encode(benchmark::State& state)
{
    const std::vector<int32_t> in = Tone();
    G722Encoder e;
    G722ResetEncoder(&e);
    uint8_t out[160];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G722Encode(in.data(), kFrame, out, &e));
        benchmark::ClobberMemory();
    }
    SetFrameBudget(state);
}
BENCHMARK(BM_G722Encode);

void BM_G722Decode(benchmark::State& state)
{
    const std::vector<int32_t> tone = Tone();
    G722Encoder e;
    G722ResetEncoder(&e);
    uint8_t in[160];
    G722Encode(tone.data(), kFrame, in, &e);
    G722Decoder d;
    G722ResetDecoder(&d);
    int32_t out[320];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G722Decode(out, 160, in, &d));
        benchmark::ClobberMemory();
    }
    SetFrameBudget(state);
}
BENCHMARK(BM_G722Decode);

// ---- G.722 core and G.711 compander against libspandsp

// 20 ms of 16 kHz 16-bit samples: the engine's tone through the G.722 front end.
std::vector<int16_t> G722Pcm()
{
    const std::vector<int32_t> tone = Tone();
    G722Encoder e;
    G722ResetEncoder(&e);
    std::vector<int16_t> pcm(kFrame / 3);
    G722Decimate(&e.decimator, tone.data(), kFrame, pcm.data());
    return pcm;
}

std::vector<uint8_t> G722Codes(const std::vector<int16_t>& pcm)
{
    G722CoderState s;
    G722ResetCoder(&s);
    std::vector<uint8_t> codes(pcm.size() / 2);
    G722EncodePcm(&s, pcm.data(), int32_t(pcm.size()), codes.data());
    return codes;
}

void BM_G722CoreEncode(benchmark::State& state)
{
    const std::vector<int16_t> pcm = G722Pcm();
    G722CoderState s;
    G722ResetCoder(&s);
    uint8_t out[160];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G722EncodePcm(&s, pcm.data(), int32_t(pcm.size()), out));
        benchmark::ClobberMemory();
    }
    bench::BaseBudget(state, "G722SpandspEncode", 1.0);
}
BENCHMARK(BM_G722CoreEncode)->Name("G722CoreVsSpandsp/Encode");

void BM_G722SpandspEncode(benchmark::State& state)
{
    const std::vector<int16_t> pcm = G722Pcm();
    g722_encode_state_t* s = g722_encode_init(nullptr, 64000, 0);
    uint8_t out[160];
    for (auto _ : state) {
        benchmark::DoNotOptimize(g722_encode(s, out, pcm.data(), int(pcm.size())));
        benchmark::ClobberMemory();
    }
    g722_encode_free(s);
}
BENCHMARK(BM_G722SpandspEncode)->Name("G722SpandspEncode");

void BM_G722CoreDecode(benchmark::State& state)
{
    const std::vector<uint8_t> codes = G722Codes(G722Pcm());
    G722CoderState s;
    G722ResetCoder(&s);
    int16_t out[320];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G722DecodePcm(&s, codes.data(), int32_t(codes.size()), out));
        benchmark::ClobberMemory();
    }
    bench::BaseBudget(state, "G722SpandspDecode", 1.0);
}
BENCHMARK(BM_G722CoreDecode)->Name("G722CoreVsSpandsp/Decode");

void BM_G722SpandspDecode(benchmark::State& state)
{
    const std::vector<uint8_t> codes = G722Codes(G722Pcm());
    g722_decode_state_t* s = g722_decode_init(nullptr, 64000, 0);
    int16_t out[320];
    for (auto _ : state) {
        benchmark::DoNotOptimize(g722_decode(s, out, codes.data(), int(codes.size())));
        benchmark::ClobberMemory();
    }
    g722_decode_free(s);
}
BENCHMARK(BM_G722SpandspDecode)->Name("G722SpandspDecode");

// The compander's four directions, each side's functions for them, and the two inputs.
enum G711Op { kALawEncode, kULawEncode, kALawDecode, kULawDecode };
const char* const kG711OpNames[] = {"ALawEncode", "ULawEncode", "ALawDecode", "ULawDecode"};
const char* const kG711InputNames[] = {"tone", "ramp"};
constexpr int kG711Samples = 160;

// 160 linear samples: the engine's tone through RoundEngineTo16 (input 0), or a ramp over the
// whole 16-bit range (input 1).
std::vector<int16_t> G711Linear(int input)
{
    std::vector<int16_t> v(kG711Samples);
    const std::vector<int32_t> tone = Tone();
    for (int i = 0; i < kG711Samples; ++i)
        v[size_t(i)] = input == 0 ? RoundEngineTo16(tone[size_t(i)])
                                  : int16_t(-32768 + (65535 * i) / (kG711Samples - 1));
    return v;
}

// The codes a decode row expands: the input through our encoder of that law.
std::vector<uint8_t> G711Codes(bool aLaw, int input)
{
    std::vector<uint8_t> codes;
    for (int16_t x : G711Linear(input))
        codes.push_back(aLaw ? G711LinearToALaw(x) : G711LinearToULaw(x));
    return codes;
}

// One side's 160 conversions of op; out holds codes or samples (as int).
template <bool Ours> void G711Run(int op, const int16_t* linear, const uint8_t* codes, int* out)
{
    for (int i = 0; i < kG711Samples; ++i) {
        switch (op) {
        case kALawEncode:
            out[i] = Ours ? G711LinearToALaw(linear[i]) : linear_to_alaw(linear[i]);
            break;
        case kULawEncode:
            out[i] = Ours ? G711LinearToULaw(linear[i]) : linear_to_ulaw(linear[i]);
            break;
        case kALawDecode:
            out[i] = Ours ? G711ALawToLinear(codes[i]) : alaw_to_linear(codes[i]);
            break;
        default: out[i] = Ours ? G711ULawToLinear(codes[i]) : ulaw_to_linear(codes[i]); break;
        }
    }
}

std::string G711RowName(const char* side, int op, int input)
{
    return std::string(side) + "/" + kG711OpNames[op] + "/" + kG711InputNames[input];
}

// The op is fixed per row, so each loop below runs one direction only.
template <bool Ours> void BM_G711Law(benchmark::State& state, int op, int input)
{
    const std::vector<int16_t> linear = G711Linear(input);
    const std::vector<uint8_t> codes = G711Codes(op == kALawDecode, input);
    int out[kG711Samples];
    const auto run = [&](auto opConstant) {
        for (auto _ : state) {
            G711Run<Ours>(opConstant.value, linear.data(), codes.data(), out);
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
        }
    };
    switch (op) {
    case kALawEncode: run(std::integral_constant<int, kALawEncode>()); break;
    case kULawEncode: run(std::integral_constant<int, kULawEncode>()); break;
    case kALawDecode: run(std::integral_constant<int, kALawDecode>()); break;
    default: run(std::integral_constant<int, kULawDecode>()); break;
    }
    if (!Ours)
        return;
    // Once, outside the timing: how many of the 160 results differ from spandsp's.
    int ours[kG711Samples], theirs[kG711Samples];
    G711Run<true>(op, linear.data(), codes.data(), ours);
    G711Run<false>(op, linear.data(), codes.data(), theirs);
    int differ = 0;
    for (int i = 0; i < kG711Samples; ++i)
        differ += ours[i] != theirs[i] ? 1 : 0;
    state.counters["differ"] = differ;
    bench::BaseBudget(state, G711RowName("G711Spandsp", op, input), 1.0);
}

// Named rows: "G711LawVsSpandsp/<op>/<input>" and their bases "G711Spandsp/<op>/<input>".
const bool kG711Registered = [] {
    for (int op = 0; op < 4; ++op)
        for (int input = 0; input < 2; ++input) {
            benchmark::RegisterBenchmark(
                G711RowName("G711LawVsSpandsp", op, input).c_str(), &BM_G711Law<true>, op, input);
            benchmark::RegisterBenchmark(
                G711RowName("G711Spandsp", op, input).c_str(), &BM_G711Law<false>, op, input);
        }
    return true;
}();

// ---- Opus and AAC: one packet each

std::vector<int32_t> StereoTone(int32_t frames, int64_t start)
{
    std::vector<int32_t> v(2 * static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(start + i) / 48000.0;
        v[2 * i] = static_cast<int32_t>(1.0e9 * std::sin(2.0 * 3.141592653589793 * 1000.0 * t));
        v[2 * i + 1] = static_cast<int32_t>(0.7e9 * std::sin(2.0 * 3.141592653589793 * 440.0 * t));
    }
    return v;
}

// One packet of 'frames' at 48 kHz may use 'share' of its duration.
void SetPacketBudget(benchmark::State& state, int32_t frames, double share)
{
    const double packetNs = frames * 1e9 / 48000.0;
    bench::RealTimeBudget(state, packetNs, share * packetNs);
}

constexpr double kEncodeShare = 0.10;
constexpr double kDecodeShare = 0.02;

void BM_OpusEncode(benchmark::State& state)
{
    auto enc = std::make_unique<OpusEncoderState>();
    if (OpusOpenEncoder(enc.get(), 48000, 128000, 2, 2) != 0) {
        state.SkipWithError("no encoder");
        return;
    }
    const std::vector<int32_t> in = StereoTone(960, 0);
    uint8_t out[kOpusMaxPacketBytes];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            OpusEncodeFrame(enc.get(), in.data(), 960, 2, out, kOpusMaxPacketBytes));
        benchmark::ClobberMemory();
    }
    SetPacketBudget(state, 960, kEncodeShare);
    OpusCloseEncoder(enc.get());
}
BENCHMARK(BM_OpusEncode);

void BM_OpusDecode(benchmark::State& state)
{
    auto enc = std::make_unique<OpusEncoderState>();
    auto dec = std::make_unique<OpusDecoderState>();
    OpusOpenEncoder(enc.get(), 48000, 128000, 2, 2);
    std::vector<std::vector<uint8_t>> packets;
    uint8_t out[kOpusMaxPacketBytes];
    for (int k = 0; k < 50; ++k) {
        const std::vector<int32_t> in = StereoTone(960, 960 * k);
        const int32_t n = OpusEncodeFrame(enc.get(), in.data(), 960, 2, out, kOpusMaxPacketBytes);
        packets.emplace_back(out, out + (n > 0 ? n : 0));
    }
    if (OpusOpenDecoder(dec.get(), packets[0].data(), static_cast<int32_t>(packets[0].size())) !=
        2) {
        state.SkipWithError("no decoder");
        return;
    }
    std::vector<int32_t> pcm(2 * kOpusMaxFrames);
    size_t k = 0;
    for (auto _ : state) {
        const auto& p = packets[k++ % packets.size()];
        benchmark::DoNotOptimize(OpusDecodePacket(dec.get(),
                                                  pcm.data(),
                                                  kOpusMaxFrames,
                                                  static_cast<int32_t>(p.size()),
                                                  p.data(),
                                                  nullptr));
        benchmark::ClobberMemory();
    }
    SetPacketBudget(state, 960, kDecodeShare);
    OpusCloseEncoder(enc.get());
    OpusCloseDecoder(dec.get());
}
BENCHMARK(BM_OpusDecode);

// Arguments: profile, granule (0 = default), stereo bit rate. The packet is the profile's
// access unit: AAC-LC 1024, AAC-HE 2048, AAC-LD and AAC-ELD 480 frames.
struct AacBenchSetup {
    AacEncoderState enc;
    AacDecoderState dec;
    int32_t frames = 0;
    std::vector<std::vector<uint8_t>> units;
};

bool OpenAacBench(benchmark::State& state, AacBenchSetup* s)
{
    const int32_t profile = static_cast<int32_t>(state.range(0));
    const int32_t granule = static_cast<int32_t>(state.range(1));
    const int32_t bitrate = static_cast<int32_t>(state.range(2));
    if (AacOpenEncoder(&s->enc, 48000, profile, 2, bitrate, granule, true) != 0)
        return false;
    s->frames = s->enc.frameLength;
    const uint8_t* asc = nullptr;
    const int32_t ascBytes = AacGetConfig(&s->enc, &asc);
    char text[2 * kAacMaxConfigBytes + 1] = {};
    for (int32_t i = 0; i < ascBytes; ++i)
        std::snprintf(text + 2 * i, 3, "%02X", asc[i]);
    if (AacOpenDecoder(&s->dec, 2, text) != 0)
        return false;
    std::vector<uint8_t> out(8192);
    for (int k = 0; k < 60; ++k) {
        const std::vector<int32_t> in = StereoTone(s->frames, static_cast<int64_t>(s->frames) * k);
        std::vector<int16_t> pcm(in.size());
        for (size_t i = 0; i < in.size(); ++i)
            pcm[i] = static_cast<int16_t>(in[i] >> 16);
        const int32_t n =
            AacEncodeFrame(&s->enc, pcm.data(), static_cast<int32_t>(pcm.size()), out.data(), 8192);
        if (n > 0)
            s->units.emplace_back(out.begin(), out.begin() + n);
    }
    return !s->units.empty();
}

void BM_AacEncode(benchmark::State& state)
{
    AacBenchSetup s;
    if (!OpenAacBench(state, &s)) {
        state.SkipWithError("no AAC coder");
        return;
    }
    const std::vector<int32_t> in = StereoTone(s.frames, 0);
    std::vector<int16_t> pcm(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        pcm[i] = static_cast<int16_t>(in[i] >> 16);
    std::vector<uint8_t> out(8192);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            AacEncodeFrame(&s.enc, pcm.data(), static_cast<int32_t>(pcm.size()), out.data(), 8192));
        benchmark::ClobberMemory();
    }
    SetPacketBudget(state, s.frames, kEncodeShare);
    AacCloseEncoder(&s.enc);
    AacCloseDecoder(&s.dec);
}

void BM_AacDecode(benchmark::State& state)
{
    AacBenchSetup s;
    if (!OpenAacBench(state, &s)) {
        state.SkipWithError("no AAC coder");
        return;
    }
    AacPrimeDecoder(&s.dec, s.units[0].data(), static_cast<int32_t>(s.units[0].size()));
    std::vector<int32_t> pcm(16384);
    size_t k = 0;
    for (auto _ : state) {
        const auto& u = s.units[k++ % s.units.size()];
        benchmark::DoNotOptimize(AacDecodeFrame(
            &s.dec, pcm.data(), 16384, u.data(), static_cast<int32_t>(u.size()), 0, nullptr));
        benchmark::ClobberMemory();
    }
    SetPacketBudget(state, s.frames, kDecodeShare);
    AacCloseEncoder(&s.enc);
    AacCloseDecoder(&s.dec);
}

void AacArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"profile", "granule", "bitrate"});
    b->Args({0, 0, 128000});    // AAC-LC, 1024
    b->Args({2, 0, 64000});     // AAC-HE, 2048
    b->Args({1, 480, 128000});  // AAC-LD, 480
    b->Args({4, 480, 128000});  // AAC-ELD, 480 (no SBR at this rate)
}
BENCHMARK(BM_AacEncode)->Apply(AacArguments);
BENCHMARK(BM_AacDecode)->Apply(AacArguments);

// ---- Layer II: frames of the tone made by the system's encoder, then decoded one at a time

int32_t KeepFrame(void* context, const uint8_t* bytes, int32_t length)
{
    static_cast<std::vector<std::vector<uint8_t>>*>(context)->emplace_back(bytes, bytes + length);
    return length;
}

void BM_Mp2Decode(benchmark::State& state)
{
    // 48 kHz stereo at 256 kbit/s (bitrate index 11 of MPEG-1).
    std::vector<std::vector<uint8_t>> frames;
    Mp2Encoder enc;
    if (Mp2OpenEncoder(&enc, KeepFrame, &frames, 1, 11, 1) != kMp2Ok) {
        state.SkipWithError("no Layer II encoder");
        return;
    }
    for (int32_t f = 0; f < 20; ++f) {
        const std::vector<int32_t> pcm = StereoTone(kMp2FrameSamples, f * kMp2FrameSamples);
        for (int32_t i = 0; i < kMp2FrameSamples; ++i) {
            enc.input[0][i] = static_cast<int16_t>(pcm[2 * i] >> 16);
            enc.input[1][i] = static_cast<int16_t>(pcm[2 * i + 1] >> 16);
        }
        Mp2EncodeFrame(&enc);
    }
    Mp2CloseEncoder(&enc);
    auto dec = std::make_unique<Mp2Decoder>();
    Mp2OpenDecoder(dec.get(), frames[1].data(), 2, 256000);
    std::vector<int32_t> pcm(2 * kMp2FrameSamples);
    if (frames.size() < 3 || Mp2DecodeFrame(dec.get(),
                                            frames[1].data(),
                                            static_cast<int32_t>(frames[1].size()),
                                            frames[2].data(),
                                            pcm.data()) != kMp2DecodeOk) {
        state.SkipWithError("the encoder's frames do not decode");
        return;
    }
    size_t k = 1;  // the priming frame is silent
    for (auto _ : state) {
        const std::vector<uint8_t>& f = frames[k];
        k = k + 1 < frames.size() ? k + 1 : 1;
        benchmark::DoNotOptimize(Mp2DecodeFrame(
            dec.get(), f.data(), static_cast<int32_t>(f.size()), frames[k].data(), pcm.data()));
        benchmark::ClobberMemory();
    }
    SetPacketBudget(state, kMp2FrameSamples, kDecodeShare);
    Mp2CloseDecoder(dec.get());
}
BENCHMARK(BM_Mp2Decode);

// ---- the ULCC family: one packet each, coded or decoded under 1 % of its duration

void SetUlccBudget(benchmark::State& state, int32_t frames, int32_t rateHz)
{
    const double packetNs = frames * 1e9 / rateHz;
    bench::RealTimeBudget(state, packetNs, 0.01 * packetNs);
}

// ULCC-24's 8-channel streams: stereo, mono, mono, stereo, stereo.
constexpr int32_t kEightStreams[5] = {2, 1, 1, 2, 2};

std::vector<int32_t> GroupTone(int32_t frames, int32_t channels, double hz)
{
    std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            v[static_cast<size_t>(i) * channels + c] = static_cast<int32_t>(
                1.0e9 * std::sin(2.0 * 3.141592653589793 * (hz + 100.0 * c) * i / 192000.0));
    return v;
}

void BM_UlccEncode16Stereo512(benchmark::State& state)
{
    const std::vector<int32_t> tone = StereoTone(512, 0);
    std::vector<int16_t> in(tone.size());
    for (size_t i = 0; i < tone.size(); ++i)
        in[i] = static_cast<int16_t>(tone[i] >> 16);
    UlccEncoderState s;
    UlccResetEncoder(&s, 2, 16);
    uint8_t out[656];
    for (auto _ : state) {
        benchmark::DoNotOptimize(UlccEncode16(in.data(), 1024, out, &s));
        benchmark::ClobberMemory();
    }
    SetUlccBudget(state, 512, 48000);
}
BENCHMARK(BM_UlccEncode16Stereo512);

void BM_UlccDecode16Stereo512(benchmark::State& state)
{
    const std::vector<int32_t> tone = StereoTone(512, 0);
    std::vector<int16_t> in(tone.size());
    for (size_t i = 0; i < tone.size(); ++i)
        in[i] = static_cast<int16_t>(tone[i] >> 16);
    UlccEncoderState e;
    UlccResetEncoder(&e, 2, 16);
    uint8_t coded[656];
    UlccEncode16(in.data(), 1024, coded, &e);
    UlccDecoderState d;
    UlccResetDecoder(&d, 2, 16);
    int16_t pcm[1024];
    for (auto _ : state) {
        benchmark::DoNotOptimize(UlccDecode16(coded, pcm, 656, &d));
        benchmark::ClobberMemory();
    }
    SetUlccBudget(state, 512, 48000);
}
BENCHMARK(BM_UlccDecode16Stereo512);

void BM_Ulcc24Encode8Channels256At192k(benchmark::State& state)
{
    std::vector<int32_t> in[5];
    UlccEncoderState s[5];
    for (int g = 0; g < 5; ++g) {
        in[g] = GroupTone(256, kEightStreams[g], 1000.0 + 300.0 * g);
        UlccResetEncoder(&s[g], kEightStreams[g], 24);
    }
    uint8_t out[1448];
    for (auto _ : state) {
        int32_t at = 0;
        for (int g = 0; g < 5; ++g)
            at += UlccEncode24(in[g].data(), 256 * kEightStreams[g], out + at, &s[g]);
        benchmark::DoNotOptimize(at);
        benchmark::ClobberMemory();
    }
    SetUlccBudget(state, 256, 192000);
}
BENCHMARK(BM_Ulcc24Encode8Channels256At192k);

void BM_Ulcc24Decode8Channels256At192k(benchmark::State& state)
{
    uint8_t coded[1448];
    UlccDecoderState d[5];
    int32_t bytes[5];
    int32_t at = 0;
    for (int g = 0; g < 5; ++g) {
        const std::vector<int32_t> in = GroupTone(256, kEightStreams[g], 1000.0 + 300.0 * g);
        UlccEncoderState e;
        UlccResetEncoder(&e, kEightStreams[g], 24);
        bytes[g] = UlccEncode24(in.data(), 256 * kEightStreams[g], coded + at, &e);
        at += bytes[g];
        UlccResetDecoder(&d[g], kEightStreams[g], 24);
    }
    int32_t pcm[512];
    for (auto _ : state) {
        int32_t from = 0;
        for (int g = 0; g < 5; ++g) {
            benchmark::DoNotOptimize(UlccDecode24(coded + from, pcm, bytes[g], &d[g]));
            from += bytes[g];
        }
        benchmark::ClobberMemory();
    }
    SetUlccBudget(state, 256, 192000);
}
BENCHMARK(BM_Ulcc24Decode8Channels256At192k);

void BM_UlccsEncode960(benchmark::State& state)
{
    const std::vector<int32_t> in = Tone();
    UlccsEncoderState s;
    UlccsResetEncoder(&s);
    uint8_t out[128];
    for (auto _ : state) {
        benchmark::DoNotOptimize(UlccsEncode(in.data(), kFrame, out, &s));
        benchmark::ClobberMemory();
    }
    SetUlccBudget(state, kFrame, 48000);
}
BENCHMARK(BM_UlccsEncode960);

void BM_UlccsDecode960(benchmark::State& state)
{
    const std::vector<int32_t> in = Tone();
    UlccsEncoderState e;
    UlccsResetEncoder(&e);
    uint8_t coded[128];
    UlccsEncode(in.data(), kFrame, coded, &e);
    UlccDecoderState d;
    UlccsResetDecoder(&d);
    int16_t pcm[192];
    for (auto _ : state) {
        benchmark::DoNotOptimize(UlccsDecode(coded, pcm, 128, &d));
        benchmark::ClobberMemory();
    }
    SetUlccBudget(state, kFrame, 48000);
}
BENCHMARK(BM_UlccsDecode960);

}  // namespace
