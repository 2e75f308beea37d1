// Feeds a phonebook CSV text to the reader: the input is the whole text (any bytes, NULs too).
// Checks the reader's own promises besides crashes: at most 4096 stations, every text field
// NUL-terminated within its array, channels and frames within their ranges; and a written
// phonebook of those stations reads back as the same number of stations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "profile_csv.h"

static void CheckText(const char* text, size_t capacity)
{
    if (std::memchr(text, 0, capacity) == nullptr)
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<StationProfile> stations;
    const int n = ImportProfilesCsv(reinterpret_cast<const char*>(data), size, &stations, 0, 0);
    if (n < 0 || n > kMaxImportedProfiles || static_cast<size_t>(n) != stations.size())
        abort();
    std::vector<const StationProfile*> table;
    for (const StationProfile& s : stations) {
        for (const char* t : {s.group,
                              s.name,
                              s.server,
                              s.user,
                              s.password,
                              s.mount,
                              s.description,
                              s.streamTitle,
                              s.sdpAttributes,
                              s.secureSeed,
                              s.stunServer,
                              s.streamIcon,
                              s.recName})
            CheckText(t, kProfileText);
        CheckText(s.startTime, kProfileShortText);
        CheckText(s.duration, kProfileShortText);
        CheckText(s.hostCode, kProfileCodeText);
        if (s.channels > 8 || s.frames > 4)
            abort();
        table.push_back(&s);
    }
    std::string text;
    ExportProfilesCsv(kDeviceTypeApplication, table.data(), n, &text);
    std::vector<StationProfile> back;
    // A station written with an empty name and description is still a line of its own.
    if (ImportProfilesCsv(text.data(), text.size(), &back, 0, 0) != n)
        abort();
    return 0;
}
