// Renders the update prompt into PNG files for a person to compare with the intended form
// (502 x 395, title "Update", the framed label and history, the button row with Download as the
// default button): with instructions and a two-entry history, with the default sentence, without
// a usable download address (no Download button), and with a long history that scrolls.
// Run under a virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing
// or holds a single colour.
// Usage: swupdate_screenshots <output folder>
#include <QSettings>

#include "appcore.h"
#include "screenshot_util.h"
#include "swupdate.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "swupdate_screenshots");
    if (folder.isEmpty())
        return 2;
    ScopedSettingsStore store;
    swupdate::elapsedSinceRequestMs = [] { return qint64(0); };
    QStringList files;
    const auto shot = [&](const char* name, const QByteArray& list) {
        store.settings()->clear();
        swupdate d(nullptr, false);
        d.TakeList(list);
        d.move(40, 40);
        files << SaveWindowShot(
            &d, folder + QStringLiteral("/swupdate-%1.png").arg(QLatin1String(name)));
    };
    const QByteArray download =
        "download=\"https://downloads.example.org/OrvacastVK-4.9.5.tar.gz\"\n";
    shot("instructions",
         "version=\"4.9.5\"\n" + download +
             "instructions=\"Quit the program, then unpack the archive over the old "
             "installation.\"\n"
             "history_4.9.5=\" - The level meter follows the input again after a device change.\n"
             "\"\nhistory_4.9.4=\" - Phonebooks from a server keep their icons.\n\"\n"
             "history_4.9.2=\" - Older entry, not shown.\n\"\n");
    shot("default-sentence", "version=\"4.9.5\"\n" + download + "history_4.9.5=\" - Fixes.\n\"\n");
    shot("no-download",
         "version=\"4.9.5\"\ndownload=\"file:///etc/passwd\"\nhistory_4.9.5=\" - Fixes.\n\"\n");
    QByteArray longList = "version=\"5.0\"\n" + download;
    for (int i = 40; i >= 0; --i)
        longList += "history_4.10." + QByteArray::number(i) + "=\" - Change number " +
                    QByteArray::number(i) + " of this release.\n\"\n";
    shot("long-history", longList);
    return CheckScreenshots(files);
}
