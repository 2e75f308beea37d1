// Test tones: generation as the capture device delivers them (int32, full scale 2^31) or as 16-bit
// PCM, and measurement of a tone's frequency and level per channel, for checking what came out of
// a codec, the engine or a peer (sox, ffmpeg and GStreamer write WAV files: ReadWav).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ToneSpec {
    double hz = 1000.0;
    double dbfs = -20.0;  // level of each channel relative to a full-scale sine
    int rate = 48000;     // [Hz]
    int channels = 2;
    std::vector<double> channelDbfs;  // per channel, when given (overrides dbfs)
    std::vector<double> channelHz;    // per channel, when given (overrides hz)
    double phase = 0.0;               // [rad] at the first sample
};

// Interleaved frames x channels samples. A level above 0 dBFS clips at full scale.
std::vector<int32_t> MakeToneInt32(const ToneSpec& spec, size_t frames);
std::vector<int16_t> MakeTone16(const ToneSpec& spec, size_t frames);

struct ToneMeasure {
    double hz = 0.0;       // 0 when no tone was found (silence, too short)
    double dbfs = -999.0;  // RMS relative to a full-scale sine; -999 for silence
    double rms = 0.0;      // linear, full scale 1.0
};

// Measures one channel of interleaved samples scaled to full scale 1.0. The frequency comes from
// zero crossings refined by the peak of a windowed single-frequency transform, within 0.1 Hz on
// a clean tone of a second or more; the level from the RMS of the whole window.
ToneMeasure
MeasureChannel(const double* samples, size_t frames, int channels, int channel, int rate);

// Every channel, for samples in the three usual forms.
std::vector<ToneMeasure> MeasureTone(const std::vector<double>& samples, int channels, int rate);
std::vector<ToneMeasure> MeasureTone(const std::vector<int32_t>& samples, int channels, int rate);
std::vector<ToneMeasure> MeasureTone(const std::vector<int16_t>& samples, int channels, int rate);

// Packed little-endian signed PCM of 16, 24 or 32 bits (what the test audio device played),
// scaled to full scale 1.0; a trailing partial sample is left out.
std::vector<double> PackedPcmToDouble(const std::vector<uint8_t>& bytes, int bits);

// A WAV file's samples, interleaved and scaled to full scale 1.0.
struct WavData {
    int rate = 0;
    int channels = 0;
    std::vector<double> samples;
    size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Reads 16-, 24- or 32-bit PCM or 32/64-bit float WAV (also WAVE_FORMAT_EXTENSIBLE), skipping
// chunks it does not know (LIST, fact, PEAK...). A data size of 0 or 0xFFFFFFFF (a writer that
// could not seek back, such as ffmpeg to a pipe) means "to the end of the file". Returns false
// with a message on anything else.
bool ReadWav(const std::string& path, WavData* wav, std::string* error);
bool ParseWav(const uint8_t* data, size_t length, WavData* wav, std::string* error);
// Writes interleaved 16-bit samples as a PCM WAV file (a peer's source). False when it cannot.
bool WriteWav16(const std::string& path,
                const std::vector<int16_t>& samples,
                int rate,
                int channels);
