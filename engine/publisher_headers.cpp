// The renderer's two file headers: the 44-byte PCM WAV header and the Broadcast Wave header for
// Layer II (bext with its UMID, "fmt " in the MPEG form, "fact", "mext", "data"). Built once at
// construction; any thread, no state.
#include <cstdio>
#include <cstring>

#include "publisher.h"
#include "rtp_formats.h"

namespace {

// A text of at most limit characters, else nothing: a cut text would name the wrong thing.
void PutWholeText(uint8_t* field, const char* text, size_t limit)
{
    if (text == nullptr)
        return;
    const size_t n = strnlen(text, limit + 1);
    if (n <= limit)
        std::memcpy(field, text, n);
}

// The first count characters of text (fewer when it is shorter).
void PutPrefix(uint8_t* field, const char* text, size_t count)
{
    if (text != nullptr)
        std::memcpy(field, text, strnlen(text, count));
}

// A printf result into a fixed field of width bytes, never beyond it (a byte of 255 hours would
// print three digits).
template <typename... Args>
void PutFormatted(uint8_t* field, size_t width, const char* format, Args... args)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, args...);
    std::memcpy(field, text, strnlen(text, width));
}

}  // namespace

int32_t ModifiedJulianDay(int32_t year, int32_t month, int32_t day)
{
    int64_t y = year;
    int64_t m = month;
    if (m == 1 || m == 2) {
        y -= 1;
        m += 12;
    }
    const int64_t k = y / 100;
    // trunc(365.25 y) and trunc(30.6001 (m + 1)) in integers: 36525 y / 100 is exact, and
    // 306001 (m + 1) / 10000 equals the decimal product for every month value a byte holds.
    const int64_t mjd = day + (36525 * y) / 100 + (306001 * (m + 1)) / 10000 + k / 4 - k - 679004;
    return int32_t(mjd);
}

void PackMjdBcd(int32_t mjd, uint8_t out[3])
{
    uint32_t v = mjd < 0 ? 0u : uint32_t(mjd) % 1000000u;
    for (int i = 0; i < 3; ++i) {
        const uint32_t pair = v % 100;
        out[i] = uint8_t((pair / 10) << 4 | pair % 10);
        v /= 100;
    }
}

void BuildPcmHeader(uint8_t out[kPcmHeaderBytes],
                    int32_t channels,
                    int32_t rate,
                    uint32_t dataBytes)
{
    std::memcpy(out, "RIFF", 4);
    PutLe32(out + 4, dataBytes + 36);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    PutLe32(out + 16, 16);
    PutLe16(out + 20, 1);
    PutLe16(out + 22, uint32_t(channels));
    PutLe32(out + 24, uint32_t(rate));
    PutLe32(out + 28, uint32_t(rate) * 2u * uint32_t(channels));
    PutLe16(out + 32, 2u * uint32_t(channels));
    PutLe16(out + 34, 16);
    std::memcpy(out + 36, "data", 4);
    PutLe32(out + 40, dataBytes);
}

int32_t BuildBwfHeader(uint8_t* out, const RenderJob& job, const BwfShape& shape)
{
    const bool stereo = shape.channels == 2;
    const char* mode = stereo ? "stereo" : "mono";
    const int32_t frameBytes = 3 * shape.bitrate / 1000;  // S: one frame at 48 kHz
    char history[kBwfMaxHistoryBytes];
    const int written = std::snprintf(history,
                                      sizeof(history),
                                      "A=PCM,F=%d,W=16,M=%s\r\nA=MPEG1L2,F=48000,B=%d,M=%s,"
                                      "T=Orva by Halvorn \r\n",
                                      shape.fileRate,
                                      mode,
                                      shape.bitrate / 1000,
                                      mode);
    if (written < 0 || written >= int(sizeof(history)) - 2)
        return 0;
    const int32_t h = written & ~1;  // H: the text's length rounded down to even
    const uint64_t dataBytes = uint64_t(shape.frames) * uint64_t(frameBytes);
    const uint64_t samples = uint64_t(shape.frames) * kLayer2FrameFrames;
    if (shape.frames < 0 || dataBytes + 704 + uint64_t(h) > 0xFFFFFFFFull ||
        samples > 0xFFFFFFFFull)
        return 0;

    const int32_t length = kBwfFixedBytes + h;
    std::memset(out, 0, size_t(length));
    std::memcpy(out, "RIFF", 4);
    PutLe32(out + 4, uint32_t(dataBytes + 704 + uint64_t(h)));
    std::memcpy(out + 8, "WAVEbext", 8);
    PutLe32(out + 16, uint32_t(604 + h));
    PutWholeText(out + 20, job.description, 254);
    PutWholeText(out + 276, job.originator, 30);
    PutPrefix(out + 308, job.countryCode, 2);
    PutPrefix(out + 310, job.organisation, 3);
    std::memcpy(out + 313, job.serial, 12);
    PutFormatted(out + 325, 6, "%02d%02d%02d", job.hour, job.minute, job.second);
    PutFormatted(out + 340, 10, "%04d-%02d-%02d", 2000 + job.year, job.month, job.day);
    PutFormatted(out + 350, 8, "%02d:%02d:%02d", job.hour, job.minute, job.second);
    // The time reference counts 48 kHz samples since midnight whatever the output rate.
    const uint32_t timeReference =
        uint32_t((uint64_t(job.hour) * 3600 + uint64_t(job.minute) * 60 + job.second) * 48000u);
    PutLe32(out + 358, timeReference);
    PutLe16(out + 366, 1);  // version

    // The extended UMID (64 bytes at 368): universal label, length, instance number, then the
    // source pack: time, date, and two bytes that vary between renderings.
    static const uint8_t kLabel[10] = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
    std::memcpy(out + 368, kLabel, sizeof(kLabel));
    out[378] = stereo ? 0x09 : 0x08;
    out[379] = 0x13;
    out[380] = 0x33;
    out[381] = 0x01;
    out[382] = 0x12;
    out[383] = 0x34;
    PutLe32(out + 384, timeReference);
    PackMjdBcd(ModifiedJulianDay(2000 + job.year, job.month, job.day), out + 388);
    out[391] = 0x80;
    out[392] = shape.umidClock[0];
    out[393] = shape.umidClock[1];
    PutPrefix(out + 420, job.countryCode, 2);
    PutPrefix(out + 424, job.organisation, 3);
    PutPrefix(out + 428, job.organisation, 3);
    std::memcpy(out + 622, history, size_t(written));  // zero bytes follow up to H + 2

    uint8_t* p = out + 624 + h;
    std::memcpy(p, "fmt ", 4);
    PutLe32(p + 4, 40);
    PutLe16(p + 8, 0x0050);  // MPEG
    PutLe16(p + 10, uint32_t(shape.channels));
    PutLe32(p + 12, 48000);
    PutLe32(p + 16, uint32_t(shape.bitrate / 8));
    PutLe16(p + 20, uint32_t(frameBytes));
    PutLe16(p + 22, 0);   // bits per sample
    PutLe16(p + 24, 22);  // extra bytes
    PutLe16(p + 26, 2);   // head layer
    PutLe32(p + 28, uint32_t(shape.bitrate));
    PutLe16(p + 32, stereo ? 1 : 8);  // head mode: stereo or single channel
    PutLe16(p + 34, 0);               // mode extension
    PutLe16(p + 36, 0);               // emphasis
    PutLe16(p + 38, 0x0010);          // flags: MPEG-1
    // presentation time stamp low and high: zero
    p += 48;
    std::memcpy(p, "fact", 4);
    PutLe32(p + 4, 4);
    PutLe32(p + 8, uint32_t(samples));
    p += 12;
    std::memcpy(p, "mext", 4);
    PutLe32(p + 4, 12);
    PutLe16(p + 8, 3);  // sound information: homogeneous, no padding
    PutLe16(p + 10, uint32_t(frameBytes));
    p += 20;
    std::memcpy(p, "data", 4);
    PutLe32(p + 4, uint32_t(dataBytes));
    return length;
}
