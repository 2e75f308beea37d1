// A CLiveLib over the fake WASAPI and ASIO layers, a private settings store, a device watcher
// that never polls anything real, and a message-box hook that records each box (title and text)
// and answers Ok. The dialog is made by the test, after it has written the settings it needs.
#pragma once

#include <gtest/gtest.h>
#include <memory>

#include <QComboBox>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>

#include "appcore.h"
#include "backends/asio/asiohost.h"
#include "backends/wasapi/wasapi.h"
#include "chooseaudioio.h"
#include "clivelib.h"
#include "devicenotify/audiodevicenotifications.h"
#include "fake_backends.h"
#include "ui_chooseaudioio.h"
#include "windowhelpers.h"

// The endpoints every fake WASAPI object lists; a test may change them before the next listing.
struct DialogEndpoints {
    inline static QList<WasapiDevice> capture, render;
    static void Reset()
    {
        capture = {FakeEndpoint("Mono Mic", 1, false, false),
                   FakeEndpoint("Line In", 2, true, false),
                   FakeEndpoint("Octo In", 8, false, false)};
        render = {FakeEndpoint("Speakers", 2, false, true),
                  FakeEndpoint("Mono Out", 1, false, false),
                  FakeEndpoint("Octo Out", 8, false, false)};
    }
    static Wasapi* Make()
    {
        Wasapi* w = FakeWasapi::Make();
        w->captureDevices = capture;
        w->renderDevices = render;
        return w;
    }
};

class DialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        DialogEndpoints::Reset();
        SetWasapiFactory(&DialogEndpoints::Make);
        FakeAsio::Reset();
        SetAsioHostLayer(&FakeAsio::layer);
        chooseaudioio::notificationsFactory = [] {
            return new AudioDeviceNotifications(
                3600 * 1000, [](DeviceSnapshot*) {}, [] { return QStringList(); });
        };
        previousHook_ = SetMessageBoxHook([this](QMessageBox* box) {
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            return int(QMessageBox::Ok);
        });
        lib_ = std::make_unique<CLiveLib>();
    }
    void TearDown() override
    {
        dialog_.reset();
        lib_.reset();
        SetMessageBoxHook(previousHook_);
        chooseaudioio::notificationsFactory = {};
        SetAsioHostLayer(nullptr);
        SetWasapiFactory(nullptr);
    }

    QSettings& Settings() { return *store_.settings(); }
    // Makes the dialog from the settings written so far; shown when show is set.
    chooseaudioio& Make(bool show = true)
    {
        dialog_ = std::make_unique<chooseaudioio>();
        if (show)
            dialog_->show();
        return *dialog_;
    }
    Ui::chooseaudioio& Form() { return *dialog_->form; }
    // Makes the back-end entry with this string current, as the user would.
    void ChooseBackend(const char* driver)
    {
        QComboBox* asio = Form().asio;
        const int i = asio->findData(QString::fromLatin1(driver));
        ASSERT_GE(i, 0) << driver;
        asio->setCurrentIndex(i);
    }
    // Selects the named device in an endpoint list (inputdevices, outputdevices, asiodevices).
    static void Select(QTreeWidget* list, const QString& name)
    {
        const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << qPrintable(name);
        list->setCurrentItem(found.first());
    }
    static QStringList ColumnLabels(QTableWidget* t)
    {
        QStringList labels;
        for (int c = 0; c < t->columnCount(); ++c)
            labels << t->horizontalHeaderItem(c)->text();
        return labels;
    }
    static QStringList RowLabels(QTableWidget* t)
    {
        QStringList labels;
        for (int r = 0; r < t->rowCount(); ++r)
            labels << t->verticalHeaderItem(r)->text();
        return labels;
    }
    static QStringList Names(const QList<AudioChannel>& channels)
    {
        QStringList names;
        for (const AudioChannel& c : channels)
            names << c.name;
        return names;
    }

    QStringList boxes;  // "title|text" of each box shown
    ScopedSettingsStore store_;
    std::unique_ptr<CLiveLib> lib_;
    std::unique_ptr<chooseaudioio> dialog_;

private:
    MessageBoxHook previousHook_;
};
