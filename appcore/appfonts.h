#pragma once

// Font families the windows name that Linux does not ship. "Arial" comes from Liberation Sans
// through fontconfig's metric alias; "Neo Sans" is served by DejaVu Sans through Qt's family
// substitution. Called once after the QApplication exists, by the program and by every
// executable that renders windows (tests, screenshots), so all of them see the same fonts.
void InstallFontSubstitutions();
