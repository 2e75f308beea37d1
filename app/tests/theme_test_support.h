// What the theme, language and about tests share: an environment variable set for a scope, and
// a fixture with a main window on a cleared settings store, boxes answered and recorded, no
// session bus, and the application's palette, sheet and theme put back afterwards.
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
#include "theme.h"
#include "windowhelpers.h"

class ScopedEnv {
public:
    // value null: the variable is removed for the scope.
    ScopedEnv(const char* name, const char* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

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
        qunsetenv("ORVACAST_THEME_DARK");
        qunsetenv("ORVACAST_ACCENT_COLOR");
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
