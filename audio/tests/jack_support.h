// What the JACK tests share: a jackd with the dummy driver under a server name of the test
// pool (jack_server_name.h), and a small JACK client of the test that plays given values into
// ports of its own and records what reaches its own input ports. Every client name carries the
// process id: libjack names a client's notification socket after the client name alone.
#pragma once

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "jack_server_name.h"
#include "peer_runner.h"

class JackServer {
public:
    // Starts jackd -d dummy with the given rate, period and port counts; waits until it runs.
    testing::AssertionResult Start(int rate, int period, int channels)
    {
        if (!RequirePeer("jackd") || !RequirePeer("jack_wait"))
            return testing::AssertionFailure() << MissingPeer("jackd");
        if (!dir_.ok())
            return testing::AssertionFailure() << dir_.error;
        std::string why;
        name_ = HoldJackServerName(&why);
        if (name_.empty())
            return testing::AssertionFailure() << why;
        if (!jackd_.Start({"jackd",
                           "--no-realtime",
                           "-n",
                           name_,
                           "-d",
                           "dummy",
                           "-r",
                           std::to_string(rate),
                           "-p",
                           std::to_string(period),
                           "-C",
                           std::to_string(channels),
                           "-P",
                           std::to_string(channels)},
                          {"JACK_NO_AUDIO_RESERVATION=1"}))
            return testing::AssertionFailure() << jackd_.error;
        std::string log;
        const std::string waiter = "wait-" + std::to_string(getpid());
        if (!RunToExit(dir_,
                       {"jack_wait",
                        "-s",
                        name_,
                        "-n",
                        waiter,
                        "-w",
                        "-t",
                        std::to_string(kPeerReadyBoundMs / 1000)},
                       &log,
                       kPeerReadyBoundMs + 10000))
            return testing::AssertionFailure() << log << jackd_.Log();
        return testing::AssertionSuccess();
    }
    bool Stop() { return !jackd_.Running() || jackd_.Stop(20000); }
    // Ends the server under its clients, as a user stopping it would (SIGTERM).
    bool Kill() { return jackd_.Stop(20000); }
    const std::string& name() const { return name_; }

private:
    ScratchDir dir_{"orvacast-asio-jack"};
    PeerRunner jackd_{"jackd", dir_.File("jackd.log")};
    std::string name_;
};

// Plays values[k] (a constant, or a sine when hz[k] > 0) into its output port k and records
// input port k; each port is connected by the test.
class JackProbeClient {
public:
    static constexpr int kMaxPorts = 8;
    static constexpr size_t kRecordFrames = 1 << 18;

    testing::AssertionResult Open(const std::string& server, int ports)
    {
        static std::atomic<int> counter{0};
        const std::string name =
            "probe-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
        jack_status_t status;
        client_ = jack_client_open(name.c_str(),
                                   jack_options_t(JackNoStartServer | JackServerName),
                                   &status,
                                   server.c_str());
        if (client_ == nullptr)
            return testing::AssertionFailure() << "probe client: status " << int(status);
        ports_ = ports;
        for (int k = 0; k < ports; ++k) {
            outs_[k] = jack_port_register(client_,
                                          ("play_" + std::to_string(k + 1)).c_str(),
                                          JACK_DEFAULT_AUDIO_TYPE,
                                          JackPortIsOutput,
                                          0);
            ins_[k] = jack_port_register(client_,
                                         ("rec_" + std::to_string(k + 1)).c_str(),
                                         JACK_DEFAULT_AUDIO_TYPE,
                                         JackPortIsInput,
                                         0);
            record_[k].assign(kRecordFrames, 0.0f);
        }
        rate_ = double(jack_get_sample_rate(client_));
        jack_set_process_callback(client_, &JackProbeClient::Process, this);
        jack_set_xrun_callback(client_, &JackProbeClient::Xrun, this);
        if (jack_activate(client_) != 0)
            return testing::AssertionFailure() << "probe client does not activate";
        return testing::AssertionSuccess();
    }
    ~JackProbeClient() { Close(); }
    void Close()
    {
        if (client_ != nullptr)
            jack_client_close(client_);
        client_ = nullptr;
    }

    // Connects play_k to the driver's input port k and the driver's output port k to rec_k.
    // The driver's ports are those of the one client of this process named "orvacast-<pid>-*".
    testing::AssertionResult ConnectDriver(int inputs, int outputs)
    {
        const std::string prefix = "orvacast-" + std::to_string(getpid()) + "-[0-9]+:";
        for (int k = 0; k < inputs; ++k) {
            const std::string port = Find(prefix + "in_" + std::to_string(k + 1) + "$");
            if (port.empty() || jack_connect(client_, jack_port_name(outs_[k]), port.c_str()) != 0)
                return testing::AssertionFailure() << "no driver input " << k + 1;
        }
        for (int k = 0; k < outputs; ++k) {
            const std::string port = Find(prefix + "out_" + std::to_string(k + 1) + "$");
            if (port.empty() || jack_connect(client_, port.c_str(), jack_port_name(ins_[k])) != 0)
                return testing::AssertionFailure() << "no driver output " << k + 1;
        }
        return testing::AssertionSuccess();
    }

    // The client's name on the server (its ports are "<name>:play_<k>" and "<name>:rec_<k>").
    std::string Name() const { return client_ != nullptr ? jack_get_client_name(client_) : ""; }
    jack_nframes_t FrameTime() const { return jack_frame_time(client_); }
    // Cycles the server reported late (a client did not finish in time): on a busy machine
    // without real-time scheduling the graph drops such cycles.
    long Xruns() const { return xruns_.load(std::memory_order_relaxed); }
    // A counter of the test's that the client samples at the start of each of its cycles, with
    // that cycle's frame time: one word, frame time high, counter low, so the two agree.
    void Watch(const std::atomic<long>* counter) { watched_.store(counter); }
    uint64_t Sample() const { return sample_.load(std::memory_order_acquire); }
    // Frames recorded so far (stops at kRecordFrames).
    size_t Recorded() const { return recorded_.load(std::memory_order_acquire); }
    // Restarts the recording; returns once the client's next cycle has taken the restart, so
    // that Recorded() counts only frames after the call.
    void Rewind()
    {
        rewind_.store(true, std::memory_order_release);
        while (rewind_.load(std::memory_order_acquire))
            usleep(1000);
    }
    const std::vector<float>& Record(int k) const { return record_[k]; }

    float values[kMaxPorts] = {};
    double hz[kMaxPorts] = {};
    double rate_ = 48000;

private:
    std::string Find(const std::string& pattern)
    {
        const char** found = jack_get_ports(client_, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, 0);
        std::string name = found != nullptr && found[0] != nullptr ? found[0] : "";
        if (found != nullptr)
            jack_free(found);
        return name;
    }
    static int Xrun(void* arg)
    {
        static_cast<JackProbeClient*>(arg)->xruns_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    static int Process(jack_nframes_t n, void* arg)
    {
        auto* c = static_cast<JackProbeClient*>(arg);
        if (const std::atomic<long>* w = c->watched_.load(std::memory_order_acquire))
            c->sample_.store((uint64_t(jack_last_frame_time(c->client_)) << 32) |
                                 uint32_t(w->load(std::memory_order_acquire)),
                             std::memory_order_release);
        const bool rewind = c->rewind_.load(std::memory_order_acquire);
        size_t at = rewind ? 0 : c->recorded_.load(std::memory_order_relaxed);
        for (int k = 0; k < c->ports_; ++k) {
            float* out = static_cast<float*>(jack_port_get_buffer(c->outs_[k], n));
            const float* in = static_cast<const float*>(jack_port_get_buffer(c->ins_[k], n));
            for (jack_nframes_t i = 0; i < n; ++i) {
                const double t = double(c->played_ + i) / c->rate_;
                out[i] = c->hz[k] > 0 ? c->values[k] * float(std::sin(2 * M_PI * c->hz[k] * t))
                                      : c->values[k];
                if (at + i < kRecordFrames)
                    c->record_[k][at + i] = in[i];
            }
        }
        c->played_ += n;
        at = at + n < kRecordFrames ? at + n : kRecordFrames;
        c->recorded_.store(at, std::memory_order_release);
        if (rewind)
            c->rewind_.store(false, std::memory_order_release);  // after the count restarted
        return 0;
    }

    jack_client_t* client_ = nullptr;
    int ports_ = 0;
    jack_port_t* outs_[kMaxPorts] = {};
    jack_port_t* ins_[kMaxPorts] = {};
    std::vector<float> record_[kMaxPorts];
    std::atomic<size_t> recorded_{0};
    std::atomic<bool> rewind_{false};
    std::atomic<long> xruns_{0};
    std::atomic<const std::atomic<long>*> watched_{nullptr};
    std::atomic<uint64_t> sample_{0};
    uint64_t played_ = 0;
};
