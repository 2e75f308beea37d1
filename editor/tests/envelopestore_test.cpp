// Storing the selection into real files: a WAV written here and parsed by the engine (which
// appends its levl chunk on the first parse), dragged on with QTest and kicked; the playlist
// file for a playlist. The audio never changes, a load writes nothing, a drag writes once when
// it ends, kicks once they settle, and a failure is logged with the file instead of stopping.
#include <cmath>
#include <gtest/gtest.h>

#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "envelope.h"
#include "envelopestore.h"
#include "playlistfile.h"
#include "publisher.h"
#include "tone.h"
#include "wavfile.h"

namespace envelopestore_test {

constexpr int kRate = 48000;
constexpr int kM = Envelope::kMargin;

// The envelope on item, wired to a store as the editor wires them.
struct Wired {
    explicit Wired(PlaylistItem* item, int count = 1, PlaylistFile* playlist = nullptr)
    {
        env.resize(500 + 2 * kM, 112);
        QObject::connect(&env, &Envelope::NewLength, &store, [this](qint64 ms) {
            if (ms >= 0)
                store.Changed(env.Dragging());
        });
        QObject::connect(&env, &Envelope::DragFinished, &store, &EnvelopeStore::DragEnded);
        env.SetItems(item, count, 0);
        store.SetTarget(item, count, playlist);
    }
    Envelope env;
    EnvelopeStore store;
    QSignalSpy stored{&store, &EnvelopeStore::Stored};
};

std::vector<QString>* messages = nullptr;
void Collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (messages)
        messages->push_back(text);
}

TEST(EnvelopeStore, LoadWritesNothingDragWritesOnceAudioStays)
{
    QTemporaryDir dir;
    const QString path = MakeWav(dir, "take.wav");
    std::string error;
    WavData before;
    ASSERT_TRUE(ReadWav(path.toStdString(), &before, &error)) << error;
    {
        Probed first(path);
    }  // appends the levl chunk
    const QByteArray loaded = Bytes(path);

    Probed probed(path);
    ASSERT_EQ(probed.item.totalFrames, 10 * kRate);
    ASSERT_GT(probed.item.peakBytes, 0);
    Wired w(&probed.item);
    EXPECT_TRUE(w.store.Flush());  // nothing pending: nothing written
    EXPECT_EQ(w.store.Stores(), 0);
    EXPECT_EQ(Bytes(path), loaded) << "a load leaves the file byte-identical";

    QTest::mousePress(&w.env, Qt::LeftButton, Qt::NoModifier, QPoint(kM + 100, 50));
    for (int x = kM + 104; x <= kM + 256; x += 6) {
        QMouseEvent move(
            QEvent::MouseMove, QPointF(x, 50), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w.env, &move);
    }
    EXPECT_TRUE(w.store.Pending());
    EXPECT_EQ(Bytes(path), loaded) << "nothing written while the drag goes on";
    QTest::mouseRelease(&w.env, Qt::LeftButton, Qt::NoModifier, QPoint(kM + 254, 50));
    EXPECT_EQ(w.store.Stores(), 1);
    EXPECT_EQ(w.stored.count(), 1);
    EXPECT_EQ(w.stored.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(w.store.Pending());

    Probed again(path);
    ASSERT_GE(again.item.partCount, 1);
    EXPECT_EQ(again.item.parts[0].start, 100 * 960);
    EXPECT_EQ(again.item.parts[0].end, 254 * 960);
    WavData after;
    ASSERT_TRUE(ReadWav(path.toStdString(), &after, &error)) << error;
    EXPECT_EQ(after.samples, before.samples);
}

TEST(EnvelopeStore, KicksAreWrittenOnceTheySettle)
{
    QTemporaryDir dir;
    const QString path = MakeWav(dir, "kick.wav");
    Probed probed(path);
    Wired w(&probed.item);
    w.env.JumpEdge(0);
    for (int i = 0; i < 3; ++i)
        w.env.KickSelection(1);
    EXPECT_TRUE(w.store.Pending());
    EXPECT_EQ(w.store.Stores(), 0) << "no store before the change settles";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.store.Stores() == 1; }));
    EXPECT_EQ(Probed(path).item.parts[0].start, 3 * 960);

    // Anything that reads the parts flushes a pending change first.
    w.env.KickSelection(1);
    EXPECT_TRUE(w.store.Flush());
    EXPECT_EQ(w.store.Stores(), 2);
    EXPECT_EQ(Probed(path).item.parts[0].start, 4 * 960);
    // A new target forgets a change that was never flushed.
    w.env.KickSelection(1);
    w.store.SetTarget(nullptr, 0, nullptr);
    EXPECT_FALSE(w.store.Pending());
}

TEST(EnvelopeStore, FailuresAreLoggedWithTheFile)
{
    QTemporaryDir dir;
    const QString path = MakeWav(dir, "gone.wav");
    Probed probed(path);
    Wired w(&probed.item);
    ASSERT_TRUE(QFile::remove(path));
    std::vector<QString> seen;
    messages = &seen;
    const QtMessageHandler old = qInstallMessageHandler(Collect);
    w.env.JumpEdge(0);
    w.env.KickSelection(5);
    const bool ok = w.store.Flush();
    qInstallMessageHandler(old);
    messages = nullptr;
    EXPECT_FALSE(ok);
    ASSERT_EQ(w.stored.count(), 1);
    EXPECT_EQ(w.stored.at(0).at(0).toInt(), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].contains(path)) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains(QLatin1String("does not exist"))) << seen[0].toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // The selection in memory stays for the edits.
    EXPECT_EQ(probed.item.parts[0].start, 5 * 960);
}

TEST(EnvelopeStore, PlaylistSelectionGoesIntoThePlaylistFile)
{
    QTemporaryDir dir;
    const QString a = MakeWav(dir, "a.wav");
    const QString b = MakeWav(dir, "b.wav");
    const QString opl = dir.filePath(QStringLiteral("list.opl"));
    Probed pa(a), pb(b);
    const QByteArray aBytes = Bytes(a);
    PlaylistItem items[2] = {pa.item, pb.item};
    PlaylistFile playlist;
    ASSERT_TRUE(playlist.Create(opl, 2, items)) << playlist.error().toStdString();
    Wired w(&items[1], 1, &playlist);
    w.store.SetTarget(items, 2, &playlist);
    w.env.JumpEdge(0);
    w.env.KickSelection(50);
    EXPECT_TRUE(w.store.Flush());
    PlaylistFile reread;
    ASSERT_EQ(reread.Load(opl, false), 2);
    EXPECT_EQ(reread.items[1].parts[0].start, 50 * 960);
    EXPECT_EQ(reread.items[0].parts[0].start, 0);
    EXPECT_EQ(Bytes(a), aBytes) << "the WAV files are not touched";
}

}  // namespace envelopestore_test
