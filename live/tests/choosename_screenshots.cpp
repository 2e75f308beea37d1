// The name dialog as the live window's record button opens it, for live_window_screenshots: a
// person compares it with the intended form (387 x 350: the status text shown, the format frame
// hidden, "Project name" with its field, Ok and Cancel at the bottom right), once with the
// current record name and once with the field emptied (Ok disabled).
#include "choosename_screenshots.h"

#include <cstdio>

#include <QLineEdit>

#include "choosename.h"
#include "livewindow.h"
#include "screenshot_util.h"

QStringList RecordNameShots(const QString& folder, LiveWindow* window)
{
    auto path = [&](const char* name) {
        return folder + QStringLiteral("/choosename-%1.png").arg(QLatin1String(name));
    };
    QStringList files;
    window->RecordFileClicked();
    ChooseName* dialog = window->recordNameDialog;
    if (dialog == nullptr)
        return {path("record-name")};  // reported missing
    // A dialog of another size gets no picture, so the check reports it.
    if (dialog->size() != QSize(387, 350)) {
        std::printf("name dialog %dx%d, expected 387x350\n", dialog->width(), dialog->height());
        return {path("record-name")};
    }
    files << SaveWindowShot(dialog, path("record-name"));
    dialog->findChild<QLineEdit*>(QStringLiteral("name"))->clear();
    files << SaveWindowShot(dialog, path("empty-name"));
    delete dialog;
    return files;
}
