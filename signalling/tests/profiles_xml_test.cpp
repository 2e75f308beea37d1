// Profiles XML, the SDP profile reader and the filter list: the format table, the attribute lines,
// the references of user agents, the texts of downloaded documents, and bad input.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "peer_runner.h"
#include "profiles_xml.h"

namespace profiles_xml_test {

namespace {

// One row: an SDP text, the value ReadSdpProfile must return for it, and the four numbers it must
// leave in the profile. The numbers are compared only when result is 0, so the zeros in rows with
// -1 are placeholders and say nothing about the record after a failure.
struct SdpCase {
    const char* name;
    const char* sdp;
    int result;
    int32_t codec, sampleRate, bitrate, channels;
};

// The codec column is the station's own number, not the RTP payload type: PCMA is type 8 but codec
// 7, and L16 types 10 and 11 both give codec 10. Bitrates of linear audio are computed, so 48000
// Hz * 2 channels * 24 bits gives 2304000 for l24_stereo. A value out of range in an fmtp line
// leaves the default in place, while one in an L24 rtpmap line makes the whole profile unusable.
// Opus is stereo only through sprop-stereo; the "/2" of its rtpmap still gives 1 channel.
const SdpCase kSdpCases[] = {
    {"mpa_fmtp",
     "m=audio 5004 RTP/AVP 14\r\na=rtpmap:14 MPA/90000\r\n"
     "a=fmtp:14 layer=2; samplerate=32000; bitrate=128000; mode=stereo\r\n",
     0,
     0,
     32000,
     128000,
     2},
    {"mpa_no_fmtp", "m=audio 5004 RTP/AVP 14\r\na=rtpmap:14 MPA/90000\r\n", 0, 0, 48000, 64000, 1},
    {"mpa_other_rate_is_48k",
     "a=rtpmap:14 MPA/90000\r\na=fmtp:14 samplerate=11025\r\n",
     0,
     0,
     48000,
     64000,
     1},
    {"mpa_rate_out_of_range_ignored",
     "a=rtpmap:14 MPA/90000\r\na=fmtp:14 samplerate=999999999; "
     "bitrate=99999999999\r\n",
     0,
     0,
     48000,
     64000,
     1},
    {"fmtp_of_another_type",
     "a=rtpmap:14 MPA/90000\r\na=fmtp:140 mode=stereo\r\n",
     0,
     0,
     48000,
     64000,
     1},
    {"pcmu_unusable", "m=audio 5004 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n", -1, 0, 0, 0, 0},
    {"pcma", "a=rtpmap:8 PCMA/8000\r\n", 0, 7, 8000, 64000, 1},
    {"g722", "a=rtpmap:9 G722/8000\r\n", 0, 9, 48000, 64000, 1},
    {"l16_stereo", "a=rtpmap:10 L16/44100/2\r\n", 0, 10, 44100, 1411200, 2},
    {"l16_mono", "a=rtpmap:11 L16/44100\r\n", 0, 10, 44100, 705600, 1},
    {"l24_stereo", "a=rtpmap:97 L24/48000/2\r\n", 0, 21, 48000, 48000 * 2 * 24, 2},
    {"l24_no_channel_count_is_mono", "a=rtpmap:98 l24/96000\r\n", 0, 21, 96000, 96000 * 24, 1},
    {"l24_8_channels", "a=rtpmap:99 L24/192000/8\r\n", 0, 21, 192000, 192000 * 8 * 24, 8},
    {"l24_rate_out_of_range", "a=rtpmap:97 L24/999999999/8\r\n", -1, 0, 0, 0, 0},
    {"l24_channels_out_of_range", "a=rtpmap:97 L24/48000/9\r\n", -1, 0, 0, 0, 0},
    {"l24_below_96", "a=rtpmap:95 L24/48000/2\r\n", -1, 0, 0, 0, 0},
    {"opus_defaults", "a=rtpmap:96 opus/48000/2\r\n", 0, 20, 48000, 64000, 1},
    {"opus_stereo_bitrate",
     "a=rtpmap:111 OPUS/48000/2\r\n"
     "a=fmtp:111 maxaveragebitrate=128000;sprop-stereo=1\r\n",
     0,
     20,
     48000,
     128000,
     2},
    {"opus_bitrate_out_of_range",
     "a=rtpmap:96 opus/48000/2\r\n"
     "a=fmtp:96 maxaveragebitrate=99999999\r\n",
     0,
     20,
     48000,
     64000,
     1},
    {"dynamic_unknown", "a=rtpmap:96 speex/16000\r\n", -1, 0, 0, 0, 0},
    {"rtpmap_without_slash", "a=rtpmap:97 L24\r\n", -1, 0, 0, 0, 0},
    {"encoding_40_characters",
     "a=rtpmap:97 abcdefghijabcdefghijabcdefghijabcdefghij/48000\r\n",
     -1,
     0,
     0,
     0,
     0},
    {"fmtp_without_number",
     "a=rtpmap:96 opus/48000\r\na=fmtp: sprop-stereo=1\r\n",
     0,
     20,
     48000,
     64000,
     1},
    // ffmpeg writes the static types with no rtpmap: the m= line's first format decides.
    {"no_rtpmap_mp2", "m=audio 5004 RTP/AVP 14\r\nb=AS:384\r\n", 0, 0, 48000, 64000, 1},
    {"no_rtpmap_pcma", "m=audio 5004 RTP/AVP 8\r\n", 0, 7, 8000, 64000, 1},
    {"no_rtpmap_g722", "m=audio 5004 RTP/AVP 9 8\r\n", 0, 9, 48000, 64000, 1},
    {"no_rtpmap_pcmu", "m=audio 5004 RTP/AVP 0\r\n", -1, 0, 0, 0, 0},
    {"no_rtpmap_dynamic", "m=audio 5004 RTP/AVP 96\r\n", -1, 0, 0, 0, 0},
    {"m_line_without_format", "m=audio 5004 RTP/AVP\r\n", -1, 0, 0, 0, 0},
    {"no_media", "v=0\r\n", -1, 0, 0, 0, 0},
    {"empty", "", -1, 0, 0, 0, 0},
};

class SdpProfileFormat : public ::testing::TestWithParam<SdpCase> {};

// The record gets a name before the read, because the name comes from the XML element and not from
// the SDP: the reader must leave it alone on success and on failure alike.
TEST_P(SdpProfileFormat, ReadsTheTable)
{
    const SdpCase& c = GetParam();
    SdpProfile p{};
    std::strcpy(p.name, "kept");
    ASSERT_EQ(c.result, ReadSdpProfile(&p, c.sdp));
    EXPECT_STREQ("kept", p.name);
    // After a refused SDP the format fields have no agreed content, so only the return value and
    // the name count.
    if (c.result != 0)
        return;
    EXPECT_EQ(c.codec, p.codec);
    EXPECT_EQ(c.sampleRate, p.sampleRate);
    EXPECT_EQ(c.bitrate, p.bitrate);
    EXPECT_EQ(c.channels, p.channels);
}

// GoogleTest accepts only letters, digits and underscores in these generated names, and each must
// be unique, so a new row needs a name of that form that no other row uses.
INSTANTIATE_TEST_SUITE_P(Table,
                         SdpProfileFormat,
                         ::testing::ValuesIn(kSdpCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Reads two SDPs into one record. The first sets bitrate, CBR, packet time, stereo and an
// attribute line; the second has none of them, so any value that survives was not reset.
TEST(SdpProfile, EachProfileStartsFromTheStationDefaults)
{
    SdpProfile p{};
    ASSERT_EQ(0,
              ReadSdpProfile(&p,
                             "a=rtpmap:96 opus/48000/2\r\na=fmtp:96 maxaveragebitrate=128000;"
                             "cbr=1;sprop-stereo=1\r\na=ptime:10\r\na=ebuacip:jb 0\r\n"));
    EXPECT_EQ(128000, p.bitrate);
    EXPECT_EQ(1, p.opusCbr);
    EXPECT_EQ(10, p.ptime);
    // The next profile read into the same record keeps nothing of this one.
    ASSERT_EQ(0, ReadSdpProfile(&p, "a=rtpmap:96 opus/48000/2\r\n"));
    EXPECT_EQ(64000, p.bitrate);
    EXPECT_EQ(0, p.opusCbr);
    EXPECT_EQ(0, p.ptime);
    EXPECT_EQ(1, p.channels);
    // The "a=ebuacip:jb 0" line of the first read must be gone too, as the attribute text is
    // rebuilt for each profile and not appended to.
    EXPECT_STREQ("", p.attributes);
}

TEST(SdpProfile, AttributeLines)
{
    SdpProfile p{};
    // The "a=ebuacip" lines in order, then only the "a=proaudio" lines after the last of them;
    // CRLF is kept as LF.
    ASSERT_EQ(0,
              ReadSdpProfile(&p,
                             "a=rtpmap:8 PCMA/8000\r\na=proaudio:first\r\na=ebuacip:version 0\r\n"
                             "a=proaudio:between\r\na=ebuacip:jb 0\r\na=proaudio:after\r\n"
                             "a=ptime:20\r\n"));
    // "first" and "between" are missing because a later "a=ebuacip" line follows each of them;
    // only "after" stands behind the last one.
    EXPECT_STREQ("a=ebuacip:version 0\na=ebuacip:jb 0\na=proaudio:after\n", p.attributes);
    EXPECT_EQ(20, p.ptime);
    // Without any "a=ebuacip" line every "a=proaudio" line counts. The last line here ends with
    // the text and not with a newline, yet it is stored with one like the others.
    ASSERT_EQ(0, ReadSdpProfile(&p, "a=rtpmap:8 PCMA/8000\na=proaudio:a\na=proaudio:b"));
    EXPECT_STREQ("a=proaudio:a\na=proaudio:b\n", p.attributes);
    // Lines holding another control byte, and lines of more than 255 characters, are dropped.
    const std::string longLine = "a=ebuacip:" + std::string(245, 'x');  // 255
    // Five candidate lines go in: one with a tab, one with a CR in its middle, one of 256
    // characters (longLine plus "y"), one of exactly 255, and a short one. Only the last two may
    // come out, which fixes the limit at 255 and shows that a dropped line does not stop the
    // reading.
    ASSERT_EQ(0,
              ReadSdpProfile(&p,
                             ("a=rtpmap:8 PCMA/8000\na=ebuacip:a\tb\na=ebuacip:c\rd\n" + longLine +
                              "y\n" + longLine + "\na=ebuacip:ok\n")
                                 .c_str()));
    EXPECT_EQ(longLine + "\na=ebuacip:ok\n", p.attributes);
    // At most 1023 characters: a line that does not fit is left out.
    std::string many = "a=rtpmap:8 PCMA/8000\n";
    // Each line is 10 + 189 characters and a newline, 200 in all. Five make 1000; a sixth would
    // need 1200, over the 1023 that fit, so the text stops at 1000 and not in the middle of a
    // line.
    for (int i = 0; i < 10; ++i)
        many += "a=ebuacip:" + std::string(189, static_cast<char>('a' + i)) + "\n";
    ASSERT_EQ(0, ReadSdpProfile(&p, many.c_str()));
    EXPECT_EQ(5 * 200u, std::strlen(p.attributes));
}

// Four profiles, of which only "Opus" and "Mono" can be used: "PCMU" has a refused format and
// "NoSdp" has no SDP. The uneven markup is deliberate: unquoted names, a "</profile-rec>" that
// closes nothing, and an unquoted sip-id. Tests below also cut and edit this text, so a change
// here can move their expectations.
const char kTwoProfiles[] = R"(<profiles>
<profile name="Opus"><sdp>a=rtpmap:96 opus/48000/2
a=fmtp:96 sprop-stereo=1
a=ebuacip:jb 0
</sdp></profile>
<profile name=Mono><sdp>m=audio 5004 RTP/AVP 14
a=proaudio:x
</sdp></profile>
<profile name="PCMU"><sdp>a=rtpmap:0 PCMU/8000</sdp></profile>
<profile name="NoSdp"></profile>
</profiles>
<user-agents>
<user-agent sip-id="Studio &lt;sip:studio@example.org&gt;" connected-to="sip:desk@example.org">
  <profile-ref name="Missing"/><profile-ref name="Mono"/><profile-ref name="Opus"/></profile-rec>
</user-agent>
<user-agent sip-id="Phone &lt;sip:phone@example.org&gt;"><profile-ref name="PCMU"/>
<profile-ref name="NoSdp"/></profile-rec></user-agent>
<user-agent sip-id=Second &lt;sip:2@example.org&gt;><profile-ref name="Opus"/></profile-rec>
</user-agent>
</user-agents>)";

// Imports the text and checks on the way that the returned count equals the number of stations in
// the vector, so the tests below need to look at the vector only.
std::vector<StationProfile> ReadXml(const std::string& text, int32_t locked = 0)
{
    std::vector<StationProfile> out;
    const int n = ImportProfilesXml(text.data(), text.size(), &out, locked);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
}

TEST(ProfilesXml, UserAgentsBecomeSipStations)
{
    const std::vector<StationProfile> s = ReadXml(kTwoProfiles, 1);
    // Three user agents give two stations, since one whose references all lead to unusable
    // profiles is left out and not added with defaults.
    ASSERT_EQ(2u, s.size());
    // The first reference that exists decides: "Mono", and "Opus" after it is skipped.
    EXPECT_STREQ("Studio ", s[0].name);
    // The sip-id is split at its escaped angle brackets: what stands before "&lt;" is the name,
    // trailing space included, and what stands between the brackets is the server.
    EXPECT_STREQ("sip:studio@example.org", s[0].server);
    EXPECT_STREQ("sip:desk@example.org", s[0].mount);
    EXPECT_STREQ("Default user", s[0].user);
    EXPECT_EQ(kProtocolSip, s[0].protocol);
    EXPECT_EQ(kCodecMp2, s[0].codec);
    // "Mono" has only an m= line with type 14, so this rate and the sample rate below are the MPA
    // defaults.
    EXPECT_EQ(64000, s[0].bitrate);
    EXPECT_EQ(48000, s[0].sampleRate);
    EXPECT_EQ(100u, s[0].jitterBuffer);
    EXPECT_EQ(255, s[0].reqCodec);
    EXPECT_EQ(1, s[0].locked);
    EXPECT_STREQ("a=proaudio:x\n", s[0].sdpAttributes);
    // "Phone" refers only to unusable profiles. "Second" has no quote before its name.
    EXPECT_STREQ("Second ", s[1].name);
    // This user agent has no connected-to attribute, which leaves the mount empty; nothing carries
    // over from the station before it.
    EXPECT_STREQ("", s[1].mount);
    EXPECT_EQ(kCodecOpusAudio, s[1].codec);
    EXPECT_EQ(2, s[1].channels);
    EXPECT_STREQ("a=ebuacip:jb 0\n", s[1].sdpAttributes);
}

TEST(ProfilesXml, LongTextsOfDownloadedDocuments)
{
    // The name and "connected-to" are cut at 255 bytes, never inside a UTF-8 character.
    const std::string two = "A" + std::string(253, 'n') + "\xc3\xa9z";  // "é" at bytes 254 and 255
    // The document ends without "</user-agents>" and has no "</profiles>" either; the reader must
    // not depend on them.
    const std::string doc = "<profiles><profile name=\"P\"><sdp>a=rtpmap:8 PCMA/8000</sdp>"
                            "</profile><user-agents><user-agent sip-id=\"" +
                            two + "&lt;sip:a@b&gt;\" connected-to=\"" + std::string(300, 'c') +
                            "\"><profile-ref name=\"P\"/></profile-rec></user-agent>";
    const std::vector<StationProfile> s = ReadXml(doc);
    ASSERT_EQ(1u, s.size());
    // The name has 254 one-byte characters before the "é". A plain cut at 255 would keep only the
    // first of its two bytes, so the whole character goes and 254 bytes remain.
    EXPECT_EQ("A" + std::string(253, 'n'), s[0].name);
    EXPECT_EQ(std::string(255, 'c'), s[0].mount);
}

TEST(ProfilesXml, AttributesAreCutOnlyAtALineEnd)
{
    // Each attribute line is stored as 10 + 89 characters and an LF, 100 in all, because its CRLF
    // becomes one LF. The four lines fit in the profile's 1023 characters, so it is the shorter
    // field of the station that cuts them.
    std::string sdp = "a=rtpmap:8 PCMA/8000\r\n";
    for (int i = 0; i < 4; ++i)
        sdp += "a=ebuacip:" + std::string(89, static_cast<char>('a' + i)) + "\r\n";  // 100 each
    const std::string doc = "<profiles><profile name=\"P\"><sdp>" + sdp +
                            "</sdp></profile><user-agents><user-agent sip-id=\"S&lt;sip:a@b&gt;\">"
                            "<profile-ref name=\"P\"/>";
    const std::vector<StationProfile> s = ReadXml(doc);
    ASSERT_EQ(1u, s.size());
    // Two whole lines remain. The third would end at 300, which the station's field cannot hold,
    // and half a line would be a broken SDP attribute.
    EXPECT_EQ(200u, std::strlen(s[0].sdpAttributes));
    EXPECT_EQ('\n', s[0].sdpAttributes[199]);
}

TEST(ProfilesXml, ManyUserAgentsAndProfiles)
{
    // Profile i has 1 + i % 2 channels in its rtpmap line. All user agents refer to "p999", the
    // last of the thousand, so each lookup has to get past the other 999 names.
    std::string doc = "<profiles>";
    for (int i = 0; i < 1000; ++i)
        doc += "<profile name=\"p" + std::to_string(i) + "\"><sdp>a=rtpmap:96 opus/48000/" +
               std::to_string(1 + i % 2) + "</sdp></profile>";
    // A second profile of the same name does not replace the first.
    doc += "<profile name=\"p999\"><sdp>a=rtpmap:8 PCMA/8000</sdp></profile><user-agents>";
    for (int i = 0; i < 5000; ++i)
        doc += "<user-agent sip-id=\"u" + std::to_string(i) +
               "&lt;sip:u@h&gt;\"><profile-ref name=\"p999\"/></profile-rec></user-agent>";
    const std::vector<StationProfile> s = ReadXml(doc);
    // The import stops at 4096 stations and keeps those that come first in the document: counted
    // from u0, the last one is u4095.
    ASSERT_EQ(4096u, s.size());
    EXPECT_STREQ("u4095", s.back().name);
    // Opus shows that the first "p999" was used; the duplicate behind it is PCMA.
    EXPECT_EQ(kCodecOpusAudio, s.back().codec);
}

TEST(ProfilesXml, BadInputGivesAClearResult)
{
    const std::string good = kTwoProfiles;
    EXPECT_EQ(0u, ReadXml("").size());
    // The cut starts at the first "<profile name=", so the profiles themselves are intact and only
    // the opening "<profiles>" is lost.
    EXPECT_EQ(0u, ReadXml(good.substr(good.find("<profile name="))).size());  // no "<profiles"
    std::string noAgents = good;
    // 13 is the length of "<user-agents>". The user agents stay in the text, but without their
    // list's opening marker none may be read.
    noAgents.replace(noAgents.find("<user-agents>"), 13, "<agents>");
    EXPECT_EQ(0u, ReadXml(noAgents).size());
    // Cut after every marker and anywhere else: never more stations, never a read past the end.
    for (size_t n = 0; n < good.size(); ++n) {
        // The copy holds only the first n bytes, and n is passed as the length, so each prefix
        // ends where the reader has to stop. The complete text gives 2 stations, which is the most
        // any prefix may give.
        const std::string cut = good.substr(0, n);
        std::vector<StationProfile> out;
        EXPECT_LE(ImportProfilesXml(cut.c_str(), n, &out, 0), 2);
    }
    // A name without its closing quote; "<sdp>" without "</sdp>".
    EXPECT_EQ(0u,
              ReadXml("<profiles><profile name=\"Open><sdp>a=rtpmap:8 PCMA/8000</sdp>"
                      "<user-agents><user-agent sip-id=\"S&lt;x&gt;\"><profile-ref "
                      "name=\"Open\"/>")
                  .size());
    // The SDP has no end marker, so the profile is unusable and the reference to "P" finds
    // nothing.
    EXPECT_EQ(0u,
              ReadXml("<profiles><profile name=\"P\"><sdp>a=rtpmap:8 PCMA/8000"
                      "<user-agents><user-agent sip-id=\"S&lt;x&gt;\"><profile-ref "
                      "name=\"P\"/>")
                  .size());
    // A user agent without "&gt;" or with an unquoted reference.
    EXPECT_EQ(0u,
              ReadXml("<profiles><profile name=\"P\"><sdp>a=rtpmap:8 PCMA/8000</sdp>"
                      "<user-agents><user-agent sip-id=\"S&lt;x\"><profile-ref name=\"P\"/>")
                  .size());
    // Quotes are required here although a profile's own name may do without them, as "Mono" does
    // above.
    EXPECT_EQ(0u,
              ReadXml("<profiles><profile name=\"P\"><sdp>a=rtpmap:8 PCMA/8000</sdp>"
                      "<user-agents><user-agent sip-id=\"S&lt;x&gt;\"><profile-ref name=P/>")
                  .size());
}

TEST(ProfilesXml, FixtureWithRealSdps)
{
    const std::string text = ReadText(std::string(SIGNALLING_TEST_DATA_DIR) + "/profiles.xml");
    // Separates a fixture that could not be read from a reader that finds no stations in it.
    ASSERT_FALSE(text.empty());
    const std::vector<StationProfile> s = ReadXml(text);
    ASSERT_EQ(4u, s.size());
    EXPECT_STREQ("Studio Nord ", s[0].name);
    EXPECT_EQ(kCodecOpusAudio, s[0].codec);
    EXPECT_EQ(2, s[0].channels);
    EXPECT_EQ(20, s[0].ptime);
    EXPECT_STREQ("a=ebuacip:version 0\na=ebuacip:jb 0\na=ebuacip:qosrec 46\n", s[0].sdpAttributes);
    EXPECT_EQ(kCodecMp2, s[1].codec);  // the first reference names no profile
    EXPECT_STREQ("sip:desk@sip.example.org", s[1].mount);
    EXPECT_EQ(kCodecG711A, s[2].codec);
    EXPECT_EQ(8000, s[2].sampleRate);
    EXPECT_EQ(kCodecL24, s[3].codec);
    // 48000 Hz * 2 channels * 24 bits, the same product as in the table's l24_stereo row.
    EXPECT_EQ(2304000, s[3].bitrate);
    // The literal is split after \x9c because the "b" that follows is a hex digit and would
    // otherwise be taken into the escape.
    EXPECT_STREQ("\xc3\x9c"
                 "bertragungswagen ",
                 s[3].name);
}

// The counterpart of ReadXml for filter lists: it parses and checks that the returned count and
// the size of the vector agree.
std::vector<PhonebookFilter> Filters(const std::string& text)
{
    std::vector<PhonebookFilter> out;
    const int n = ParseFilterList(text.data(), text.size(), &out);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
}

// Quoted and unquoted names are mixed. An unquoted name ends before "/>" or ">", so "South" must
// come out without the slash, and a filter without options is kept with an empty list.
TEST(FilterList, FiltersAndTheirOptions)
{
    const std::vector<PhonebookFilter> f =
        Filters("<filters><filter name=\"Region\"><option name=\"North\"/><option name=South/>"
                "</filter><filter name=Empty></filter><filter name=\"Kind\">"
                "<option name=\"Studio\"/></filter></filters>");
    ASSERT_EQ(3u, f.size());
    EXPECT_EQ("Region", f[0].name);
    EXPECT_EQ((std::vector<std::string>{"North", "South"}), f[0].options);
    EXPECT_EQ("Empty", f[1].name);
    EXPECT_TRUE(f[1].options.empty());
    EXPECT_EQ(std::vector<std::string>{"Studio"}, f[2].options);
}

// The text ends in the middle of an unquoted name. The end of the text closes it, and its final
// "z" must not be lost.
TEST(FilterList, KeepsTheTextsLastCharacter)
{
    const char text[] = "<filter name=\"A\"><option name=xyz";
    const std::vector<PhonebookFilter> f = Filters(text);
    ASSERT_EQ(1u, f.size());
    EXPECT_EQ(std::vector<std::string>{"xyz"}, f[0].options);
    EXPECT_STREQ("<filter name=\"A\"><option name=xyz", text);
}

TEST(FilterList, BadInput)
{
    EXPECT_TRUE(Filters("").empty());
    // An option belongs to the filter opened before it. With no filter yet there is nothing to add
    // it to, so it is dropped and creates no filter of its own.
    EXPECT_TRUE(Filters("<filters><option name=\"x\"/></filters>").empty());
    // An opening quote without a closing one makes the value run to the end of the text, unlike a
    // profile name in the same state, which makes its profile unusable.
    const std::vector<PhonebookFilter> open = Filters("<filter name=\"A\"><option name=\"x");
    ASSERT_EQ(1u, open.size());
    EXPECT_EQ(std::vector<std::string>{"x"}, open[0].options);
    std::string many;
    // None of the filters is closed, so each "<filter" has to end the one before it. All 10000 are
    // kept: the limit of 4096 stations has no counterpart at this size.
    for (int i = 0; i < 10000; ++i)
        many += "<filter name=\"f" + std::to_string(i) + "\"><option name=\"o\"/>";
    const std::vector<PhonebookFilter> f = Filters(many);
    ASSERT_EQ(10000u, f.size());
    EXPECT_EQ("f9999", f.back().name);
    std::vector<PhonebookFilter> out;
    // A null text counts as empty even with a length of 5, so the length alone must not lead to a
    // read.
    EXPECT_EQ(0, ParseFilterList(nullptr, 5, &out));
}

}  // namespace

}  // namespace profiles_xml_test
