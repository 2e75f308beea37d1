// Phonebook formats at their limits: 4096 full stations read from and written to CSV, and 4096
// user agents that each refer to the last of 1000 profiles in profiles XML. Budgets
// (bench_budget.h), the bounds the formats were written to: the CSV read and the CSV write at
// most 50 ms each, the XML import at most 100 ms (no quadratic search for the profile).
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "bench_budget.h"
#include "profile_csv.h"
#include "profiles_xml.h"

namespace {

// Fills one station and returns kMaxImportedProfiles copies of it, so each row costs the same to
// read or write.
std::vector<StationProfile> FullStations()
{
    StationProfile s;
    ClearStationProfile(&s, 0);
    const std::string text(200, 't');
    // Each text is 200 letters plus a comma and a quoted x, 204 characters in all; a comma or
    // quote inside a CSV field calls for quoting, so the rows are not plain text. The loop sees
    // bare char pointers, which lose the array size, so kProfileText is passed by hand and must
    // not exceed the size of any array listed here.
    for (char* t : {s.group,
                    s.name,
                    s.server,
                    s.user,
                    s.password,
                    s.mount,
                    s.description,
                    s.streamTitle,
                    s.secureSeed,
                    s.stunServer,
                    s.streamIcon,
                    s.recName})
        CopyBoundedString(t, kProfileText, (text + ",\"x\"").c_str());
    CopyBoundedString(s.startTime, "2024-06-07T09:30:00");
    CopyBoundedString(s.duration, "01:00:00");
    CopyBoundedString(s.hostCode, "H-17");
    s.protocol = kProtocolSip;
    s.codec = kCodecOpusAudio;
    s.channels = 2;
    s.bitrate = 128000;
    s.qos = 0x2E;
    s.videoWidth = 1280;
    s.videoHeight = 720;
    s.videoBitrate = 2000;
    s.ptime = 20;
    s.hidden = 1;
    return std::vector<StationProfile>(kMaxImportedProfiles, s);
}

std::string Csv(const std::vector<StationProfile>& stations)
{
    // The table points into stations instead of copying it, so stations must stay alive and
    // unresized until the export returns.
    std::vector<const StationProfile*> table;
    for (const StationProfile& s : stations)
        table.push_back(&s);
    std::string out;
    ExportProfilesCsv(kDeviceTypeApplication, table.data(), static_cast<int>(table.size()), &out);
    return out;
}

void BM_ParseProfilesCsv4096(benchmark::State& state)
{
    // The CSV is made before the loop, which keeps the export out of the measured time.
    const std::string text = Csv(FullStations());
    std::vector<StationProfile> out;
    for (auto _ : state) {
        // No pass may start with the stations of the one before; clear() drops them but keeps the
        // capacity.
        out.clear();
        benchmark::DoNotOptimize(ParseProfilesCsv(text.data(), text.size(), 0, 0, &out));
    }
    bench::TimeBudget(state, 50 * bench::kMs);
}
BENCHMARK(BM_ParseProfilesCsv4096)->Unit(benchmark::kMillisecond);

void BM_ExportProfilesCsv4096(benchmark::State& state)
{
    const std::vector<StationProfile> stations = FullStations();
    // Each pass also pays for the pointer table and a fresh output string, as Csv builds both.
    for (auto _ : state)
        benchmark::DoNotOptimize(Csv(stations));
    bench::TimeBudget(state, 50 * bench::kMs);
}
BENCHMARK(BM_ExportProfilesCsv4096)->Unit(benchmark::kMillisecond);

void BM_ImportProfilesXml4096Of1000(benchmark::State& state)
{
    std::string doc = "<profiles>";
    // Names run from profile 0 to profile 999. Scanning them from the front for each agent would
    // take 4096 x 1000, about 4.1 million, name comparisons.
    for (int i = 0; i < 1000; ++i)
        doc += "<profile name=\"profile " + std::to_string(i) +
               "\"><sdp>m=audio 5004 RTP/AVP 96\r\na=rtpmap:96 opus/48000/2\r\n"
               "a=fmtp:96 sprop-stereo=1\r\na=ptime:20\r\na=ebuacip:jb 0\r\n</sdp></profile>";
    doc += "</profiles><user-agents>";
    // The angle brackets around the SIP address are escaped because XML forbids a raw opening
    // bracket in an attribute value.
    for (int i = 0; i < kMaxImportedProfiles; ++i)
        doc += "<user-agent sip-id=\"Station " + std::to_string(i) + " &lt;sip:s" +
               std::to_string(i) +
               "@example.org&gt;\"><profile-ref name=\"profile 999\"/>"
               "</profile-rec></user-agent>";
    doc += "</user-agents>";
    std::vector<StationProfile> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportProfilesXml(doc.data(), doc.size(), &out, 0));
    bench::TimeBudget(state, 100 * bench::kMs);
}
BENCHMARK(BM_ImportProfilesXml4096Of1000)->Unit(benchmark::kMillisecond);

}  // namespace
