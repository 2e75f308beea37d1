// Helpers every window uses. GUI thread only.
#include "windowhelpers.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QScreen>

#include "appcore.h"

// Only the first entry counts. With an empty list or NoProxy in front, the manager keeps whatever
// proxy it had; it is not reset to NoProxy.
void ApplySystemProxy(QNetworkAccessManager* manager)
{
    if (manager == nullptr || SystemProxyList.isEmpty())
        return;
    const QNetworkProxy& first = SystemProxyList.first();
    if (first.type() == QNetworkProxy::NoProxy)
        return;
    manager->setProxy(first);
}

// Grows first, then moves, then cuts. Growing comes first so that the moves see the final size: 5
// wide at x = 798 on an 800 wide screen becomes 10 wide and moves to 799 - 10 = 789.
QRect FitRectToScreen(QRect rect, const QRect& screen)
{
    if (rect.width() < 10)
        rect.setWidth(10);
    if (rect.height() < 10)
        rect.setHeight(10);
    // The strict test wants a gap at every edge. A rectangle that just touches one goes on, but no
    // condition below applies to it.
    if (screen.contains(rect, true))
        return rect;
    if (rect.right() > screen.right())
        rect.moveLeft(screen.right() - rect.width());
    if (rect.bottom() > screen.bottom())
        rect.moveTop(screen.bottom() - rect.height());
    // Must follow the right and bottom moves, which can push a large rectangle past the left or
    // top edge. The top-left corner wins.
    if (rect.left() < screen.left())
        rect.moveLeft(screen.left());
    if (rect.top() < screen.top())
        rect.moveTop(screen.top());
    // A rectangle that is too wide already starts at the screen's left edge here, so cutting its
    // width makes it fill the screen exactly.
    if (rect.width() > screen.width())
        rect.setWidth(screen.width());
    if (rect.height() > screen.height())
        rect.setHeight(screen.height());
    return rect;
}

void FitGeometryToScreen(QWidget* window, QRect* rect)
{
    if (rect == nullptr)
        return;
    // The top-left corner alone picks the screen. If it lies on none, both rectangle and window
    // stay as they are, even if other parts would be visible.
    const QScreen* screen = QGuiApplication::screenAt(rect->topLeft());
    if (screen == nullptr)
        return;
    *rect = FitRectToScreen(*rect, screen->geometry());
    if (window != nullptr)
        window->setGeometry(*rect);
}

void PrepareMessageBox(QMessageBox* box)
{
    if (box == nullptr)
        return;
    // Qt adds its own OK to an empty box only when the box is shown, too late for the loop below
    // to stretch it.
    if (box->buttons().isEmpty())
        box->setStandardButtons(QMessageBox::Ok);
    for (QAbstractButton* button : box->buttons())
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

namespace {
// The static is created empty on first use, so it is ready however early a caller comes. The other
// hook accessors below work the same way.
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}
}  // namespace

int ExecMessageBox(QMessageBox* box)
{
    if (box == nullptr)
        return QMessageBox::NoButton;
    PrepareMessageBox(box);
    // exec() would make the box modal by itself; setting it here lets a hook see the same state.
    box->setModal(true);
    if (Hook())
        return Hook()(box);
    return box->exec();
}

// Returns the old hook so that the caller can put it back; passing an empty one restores the real
// dialog.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

namespace {
OpenFileHook& FileHook()
{
    static OpenFileHook hook;
    return hook;
}
}  // namespace

QString ExecOpenFileDialog(QWidget* parent,
                           const QString& caption,
                           const QString& startPath,
                           const QString& filter)
{
    if (FileHook())
        return FileHook()(parent, caption, startPath, filter);
    return QFileDialog::getOpenFileName(parent, caption, startPath, filter);
}

OpenFileHook SetOpenFileHook(OpenFileHook hook)
{
    OpenFileHook previous = std::move(FileHook());
    FileHook() = std::move(hook);
    return previous;
}

namespace {
FileDialogHook& DialogHook()
{
    static FileDialogHook hook;
    return hook;
}
}  // namespace

// A null dialog and a cancelled one both give an empty list. The hook receives the dialog exactly
// as the caller set it up.
QStringList ExecFileDialog(QFileDialog* dialog)
{
    if (dialog == nullptr)
        return {};
    if (DialogHook())
        return DialogHook()(dialog);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
}

FileDialogHook SetFileDialogHook(FileDialogHook hook)
{
    FileDialogHook previous = std::move(DialogHook());
    DialogHook() = std::move(hook);
    return previous;
}

namespace {
SaveFileHook& SaveHook()
{
    static SaveFileHook hook;
    return hook;
}
FolderHook& DirHook()
{
    static FolderHook hook;
    return hook;
}
DateClock& Clock()
{
    static DateClock clock;
    return clock;
}
}  // namespace

QString ExecSaveFileDialog(QWidget* parent,
                           const QString& caption,
                           const QString& proposedPath,
                           const QString& filter)
{
    if (SaveHook())
        return SaveHook()(parent, caption, proposedPath, filter);
    return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
}

SaveFileHook SetSaveFileHook(SaveFileHook hook)
{
    SaveFileHook previous = std::move(SaveHook());
    SaveHook() = std::move(hook);
    return previous;
}

// As in the other dialog calls, a hook's answer is returned as it is, with no check that the
// folder exists.
QString ExecFolderDialog(QWidget* parent, const QString& caption, const QString& startFolder)
{
    if (DirHook())
        return DirHook()(parent, caption, startFolder);
    return QFileDialog::getExistingDirectory(
        parent, caption, startFolder, QFileDialog::ShowDirsOnly);
}

FolderHook SetFolderHook(FolderHook hook)
{
    FolderHook previous = std::move(DirHook());
    DirHook() = std::move(hook);
    return previous;
}

QDate Today()
{
    // The first call fetches the stored clock, the second runs it. It is asked anew each time, so
    // a replaced clock takes effect at once.
    if (Clock())
        return Clock()();
    return QDate::currentDate();
}

DateClock SetDateClock(DateClock clock)
{
    DateClock previous = std::move(Clock());
    Clock() = std::move(clock);
    return previous;
}
