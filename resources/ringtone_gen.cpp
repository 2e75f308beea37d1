// Writes the ring tone of incoming calls: a mono 16-bit 48 kHz WAV file of one ring cycle, made
// to loop without a click. The cycle is a double ring: two 0.4 s bursts of 440 Hz + 480 Hz with
// 0.2 s between them, then 0.8 s of silence (1.8 s, about 173 kB). Every burst fades in and out
// over 10 ms. Run by the build: ringtone_gen <output file>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRateHz = 48000;
constexpr double kPi = 3.14159265358979323846;
// Each sine at a quarter of full scale: the sum peaks at -6 dBFS.
constexpr double kPartAmplitude = 0.25 * 32767.0;
constexpr int kFadeSamples = kRateHz / 100;  // 10 ms

struct Segment {
    int lengthMs;
    bool tone;
};
constexpr Segment kCycle[] = {{400, true}, {200, false}, {400, true}, {800, false}};

void PutLe(std::vector<uint8_t>* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ringtone_gen <output.wav>\n");
        return 2;
    }
    std::vector<int16_t> samples;
    for (const Segment& segment : kCycle) {
        const int count = kRateHz / 1000 * segment.lengthMs;
        for (int n = 0; n < count; ++n) {
            if (!segment.tone) {
                samples.push_back(0);
                continue;
            }
            // Raised-cosine fade at both ends of the burst; the phase starts at 0 per burst.
            const int edge = n < count - 1 - n ? n : count - 1 - n;
            const double fade =
                edge >= kFadeSamples ? 1.0 : 0.5 - 0.5 * std::cos(kPi * edge / kFadeSamples);
            const double t = double(n) / kRateHz;
            const double v =
                kPartAmplitude * (std::sin(2 * kPi * 440.0 * t) + std::sin(2 * kPi * 480.0 * t));
            samples.push_back(int16_t(std::lround(v * fade)));
        }
    }
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> file;
    file.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'})
        file.push_back(uint8_t(c));
    PutLe(&file, 36 + dataBytes, 4);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        file.push_back(uint8_t(c));
    PutLe(&file, 16, 4);           // fmt chunk size
    PutLe(&file, 1, 2);            // PCM
    PutLe(&file, 1, 2);            // channels
    PutLe(&file, kRateHz, 4);      // sample rate
    PutLe(&file, kRateHz * 2, 4);  // bytes per second
    PutLe(&file, 2, 2);            // block align
    PutLe(&file, 16, 2);           // bits per sample
    for (char c : {'d', 'a', 't', 'a'})
        file.push_back(uint8_t(c));
    PutLe(&file, dataBytes, 4);
    for (int16_t s : samples)
        PutLe(&file, uint16_t(s), 2);

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
