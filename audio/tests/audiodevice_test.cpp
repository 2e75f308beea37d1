// Driver strings, the duplicate-name rule, "System default", and the WASAPI and ASIO listings
// over a fake endpoint list and a fake driver layer.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "audiodevice.h"
#include "backends/asio/asiohost.h"
#include "backends/wasapi/wasapi.h"
#include "fake_backends.h"

namespace audiodevice_test {

namespace {

// --- driver strings ---

struct DriverCase {
    const char* name;
    const char* driver;
    AudioBackendKind kind;
    bool exclusive;
    const char* asioDriver;  // for an input device named "In"
};

class DriverRule : public testing::TestWithParam<DriverCase> {};

// The flag for exclusive mode is checked for WASAPI rows alone; in the other rows it has no
// effect.
TEST_P(DriverRule, SelectsBackendCaseSensitively)
{
    const DriverCase& c = GetParam();
    const QString driver = QString::fromUtf8(c.driver);
    EXPECT_EQ(c.kind, BackendOfDriver(driver));
    if (c.kind == AudioBackendKind::kWasapi) {
        EXPECT_EQ(c.exclusive, IsExclusiveDriver(driver));
    }
    // For an ASIO driver string the answer is the name of the chosen device, here "In", because
    // ASIO devices carry the driver's name. For the other backends it is "Off".
    EXPECT_EQ(QString::fromUtf8(c.asioDriver), AsioDriverOfChoice(driver, QStringLiteral("In")));
}

// Taken together the rows give the order of the rule. An empty string, "Off" and "Standard
// Windows" in exactly this spelling mean Qt. Otherwise "Wasapi" anywhere in the string means
// WASAPI, and "Exclusive" in it selects exclusive mode. Whatever is left counts as ASIO, including
// the same words in lower case.
const DriverCase kDriverCases[] = {
    {"empty", "", AudioBackendKind::kQt, false, "Off"},
    {"off", "Off", AudioBackendKind::kQt, false, "Off"},
    {"standard_windows", "Standard Windows", AudioBackendKind::kQt, false, "Off"},
    {"off_lower_case_is_asio", "off", AudioBackendKind::kAsio, false, "In"},
    {"standard_lower_case_is_asio", "standard windows", AudioBackendKind::kAsio, false, "In"},
    {"wasapi_shared", "Wasapi Shared Mode", AudioBackendKind::kWasapi, false, "Off"},
    {"wasapi_exclusive", "Wasapi Exclusive Mode", AudioBackendKind::kWasapi, true, "Off"},
    {"wasapi_inside", "MyWasapiExclusive", AudioBackendKind::kWasapi, true, "Off"},
    {"wasapi_lower_case_is_asio", "wasapi shared", AudioBackendKind::kAsio, false, "In"},
    {"asio", "ASIO", AudioBackendKind::kAsio, false, "In"},
    {"exclusive_alone_is_asio", "Exclusive", AudioBackendKind::kAsio, false, "In"},
};
INSTANTIATE_TEST_SUITE_P(Table, DriverRule, testing::ValuesIn(kDriverCases), [](const auto& i) {
    return std::string(i.param.name);
});

// --- duplicate names ---

struct DuplicateCase {
    const char* name;
    std::vector<std::string> names;
    // How many different channel counts each device offers, in the order of names. A device
    // offering {1, 2, 4, 6} has 4 here.
    std::vector<int> counts;
    // Positions in names, in rising order, and not the names themselves.
    std::vector<int> survivors;
};

class DuplicateRule : public testing::TestWithParam<DuplicateCase> {};

TEST_P(DuplicateRule, KeepsTheDeviceWithMostChannelCounts)
{
    const DuplicateCase& c = GetParam();
    QStringList names;
    for (const std::string& n : c.names)
        names.append(QString::fromStdString(n));
    EXPECT_EQ(c.survivors, SurvivorsOfDuplicateNames(names, c.counts));
}

// In the interleaved row "a" has counts 1 and 3 at positions 0 and 2, so 2 stays. "b" has 2 and 1
// at positions 1 and 3, so 1 stays, and the answer is {1, 2}. On a tie the later device wins, so
// {2, 4, 4} keeps position 2.
const DuplicateCase kDuplicateCases[] = {
    // A device offering {1, 2} and one offering {1, 2, 4, 6} under one name.
    {"more_counts_later_wins", {"Mic", "Mic"}, {2, 4}, {1}},
    {"more_counts_first_wins", {"Mic", "Mic"}, {4, 2}, {0}},
    {"tie_keeps_later", {"Mic", "Mic"}, {2, 2}, {1}},
    {"three_alike_middle_most", {"Mic", "Mic", "Mic"}, {2, 4, 3}, {1}},
    {"three_alike_tie_at_end", {"Mic", "Mic", "Mic"}, {2, 4, 4}, {2}},
    {"three_alike_first_most", {"Mic", "Mic", "Mic"}, {6, 2, 4}, {0}},
    {"two_names_interleaved", {"a", "b", "a", "b"}, {1, 2, 3, 1}, {1, 2}},
    {"all_distinct", {"x", "y", "z"}, {1, 1, 1}, {0, 1, 2}},
    {"none", {}, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         DuplicateRule,
                         testing::ValuesIn(kDuplicateCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(QtListing, SystemDefaultAloneWhenQtReportsNoDevice)
{
    // An empty device list and a null default must still give one usable entry with two channels,
    // so that there is something to choose on a machine without sound devices.
    const QList<OrvaAudioDevice> list = BuildQtListing({}, QAudioDeviceInfo());
    ASSERT_EQ(1, list.size());
    EXPECT_EQ(QStringLiteral("System default"), list[0].name);
    ASSERT_EQ(2, list[0].channels.size());
    EXPECT_EQ(QStringLiteral("L"), list[0].channels[0].name);
    EXPECT_EQ(1, list[0].channels[1].index);
    EXPECT_TRUE(list[0].info.isNull());
}

TEST(QtListing, SystemDefaultIsLastOfTheRealListing)
{
    // Goes through input (0) and output (1) on whatever devices the machine has. The names are not
    // known in advance, so the test checks the place of "System default" and that it occurs once.
    for (int direction : {0, 1}) {
        const QList<OrvaAudioDevice> list = ListQtAudioDevices(direction);
        ASSERT_FALSE(list.isEmpty());
        EXPECT_EQ(QStringLiteral("System default"), list.last().name);
        for (int i = 0; i + 1 < list.size(); ++i)
            EXPECT_NE(QStringLiteral("System default"), list[i].name);
    }
}

// --- WASAPI listing ---

class WasapiListing : public testing::Test {
protected:
    // "Speakers" is the one endpoint marked as default. The capture side has none, which the tests
    // use to check that "System default" is missing there.
    void SetUp() override
    {
        wasapi_.renderDevices = {FakeEndpoint("Speakers", 2, false, true),
                                 FakeEndpoint("HDMI", 6, false, false),
                                 FakeEndpoint("Headset", 1, false, false)};
        wasapi_.captureDevices = {FakeEndpoint("Line In", 2, false, false)};
    }
    static QStringList Names(const QList<OrvaAudioDevice>& list)
    {
        QStringList n;
        for (const OrvaAudioDevice& d : list)
            n.append(d.name);
        return n;
    }
    // In the listing of one endpoint an entry stands for a single channel. An entry with any other
    // number of channels gives "?", so the comparison fails visibly and does not index an empty
    // list.
    static QStringList Labels(const QList<OrvaAudioDevice>& list)
    {
        QStringList n;
        for (const OrvaAudioDevice& d : list)
            n.append(d.channels.size() == 1 ? d.channels[0].name : QStringLiteral("?"));
        return n;
    }
    FakeWasapi wasapi_;
};

TEST_F(WasapiListing, SystemDefaultFollowsTheDefaultEndpoint)
{
    // An empty device name asks for the endpoints themselves. The extra entry is put directly
    // behind the default endpoint and takes its two channels.
    const QList<OrvaAudioDevice> list = ListWasapiDevices(&wasapi_, 1, QString());
    EXPECT_EQ((QStringList{"Speakers", "System default", "HDMI", "Headset"}), Names(list));
    EXPECT_EQ(2, list[1].channels.size());
    // No capture endpoint is the default: no "System default" entry.
    EXPECT_EQ(QStringList{"Line In"}, Names(ListWasapiDevices(&wasapi_, 0, QString())));
}

TEST_F(WasapiListing, ChannelEntriesOfOneEndpoint)
{
    const QList<OrvaAudioDevice> hdmi = ListWasapiDevices(&wasapi_, 1, QStringLiteral("HDMI"));
    EXPECT_EQ((QStringList{"1", "2", "3", "4", "5", "6"}), Labels(hdmi));
    // The labels count from 1 and the indexes from 0, so the sixth channel is labelled "6" and has
    // index 5.
    EXPECT_EQ(5, hdmi[5].channels[0].index);
    EXPECT_EQ((QList<int>{48000, 96000}), hdmi[0].sampleRates);
    // Labels depend on the channel count: one channel is "M", two are "L" and "R", and the six of
    // "HDMI" are numbered.
    EXPECT_EQ(QStringList{"M"}, Labels(ListWasapiDevices(&wasapi_, 1, QStringLiteral("Headset"))));
    const QList<OrvaAudioDevice> def =
        ListWasapiDevices(&wasapi_, 1, QStringLiteral("System default"));
    EXPECT_EQ((QStringList{"L", "R"}), Labels(def));
    // The entries keep the name that was asked for and do not show the name of the endpoint behind
    // it.
    EXPECT_EQ((QStringList{"System default", "System default"}), Names(def));
    // Three ways to get an empty list and not an error: no default endpoint in this direction, an
    // unknown name, and no WASAPI object at all.
    EXPECT_TRUE(ListWasapiDevices(&wasapi_, 0, QStringLiteral("System default")).isEmpty());
    EXPECT_TRUE(ListWasapiDevices(&wasapi_, 1, QStringLiteral("Gone")).isEmpty());
    EXPECT_TRUE(ListWasapiDevices(nullptr, 1, QString()).isEmpty());
}

// --- ASIO listing ---

class AsioListing : public testing::Test {
protected:
    void SetUp() override
    {
        // The fake keeps its state in static members, so without this a test would see the names
        // and probe results of the one before it.
        FakeAsio::Reset();
        FakeAsio::names = QStringList{"Short",
                                      "A driver name of exactly forty chars....",
                                      "Thirty-one characters, exactly!",
                                      "Thirty-two characters, exactly!!"};
        SetAsioHostLayer(&FakeAsio::layer);
    }
    void TearDown() override
    {
        // Drivers are released while the fake layer is still installed, and the layer is taken
        // away after that.
        ReleaseAsioDrivers();
        SetAsioHostLayer(nullptr);
    }
};

TEST_F(AsioListing, LongDriverNamesAreCut)
{
    // Guards the literals: the test depends on names of exactly 31 and 32 characters, and a small
    // edit to one of them would move it off the limit.
    ASSERT_EQ(40, FakeAsio::names[1].size());
    ASSERT_EQ(31, FakeAsio::names[2].size());
    const QStringList names = ListAsioDriverNames();
    ASSERT_EQ(4, names.size());
    EXPECT_EQ(QStringLiteral("Short"), names[0]);
    // A name of 31 characters stays whole. From 32 on, the first 28 are kept and three dots added,
    // which makes 31 again.
    EXPECT_EQ(FakeAsio::names[1].left(28) + QStringLiteral("..."), names[1]);
    EXPECT_EQ(31, names[2].size());
    EXPECT_EQ(FakeAsio::names[3].left(28) + QStringLiteral("..."), names[3]);
}

TEST_F(AsioListing, AtMostThirtyTwoDrivers)
{
    FakeAsio::names.clear();
    for (int i = 0; i < 40; ++i)
        FakeAsio::names.append(QStringLiteral("Driver %1").arg(i));
    const QStringList names = ListAsioDriverNames();
    ASSERT_EQ(32, names.size());
    // The first 32 of the 40 are kept in their order, so the last one is number 31.
    EXPECT_EQ(QStringLiteral("Driver 31"), names.last());
}

TEST_F(AsioListing, ChannelsOfOneDriver)
{
    // Inputs come first and outputs second, matching directions 0 and 1. The different sizes, 2
    // and 3, would reveal a mix-up of the two.
    FakeAsio::probe = {{"In 1", "In 2"}, {"Out L", "Out R", "Out 3"}};
    FakeAsio::loadable = QStringLiteral("Short");
    const QList<OrvaAudioDevice> in = ListAsioDevices(0, QStringLiteral("Short"));
    // One entry per channel, each with the driver's name and a single channel whose index counts
    // from 0.
    ASSERT_EQ(2, in.size());
    EXPECT_EQ(QStringLiteral("Short"), in[1].name);
    EXPECT_EQ(1, in[1].channels[0].index);
    EXPECT_EQ(QStringLiteral("In 2"), in[1].channels[0].name);
    EXPECT_EQ(3, ListAsioDevices(1, QStringLiteral("Short")).size());
    // A driver that does not load lists nothing.
    EXPECT_TRUE(ListAsioDevices(0, QStringLiteral("Thirty-one characters, exactly!")).isEmpty());
    // Without a device: the drivers, without channels.
    const QList<OrvaAudioDevice> drivers = ListAsioDevices(0, QString());
    ASSERT_EQ(4, drivers.size());
    EXPECT_TRUE(drivers[0].channels.isEmpty());
}

// With no layer installed the calls must fail quietly: empty lists, false, and an open that
// answers below 10, which is a failure code and not a rate.
TEST(AsioWithoutLayer, ListsNothingAndFailsToOpen)
{
    SetAsioHostLayer(nullptr);
    ReleaseAsioDrivers();
    EXPECT_TRUE(ListAsioDriverNames().isEmpty());
    AsioChannelNames names;
    EXPECT_FALSE(AsioProbeChannels(QStringLiteral("Any"), &names));
    EXPECT_LT(AsioOpen(QStringLiteral("Any"), OrvaAudioDevice(), OrvaAudioDevice(), 48000), 10);
    EXPECT_FALSE(ASIOStart());
    ReleaseAsioDrivers();
}

}  // namespace

}  // namespace audiodevice_test
