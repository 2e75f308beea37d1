#include "scripted_network.h"

#include <cctype>
#include <fstream>
#include <sstream>

#ifndef TEST_SUPPORT_NET_DIR
#define TEST_SUPPORT_NET_DIR "tests/support/net"
#endif

namespace {

constexpr size_t kHistory = 256;     // delivered datagrams kept for O
constexpr int kMaxCount = 100000;    // largest W or O count a script may give
constexpr int kSourceAttempts = 64;  // a source that keeps saying yes without offering

bool IsStepLetter(char c)
{
    return c == 'P' || c == 'G' || c == 'L' || c == 'O' || c == 'R' || c == 'D' || c == 'W';
}

std::string Where(int line, size_t column)
{
    return "line " + std::to_string(line) + ", column " + std::to_string(column + 1);
}

bool ParseExpect(const std::string& body, int line, NetScript* script, std::string* error)
{
    std::istringstream in(body);
    std::string keyword, name, value, extra;
    in >> keyword >> name >> value >> extra;
    if (keyword != "!expect" || name.empty() || value.empty() || !extra.empty()) {
        *error = "line " + std::to_string(line) + ": expected \"!expect <name> <n>\", got \"" +
                 body + "\"";
        return false;
    }
    size_t i = (value[0] == '-' || value[0] == '+') ? 1 : 0;
    if (i == value.size() || value.size() > 18) {
        *error = "line " + std::to_string(line) + ": bad number \"" + value + "\"";
        return false;
    }
    for (size_t k = i; k < value.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(value[k]))) {
            *error = "line " + std::to_string(line) + ": bad number \"" + value + "\"";
            return false;
        }
    }
    script->expect[name] = std::stoll(value);
    return true;
}

}  // namespace

bool ParseNetScript(const std::string& text, NetScript* script, std::string* error)
{
    std::string scratch;
    if (error == nullptr)
        error = &scratch;
    error->clear();
    if (script == nullptr) {
        *error = "no script record";
        return false;
    }
    NetScript out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos || raw[start] == '#')
            continue;
        if (raw[start] == '!') {
            if (!ParseExpect(raw.substr(start), lineNo, &out, error))
                return false;
            continue;
        }
        for (size_t i = start; i < raw.size();) {
            const char c = raw[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (!IsStepLetter(c)) {
                *error = Where(lineNo, i) + ": unknown step '" + std::string(1, c) +
                         "' (letters: P G L O R D Wn)";
                return false;
            }
            const size_t letterAt = i++;
            int count = 1;
            if (i < raw.size() && std::isdigit(static_cast<unsigned char>(raw[i]))) {
                if (c != 'W' && c != 'O') {
                    *error = Where(lineNo, i) + ": only W and O take a count";
                    return false;
                }
                long long v = 0;
                while (i < raw.size() && std::isdigit(static_cast<unsigned char>(raw[i]))) {
                    v = v * 10 + (raw[i] - '0');
                    if (v > kMaxCount) {
                        *error =
                            Where(lineNo, letterAt) + ": count above " + std::to_string(kMaxCount);
                        return false;
                    }
                    ++i;
                }
                if (v < 1) {
                    *error = Where(lineNo, letterAt) + ": count must be at least 1";
                    return false;
                }
                count = static_cast<int>(v);
            }
            out.steps.push_back(NetStep{c, count});
        }
    }
    *script = std::move(out);
    return true;
}

bool LoadNetScriptFile(const std::string& path, NetScript* script, std::string* error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error != nullptr)
            *error = "cannot open network script " + path;
        return false;
    }
    std::ostringstream text;
    text << f.rdbuf();
    if (!ParseNetScript(text.str(), script, error)) {
        if (error != nullptr)
            *error = path + ": " + *error;
        return false;
    }
    return true;
}

std::string NetScriptDir()
{
    return TEST_SUPPORT_NET_DIR;
}

void ScriptedNetwork::SetClock(ManualClock* clock, int64_t stepMs, int64_t getMs)
{
    clock_ = clock;
    stepMs_ = stepMs;
    getMs_ = getMs;
}

void ScriptedNetwork::Offer(const uint8_t* data, size_t length)
{
    std::vector<uint8_t> d;
    if (data != nullptr && length > 0)
        d.assign(data, data + length);
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(d));
    ++counters_.offered;
}

void ScriptedNetwork::SendPacket(const uint8_t* data, int32_t length, EngineConfig* config)
{
    if (config == nullptr || config->sendPacketUser == nullptr || length < 0)
        return;
    static_cast<ScriptedNetwork*>(config->sendPacketUser)->Offer(data, static_cast<size_t>(length));
}

bool ScriptedNetwork::Run(const std::string& text, std::string* error)
{
    NetScript script;
    if (!ParseNetScript(text, &script, error))
        return false;
    Run(script);
    return true;
}

void ScriptedNetwork::Run(const NetScript& script)
{
    expect_ = script.expect;
    for (const NetStep& s : script.steps)
        Step(s.op, s.count);
}

bool ScriptedNetwork::Fill(size_t n)
{
    for (int attempt = 0; attempt <= kSourceAttempts; ++attempt) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.size() >= n)
                return true;
        }
        if (!source_ || attempt == kSourceAttempts || !source_())
            return false;
    }
    return false;
}

void ScriptedNetwork::DeliverOne(const std::vector<uint8_t>& d)
{
    ++counters_.delivered;
    history_.push_front(d);
    if (history_.size() > kHistory)
        history_.pop_back();
    if (deliver_)
        deliver_(d.data(), d.size());
}

void ScriptedNetwork::Step(char op, int count)
{
    std::vector<uint8_t> taken;
    bool haveTaken = false;
    auto takeFront = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        taken = std::move(queue_.front());
        queue_.pop_front();
        haveTaken = true;
    };
    bool newHeld = false;
    switch (op) {
    case 'P':
        if (Fill(1)) {
            takeFront();
            DeliverOne(taken);
        } else {
            ++counters_.starved;
        }
        break;
    case 'G':
        ++counters_.gets;
        if (get_)
            get_();
        break;
    case 'L':
        if (Fill(1)) {
            takeFront();
            ++counters_.lost;
        } else {
            ++counters_.starved;
        }
        break;
    case 'O':
        if (count >= 1 && static_cast<size_t>(count) <= history_.size()) {
            const std::vector<uint8_t> again = history_[static_cast<size_t>(count) - 1];
            ++counters_.old;
            DeliverOne(again);
        } else {
            ++counters_.starved;
        }
        break;
    case 'R':
        if (Fill(2)) {
            std::lock_guard<std::mutex> lock(mutex_);
            std::swap(queue_[0], queue_[1]);
            ++counters_.swapped;
        } else {
            ++counters_.starved;
        }
        break;
    case 'D':
        if (Fill(1)) {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_front(queue_.front());
            ++counters_.duplicated;
        } else {
            ++counters_.starved;
        }
        break;
    case 'W':
        if (Fill(1)) {
            takeFront();
            newHeld = true;
            ++counters_.delayed;
        } else {
            ++counters_.starved;
        }
        break;
    default: break;  // the parser admits no other letter; a hand-made step is ignored
    }
    Tick(op == 'G');
    // A held datagram counts the steps after the one that held it.
    for (size_t i = 0; i < held_.size();) {
        if (--held_[i].remaining <= 0) {
            std::vector<uint8_t> d = std::move(held_[i].data);
            held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
            DeliverOne(d);
        } else {
            ++i;
        }
    }
    if (newHeld && haveTaken)
        held_.push_back(Held_{std::move(taken), count});
}

void ScriptedNetwork::Tick(bool isGet)
{
    if (clock_ == nullptr)
        return;
    clock_->AdvanceMs(isGet && getMs_ >= 0 ? getMs_ : stepMs_);
}

void ScriptedNetwork::FlushDelayed()
{
    std::vector<Held_> held = std::move(held_);
    held_.clear();
    for (Held_& h : held)
        DeliverOne(h.data);
}

NetCounters ScriptedNetwork::Counters() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return counters_;
}

size_t ScriptedNetwork::Pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

size_t ScriptedNetwork::Held() const
{
    return held_.size();
}

void ScriptedNetwork::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    history_.clear();
    held_.clear();
}
