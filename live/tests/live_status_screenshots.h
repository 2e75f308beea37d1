// The live window's status display states for the screenshot program (live_window_screenshots).
#pragma once

#include <QString>
#include <QStringList>

// Writes <folder>/live-*.png of the status display and returns the files written. Needs the
// program's CLiveLib.
QStringList StatusDisplayShots(const QString& folder);
