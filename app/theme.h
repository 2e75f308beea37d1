// The look and the language of the whole application: the light and dark resource sheets, the
// palette and short sheet that follow the desktop's colour scheme and accent, and the file reader
// the sheets are loaded with. MainWindow::nightMode and MainWindow::LoadLanguage apply them.
// Threads: GUI thread only.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// The theme nightMode applied last: 0 light, positive dark, negative following the desktop.
// Process-wide; -2 before the first call, so the first call always applies a theme.
extern int currentTheme;
constexpr int kThemeNone = -2;

// Registers the resources of the look and the language: the sheets (":/baseDesktop", ...), the
// images only the sheets name (":/VerticalSplitterHandle") and the translations. Once per
// process; nightMode and LoadLanguage call it.
void InitThemeResources();

// The file's bytes as Latin-1 text up to the first zero byte. An empty path, or a file that
// cannot be opened for reading (missing, a folder, no rights), gives an empty text.
QString ReadTextFile(const QString& path);

// The application sheet of a fixed theme: ":/baseDesktop" followed by ":/darkStyleOrvaDesk" for
// a positive theme or ":/lightStyleOrvaDesk" for 0. A part that cannot be read is left out.
QString FixedThemeSheet(int theme);

// The selection text colour on an accent background: "black" when the accent's relative
// luminance 0.2126 R + 0.7152 G + 0.0722 B (components from 0 to 1) is above 0.5, else "white".
QString SelectionTextColor(const QColor& accent);

// The palette of the dark desktop scheme: three groups of nine roles, the accent as bright text.
QPalette DarkDesktopPalette(const QColor& accent);

// The short sheet used while the theme follows the desktop: %1 selection text colour, %2 the
// accent and %3 the page colour (scroll-area contents).
QString DesktopThemeSheet(const QString& selectionText, const QString& accent, const QString& page);
