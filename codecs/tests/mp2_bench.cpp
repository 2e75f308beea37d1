// Layer II encoders side by side on one core: our encoder, libtwolame (model 1, no padding, no
// CRC) and ffmpeg's mp2 and mp2fixed through libavcodec, each coding the same minute of mixed
// signals (tones, sweep, noise, speech, square wave, impulses) frame by frame. Items are frames;
// "x_realtime" is the real-time factor (seconds of audio coded per CPU second). The quality each
// reaches on that minute, decoded by libmad and aligned, is reported as counters: "segsnr_db", and
// the NMR proxy of mp2_quality.h, "nmr_worst_db" (mean of each frame's worst band) and
// "nmr_frames_over" (share of frames with a band above its mask). scripts/bench.sh puts the ratio
// to twolame beside.
// Budget (bench_budget.h): our encoder at least as fast as twolame at the same setting
// ("budget_x_base" 1 on our rows, twolame's row of that setting as the base), at equal or better
// segmental SNR and NMR proxy. The other coders are references without a budget.
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <tuple>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "bench_budget.h"
#include "mp2_quality.h"

namespace {

using mp2q::Setting;

constexpr Setting kBenchSettings[] = {
    {48000, 2, 256},
    {48000, 1, 128},
    {44100, 2, 128},
    {24000, 1, 64},
};

enum Coder { kOurs, kTwolame, kFfmpegMp2, kFfmpegMp2Fixed };

// A minute of the test signals one after the other.
const std::vector<int16_t>& Minute(const Setting& s)
{
    static std::map<std::tuple<int32_t, int32_t>, std::vector<int16_t>> cache;
    std::vector<int16_t>& v = cache[{s.rateHz, s.channels}];
    if (v.empty()) {
        const std::vector<std::string> names = {
            "speech", "sweep", "pink-20", "twotones", "sine1k-3", "square", "impulses"};
        while (v.size() < static_cast<size_t>(60 * s.rateHz * s.channels)) {
            for (const std::string& n : names) {
                const std::vector<int16_t> x = mp2q::MakeSignal(n, s.rateHz, s.channels);
                v.insert(v.end(), x.begin(), x.end());
            }
        }
        v.resize(static_cast<size_t>(60 * s.rateHz * s.channels));
    }
    return v;
}

// ---- libavcodec's encoders, one frame at a time

struct AvEncoder {
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool Open(const char* name, const Setting& s)
    {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (codec == nullptr)
            return false;
        ctx = avcodec_alloc_context3(codec);
        ctx->sample_rate = s.rateHz;
        ctx->bit_rate = s.kbps * 1000;
        ctx->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&ctx->ch_layout, s.channels);
        if (avcodec_open2(ctx, codec, nullptr) < 0)
            return false;
        frame = av_frame_alloc();
        frame->nb_samples = kMp2FrameSamples;
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = s.rateHz;
        av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        av_frame_get_buffer(frame, 0);
        packet = av_packet_alloc();
        return true;
    }
    void Encode(const int16_t* pcm, int32_t channels, std::vector<uint8_t>* out)
    {
        av_frame_make_writable(frame);
        std::memcpy(frame->data[0], pcm, sizeof(int16_t) * kMp2FrameSamples * channels);
        avcodec_send_frame(ctx, frame);
        while (avcodec_receive_packet(ctx, packet) == 0) {
            if (out != nullptr)
                out->insert(out->end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    }
    ~AvEncoder()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
    }
};

// Codes the minute with one coder; out collects the stream when not null. 'frames' frames from
// frame 'first' (cycling through the minute).
struct Runner {
    Coder coder;
    Setting s;
    Mp2Encoder ours;
    twolame_options* twolame = nullptr;
    AvEncoder av;
    std::vector<uint8_t> sink;
    std::vector<uint8_t> twolameOut = std::vector<uint8_t>(16384);
    mp2q::Sink oursSink{&sink};
    bool ok = false;

    Runner(Coder c, const Setting& setting) : coder(c), s(setting)
    {
        switch (coder) {
        case kOurs:
            ok = Mp2OpenEncoder(&ours,
                                mp2q::Append,
                                &oursSink,
                                mp2q::RateCode(s.rateHz),
                                mp2q::BitrateIndex(s.rateHz, s.kbps),
                                s.channels == 2) == kMp2Ok;
            if (ok)
                Mp2EncodeFrame(&ours);  // the priming frame
            break;
        case kTwolame:
            twolame = mp2q::OpenTwolame(s);
            ok = twolame != nullptr;
            break;
        case kFfmpegMp2: ok = av.Open("mp2", s); break;
        case kFfmpegMp2Fixed: ok = av.Open("mp2fixed", s); break;
        }
    }
    ~Runner()
    {
        if (coder == kOurs && ok) {
            ours.output = nullptr;
            Mp2CloseEncoder(&ours);
        }
        if (twolame != nullptr)
            twolame_close(&twolame);
    }
    // One frame of interleaved input.
    void Frame(const int16_t* pcm, bool keep)
    {
        switch (coder) {
        case kOurs:
            for (int32_t c = 0; c < s.channels; ++c)
                for (int32_t i = 0; i < kMp2FrameSamples; ++i)
                    ours.input[c][i] = pcm[i * s.channels + c];
            Mp2EncodeFrame(&ours);
            break;
        case kTwolame: {
            const int n = twolame_encode_buffer_interleaved(twolame,
                                                            pcm,
                                                            kMp2FrameSamples,
                                                            twolameOut.data(),
                                                            static_cast<int>(twolameOut.size()));
            if (n > 0)
                sink.insert(sink.end(), twolameOut.begin(), twolameOut.begin() + n);
            break;
        }
        case kFfmpegMp2:
        case kFfmpegMp2Fixed: av.Encode(pcm, s.channels, &sink); break;
        }
        if (!keep)
            sink.clear();
    }
};

struct Quality {
    double segSnr;
    double nmrWorst;
    double nmrOver;
};

// The quality a coder reaches on the minute (computed once per coder and setting).
Quality QualityOf(Coder coder, const Setting& s)
{
    static std::map<std::tuple<int, int32_t, int32_t>, Quality> cache;
    const auto key = std::make_tuple(static_cast<int>(coder), s.rateHz, s.channels);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    const std::vector<int16_t>& pcm = Minute(s);
    Runner r(coder, s);
    const size_t frames = pcm.size() / s.channels / kMp2FrameSamples;
    for (size_t f = 0; f < frames; ++f)
        r.Frame(&pcm[f * kMp2FrameSamples * s.channels], true);
    const mp2q::Decoded d = mp2q::DecodeMad(r.sink, s.channels);
    const std::vector<double> ref = mp2q::ToDouble(pcm);
    const int32_t nominal = coder == kOurs ? mp2q::kOursDelay : mp2q::kTwolameDelay;
    const int32_t lag = mp2q::Align(ref, d.pcm, s.channels, nominal, 1200);
    const mp2q::Measures m = mp2q::Measure(ref, d.pcm, s.channels, s.rateHz, lag);
    const Quality q{m.segSnr, m.nmrMean, m.nmrShare};
    cache[key] = q;
    return q;
}

void BM_Mp2Encode(benchmark::State& state)
{
    const Coder coder = static_cast<Coder>(state.range(0));
    const Setting s = kBenchSettings[state.range(1)];
    const std::vector<int16_t>& pcm = Minute(s);
    const size_t frames = pcm.size() / s.channels / kMp2FrameSamples;
    Runner r(coder, s);
    if (!r.ok) {
        state.SkipWithError("the encoder did not open");
        return;
    }
    size_t f = 0;
    for (auto _ : state) {
        r.Frame(&pcm[f * kMp2FrameSamples * s.channels], false);
        f = f + 1 == frames ? 0 : f + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kMp2FrameSamples / s.rateHz,
                           benchmark::Counter::kIsRate);
    const Quality q = QualityOf(coder, s);
    state.counters["segsnr_db"] = q.segSnr;
    state.counters["nmr_worst_db"] = q.nmrWorst;
    state.counters["nmr_frames_over"] = q.nmrOver;
    static const char* const kNames[] = {"ours", "twolame", "ffmpeg_mp2", "ffmpeg_mp2fixed"};
    const std::string label = std::string(kNames[coder]) + " " + std::to_string(s.rateHz) + " Hz " +
                              (s.channels == 2 ? "stereo " : "mono ") + std::to_string(s.kbps) +
                              " kbit/s";
    if (coder == kOurs)
        bench::BaseBudget(state,
                          "BM_Mp2Encode/" + std::to_string(kTwolame) + "/" +
                              std::to_string(state.range(1)),
                          1.0,
                          label);
    else
        state.SetLabel(label);
}

void Args(benchmark::internal::Benchmark* b)
{
    for (int64_t setting = 0; setting < 4; ++setting)
        for (int64_t coder = kOurs; coder <= kFfmpegMp2Fixed; ++coder)
            b->Args({coder, setting});
}
BENCHMARK(BM_Mp2Encode)->Apply(Args);

}  // namespace
