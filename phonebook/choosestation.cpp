// The phonebook window: construction, the phonebook folder, message boxes and the station tree.
// GUI thread only.
#include "choosestation.h"

#include <cstring>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "windowhelpers.h"
#include "xplatform.h"

const char kLocalPhonebookFile[] = "local.csv";
const char kLinkPhonebookFile[] = "URI.csv";
const char kScrambledPhonebookPrefix[] = "encrypted,";

std::function<int(QMessageBox*)> choosestation::runMessageBox = [](QMessageBox* box) {
    return box->exec();
};

choosestation::choosestation(QWidget* parent) : QWidget(parent)
{
    std::memset(&currentProfile, 0, sizeof currentProfile);
    // The folder holds passwords and room codes: the user's alone.
    phonebookFolder =
        xplatform::Path(xplatform::kPathDataRoot, QStringLiteral("Phonebooks")) + QLatin1Char('/');
    QDir().mkpath(phonebookFolder);
    QFile::setPermissions(phonebookFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    stationTree = new QTreeWidget(this);
    stationTree->setHeaderLabels({tr("Stations")});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stationTree);

    initPhonebooks(true);
}

choosestation::~choosestation()
{
    DestroyPhonebooks();
}

void choosestation::ShowWarning(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, tr("Phonebook"), text);
    PrepareMessageBox(&box);
    runMessageBox(&box);
}

void choosestation::FillStationList(bool keepSelection)
{
    stationTree->clear();
    QTreeWidgetItem* selected = nullptr;
    for (int pb = 0; pb < phonebookCount; ++pb) {
        const Phonebook* book = phonebooks[pb];
        if (book->known)
            continue;
        auto* top = new QTreeWidgetItem(stationTree, QStringList{book->displayName});
        top->setData(0, Qt::UserRole, pb);
        for (int st = 0; st < book->count; ++st) {
            if (book->stations[st]->hidden)
                continue;
            auto* item = new QTreeWidgetItem(top, QStringList{book->StationName(st)});
            item->setData(0, Qt::UserRole, pb << 16 | st);
            if (pb == currentPhonebook && st == currentStation)
                selected = item;
        }
        top->setExpanded(book->expanded);
    }
    if (keepSelection && selected != nullptr)
        stationTree->setCurrentItem(selected);
}
