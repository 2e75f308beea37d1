// The processor time of the whole program from /proc, in a call and while nothing streams, as a
// share of one core, with each of its named threads' share (procfs <pid>/task/*/stat, summed by
// thread name). One iteration a row; the iteration's time is the measured window.
//   CallCpu/<codec>  the release call harness (test device, 1 kHz) calls a baresip that answers by
//                    itself, plays the call into the null sink of a PulseAudio server of this
//                    benchmark (alsa,pulse: a clocked player, nothing spins) and sends a tone
//                    file. Window: 15 s, from 3 s after the harness reports streaming (state 10).
//                    Both processes over the same window: cpu_pct (ours), baresip_cpu_pct and
//                    x_baresip (baresip's over ours). Budgets: x_baresip at least 1 (ours costs
//                    no more than baresip's for the same call) and cpu_pct at most 2.
//   IdleCpu/main_window  the release program, offscreen, throw-away folders, the test device,
//                    5 s after its start-up; 20 s window. Budget: cpu_pct at most 0.2.
//   IdleCpu/waiting  the harness registered at a sipp registrar, waiting for calls (engine,
//                    devices, encode worker and datagram worker running, no media); 3 s after
//                    it registered, a 20 s window. Budget: cpu_pct at most 1.
// Every row also gives rss_peak_mb (our VmHWM), cpu_pct_<thread> and wakeups_<thread> (its
// context switches a second) for each of our threads, and wakeups_per_s for all of them.
// A row that did not reach its state, or whose baresip did not run the codec asked for, ends
// with an error and the logs, never a figure.
#include <benchmark/benchmark.h>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_budget.h"
#include "free_port.h"
#include "peer_runner.h"
#include "program_env.h"
#include "stationprofile.h"
#include "tone.h"

namespace call_cpu_bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCallSettleS = 3;
constexpr int kCallWindowS = 15;
constexpr int kIdleSettleS = 5;
constexpr int kWaitingSettleS = 3;
constexpr int kIdleWindowS = 20;
constexpr int kStartBoundMs = 60000;  // a peer or a call that never comes

struct CallRow {
    const char* name;
    int codec;  // CodecId of the station
    int rate;   // [Hz] of the station and of baresip's source and player
    int channels;
    int bitrate;                // [bit/s] of the station
    const char* baresipCodec;   // baresip's audio_codecs=
    const char* baresipFormat;  // how baresip's log names its encoder
};

// clang-format off
const CallRow kCallRows[] = {
    {"G722",           kCodecG722,      16000, 1, 64000,   "G722/16000/1", "G722 16000Hz 1ch"},
    {"PCMA",           kCodecG711A,     8000,  1, 64000,   "PCMA/8000/1",  "PCMA 8000Hz 1ch"},
    {"L16_48k_stereo", kCodecL16,       48000, 2, 1536000, "L16/48000/2",  "L16 48000Hz 2ch"},
    {"Opus",           kCodecOpusAudio, 48000, 2, 128000,  "opus/48000/2", "opus 48000Hz 2ch"},
    {"MP2",            kCodecMp2,       48000, 2, 256000,  "MPA/48000/2",  "MPA 48000Hz 2ch"},
};
// clang-format on

// --- processor time from /proc ---

// [clock ticks] of user and system time in a /proc stat line (fields 14 and 15), and the name
// between the parentheses; -1 when unreadable.
long StatTicks(const std::string& path, std::string* name = nullptr)
{
    const std::string stat = ReadText(path);
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size())
        return -1;
    if (name != nullptr)
        *name = stat.substr(open + 1, close - open - 1);
    // Field 3 (the state) follows ") ".
    size_t at = close + 2;
    long ticks = 0;
    for (int field = 3; field <= 15; ++field) {
        const size_t end = stat.find(' ', at);
        if (end == std::string::npos)
            return -1;
        if (field >= 14)
            ticks += std::stol(stat.substr(at, end - at));
        at = end + 1;
    }
    return ticks;
}

// The context switches of a thread (/proc/.../status, voluntary and not): its wake-ups.
long ContextSwitches(const std::string& statusPath)
{
    const std::string text = ReadText(statusPath);
    long sum = 0;
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
        const size_t at = text.find(key);
        if (at != std::string::npos)
            sum += std::atol(text.c_str() + at + std::strlen(key));
    }
    return sum;
}

struct ThreadTimes {
    std::string name;
    long ticks = 0;
    long switches = 0;
};

// A process's ticks in all, and each thread's by thread id with its name.
struct ProcTimes {
    long total = -1;
    std::map<std::string, ThreadTimes> threads;  // by thread id
};

ProcTimes ReadTimes(pid_t pid)
{
    ProcTimes t;
    const std::string base = "/proc/" + std::to_string(pid);
    t.total = StatTicks(base + "/stat");
    if (DIR* d = opendir((base + "/task").c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string task = base + "/task/" + e->d_name;
            ThreadTimes th;
            th.ticks = StatTicks(task + "/stat", &th.name);
            th.switches = ContextSwitches(task + "/status");
            if (th.ticks >= 0)
                t.threads[e->d_name] = th;
        }
        closedir(d);
    }
    return t;
}

double PercentOfCore(long ticks, double seconds)
{
    return 100.0 * double(ticks) / double(::sysconf(_SC_CLK_TCK)) / seconds;
}

// A thread name as a counter name: letters, digits and '_'.
std::string CounterName(const std::string& thread)
{
    std::string s;
    for (char c : thread)
        s += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
    return s;
}

// Processes measured over one window.
struct Window {
    double seconds = 0;
    std::vector<ProcTimes> before, after;
};

Window MeasureWindow(const std::vector<pid_t>& pids, int seconds)
{
    Window w;
    const Clock::time_point t0 = Clock::now();
    for (pid_t p : pids)
        w.before.push_back(ReadTimes(p));
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (pid_t p : pids)
        w.after.push_back(ReadTimes(p));
    w.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return w;
}

// The share of process i of the window; negative when it was not there at both ends.
double WindowPercent(const Window& w, size_t i)
{
    if (w.before[i].total < 0 || w.after[i].total < 0)
        return -1;
    return PercentOfCore(w.after[i].total - w.before[i].total, w.seconds);
}

// Our process's counters: cpu_pct, the threads' shares summed by name (a thread that started in
// the window counts from zero), wakeups_per_s (context switches of all threads a second),
// rss_peak_mb.
void OurCounters(benchmark::State& state, const Window& w, pid_t pid)
{
    state.counters["cpu_pct"] = WindowPercent(w, 0);
    std::map<std::string, long> byName, switchesByName;
    long switches = 0;
    for (const auto& [tid, now] : w.after[0].threads) {
        const auto was = w.before[0].threads.find(tid);
        const bool old = was != w.before[0].threads.end();
        byName[now.name] += now.ticks - (old ? was->second.ticks : 0);
        const long woke = now.switches - (old ? was->second.switches : 0);
        switchesByName[now.name] += woke;
        switches += woke;
    }
    for (const auto& [name, ticks] : byName) {
        state.counters["cpu_pct_" + CounterName(name)] = PercentOfCore(ticks, w.seconds);
        state.counters["wakeups_" + CounterName(name)] = double(switchesByName[name]) / w.seconds;
    }
    state.counters["wakeups_per_s"] = double(switches) / w.seconds;
    state.counters["rss_peak_mb"] = double(ProcStatusKb(pid, "VmHWM")) / 1024.0;
}

// --- peers ---

std::string FillTemplate(const std::string& templ, const std::map<std::string, std::string>& values)
{
    std::string text = ReadText(std::string(PEERS_DIR) + "/" + templ);
    for (const auto& [key, value] : values) {
        const std::string k = "@" + key + "@";
        for (size_t at = text.find(k); at != std::string::npos;
             at = text.find(k, at + value.size()))
            text.replace(at, k.size(), value);
    }
    return text;
}

// Replaces the value of baresip's config line "key<tabs>value", or appends the line.
void SetConfigValue(std::string* text, const std::string& key, const std::string& value)
{
    for (size_t at = text->find(key); at != std::string::npos; at = text->find(key, at + 1)) {
        const bool lineStart = at == 0 || (*text)[at - 1] == '\n';
        const char after = at + key.size() < text->size() ? (*text)[at + key.size()] : '\n';
        if (lineStart && (after == ' ' || after == '\t')) {
            text->replace(at, text->find('\n', at) - at, key + "\t\t" + value);
            return;
        }
    }
    *text += key + "\t\t" + value + "\n";
}

// Waits until done holds or the bound passes (polling every 20 ms); false on the bound.
template <typename Done> bool WaitUntil(Done done, int timeoutMs)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A PulseAudio server of the benchmark (tests/e2e/peers/pulse.pa.in: null sink, sine source,
// its socket in the scratch folder); false with *error set when it did not come up.
bool StartPulse(const ScratchDir& dir, PeerRunner* pulse, std::string* error)
{
    ::mkdir(dir.File("pa").c_str(), 0700);
    const std::string script = FillTemplate("pulse.pa.in", {{"T", dir.path()}});
    if (script.empty() || !dir.Write("pulse.pa", script)) {
        *error = "cannot write pulse.pa";
        return false;
    }
    const std::string home = dir.File("pa");
    if (!pulse->Start({"pulseaudio",
                       "-n",
                       "-F",
                       dir.File("pulse.pa"),
                       "--exit-idle-time=-1",
                       "--daemonize=no",
                       "--log-target=stderr"},
                      {"XDG_RUNTIME_DIR=" + home, "HOME=" + home})) {
        *error = "pulseaudio: " + pulse->error;
        return false;
    }
    struct stat st {};
    const std::string socket = dir.File("pa/native");
    if (!WaitUntil([&] { return ::stat(socket.c_str(), &st) == 0 || !pulse->Running(); },
                   kStartBoundMs) ||
        ::stat(socket.c_str(), &st) != 0) {
        *error = "pulseaudio did not open its socket: " + pulse->Log();
        return false;
    }
    return true;
}

// A baresip callee that answers by itself: the row's codec only, a tone file as its source,
// alsa,pulse into the benchmark's server as its player. Returns its SIP address, empty with
// *error set when it did not start.
std::string
StartBaresip(const ScratchDir& dir, const CallRow& row, PeerRunner* baresip, std::string* error)
{
    uint16_t sipPort = 0;
    for (int attempt = 0; attempt < 20 && sipPort == 0; ++attempt) {
        const uint16_t p = PickFreePort(SOCK_DGRAM);
        if (p != 0 && PortRangeIsFree(SOCK_STREAM, p, 1))
            sipPort = p;
    }
    const uint16_t rtpLo = PickFreePortRange(SOCK_DGRAM, 10);
    if (sipPort == 0 || rtpLo == 0) {
        *error = "no free ports for baresip";
        return {};
    }
    ToneSpec tone;
    tone.rate = row.rate;
    tone.channels = row.channels;
    tone.dbfs = -12.0;
    // Longer than the call: the source never runs dry in the window.
    const std::string wav = dir.File("tone.wav");
    if (!WriteWav16(wav, MakeTone16(tone, size_t(row.rate) * 60), row.rate, row.channels)) {
        *error = "cannot write " + wav;
        return {};
    }
    ::mkdir(dir.File("callee").c_str(), 0700);
    ::mkdir(dir.File("callee/snd").c_str(), 0700);
    std::string config = FillTemplate("baresip/config.in",
                                      {{"T", dir.path()},
                                       {"NAME", "callee"},
                                       {"SIP_PORT", std::to_string(sipPort)},
                                       {"RTP_LO", std::to_string(rtpLo)},
                                       {"RTP_HI", std::to_string(rtpLo + 9)}});
    if (config.empty()) {
        *error = "template missing: baresip/config.in";
        return {};
    }
    SetConfigValue(&config, "audio_source", "aufile," + wav);
    // ALSA's null PCM is not clocked (baresip's player thread would spin); the pulse PCM is.
    SetConfigValue(&config, "audio_player", "alsa,pulse");
    SetConfigValue(&config, "audio_alert", "alsa,pulse");
    for (const char* key : {"ausrc_srate", "auplay_srate"})
        SetConfigValue(&config, key, std::to_string(row.rate));
    for (const char* key : {"ausrc_channels", "auplay_channels"})
        SetConfigValue(&config, key, std::to_string(row.channels));
    const std::string address = "127.0.0.1:" + std::to_string(sipPort);
    const std::string account = "<sip:callee@" + address +
                                ";transport=udp>;regint=0;audio_codecs=" + row.baresipCodec +
                                ";answermode=auto";
    if (!dir.Write("callee/config", config) || !dir.Write("callee/accounts", account + "\n") ||
        !dir.Write("callee/contacts", "")) {
        *error = "cannot write the baresip config";
        return {};
    }
    if (!baresip->Start({"baresip", "-f", dir.File("callee"), "-t", "120"},
                        {"PULSE_SERVER=unix:" + dir.File("pa/native")}) ||
        !baresip->WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, kStartBoundMs)) {
        *error = "baresip: " + baresip->error + baresip->Log();
        return {};
    }
    return address;
}

// The last "state" the harness printed; -1 before any.
int LastHarnessState(const std::string& log)
{
    const std::string key = "{\"state\":";
    const size_t at = log.rfind(key);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + key.size());
}

void Fail(benchmark::State& state, const std::string& why)
{
    state.SkipWithError(why.c_str());
}

// --- rows ---

void BM_CallCpu(benchmark::State& state, const CallRow& row)
{
    for (auto _ : state) {
        ScratchDir dir("orvacast-call-cpu");
        std::string error;
        PeerRunner pulse("pulseaudio", dir.File("pulse.log"));
        PeerRunner baresip("baresip", dir.File("baresip.log"));
        if (!dir.ok() || !StartPulse(dir, &pulse, &error))
            return Fail(state, error + dir.error);
        const std::string callee = StartBaresip(dir, row, &baresip, &error);
        const uint16_t rtp = PickFreePortRange(SOCK_DGRAM, 4);
        if (callee.empty() || rtp == 0)
            return Fail(state, error.empty() ? "no free RTP ports" : error);
        PeerRunner harness("harness", dir.File("harness.log"));
        const std::string options = "ORVACAST_HARNESS_SIP=rtp=" + std::to_string(rtp) +
                                    ",rate=" + std::to_string(row.rate) +
                                    ",channels=" + std::to_string(row.channels) +
                                    ",bitrate=" + std::to_string(row.bitrate) + ",answer=follow";
        if (!harness.Start(
                {LIVE_CALL_HARNESS,
                 std::to_string(kProtocolSip),
                 std::to_string(row.codec),
                 "callee@" + callee,
                 "1",
                 "1000",
                 "120"},
                {"QT_QPA_PLATFORM=offscreen", "ORVACAST_TEST_AUDIO=null:hz=1000", options}))
            return Fail(state, "harness: " + harness.error);
        if (!harness.WaitForLog("{\"state\":10}", kStartBoundMs))
            return Fail(state, "the call did not stream\n" + harness.Log() + baresip.Log());
        std::this_thread::sleep_for(std::chrono::seconds(kCallSettleS));
        const Window w = MeasureWindow({harness.pid(), baresip.pid()}, kCallWindowS);
        const std::string log = ReadText(harness.logPath());
        const std::string peerLog = ReadText(baresip.logPath());
        if (LastHarnessState(log) != 10 || WindowPercent(w, 0) < 0 || WindowPercent(w, 1) < 0)
            return Fail(state, "the call ended in the window\n" + log + peerLog);
        // A bare codec name silently falls back to another codec.
        if (peerLog.find(std::string("Set audio encoder: ") + row.baresipFormat) ==
            std::string::npos)
            return Fail(state,
                        std::string("baresip's encoder is not ") + row.baresipFormat + "\n" +
                            peerLog);
        OurCounters(state, w, harness.pid());
        const double ours = WindowPercent(w, 0), theirs = WindowPercent(w, 1);
        state.counters["baresip_cpu_pct"] = theirs;
        state.counters["x_baresip"] = ours > 0 ? theirs / ours : 0.0;
        state.counters["budget_x_baresip"] = 1.0;
        state.counters["budget_cpu_pct"] = 2.0;
        state.SetIterationTime(w.seconds);
        harness.Stop(30000);
        baresip.Stop(30000);
        pulse.Stop(30000);
    }
}

void BM_IdleMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        ScratchDir dir("orvacast-idle-cpu");
        for (const char* sub : {"home", "config", "data", "run", "tmp"})
            ::mkdir(dir.File(sub).c_str(), 0700);
        PeerRunner program("orvacast-vk", dir.File("program.log"));
        if (!dir.ok() || !program.Start({ORVACAST_BINARY}, ProgramEnv(dir)))
            return Fail(state, "the program did not start: " + program.error + dir.error);
        // Up: the main window's construction made the data folder; then its start-up settles.
        struct stat st {};
        const std::string data = dir.File("data/Halvorn/Orvacast-VK");
        if (!WaitUntil([&] { return ::stat(data.c_str(), &st) == 0 || !program.Running(); },
                       kStartBoundMs) ||
            !program.Running())
            return Fail(state, "the main window did not come up\n" + program.Log());
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSettleS));
        const Window w = MeasureWindow({program.pid()}, kIdleWindowS);
        if (WindowPercent(w, 0) < 0)
            return Fail(state, "the program ended\n" + program.Log());
        OurCounters(state, w, program.pid());
        state.counters["budget_cpu_pct"] = 0.2;
        state.SetIterationTime(w.seconds);
        program.Stop(30000);
    }
}

void BM_IdleWaiting(benchmark::State& state)
{
    for (auto _ : state) {
        ScratchDir dir("orvacast-idle-waiting");
        const uint16_t sipPort = PickFreePort(SOCK_DGRAM);
        const uint16_t rtp = PickFreePortRange(SOCK_DGRAM, 4);
        const std::string scenario =
            FillTemplate("sipp/host-registrar.xml", {{"STATUS", "200 OK"}, {"HOLD", "600000"}});
        if (!dir.ok() || sipPort == 0 || rtp == 0 || scenario.empty() ||
            !dir.Write("registrar.xml", scenario))
            return Fail(state, "no ports, scratch folder or scenario");
        PeerRunner sipp("sipp", dir.File("sipp.log"));
        if (!sipp.Start({"sipp",
                         "-sf",
                         dir.File("registrar.xml"),
                         "-i",
                         "127.0.0.1",
                         "-p",
                         std::to_string(sipPort),
                         "-m",
                         "1",
                         "-nostdin"}) ||
            !sipp.WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, kStartBoundMs))
            return Fail(state, "sipp: " + sipp.error + sipp.Log());
        PeerRunner harness("harness", dir.File("harness.log"));
        const std::string options = "ORVACAST_HARNESS_SIP=rtp=" + std::to_string(rtp) +
                                    ",registrar=127.0.0.1:" + std::to_string(sipPort) +
                                    ",user=station,password=secret";
        if (!harness.Start(
                {LIVE_CALL_HARNESS,
                 std::to_string(kProtocolSip),
                 std::to_string(kCodecG722),
                 "waitforcall",
                 "0",
                 "1000",
                 "120"},
                {"QT_QPA_PLATFORM=offscreen", "ORVACAST_TEST_AUDIO=null:hz=1000", options}))
            return Fail(state, "harness: " + harness.error);
        // The harness prints its SIP port once registered.
        if (!harness.WaitForLog("\"sip_port\":", kStartBoundMs))
            return Fail(state, "the harness did not register\n" + harness.Log() + sipp.Log());
        std::this_thread::sleep_for(std::chrono::seconds(kWaitingSettleS));
        const Window w = MeasureWindow({harness.pid()}, kIdleWindowS);
        const std::string log = ReadText(harness.logPath());
        if (WindowPercent(w, 0) < 0 || LastHarnessState(log) != 3)
            return Fail(state, "the registration ended in the window\n" + log);
        OurCounters(state, w, harness.pid());
        state.counters["budget_cpu_pct"] = 1.0;
        state.SetIterationTime(w.seconds);
        harness.Stop(30000);
        sipp.Stop(30000);
    }
}

const bool kRegistered = [] {
    for (const CallRow& row : kCallRows)
        benchmark::RegisterBenchmark((std::string("CallCpu/") + row.name).c_str(), BM_CallCpu, row)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    for (const auto& [name, fn] : {std::pair{"IdleCpu/main_window", &BM_IdleMainWindow},
                                   std::pair{"IdleCpu/waiting", &BM_IdleWaiting}})
        benchmark::RegisterBenchmark(name, fn)->Iterations(1)->UseManualTime()->Unit(
            benchmark::kSecond);
    return true;
}();

}  // namespace

}  // namespace call_cpu_bench
