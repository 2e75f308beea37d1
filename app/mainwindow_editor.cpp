// MainWindow: the station editor, created on first use and kept, opened for a new station or on
// a station of a phonebook, and hidden on its own request.
// Threads: GUI thread only.
#include "addstation.h"
#include "choosestation.h"
#include "mainwindow.h"

void MainWindow::ShowStationDialog()
{
    if (stationEditor != nullptr)
        return;
    stationEditor = new addstation(this);
    const QString editor = QStringLiteral("station editor");
    // Direct in effect: the store has the station before the editor hides.
    Wire(editor,
         stationEditor,
         SIGNAL(AddLocalStation(StationProfile, int, int)),
         QStringLiteral("phonebook window"),
         chooseStation,
         SLOT(AddLocalStation(StationProfile, int, int)),
         Qt::AutoConnection);
    Wire(editor,
         stationEditor,
         SIGNAL(hideme()),
         QStringLiteral("main window"),
         this,
         SLOT(HideAddStation()),
         Qt::QueuedConnection);
}

void MainWindow::AddStation()
{
    ShowStationDialog();
    if (chooseStation != nullptr) {
        stationEditor->ShowAdd(chooseStation->currentProfile);
        return;
    }
    StationProfile empty;
    ClearStationProfile(&empty, 0);
    stationEditor->ShowAdd(empty);
}

void MainWindow::EditStation(StationProfile* profile, int phonebook, int index)
{
    if (profile == nullptr)
        return;
    ShowStationDialog();
    stationEditor->ShowEdit(*profile, phonebook, index);
}

void MainWindow::HideAddStation()
{
    if (stationEditor != nullptr)
        stationEditor->hide();
    if (chooseStation == nullptr || chooseStation->isHidden()) {
        ActivateMe();
        return;
    }
    chooseStation->repaint();
    chooseStation->activateWindow();
}
