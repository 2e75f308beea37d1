// G.711 and G.722 against independent implementations: sox's companders, ffmpeg's decoders and
// G.722 encoder, and libspandsp's G.722 as an oracle for the coder core. Signals are made here:
// a 1 kHz tone at -6 dBFS, a sine sweep and a speech sample from espeak-ng. Tones are measured by
// a sine fit (no alignment needed); other signals are aligned by cross-correlation.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "g711.h"
#include "g722.h"
#include "g7xx_signal.h"
#include "peer_runner.h"

#if HAVE_SPANDSP

namespace g7xx_interop_test {
// spandsp's headers use the C integer names without including them, and g722.h needs
// telephony.h first.
// clang-format off
extern "C" {
#include <stdint.h>
#include <spandsp/telephony.h>
#include <spandsp/g722.h>
}
// clang-format on
#endif

namespace {

constexpr int32_t kFrame = 960;

// Runs one tool to completion (bounded); false with its log on failure or when it is missing.
bool RunTool(const ScratchDir& t, const std::vector<std::string>& argv, std::string* why)
{
    PeerRunner tool(argv[0], t.File(argv[0] + ".log"));
    if (!tool.Start(argv)) {
        *why = tool.error;
        return false;
    }
    if (!tool.WaitForExit(60000)) {
        *why = tool.error;
        return false;
    }
    const int status = tool.exitStatus();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = argv[0] + " failed:\n" + tool.Log();
        return false;
    }
    return true;
}

template <typename T> bool WriteFile(const std::string& path, const std::vector<T>& v)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(v.data()),
            static_cast<std::streamsize>(v.size() * sizeof(T)));
    return static_cast<bool>(f);
}

template <typename T> std::vector<T> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<T> v(bytes.size() / sizeof(T));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(T));
    return v;
}

std::vector<double> ToDouble(const std::vector<int16_t>& v)
{
    return std::vector<double>(v.begin(), v.end());
}

// Ffmpeg decoding a raw stream to 16-bit PCM.
std::vector<int16_t> FfmpegDecode(const ScratchDir& t,
                                  const std::vector<uint8_t>& bytes,
                                  const std::string& format,
                                  int rate,
                                  std::string* why)
{
    const std::string in = t.File("in." + format), out = t.File("out_" + format + ".raw");
    if (!WriteFile(in, bytes)) {
        *why = "cannot write " + in;
        return {};
    }
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", format};
    if (format != "g722")
        argv.insert(argv.end(), {"-ar", std::to_string(rate), "-ac", "1"});
    argv.insert(argv.end(), {"-i", in, "-f", "s16le", "-acodec", "pcm_s16le", out});
    if (!RunTool(t, argv, why))
        return {};
    return ReadFile<int16_t>(out);
}

// The test signals at 48 kHz in the engine format.
struct Signal {
    std::string name;
    std::vector<int32_t> samples;
};

std::vector<Signal> MakeSignals(const ScratchDir& t, std::string* why)
{
    std::vector<Signal> out;
    out.push_back({"tone_1khz_-6dbfs", g7xx::Sine48k(1000.0, -6.0, 100 * kFrame)});
    out.push_back({"sweep_50_7500hz", g7xx::Sweep48k(50.0, 7500.0, -6.0, 150 * kFrame)});
    // Speech: espeak-ng at its own rate, brought to 48 kHz and -3 dBFS peak by sox.
    const std::string wav = t.File("speech.wav"), raw = t.File("speech48.raw");
    if (!RunTool(t,
                 {"espeak-ng",
                  "-w",
                  wav,
                  "Testing the studio line. The quick brown fox jumps over the lazy dog, twice."},
                 why) ||
        !RunTool(t,
                 {"sox",
                  "-D",
                  wav,
                  "-r",
                  "48000",
                  "-c",
                  "1",
                  "-b",
                  "16",
                  "-e",
                  "signed-integer",
                  "-L",
                  "-t",
                  "raw",
                  raw,
                  "norm",
                  "-3"},
                 why))
        return {};
    const std::vector<int16_t> speech = ReadFile<int16_t>(raw);
    if (speech.size() < 48000) {
        *why = "espeak-ng gave less than a second of speech";
        return {};
    }
    Signal s{"speech", {}};
    for (int16_t v : speech)
        s.samples.push_back(v * 65536);
    s.samples.resize(s.samples.size() / kFrame * kFrame);
    out.push_back(s);
    return out;
}

// ---- G.711 ----------------------------------------------------------------------------------

TEST(G711Interop, ExpansionOfEveryCodeMatchesSox)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    std::vector<uint8_t> codes(256);
    for (int c = 0; c < 256; ++c)
        codes[c] = static_cast<uint8_t>(c);
    ASSERT_TRUE(WriteFile(t.File("codes.raw"), codes));
    for (const char* type : {"al", "ul"}) {
        std::string why;
        const std::string out = t.File(std::string(type) + ".s16");
        ASSERT_TRUE(RunTool(t,
                            {"sox",
                             "-D",
                             "-t",
                             type,
                             "-r",
                             "8000",
                             "-c",
                             "1",
                             t.File("codes.raw"),
                             "-t",
                             "raw",
                             "-e",
                             "signed-integer",
                             "-b",
                             "16",
                             "-L",
                             out},
                            &why))
            << why;
        const std::vector<int16_t> sox = ReadFile<int16_t>(out);
        ASSERT_EQ(256u, sox.size());
        for (int c = 0; c < 256; ++c) {
            const auto code = static_cast<uint8_t>(c);
            EXPECT_EQ(sox[c], type[0] == 'a' ? G711ALawToLinear(code) : G711ULawToLinear(code))
                << type << " code " << c;
        }
    }
}

// The compander alone on every 16-bit value. sox first rounds its input to the law's word (13
// bits for A-law, 14 for u-law), where G.711 works on the upper bits of the value (as its software
// tools do); off that grid sox's code is ours for the value rounded to it. On the grid the
// companders themselves are compared: A-law agrees everywhere; for u-law sox takes the two's
// complement of a negative value where G.711 takes the ones' complement, a magnitude one step
// larger, so the codes differ only where that step crosses a decision level, and by one code.
TEST(G711Interop, CompandingAFullRampMatchesSox)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    std::vector<int16_t> ramp(65536);
    for (int i = 0; i < 65536; ++i)
        ramp[i] = static_cast<int16_t>(i - 32768);
    ASSERT_TRUE(WriteFile(t.File("ramp.raw"), ramp));
    std::vector<uint8_t> sox[2];
    for (int law = 0; law < 2; ++law) {
        std::string why;
        const std::string out = t.File(law == 0 ? "ramp.al" : "ramp.ul");
        ASSERT_TRUE(RunTool(t,
                            {"sox",
                             "-D",
                             "-t",
                             "raw",
                             "-r",
                             "8000",
                             "-c",
                             "1",
                             "-e",
                             "signed-integer",
                             "-b",
                             "16",
                             "-L",
                             t.File("ramp.raw"),
                             "-t",
                             law == 0 ? "al" : "ul",
                             out},
                            &why))
            << why;
        sox[law] = ReadFile<uint8_t>(out);
        ASSERT_EQ(65536u, sox[law].size());
    }
    auto clamp16 = [](int32_t v) { return std::max(-32768, std::min(32767, v)); };
    int differences = 0;
    std::string listed;
    for (int i = 0; i < 65536; ++i) {
        const int32_t x = ramp[i];
        // A-law: the 13-bit grid is every 8th value; sox rounds to it.
        if (x % 8 == 0) {
            ASSERT_EQ(sox[0][i], G711LinearToALaw(x)) << "A-law of " << x;
        }
        ASSERT_EQ(sox[0][i], G711LinearToALaw(clamp16(x + 4))) << "A-law, rounded, of " << x;

        // u-law: the 14-bit grid is every 4th value. sox's rounding of -1 and -2 gives a
        // positive zero (0xFF) where G.711 keeps the sign (0x7F).
        if (x == -1 || x == -2) {
            EXPECT_EQ(0xFF, sox[1][i]);
            EXPECT_EQ(0x7F, G711LinearToULaw(x));
            continue;
        }
        ASSERT_EQ(sox[1][i], G711LinearToULaw(clamp16(x >= 0 ? x + 2 : x - 2)))
            << "u-law, rounded, of " << x;
        if (x % 4 != 0)
            continue;
        const uint8_t ours = G711LinearToULaw(x);
        if (sox[1][i] == ours)
            continue;
        ++differences;
        if (differences <= 6)
            listed += " " + std::to_string(x) + ":" + std::to_string(ours) + "/" +
                      std::to_string(sox[1][i]);
        ASSERT_LT(x, 0) << "only negative values may differ";
        EXPECT_EQ(sox[1][i], G711LinearToULaw(x - 4)) << "sox's code is the next step's, at " << x;
        EXPECT_EQ(1, std::abs((ours & 0x7F) - (sox[1][i] & 0x7F))) << "one code apart at " << x;
    }
    // At most one per decision level of the negative half.
    EXPECT_GT(differences, 0);
    EXPECT_LE(differences, 128);
    std::printf("u-law codes on the 14-bit grid that differ from sox (value:ours/sox): %d:%s\n",
                differences,
                listed.c_str());
}

TEST(G711Interop, FfmpegDecodesOurStreams)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    std::string why;
    const std::vector<Signal> signals = MakeSignals(t, &why);
    ASSERT_FALSE(signals.empty()) << why;
    for (int32_t law : {kG711ALaw, kG711ULaw}) {
        for (const Signal& s : signals) {
            SCOPED_TRACE(s.name + (law == kG711ALaw ? " A-law" : " u-law"));
            DecimatorState enc;
            G711ResetEncoder(&enc);
            std::vector<uint8_t> bytes(s.samples.size() / 6);
            ASSERT_EQ(static_cast<int32_t>(bytes.size()),
                      G711Encode(law,
                                 s.samples.data(),
                                 static_cast<int32_t>(s.samples.size()),
                                 bytes.data(),
                                 &enc));
            const std::vector<int16_t> ff =
                FfmpegDecode(t, bytes, law == kG711ALaw ? "alaw" : "mulaw", 8000, &why);
            ASSERT_EQ(bytes.size(), ff.size()) << why;
            // Our decoder and ffmpeg's expand alike.
            std::vector<int32_t> ours(bytes.size());
            G711Decode(ours.data(), static_cast<int32_t>(bytes.size()), bytes.data(), law);
            for (size_t i = 0; i < ff.size(); ++i)
                ASSERT_EQ(ff[i] * 65536, ours[i]) << i;

            const std::vector<double> got = ToDouble(ff);
            if (s.name.rfind("tone", 0) == 0) {
                // The decimator passes 1 kHz at +0.39 dB.
                const g7xx::SineFitResult fit =
                    g7xx::FitSine(got.data() + 800, got.size() - 800, 8000.0, 1000.0);
                EXPECT_NEAR(1000.0, fit.hz, 2.0);
                EXPECT_NEAR(-6.0 + 0.39, fit.dbfs, 0.3);
                EXPECT_GE(fit.sinadDb, 33.0);
            } else {
                // Against the decimator's own output: what the compander had to code.
                DecimatorState d;
                G711ResetEncoder(&d);
                std::vector<double> ref;
                for (size_t i = 0; i + 6 <= s.samples.size(); i += 6)
                    ref.push_back(DecimatorPush(&d, s.samples.data() + i, 6) >> 15);
                const size_t lag = g7xx::BestLag(ref, got, 32);
                EXPECT_EQ(0u, lag);
                EXPECT_GE(g7xx::SnrDb(ref, got, lag, 100), 30.0);
            }
        }
    }
}

// ---- G.722 ----------------------------------------------------------------------------------

std::vector<int16_t> FrontEnd(const std::vector<int32_t>& in)
{
    G722Encoder e;
    G722ResetEncoder(&e);
    std::vector<int16_t> pcm(in.size() / 3);
    G722Decimate(&e.decimator, in.data(), static_cast<int32_t>(in.size()), pcm.data());
    return pcm;
}

std::vector<uint8_t> CoreEncode(const std::vector<int16_t>& pcm)
{
    G722CoderState s;
    G722ResetCoder(&s);
    std::vector<uint8_t> bytes(pcm.size() / 2);
    G722EncodePcm(&s, pcm.data(), static_cast<int32_t>(pcm.size()), bytes.data());
    return bytes;
}

std::vector<int16_t> CoreDecode(const std::vector<uint8_t>& bytes)
{
    G722CoderState s;
    G722ResetCoder(&s);
    std::vector<int16_t> pcm(2 * bytes.size());
    G722DecodePcm(&s, bytes.data(), static_cast<int32_t>(bytes.size()), pcm.data());
    return pcm;
}

double SnrAligned(const std::vector<double>& ref, const std::vector<double>& got)
{
    return g7xx::SnrDb(ref, got, g7xx::BestLag(ref, got, 64), 200);
}

double LevelDb(const std::vector<double>& x)
{
    return g7xx::RmsDb16(x.data() + 200, x.size() - 200);
}

TEST(G722Interop, CrossDecodingWithFfmpeg)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    std::string why;
    const std::vector<Signal> signals = MakeSignals(t, &why);
    ASSERT_FALSE(signals.empty()) << why;
    for (const Signal& s : signals) {
        SCOPED_TRACE(s.name);
        // (a) Both encoders code our front end's 16 kHz output; ffmpeg decodes both streams.
        const std::vector<int16_t> pcm = FrontEnd(s.samples);
        ASSERT_TRUE(WriteFile(t.File("pcm16k.raw"), pcm));
        ASSERT_TRUE(RunTool(t,
                            {"ffmpeg",
                             "-nostdin",
                             "-v",
                             "error",
                             "-y",
                             "-f",
                             "s16le",
                             "-ar",
                             "16000",
                             "-ac",
                             "1",
                             "-i",
                             t.File("pcm16k.raw"),
                             "-c:a",
                             "g722",
                             "-f",
                             "g722",
                             t.File("ff.g722")},
                            &why))
            << why;
        const std::vector<uint8_t> theirBytes = ReadFile<uint8_t>(t.File("ff.g722"));
        const std::vector<uint8_t> ourBytes = CoreEncode(pcm);
        ASSERT_EQ(ourBytes.size(), theirBytes.size());
        const std::vector<int16_t> ffOfOurs = FfmpegDecode(t, ourBytes, "g722", 16000, &why);
        ASSERT_EQ(pcm.size(), ffOfOurs.size()) << why;
        const std::vector<int16_t> ffOfTheirs = FfmpegDecode(t, theirBytes, "g722", 16000, &why);
        ASSERT_EQ(pcm.size(), ffOfTheirs.size()) << why;
        const std::vector<double> ref = ToDouble(pcm);
        const double snrOurs = SnrAligned(ref, ToDouble(ffOfOurs));
        const double snrTheirs = SnrAligned(ref, ToDouble(ffOfTheirs));
        EXPECT_NEAR(snrOurs, snrTheirs, 0.5);
        EXPECT_NEAR(LevelDb(ToDouble(ffOfOurs)), LevelDb(ToDouble(ffOfTheirs)), 0.1);
        std::printf("%s: SNR ours %.2f dB, ffmpeg's %.2f dB\n", s.name.c_str(), snrOurs, snrTheirs);

        // (b) ffmpeg's stream through our decoder, against ffmpeg's decoding of it.
        const std::vector<double> oursOfTheirs = ToDouble(CoreDecode(theirBytes));
        const std::vector<double> ffRef = ToDouble(ffOfTheirs);
        EXPECT_GE(g7xx::SnrDb(ffRef, oursOfTheirs, 0, 0), 45.0);
        EXPECT_NEAR(LevelDb(ffRef), LevelDb(oursOfTheirs), 0.1);

        // The engine's decoder widens the same samples by 16 bits.
        G722Decoder d;
        G722ResetDecoder(&d);
        std::vector<int32_t> wide(2 * theirBytes.size());
        G722Decode(wide.data(), static_cast<int32_t>(theirBytes.size()), theirBytes.data(), &d);
        for (size_t i = 0; i < wide.size(); ++i)
            ASSERT_EQ(oursOfTheirs[i] * 65536, wide[i]) << i;
    }
}

// (c) The whole path from 48 kHz: the stream's level is the standard one in ffmpeg's decoder.
TEST(G722Interop, ToneFromTheEngineKeepsItsLevelInFfmpeg)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    const std::vector<int32_t> in = g7xx::Sine48k(1000.0, -6.0, 100 * kFrame);
    G722Encoder e;
    G722ResetEncoder(&e);
    std::vector<uint8_t> bytes(in.size() / 6);
    ASSERT_EQ(static_cast<int32_t>(bytes.size()),
              G722Encode(in.data(), static_cast<int32_t>(in.size()), bytes.data(), &e));
    std::string why;
    const std::vector<int16_t> ff = FfmpegDecode(t, bytes, "g722", 16000, &why);
    ASSERT_EQ(2 * bytes.size(), ff.size()) << why;
    const std::vector<double> x = ToDouble(ff);
    const g7xx::SineFitResult fit =
        g7xx::FitSine(x.data() + 1600, x.size() - 1600, 16000.0, 1000.0);
    EXPECT_NEAR(1000.0, fit.hz, 2.0);
    EXPECT_NEAR(-6.0, fit.dbfs, 0.6);

    G722Decoder d;
    G722ResetDecoder(&d);
    std::vector<int32_t> own(2 * bytes.size());
    G722Decode(own.data(), static_cast<int32_t>(bytes.size()), bytes.data(), &d);
    const std::vector<double> y = g7xx::EngineTo16(own.data(), own.size());
    const g7xx::SineFitResult ownFit =
        g7xx::FitSine(y.data() + 1600, y.size() - 1600, 16000.0, 1000.0);
    EXPECT_NEAR(-6.0, ownFit.dbfs, 0.6);
    EXPECT_NEAR(fit.dbfs, ownFit.dbfs, 0.05);
    EXPECT_GE(ownFit.sinadDb, 44.7);  // regression floor: measured 47.7 dB less 3 dB
    std::printf("ffmpeg: %.3f Hz %.3f dBFS; own: %.3f dBFS, SINAD %.2f dB\n",
                fit.hz,
                fit.dbfs,
                ownFit.dbfs,
                ownFit.sinadDb);
}

// libspandsp's G.722 as an oracle for the core: same codes, same decoded samples.
TEST(G722Interop, SpandspAgreesOnCodesAndSamples)
{
#if HAVE_SPANDSP
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    std::string why;
    const std::vector<Signal> signals = MakeSignals(t, &why);
    ASSERT_FALSE(signals.empty()) << why;
    for (const Signal& s : signals) {
        SCOPED_TRACE(s.name);
        const std::vector<int16_t> pcm = FrontEnd(s.samples);
        const std::vector<uint8_t> ours = CoreEncode(pcm);
        std::vector<uint8_t> theirs(ours.size());
        g722_encode_state_t* enc = g722_encode_init(nullptr, 64000, 0);
        ASSERT_NE(nullptr, enc);
        const int n = g722_encode(enc, theirs.data(), pcm.data(), static_cast<int>(pcm.size()));
        g722_encode_free(enc);
        ASSERT_EQ(static_cast<int>(ours.size()), n);
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(theirs[i], ours[i]) << "byte " << i;

        const std::vector<int16_t> decoded = CoreDecode(ours);
        std::vector<int16_t> theirDecoded(decoded.size());
        g722_decode_state_t* dec = g722_decode_init(nullptr, 64000, 0);
        ASSERT_NE(nullptr, dec);
        const int m =
            g722_decode(dec, theirDecoded.data(), ours.data(), static_cast<int>(ours.size()));
        g722_decode_free(dec);
        ASSERT_EQ(static_cast<int>(decoded.size()), m);
        for (size_t i = 0; i < decoded.size(); ++i)
            ASSERT_EQ(theirDecoded[i], decoded[i]) << "sample " << i;
    }
#else
    FAIL() << "built without libspandsp: install libspandsp-dev (scripts/install-deps.sh) and "
              "configure again";
#endif
}

}  // namespace

}  // namespace g7xx_interop_test
