// SDP of the SIP session: the media lines per codec, the session layouts and attribute lines, the
// readers of a peer's offer and answer with the payload choice and the format translation, and
// the peer's bad SDP handled within bounds.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>

#include "sipsession.h"
#include "sipsession_test_util.h"

namespace sipsession_sdp_test {

using sipsessiontest::Config;

namespace {

// Lets a unique_ptr give a parsed description back through the library's own release function,
// which also frees the lists inside it; a plain delete would not. The unique_ptr never calls this
// on null, so an empty SdpPtr is fine.
struct SdpFree {
    void operator()(sdp_message_t* m) const { sdp_message_free(m); }
};
using SdpPtr = std::unique_ptr<sdp_message_t, SdpFree>;

// The peer's SDP as the library hands it over: parsed, or null when it does not parse.
SdpPtr Parse(const std::string& text)
{
    // Two library steps with different duties on failure: when the init fails there is nothing to
    // release, when the parse fails there is.
    sdp_message_t* m = nullptr;
    if (sdp_message_init(&m) != 0)
        return nullptr;
    if (sdp_message_parse(m, text.c_str()) != 0) {
        // The init has already allocated the message and no SdpPtr holds it yet, so this early
        // return has to free it by hand or each refused text would leak one.
        sdp_message_free(m);
        return nullptr;
    }
    return SdpPtr(m);
}

// The session part shared by the peer's texts. It ends with a complete line, so media lines can be
// appended directly, and its c= address is the one RemoteMediaAddress must return when the media
// part brings none of its own.
const char kPeerSession[] =
    "v=0\r\no=peer 1 1 IN IP4 192.0.2.99\r\ns=-\r\nc=IN IP4 192.0.2.99\r\nt=0 0\r\n";

// Whatever is passed must consist of whole lines, each with its own CRLF, because nothing is
// inserted between the two parts. An empty string gives a valid description without any media.
std::string Peer(const std::string& media)
{
    return kPeerSession + media;
}

// The session id of the o= line is the processor clock: compared as "ID".
std::string Normalised(const char* sdp)
{
    // The user before the number is captured and put back, and only the first number goes: "o=-
    // 8123 0 IN" becomes "o=- ID 0 IN". The version behind it is still compared exactly. Without
    // this the whole-text comparisons would differ from run to run.
    return std::regex_replace(std::string(sdp), std::regex("(o=[^ ]+) [0-9]+ "), "$1 ID ");
}

// A session with its configuration: the station sends G.722, receives nothing announced, and
// writes 192.0.2.10 into its SDP.
class SdpTest : public testing::Test {
protected:
    // The address fields are set before the configuration is fetched and the session is created
    // last, so it starts from finished values. Tests go on changing the same configuration through
    // Cfg() afterwards, and read there what an offer or answer made of it.
    SdpTest()
    {
        c.server = "10.0.0.1";
        c.userAgent = "Test/1";
        c.local4 = "192.0.2.10";
        EngineConfig* cfg = c.Get();
        cfg->codec = kCodecG722;
        cfg->networkRate = 48000;
        cfg->bitrate = 64000;
        cfg->channels = 1;
        cfg->frameSize = 960;
        // -1 stands for no receive format yet. An offer built in this state has a single sendrecv
        // description even in layout 0, and a refused offer must leave the value at -1.
        cfg->rxCodec.store(-1);
        // The AAC config travels through this buffer in both directions: the media line test fills
        // it before building, and the low delay test reads from it what an offer put there. It
        // belongs to the fixture, not to the session.
        cfg->aacConfigText = aacText;
        s = std::make_unique<SipSession>(cfg);
    }
    EngineConfig* Cfg() { return &c.cfg; }
    // Besides returning the text, each call checks that the reported length is the real string
    // length. A failed build returns -1 with empty text, so it shows up here before any comparison
    // of lines.
    std::string Build(bool offer)
    {
        char out[4096];
        const int n = s->BuildSdp(out, sizeof(out), offer);
        EXPECT_EQ(static_cast<int>(std::strlen(out)), n);
        return Normalised(out);
    }
    // The media part of a built SDP (everything after "t=0 0").
    std::string Media(bool offer)
    {
        const std::string all = Build(offer);
        // The marker is 7 bytes long ("t=0 0" and CRLF), hence the offset behind it. If it is
        // missing the whole text comes back, so the failing comparison prints what was really
        // built.
        const size_t at = all.find("t=0 0\r\n");
        return at == std::string::npos ? all : all.substr(at + 7);
    }
    // Gives 0 when the offer is taken, otherwise the SIP status to refuse it with, 400 or 488. The
    // parsed message is freed on return, so everything the tests check afterwards has to be the
    // session's own copy. A text that does not parse reaches the reader as null.
    int Offer(const std::string& media)
    {
        SdpPtr sdp = Parse(Peer(media));
        return s->ReadOffer(sdp.get());
    }

    // Members are destroyed in reverse order, so the session goes first and the configuration and
    // the AAC buffer it points to outlive it. Moving the session above them would break that.
    Config c;
    char aacText[256] = {};
    std::unique_ptr<SipSession> s;
};

// ---- media lines

struct MediaCase {
    const char* name;
    int32_t codec;
    int32_t rate;
    int32_t bitrate;
    int32_t channels;
    // -1 means nothing was negotiated before. A dynamic format then takes its default number,
    // while a value such as 101 is reused in the m=, rtpmap and fmtp lines alike.
    int32_t presetType;  // sendPayloadType before the call
    int32_t clearMode;
    const char* lines;
    int32_t type;  // sendPayloadType after
};

// SdpTest is already a gtest fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base and make the class ambiguous.
class MediaLines : public SdpTest, public testing::WithParamInterface<MediaCase> {};

TEST_P(MediaLines, ByteExactWithPayloadType)
{
    const MediaCase& m = GetParam();
    // The AAC-LD row expects constantDuration=512 and the config for that frame length, so the
    // frame size has to be set before the lines are built. The other rows keep the fixture's 960.
    Cfg()->frameSize = m.codec == kCodecAacLd ? 512 : 960;
    // Only the AAC-ELD row expects this text back in its config. The other AAC rows expect
    // different configs, which shows that theirs do not come from this buffer.
    std::strcpy(aacText, "F8E85000");
    s->SetOption(kParamClearMode, m.clearMode);
    s->SetSendPayloadType(m.presetType);
    // The buffer starts with one character to prove that the media lines are appended and not
    // written over what is there. The returned length counts that character too.
    char out[4096] = "x";
    const int n = s->BuildSdpMedia(out, sizeof(out), m.rate, m.codec, m.bitrate, m.channels);
    EXPECT_EQ(std::string("x") + m.lines, out);
    EXPECT_EQ(static_cast<int>(std::strlen(out)), n);
    EXPECT_EQ(m.type, s->SendPayloadType());
}

// The payload type is what differs most between rows. L16 at 44.1 kHz has the static types 10
// (stereo) and 11 (mono), but at 48 kHz it needs the dynamic 97. G.722 runs at 16000 here and is
// still announced with 8000, the RTP clock the standard fixed for it. The last row has no
// description to write: the text stays as it was and the type falls from 9 to -1.
const MediaCase kMediaCases[] = {
    {"mp2_stereo_128k",
     kCodecMp2,
     48000,
     128000,
     2,
     -1,
     0,
     "m=audio 5004 RTP/AVP 14\r\na=rtpmap:14 MPA/90000\r\n"
     "a=fmtp:14 layer=2; samplerate=48000; bitrate=128000; mode=stereo\r\n",
     14},
    // The encoder tops mono out at 192 kbit/s and has no 80 kbit/s stereo: the SDP says what it
    // really sends.
    {"mp2_mono_256k_announces_192k",
     kCodecMp2,
     48000,
     256000,
     1,
     -1,
     0,
     "m=audio 5004 RTP/AVP 14\r\na=rtpmap:14 MPA/90000\r\n"
     "a=fmtp:14 layer=2; samplerate=48000; bitrate=192000; mode=single_channel\r\n",
     14},
    {"mp2_stereo_80k_announces_96k",
     kCodecMp2,
     48000,
     80000,
     2,
     -1,
     0,
     "m=audio 5004 RTP/AVP 14\r\na=rtpmap:14 MPA/90000\r\n"
     "a=fmtp:14 layer=2; samplerate=48000; bitrate=96000; mode=stereo\r\n",
     14},
    {"l16_44k_mono_pt11",
     kCodecL16,
     44100,
     0,
     1,
     -1,
     0,
     "m=audio 5004 RTP/AVP 11\r\na=rtpmap:11 L16/44100/1\r\n",
     11},
    {"l16_44k_stereo_pt10",
     kCodecL16,
     44100,
     0,
     2,
     -1,
     0,
     "m=audio 5004 RTP/AVP 10\r\na=rtpmap:10 L16/44100/2\r\n",
     10},
    {"l16_48k_pt97",
     kCodecL16,
     48000,
     0,
     2,
     -1,
     0,
     "m=audio 5004 RTP/AVP 97\r\na=rtpmap:97 L16/48000/2\r\n",
     97},
    {"l24_48k",
     kCodecL24,
     48000,
     0,
     2,
     -1,
     0,
     "m=audio 5004 RTP/AVP 97\r\na=rtpmap:97 L24/48000/2\r\n",
     97},
    // Rows with a fixed payload type keep it whatever was negotiated before.
    {"pcma_keeps_8",
     kCodecG711A,
     8000,
     64000,
     1,
     101,
     0,
     "m=audio 5004 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\n",
     8},
    {"pcmu",
     kCodecG711U,
     8000,
     64000,
     1,
     -1,
     0,
     "m=audio 5004 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n",
     0},
    {"g722",
     kCodecG722,
     16000,
     64000,
     1,
     -1,
     0,
     "m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\n",
     9},
    {"ulccs",
     kCodecUlccS,
     48000,
     96000,
     1,
     -1,
     0,
     "m=audio 5004 RTP/AVP 97\r\na=rtpmap:97 ULCCS/48000/1\r\na=fmtp:97 bitrate=96000\r\n",
     97},
    {"aac_ld_48k_mono_512",
     kCodecAacLd,
     48000,
     64000,
     1,
     -1,
     0,
     "m=audio 5004 RTP/AVP 97\r\nb=TIAS:64000\r\na=rtpmap:97 mpeg4-generic/48000/1\r\n"
     "a=fmtp:97 streamtype=5; profile-level-id=24; config=B98900; mode=AAC-hbr; "
     "sizeLength=13; indexLength=3; indexDeltaLength=3; constantDuration=512; bitrate=64000\r\n",
     97},
    {"aac_lc_48k_stereo_negotiated_type",
     kCodecAacLc,
     48000,
     128000,
     2,
     101,
     0,
     "m=audio 5004 RTP/AVP 101\r\nb=TIAS:128000\r\na=rtpmap:101 mpeg4-generic/48000/2\r\n"
     "a=fmtp:101 streamtype=5; profile-level-id=41; config=1190; mode=AAC-hbr; "
     "sizeLength=13; indexLength=3; indexDeltaLength=3; constantDuration=1024; "
     "bitrate=128000\r\n",
     101},
    {"aac_hev2_44k",
     kCodecAacHeV2,
     44100,
     48000,
     2,
     -1,
     0,
     "m=audio 5004 RTP/AVP 97\r\nb=TIAS:48000\r\na=rtpmap:97 mpeg4-generic/44100/2\r\n"
     "a=fmtp:97 streamtype=5; profile-level-id=44; config=EB8A0800; mode=AAC-hbr; "
     "sizeLength=13; indexLength=3; indexDeltaLength=3; constantDuration=2048; bitrate=48000\r\n",
     97},
    {"aac_eld_encoder_config",
     kCodecAacEld,
     48000,
     64000,
     1,
     -1,
     0,
     "m=audio 5004 RTP/AVP 97\r\nb=TIAS:64000\r\na=rtpmap:97 mpeg4-generic/48000/1\r\n"
     "a=fmtp:97 streamtype=5; profile-level-id=24; config=F8E85000;mode=AAC-hbr; "
     "sizeLength=13; indexLength=3;indexDeltaLength=3; constantDuration=480; bitrate=64000\r\n",
     97},
    {"opus_audio_stereo_ptime_20",
     kCodecOpusAudio,
     48000,
     128000,
     2,
     -1,
     0,
     "m=audio 5004 RTP/AVP 96\r\na=rtpmap:96 OPUS/48000/2\r\na=fmtp:96 cbr=0; useinbandfec=0; "
     "stereo=1; sprop-stereo=1; maxaveragebitrate=128000\r\na=ptime:20\r\n",
     96},
    {"opus_voice",
     kCodecOpusVoice,
     48000,
     32000,
     1,
     -1,
     0,
     "m=audio 5004 RTP/AVP 96\r\na=rtpmap:96 OPUS/48000/2\r\na=fmtp:96 cbr=0; useinbandfec=0; "
     "sprop-stereo=0; maxaveragebitrate=32000\r\na=ptime:20\r\n",
     96},
    {"clear_mode_any_codec",
     kCodecG722,
     16000,
     64000,
     1,
     -1,
     1,
     "m=audio 5004 RTP/AVP 96\r\na=rtpmap:96 clearmode/8000\r\n",
     96},
    {"no_description_for_follow_caller", kCodecFollowCaller, 48000, 64000, 1, 9, 0, "", -1},
};
// The row name becomes part of the test name, so it may hold only letters, digits and underscores
// and must be unique within its table. The same goes for the other tables below.
INSTANTIATE_TEST_SUITE_P(Table, MediaLines, testing::ValuesIn(kMediaCases), [](const auto& i) {
    return std::string(i.param.name);
});

// The two L16 lines take 25 bytes each. Behind "kept" the first would still fit into 40 bytes and
// the second would not, so this proves that the lines are added together or not at all.
TEST_F(SdpTest, MediaLinesThatDoNotFitLeaveTheTextAlone)
{
    char out[40] = "kept";
    EXPECT_EQ(-1, s->BuildSdpMedia(out, sizeof(out), 48000, kCodecL16, 0, 2));
    EXPECT_STREQ("kept", out);
}

// ---- whole descriptions

TEST_F(SdpTest, OfferFollowLayoutIsOneSendRecvDescription)
{
    // The dash after o= stands for a missing user. With no receive format set, the one description
    // covers both directions, hence sendrecv.
    EXPECT_EQ("v=0\r\no=- ID 0 IN IP4 192.0.2.10\r\ns=Test/1\r\nc=IN IP4 192.0.2.10\r\nt=0 0\r\n"
              "m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\na=sendrecv\r\n",
              Build(true));
}

TEST_F(SdpTest, ForceLayoutSeparatesSendAndReceive)
{
    // Layout 0 is the "Force format" layout. Once a receive format is known, the two directions
    // may use different codecs, so each gets its own m= line; the receive codec, rate and channels
    // below all end up in the second one.
    s->SetOption(kParamSdpLayout, 0);
    Cfg()->rxCodec.store(kCodecL16);
    Cfg()->rxRate.store(48000);
    Cfg()->rxChannels.store(2);
    EXPECT_EQ("m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\na=sendonly\r\n"
              "m=audio 5004 RTP/AVP 97\r\na=rtpmap:97 L16/48000/2\r\na=recvonly\r\n",
              Media(true));
    // The station sends G.722: the receive description's type is not what it sends with.
    EXPECT_EQ(9, s->SendPayloadType());
}

TEST_F(SdpTest, ForceLayoutWithoutReceiveFormatIsOneSendRecvDescription)
{
    // The receive codec is still -1 from the fixture, so there is nothing to describe separately
    // and layout 0 falls back to one description.
    s->SetOption(kParamSdpLayout, 0);
    EXPECT_EQ("m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\na=sendrecv\r\n", Media(true));
    EXPECT_EQ(9, s->SendPayloadType());
}

TEST_F(SdpTest, ExtraTextStandsBetweenTheDirections)
{
    // An attribute belongs to the last m= line before it. The extra text opens a video
    // description, so the a=sendonly that follows it applies to the video and the sendrecv before
    // it to the audio.
    c.cfg.sdpExtra = "m=video 5006 RTP/AVP 96\r\n";
    EXPECT_EQ("m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\na=sendrecv\r\n"
              "m=video 5006 RTP/AVP 96\r\na=sendonly\r\n",
              Media(true));
}

struct JitterLineCase {
    const char* name;
    // Two numbers in one word: the low 16 bits are the minimum, the high 16 bits the width of the
    // range. 180 * 65536 + 20 is written as "auto 20-200", and 100 has a width of zero and is
    // written as "fixed 100".
    uint32_t word;
    const char* attributes;  // the station's sdpAttributes, or null
    bool offer;
    const char* lines;  // after the media description
};

class AttributeLines : public SdpTest, public testing::WithParamInterface<JitterLineCase> {};

TEST_P(AttributeLines, DefaultsOrStationLines)
{
    const JitterLineCase& j = GetParam();
    Cfg()->nacipDefaults = 1;
    Cfg()->jitterBuffer = j.word;
    Cfg()->sdpAttributes = j.attributes;
    EXPECT_EQ(std::string("m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\na=sendrecv\r\n") +
                  j.lines,
              Media(j.offer));
}

// In the last row "b=AS:64", the empty line and the c= line go because they do not start with
// "a=", and the x-ctl line goes for its control character. x-two already ends in CRLF and gets no
// second one, while x-last has no line end at all and gets one. That row is an answer, so station
// lines go out there although the defaults do not.
const JitterLineCase kAttributeCases[] = {
    {"auto_range",
     180u * 65536 + 20,
     nullptr,
     true,
     "a=ebuacip:jb 0\r\na=ebuacip:jbdef 0 auto 20-200\r\n"},
    {"fixed", 100, nullptr, true, "a=ebuacip:jb 0\r\na=ebuacip:jbdef 0 fixed 100\r\n"},
    {"not_in_an_answer", 100, nullptr, false, ""},
    {"station_lines_suppress_defaults",
     100,
     "a=ebuacip:jbdef 0 fixed 40\n",
     true,
     "a=ebuacip:jbdef 0 fixed 40\r\n"},
    // Profile files are downloaded: only printable "a=" lines go out, each with CRLF.
    {"station_lines_filtered",
     100,
     "a=x-one:1\nb=AS:64\na=x-ctl:\x01\n\nc=IN IP4 6.6.6.6\r\na=x-two:2\r\na=x-last",
     false,
     "a=x-one:1\r\na=x-two:2\r\na=x-last\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         AttributeLines,
                         testing::ValuesIn(kAttributeCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SdpTest, OriginUserAndAddressType)
{
    // The fixture's session is IPv4 and has no user, so this test builds its own. 127 characters
    // is the longest user the o= line takes, and one more is tried below.
    Config c6;
    c6.server = "alice@10.0.0.1";
    c6.user = std::string(127, 'u');
    c6.local6 = "2001:db8::5";
    SipSession six(c6.Get());
    std::strcpy(six.localAddress, "2001:db8::5");
    char out[4096];
    ASSERT_GT(six.BuildSdp(out, sizeof(out), true), 0);
    EXPECT_NE(std::string::npos,
              Normalised(out).find("o=" + std::string(127, 'u') +
                                   " ID 0 IN IP6 2001:db8::5\r\ns=Orvacast/"));
    EXPECT_NE(std::string::npos, std::string(out).find("c=IN IP6 2001:db8::5\r\n"));
    // A user of 128 characters cannot stand in the line: "-" as without a user.
    std::memset(six.accounts[0].user, 'u', 128);
    // The memset fills places 0 to 127 and leaves no terminator, so it is set by hand; the
    // account's user field therefore has to hold at least 129 characters.
    six.accounts[0].user[128] = '\0';
    ASSERT_GT(six.BuildSdp(out, sizeof(out), true), 0);
    EXPECT_NE(std::string::npos, std::string(out).find("o=- "));
    // Without a user agent the session name is "-", never empty.
    six.userAgent[0] = '\0';
    ASSERT_GT(six.BuildSdp(out, sizeof(out), true), 0);
    EXPECT_NE(std::string::npos, std::string(out).find("\r\ns=-\r\n"));
}

TEST_F(SdpTest, DescriptionThatDoesNotFitIsEmpty)
{
    // The session lines need about 70 bytes plus the digits of the session id and fit; the media
    // part needs 58 more and does not. The finished head must be taken back too, so that a caller
    // who overlooks the -1 has no half description to send.
    char out[120];
    EXPECT_EQ(-1, s->BuildSdp(out, sizeof(out), true));
    EXPECT_STREQ("", out);
}

// ---- reading an offer

TEST_F(SdpTest, OfferOfPcmuAndPcmaIsAnsweredInPcmu)
{
    // The peer's order decides, so PCMU wins over PCMA. Both are static types and are recognised
    // without an rtpmap line. The station's own G.722 gives way in both directions, since no
    // layout is forced here.
    ASSERT_EQ(0, Offer("m=audio 6000 RTP/AVP 0 8\r\n"));
    EXPECT_EQ(kCodecG711U, Cfg()->codec);
    EXPECT_EQ(kCodecG711U, Cfg()->rxCodec.load());
    EXPECT_STREQ("192.0.2.99", s->RemoteMediaAddress());
    EXPECT_EQ(6000, s->RemoteMediaPort());
    EXPECT_EQ("m=audio 5004 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=sendrecv\r\n", Media(false));
    EXPECT_EQ(0, s->SendPayloadType());
}

TEST_F(SdpTest, OfferWithoutUsableFormatIsRefused)
{
    // Speex is not a format of the station: no answer in a format the peer never offered.
    EXPECT_EQ(488, Offer("m=audio 6000 RTP/AVP 96 3\r\na=rtpmap:96 speex/16000\r\n"));
    // A refused offer must leave no trace: the send codec is still the station's own and the
    // receive codec still unset, so a later call starts from the configured state.
    EXPECT_EQ(kCodecG722, Cfg()->codec);
    EXPECT_EQ(-1, Cfg()->rxCodec.load());
}

TEST_F(SdpTest, FollowCallerTakesItsDynamicTypeBothWays)
{
    ASSERT_EQ(0, Offer("m=audio 6000 RTP/AVP 98 9\r\na=rtpmap:98 L16/48000/2\r\n"));
    EXPECT_EQ(kCodecL16, Cfg()->codec);
    EXPECT_EQ(48000, Cfg()->networkRate);
    EXPECT_EQ(2, Cfg()->channels);
    // Nothing in the offer states a bitrate for L16, so it is worked out from the format: 48000
    // samples x 2 channels x 16 bits = 1536000.
    EXPECT_EQ(1536000, Cfg()->bitrate);
    EXPECT_EQ("m=audio 5004 RTP/AVP 98\r\na=rtpmap:98 L16/48000/2\r\na=sendrecv\r\n", Media(false));
    EXPECT_EQ(98, s->SendPayloadType());
}

// "Force format" to a one-description offer: one description of the offered format chosen, and
// the station sends its own with the offer's type for it when the offer lists it.
struct ForceCase {
    const char* name;
    int32_t ownCodec;
    const char* offer;
    const char* answer;
    // The number the station sends with, which may differ from the one in its answer. -1 means the
    // offer has no number for the station's own codec.
    int32_t sendType;
};

class ForceFormat : public SdpTest, public testing::WithParamInterface<ForceCase> {};

TEST_P(ForceFormat, OneDescriptionOfTheChosenFormat)
{
    const ForceCase& f = GetParam();
    // Layout and own codec have to be in place before the offer is read, because reading it looks
    // up the own codec in the peer's list. The codec must come out unchanged, whatever the answer
    // describes.
    s->SetOption(kParamSdpLayout, 0);
    Cfg()->codec = f.ownCodec;
    ASSERT_EQ(0, Offer(f.offer));
    EXPECT_EQ(f.ownCodec, Cfg()->codec);
    EXPECT_EQ(f.answer, Media(false));
    EXPECT_EQ(f.sendType, s->SendPayloadType());
}

// In each row the answer describes the first format offered. In the second row that is PCMU with
// type 0, but the station sends PCMA, which this offer maps to 110; so it sends with 110 and not
// with the usual static 8.
const ForceCase kForceCases[] = {
    {"own_format_listed",
     kCodecG722,
     "m=audio 6000 RTP/AVP 100 9\r\na=rtpmap:100 L16/48000/2\r\na=rtpmap:9 G722/8000\r\n",
     "m=audio 5004 RTP/AVP 100\r\na=rtpmap:100 L16/48000/2\r\na=sendrecv\r\n",
     9},
    {"own_format_dynamic",
     kCodecG711A,
     "m=audio 6000 RTP/AVP 0 110\r\na=rtpmap:110 PCMA/8000\r\n",
     "m=audio 5004 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=sendrecv\r\n",
     110},
    {"own_format_not_listed",
     kCodecG711A,
     "m=audio 6000 RTP/AVP 9\r\n",
     "m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\na=sendrecv\r\n",
     -1},
};
INSTANTIATE_TEST_SUITE_P(Table, ForceFormat, testing::ValuesIn(kForceCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Layout 1 answers in the own format; the AAC config it writes is the one it expects back.
TEST_F(SdpTest, OwnFormatLayoutKeepsTheWrittenConfig)
{
    // Here the offer's first format is G.722 and the station's own AAC-LC comes second, yet the
    // answer is in AAC-LC with the peer's number 96 for it.
    s->SetOption(kParamSdpLayout, 1);
    Cfg()->codec = kCodecAacLc;
    Cfg()->channels = 2;
    Cfg()->bitrate = 128000;
    ASSERT_EQ(0,
              Offer("m=audio 6000 RTP/AVP 9 96\r\na=rtpmap:96 mpeg4-generic/48000/2\r\n"
                    "a=fmtp:96 constantDuration=1024; config=1190\r\n"));
    // After reading, the types hold the placeholder -2 and no real number. The send type becomes
    // 96 only when the answer is built.
    EXPECT_EQ(-2, s->receivePayload.type);
    EXPECT_EQ(-2, s->SendPayloadType());
    // Building the answer changes the session, so it has to come before the two checks at the end:
    // it stores the config that was written and settles the send type.
    const std::string answer = Media(false);
    EXPECT_EQ(0u, answer.find("m=audio 5004 RTP/AVP 96\r\nb=TIAS:128000\r\n")) << answer;
    EXPECT_STREQ("1190", s->receivePayload.config);
    EXPECT_EQ(96, s->SendPayloadType());
}

TEST_F(SdpTest, AnswerMirrorsEveryOfferedDescription)
{
    // An SDP answer needs as many m= lines as the offer, in the same order, or the peer pairs them
    // wrongly. So the video is kept but declined with port 0, and each audio line gets the
    // opposite direction: the peer's sendonly is our recvonly.
    s->SetOption(kParamSdpLayout, 0);
    ASSERT_EQ(0,
              Offer("m=audio 6000 RTP/AVP 9\r\na=sendonly\r\n"
                    "m=video 6002 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
                    "m=audio 6000 RTP/AVP 9 0\r\na=recvonly\r\n"));
    EXPECT_EQ("m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\na=recvonly\r\n"
              "m=video 0 RTP/AVP 96\r\n"
              "m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\na=sendonly\r\n",
              Media(false));
    // An own offer afterwards is an offer again, not this answer.
    EXPECT_EQ("m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\na=sendrecv\r\n", Media(true));
}

// The last direction line seen in any description decides.
TEST_F(SdpTest, LastDirectionWins)
{
    // One pattern with two places for the directions, so the two halves of the test differ only in
    // the order of sendonly and recvonly.
    const char* media = "m=audio 6000 RTP/AVP 0\r\na=%s\r\nm=audio 6002 RTP/AVP 0\r\na=%s\r\n";
    char text[256];
    // The peer ends with recvonly: the station follows it in sending.
    std::snprintf(text, sizeof(text), media, "sendonly", "recvonly");
    ASSERT_EQ(0, Offer(text));
    EXPECT_EQ(kCodecG711U, Cfg()->codec);
    EXPECT_EQ(-1, Cfg()->rxCodec.load());
    // The peer ends with sendonly: only what it sends is chosen.
    Cfg()->codec = kCodecG722;
    // The first half left PCMU as the send codec. With G.722 set again, finding it unchanged after
    // this offer proves that only the receive side was chosen.
    std::snprintf(text, sizeof(text), media, "recvonly", "sendonly");
    ASSERT_EQ(0, Offer(text));
    EXPECT_EQ(kCodecG722, Cfg()->codec);
    EXPECT_EQ(0, s->receivePayload.type);
    // Each description is answered in its own mirrored direction: the station receives what the
    // peer sends.
    EXPECT_EQ("m=audio 5004 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\na=sendonly\r\n"
              "m=audio 5004 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=recvonly\r\n",
              Media(false));
}

TEST_F(SdpTest, OfferAttributesOfEveryDescriptionAreRead)
{
    // Type 97 is dynamic, and the first description does not say what it is; only the second has
    // the rtpmap, fmtp and ptime lines. Reading only the first would leave no usable format and
    // end in 488.
    ASSERT_EQ(
        0,
        Offer("m=audio 6000 RTP/AVP 97\r\nm=audio 6000 RTP/AVP 97\r\n"
              "a=rtpmap:97 opus/48000/2\r\na=fmtp:97 sprop-stereo=1; cbr=1\r\na=ptime:40\r\n"));
    EXPECT_EQ(kCodecOpusAudio, Cfg()->codec);
    EXPECT_EQ(2, Cfg()->channels);
    EXPECT_EQ(1, Cfg()->opusCbr);
    EXPECT_EQ(40, Cfg()->ptime);
}

struct JitterCase {
    const char* name;
    const char* attributes;
    // Packed as in the attribute lines: minimum in the low 16 bits, width of the range in the high
    // 16.
    uint32_t word;
};

class OfferJitter : public SdpTest, public testing::WithParamInterface<JitterCase> {};

TEST_P(OfferJitter, ProfileGivesTheWord)
{
    const JitterCase& j = GetParam();
    // A start value that no valid row produces. Rows whose line must be ignored expect to find
    // this 7 again.
    Cfg()->jitterBuffer = 7;
    ASSERT_EQ(0, Offer(std::string("m=audio 6000 RTP/AVP 9\r\n") + j.attributes));
    EXPECT_EQ(j.word, Cfg()->jitterBuffer);
}

// Of several profiles the lowest number counts: 2 with 60 beats 5 with 300. Numbers above 31 are
// treated as 31, so 40 still loses to 30 and the word is 90. A reversed range keeps its first
// number as the base with the positive difference as width, so 200-20 gives 180 and 200.
const JitterCase kJitterCases[] = {
    {"auto_range", "a=ebuacip:jbdef 0 auto 20-200\r\n", 180u * 65536 + 20},
    {"fixed", "a=ebuacip:jbdef 0 fixed 100\r\n", 100},
    {"proaudio_auto_reversed", "a=proaudio:jbdef 3 auto 200-20\r\n", 180u * 65536 + 200},
    {"auto_without_maximum_is_the_minimum", "a=ebuacip:jbdef 0 auto 50\r\n", 50},
    {"lowest_profile_decides", "a=ebuacip:jbdef 5 fixed 300\r\na=ebuacip:jbdef 2 fixed 60\r\n", 60},
    {"profile_above_31_counts_as_31", "a=ebuacip:jbdef 4000000000 fixed 10\r\n", 10},
    {"profile_31_loses_to_30",
     "a=ebuacip:jbdef 40 fixed 80\r\na=ebuacip:jbdef 30 fixed 90\r\n",
     90},
    {"negative_profile_ignored", "a=ebuacip:jbdef -1 fixed 80\r\n", 7},
    {"unknown_kind_ignored", "a=ebuacip:jbdef 0 adaptive 80\r\n", 7},
    {"out_of_range_ignored", "a=ebuacip:jbdef 0 auto 20-99999\r\n", 7},
    {"none", "a=ebuacip:plength 0 20\r\n", 7},
};
INSTANTIATE_TEST_SUITE_P(Table, OfferJitter, testing::ValuesIn(kJitterCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- AAC: which codec an "mpeg4-generic" payload is, sending and receiving

struct AacCase {
    const char* name;
    const char* fmtp;
    int32_t codec;
    int32_t frameSize;  // 0: unchanged (960)
};

class AacFormat : public SdpTest, public testing::WithParamInterface<AacCase> {};

TEST_P(AacFormat, CodecFromDurationOrObjectType)
{
    const AacCase& a = GetParam();
    ASSERT_EQ(0,
              Offer(std::string("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 mpeg4-generic/48000/2\r\n"
                                "a=fmtp:96 ") +
                    a.fmtp + "\r\n"));
    EXPECT_EQ(a.codec, Cfg()->codec);
    EXPECT_EQ(a.codec, Cfg()->rxCodec.load());
    // The fixture starts with 960. Only the low delay rows give a frame size of their own; for the
    // others the reader must not touch it.
    EXPECT_EQ(a.frameSize != 0 ? a.frameSize : 960, Cfg()->frameSize);
    EXPECT_EQ(96, s->SendPayloadType());
}

// A constantDuration comes before the object type: the config that gives HE by itself gives LC
// once the duration says 1024, and an LC config with 2048 gives HE. Without a duration the object
// type in the config decides, and for low delay also the frame length, 512 or 480. With neither,
// HE is assumed.
const AacCase kAacCases[] = {
    // ffmpeg and GStreamer leave constantDuration out.
    {"ffmpeg_lc_without_duration",
     "streamtype=5; profile-level-id=1; mode=AAC-hbr; config=119056E500",
     kCodecAacLc,
     0},
    {"he_from_object_type_5", "config=2B118800", kCodecAacHe, 0},
    {"hev2_from_object_type_29", "config=EB098800", kCodecAacHeV2, 0},
    {"ld_from_object_type_23_frame_512", "config=B98900", kCodecAacLd, 512},
    {"ld_from_object_type_23_frame_480", "config=B98D00", kCodecAacLd, 480},
    {"eld_from_escaped_object_type_39", "config=F8E85000", kCodecAacEld, 480},
    {"duration_1024", "constantDuration=1024; config=2B118800", kCodecAacLc, 0},
    {"duration_key_in_any_case", "CONSTANTDURATION=1024; Config=2B118800", kCodecAacLc, 0},
    {"duration_512", "constantDuration=512; config=B98900", kCodecAacLd, 512},
    {"duration_480_eld_config", "constantDuration=480; config=F8E85000", kCodecAacEld, 480},
    {"duration_2048", "constantDuration=2048; config=1190", kCodecAacHe, 0},
    {"no_config_at_all", "bitrate=64000", kCodecAacHe, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, AacFormat, testing::ValuesIn(kAacCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(SdpTest, AacHev2DurationOtherThanFrameSendsHev2ReceivesHe)
{
    // The duration 2048 by itself means HE, while the object type in this config says HE v2. The
    // two directions settle it differently, so the send and receive codecs differ although there
    // is only one payload. The bitrate from the fmtp line applies to both.
    ASSERT_EQ(0,
              Offer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 mpeg4-generic/48000/2\r\n"
                    "a=fmtp:96 constantDuration=2048; config=EB098800; bitrate=48000\r\n"));
    EXPECT_EQ(kCodecAacHeV2, Cfg()->codec);
    EXPECT_EQ(kCodecAacHe, Cfg()->rxCodec.load());
    EXPECT_EQ(48000, Cfg()->bitrate);
    EXPECT_EQ(48000, Cfg()->rxBitrate.load());
}

TEST_F(SdpTest, LowDelayConfigReachesTheEncoder)
{
    ASSERT_EQ(0,
              Offer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 mpeg4-generic/48000/1\r\n"
                    "a=fmtp:96 constantDuration=480; config=B98D00\r\n"));
    // The fixture's buffer starts empty, so this text can only have come from the offer.
    EXPECT_STREQ("B98D00", aacText);
}

TEST_F(SdpTest, DeviceTypesOfG722OnlyPartners)
{
    // With this device type the offered L16 is passed over and G.722 mono is used in both
    // directions, even though the offer does not list it.
    Cfg()->deviceType = 23;
    ASSERT_EQ(0, Offer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 L16/48000/2\r\n"));
    EXPECT_EQ(kCodecG722, Cfg()->codec);
    EXPECT_EQ(1, Cfg()->channels);
    EXPECT_EQ(kCodecG722, Cfg()->rxCodec.load());
    EXPECT_EQ(16000, Cfg()->rxRate.load());
}

TEST_F(SdpTest, MpegAudioRateAndChannelsFromItsParameters)
{
    // The 90000 in the rtpmap is the RTP clock of MPEG audio and says nothing about sampling. The
    // real rate has to come from samplerate= and the channel count from mode=, where joint_stereo
    // counts as two.
    ASSERT_EQ(0,
              Offer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 MPA/90000\r\n"
                    "a=fmtp:96 layer=2; samplerate=32000; bitrate=192000; mode=joint_stereo\r\n"));
    EXPECT_EQ(kCodecMp2, Cfg()->codec);
    EXPECT_EQ(32000, Cfg()->networkRate);
    EXPECT_EQ(2, Cfg()->channels);
    EXPECT_EQ(192000, Cfg()->bitrate);
    EXPECT_EQ(32000, Cfg()->rxRate.load());
}

TEST_F(SdpTest, ClearModeTakesTheOfferedClearmode)
{
    // Clear mode passes over the PCMA listed first and looks for the clearmode payload in any
    // letter case. Its number 102 is used for sending and in the answer, while the codec inside
    // stays the station's own.
    s->SetOption(kParamClearMode, 1);
    ASSERT_EQ(0, Offer("m=audio 6000 RTP/AVP 8 102\r\na=rtpmap:102 CLEARMODE/8000\r\n"));
    EXPECT_EQ(102, s->SendPayloadType());
    EXPECT_EQ(kCodecG722, Cfg()->rxCodec.load());  // the send format
    EXPECT_EQ(16000, Cfg()->rxRate.load());
    EXPECT_EQ("m=audio 5004 RTP/AVP 102\r\na=rtpmap:102 clearmode/8000\r\na=sendrecv\r\n",
              Media(false));
}

// ---- reading an answer

TEST_F(SdpTest, AnswerToUnspecifiedAddressSendsToTheProxy)
{
    SdpPtr sdp = Parse("v=0\r\no=peer 1 1 IN IP4 0.0.0.0\r\ns=-\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
                       "m=audio 7000 RTP/AVP 8\r\nm=video 7002 RTP/AVP 96\r\n");
    ASSERT_EQ(0, s->ReadAnswer(sdp.get()));
    EXPECT_STREQ("10.0.0.1", s->RemoteMediaAddress());
    EXPECT_EQ(7000, s->RemoteMediaPort());
    EXPECT_EQ(7002, Cfg()->remoteVideoPort);
    EXPECT_EQ(kCodecG711A, Cfg()->rxCodec.load());
    EXPECT_EQ(kCodecG722, Cfg()->codec);  // the send format stays the own one
}

TEST_F(SdpTest, AnswerWithoutUsableFormatIsTakenAsG722)
{
    // The same payload in an offer is refused with 488. In an answer it is accepted, and the
    // receive side is set to G.722 with its static type 9.
    SdpPtr sdp = Parse(Peer("m=audio 7000 RTP/AVP 96\r\na=rtpmap:96 speex/16000\r\n"));
    ASSERT_EQ(0, s->ReadAnswer(sdp.get()));
    EXPECT_EQ(9, s->receivePayload.type);
    EXPECT_EQ(kCodecG722, Cfg()->rxCodec.load());
    // The list of remote payloads ends at the first entry of type -1, so it holds no more than one
    // here.
    EXPECT_EQ(-1, s->remotePayloads[1].type);
}

TEST_F(SdpTest, AnswerReadsTheFirstDescriptionOnly)
{
    // Both descriptions use the number 96 for different formats. If the second were read as well,
    // L24 stereo would replace L16 mono.
    SdpPtr sdp = Parse(Peer("m=audio 7000 RTP/AVP 96\r\na=rtpmap:96 L16/48000/1\r\n"
                            "a=fmtp:96 sbr=1\r\nm=audio 7000 RTP/AVP 96\r\n"
                            "a=rtpmap:96 L24/48000/2\r\na=ptime:40\r\n"));
    // Set to a value other than the 40 in the second description, so that reading too far would
    // show.
    Cfg()->ptime = 20;
    ASSERT_EQ(0, s->ReadAnswer(sdp.get()));
    EXPECT_EQ(kCodecL16, Cfg()->rxCodec.load());
    EXPECT_EQ(1, Cfg()->rxChannels.load());
    EXPECT_EQ(20, Cfg()->ptime);
}

// ---- the peer's bad SDP

struct BadCase {
    const char* name;
    // Owned text, not a pointer: many rows join it from temporary strings, which are gone once the
    // row is built.
    std::string sdp;  // whole text
    int status;       // of ReadOffer; an SDP that does not parse reaches it as null
};

class BadOffer : public SdpTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadOffer, AnsweredWithinBounds)
{
    const BadCase& b = GetParam();
    SdpPtr sdp = Parse(b.sdp);
    EXPECT_EQ(b.status, s->ReadOffer(sdp.get()));
    // Counts the entries before the end mark and never looks past the array. The strict comparison
    // after the loop then demands that a mark exists, so a full list without one fails the test.
    int kept = 0;
    while (kept < kMaxRemotePayloads && s->remotePayloads[kept].type != -1)
        ++kept;
    EXPECT_LT(kept, kMaxRemotePayloads);
    for (int i = 0; i < kept; ++i) {
        const PayloadEntry& e = s->remotePayloads[i];
        EXPECT_TRUE(e.type >= 0 && e.type <= 127) << e.type;
        EXPECT_LT(std::strlen(e.encoding), sizeof(e.encoding));
        EXPECT_LT(std::strlen(e.config), sizeof(e.config));
        EXPECT_TRUE(e.channels >= 0 && e.channels <= 8) << e.channels;
    }
    // A usable description must still come out after a refused offer, so bad input cannot leave
    // the session in a state that breaks the next build.
    char out[4096];
    EXPECT_GT(s->BuildSdp(out, sizeof(out), false), 0);
}

std::string Repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// 400 is for a description with no usable audio line, port or address, or one that does not parse;
// 488 is for one that is readable but has no format to use. With formats 128, -1, abc, 300 and 0
// only the 0 survives, and PCMU is taken. Of twelve formats the usable 0 comes last, beyond the
// nine that are kept, so the result is 488. The 4096 character values are dropped, but the rtpmap
// still names AAC and the offer is taken.
const BadCase kBadCases[] = {
    {"no_media_line", Peer(""), 400},
    {"no_connection",
     "v=0\r\no=p 1 1 IN IP4 1.2.3.4\r\ns=-\r\nt=0 0\r\nm=audio 6000 RTP/AVP 0\r\n",
     400},
    {"media_without_formats", Peer("m=audio 6000 RTP/AVP\r\n"), 488},
    {"port_out_of_range", Peer("m=audio 99999 RTP/AVP 0\r\n"), 400},
    {"connection_address_with_controls",
     Peer("c=IN IP4 1.2.3.4\x01\x02\r\nm=audio 6000 RTP/AVP 0\r\n"),
     400},
    {"rtpmap_type_99999", Peer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:99999 L16/48000/2\r\n"), 488},
    {"rtpmap_without_slash", Peer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 L16\r\n"), 488},
    {"rtpmap_nine_channels", Peer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 L16/48000/9\r\n"), 488},
    {"rtpmap_huge_rate", Peer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 L16/99999999999/2\r\n"), 488},
    {"encoding_of_40",
     Peer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 " + std::string(40, 'L') + "/48000/2\r\n"),
     488},
    {"formats_out_of_range", Peer("m=audio 6000 RTP/AVP 128 -1 abc 300 0\r\n"), 0},
    {"twelve_formats",
     Peer("m=audio 6000 RTP/AVP 96 97 98 99 100 101 102 103 104 105 106 0\r\n"),
     488},
    {"thousand_attributes",
     Peer("m=audio 6000 RTP/AVP 96\r\n" + Repeat("a=x-junk:1\r\n", 1000) +
          "a=rtpmap:96 L16/48000/2\r\n"),
     0},
    // The parser refuses it; the caller then has no SDP.
    {"cr_inside_a_line", Peer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 L16/48\r000/2\r\n"), 400},
    {"lines_of_4k",
     Peer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 mpeg4-generic/48000/2\r\na=fmtp:96 config=" +
          std::string(4096, 'A') + "; constantDuration=" + std::string(4096, '1') + "\r\n" +
          "a=ebuacip:jbdef " + std::string(4096, '9') + "\r\n"),
     0},
    {"not_utf8",
     Peer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 \xff\xfe\xc3/48000/2\r\n"
          "a=fmtp:96 \x80\x81=\xff\r\n"),
     488},
    {"too_many_descriptions", Peer(Repeat("m=audio 6000 RTP/AVP 0\r\n", 9)), 488},
};
INSTANTIATE_TEST_SUITE_P(Table, BadOffer, testing::ValuesIn(kBadCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(SdpTest, AtMostNineFormatsAreKept)
{
    // The usable formats come tenth and eleventh: not kept.
    EXPECT_EQ(488, Offer("m=audio 6000 RTP/AVP 3 4 5 6 7 12 13 15 16 0 8\r\n"));
    // The ninth format lands at index 8 and the end mark at index 9, so the array needs one place
    // more than the formats it keeps.
    EXPECT_EQ(16, s->remotePayloads[8].type);
    EXPECT_EQ(-1, s->remotePayloads[9].type);
}

TEST_F(SdpTest, LongEncodingAndFmtpValuesAreStoredEmpty)
{
    // 31 characters are the longest value stored and 32 are one too many. A value that is too long
    // is dropped whole, because a shortened name or config could pass for a different one. The
    // sample rate from the same rtpmap line is still kept, but without an encoding name the
    // payload is not usable, hence 488.
    ASSERT_EQ(488,
              Offer("m=audio 6000 RTP/AVP 96\r\na=rtpmap:96 " + std::string(32, 'x') +
                    "/48000/2\r\na=fmtp:96 config=" + std::string(32, 'A') +
                    "; bitrate=" + std::string(31, '1') + "\r\n"));
    EXPECT_STREQ("", s->remotePayloads[0].encoding);
    EXPECT_EQ(48000, s->remotePayloads[0].sampleRate);
    EXPECT_STREQ("", s->remotePayloads[0].config);
    EXPECT_EQ(std::string(31, '1'), s->remotePayloads[0].bitrate);
}

}  // namespace

}  // namespace sipsession_sdp_test
