// baresip as a real SIP peer of the tests (see baresip_peer.h).
#include "baresip_peer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "free_port.h"

BaresipPeer::BaresipPeer(const ScratchDir& dir, std::string n, std::string templatePath)
    : name(std::move(n)), dir_(dir), template_(std::move(templatePath))
{}

bool BaresipPeer::Start(const std::vector<std::string>& extra)
{
    const bool pickSip = sipPort == 0;
    return RetryWhilePortTaken(
        [&] {
            if (pickSip)
                sipPort = 0;
            return StartOnce(extra);
        },
        [&] { return Log(); });
}

bool BaresipPeer::StartOnce(const std::vector<std::string>& extra)
{
    // The SIP port free for TCP too: baresip listens on both.
    for (int attempt = 0; attempt < 20 && sipPort == 0; ++attempt) {
        const uint16_t p = PickFreePort(SOCK_DGRAM, address);
        if (p != 0 && PortRangeIsFree(SOCK_STREAM, p, 1, address))
            sipPort = p;
    }
    const uint16_t rtpLo = PickFreePortRange(SOCK_DGRAM, 10);
    consPort = PickFreePort(SOCK_DGRAM);
    if (sipPort == 0 || rtpLo == 0 || consPort == 0) {
        error = "no free ports for baresip";
        return false;
    }
    ToneSpec tone;
    tone.hz = toneHz;
    tone.dbfs = toneDbfs;
    tone.rate = rate;
    tone.channels = channels;
    const std::string wav = dir_.File(name + "-tone.wav");
    // As long as baresip may run: its source ending ends the call.
    if (!WriteWav16(
            wav, MakeTone16(tone, size_t(rate) * size_t(std::max(1, seconds))), rate, channels)) {
        error = "cannot write " + wav;
        return false;
    }
    mkdir(Folder().c_str(), 0700);
    mkdir(SndDir().c_str(), 0700);
    std::string config = FillPeerTemplate(template_,
                                          {{"T", dir_.path()},
                                           {"NAME", name},
                                           {"SIP_PORT", std::to_string(sipPort)},
                                           {"RTP_LO", std::to_string(rtpLo)},
                                           {"RTP_HI", std::to_string(rtpLo + 9)}});
    if (config.empty()) {
        error = "template missing: " + template_;
        return false;
    }
    // Source and player at the codec's own rate: baresip's resampler handles simple ratios only.
    SetBaresipConfigValue(&config, "sip_listen", Address());
    SetBaresipConfigValue(&config, "audio_source", "aufile," + wav);
    for (const char* key : {"ausrc_srate", "auplay_srate"})
        SetBaresipConfigValue(&config, key, std::to_string(rate));
    for (const char* key : {"ausrc_channels", "auplay_channels"})
        SetBaresipConfigValue(&config, key, std::to_string(channels));
    // The console on a loopback port, so the test can end a call when it has measured.
    config += "module\t\t\tcons.so\ncons_listen\t\t127.0.0.1:" + std::to_string(consPort) + "\n";
    for (const std::string& line : configLines)
        config += line + "\n";
    const std::string account = "<sip:" + name + "@" + Address() +
                                ";transport=udp>;regint=0;audio_codecs=" + codec + accountParams;
    if (!dir_.Write(name + "/config", config) || !dir_.Write(name + "/accounts", account + "\n") ||
        !dir_.Write(name + "/contacts", "")) {
        error = "cannot write the baresip config";
        return false;
    }
    std::vector<std::string> argv = {
        "baresip", "-f", Folder(), "-s", "-t", std::to_string(seconds)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    peer = std::make_unique<PeerRunner>("baresip " + name, dir_.File(name + ".log"));
    if (!peer->Start(argv) || !peer->WaitForPort(SOCK_DGRAM, address, sipPort, kPeerReadyBoundMs) ||
        !peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", consPort, kPeerReadyBoundMs)) {
        error = peer->error;
        return false;
    }
    return true;
}

bool BaresipPeer::Stop(int timeoutMs)
{
    if (!peer)
        return true;
    const bool ok = peer->Stop(timeoutMs);
    if (!ok)
        error = peer->error;
    return ok;
}

bool BaresipPeer::Command(const std::string& text) const
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(consPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const ssize_t n =
        sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(fd);
    return n == ssize_t(text.size());
}

bool BaresipPeer::CommandsRead() const
{
    // "sl local_address rem_address st tx_queue:rx_queue ...", addresses and sizes in hex; the
    // console listens on 127.0.0.1 (0100007F in the kernel's byte order).
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", consPort);
    std::istringstream in(ReadText("/proc/net/udp"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues;
        if (fields >> slot >> address >> remote >> state >> queues && address == local)
            return std::strtoul(queues.substr(queues.find(':') + 1).c_str(), nullptr, 16) == 0;
    }
    return false;
}

int BaresipPeer::ActiveCalls(int boundMs) const
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(consPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    static const char kAsk[] = "/listcalls\n";
    int calls = -1;
    // The console answers to the asking socket, echoing the command as it goes, then
    // "--- Active calls (N) ---" and a line for each call.
    if (sendto(fd, kAsk, sizeof kAsk - 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0) {
        std::string answer;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (calls < 0 && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n > 0)
                answer.append(buf, size_t(n));
            const size_t at = answer.find("Active calls (");
            if (at != std::string::npos && answer.find(')', at) != std::string::npos)
                calls = std::atoi(answer.c_str() + at + 14);
        }
    }
    close(fd);
    return calls;
}

std::string BaresipPeer::DecodedDump() const
{
    return FindFileEndingWith(SndDir(), "-dec.wav");
}

std::string BaresipPeer::EncodedDump() const
{
    return FindFileEndingWith(SndDir(), "-enc.wav");
}

void SetBaresipConfigValue(std::string* text, const std::string& key, const std::string& value)
{
    size_t at = 0;
    while ((at = text->find(key, at)) != std::string::npos) {
        const bool lineStart = at == 0 || (*text)[at - 1] == '\n';
        const char after = at + key.size() < text->size() ? (*text)[at + key.size()] : '\n';
        if (lineStart && (after == ' ' || after == '\t')) {
            const size_t end = text->find('\n', at);
            text->replace(at, end - at, key + "\t\t" + value);
            return;
        }
        at += key.size();
    }
    *text += key + "\t\t" + value + "\n";
}

std::string FindFileEndingWith(const std::string& dir, const std::string& suffix)
{
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string file = e->d_name;
            if (file.size() > suffix.size() &&
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                dir + "/" + file > found)
                found = dir + "/" + file;
        }
        closedir(d);
    }
    return found;
}

std::vector<TracedSipMessage> ReadBaresipTrace(const std::string& log)
{
    std::vector<TracedSipMessage> out;
    std::istringstream in(log);
    std::string line;
    TracedSipMessage* open = nullptr;
    while (std::getline(in, line)) {
        char from[64] = {}, to[64] = {};
        if (std::sscanf(line.c_str(), "UDP %63s -> %63s", from, to) == 2) {
            out.push_back({from, to, {}, {}});
            open = &out.back();
            continue;
        }
        if (open == nullptr)
            continue;
        if (line.find("[;m") != std::string::npos) {
            open = nullptr;
            continue;
        }
        if (open->startLine.empty())
            open->startLine = line;
        open->text += line + "\n";
    }
    return out;
}

SdpFormat ParseSdp(const std::string& sdp)
{
    SdpFormat f;
    std::istringstream in(sdp);
    std::string line;
    bool audio = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("m=", 0) == 0) {
            if (audio)
                break;
            int port = 0;
            char proto[32] = {};
            audio = std::sscanf(line.c_str(), "m=audio %d %31s %d", &port, proto, &f.pt) == 3;
            continue;
        }
        char encoding[64] = {};
        int pt = -1, rate = 0, channels = 1;
        if (audio &&
            std::sscanf(
                line.c_str(), "a=rtpmap:%d %63[^/]/%d/%d", &pt, encoding, &rate, &channels) >= 3 &&
            pt == f.pt) {
            f.encoding = encoding;
            f.rate = rate;
            f.channels = channels;
        }
    }
    if (f.encoding.empty()) {
        static const std::map<int, SdpFormat> kStatic = {{0, {0, "PCMU", 8000, 1}},
                                                         {8, {8, "PCMA", 8000, 1}},
                                                         {9, {9, "G722", 8000, 1}},
                                                         {10, {10, "L16", 44100, 2}},
                                                         {11, {11, "L16", 44100, 1}},
                                                         {14, {14, "MPA", 90000, 1}}};
        const auto it = kStatic.find(f.pt);
        if (it != kStatic.end())
            f = it->second;
    }
    return f;
}

std::string DescribeSdp(const SdpFormat& f)
{
    return std::to_string(f.pt) + " " + f.encoding + "/" + std::to_string(f.rate) + "/" +
           std::to_string(f.channels);
}

std::vector<ToneMeasure> MeasureWavMiddle(const std::string& path, std::string* error)
{
    WavData wav;
    if (!ReadWav(path, &wav, error))
        return {};
    const size_t skipStart = size_t(wav.rate) * 3 / 2, skipEnd = size_t(wav.rate) / 2;
    if (wav.Frames() < skipStart + skipEnd + size_t(wav.rate)) {
        *error = path + ": only " + std::to_string(wav.Frames()) + " frames";
        return {};
    }
    const std::vector<double> middle(wav.samples.begin() + long(skipStart * size_t(wav.channels)),
                                     wav.samples.end() - long(skipEnd * size_t(wav.channels)));
    return MeasureTone(middle, wav.channels, wav.rate);
}

std::string FillPeerTemplate(const std::string& path,
                             const std::map<std::string, std::string>& values)
{
    std::string text = ReadText(path);
    for (const auto& kv : values) {
        const std::string key = "@" + kv.first + "@";
        for (size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + kv.second.size()))
            text.replace(at, key.size(), kv.second);
    }
    return text;
}

std::vector<ToneMeasure>
MeasureSoundStretch(const std::string& path, double skipStart, double skipEnd, std::string* error)
{
    WavData wav;
    if (!ReadWav(path, &wav, error))
        return {};
    const size_t ch = size_t(std::max(1, wav.channels));
    size_t first = wav.Frames(), last = 0;
    for (size_t f = 0; f < wav.Frames(); ++f)
        for (size_t c = 0; c < ch; ++c)
            if (std::fabs(wav.samples[f * ch + c]) > 1e-4) {
                first = std::min(first, f);
                last = f;
            }
    const size_t head = size_t(skipStart * wav.rate), tail = size_t(skipEnd * wav.rate);
    if (first >= last || last - first < head + tail + size_t(wav.rate)) {
        *error = path + ": sound in frames " + std::to_string(first) + " to " +
                 std::to_string(last) + " of " + std::to_string(wav.Frames());
        return {};
    }
    const std::vector<double> middle(wav.samples.begin() + long((first + head) * ch),
                                     wav.samples.begin() + long((last - tail) * ch));
    return MeasureTone(middle, wav.channels, wav.rate);
}
