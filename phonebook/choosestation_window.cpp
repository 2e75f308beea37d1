// The phonebook window's tree and controls: filling the tree from the store, the station items'
// order, the buttons, context menus, the lock while a call is live, the remembered geometry and
// sort order, and re-translation.
// GUI thread only. A message box or a context menu runs a nested event loop in which any other
// slot may change the store (downloads wait in such loops too): what an item names is taken as
// a phonebook and station by identity before, and looked up again after, every such wait.
#include <QAction>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "appcore.h"
#include "choosestation.h"
#include "stationicons.h"
#include "ui_choosestation.h"
#include "windowhelpers.h"

namespace {

// Role under which an item carries its place in the store. A phonebook row holds the phonebook
// index alone; a station row holds the phonebook in the upper bits and the station in the lower
// 16. Phonebook 2, station 5 is 2 * 65536 + 5 = 131077.
constexpr int kItemData = Qt::UserRole;

// Short formats write the year in two digits in many locales, and Qt reads those as 19xx; the
// program stamped none of its texts before 2000.
QDateTime InThisCentury(const QDateTime& date)
{
    // A year written as "24" is read as 1924 and becomes 2024. An invalid date passes through
    // unchanged.
    return date.isValid() && date.date().year() < 2000 ? date.addYears(100) : date;
}

}  // namespace

// ---- myTreeWidgetItem ----

QDateTime LastUsedDateOf(const QString& text)
{
    // An invalid date is the answer both for a station never used and for a text no locale can
    // read; callers tell them from real dates with isValid.
    if (text.isEmpty())
        return {};
    // The language now shown is tried first. A text such as 3/4/24 can be valid in several
    // languages with day and month swapped, and the first locale that accepts it decides.
    const QDateTime date = ShownLocale().toDateTime(text, QLocale::ShortFormat);
    if (date.isValid())
        return InThisCentury(date);
    // Texts stamped before a change of language stay in the settings as they were written.
    static const QLocale::Language kWritten[] = {QLocale::English,
                                                 QLocale::German,
                                                 QLocale::French,
                                                 QLocale::Spanish,
                                                 QLocale::Italian,
                                                 QLocale::Dutch,
                                                 QLocale::Portuguese};
    QList<QLocale> locales{QLocale(), QLocale::system(), QLocale::c()};
    for (QLocale::Language language : kWritten)
        locales.append(QLocale(language));
    for (const QLocale& locale : locales) {
        const QDateTime other = locale.toDateTime(text, QLocale::ShortFormat);
        if (other.isValid())
            return InThisCentury(other);
    }
    return {};
}

// Brings a text stored under another language into the current one for display only; the stored
// text is not touched. A text that cannot be read is shown as it stands, and an empty one stays
// empty.
QString LastUsedShown(const QString& text)
{
    const QDateTime date = LastUsedDateOf(text);
    return date.isValid() ? ShownLocale().toString(date, QLocale::ShortFormat) : text;
}

// Sorting compares each item many times, and an unreadable text costs a try in up to 11 locales,
// so the last result is kept per item. It is parsed again only when the column or the text
// differs. The returned reference changes with the next such parse.
const QDateTime& myTreeWidgetItem::DateOf(int column) const
{
    const QString t = text(column);
    if (column != parsedColumn || t != parsedText) {
        parsedColumn = column;
        parsedText = t;
        parsedDate = LastUsedDateOf(t);
    }
    return parsedDate;
}

// Column 0 compares names as text, every other column compares dates. Qt calls this while sorting,
// so the answers must stay consistent for any pair of items, dated or not.
bool myTreeWidgetItem::operator<(const QTreeWidgetItem& other) const
{
    const QTreeWidget* tree = treeWidget();
    const int column = tree != nullptr ? tree->sortColumn() : 0;
    if (column == 0)
        return text(0) < other.text(0);
    // A plain QTreeWidgetItem has no cached date, so its text is parsed on the spot.
    const auto* item = dynamic_cast<const myTreeWidgetItem*>(&other);
    const QDateTime mine = DateOf(column);
    const QDateTime theirs =
        item != nullptr ? item->DateOf(column) : LastUsedDateOf(other.text(column));
    const bool ascending =
        tree == nullptr || tree->header()->sortIndicatorOrder() == Qt::AscendingOrder;
    // Stations without a date go last in both orders: descending order asks the other way round.
    if (!mine.isValid())
        return ascending ? false : theirs.isValid();
    // Take X without a date and Y with one. Ascending, Y < X is true, so Y comes first.
    // Descending, X < Y is true and Y < X false, so X is the smaller one and again lands last. Two
    // undated items were answered above with false both ways, which makes them equal.
    if (!theirs.isValid())
        return ascending;
    return mine < theirs;
}

// ---- Items and the store ----

choosestation::TreeTarget choosestation::TargetOf(const QTreeWidgetItem* item) const
{
    // Pointers serve as identity because indexes shift when something is removed. A phonebook row
    // yields a book without a station; an item that cannot be decoded yields neither, which
    // Resolve refuses.
    TreeTarget target;
    int pb = -1;
    int st = -1;
    if (DecodeStation(item, &pb, &st)) {
        target.book = phonebooks[pb];
        target.station = phonebooks[pb]->stations[st];
    } else if ((pb = DecodePhonebook(item)) >= 0) {
        target.book = phonebooks[pb];
    }
    return target;
}

// Turns a target back into current indexes. The remembered pointers are only compared with those
// in the store, and the book is read only once it has been found there, so a target whose book was
// deleted meanwhile is not followed. station is -1 for a phonebook target. When false is returned
// the outputs must not be used.
bool choosestation::Resolve(const TreeTarget& target, int* phonebook, int* station) const
{
    if (target.book == nullptr)
        return false;
    for (int pb = 0; pb < phonebookCount; ++pb) {
        if (phonebooks[pb] != target.book)
            continue;
        *phonebook = pb;
        *station = -1;
        if (target.station == nullptr)
            return true;
        for (int st = 0; st < target.book->count; ++st) {
            if (target.book->stations[st] == target.station) {
                *station = st;
                return true;
            }
        }
        return false;
    }
    return false;
}

// Accepts only items below a phonebook row and leaves the outputs untouched on failure. The
// numbers are positions from the time the tree was filled, so after stations or phonebooks move,
// the tree has to be refilled before its items are decoded again.
bool choosestation::DecodeStation(const QTreeWidgetItem* item, int* phonebook, int* station) const
{
    if (item == nullptr || item->parent() == nullptr)
        return false;
    const int data = item->data(0, kItemData).toInt();
    const int pb = data >> 16;
    const int st = data & 0xFFFF;
    if (pb < 0 || pb >= phonebookCount || st >= phonebooks[pb]->count)
        return false;
    *phonebook = pb;
    *station = st;
    return true;
}

// The counterpart for top-level rows; a station item gives -1, so callers can try both decoders to
// learn what kind of row they have.
int choosestation::DecodePhonebook(const QTreeWidgetItem* item) const
{
    if (item == nullptr || item->parent() != nullptr)
        return -1;
    const int pb = item->data(0, kItemData).toInt();
    return pb >= 0 && pb < phonebookCount ? pb : -1;
}

// Indexes outside the store count as locked. Callers can therefore pass the selection unchecked
// and get editing switched off when it names nothing.
bool choosestation::IsLocked(int phonebook, int station) const
{
    if (phonebook < 0 || phonebook >= phonebookCount || station < 0 ||
        station >= phonebooks[phonebook]->count)
        return true;
    return phonebooks[phonebook]->stations[station]->locked != 0;
}

// Compares the packed number FillStationList stored. The result is null when the station has no
// row, for instance because the filter leaves it out; a station marked hidden still has one and is
// found.
QTreeWidgetItem* choosestation::FindStationItem(int phonebook, int station) const
{
    const int wanted = phonebook << 16 | station;
    for (int i = 0; i < ui->StationList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = ui->StationList->topLevelItem(i);
        for (int c = 0; c < top->childCount(); ++c)
            if (top->child(c)->data(0, kItemData).toInt() == wanted)
                return top->child(c);
    }
    return nullptr;
}

void choosestation::SetPresenceIcon(QTreeWidgetItem* item, int state)
{
    switch (state) {
    case 0:
    case 9:
    case 10: item->setIcon(1, iconPresenceOffline); break;
    case 1: item->setIcon(1, iconPresenceAvailable); break;
    case 2: item->setIcon(1, iconPresenceBusy); break;
    case 3:
    case 4: item->setIcon(1, iconPresenceAway); break;
    case 5: item->setIcon(1, iconPresenceOnthephone); break;
    // An unknown state keeps the icon the item already has.
    default: break;
    }
}

// ---- The tree ----

void choosestation::FillStationList(bool resize)
{
    // Rebuilds every row from the store, so item pointers taken earlier are invalid after this
    // call. resize fits the name column to its contents; otherwise its present width is kept.
    QTreeWidget* tree = ui->StationList;
    const int nameWidth = tree->columnWidth(0);
    // Sorting is switched on again at the end: inserting into a sorted tree sorts every time.
    tree->setSortingEnabled(false);
    tree->clear();

    const QString filter = ui->editFilter->text();
    const QString unsupported = tr("Unsupported codec");
    QTreeWidgetItem* single = nullptr;
    int added = 0;
    for (int i = 0; i < phonebookCount; ++i) {
        Phonebook* book = phonebooks[i];
        // Skipped phonebooks still use up their index, so a row's position in the tree is not its
        // phonebook index. That is why the index is stored in the item.
        if (book->count <= 0 || book->known)
            continue;
        auto* top = new QTreeWidgetItem(QStringList{book->displayName});
        top->setData(0, kItemData, i);
        if (i == 0)
            top->setIcon(0, iconGeneric);
        else if (book->source.compare(QLatin1String(kLinkPhonebookFile), Qt::CaseInsensitive) == 0)
            top->setIcon(0, iconUri);
        else
            top->setIcon(0, iconAddressBook);
        // The row joins the tree before it is expanded, as an item outside a tree cannot be
        // expanded.
        tree->addTopLevelItem(top);
        if (book->expanded)
            top->setExpanded(true);

        QList<QTreeWidgetItem*> children;
        QList<QTreeWidgetItem*> hidden;
        QTreeWidgetItem* selected = nullptr;
        int shown = 0;
        for (int j = 0; j < book->count; ++j) {
            const StationProfile& station = *book->stations[j];
            const QString name = StationNameText(station);
            if (!filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive))
                continue;
            auto* item = new myTreeWidgetItem(
                QStringList{name, QString(), LastUsedShown(book->lastUsed[j])});
            item->setData(0, kItemData, i << 16 | j);
            if (station.streamIcon[0] != '\0')
                item->setIcon(0, StationIcon(QString::fromUtf8(station.streamIcon)));
            if (station.secureSeed[0] != '\0')
                item->setIcon(1, iconPinCoded);
            // The order decides which icon stays in column 1: a known presence state replaces the
            // PIN icon, and the cross for an unsupported codec replaces both.
            SetPresenceIcon(item, book->presenceState[j]);
            if (station.codec >= 128) {
                item->setText(2, unsupported);
                item->setIcon(1, iconCross);
            }
            children.append(item);
            // Hidden stations get a row that is not shown, and they count neither for the filter's
            // result nor as the single visible station.
            if (station.hidden != 0) {
                hidden.append(item);
            } else {
                ++shown;
                single = item;
            }
            if (i == currentPhonebook && j == currentStation)
                selected = item;
        }
        top->addChildren(children);
        // Hiding needs the item in its tree.
        for (QTreeWidgetItem* item : hidden)
            item->setHidden(true);
        added += shown;

        if (selected != nullptr) {
            tree->scrollToItem(selected);
            tree->setCurrentItem(selected);
            selected->setSelected(true);
            // The tree is disabled during a live call without presence, so a refill at that time
            // does not bring the buttons back.
            const bool editable = tree->isEnabled() && !IsLocked(i, currentStation);
            ui->Edit->setEnabled(editable);
            ui->Trashcan->setEnabled(editable);
            // The phonebook of the selected station is opened even if it was collapsed, and it
            // remembers that.
            top->setExpanded(true);
            book->expanded = true;
        }
        if (!filter.isEmpty()) {
            if (shown > 0) {
                // Opening a row for the filter must not reach the itemExpanded slot, which would
                // record the phonebook as expanded. With signals blocked its own state returns
                // once the filter is cleared.
                const QSignalBlocker blocker(tree);
                top->setExpanded(true);
            } else {
                // Deleting the row also takes it and its hidden children out of the tree. single
                // cannot point into it, because it is set only together with a rise of shown.
                delete top;
            }
        }
    }

    // Switching sorting on sorts the finished tree once, by the column and order of the header.
    tree->setSortingEnabled(sortEnabled);
    if (resize)
        tree->resizeColumnToContents(0);
    else
        tree->setColumnWidth(0, nameWidth);
    tree->resizeColumnToContents(1);
    // A lone match becomes the tree's current item, but the selected station in the store does not
    // change until it is clicked.
    if (added == 1)
        tree->setCurrentItem(single);
}

// ---- Slots of the form ----

void choosestation::on_Sort_clicked(bool checked)
{
    sortEnabled = checked;
    ui->StationList->setSortingEnabled(checked);
    // Switching sorting off leaves the rows as last sorted; only a refill brings back the order of
    // the store.
    if (!checked)
        FillStationList(true);
    if (SettingsStore != nullptr)
        SettingsStore->setValue(QStringLiteral("Stations/Sort"), checked ? 1 : 0);
}

void choosestation::on_StationList_itemDoubleClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column);
    if (item == nullptr || item->isDisabled() || item->childCount() > 0)
        return;
    int pb = -1;
    int st = -1;
    if (!DecodeStation(item, &pb, &st))
        return;
    RememberSelection(pb, st);
    emit hideme();
}

// An empty menu means that none is shown. Stations get entries only in phonebook 0, and Remove
// only while a second station exists, as RemoveStation keeps the last one. Phonebook 0 itself gets
// none, and Update needs a source that does not end in ".php".
void choosestation::FillContextMenu(QMenu* menu, QTreeWidgetItem* item)
{
    int pb = -1;
    int st = -1;
    if (DecodeStation(item, &pb, &st)) {
        if (pb != 0)
            return;
        menu->addAction(tr("Edit"))->setData(int(kContextEdit));
        if (phonebooks[0]->count >= 2) {
            menu->addSeparator();
            menu->addAction(tr("Remove"))->setData(int(kContextRemove));
        }
        return;
    }
    pb = DecodePhonebook(item);
    if (pb <= 0)
        return;
    const QString& source = phonebooks[pb]->source;
    if (!source.isEmpty() && !source.endsWith(QLatin1String(".php"))) {
        menu->addAction(tr("Update"))->setData(int(kContextUpdate));
        menu->addSeparator();
    }
    menu->addAction(tr("Remove"))->setData(int(kContextRemove));
}

void choosestation::on_StationList_customContextMenuRequested(QPoint pos)
{
    QTreeWidgetItem* item = ui->StationList->itemAt(pos);
    if (item == nullptr)
        return;
    QMenu menu(this);
    FillContextMenu(&menu, item);
    if (menu.actions().isEmpty())
        return;
    const TreeTarget target = TargetOf(item);
    // item may be gone once the menu returns.
    QAction* chosen = runContextMenu(&menu, ui->StationList->viewport()->mapToGlobal(pos));
    if (chosen == nullptr)
        return;
    int pb = -1;
    int st = -1;
    if (!Resolve(target, &pb, &st))
        return;
    // The action belongs to the local menu, which lives until this slot returns, so its data can
    // still be read.
    const int entry = chosen->data().toInt();
    if (st >= 0) {
        if (pb != 0)
            return;
        if (entry == kContextRemove) {
            RemoveStation(0, st);
        } else if (entry == kContextEdit && !IsLocked(0, st)) {
            // Edit is offered for locked stations too and does nothing for them. For Remove,
            // RemoveStation checks the lock itself.
            emit EditStation(phonebooks[0]->stations[st], 0, st);
        }
        return;
    }
    if (entry == kContextRemove) {
        RemovePhonebook(pb);
        FillStationList(true);
    } else if (entry == kContextUpdate) {
        LoadPhonebook(phonebooks[pb]->source);
    }
}

void choosestation::on_StationList_itemExpanded(QTreeWidgetItem* item)
{
    // Opening a phonebook brings rows into view that may need wider columns. The flag stored below
    // lets the next refill open the phonebook again.
    ui->StationList->resizeColumnToContents(0);
    ui->StationList->resizeColumnToContents(1);
    const int pb = DecodePhonebook(item);
    if (pb >= 0)
        phonebooks[pb]->expanded = true;
}

void choosestation::on_StationList_itemCollapsed(QTreeWidgetItem* item)
{
    ui->StationList->resizeColumnToContents(0);
    ui->StationList->resizeColumnToContents(1);
    const int pb = DecodePhonebook(item);
    if (pb >= 0)
        phonebooks[pb]->expanded = false;
}

void choosestation::on_AddNew_clicked()
{
    emit AddNewStation();
}

// A click on a station selects it, announces it and remembers it in the settings. A click on a
// phonebook row only opens or closes it, and leaves the selected station alone.
void choosestation::on_StationList_itemClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column);
    if (item == nullptr || item->isDisabled())
        return;
    int pb = -1;
    int st = -1;
    if (DecodeStation(item, &pb, &st)) {
        const bool editable = !IsLocked(pb, st);
        ui->Edit->setEnabled(editable);
        ui->Trashcan->setEnabled(editable);
        RememberSelection(pb, st);
        return;
    }
    pb = DecodePhonebook(item);
    if (pb < 0)
        return;
    ui->Edit->setEnabled(false);
    // The flag is turned first and the row follows it. The expanded and collapsed slots that
    // setExpanded triggers then write the same value again.
    phonebooks[pb]->expanded = !phonebooks[pb]->expanded;
    item->setExpanded(phonebooks[pb]->expanded);
    ui->Trashcan->setEnabled(pb != 0);
}

void choosestation::on_StationList_itemActivated(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(item);
    Q_UNUSED(column);
}

void choosestation::on_StationList_currentItemChanged(QTreeWidgetItem* current,
                                                      QTreeWidgetItem* previous)
{
    Q_UNUSED(current);
    Q_UNUSED(previous);
}

// The current item only decides between station and phonebook. Since IsLocked is also true for
// indexes outside the store, the station is read only when the selection is valid.
void choosestation::on_Edit_clicked()
{
    QTreeWidgetItem* item = ui->StationList->currentItem();
    if (item == nullptr)
        return;
    if (item->parent() != nullptr) {
        // The editor shows which station it edits: the selected one.
        if (!IsLocked(currentPhonebook, currentStation))
            emit EditStation(phonebooks[currentPhonebook]->stations[currentStation],
                             currentPhonebook,
                             currentStation);
        return;
    }
    const int pb = DecodePhonebook(item);
    // Only phonebooks whose source starts with "http", which includes "https", can be edited this
    // way.
    if (pb >= 0 && phonebooks[pb]->source.startsWith(QLatin1String("http")))
        emit PhonebookFromInternet(phonebooks[pb]->source);
}

void choosestation::on_Trashcan_clicked()
{
    QTreeWidgetItem* item = ui->StationList->currentItem();
    if (item == nullptr)
        return;
    // The box names the current item; that item is what goes, whatever is selected.
    const TreeTarget target = TargetOf(item);
    QMessageBox box(QMessageBox::Warning,
                    tr("Delete Station"),
                    tr("Removing \"%1\",\nAre you sure ?").arg(item->text(0)),
                    QMessageBox::Yes | QMessageBox::No,
                    this);
    // Names may contain characters that look like markup; as plain text a name such as "<b>A</b>"
    // is shown literally.
    box.setTextFormat(Qt::PlainText);
    PrepareMessageBox(&box);
    if (runMessageBox(&box) != QMessageBox::Yes)
        return;
    int pb = -1;
    int st = -1;
    // Whatever was removed while the box was open is no longer found, and nothing else is deleted
    // in its place.
    if (!Resolve(target, &pb, &st))
        return;
    if (st >= 0)
        RemoveStation(pb, st);
    else
        RemovePhonebook(pb);
    FillStationList(true);
}

void choosestation::on_done_clicked()
{
    emit hideme();
}

void choosestation::on_DefaultButton_clicked()
{
    QTreeWidgetItem* item = ui->StationList->currentItem();
    if (item == nullptr)
        return;
    // On a station the button just closes the window, without selecting that station; on a
    // phonebook row it opens or closes the row.
    if (item->childCount() == 0) {
        emit hideme();
        return;
    }
    const int pb = DecodePhonebook(item);
    if (pb < 0)
        return;
    phonebooks[pb]->expanded = !phonebooks[pb]->expanded;
    item->setExpanded(phonebooks[pb]->expanded);
}

void choosestation::on_editFilter_textEdited(QString text)
{
    Q_UNUSED(text);
    FillStationList(false);
}

void choosestation::on_pushClear_clicked()
{
    if (ui->editFilter->text().isEmpty())
        return;
    // clear() does not emit textEdited, so the filter slot does not run and the tree has to be
    // refilled here.
    ui->editFilter->clear();
    FillStationList(false);
    ui->editFilter->setFocus();
}

// ---- The live lock ----

void choosestation::SetLiveActive(bool live)
{
    QTreeWidget* tree = ui->StationList;
    const bool sipCall =
        currentProfile.protocol == kProtocolSip || currentProfile.protocol == kProtocolAvSip;
    // With presence on, stations are enabled one by one: during a SIP call those with a presence
    // address stay usable, and the click slots ignore the disabled ones. Without presence the
    // whole tree is locked.
    if (presenceOn) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            for (int c = 0; c < top->childCount(); ++c) {
                QTreeWidgetItem* item = top->child(c);
                bool enabled = true;
                if (live) {
                    int pb = -1;
                    int st = -1;
                    // The order matters: pb and st are valid only after DecodeStation has
                    // succeeded, and presenceState is indexed with them.
                    enabled = sipCall && DecodeStation(item, &pb, &st) &&
                              phonebooks[pb]->presenceState[st] != kPresenceNoAddress;
                }
                item->setDisabled(!enabled);
            }
        }
    } else {
        tree->setEnabled(!live);
    }
    ui->Sort->setEnabled(!live);
    ui->AddNew->setEnabled(!live);
    if (live) {
        ui->Edit->setEnabled(false);
        ui->Trashcan->setEnabled(false);
        return;
    }
    // After the call the buttons follow the current item: a phonebook row or a locked station
    // switches them off. Without a current item they are enabled, but their slots then return at
    // once.
    QTreeWidgetItem* current = tree->currentItem();
    bool editable = true;
    if (current != nullptr) {
        int pb = -1;
        int st = -1;
        editable = DecodeStation(current, &pb, &st) && !IsLocked(pb, st);
    }
    ui->Edit->setEnabled(editable);
    ui->Trashcan->setEnabled(editable);
}

// ---- Showing, hiding and the language ----

void choosestation::SortBySettings()
{
    // Reads what hideEvent wrote: order 1 is descending, anything else ascending, and without
    // settings the names are sorted ascending. The header keeps column and order for the next time
    // sorting is switched on.
    int column = 0;
    int order = 0;
    if (SettingsStore != nullptr) {
        column = SettingsStore->value(QStringLiteral("Stations/SortColumn"), 0).toInt();
        order = SettingsStore->value(QStringLiteral("Stations/SortOrder"), 0).toInt();
    }
    ui->StationList->sortByColumn(column, order == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void choosestation::RestoreSortOrder()
{
    SortBySettings();
    sortEnabled = SettingsStore != nullptr &&
                  SettingsStore->value(QStringLiteral("Stations/Sort"), 0).toInt() != 0;
    // setChecked does not emit clicked, so on_Sort_clicked does not run and the setting is not
    // written back.
    ui->Sort->setChecked(sortEnabled);
}

// Shared by showEvent and, while the window is visible, by Retranslate.
void choosestation::ShowSteps()
{
    ui->StationList->setHeaderLabels({tr("Name"), QString(), tr("Last used")});
    setWindowState(Qt::WindowNoState);
    FitGeometryToScreen(this, &windowRect);
    ui->labelSIPurl->hide();
    SortBySettings();
    // The filter is cleared before the refill because FillStationList reads it; the other way
    // round the tree would still show the old matches.
    ui->editFilter->clear();
    FillStationList(true);
    ui->StationList->setFocus();
    activateWindow();
}

void choosestation::showEvent(QShowEvent* event)
{
    ShowSteps();
    QDialog::showEvent(event);
}

void choosestation::hideEvent(QHideEvent* event)
{
    // A maximized window keeps the rectangle it had before, so that the normal size is what gets
    // stored.
    if (!isMaximized())
        windowRect = geometry();
    if (SettingsStore != nullptr) {
        SettingsStore->setValue(QStringLiteral("Geometry/ChooseStation"), windowRect);
        SettingsStore->setValue(QStringLiteral("Stations/SortColumn"),
                                ui->StationList->sortColumn());
        SettingsStore->setValue(
            QStringLiteral("Stations/SortOrder"),
            ui->StationList->header()->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0);
    }
    QDialog::hideEvent(event);
}

void choosestation::Retranslate()
{
    ui->retranslateUi(this);
    // The last-used column in the new language, in place: the selection stays untouched.
    for (QTreeWidgetItemIterator it(ui->StationList); *it != nullptr; ++it) {
        int pb = -1;
        int st = -1;
        // Phonebook rows fail to decode and keep their text. Station texts are made afresh from
        // the store, so a stored date follows the new language.
        if (DecodeStation(*it, &pb, &st))
            (*it)->setText(2,
                           phonebooks[pb]->stations[st]->codec >= 128
                               ? tr("Unsupported codec")
                               : LastUsedShown(phonebooks[pb]->lastUsed[st]));
    }
    if (isVisible())
        ShowSteps();
}
