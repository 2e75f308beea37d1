// about: the frameless 600 x 600 window with the product's version line and the maker line over a
// background picture. A click on the product logo toggles the build number in place of the
// version; every fifth click on the maker's logo (counted for the whole process) shows the
// dialog's dots per inch, the running Qt and the kernel's version. Close asks to return to the
// live page through SwitchToLive(). Created once, without a parent, by the main window.
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include "windowhelpers.h"

namespace Ui {
class about;
}

class about : public KeyReleasePassOn<QDialog> {
    Q_OBJECT

public:
    explicit about(QWidget* parent = nullptr);
    ~about() override;

    // Clicks on the maker's logo since the process started; never reset.
    static int MakerClicks();
    // "OS a.b.c" from the first three numbers of the kernel release ("6.1.0-18-amd64" gives
    // 6.1.0); missing numbers are shown as 0.
    static QString OsText(const QString& kernelRelease);

    Ui::about* ui = nullptr;
    bool buildShown = false;  // the version line shows the build number

signals:
    void SwitchToLive();

public slots:
    // Translates the form again, writes the maker line with this year and the version line (or
    // the build line while buildShown).
    void UpdateTexts();
    void on_OrvaLogo_clicked();
    void on_HLVLogo_clicked();
    void on_Close_clicked();
};
