// What a user does with the windows of the acceptance tests' program (acceptance_support.h):
// typing into a field, picking a combo entry, pressing a button, clicking a station of the
// phonebook window, opening a tab of the settings dialog. Each fails the test when the widget is
// missing or cannot be used. Header-only, for the acceptance test sources.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "acceptance_support.h"
#include "choosestation.h"
#include "mainwindow.h"
#include "options.h"
#include "ui_mainwindow.h"

template <class T> T* AcceptanceChild(QObject* parent, const char* name)
{
    return parent != nullptr ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
}

// Clears a line edit and types text into it.
inline void AcceptanceType(QWidget* form, const char* name, const QString& text)
{
    auto* edit = AcceptanceChild<QLineEdit>(form, name);
    ASSERT_NE(nullptr, edit) << name;
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Picks the entry of a combo box that shows text.
inline void AcceptanceChoose(QWidget* form, const char* name, const QString& text)
{
    auto* combo = AcceptanceChild<QComboBox>(form, name);
    ASSERT_NE(nullptr, combo) << name;
    const int at = combo->findText(text);
    ASSERT_GE(at, 0) << name << ": no entry " << text.toStdString();
    combo->setCurrentIndex(at);
    ASSERT_EQ(text, combo->currentText()) << name;
}

// Presses an enabled button.
inline void AcceptanceClick(QWidget* form, const char* name)
{
    auto* button = AcceptanceChild<QAbstractButton>(form, name);
    ASSERT_NE(nullptr, button) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The station item named name in the phonebook window's tree (not a phonebook's), or null.
inline QTreeWidgetItem* AcceptanceStationItem(choosestation* book, const QString& name)
{
    for (QTreeWidgetItem* item :
         book->stationTree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0))
        if (item->parent() != nullptr)
            return item;
    return nullptr;
}

// Opens the phonebook window through its menu entry.
inline choosestation* AcceptanceOpenPhonebook(AcceptanceApp& app)
{
    app.Window()->ui->actionSelect_a_station->trigger();
    choosestation* book = app.Window()->chooseStation;
    EXPECT_TRUE(book != nullptr && book->isVisible());
    return book;
}

// Clicks a station of the phonebook window's tree, its phonebook opened first.
inline void AcceptanceClickStation(choosestation* book, const QString& name)
{
    QTreeWidgetItem* item = AcceptanceStationItem(book, name);
    ASSERT_NE(nullptr, item) << name.toStdString();
    item->parent()->setExpanded(true);
    book->stationTree->scrollToItem(item);
    const QRect r = book->stationTree->visualItemRect(item);
    ASSERT_FALSE(r.isEmpty()) << name.toStdString();
    QTest::mouseClick(book->stationTree->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    ASSERT_EQ(item, book->stationTree->currentItem());
}

// Opens the settings dialog through its menu entry, on the tab named tab.
inline Options* AcceptanceOpenOptions(AcceptanceApp& app, const char* tab)
{
    app.Window()->ui->actionOptions->trigger();
    Options* o = app.Window()->options;
    EXPECT_TRUE(o != nullptr && o->isVisible());
    auto* tabs = AcceptanceChild<QTabWidget>(o, "tabWidget");
    auto* page = AcceptanceChild<QWidget>(o, tab);
    EXPECT_TRUE(tabs != nullptr && page != nullptr) << tab;
    if (tabs != nullptr && page != nullptr)
        tabs->setCurrentWidget(page);
    return o;
}

// Presses the settings dialog's OK and waits until it is gone.
inline void AcceptanceOptionsOk(AcceptanceApp& app, Options* o)
{
    AcceptanceClick(o, "OK");
    ASSERT_TRUE(app.WaitUntil([o] { return !o->isVisible(); }, "the settings dialog's OK"))
        << app.Failure().toStdString();
}
