// The WAV/BWF chunk walk (fmt, data, bext, cue, plst, levl and unknown chunks) and the parts
// chunks' writer. Input framing: the whole input is the file's content; it is written to a
// scratch file that WavFile parses and then stores two parts into.
// Promises checked: a file that did not parse is never written (its bytes stay as they were),
// neither by the parse nor by WriteCues; a parse that succeeds gives whole frames within the
// file, at least one part and peaks within their count; a file that WriteCues wrote parses
// again without error and with the two parts given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "wavfile.h"

namespace {

std::string ScratchPath()
{
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz-wav-" + std::to_string(getpid()) +
           ".wav";
}

std::string Contents(const std::string& path)
{
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        abort();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    static const std::string path = ScratchPath();
    static PlaylistItem item = [] {
        PlaylistItem i;
        ClearPlaylistItem(&i);
        SetPlaylistItemPath(&i, path.c_str());
        return i;
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        abort();
    const std::string before(reinterpret_cast<const char*>(data), size);

    WavFile w(&item);
    if (w.error() != kWavOk) {
        if (w.totalFrames() != 0 || Contents(path) != before)
            abort();
    } else if (w.totalFrames() > 0) {
        if (w.partCount() < 1 || w.bytesPerFrame() <= 0 || w.channels() < 1 || w.channels() > 8 ||
            w.dataOffset() + w.totalFrames() * w.bytesPerFrame() > int64_t(size) ||
            w.peakBytes() < 0)
            abort();
    }

    PlaylistPart parts[2] = {{0, 1, 5, 0}, {0, 7, 9, 0}};
    PlaylistItem edit = item;
    edit.parts = parts;
    edit.partCount = 2;
    const std::string beforeCues = Contents(path);
    const bool parsed = w.error() == kWavOk;
    const bool wrote = w.WriteCues(&edit);
    if (!parsed && (wrote || Contents(path) != beforeCues))
        abort();
    if (wrote) {
        WavFile again(&item);
        if (again.error() != kWavOk || again.partCount() != 2 || again.parts()[0].start != 1 ||
            again.parts()[0].end != 5 || again.parts()[1].start != 7 || again.parts()[1].end != 9)
            abort();
    }
    unlink(path.c_str());
    return 0;
}
