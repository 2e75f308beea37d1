// The ASIO buffer switch allocates nothing on the driver's thread: 200 switches of 8 inputs and
// 8 outputs in several driver formats, and of halves long enough to be converted in parts,
// after one warm-up switch, under the allocation guard. The host's side of the hand-over is a
// stand-in that only counts.
#include <gtest/gtest.h>

#include "backends/asio/asiolayer.h"
#include "backends/asio/asiotestdriver.h"
#include "backends/audiobackend.h"
#include "rt_allocation_guard.h"

namespace asio_switch_rt_test {

namespace {

int CountIn(void*, const char*, int bytes, int64_t)
{
    return bytes;
}

int FillOut(void*, char* d, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        d[i] = char(i);
    return bytes;
}

struct RtCase {
    asio::ASIOSampleType type;
    long frames;
};

class AsioSwitchRt : public testing::TestWithParam<RtCase> {};

TEST_P(AsioSwitchRt, NoAllocation)
{
    asio::AsioTestDriverConfig config;
    config.inputType = config.outputType = GetParam().type;
    config.bufferFrames = GetParam().frames;
    config.inputNames.clear();
    config.outputNames.clear();
    OrvaAudioDevice in, out;
    for (int i = 0; i < 8; ++i) {
        config.inputNames.push_back("In " + std::to_string(i + 1));
        config.outputNames.push_back("Out " + std::to_string(i + 1));
        in.channels.append(AudioChannel{i, QString()});
        out.channels.append(AudioChannel{i, QString()});
    }
    asio::AsioTestDriver* driver = nullptr;
    asio::InstallAsioTestDriver("Rt", &config, &driver);
    const AudioHandover host{&CountIn, &FillOut, nullptr};
    InstallAudioHandoverHook(&host);
    ASSERT_EQ(48000, asio::AsioOpen(QStringLiteral("Rt"), in, out, 48000));
    ASSERT_NE(nullptr, driver);
    driver->Cycle(0);
    long count = 0;
    {
        RtAllocationGuard guard;
        for (int i = 0; i < 200; ++i)
            driver->Cycle(i % 2);
        count = guard.count();
    }
    asio::AsioStop();
    InstallAudioHandoverHook(nullptr);
    asio::InstallAsioTestDriver(std::string(), nullptr, nullptr);
    EXPECT_EQ(0, count);
}

INSTANTIATE_TEST_SUITE_P(Formats,
                         AsioSwitchRt,
                         testing::Values(RtCase{asio::ASIOSTInt32LSB, 256},
                                         RtCase{asio::ASIOSTInt24LSB, 256},
                                         RtCase{asio::ASIOSTFloat32LSB, 256},
                                         RtCase{asio::ASIOSTInt16MSB, 8192}));

}  // namespace

}  // namespace asio_switch_rt_test
