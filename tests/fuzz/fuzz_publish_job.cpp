// The renderer's job and part lists over small generated files. Input framing:
//   byte 0 kind (value mod 4, minus 1: -1..2), 1 codec (index into kCodecs), 2 item count
//   (mod 7), 3 start item (signed), 4-5 start position [ms] (signed, little-endian), 6-9 fade-in
//   and 10-13 fade-out descriptors, 14 channels (mod 10), 15 output rate (index into kRates);
//   then per item: a file (index into the scratch files, mod 6), a part count (255 = none,
//   else mod 5) and per part a start and an end (signed 16-bit, times 8 frames).
// Promises checked: a job with nothing to render yields no header and no block; a 16-bit WAV or
// a BWF output delivers exactly the data size its header declares; no block is longer than a
// block buffer; the progress never passes the total.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "publisher.h"

namespace {

const int32_t kCodecs[] = {kCodecMp2, kCodecAacHe, kCodecL16, kCodecRawFrames, kCodecG711A};
const int32_t kRates[] = {0, 8000, 44100, 48000, 96000, -1};
constexpr int kFiles = 6;

std::string Le16(uint32_t v)
{
    return std::string{char(v), char(v >> 8)};
}
std::string Le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

std::string Wav(int rate, int channels, int bits, int frames)
{
    const int align = channels * bits / 8;
    std::string data;
    for (int i = 0; i < frames * channels; ++i) {
        const uint32_t v = uint32_t(i * 2654435761u);
        data.append(reinterpret_cast<const char*>(&v), size_t(bits / 8));
    }
    const std::string fmt = "fmt " + Le32(16) + Le16(1) + Le16(channels) + Le32(rate) +
                            Le32(rate * align) + Le16(align) + Le16(bits);
    const std::string chunks = fmt + "data" + Le32(uint32_t(data.size())) + data;
    return "RIFF" + Le32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

// The scratch files, made once: four WAVs of different rates, channels and sizes, one file that
// is no WAV and one path that does not exist.
const std::vector<std::string>& Files()
{
    static const std::vector<std::string> files = [] {
        const char* tmp = getenv("TMPDIR");
        const std::string base = std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz-publish-" +
                                 std::to_string(getpid()) + "-";
        const std::string contents[kFiles] = {Wav(48000, 2, 16, 3000),
                                              Wav(44100, 1, 24, 2500),
                                              Wav(8000, 1, 8, 700),
                                              Wav(22050, 3, 32, 400),
                                              std::string(300, 'n'),
                                              ""};
        std::vector<std::string> paths;
        for (int i = 0; i < kFiles; ++i) {
            paths.push_back(base + std::to_string(i) + ".wav");
            if (i == kFiles - 1)
                continue;  // missing
            FILE* f = std::fopen(paths.back().c_str(), "wb");
            if (f == nullptr ||
                std::fwrite(contents[i].data(), 1, contents[i].size(), f) != contents[i].size())
                abort();
            std::fclose(f);
        }
        return paths;
    }();
    return files;
}

struct Reader {
    const uint8_t* p;
    size_t left;
    uint8_t Byte()
    {
        if (left == 0)
            return 0;
        --left;
        return *p++;
    }
    uint32_t Word32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    int16_t Word16() { return int16_t(uint16_t(Byte() | Byte() << 8)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string>& files = Files();
    Reader in{data, size};
    RenderJob job;
    job.kind = int32_t(in.Byte() % 4) - 1;
    job.codec = kCodecs[in.Byte() % (sizeof(kCodecs) / sizeof(kCodecs[0]))];
    const int count = in.Byte() % 7;
    job.startItem = int8_t(in.Byte());
    job.startPosition = in.Word16();
    job.fadeIn = in.Word32();
    job.fadeOut = in.Word32();
    job.channels = in.Byte() % 10;
    job.outputRate = kRates[in.Byte() % (sizeof(kRates) / sizeof(kRates[0]))];
    job.bitrate = 128000;
    job.description = "fuzz";

    std::vector<PlaylistItem> items(static_cast<size_t>(count));
    for (PlaylistItem& item : items) {
        ClearPlaylistItem(&item);
        SetPlaylistItemPath(&item, files[in.Byte() % kFiles].c_str());
        const uint8_t parts = in.Byte();
        if (parts == 255)
            continue;
        item.partCount = parts % 5;
        if (item.partCount == 0)
            continue;
        item.parts =
            static_cast<PlaylistPart*>(std::calloc(size_t(item.partCount), sizeof(PlaylistPart)));
        for (int32_t k = 0; k < item.partCount; ++k) {
            item.parts[k].start = in.Word16() * 8;
            item.parts[k].end = in.Word16() * 8;
        }
    }
    job.items = count > 0 ? items.data() : nullptr;
    job.itemCount = count;

    Publisher* h = nullptr;
    PublishCreate(&h, &job);
    int32_t length = 0;
    char ext[8] = "-";
    const uint8_t* header = PublishHeader(&h, &length, ext, 1);
    if (job.totalFrames == 0 && (header != nullptr || length != 0 || ext[0] != '-'))
        abort();
    int64_t bytes = 0;
    int blocks = 0;
    for (AudioBlock* b = PublishNextBlock(&h, 1); b != nullptr; b = PublishNextBlock(&h, 1)) {
        if (job.totalFrames == 0 || b->count <= 0 || b->count > WavFile::kBlockFrames * 8 * 4)
            abort();
        bytes += b->count;
        if (++blocks > 100000)
            abort();  // no end
    }
    const PublishInfo* info = PublishGetInfo(&h);
    if (info != nullptr && info->framesDone.load() > info->totalFrames)
        abort();
    int32_t levl = 0;
    PublishLevelChunk(&h, &levl);
    const bool wav = job.kind == kRenderPlain && job.codec == kCodecL16 && length == 44;
    const bool bwf = job.kind == kRenderBwf && length >= kBwfFixedBytes;
    if (wav || bwf) {
        const size_t at = wav ? 40 : size_t(length) - 4;
        const uint32_t declared = uint32_t(header[at]) | uint32_t(header[at + 1]) << 8 |
                                  uint32_t(header[at + 2]) << 16 | uint32_t(header[at + 3]) << 24;
        if (bytes != int64_t(declared))
            abort();
    }
    PublishDestroy(&h);
    for (PlaylistItem& item : items)
        FreePlaylistItem(&item);
    return 0;
}
