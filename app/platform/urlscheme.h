// The "orva" URL scheme on a freedesktop system: a per-user desktop entry for this copy of the
// program, its icon and the default handler of x-scheme-handler/orva in mimeapps.list. Used by
// the removable-drive mode, whose copy moves with the drive; an installed build carries its own
// entry (resources/orvacast-vk.desktop). The folders are QStandardPaths' GenericDataLocation and
// GenericConfigLocation ($XDG_DATA_HOME, $XDG_CONFIG_HOME).
// Threads: any one thread at a time.
#pragma once

#include <QString>

// The desktop entry's file name below <data>/applications (not the installed entry's name).
extern const char kUrlSchemeEntryName[];  // "orvacast-vk-removable.desktop"
// The icon's name in the hicolor theme.
extern const char kUrlSchemeIconName[];  // "orvacast-vk"

// The Exec value for program: the path, quoted as the freedesktop desktop-entry format asks only when
// it holds a reserved character, then " %u"; written as a desktop-entry string. Empty for a path
// that no entry can carry (not absolute, or holding a control character).
QString UrlSchemeExecLine(const QString& program);

// Registers program as the handler of "orva" links. An entry whose Exec already names program
// is left as it is, with everything else; otherwise the entry, the icon and the default handler
// are written (each aside, then renamed). Failures are logged, never shown. Returns true when
// the registration is in place afterwards.
bool RegisterUrlScheme(const QString& program);
