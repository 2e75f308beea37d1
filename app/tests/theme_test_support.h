// What the theme, language and about tests share: a fixture with a main window on a cleared
// settings store, boxes answered and recorded, no session bus, and the application's palette,
// sheet and theme put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPalette>
#include <QSettings>

#include "appcore.h"
#include "mainwindow.h"
#include "scoped_env.h"
#include "theme.h"
#include "windowhelpers.h"

struct RecordedBox {
    QString title;
    QString text;
};

class MainWindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // An empty address: the desktop's scheme is never asked over a bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "");
        qputenv("ORVACAST_TEST_AUDIO", "null");
        // Empty reads as unset. The names stay in the environment while the window's threads
        // run: adding a name again would move the environment under a thread reading it.
        qputenv("ORVACAST_THEME_DARK", "");
        qputenv("ORVACAST_ACCENT_COLOR", "");
        QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
        InstallLocation = kInstallDefault;
        QSettings().clear();
        QSettings().sync();
        palette = QApplication::palette();
        currentTheme = kThemeNone;
        SetMessageBoxHook([this](QMessageBox* box) {
            boxes.push_back({box->windowTitle(), box->text()});
            return int(QMessageBox::Ok);
        });
        w = std::make_unique<MainWindow>();
        boxes.clear();
    }
    void TearDown() override
    {
        w.reset();
        SetMessageBoxHook(MessageBoxHook());
        QApplication::setPalette(palette);
        qApp->setStyleSheet(QString());
        currentTheme = kThemeNone;
    }
    std::unique_ptr<MainWindow> w;
    std::vector<RecordedBox> boxes;
    QPalette palette;
};
