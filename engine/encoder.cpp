// Encoder: object life, options and set-up.
#include "encoder.h"

#include "engine_trace.h"

Encoder::Encoder() = default;

Encoder::~Encoder()
{
    CloseCodec();
}

int Encoder::Init(EngineConfig* cfg)
{
    if (cfg == nullptr)
        return kEncoderNoConfig;
    config = cfg;
    // 10 ms frames until the per-codec table fills this in.
    cfg->frameSize = cfg->networkRate / 100;
    codecOpen = true;
    return kEncoderOk;
}

void Encoder::CloseCodec()
{
    if (codecOpen)
        EngineTrace(kTraceDebug, "encoder: codec closed");
    codecOpen = false;
}

void Encoder::SetOption(int32_t id, int32_t value)
{
    switch (id) {
    case kParamOpusMode: opusMode.store(value, std::memory_order_relaxed); break;
    case kParamStatsMode: statsMode.store(value, std::memory_order_relaxed); break;
    case kParamRedundancy: redundancyMs.store(value, std::memory_order_relaxed); break;
    case kParamLpFlag: lpFlag.store(value, std::memory_order_relaxed); break;
    default: break;
    }
}

int32_t Encoder::Option(int32_t id) const
{
    switch (id) {
    case kParamOpusMode: return opusMode.load(std::memory_order_relaxed);
    case kParamStatsMode: return statsMode.load(std::memory_order_relaxed);
    case kParamRedundancy: return redundancyMs.load(std::memory_order_relaxed);
    case kParamLpFlag: return lpFlag.load(std::memory_order_relaxed);
    default: return 0;
    }
}

int Encoder::EncodeAndSend(const int32_t* frame)
{
    (void)frame;
    return 0;
}

void Encoder::SendRtpStop() {}
