// Feeds downloaded profile documents to the readers. Input framing: the first byte selects the
// reader (even: profiles XML with its embedded SDPs, odd: a filter list), the next bytes are the
// text; the same text is also read as one SDP profile. Checks the readers' promises besides
// crashes: at most 4096 stations, SIP stations with a known format and bounded texts whose
// attribute lines each end with LF, and options that are never longer than the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "profile_csv.h"
#include "profiles_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    if (data[0] % 2 == 0) {
        std::vector<StationProfile> stations;
        const int n = ImportProfilesXml(text, length, &stations, 0);
        if (n < 0 || n > kMaxImportedProfiles || static_cast<size_t>(n) != stations.size())
            abort();
        for (const StationProfile& s : stations) {
            if (s.protocol != kProtocolSip || s.channels < 1 || s.channels > 8 ||
                std::memchr(s.name, 0, sizeof(s.name)) == nullptr ||
                std::memchr(s.mount, 0, sizeof(s.mount)) == nullptr)
                abort();
            const size_t a = strnlen(s.sdpAttributes, sizeof(s.sdpAttributes));
            if (a == sizeof(s.sdpAttributes) || (a > 0 && s.sdpAttributes[a - 1] != '\n'))
                abort();
        }
    } else {
        std::vector<PhonebookFilter> filters;
        const int n = ParseFilterList(text, length, &filters);
        if (n < 0 || static_cast<size_t>(n) != filters.size())
            abort();
        for (const PhonebookFilter& f : filters)
            for (const std::string& o : f.options)
                if (o.size() > length)
                    abort();
    }
    const std::string sdp(text, length);
    SdpProfile p{};
    if (ReadSdpProfile(&p, sdp.c_str()) == 0 &&
        (p.sampleRate < 1 || p.channels < 1 || p.channels > 8 || p.bitrate < 1 ||
         std::memchr(p.attributes, 0, sizeof(p.attributes)) == nullptr))
        abort();
    return 0;
}
