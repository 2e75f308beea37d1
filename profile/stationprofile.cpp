// Station profile helpers: bounded text copies and the reader defaults.
#include "stationprofile.h"

#include <cstring>

int CopyBoundedString(char* dst, size_t capacity, const char* src)
{
    if (dst == nullptr || capacity == 0)
        return -1;
    if (src == nullptr) {
        dst[0] = '\0';
        return -1;
    }
    const size_t n = strnlen(src, capacity);
    if (n == capacity) {  // needs more than capacity - 1 characters: stored empty
        dst[0] = '\0';
        return -1;
    }
    std::memmove(dst, src, n + 1);
    return 0;
}

const char* BoundedText(const char* text, size_t capacity)
{
    if (text == nullptr || strnlen(text, capacity) == capacity)
        return "";
    return text;
}

void ClearStationProfile(StationProfile* p, int32_t locked)
{
    *p = StationProfile{};
    p->jitterBuffer = 100;
    p->reqCodec = kCodecUnknown;
    p->sampleRate = 48000;
    p->locked = locked;
}
