// See edit_fixture.h.
#include "edit_fixture.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QMessageBox>

#include "choosename.h"

namespace edit_fixture {

// The dialog is held by a QPointer, which reads null once the dialog has been destroyed elsewhere,
// so the delete then does nothing.
FakeOwner::~FakeOwner()
{
    for (PlaylistItem& item : items)
        FreePlaylistItem(&item);
    delete dialog.data();
}

// The path and index are stored before SetCurrentFile, so a State() call made from inside it
// already sees the new file.
void FakeOwner::Load(EditCommands* commands, const QString& path)
{
    for (PlaylistItem& item : items)
        FreePlaylistItem(&item);
    items.assign(1, PlaylistItem{});
    ClearPlaylistItem(&items[0]);
    SetPlaylistItemPath(&items[0], path.toUtf8().constData());
    EditCommands::ProbeItems(items.data(), 1);
    index = 0;
    currentPath = path;
    commands->SetCurrentFile(path);
}

// Needs a prior Load, since it uses items[0]. Part 0 is copied by value before the item is freed,
// and written back only if the new probe yields a part to hold it. The old frame numbers return
// unchanged, even if the file's length has changed.
void FakeOwner::Reload()
{
    PlaylistPart selection{};
    const bool had = items[0].partCount > 0;
    if (had)
        selection = items[0].parts[0];
    FreePlaylistItem(&items[0]);
    items[0].totalFrames = 0;
    EditCommands::ProbeItems(items.data(), 1);
    if (had && items[0].partCount > 0)
        items[0].parts[0] = selection;
}

void FakeOwner::Select(int64_t start, int64_t end)
{
    PlaylistItem& item = items[0];
    if (item.parts == nullptr || item.partCount < 1) {
        // A non-null array with no parts is released before being replaced; free on null does
        // nothing.
        std::free(item.parts);
        item.parts = static_cast<PlaylistPart*>(std::calloc(1, sizeof(PlaylistPart)));
        item.partCount = 1;
    }
    // Parts hold 32-bit frames, so larger positions don't survive the cast.
    item.parts[0].start = int32_t(start);
    item.parts[0].end = int32_t(end);
}

EditState FakeOwner::State()
{
    EditState s;
    // Points into the vector rather than at a copy, so it holds only until items is reassigned or
    // grows.
    s.items = items.empty() ? nullptr : items.data();
    s.count = int(items.size());
    s.index = index;
    s.cursorColumn = cursorColumn;
    s.currentPath = currentPath;
    s.defaultFolder = defaultFolder;
    return s;
}

void FakeOwner::RenderProgress(qint64 done, qint64 total)
{
    ++progressCalls;
    // A negative total still counts as a call but leaves lastDone at the last real progress value.
    if (total >= 0)
        lastDone = done;
}

void FakeOwner::OpenNameDialog(ChooseName* d)
{
    dialog = d;
}

int FakeOwner::AskMonoOrStereoRender(PlaylistItem* list, int count)
{
    if (monoOrStereo >= 0)
        return monoOrStereo;
    return count > 0 ? list[0].channels : 0;
}

BoxRecorder::BoxRecorder()
{
    // The hook captures this, so the recorder must stay at its address while installed. Each box
    // is recorded before it is answered, and answerFor, when set, overrides answer.
    previous = SetMessageBoxHook([this](QMessageBox* box) {
        titles.append(box->windowTitle());
        texts.append(box->text());
        return answerFor ? answerFor(box->text()) : answer;
    });
}

BoxRecorder::~BoxRecorder()
{
    // Puts back the hook found at construction, so nested recorders must end in reverse order.
    SetMessageBoxHook(previous);
}

namespace {

// Low byte first, as WAV requires: 0x1234 is stored as 34 12.
void Put16(QByteArray* b, uint32_t v)
{
    b->append(char(v & 0xFF));
    b->append(char(v >> 8 & 0xFF));
}

void Put32(QByteArray* b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

uint32_t Get32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    // Starts at the highest byte and shifts it up; the uint8_t cast keeps bytes above 0x7F from
    // sign-extending. The caller ensures four bytes exist at at.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + i]);
    return v;
}

}  // namespace

bool WriteWav16(const QString& path,
                int rate,
                int channels,
                int64_t frames,
                const std::function<int16_t(int64_t, int)>& sample)
{
    const uint32_t dataBytes = uint32_t(frames * channels * 2);
    QByteArray b;
    b.reserve(int(44 + dataBytes));
    b.append("RIFF");
    // The RIFF size leaves out its own 8-byte chunk header, hence 36 of the 44 header bytes: 100
    // stereo frames give 400 data bytes and a size of 436.
    Put32(&b, 36 + dataBytes);
    b.append("WAVEfmt ");
    Put32(&b, 16);
    Put16(&b, 1);
    Put16(&b, uint32_t(channels));
    Put32(&b, uint32_t(rate));
    Put32(&b, uint32_t(rate * channels * 2));
    Put16(&b, uint32_t(channels * 2));
    Put16(&b, 16);
    b.append("data");
    Put32(&b, dataBytes);
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            Put16(&b, uint16_t(sample(f, c)));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(b) == b.size();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Walks the chunks until a data chunk follows a 16-bit format chunk, skipping others. On false,
// out may already hold header fields.
bool ReadWav16(const QString& path, Wav16* out)
{
    const QByteArray b = ReadAll(path);
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return false;
    int at = 12;
    bool haveFormat = false;
    while (at + 8 <= b.size()) {
        const QByteArray id = b.mid(at, 4);
        const uint32_t size = Get32(b, at + 4);
        const int body = at + 8;
        if (id == "fmt " && size >= 16) {
            out->channels = uint8_t(b[body + 2]) | uint8_t(b[body + 3]) << 8;
            out->rate = int(Get32(b, body + 4));
            out->bits = uint8_t(b[body + 14]) | uint8_t(b[body + 15]) << 8;
            haveFormat = true;
        } else if (id == "data" && haveFormat && out->bits == 16) {
            // A data size larger than the file is cut to the bytes present, and an odd last byte
            // is dropped.
            const int n = std::min<int64_t>(size, b.size() - body) / 2;
            out->samples.resize(size_t(n));
            std::memcpy(out->samples.data(), b.constData() + body, size_t(n) * 2);
            return true;
        }
        // RIFF chunks are padded to even length: a 5-byte body advances 6.
        at = body + size + (size & 1);
    }
    return false;
}

// Changes body makes in memory stay in the child; only files and the exit status reach the caller.
int RunUnderFileSizeLimit(uint64_t limitBytes, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered; the hard limit read above is passed back as it was.
        limit.rlim_cur = rlim_t(limitBytes);
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit skips the exit handlers and stdio buffers inherited from the parent. Only the low
        // 8 bits of the result survive: 256 arrives as 0, and -1 as 255.
        _exit(body());
    }
    int status = 0;
    // A child killed by a signal fails WIFEXITED and so gives -1, which no exit status can equal.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace edit_fixture
