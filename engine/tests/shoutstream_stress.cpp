// The stream source's hand-overs under real threads: a sender thread calls Send without pause
// while the test connects and stops the stream again and again against a fake server. Send must
// never touch a released ring, and every stop must join the I/O thread (run under tsan).
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "fake_source_server.h"
#include "shoutstream.h"

namespace {

TEST(ShoutStreamStress, ConnectSendStopWhileSending)
{
    FakeServer server(FakeServer::kRecord);
    const std::string text = "127.0.0.1:" + std::to_string(server.port);
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolIcecast;
    config.codec = kCodecAacLd;  // sent unparsed: any bytes go out
    config.bitrate = 64000;
    config.server = text.c_str();
    config.password = "pw";
    config.mount = "/stress";
    ShoutStream stream(&config);

    std::atomic<bool> done{false};
    std::atomic<uint64_t> sends{0};
    std::thread sender([&] {
        std::vector<uint8_t> frame(700, 0x5A);
        while (!done.load()) {
            stream.Send(frame.data(), static_cast<int32_t>(frame.size()));
            sends.fetch_add(1);
            // About 3.5 MB/s: a pace the I/O thread drains, so the stream does not fail stalled.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    int connected = 0;
    for (int i = 0; i < 30; ++i) {
        const size_t received = server.Body().size();
        connected += stream.Connect() == 0;
        // Until the server has some of this stream's bytes (60 s bound for a stuck machine).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (server.Body().size() == received && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GT(server.Body().size(), received);
        stream.Stop();
    }
    done = true;
    sender.join();
    EXPECT_EQ(30, connected);
    EXPECT_FALSE(stream.Connected());
    EXPECT_GT(sends.load(), 0u);
}

}  // namespace
