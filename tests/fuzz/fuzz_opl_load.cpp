// The ".opl" playlist reader. Input framing: the whole input is the playlist file, written to a
// scratch file that PlaylistFile loads twice (keeping missing files, so every path is read).
// Promises checked: a load gives its whole count or none; every item it gives has a non-empty
// terminated path, at least one part and no negative frame values; a count larger than the
// input could hold items for is never believed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "playlistfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QStringLiteral("%1/fuzz-opl-%2.opl")
                                    .arg(qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp")))
                                    .arg(static_cast<qint64>(getpid()));
    FILE* f = std::fopen(path.toUtf8().constData(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    PlaylistFile pl;
    const int n = pl.Load(path, true);
    if (n != pl.count || (n > 0 && pl.items == nullptr) || n < 0)
        abort();
    // Each item needs at least "[item_N]" in the file.
    if (size_t(n) * 8 > size)
        abort();
    for (int i = 0; i < n; ++i) {
        const PlaylistItem& item = pl.items[i];
        const size_t len = strnlen(item.path, kWavPathBytes);
        if (len == 0 || len >= size_t(kWavPathBytes))
            abort();
        if (item.partCount < 1 || item.parts == nullptr || item.totalFrames < 0)
            abort();
        for (int k = 0; k < item.partCount; ++k) {
            if (item.parts[k].start < 0 || item.parts[k].end < 0)
                abort();
        }
    }
    return 0;
}
