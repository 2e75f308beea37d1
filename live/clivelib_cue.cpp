// CLiveLib's cue and lo-cut switches, set from the microphone pop-up and the live window's cue
// button. GUI thread.
#include "clivelib.h"

namespace {
constexpr int32_t kFilterLowCut = 10;  // filter band type: low-cut
}

void CLiveLib::SetCueLevel(int db)
{
    cueLevel = db;
    ApplyCueGain();
}

void CLiveLib::SetCueOn(bool on)
{
    cueOn = on;
    ApplyCueGain();
}

void CLiveLib::SetFixedCue(bool on)
{
    fixedCue = on;
    ApplyCueGain();
}

void CLiveLib::SetLoCut(bool on)
{
    inputFilter.type[0] = on ? kFilterLowCut : 0;
    if (!HasEngine())
        return;
    calls_->setFilter(Handle(), inputFilter, 0.0, 0.0, crosstalkCompensation);
    const double g = micMuted ? -100.0 : micGain;
    calls_->setInputGains(Handle(), g, g);
}

void CLiveLib::ApplyMicGain()
{
    if (!HasEngine())
        return;
    const double g = micMuted ? -100.0 : micGain;
    calls_->setInputGains(Handle(), g, g);
}

void CLiveLib::ApplyHeadphoneGain()
{
    if (!HasEngine())
        return;
    const double g = headphoneMuted ? -100.0 : headphoneGain;
    calls_->setHeadphoneGains(Handle(), g, g);
}
