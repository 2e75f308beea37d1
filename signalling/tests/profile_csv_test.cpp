// Profile CSV: the reader's conversions and quirks that stored phonebooks depend on, the writer's
// values, the round trip of saved phonebooks (also through python3's csv module), a spreadsheet's
// file, and bad input.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "peer_runner.h"
#include "profile_csv.h"

namespace profile_csv_test {

namespace {

// locked is the value for stations whose file has no Locked column. The returned count must agree
// with the number of stations stored.
std::vector<StationProfile> Read(const std::string& text, int32_t locked = 0)
{
    std::vector<StationProfile> out;
    const int n = ImportProfilesCsv(text.data(), text.size(), &out, 0, locked);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
}

// The table points into the caller's stations without copying them, so they have to live until the
// export returns. Device type 31 stands for the full set of 49 columns in these tests.
std::string Write(const std::vector<StationProfile>& stations, DeviceType deviceType = 31)
{
    std::vector<const StationProfile*> table;
    for (const StationProfile& s : stations)
        table.push_back(&s);
    std::string out;
    ExportProfilesCsv(deviceType, table.data(), static_cast<int>(table.size()), &out);
    return out;
}

// One station under a header of the given columns.
StationProfile ReadOne(const std::string& header, const std::string& line)
{
    const std::vector<StationProfile> s = Read(header + "\r\n" + line + "\r\n");
    EXPECT_EQ(1u, s.size()) << header << " / " << line;
    // With no station read, a zeroed one is returned, so the caller's checks fail one by one
    // instead of reading past the end of an empty vector.
    return s.empty() ? StationProfile{} : s[0];
}

// Every field of two records, texts compared as texts.
void ExpectSameStation(const StationProfile& a, const StationProfile& b, const std::string& where)
{
    // Adds the station's label to each failure below; without it a mismatch among hundreds of
    // stations couldn't be placed.
    SCOPED_TRACE(where);
// #f turns the field's name into text for the failure message.
#define TEXT(f) EXPECT_STREQ(BoundedText(a.f), BoundedText(b.f)) << #f
// Both sides are widened to int64_t, so the one-byte fields print as numbers and not as
// characters, and signed and unsigned fields compare alike.
#define NUM(f) EXPECT_EQ(static_cast<int64_t>(a.f), static_cast<int64_t>(b.f)) << #f
    TEXT(group);
    TEXT(name);
    TEXT(server);
    TEXT(user);
    TEXT(password);
    TEXT(mount);
    TEXT(description);
    TEXT(streamTitle);
    TEXT(sdpAttributes);
    TEXT(secureSeed);
    NUM(protocol);
    NUM(globalRtpUdp);
    NUM(flow);
    NUM(sendPassword);
    NUM(filterOnPassword);
    NUM(jitterBuffer);
    NUM(bitrate);
    NUM(compMode);
    NUM(compCodec);
    NUM(compBitrate);
    NUM(codec);
    NUM(channels);
    NUM(sampleRate);
    NUM(reqCodec);
    NUM(reqChannels);
    NUM(reqBitrate);
    NUM(reqSampleRate);
    TEXT(stunServer);
    NUM(answerMode);
    NUM(qos);
    NUM(frames);
    NUM(locked);
    NUM(videoHeight);
    NUM(videoWidth);
    NUM(videoBitrate);
    NUM(videoFFInterval);
    NUM(videoFramerate);
    NUM(ptime);
    NUM(pushToTalk);
    NUM(autoRecord);
    NUM(opusCbr);
    NUM(streamCloning);
    NUM(clearMode);
    TEXT(streamIcon);
    TEXT(recName);
    NUM(hidden);
    TEXT(startTime);
    TEXT(duration);
    TEXT(hostCode);
    NUM(redial);
#undef TEXT
#undef NUM
}

// The smallest header the reader accepts, as it wants four known names; the tests append their own
// columns to it.
const char kFourColumns[] = "profile,Server,Protocol,Encoder";

TEST(ProfileCsv, FourColumnStationTakesTheReaderDefaults)
{
    const StationProfile s = ReadOne(kFourColumns, "Studio,10.0.0.5:5004,rtp,L16");
    EXPECT_STREQ("Studio", s.name);
    EXPECT_STREQ("10.0.0.5:5004", s.server);
    EXPECT_EQ(kProtocolRtp, s.protocol);
    EXPECT_EQ(kCodecL16, s.codec);
    EXPECT_EQ(48000, s.sampleRate);
    // Fields without a column get the reader's defaults, which aren't all zero: 100 for the jitter
    // buffer, 48000 for the sample rate, 255 for the answer mode and the requested codec.
    EXPECT_EQ(100u, s.jitterBuffer);
    EXPECT_EQ(255, s.answerMode);
    EXPECT_EQ(255, s.reqCodec);
    // A missing description is filled from the name.
    EXPECT_STREQ("Studio", s.description);
    EXPECT_EQ(0, s.channels);  // no "Mode" column
}

// One row of the table: the field text under the given column must give the expected number in the
// field that get reads. name becomes part of the test's name, where googletest allows only
// letters, digits and underscores.
struct ColumnCase {
    const char* name;
    const char* column;
    const char* field;
    int64_t (*get)(const StationProfile&);
    // 64 bits hold the signed and the unsigned fields alike, INT32_MIN as well as a jitter buffer
    // above INT32_MAX.
    int64_t expected;
};

// The lambda captures nothing, so it converts to the plain function pointer that ColumnCase
// stores.
#define GET(f) [](const StationProfile& s) -> int64_t { return s.f; }

// A bitrate up to 999 is read as kbit/s, so 999 gives 999000 while 128000 stays. Video bitrates
// snap to a step, with the change between 256 and 512 at 384. The jitter buffer packs two values:
// the dynamic one in the upper 16 bits and the extra one in the lower, so 13107300 is 200 * 65536
// + 100. Numbers too large for their field saturate instead of wrapping. QOS is hexadecimal only
// behind "0x".
const ColumnCase kColumnCases[] = {
    {"kbit_128", "Bitrate", "128", GET(bitrate), 128000},
    {"bits_128000", "Bitrate", "128000", GET(bitrate), 128000},
    {"kbit_999", "Bitrate", "999", GET(bitrate), 999000},
    {"bitrate_empty", "Bitrate", "", GET(bitrate), 0},
    {"bitrate_20_digits", "Bitrate", "12345678901234567890", GET(bitrate), INT32_MAX},
    {"bitrate_negative_saturates", "Bitrate", "-99999999999", GET(bitrate), INT32_MIN},
    {"comp_bitrate_empty", "Comp bitrate", "", GET(compBitrate), 64000},
    {"req_bitrate_kbit", "req bitrate", "96", GET(reqBitrate), 96000},
    {"rate_empty", "Sample-rate", "", GET(sampleRate), 48000},
    {"req_rate", "req sample-rate", "44100", GET(reqSampleRate), 44100},
    {"encoder_aac_not_offered", "Encoder", "AAC", GET(codec), 255},
    {"encoder_aac_lc_any_case", "Encoder", "aac-lc", GET(codec), 22},
    {"encoder_unknown", "Encoder", "speex", GET(codec), 255},
    {"req_codec_opus", "req codec", "opus audio", GET(reqCodec), 20},
    {"mode_stereo", "Mode", "Stereo", GET(channels), 2},
    {"mode_number", "Mode", "6", GET(channels), 6},
    {"mode_nine_ignored", "Mode", "9", GET(channels), 0},
    {"req_channels_other", "req channels", "3", GET(reqChannels), 1},
    {"qos_hex", "QOS", "0x2e", GET(qos), 0x2E},
    {"qos_hex_without_prefix", "QOS", "2e", GET(qos), 0},
    {"qos_named", "QOS", "voice", GET(qos), 0x80},
    {"qos_hex_saturates", "QOS", "0x12345", GET(qos), 0xff},
    {"protocol_sip", "Protocol", "SIP", GET(protocol), 34},
    {"protocol_nacip", "Protocol", "nacip", GET(protocol), 34},
    {"protocol_srt", "Protocol", "srt-rx", GET(protocol), 43},
    {"protocol_unknown", "Protocol", "carrier pigeon", GET(protocol), 32},
    {"frames_five", "Frames", "5", GET(frames), 4},
    {"frames_empty", "Frames", "", GET(frames), 0},
    {"video_bitrate_383", "Video bitrate", "383", GET(videoBitrate), 256},
    {"video_bitrate_384", "Video bitrate", "384", GET(videoBitrate), 512},
    {"video_bitrate_1499", "Video bitrate", "1499", GET(videoBitrate), 1000},
    {"video_bitrate_2999", "Video bitrate", "2999", GET(videoBitrate), 2000},
    {"video_bitrate_big", "Video bitrate", "3000", GET(videoBitrate), 4000},
    {"video_width", "Video resolution", "1280x720", GET(videoWidth), 1280},
    {"video_height", "Video resolution", "1280x720", GET(videoHeight), 720},
    {"video_width_saturates", "Video resolution", "99999x1", GET(videoWidth), 32767},
    {"extra_jitter_whole", "Extra jitter buffer", "13107300", GET(jitterBuffer), 200 * 65536 + 100},
    {"extra_jitter_empty", "Extra jitter buffer", "", GET(jitterBuffer), 100},
    {"dynamic_jitter", "Dynamic jitter buffer", "200", GET(jitterBuffer), 200 * 65536 + 100},
    {"dynamic_jitter_saturates",
     "Dynamic jitter buffer",
     "99999999999",
     GET(jitterBuffer),
     0xffffu * 65536 + 100},
    {"comp_mode", "Comp mode", "PRODYS", GET(compMode), 2},
    {"comp_codec_aac_lc", "Comp Codec", "AAC-LC", GET(compCodec), 3},
    {"comp_codec_aac", "Comp Codec", "aac", GET(compCodec), 2},
    {"answer_force", "Answer mode", "force format", GET(answerMode), 0},
    {"flag_yes", "Hidden", "YES", GET(hidden), 1},
    {"flag_other", "Redial", "true", GET(redial), 0},
    {"global_rtp_empty", "Global RTP/UDP", "", GET(globalRtpUdp), 1},
    {"global_rtp_no", "Global RTP/UDP", "no", GET(globalRtpUdp), 0},
    {"ptime", "ptime", "20", GET(ptime), 20},
    {"ptime_empty", "ptime", "", GET(ptime), 0},
};

// The fixture holds nothing; it exists to tie the table's rows to the test below.
class ProfileCsvColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ProfileCsvColumn, ConvertsItsField)
{
    const ColumnCase& c = GetParam();
    // Under the four columns every file needs, with "Global RTP/UDP" off so that the jitter and
    // comp fields are kept.
    const std::string header = std::string(kFourColumns) + ",Global RTP/UDP," + c.column;
    // For the Global RTP/UDP cases the header names that column twice. The "no," is left out, so
    // the case's own text falls under the first of the two and the second has no field. In cases
    // for Protocol or Encoder the name is also repeated, and the later field replaces the earlier.
    const std::string global = std::strcmp(c.column, "Global RTP/UDP") == 0 ? "" : "no,";
    const StationProfile s = ReadOne(header, std::string("A,h,rtp,MP2,") + global + c.field);
    EXPECT_EQ(c.expected, c.get(s));
}

// Each row becomes a test of its own, named after the row, so one can fail or be run alone.
INSTANTIATE_TEST_SUITE_P(Table,
                         ProfileCsvColumn,
                         ::testing::ValuesIn(kColumnCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ProfileCsv, TextFieldsAndTheirDefaults)
{
    // "PROFILE" and "server" differ in case from the other headers here, and still match.
    const std::string header = "PROFILE,server,Description,Stream Title,Folder,Hostcode,StartTime";
    StationProfile s = ReadOne(header, "Studio,h,,,Rooms,HC1,2024-01-01T10:00");
    // The description and title fields are present but empty: the first takes the name, the second
    // "Orvacast".
    EXPECT_STREQ("Studio", s.description);
    EXPECT_STREQ("Orvacast", s.streamTitle);
    EXPECT_STREQ("Rooms", s.group);
    EXPECT_STREQ("HC1", s.hostCode);
    EXPECT_STREQ("2024-01-01T10:00", s.startTime);
    // 255 characters are kept, 256 leave the field empty; the short fields keep 31 and 63.
    const std::string t255(255, 'n'), t256(256, 'n'), t31(31, 's'), t32(32, 's');
    // Hostcode appears twice in this header, first with "x" and then with 63 characters, and the
    // later field is the one kept.
    s = ReadOne(header + ",Duration,Hostcode",
                t255 + ",h,,," + t256 + ",x,x," + t31 + "," + std::string(63, 'c'));
    EXPECT_EQ(t255, s.name);
    // A text that is too long isn't cut to fit: 256 characters leave the folder empty.
    EXPECT_STREQ("", s.group);
    EXPECT_EQ(t31, s.duration);
    EXPECT_EQ(std::string(63, 'c'), s.hostCode);
    s = ReadOne(header + ",Duration,Hostcode", "a,h,,,,x,x," + t32 + "," + std::string(64, 'c'));
    EXPECT_STREQ("", s.duration);
    // The 64 characters also clear the "x" that the first Hostcode field had set, so a field too
    // long differs from one that is absent.
    EXPECT_STREQ("", s.hostCode);
}

// The group is the jitter buffer, the password flag and the comp fields. The last column is the
// one that differs between the two rows: empty counts as on and discards the group, "no" keeps it.
TEST(ProfileCsv, GlobalRtpUdpResetsThePerStationGroup)
{
    const std::string header = std::string(kFourColumns) +
                               ",Extra jitter buffer,Send Password,Comp mode,Comp bitrate,"
                               "Global RTP/UDP";
    StationProfile s = ReadOne(header, "A,h,rtp,MP2,300,yes,mayah,128,");
    EXPECT_EQ(1, s.globalRtpUdp);
    // 300 was in the file, but the group falls back to its defaults even though the global column
    // comes after it in the row.
    EXPECT_EQ(100u, s.jitterBuffer);
    EXPECT_EQ(0, s.sendPassword);
    EXPECT_EQ(0, s.compMode);
    EXPECT_EQ(0, s.compBitrate);
    s = ReadOne(header, "A,h,rtp,MP2,300,yes,mayah,128,no");
    EXPECT_EQ(300u, s.jitterBuffer);
    EXPECT_EQ(1, s.sendPassword);
    // 128 is read as kbit/s, as in the other bitrate columns.
    EXPECT_EQ(128000, s.compBitrate);
}

TEST(ProfileCsv, MulticastReceiverCarriesNoEncoding)
{
    // For "mc-rcv" the Encoder field is overruled, while "mc-src" keeps it. RandomStation follows
    // the same rule when it draws a codec.
    EXPECT_EQ(kCodecNone, ReadOne(kFourColumns, "A,239.1.1.1,mc-rcv,MP2").codec);
    EXPECT_EQ(kCodecMp2, ReadOne(kFourColumns, "A,239.1.1.1,mc-src,MP2").codec);
}

TEST(ProfileCsv, LineEndsAndTheFirstEmptyLine)
{
    const std::string h = kFourColumns;
    // "\r\n": an empty line after the third station ends the import, whatever follows.
    EXPECT_EQ(
        3u,
        Read(h + "\r\na,h,rtp,MP2\r\nb,h,rtp,MP2\r\nc,h,rtp,MP2\r\n\r\nd,h,rtp,MP2\r\n").size());
    // "\n": one empty line is part of the line end ("\n\n"), two end the import.
    EXPECT_EQ(2u, Read(h + "\na,h,rtp,MP2\n\nb,h,rtp,MP2\n\n\nc,h,rtp,MP2\n").size());
    // "\n\r" is one line end as well (LF then CR).
    const std::vector<StationProfile> s = Read(h + "\n\ra,h,rtp,MP2\n\rb,h,rtp,L16\n\r");
    // Has to stop the test here, since s[1] is read next.
    ASSERT_EQ(2u, s.size());
    EXPECT_STREQ("b", s[1].name);
    EXPECT_EQ(kCodecL16, s[1].codec);
    // No line end after the last station, and a text that ends at a NUL.
    EXPECT_EQ(1u, Read(h + "\r\na,h,rtp,MP2").size());
    // The NUL is added through the fill constructor because a literal passed as a C string would
    // end at it. The length given to the reader covers the text behind the NUL, and still b isn't
    // read.
    EXPECT_EQ(1u,
              Read(h + "\r\na,h,rtp,MP2\r\n" + std::string(1, '\0') + "b,h,rtp,MP2\r\n").size());
}

TEST(ProfileCsv, AtMost4096Stations)
{
    std::string text = std::string(kFourColumns) + "\r\n";
    // One row more than the limit: s4096 is dropped without an error, and s4095 is the last one
    // kept.
    for (int i = 0; i < 4097; ++i)
        text += "s" + std::to_string(i) + ",h,rtp,MP2\r\n";
    const std::vector<StationProfile> s = Read(text);
    ASSERT_EQ(4096u, s.size());
    EXPECT_STREQ("s4095", s.back().name);
}

TEST(ProfileCsv, HeaderNeedsFourKnownNamesWithinSixtyFourFields)
{
    // "Colour" is unknown, which leaves three known names, so the file isn't taken for a phonebook
    // at all.
    EXPECT_EQ(0u, Read("profile,Server,Protocol,Colour\r\na,h,rtp,red\r\n").size());
    // Known names past the 64th header field are not looked at.
    std::string header;
    // These 64 unknown names fill the places the reader looks at; the four known ones behind them
    // stand at 65 to 68.
    for (int i = 0; i < 64; ++i)
        header += "x" + std::to_string(i) + ",";
    EXPECT_EQ(0u, Read(header + kFourColumns + "\r\n" + std::string(68, ',') + "\r\n").size());
    // 3 known names within the first 64, and columns past the 64th are ignored.
    const std::vector<StationProfile> s =
        Read(std::string(kFourColumns) + "," + header + "Mode\r\nA,h,rtp,L16" +
             std::string(64, ',') + "stereo\r\n");
    ASSERT_EQ(1u, s.size());
    EXPECT_EQ(0, s[0].channels);
}

TEST(ProfileCsv, MissingTrailingFieldsKeepTheirDefaults)
{
    // The row ends after the second of six columns. An absent field isn't the same as an empty
    // one: the title stays empty here, whereas an empty title field reads as "Orvacast".
    const StationProfile s =
        ReadOne(std::string(kFourColumns) + ",Stream Title,Sample-rate", "A,h");
    EXPECT_EQ(kCodecUnknown, s.reqCodec);
    // An absent Encoder field leaves 0, while a field with an unknown name gives 255.
    EXPECT_EQ(0, s.codec);
    EXPECT_STREQ("", s.streamTitle);
    EXPECT_EQ(48000, s.sampleRate);
}

TEST(ProfileCsv, QuotedFields)
{
    // The rows below are raw string literals, so their quotes stand exactly as in a file.
    const std::string h = std::string(kFourColumns) + ",Password,Folder";
    // A separator inside quotes is data; a doubled quote is one quote; "" is the empty text.
    StationProfile s = ReadOne(h, R"("Studio ""A"", 2","h,1",rtp,MP2,"p""w,d","")");
    EXPECT_STREQ("Studio \"A\", 2", s.name);
    EXPECT_STREQ("h,1", s.server);
    EXPECT_STREQ("p\"w,d", s.password);
    EXPECT_STREQ("", s.group);
    // Files written before: quoted texts, "" for the empty folder, nothing after a closing quote.
    s = ReadOne(h, R"("Old",10.0.0.1,rtp,MP2,secret,"")");
    EXPECT_STREQ("Old", s.name);
    EXPECT_STREQ("secret", s.password);
    // A quote inside an unquoted field is dropped; an unterminated quote runs to the line end.
    s = ReadOne(h, R"(a"b,h,rtp,MP2,"open, to the end)");
    EXPECT_STREQ("ab", s.name);
    EXPECT_STREQ("open, to the end", s.password);
}

TEST(ProfileCsv, LinesOfAnyLengthAreReadWhole)
{
    // A 100 KiB field leaves its own field empty and every other field intact; no second station
    // is made of the rest of the line.
    const std::vector<StationProfile> s = Read(std::string(kFourColumns) + ",Mount\r\nA," +
                                               std::string(100 * 1024, 'x') + ",sip,L16,/live\r\n");
    // A reader that cut the line at some buffer size would find a second station in the remainder
    // or lose the protocol and mount behind the long field.
    ASSERT_EQ(1u, s.size());
    EXPECT_STREQ("", s[0].server);
    EXPECT_EQ(kProtocolSip, s[0].protocol);
    EXPECT_STREQ("/live", s[0].mount);
}

TEST(ProfileCsv, BadInputGivesAClearResult)
{
    EXPECT_EQ(0u, Read("").size());
    EXPECT_EQ(0u, Read(std::string(kFourColumns) + "\r\n").size());
    // A leading empty line isn't skipped: nothing behind it is read, valid header or not.
    EXPECT_EQ(0u, Read("\r\nprofile,Server,Protocol,Encoder\r\na,h,rtp,MP2\r\n").size());
    // Non-UTF-8 bytes are kept as they are.
    const StationProfile s = ReadOne(kFourColumns, "\xff\xfe\x80,h,rtp,MP2");
    // The reader doesn't check the encoding, so the bytes come back unchanged.
    EXPECT_STREQ("\xff\xfe\x80", s.name);
    std::vector<StationProfile> out;
    // A null text with a length and a null output vector both give 0 instead of being used.
    EXPECT_EQ(0, ImportProfilesCsv(nullptr, 10, &out, 0, 0));
    EXPECT_EQ(0, ImportProfilesCsv("x", 1, nullptr, 0, 0));
}

TEST(ProfileCsv, LockedDefaultComesFromTheCaller)
{
    // The caller's value applies as there is no Locked column; in the second file the column's
    // "no" decides.
    EXPECT_EQ(1, Read(std::string(kFourColumns) + "\r\na,h,rtp,MP2\r\n", 1)[0].locked);
    EXPECT_EQ(0, ReadOne(std::string(kFourColumns) + ",Locked", "a,h,rtp,MP2,no").locked);
}

// ---- writer

StationProfile Station(const char* name)
{
    StationProfile s;
    // Clears the whole record, so it must come before the assignments below.
    ClearStationProfile(&s, 0);
    CopyBoundedString(s.name, name);
    // These values match what the reader supplies for empty fields, so a written station reads
    // back equal. An empty description would return as the name, an empty title as "Orvacast", and
    // 0 channels as 1.
    CopyBoundedString(s.description, name);
    CopyBoundedString(s.streamTitle, "Orvacast");
    s.answerMode = 255;
    s.protocol = kProtocolRtp;
    s.channels = 1;
    s.compBitrate = s.reqBitrate = 64000;
    s.reqSampleRate = 48000;
    s.reqChannels = 1;
    return s;
}

// The fields of the line after the header, split at every comma (the writer's values hold none
// unless quoted).
std::vector<std::string> Cells(const std::string& text, int line)
{
    // Steps over as many line ends as line says, so 0 is the header and 1 the first station.
    size_t at = 0;
    for (int i = 0; i < line; ++i)
        at = text.find("\r\n", at) + 2;
    const std::string row = text.substr(at, text.find("\r\n", at) - at);
    std::vector<std::string> cells;
    size_t from = 0;
    // Quotes aren't interpreted, so a comma inside a quoted text would split it. Tests that use
    // this keep commas and line breaks out of their texts.
    for (size_t comma = row.find(','); comma != std::string::npos; comma = row.find(',', from)) {
        cells.push_back(row.substr(from, comma - from));
        from = comma + 1;
    }
    // The row ends with a comma, so after the last one from stands at the row's end. That way 49
    // commas make 49 cells, with no empty one added.
    EXPECT_EQ(from, row.size()) << "every value is followed by a comma";
    return cells;
}

TEST(ProfileCsvWriter, AllFortyNineColumnsInCanonicalOrder)
{
    // With no stations the writer still produces the header line.
    const std::vector<std::string> header = Cells(Write({}), 0);
    ASSERT_EQ(49u, header.size());
    for (int i = 0; i < kCsvColumnCount; ++i)
        EXPECT_EQ(kCsvColumnNames[i], header[i]);
    EXPECT_EQ("Hostcode", header.back());
    // Device type 0 gets the same full header as 31.
    EXPECT_EQ(header, Cells(Write({}, 0), 0));
}

TEST(ProfileCsvWriter, DeviceType39KeepsItsFortyOneColumns)
{
    // The eight columns missing here are Flow, the three Comp columns and the four req columns.
    // The positions matter as much as the names, so the whole list is compared.
    const std::vector<std::string> header = Cells(Write({}, 39), 0);
    const std::vector<std::string> expected = {"profile",
                                               "Server",
                                               "User",
                                               "Password",
                                               "Mount",
                                               "Description",
                                               "Protocol",
                                               "Encoder",
                                               "Mode",
                                               "Bitrate",
                                               "Global RTP/UDP",
                                               "Send Password",
                                               "Filter on Password",
                                               "Extra jitter buffer",
                                               "QOS",
                                               "Sample-rate",
                                               "Stream Title",
                                               "STUN server",
                                               "Answer mode",
                                               "Frames",
                                               "Folder",
                                               "Locked",
                                               "Dynamic jitter buffer",
                                               "Video resolution",
                                               "Video bitrate",
                                               "ptime",
                                               "Secure Seed",
                                               "Video FF interval",
                                               "Video Framerate",
                                               "Pushtotalk",
                                               "AutoRecord",
                                               "opus cbr",
                                               "Stream cloning",
                                               "ClearMode",
                                               "Redial",
                                               "StreamIcon",
                                               "RecName",
                                               "Hidden",
                                               "StartTime",
                                               "Duration",
                                               "Hostcode"};
    EXPECT_EQ(expected, header);
}

TEST(ProfileCsvWriter, ValuesAndKeywords)
{
    StationProfile s = Station("St");
    s.protocol = kProtocolSip;
    s.codec = kCodecAacLc;
    s.reqCodec = 255;
    s.channels = 6;
    // A zero means different things in two columns: Bitrate is written as "0", Comp bitrate as an
    // empty field.
    s.bitrate = 0;
    s.compBitrate = 0;
    // Written as two columns: the lower 16 bits, 100, as the extra buffer and the upper 16, 200,
    // as the dynamic one.
    s.jitterBuffer = 200 * 65536 + 100;
    s.compMode = 2;
    s.compCodec = 22;
    // Written in hexadecimal but without the "0x" that the reader wants, so this value wouldn't
    // survive a round trip.
    s.qos = 0x2f;
    // Beyond the values that the writer has a text for, so the field is left empty.
    s.frames = 10;
    s.videoWidth = 640;
    s.answerMode = 0;
    s.hidden = 1;
    const std::string text = Write({s});
    const std::vector<std::string> c = Cells(text, 1);
    ASSERT_EQ(49u, c.size());
    // Looks a cell up by its column name. This works because the cells have the same order as
    // kCsvColumnNames, which the test of the canonical order checks.
    const auto at = [&](const char* column) {
        for (int i = 0; i < kCsvColumnCount; ++i)
            if (std::strcmp(kCsvColumnNames[i], column) == 0)
                return c[i];
        return std::string("?");
    };
    // The name is quoted even when nothing in it needs that, and the empty folder below is written
    // as a pair of quotes.
    EXPECT_EQ("\"St\"", at("profile"));
    EXPECT_EQ("nacip", at("Protocol"));
    EXPECT_EQ("AAC-LC", at("Encoder"));
    EXPECT_EQ("", at("req codec"));
    EXPECT_EQ("6", at("Mode"));
    EXPECT_EQ("0", at("Bitrate"));
    EXPECT_EQ("", at("Comp bitrate"));
    EXPECT_EQ("100", at("Extra jitter buffer"));
    EXPECT_EQ("200", at("Dynamic jitter buffer"));
    EXPECT_EQ("Prodys", at("Comp mode"));
    EXPECT_EQ("AAC-LC", at("Comp Codec"));
    EXPECT_EQ("2f", at("QOS"));
    EXPECT_EQ("", at("Flow"));
    EXPECT_EQ("", at("Frames"));
    EXPECT_EQ("640x0", at("Video resolution"));
    EXPECT_EQ("force format", at("Answer mode"));
    EXPECT_EQ("\"\"", at("Folder"));
    EXPECT_EQ("yes", at("Hidden"));
    EXPECT_EQ("no", at("Redial"));
    // Unknown protocols and codecs above 27.
    s.protocol = 99;
    // 200 falls back to "MP2", just as the unknown protocol falls back to "rtp". Read back, such a
    // station no longer has its old codec.
    s.codec = 200;
    s.reqCodec = kCodecOpusAudio;
    const std::vector<std::string> d = Cells(Write({s}), 1);
    // 6, 7 and 21 are the places of Protocol, Encoder and req codec among the 49 columns.
    EXPECT_EQ("rtp", d[6]);
    EXPECT_EQ("MP2", d[7]);
    EXPECT_EQ("Opus Audio", d[21]);
}

TEST(ProfileCsvWriter, TextsWithCommasQuotesAndLineBreaksReadBackIntact)
{
    StationProfile s = Station("Studio \"A\"");
    CopyBoundedString(s.password, "pa,ss\"word");
    CopyBoundedString(s.mount, "/live,1");
    CopyBoundedString(s.server, "plain.example:5060");
    // Replaces the copy of the name that Station put here. The breaks are stored as they are; the
    // writer is what turns them into spaces.
    CopyBoundedString(s.description, "line one\r\nline two\nthree");
    const std::string text = Write({s});
    // Only texts that need it are quoted, and no row is split.
    EXPECT_NE(std::string::npos, text.find(",plain.example:5060,"));
    EXPECT_NE(std::string::npos, text.find(",\"pa,ss\"\"word\","));
    EXPECT_NE(std::string::npos, text.find("\"Studio \"\"A\"\"\""));
    // One line feed ends the header and one the station, so the three breaks in the description
    // left none behind.
    EXPECT_EQ(2, std::count(text.begin(), text.end(), '\n'));
    const std::vector<StationProfile> back = Read(text);
    ASSERT_EQ(1u, back.size());
    // Each break character becomes one space, so "\r\n" gives two and "\n" one. The expected
    // record is changed to match before the comparison.
    CopyBoundedString(s.description, "line one  line two three");
    ExpectSameStation(s, back[0], "quoted texts");
}

TEST(ProfileCsvWriter, GrowsBeyondTheOldOutputBuffer)
{
    StationProfile s = Station(std::string(255, 'n').c_str());
    // The loop variable is a plain pointer without the array's size, so the capacity is passed
    // along.
    for (char* t : {s.server,
                    s.user,
                    s.password,
                    s.mount,
                    s.description,
                    s.streamTitle,
                    s.secureSeed,
                    s.stunServer,
                    s.streamIcon,
                    s.recName})
        CopyBoundedString(t, kProfileText, std::string(255, 'x').c_str());
    // As many stations as the reader accepts, so the whole file can also be read back.
    const std::vector<StationProfile> stations(4096, s);
    const std::string text = Write(stations);
    // Eleven texts of 255 characters make at least 2805 bytes a row, so 4096 rows come to over 11
    // million bytes, far above the 1 MiB asked for here.
    EXPECT_GT(text.size(), 1u << 20);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ("\r\n", text.substr(text.size() - 2));
    EXPECT_EQ(4097, std::count(text.begin(), text.end(), '\n'));
    const std::vector<StationProfile> back = Read(text);
    ASSERT_EQ(4096u, back.size());
    // The last station is compared because a file cut short would show there first.
    ExpectSameStation(s, back.back(), "last of 4096");
}

// ---- round trip

// A station whose every field survives write and read (outside the documented differences):
// texts with commas, quotes, UTF-8 and line breaks, every flag, and values from each column's
// domain. expected gets the station as it reads back (line breaks as spaces).
StationProfile RandomStation(std::mt19937* rng, StationProfile* expected)
{
    // All numbers come from this one range and the caller's generator, so a fixed seed gives the
    // same stations on each run with the same library.
    std::uniform_int_distribution<int> any(0, 1 << 30);
    const auto pick = [&](int n) { return any(*rng) % n; };
    // Builds the text and its expected form side by side. They differ where a break was drawn,
    // which is one space in the expected form, so both have the same length.
    const auto text = [&](char* dst, char* exp, size_t capacity) {
        static const char* const kPieces[] = {
            "a", "Z", "9", " ", ",", "\"", "é", "/", ":", "\r", "\n", "@", ";", "x"};
        std::string t, e;
        const size_t length = static_cast<size_t>(pick(static_cast<int>(capacity)));
        while (t.size() < length) {
            const char* piece = kPieces[pick(14)];
            // Leaves room for the NUL and stops before a piece that doesn't fit. The "é" takes two
            // bytes in UTF-8, and cutting it would leave half a character.
            if (t.size() + std::strlen(piece) > capacity - 1)
                break;
            t += piece;
            e += (piece[0] == '\r' || piece[0] == '\n') ? " " : piece;
        }
        CopyBoundedString(dst, capacity, t.c_str());
        CopyBoundedString(exp, capacity, e.c_str());
    };
    StationProfile s;
    ClearStationProfile(&s, 0);
    // e collects only the expected texts; the numbers are taken over from s at the end.
    StationProfile e = s;
    // Pointers to members let one loop fill the same field in both records. They all have to be
    // arrays of kProfileText characters to share one type.
    for (auto field : {&StationProfile::group,
                       &StationProfile::server,
                       &StationProfile::user,
                       &StationProfile::password,
                       &StationProfile::mount,
                       &StationProfile::secureSeed,
                       &StationProfile::stunServer,
                       &StationProfile::streamIcon,
                       &StationProfile::recName})
        text(s.*field, e.*field, kProfileText);
    // Each new attempt overwrites both records, so they stay in step.
    do
        text(s.name, e.name, kProfileText);
    while (s.name[0] == '\0');
    do
        text(s.description, e.description, kProfileText);
    while (s.description[0] == '\0');  // an empty description reads back as the name
    do
        text(s.streamTitle, e.streamTitle, kProfileText);
    while (s.streamTitle[0] == '\0');  // an empty title reads back as "Orvacast"
    // The two short fields and the host code have smaller arrays, so they're drawn with their own
    // capacities.
    text(s.startTime, e.startTime, kProfileShortText);
    text(s.duration, e.duration, kProfileShortText);
    text(s.hostCode, e.hostCode, kProfileCodeText);
    // Limited to numbers that come back unchanged; an unknown protocol would be written as "rtp".
    static const int32_t kProtocols[] = {0, 2, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
    static const uint8_t kOffered[] = {
        0, 3, 4, 7, 8, 9, 10, 11, 12, 16, 18, 19, 20, 21, 22, 23, 24, 25};
    // The steps to which the reader rounds a video bitrate; a value between them would come back
    // changed.
    static const int32_t kVideo[] = {0, 256, 512, 1000, 2000, 4000};
    // Not an arbitrary byte, because a value such as 0x11 is written without "0x" and reads back
    // as 0.
    static const uint8_t kQos[] = {0, 0x40, 0x80, 0x2E};
    s.protocol = kProtocols[pick(14)];
    // The reader clears the codec of a multicast receiver, so another value here would fail the
    // comparison.
    s.codec = s.protocol == kProtocolMulticastReceiver ? static_cast<uint8_t>(kCodecNone)
                                                       : kOffered[pick(18)];
    // 255 is written as an empty field and read back as 255, so a quarter of the stations have no
    // requested codec.
    s.reqCodec = pick(4) == 0 ? 255 : kOffered[pick(18)];
    // 1 to 8 channels: 0 would read back as 1, and the reader ignores a 9.
    s.channels = static_cast<uint8_t>(1 + pick(8));
    // Either 0 or at least 1000. A bitrate of 500 would be written as it is and read back as
    // kbit/s, giving 500000.
    s.bitrate = pick(5) == 0 ? 0 : 1000 + any(*rng) % 100000000;
    s.sampleRate = 1 + any(*rng) % 200000;
    s.reqChannels = static_cast<uint8_t>(1 + pick(2));
    // At most 1000 + 2^30, which still fits in 32 signed bits.
    s.reqBitrate = 1000 + any(*rng);
    s.reqSampleRate = 1 + pick(192000);
    s.answerMode = pick(2) == 0 ? 0 : 255;
    s.qos = kQos[pick(4)];
    // 0 to 4, as the reader takes a 5 down to 4.
    s.frames = static_cast<uint8_t>(pick(5));
    s.locked = pick(2);
    s.videoWidth = static_cast<int16_t>(pick(32768));
    s.videoHeight = static_cast<int16_t>(pick(32768));
    s.videoBitrate = kVideo[pick(6)];
    // Spreads the values evenly on both sides of zero, so negative numbers are written and read as
    // well.
    s.videoFFInterval = any(*rng) - (1 << 29);
    s.videoFramerate = pick(121);
    s.ptime = pick(3) == 0 ? 0 : pick(1000);
    s.pushToTalk = static_cast<uint8_t>(pick(2));
    s.autoRecord = static_cast<uint8_t>(pick(2));
    s.opusCbr = pick(2);
    s.streamCloning = static_cast<uint8_t>(pick(2));
    s.clearMode = static_cast<uint8_t>(pick(2));
    s.hidden = static_cast<uint8_t>(pick(2));
    s.redial = static_cast<uint8_t>(pick(2));
    s.globalRtpUdp = static_cast<uint8_t>(pick(2));
    if (s.globalRtpUdp == 0) {  // the per-station group is kept only without the global one
        s.sendPassword = static_cast<uint8_t>(pick(2));
        s.filterOnPassword = static_cast<uint8_t>(pick(2));
        // Multiplying by 4 and adding 0 to 3 reaches all 32 bits, so both the extra and the
        // dynamic half get values. A product of 2^32 wraps to 0, which is well defined for
        // unsigned numbers.
        s.jitterBuffer = static_cast<uint32_t>(any(*rng)) * 4u + static_cast<uint32_t>(pick(4));
        s.compMode = static_cast<uint8_t>(pick(4));
        // 2 is left out because it's written as "AAC-LC" and comes back as 3.
        s.compCodec = pick(2) == 0 ? 0 : 3;
        s.compBitrate = 1000 + pick(1000000);
    } else {
        // With the global setting on, the reader sets the group back, and this field becomes 0.
        // The rest of the group stays as ClearStationProfile left it.
        s.compBitrate = 0;
    }
    // Copied only now, when all numbers are set, and then given the expected texts in place of the
    // written ones. A text field missing from the list below would be expected with its line
    // breaks still in it.
    StationProfile x = s;
    for (auto field : {&StationProfile::group,
                       &StationProfile::name,
                       &StationProfile::server,
                       &StationProfile::user,
                       &StationProfile::password,
                       &StationProfile::mount,
                       &StationProfile::description,
                       &StationProfile::streamTitle,
                       &StationProfile::secureSeed,
                       &StationProfile::stunServer,
                       &StationProfile::streamIcon,
                       &StationProfile::recName})
        std::memcpy(x.*field, e.*field, kProfileText);
    std::memcpy(x.startTime, e.startTime, kProfileShortText);
    std::memcpy(x.duration, e.duration, kProfileShortText);
    std::memcpy(x.hostCode, e.hostCode, kProfileCodeText);
    *expected = x;
    return s;
}

TEST(ProfileCsvRoundTrip, SavedPhonebooksReadBackWithEveryField)
{
    // The fixed seed makes a failing station the same on the next run, so its number in the
    // message can be followed up.
    std::mt19937 rng(20240607);
    std::vector<StationProfile> stations, expected;
    for (int i = 0; i < 300; ++i) {
        StationProfile e;
        stations.push_back(RandomStation(&rng, &e));
        expected.push_back(e);
    }
    // 255-byte texts, the hidden flag, an icon and a host code.
    StationProfile full = Station(std::string(255, 'N').c_str());
    // 254 commas and a quote are 255 characters, the longest text that is kept. Quoted, with the
    // inner quote doubled, they take 258 bytes in the file, so the limit has to apply to the text
    // after unquoting.
    CopyBoundedString(full.password, std::string(254, ',').append("\"").c_str());
    CopyBoundedString(full.streamIcon, "room-7.png");
    CopyBoundedString(full.hostCode, std::string(63, 'h').c_str());
    CopyBoundedString(full.startTime, "2024-06-07T09:30:00+02:00");
    full.hidden = 1;
    stations.push_back(full);
    // The texts hold no line breaks, so this station is expected exactly as it was written.
    expected.push_back(full);

    const std::string text = Write(stations);
    const std::vector<StationProfile> back = Read(text);
    // Must hold before the loop, which uses one index for both vectors.
    ASSERT_EQ(expected.size(), back.size());
    for (size_t i = 0; i < back.size(); ++i)
        ExpectSameStation(expected[i], back[i], "station " + std::to_string(i));
}

TEST(ProfileCsvRoundTrip, DocumentedDifferences)
{
    StationProfile s = Station("d");
    s.compCodec = 2;  // "AAC-LC" reads back as 3
    s.qos = 0x11;     // written without "0x": reads back as 0
    s.codec = 240;    // written "MP2": reads back as 0
    s.channels = 0;   // "mono": reads back as 1
    s.frames = 12;    // not written: reads back as 0
    s.flow = 1;       // no column
    // Keeps the per-station group; with the global setting on, the reader would discard the comp
    // fields and the change from 2 to 3 wouldn't show.
    s.globalRtpUdp = 0;
    const std::vector<StationProfile> back = Read(Write({s}));
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(3, back[0].compCodec);
    EXPECT_EQ(0, back[0].qos);
    EXPECT_EQ(0, back[0].codec);
    EXPECT_EQ(1, back[0].channels);
    EXPECT_EQ(0, back[0].frames);
    EXPECT_EQ(0, back[0].flow);
}

// python3's csv module reads the written file with the same values: it writes the rows back
// with every field quoted, and those rows read as the same stations.
TEST(ProfileCsvRoundTrip, PythonCsvReadsTheSameFields)
{
    ASSERT_TRUE(RequirePeer("python3"));
    std::mt19937 rng(7);
    std::vector<StationProfile> stations;
    for (int i = 0; i < 50; ++i) {
        StationProfile e;
        stations.push_back(RandomStation(&rng, &e));
    }
    const std::string ours = Write(stations);
    ScratchDir dir("profile-csv");
    ASSERT_TRUE(dir.ok()) << dir.error;
    ASSERT_TRUE(dir.Write("ours.csv", ours));
    // newline='' leaves the line ends to the csv module, and QUOTE_ALL puts quotes around numbers
    // and empty fields too. Each row ends with a comma, so python3 also sees an empty 50th field
    // and writes it back as a pair of quotes.
    ASSERT_TRUE(dir.Write("rewrite.py",
                          "import csv, sys\n"
                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                          "    rows = list(csv.reader(f))\n"
                          "with open(sys.argv[2], 'w', newline='', encoding='utf-8') as f:\n"
                          "    csv.writer(f, quoting=csv.QUOTE_ALL, lineterminator='\\r\\n')"
                          ".writerows(rows)\n"));
    PeerRunner py("python3", dir.File("python.log"));
    ASSERT_TRUE(
        py.Start({"python3", dir.File("rewrite.py"), dir.File("ours.csv"), dir.File("python.csv")}))
        << py.error;
    ASSERT_TRUE(py.WaitForExit(60000)) << "python3 did not finish";
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first; a python3
    // ended by a signal fails the test as well.
    ASSERT_TRUE(WIFEXITED(py.exitStatus()) && WEXITSTATUS(py.exitStatus()) == 0) << py.Log();
    const std::string theirs = ReadText(dir.File("python.csv"));
    // Our writer leaves plain values unquoted, so equal files would mean that python3 hadn't
    // rewritten anything.
    ASSERT_NE(ours, theirs);
    // Both files go through the same reader. Comparing the two results needs no expected records,
    // since the changes made by our writer are already in both.
    const std::vector<StationProfile> a = Read(ours), b = Read(theirs);
    ASSERT_EQ(stations.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ExpectSameStation(a[i], b[i], "station " + std::to_string(i));
}

// A phonebook as a spreadsheet saves it: RFC 4180 quoting only where needed, "\r\n", columns in
// its own order, and a comma, a quote and UTF-8 in the texts.
TEST(ProfileCsv, SpreadsheetFile)
{
    const std::string text = ReadText(std::string(SIGNALLING_TEST_DATA_DIR) + "/phonebook.csv");
    // An empty text means the data file couldn't be read, which would otherwise look like an
    // import without stations.
    ASSERT_FALSE(text.empty());
    const std::vector<StationProfile> s = Read(text);
    ASSERT_EQ(3u, s.size());
    EXPECT_STREQ("Studio \"Nord\", Hamburg", s[0].name);
    EXPECT_STREQ("Studio \"Nord\", Hamburg", s[0].description);
    EXPECT_STREQ("studio@sip.example.org", s[0].server);
    EXPECT_STREQ("pa,ss", s[0].password);
    EXPECT_EQ(kProtocolSip, s[0].protocol);
    EXPECT_EQ(kCodecOpusAudio, s[0].codec);
    EXPECT_EQ(2, s[0].channels);
    EXPECT_EQ(128000, s[0].bitrate);
    EXPECT_EQ(0x2E, s[0].qos);
    EXPECT_STREQ("Außenstellen", s[0].group);
    EXPECT_EQ(1, s[1].hidden);
    EXPECT_STREQ("mic.png", s[1].streamIcon);
    EXPECT_STREQ("H-17", s[1].hostCode);
    EXPECT_EQ(kProtocolIcecast, s[2].protocol);
    EXPECT_STREQ("/live.mp3", s[2].mount);
    EXPECT_EQ(kCodecMp2, s[2].codec);
    // The file's two jitter values are joined: 200 in the upper 16 bits and 40 in the lower.
    EXPECT_EQ(200u * 65536 + 40, s[0].jitterBuffer);
}

}  // namespace

}  // namespace profile_csv_test
