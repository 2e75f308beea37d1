// Playlist items for the envelope's tests: synthetic ones (a rate, a length in frames and level
// values, owned by the fixture; parts and peaks are malloc'ed, as the engine's are), and real
// WAV files written here and parsed by the engine as the editor probes them.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "publisher.h"
#include "tone.h"
#include "wavfile.h"

class TestItems {
public:
    explicit TestItems(int count = 1) : items_(size_t(count))
    {
        for (PlaylistItem& item : items_)
            ClearPlaylistItem(&item);
    }
    ~TestItems()
    {
        for (PlaylistItem& item : items_)
            FreePlaylistItem(&item);
    }
    TestItems(const TestItems&) = delete;
    TestItems& operator=(const TestItems&) = delete;

    PlaylistItem& operator[](int i) { return items_[size_t(i)]; }
    PlaylistItem* data() { return items_.data(); }
    int count() const { return int(items_.size()); }

    // Item i: rate, frames, channels, and peak values (one byte per value).
    void Set(int i, int rate, int frames, int channels, const std::vector<unsigned char>& peaks)
    {
        PlaylistItem& item = items_[size_t(i)];
        item.sampleRate = rate;
        item.totalFrames = frames;
        item.channels = channels;
        std::free(item.peaks);
        item.peaks = nullptr;
        item.peakBytes = int(peaks.size());
        if (!peaks.empty()) {
            item.peaks = static_cast<uint8_t*>(std::malloc(peaks.size()));
            std::memcpy(item.peaks, peaks.data(), peaks.size());
        }
    }
    // Part 0 of item i, in samples.
    void SetPart(int i, int start, int end)
    {
        PlaylistItem& item = items_[size_t(i)];
        std::free(item.parts);
        item.parts = static_cast<PlaylistPart*>(std::calloc(1, sizeof(PlaylistPart)));
        item.parts[0].start = start;
        item.parts[0].end = end;
        item.partCount = 1;
    }

private:
    std::vector<PlaylistItem> items_;
};

// The levl peaks of a file: one value per 256 frames and channel.
inline std::vector<unsigned char> FlatPeaks(int frames, int channels, unsigned char value)
{
    return std::vector<unsigned char>(size_t((frames + 255) / 256) * size_t(channels), value);
}

inline QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 10 s 48 kHz stereo tone.
inline QString MakeWav(const QTemporaryDir& dir, const char* name)
{
    std::vector<int16_t> samples(size_t(10 * 48000 * 2));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(double(i / 2) * 2 * M_PI * 440 / 48000));
    const QString path = dir.filePath(QLatin1String(name));
    EXPECT_TRUE(WriteWav16(path.toStdString(), samples, 48000, 2));
    return path;
}

// The item of path, parsed by the engine as the editor probes it.
struct Probed {
    explicit Probed(const QString& path)
    {
        ClearPlaylistItem(&item);
        SetPlaylistItemPath(&item, path.toUtf8().constData());
        RenderJob job;
        job.kind = kRenderParseOnly;
        job.items = &item;
        job.itemCount = 1;
        Publisher* handle = nullptr;
        PublishCreate(&handle, &job);
        PublishDestroy(&handle);
    }
    ~Probed() { FreePlaylistItem(&item); }
    Probed(const Probed&) = delete;
    Probed& operator=(const Probed&) = delete;
    PlaylistItem item;
};
