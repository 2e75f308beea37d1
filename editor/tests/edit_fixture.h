// Drives EditCommands without a window: an owner that holds the items as the editor window does
// (one probed item per loaded WAV, the selection as part 0), records what the commands report,
// and answers the questions. Also writes small 16-bit WAV files and records message boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "editcommands.h"
#include "windowhelpers.h"

namespace edit_fixture {

class FakeOwner : public EditOwner {
public:
    FakeOwner() = default;
    ~FakeOwner() override;

    // Loads path as the editor does: one probed item, the stacks told when the file is another.
    void Load(EditCommands* commands, const QString& path);
    // Reloads the current file after an edit (the stacks are kept), keeping the selection.
    void Reload();
    // The selection in frames (part 0 of the current item).
    void Select(int64_t start, int64_t end);
    const PlaylistItem& Item() const { return items.at(0); }

    EditState State() override;
    void NewPlayFile(const QString& path) override { played.append(path); }
    void StorePosition(qint64 ms) override { storedMs = ms; }
    void RenderProgress(qint64 done, qint64 total) override;
    void RenderBusy(bool on) override { (on ? busyOn : busyOff)++; }
    void ActionsChanged(const EditActions& a) override { actions = a; }
    void OpenNameDialog(ChooseName* dialog) override;
    int AskMonoOrStereoRender(PlaylistItem* list, int count) override;

    std::vector<PlaylistItem> items;
    int index = 0;
    int64_t cursorColumn = 0;
    QString currentPath;
    QString defaultFolder;

    QStringList played;
    qint64 storedMs = -1;
    EditActions actions;
    int busyOn = 0;
    int busyOff = 0;
    int progressCalls = 0;
    qint64 lastDone = -1;
    QPointer<ChooseName> dialog;
    int monoOrStereo = -1;  // -1: the items' own count
};

// Records every message box (title and text) and answers it with answer (or by the function).
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    QStringList titles;
    QStringList texts;
    int answer = 0x00000400;  // QMessageBox::Ok
    std::function<int(const QString& text)> answerFor;

private:
    MessageBoxHook previous;
};

// Writes a 16-bit PCM WAV of frames frames: sample(frame, channel) gives each value.
bool WriteWav16(const QString& path,
                int rate,
                int channels,
                int64_t frames,
                const std::function<int16_t(int64_t, int)>& sample);
// A 16-bit WAV's header fields and samples (interleaved); false when it is not one.
struct Wav16 {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<int16_t> samples;
    int64_t frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
};
bool ReadWav16(const QString& path, Wav16* out);
QByteArray ReadAll(const QString& path);

// Runs body in a forked child whose files may grow to at most limitBytes (RLIMIT_FSIZE, with
// SIGXFSZ ignored, so writes past it fail with EFBIG as on a full disk; CI runs as root, so
// permission bits prove nothing). Returns body's result as the child's exit status, or -1 when
// the child could not run or did not exit.
int RunUnderFileSizeLimit(uint64_t limitBytes, const std::function<int()>& body);

}  // namespace edit_fixture
