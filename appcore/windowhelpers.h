// Helpers every window uses: network managers take the proxy found at start-up, saved window
// rectangles are kept on screen, message boxes get an Ok button and wide buttons, and key
// releases travel on to the parent widget. GUI thread only.
#pragma once

#include <functional>

#include <QDate>
#include <QKeyEvent>
#include <QRect>
#include <QStringList>
#include <QWidget>

class QFileDialog;
class QMessageBox;
class QNetworkAccessManager;

// Gives the manager the first entry of SystemProxyList. An empty list, or a first entry of the
// type NoProxy, leaves the manager's proxy setting as it is; later entries are never used.
void ApplySystemProxy(QNetworkAccessManager* manager);

// The arithmetic of FitGeometryToScreen on one screen: the rectangle is made at least 10 x 10,
// then, unless the screen holds it entirely, moved back from the right and the bottom, then onto
// the left and top edges, and cut to the screen's size. Qt's edges are used (right = left +
// width - 1), so a rectangle moved back from the right ends one pixel inside the last column.
QRect FitRectToScreen(QRect rect, const QRect& screen);

// Places the window at rect, kept on the screen that holds rect's top-left point (its full
// geometry, not the available area); rect receives the result. Null rect, or no screen holding
// the point (a monitor since detached): nothing changes.
void FitGeometryToScreen(QWidget* window, QRect* rect);

// Adds the standard Ok button to a box without buttons, then makes every button of the box
// expand in both directions. Every message box is passed through it before it is shown.
void PrepareMessageBox(QMessageBox* box);

// Prepares the box (PrepareMessageBox) and runs it modally; returns exec's result (the standard
// button clicked). While a hook is set, the hook gets the prepared box instead and its answer is
// returned: tests record the box and answer it without a modal loop.
int ExecMessageBox(QMessageBox* box);
using MessageBoxHook = std::function<int(QMessageBox* box)>;
// Sets the hook (an empty function: none) and returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The open-file dialog (QFileDialog::getOpenFileName): the chosen file, or an empty text when
// cancelled. While a hook is set, the hook answers instead, with the same arguments.
QString ExecOpenFileDialog(QWidget* parent,
                           const QString& caption,
                           const QString& startPath,
                           const QString& filter);
using OpenFileHook = std::function<QString(
    QWidget* parent, const QString& caption, const QString& startPath, const QString& filter)>;
// Sets the hook (an empty function: none) and returns the previous one.
OpenFileHook SetOpenFileHook(OpenFileHook hook);

// Runs a prepared file dialog modally: the chosen files, or none when cancelled. While a hook is
// set, the hook gets the prepared dialog instead (tests read its caption, sidebar, filters, style
// sheet and file mode) and its answer is returned.
QStringList ExecFileDialog(QFileDialog* dialog);
using FileDialogHook = std::function<QStringList(QFileDialog* dialog)>;
// Sets the hook (an empty function: none) and returns the previous one.
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// The save-file dialog (QFileDialog::getSaveFileName) with a proposed file: the chosen file, or
// an empty text when cancelled. While a hook is set, the hook answers instead.
QString ExecSaveFileDialog(QWidget* parent,
                           const QString& caption,
                           const QString& proposedPath,
                           const QString& filter);
using SaveFileHook = std::function<QString(
    QWidget* parent, const QString& caption, const QString& proposedPath, const QString& filter)>;
// Sets the hook (an empty function: none) and returns the previous one.
SaveFileHook SetSaveFileHook(SaveFileHook hook);

// The folder dialog (QFileDialog::getExistingDirectory, folders only): the chosen folder, or an
// empty text when cancelled. While a hook is set, the hook answers instead.
QString ExecFolderDialog(QWidget* parent, const QString& caption, const QString& startFolder);
using FolderHook =
    std::function<QString(QWidget* parent, const QString& caption, const QString& startFolder)>;
// Sets the hook (an empty function: none) and returns the previous one.
FolderHook SetFolderHook(FolderHook hook);

// Today's local date; while a clock is set, the clock's answer (tests fix the day).
QDate Today();
using DateClock = std::function<QDate()>;
// Sets the clock (an empty function: the system's) and returns the previous one.
DateClock SetDateClock(DateClock clock);

// The key-release behaviour shared by the main window and the dialogs: the event is marked as
// ignored, so it travels on to the parent widget.
inline void PassOnKeyRelease(QKeyEvent* event)
{
    event->ignore();
}

// Mixes that key-release override into a widget class: class about : public KeyReleasePassOn<QWidget>.
template <class Base> class KeyReleasePassOn : public Base {
public:
    using Base::Base;

protected:
    void keyReleaseEvent(QKeyEvent* event) override { PassOnKeyRelease(event); }
};
