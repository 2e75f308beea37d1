// The dialog's device lists and matrices per back-end, the completeness and rate checks, the cue
// test, device-change reports and the controller frames, over the fake layers.
#include <atomic>
#include <thread>

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "controllerapp.h"
#include "dialog_fixture.h"
#include "progress_watchdog.h"
#include "ui_chooseaudioio.h"

namespace channels_cue_test {

namespace {

// Presses cell (row, column) as the user does.
void Press(matrixSelection* m, int row, int column)
{
    // The constructor connects cellPressed to check, so the mark has changed and
    // newSelectionAccepted has been emitted by the time this returns.
    emit m->cellPressed(row, column);
}

}  // namespace

TEST_F(DialogTest, SwitchingToWasapiShowsTheEndpointListsAndEnumeratesAfresh)
{
    chooseaudioio& d = Make();
    // Read after Make, so that only what the switch itself creates counts.
    const int made = FakeWasapi::made;
    ChooseBackend("Wasapi Shared Mode");
    EXPECT_GT(FakeWasapi::made, made);
    EXPECT_FALSE(Form().AudioInput->isVisibleTo(&d));
    EXPECT_FALSE(Form().AudioOutput->isVisibleTo(&d));
    EXPECT_TRUE(Form().inputdevices->isVisibleTo(&d));
    EXPECT_TRUE(Form().outputdevices->isVisibleTo(&d));
    EXPECT_TRUE(Form().frameWasapiLatency->isVisibleTo(&d));
    EXPECT_FALSE(Form().asiodevices->isVisibleTo(&d));
    EXPECT_TRUE(Form().asioframe->isVisibleTo(&d));  // three back-ends are offered
    EXPECT_EQ(Form().asio->count(), 3);              // no ASIO driver installed
}

TEST_F(DialogTest, EndpointChannelCountsDecideLayoutAndMatrix)
{
    chooseaudioio& d = Make();
    ChooseBackend("Wasapi Shared Mode");
    // Two channels: Stereo, forced; "L" carries left and "R" right.
    Select(Form().inputdevices, QStringLiteral("Line In"));
    EXPECT_EQ(Form().UseInputsModes->currentIndex(), 1);
    // A two-channel endpoint leaves nothing to choose, so the layout box is both disabled and
    // hidden, and the matrix stays hidden too.
    EXPECT_FALSE(Form().UseInputsModes->isEnabled());
    EXPECT_FALSE(Form().UseInputsModes->isVisibleTo(&d));
    EXPECT_FALSE(Form().InputMatrix->isVisibleTo(&d));
    EXPECT_EQ(Names(d.input.channels), (QStringList{"L", "R"}));
    EXPECT_TRUE(Form().MonoInputframe->isVisibleTo(&d));  // Stereo shows the mono choice
    // One channel: Mono.
    Select(Form().inputdevices, QStringLiteral("Mono Mic"));
    // The index moves from 1 back to 0, so the layout follows the endpoint and not the previous
    // selection.
    EXPECT_EQ(Form().UseInputsModes->currentIndex(), 0);
    EXPECT_EQ(Names(d.input.channels), (QStringList{"M"}));
    EXPECT_FALSE(Form().MonoInputframe->isVisibleTo(&d));
    // Eight: the matrix with rows "1" to "8", the layout enabled again at Stereo.
    Select(Form().inputdevices, QStringLiteral("Octo In"));
    // "Line In" left the box disabled and "Mono Mic" left it at index 0; both leftovers have to be
    // undone here.
    EXPECT_TRUE(Form().UseInputsModes->isEnabled());
    EXPECT_EQ(Form().UseInputsModes->currentIndex(), 1);
    EXPECT_TRUE(Form().InputMatrix->isVisibleTo(&d));
    EXPECT_EQ(RowLabels(Form().InputMatrix), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(ColumnLabels(Form().InputMatrix), (QStringList{"Left", "Right"}));
}

TEST_F(DialogTest, SurroundNeedsAMarkInEveryColumnBeforeOk)
{
    Settings().setValue("Audio/Interface", "Wasapi Shared Mode");
    Settings().setValue("Audio/Input", "Octo In");
    Settings().setValue("Audio/Output", "Speakers");
    chooseaudioio& d = Make();
    Form().UseInputsModes->setCurrentIndex(2);
    // QComboBox emits activated for user choices only, not for setCurrentIndex, so the test emits
    // it by hand.
    emit Form().UseInputsModes->activated(2);
    matrixSelection* m = Form().InputMatrix;
    EXPECT_EQ(ColumnLabels(m), (QStringList{"L", "R", "C", "LFE", "SL", "SR"}));
    for (int c = 0; c < 6; ++c) {
        // Checked before each press: with c of 6 columns marked, OK must still be locked.
        EXPECT_FALSE(Form().OK->isEnabled()) << c;
        // Column c takes row c + 2, so columns 0 to 5 use rows 2 to 7. No row repeats; a repeated
        // row would make check clear the earlier mark.
        Press(m, c + 2, c);
    }
    EXPECT_TRUE(Form().OK->isEnabled());
    Form().OK->click();
    // Rows are labelled from "1", so row 2 gives the name "3", while the stored index below stays
    // zero-based at 2.
    EXPECT_EQ(Names(lib_->input.channels), (QStringList{"3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(lib_->input.channels.at(0).index, 2);
    EXPECT_EQ(Settings().value("Audio/UseInputsMode").toInt(), 2);
    // 7.1 rebuilds with eight columns; the six chosen channels come back by name.
    Form().UseInputsModes->setCurrentIndex(3);
    emit Form().UseInputsModes->activated(3);
    EXPECT_EQ(m->columnCount(), 8);
    EXPECT_EQ(m->Marks().size(), 6);
    // Six marks in eight columns leave columns 6 and 7 empty, which is enough to lock OK again.
    EXPECT_FALSE(Form().OK->isEnabled());
    (void)d;
}

TEST_F(DialogTest, AColumnMarkedTwiceDoesNotStandInForAnEmptyOne)
{
    // An ASIO driver whose three input channels share one name: the saved choice marks all three
    // rows in columns 0 and 1 and nothing in columns 2 to 5 of "5.1", as many marks as columns.
    FakeAsio::names = QStringList{"Same Names"};
    FakeAsio::loadable = "Same Names";
    FakeAsio::probe.inputs = QStringList{"A", "A", "A"};
    FakeAsio::probe.outputs = QStringList{"L", "R"};
    QSettings& s = Settings();
    s.setValue("Audio/Interface", "ASIO");
    s.setValue("Audio/Input", "Same Names");
    s.setValue("Audio/Output", "Same Names");
    s.setValue("Audio/UseInputsMode", 2);
    s.beginWriteArray("Audio/InputMChns", 6);
    // InitAudioIO compares names, so each "A" matches all three rows: 2 columns x 3 rows = 6
    // marks. "x" matches no row.
    const char* names[] = {"A", "A", "x", "x", "x", "x"};
    for (int i = 0; i < 6; ++i) {
        s.setArrayIndex(i);
        // The remainder keeps the saved indices at 0 to 2, within the driver's three inputs.
        s.setValue("Chn", i % 3);
        s.setValue("Name", names[i]);
    }
    s.endArray();
    chooseaudioio& d = Make();
    matrixSelection* m = Form().InputMatrix;
    ASSERT_EQ(m->columnCount(), 6);
    EXPECT_EQ(m->Marks().size(), 6);  // rows 0 to 2 in columns 0 and 1
    // Marks and columns both number six, so comparing totals would pass. EachColumnMarkedOnce
    // already fails at column 0, which holds three marks.
    EXPECT_FALSE(Form().OK->isEnabled());
    EXPECT_FALSE(Form().checkCue->isEnabled());
    // Apply reads only the entries that exist, even on such a matrix.
    d.Apply();
    // Six cells are marked but the driver has three inputs, so the result may hold three channels
    // at most.
    EXPECT_LE(d.input.channels.size(), 3);
}

TEST_F(DialogTest, SelectingAnAsioDriverLoadsItsChannels)
{
    FakeAsio::names = QStringList{"Other", "Eight"};
    // Two drivers are listed but only this one loads, so the labels and counts checked below have
    // to come from selecting it.
    FakeAsio::loadable = "Eight";
    FakeAsio::probe.inputs = QStringList{"In L", "In R"};
    FakeAsio::probe.outputs = QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
    chooseaudioio& d = Make();
    ChooseBackend("ASIO");
    EXPECT_TRUE(Form().asiodevices->isVisibleTo(&d));
    EXPECT_TRUE(Form().asiocontrolpanel->isVisibleTo(&d));
    EXPECT_FALSE(Form().inputdevices->isVisibleTo(&d));
    EXPECT_FALSE(Form().frameWasapiLatency->isVisibleTo(&d));
    Select(Form().asiodevices, QStringLiteral("Eight"));
    EXPECT_EQ(RowLabels(Form().InputMatrix), (QStringList{"In L", "In R"}));
    // Two inputs lead to the Stereo layout, as with a two-channel endpoint.
    EXPECT_EQ(Form().UseInputsModes->currentIndex(), 1);
    EXPECT_EQ(Form().OutputMatrix->rowCount(), 8);
    // isHidden looks at the frame's own state; isVisibleTo would also be false if merely a parent
    // were hidden.
    EXPECT_TRUE(Form().MonoOutputframe->isHidden());  // the output matrix is shown
}

TEST_F(DialogTest, SharedModeRatesMustAgree)
{
    // Changed before Make, because the dialog already compares the stored devices while it is
    // being set up: 44100 Hz in against 48000 Hz out.
    DialogEndpoints::capture[1].mixRate = 44100;  // "Line In"
    Settings().setValue("Audio/Interface", "Wasapi Shared Mode");
    Settings().setValue("Audio/Input", "Line In");
    Settings().setValue("Audio/Output", "Speakers");
    chooseaudioio& d = Make();
    EXPECT_TRUE(boxes.contains(QStringLiteral(
        "Samplerates not Equal|For Wasapi Shared, samplerates of input and output have to be "
        "the same !")))
        << qPrintable(boxes.join('\n'));
    EXPECT_TRUE(Form().label_input_fs->isVisibleTo(&d));
    EXPECT_EQ(Form().label_input_fs->text(), QStringLiteral("! Input FS = 44100 Hz"));
    EXPECT_EQ(Form().label_output_fs->text(), QStringLiteral("! Output FS = 48000 Hz"));
    // The differing rates alone lock OK and the cue test, for "Line In" has two channels and needs
    // no marks.
    EXPECT_FALSE(Form().OK->isEnabled());
    EXPECT_FALSE(Form().checkCue->isEnabled());
    // The box comes again with each check.
    const qsizetype shown = boxes.size();
    // Repeated with nothing changed: exactly one more box must appear, so the warning is not
    // limited to the first check.
    d.testAll();
    EXPECT_EQ(boxes.size(), shown + 1);
    // Equal rates: no labels, no box.
    boxes.clear();
    Select(Form().inputdevices, QStringLiteral("Octo In"));
    // Calls the slot directly, with the same effect as a press. Stereo has two columns, so the
    // marks at (0, 0) and (1, 1) complete the matrix.
    Form().InputMatrix->check(0, 0);
    Form().InputMatrix->check(1, 1);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(Form().label_input_fs->isVisibleTo(&d));
    // OK needs both conditions at once: equal rates and one mark in each column.
    EXPECT_TRUE(Form().OK->isEnabled());
    // Exclusive mode does not compare.
    DialogEndpoints::capture[1].mixRate = 44100;
    ChooseBackend("Wasapi Exclusive Mode");
    Select(Form().inputdevices, QStringLiteral("Line In"));
    // The list was last cleared before the equal-rate steps, so this also covers the back-end
    // switch and the selection of the 44100 Hz device.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DialogTest, CueTestLocksOkAndCancelUntilARefreshEndsIt)
{
    QList<bool> asked;
    bool answer = true;
    chooseaudioio& d = Make();
    // The lambda's return value is the reply to the signal, and answer is captured by reference,
    // so a later assignment changes the reply without reconnecting.
    QObject::connect(&d, &chooseaudioio::live_cue, [&](bool on) {
        asked << on;
        return answer;
    });
    // Asserted, because click() does nothing on a disabled button and the rest of the test would
    // then mean little.
    ASSERT_TRUE(Form().checkCue->isEnabled());
    Form().checkCue->click();
    EXPECT_EQ(asked, (QList<bool>{true}));
    EXPECT_FALSE(Form().OK->isEnabled());
    // Cancel is locked as well, so neither button can close the dialog while the cue runs.
    EXPECT_FALSE(Form().Cancel->isEnabled());
    // A radio button ends it.
    Form().right->click();
    EXPECT_FALSE(Form().checkCue->isChecked());
    // The second entry, false, is the request to stop; the start is not asked for again.
    EXPECT_EQ(asked, (QList<bool>{true, false}));
    EXPECT_TRUE(Form().OK->isEnabled());
    EXPECT_TRUE(Form().Cancel->isEnabled());
    // A refused cue unchecks without a second call.
    answer = false;
    // Emptied before each part, so that the expected list holds that part's requests alone.
    asked.clear();
    Form().checkCue->click();
    EXPECT_FALSE(Form().checkCue->isChecked());
    // A refused start has nothing to stop, so no false follows the true.
    EXPECT_EQ(asked, (QList<bool>{true}));
    EXPECT_TRUE(Form().Cancel->isEnabled());
    // Hiding ends a running test.
    answer = true;
    asked.clear();
    Form().checkCue->click();
    d.hide();
    EXPECT_FALSE(Form().checkCue->isChecked());
    // hide() must send the stop request itself, since no button was pressed.
    EXPECT_EQ(asked, (QList<bool>{true, false}));
}

TEST_F(DialogTest, DeviceChangeWarnsOnlyWhileHiddenAndReusesOneBox)
{
    Settings().setValue("Audio/Interface", "Wasapi Shared Mode");
    Settings().setValue("Audio/Input", "Line In");
    Settings().setValue("Audio/Output", "Speakers");
    chooseaudioio& d = Make(false);  // never shown counts as hidden
    // A second report arrives while the first box runs.
    QStringList texts;
    // Stands in for running the box. It reads the text, sends the second report from inside, lets
    // the events run and reads the text of the same box again.
    const MessageBoxHook outer = SetMessageBoxHook([&](QMessageBox* box) {
        texts << box->text();
        d.notifications->OnDeviceStateChanged(QStringLiteral("Line In"), 4);
        QCoreApplication::processEvents();
        texts << box->text();
        return int(QMessageBox::Ok);
    });
    d.notifications->OnDeviceStateChanged(QStringLiteral("Speakers"), 8);
    QCoreApplication::processEvents();
    // Put back before the assertions: the lambda refers to locals of this test, and a failing
    // ASSERT would return with it still installed.
    SetMessageBoxHook(outer);
    // One run of the hook adds two texts. A second box for the second report would run it again
    // and add more.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0],
              QStringLiteral("Your currently selected audio output is unplugged:\nSpeakers"));
    // The merged text takes its wording from the later report (state 4, removed) and lists both
    // devices, the later one first.
    EXPECT_EQ(
        texts[1],
        QStringLiteral("Your currently selected audio device is removed:\nLine In\nSpeakers"));
    QMessageBox* box = chooseaudioio::DeviceChangeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);

    // No warning: a device coming back, a device not chosen, a visible dialog, or ASIO.
    boxes.clear();
    // The first pair is a chosen device with state 1, the second an unchosen device with state 4.
    // Each differs from a warning case in one respect.
    for (auto [name, state] : {std::pair{"Line In", 1u}, std::pair{"Octo In", 4u}}) {
        d.notifications->OnDeviceStateChanged(QString::fromLatin1(name), state);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(boxes.isEmpty());
    d.show();
    DialogEndpoints::capture.removeAt(2);  // "Octo In" goes
    // The report names "Line In" although "Octo In" is the one that went, so the list must be read
    // afresh and not just edited by the reported name.
    d.notifications->OnDeviceStateChanged(QStringLiteral("Line In"), 4);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(Form().inputdevices->findItems("Octo In", Qt::MatchExactly).isEmpty());
    d.hide();
    // Set directly on the dialog, without going through the back-end choice. The same report for
    // the stored input must now stay silent.
    d.driver = QStringLiteral("ASIO");
    d.notifications->OnDeviceStateChanged(QStringLiteral("Line In"), 4);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.isEmpty());
    // The pointer is the one from the first warning, so the box is kept and reused, not created
    // anew.
    EXPECT_EQ(chooseaudioio::DeviceChangeBox(), box);
}

// A device that comes or goes while the dialog is open lists the devices again; what the user
// picked there but has not applied stays picked, matrix marks included, while its device is
// listed. A picked device that went leaves the stored device picked.
TEST_F(DialogTest, RefreshOfTheOpenDialogKeepsThePickWhileItsDeviceIsListed)
{
    Settings().setValue("Audio/Interface", "Wasapi Shared Mode");
    Settings().setValue("Audio/Input", "Line In");
    Settings().setValue("Audio/Output", "Speakers");
    chooseaudioio& d = Make();
    // Delivers a report and then runs the event loop, so that the dialog has handled it before the
    // next check.
    const auto report = [&d](const char* name, unsigned int state) {
        d.notifications->OnDeviceStateChanged(QString::fromLatin1(name), state);
        QCoreApplication::processEvents();
    };
    // Gives the device name only if exactly one item is selected and it is also the current one.
    // Otherwise it gives a text such as "(0 selected)", which equals no device name and explains
    // the failure.
    const auto picked = [](QTreeWidget* list) {
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        return selected.size() == 1 && selected.first() == list->currentItem()
                   ? selected.first()->text(0)
                   : QStringLiteral("(%1 selected)").arg(selected.size());
    };
    Select(Form().inputdevices, QStringLiteral("Octo In"));
    // Rows 5 and 6 lie off the diagonal, so these marks cannot be mistaken for a default. Their
    // names are "6" and "7", which the stored channels show at the end.
    Press(Form().InputMatrix, 5, 0);
    Press(Form().InputMatrix, 6, 1);
    Select(Form().outputdevices, QStringLiteral("Mono Out"));
    // Marks() goes row by row, so the pairs must be listed in that order to compare equal.
    const QList<QPair<int, int>> marks{{5, 0}, {6, 1}};
    ASSERT_EQ(Form().InputMatrix->Marks(), marks);
    ASSERT_TRUE(Form().OK->isEnabled());

    DialogEndpoints::capture.append(FakeEndpoint("Hot In", 2, false, false));
    DialogEndpoints::render.append(FakeEndpoint("Hot Out", 2, false, false));
    // Names only "Hot Out", yet "Hot In" has to appear too: one report refreshes both lists.
    report("Hot Out", 1);
    EXPECT_EQ(Form().inputdevices->findItems("Hot In", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(Form().outputdevices->findItems("Hot Out", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(picked(Form().inputdevices), QStringLiteral("Octo In"));
    EXPECT_EQ(picked(Form().outputdevices), QStringLiteral("Mono Out"));
    // These marks were never applied, so a rebuild from the stored device alone would lose them.
    EXPECT_EQ(Form().InputMatrix->Marks(), marks);
    EXPECT_TRUE(Form().OK->isEnabled());

    // The picked output goes: the stored one is picked, the input pick stays.
    DialogEndpoints::render.removeAt(1);
    report("Mono Out", 4);
    EXPECT_TRUE(Form().outputdevices->findItems("Mono Out", Qt::MatchExactly).isEmpty());
    // "Speakers" comes from the settings, for the unapplied pick no longer has an entry to return
    // to.
    EXPECT_EQ(picked(Form().outputdevices), QStringLiteral("Speakers"));
    EXPECT_EQ(picked(Form().inputdevices), QStringLiteral("Octo In"));
    EXPECT_EQ(Form().InputMatrix->Marks(), marks);
    // Asserted, because a locked OK would ignore the click and the stored values below would fail
    // for a misleading reason.
    ASSERT_TRUE(Form().OK->isEnabled());
    Form().OK->click();
    EXPECT_EQ(lib_->input.name, QStringLiteral("Octo In"));
    EXPECT_EQ(Names(lib_->input.channels), (QStringList{"6", "7"}));
    EXPECT_EQ(lib_->output.name, QStringLiteral("Speakers"));
    // The picked output went, but the dialog was open, so the refresh replaces the warning.
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join('\n'));
}

// Under ASIO the pick is a driver: kept by a refresh while installed, else the stored driver.
TEST_F(DialogTest, RefreshOfTheOpenDialogKeepsThePickedAsioDriverWhileInstalled)
{
    FakeAsio::names = QStringList{"Other", "Eight"};
    FakeAsio::loadable = "Eight";
    FakeAsio::probe.inputs = QStringList{"In L", "In R"};
    FakeAsio::probe.outputs = QStringList{"Out L", "Out R"};
    Settings().setValue("Audio/Interface", "ASIO");
    // The stored driver differs from the one picked below, so a refresh that fell back to the
    // settings would show.
    Settings().setValue("Audio/Input", "Other");
    Settings().setValue("Audio/Output", "Other");
    chooseaudioio& d = Make();
    Select(Form().asiodevices, QStringLiteral("Eight"));
    ASSERT_EQ(RowLabels(Form().InputMatrix), (QStringList{"In L", "In R"}));
    // Calls the slot directly, so the refresh is finished on return and no event loop run is
    // needed.
    d.DeviceChanged(nullptr, QStringLiteral("Hot Out"), 1);
    // Asserted, since the next line dereferences the item.
    ASSERT_NE(Form().asiodevices->currentItem(), nullptr);
    EXPECT_EQ(Form().asiodevices->currentItem()->text(0), QStringLiteral("Eight"));
    EXPECT_EQ(RowLabels(Form().InputMatrix), (QStringList{"In L", "In R"}));
    EXPECT_TRUE(Form().OK->isEnabled());

    FakeAsio::names = QStringList{"Other"};
    // The report concerns an unrelated device; it still makes the dialog read the driver list
    // again and notice that "Eight" is gone.
    d.DeviceChanged(nullptr, QStringLiteral("Hot Out"), 4);
    EXPECT_TRUE(Form().asiodevices->findItems("Eight", Qt::MatchExactly).isEmpty());
    ASSERT_NE(Form().asiodevices->currentItem(), nullptr);
    EXPECT_EQ(Form().asiodevices->currentItem()->text(0), QStringLiteral("Other"));
}

TEST_F(DialogTest, ShowingTheDialogReadsQtNamesAgainAndReportsWhatChanged)
{
    // The watcher reads Qt's names at its start and, while nothing changes, never again; the
    // dialog's show asks for a fresh read, and a device only Qt lists that went meanwhile is
    // reported to the shown dialog, which lists its devices again.
    std::atomic<int> reads{0};
    std::atomic<bool> pulseGone{false};
    // Has to be set before Make, which builds the dialog and with it the watcher.
    chooseaudioio::notificationsFactory = [&] {
        return new AudioDeviceNotifications(
            3600 * 1000,
            [](DeviceSnapshot*) {},
            [&] {
                // Counts each read. The counter and the flag are atomic, so the lambda may run on
                // another thread while the test polls them.
                reads.fetch_add(1);
                return pulseGone.load() ? QStringList{"default"} : QStringList{"default", "pulse"};
            });
    };
    Settings().setValue("Audio/Interface", "Standard Windows");
    chooseaudioio& d = Make(false);
    QStringList reported;
    // With d as the context object, a report from another thread is queued to d's thread, so the
    // list is touched there alone and needs no lock.
    QObject::connect(d.notifications,
                     &AudioDeviceNotifications::DeviceChanged,
                     &d,
                     [&](wchar_t*, QString name, unsigned int state) {
                         reported << QStringLiteral("%1=%2").arg(name).arg(state);
                     });
    ProgressWatchdog watchdog("the watcher's reads of Qt names");
    // Keeps the event loop turning, because queued reports arrive only through it. The loop has no
    // limit of its own; the watchdog is told as each wait begins.
    const auto turnUntil = [&watchdog](auto done) {
        watchdog.Progress();
        while (!done()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // The first read must be over before "pulse" disappears. Otherwise it could be missing from
    // the starting list, and its loss would never be noticed.
    turnUntil([&] { return reads.load() == 1; });
    pulseGone = true;
    d.show();
    // Waits for both, since the read is counted before its report has passed through the event
    // loop.
    turnUntil([&] { return reads.load() == 2 && !reported.isEmpty(); });
    // "default" is in both reads and is not reported; "pulse" is in the first only and comes once,
    // with state 4.
    EXPECT_EQ(QStringList{"pulse=4"}, reported);
    EXPECT_TRUE(boxes.isEmpty());  // shown: no warning
}

TEST_F(DialogTest, DefaultDeviceChangeRecreatesWasapiOnly)
{
    chooseaudioio& d = Make(false);
    // The dialog still has its starting driver, for which a new default device must not request a
    // rebuild.
    d.DefaultDeviceChanged("eRender", "eConsole");
    EXPECT_FALSE(lib_->wasapiRecreate);
    d.driver = QStringLiteral("Wasapi Exclusive Mode");
    d.DefaultDeviceChanged("eRender", "eConsole");
    EXPECT_TRUE(lib_->wasapiRecreate);
}

// One row of the table: the device names go in, and qor and tavo are the expected visibility of
// the two frames. name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
struct ControllerCase {
    const char* name;
    const char* input;
    const char* output;
    bool qor, tavo;
};

class ControllerFrames : public DialogTest, public testing::WithParamInterface<ControllerCase> {};

TEST_P(ControllerFrames, DeviceNamesShowTheirControllersFrame)
{
    const ControllerCase& c = GetParam();
    // Eight channels each, so that both matrices show; the user has pressed a cell in each.
    DialogEndpoints::capture = {FakeEndpoint(c.input, 8, true, false)};
    DialogEndpoints::render = {FakeEndpoint(c.output, 8, false, true)};
    Settings().setValue("Audio/Interface", "Wasapi Shared Mode");
    // The table holds UTF-8 bytes, so the names are decoded as such to match the endpoints.
    Settings().setValue("Audio/Input", QString::fromUtf8(c.input));
    Settings().setValue("Audio/Output", QString::fromUtf8(c.output));
    chooseaudioio& d = Make();
    for (matrixSelection* m : {Form().InputMatrix, Form().OutputMatrix}) {
        m->setCurrentCell(0, 0);
        m->check(0, 0);
    }
    // Checked after the presses, so the frames must still be right once the matrices have been
    // used.
    EXPECT_EQ(Form().qor_frame->isVisibleTo(&d), c.qor);
    EXPECT_EQ(Form().tavo_frame->isVisibleTo(&d), c.tavo);
}

// The qor frame depends on the input name: "qOR Mic" shows it, while "Qor Out" as an output does
// not. The tavo frame is matched on the output in lower case. The last row has markup and a
// non-ASCII letter but neither name, so both frames stay hidden.
const ControllerCase kControllerCases[] = {
    {"qor_input_any_case", "qOR Mic", "Speakers", true, false},
    {"qor_input_non_ascii", "USB QØR interface", "Speakers", true, false},
    {"tavo_output_lower_case", "Line In", "tavo-d cable", false, true},
    {"qor_output_only", "Line In", "Qor Out", false, false},
    {"html_and_latin1_names", "<b>Mic</b> \xc3\xa9", "Speakers <i>", false, false},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         ControllerFrames,
                         testing::ValuesIn(kControllerCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DialogTest, AMissingControllerAppOffersOnlyAConfiguredPage)
{
    QList<QUrl> opened;
    // Records the pages in place of opening a browser, and returns true as if each had opened.
    const UrlOpener previous = SetControllerUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    const QByteArray path = qgetenv("PATH");
    // PATH points to a directory that does not exist, so no controller program can be found
    // through it.
    qputenv("PATH", "/nonexistent/orvacast");
    chooseaudioio& d = Make(false);
    d.on_pushButtonQOR_clicked();
    // No page is configured for this controller yet, so the click opens nothing.
    EXPECT_TRUE(opened.isEmpty());
    Settings().setValue(ControllerPageKey(ControllerApp::kTavo), "https://tavo.example/app");
    d.on_pushButtonTAVOD_clicked();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://tavo.example/app")}));
    // No process object may stay behind as a child of the dialog after the failed lookups.
    EXPECT_TRUE(d.findChildren<QProcess*>().isEmpty());
    // PATH and the opener are shared by the whole process, and the opener refers to a local list,
    // so both are put back. The checks above are EXPECT, not ASSERT, so a failure still reaches
    // these lines.
    qputenv("PATH", path);
    SetControllerUrlOpener(previous);
}

}  // namespace channels_cue_test
