// The record-name dialog for the screenshot program (live_window_screenshots).
#pragma once

#include <QString>
#include <QStringList>

class LiveWindow;

// Opens the name dialog through the window's record button, writes
// <folder>/choosename-*.png and returns the files (a missing one when the dialog is wrong).
QStringList RecordNameShots(const QString& folder, LiveWindow* window);
