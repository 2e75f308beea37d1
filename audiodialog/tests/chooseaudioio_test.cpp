// The audio I/O dialog over the fake layers: the settings it reads at construction and writes
// at OK and Cancel, what reaches CLiveLib, and input a user or an old settings file may hold.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>

#include "dialog_fixture.h"
#include "ui_chooseaudioio.h"

namespace chooseaudioio_test {

namespace {

// Stores n elements in the form the dialog reads: chn(i) supplies "Chn", and "Name" is the
// one-based position, so element 0 is named "1". The tests compare these names, so a list from the
// library shows which elements were taken.
void WriteArray(QSettings& s, const char* name, int n, const std::function<int(int)>& chn)
{
    // Giving n here records the array's size at once instead of leaving it to follow from the
    // elements written.
    s.beginWriteArray(QLatin1String(name), n);
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        s.setValue("Chn", chn(i));
        s.setValue("Name", QString::number(i + 1));
    }
    s.endArray();
}

int ArraySize(QSettings& s, const char* name)
{
    // beginReadArray returns the stored size, 0 when there is no such array. endArray must follow,
    // or later keys on this shared QSettings would be looked up under the array's prefix.
    const int n = s.beginReadArray(QLatin1String(name));
    s.endArray();
    return n;
}

}  // namespace

TEST_F(DialogTest, FirstStartAppliesQtAudioWithTheDefaults)
{
    // A marker no back-end uses: the next check can only pass if constructing the dialog sets the
    // driver itself.
    lib_->driver = QStringLiteral("unset");
    chooseaudioio& d = Make(false);
    EXPECT_EQ(lib_->driver, QStringLiteral("Off"));
    EXPECT_EQ(lib_->input.name, QStringLiteral("System default"));
    EXPECT_EQ(Names(lib_->input.channels), (QStringList{"L", "R"}));
    EXPECT_EQ(lib_->output.name, QStringLiteral("System default"));
    EXPECT_EQ(lib_->monoInput, 0);
    EXPECT_EQ(lib_->monoOutput.load(), 0);
    // The sign holds the radio button and the magnitude holds the field: -10 appears below as
    // "Default" with the text "10".
    EXPECT_EQ(lib_->wasapiLatency, -10);
    // Everything above came from the constructor alone, since Make(false) does not show the
    // dialog. The controls are looked at only after show().
    EXPECT_FALSE(d.formBuilt);
    d.show();
    EXPECT_TRUE(Form().radioButtonDefault->isChecked());
    EXPECT_EQ(Form().valueLatency->text(), QStringLiteral("10"));
    EXPECT_EQ(Form().asio->currentData().toString(), QStringLiteral("Standard Windows"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select audio I/O"));
    EXPECT_TRUE(d.isSizeGripEnabled());
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    // Qt audio lists "System default" last and chooses it: the choice is complete.
    EXPECT_TRUE(Form().AudioInput->isVisibleTo(&d));
    EXPECT_FALSE(Form().InputMatrix->isVisibleTo(&d));
    ASSERT_NE(Form().AudioInput->currentItem(), nullptr);
    EXPECT_EQ(Form().AudioInput->currentItem()->text(0), QStringLiteral("System default"));
    EXPECT_TRUE(Form().OK->isEnabled());
}

TEST_F(DialogTest, OffIsShownAndSavedAsStandardWindowsAndQtModeLeavesTheArraysAlone)
{
    Settings().setValue("Audio/Interface", "Off");
    // These elements are named "1", "2" and "3", so the names "L" and "R" below prove that the
    // array was left unread.
    WriteArray(Settings(), "Audio/InputMChns", 3, [](int i) { return i; });
    chooseaudioio& d = Make();
    EXPECT_EQ(Names(lib_->input.channels), (QStringList{"L", "R"}));  // not read in Qt mode
    EXPECT_EQ(Form().asio->currentData().toString(), QStringLiteral("Standard Windows"));
    Form().left->click();
    Form().OK->click();
    EXPECT_EQ(Settings().value("Audio/Interface").toString(), QStringLiteral("Standard Windows"));
    EXPECT_EQ(Settings().value("Audio/MonoInput").toInt(), 1);
    EXPECT_EQ(lib_->monoInput, 1);
    // OK must neither shorten the stored input array to the two channels in use nor create an
    // output array, so a layout saved for another back-end survives a spell in Qt mode.
    EXPECT_EQ(ArraySize(Settings(), "Audio/InputMChns"), 3);
    EXPECT_FALSE(Settings().contains("Audio/OutputMChns/size"));
    (void)d;
}

TEST_F(DialogTest, LatencyShowsAsCustomOrDefaultAndOkSavesTheSign)
{
    // A positive value means the custom latency. Choosing "Default" keeps the number and only
    // turns its sign, so 25 is saved as -25.
    Settings().setValue("Audio/WasapiLatency", 25);
    Make();
    EXPECT_TRUE(Form().radioButtonCustom->isChecked());
    EXPECT_EQ(Form().valueLatency->text(), QStringLiteral("25"));
    Form().radioButtonDefault->click();
    Form().OK->click();
    EXPECT_EQ(Settings().value("Audio/WasapiLatency").toInt(), -25);
    EXPECT_EQ(lib_->wasapiLatency, -25);

    Settings().setValue("Audio/WasapiLatency", 0);
    // The new dialog is constructed before the old one is destroyed, because the assignment in
    // Make() releases the old object last. Zero has no sign to tell the two buttons apart and
    // counts as the default.
    Make();
    EXPECT_TRUE(Form().radioButtonDefault->isChecked());
    EXPECT_EQ(Form().valueLatency->text(), QStringLiteral("0"));
    // The field takes whole milliseconds from 0 to 1000 only.
    const QValidator* v = Form().valueLatency->validator();
    ASSERT_NE(v, nullptr);
    for (QString text : {QStringLiteral("-5"), QStringLiteral("abc"), QStringLiteral("1001")}) {
        int pos = 0;
        // A validator may answer Invalid or Intermediate for such text. Either will do here, as
        // only Acceptable lets the text stand as a finished entry.
        EXPECT_NE(v->validate(text, pos), QValidator::Acceptable) << qPrintable(text);
    }
}

TEST_F(DialogTest, LegacyAsioKeysAreReadThenReplacedByTheArrays)
{
    // The name has to be both listed and loadable in the fake layer for the dialog to get the
    // channel names of the probe.
    FakeAsio::names = QStringList{"Fake ASIO"};
    FakeAsio::loadable = "Fake ASIO";
    FakeAsio::probe.inputs = QStringList{"In 1", "In 2", "In 3"};
    FakeAsio::probe.outputs = QStringList{"Out 1", "Out 2"};
    QSettings& s = Settings();
    s.setValue("Audio/ASIODriver", "Fake ASIO");
    // The old keys hold a zero-based driver channel: 2 is "In 3" and 0 is "In 1". They are stored
    // out of driver order on purpose, so the checks below show that the sound channel order is
    // kept.
    s.setValue("Audio/InputChn1", 2);
    s.setValue("Audio/InputChn1Name", "In 3");
    s.setValue("Audio/InputChn2", 0);
    s.setValue("Audio/InputChn2Name", "In 1");
    s.setValue("Audio/OutputChn1", 1);
    s.setValue("Audio/OutputChn1Name", "Out 2");
    s.setValue("Audio/UseOutputsMode", 2);  // a "5.1" layout with the two-channel keys: Mono
    Make(false);
    EXPECT_EQ(lib_->driver, QStringLiteral("ASIO"));
    // The old driver key names the driver to open: the input's name.
    EXPECT_EQ(lib_->input.name, QStringLiteral("Fake ASIO"));
    EXPECT_EQ(lib_->asioDriver, QStringLiteral("Fake ASIO"));
    EXPECT_EQ(Names(lib_->input.channels), (QStringList{"In 3", "In 1"}));
    // Only OutputChn1 is stored, so one output channel results, and the stored mode 2 gives way to
    // 0, the mode that fits one channel.
    EXPECT_EQ(Names(lib_->output.channels), (QStringList{"Out 2"}));
    EXPECT_EQ(dialog_->useInputsMode, 1);
    EXPECT_EQ(dialog_->useOutputsMode, 0);

    dialog_->show();
    EXPECT_EQ(Form().asio->currentData().toString(), QStringLiteral("ASIO"));
    EXPECT_EQ(RowLabels(Form().InputMatrix), (QStringList{"In 1", "In 2", "In 3"}));
    // The arguments are row then column: rows are driver channels and columns are sound channels.
    // "In 3" feeds the first sound channel, hence (2, 0), and "In 1" the second, hence (0, 1).
    EXPECT_TRUE(Form().InputMatrix->IsMarked(2, 0));
    EXPECT_TRUE(Form().InputMatrix->IsMarked(0, 1));
    // Two output channels: the layout turns Stereo and the diagonal is taken.
    EXPECT_EQ(Form().UseOutputsModes->currentIndex(), 1);
    ASSERT_TRUE(Form().OK->isEnabled());
    Form().OK->click();
    // Saving moves the choice to the arrays and must drop every old key, or two descriptions of
    // the same channels would stand side by side.
    for (const char* key : {"Audio/InputChn1",
                            "Audio/InputChn1Name",
                            "Audio/InputChn2",
                            "Audio/InputChn2Name",
                            "Audio/OutputChn1",
                            "Audio/OutputChn1Name"})
        EXPECT_FALSE(s.contains(key)) << key;
    EXPECT_EQ(ArraySize(s, "Audio/InputMChns"), 2);
    // Two elements although one was read at construction: showing the dialog changed the output to
    // Stereo, and OK saves what the controls hold.
    EXPECT_EQ(ArraySize(s, "Audio/OutputMChns"), 2);
    EXPECT_EQ(s.value("Audio/Input").toString(), QStringLiteral("Fake ASIO"));
    EXPECT_EQ(s.value("Audio/Interface").toString(), QStringLiteral("ASIO"));
}

TEST_F(DialogTest, ChannelArraysAreReadForWasapiUpToEightSoundElements)
{
    QSettings& s = Settings();
    s.setValue("Audio/Interface", "Wasapi Shared Mode");
    s.setValue("Audio/Input", "Octo In");
    WriteArray(s, "Audio/InputMChns", 8, [](int i) { return i; });
    // 1000 elements, the first two naming channels no driver has.
    WriteArray(s, "Audio/OutputMChns", 1000, [](int i) { return i == 0 ? -1 : i == 1 ? 999 : i; });
    Make(false);
    EXPECT_EQ(Names(lib_->input.channels), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // The limit of eight counts stored elements, not usable ones. Elements 0 and 1 hold -1 and 999
    // and are dropped, leaving "3" to "8"; elements 8 and 9 do not move up to fill the gap.
    EXPECT_EQ(Names(lib_->output.channels), (QStringList{"3", "4", "5", "6", "7", "8"}));
}

TEST_F(DialogTest, BadStoredValuesNeverReachTheControlsOrTheSettings)
{
    QSettings& s = Settings();
    const QString longName(10 * 1024, QChar(0x4E2D));  // 10 Ki CJK characters
    s.setValue("Audio/Interface", "Wasapi Exclusive Mode");
    s.setValue("Audio/Input", longName);
    s.setValue("Audio/Output", "<b>Primary</b> Sound Driver");  // ignored: names a Primary
    s.setValue("Audio/UseInputsMode", 7);
    s.setValue("Audio/UseOutputsMode", -3);
    s.setValue("Audio/MonoInput", 99);
    s.setValue("Audio/WasapiLatency", "abc");
    Make(false);
    // The constructor passes an input name on as stored, whatever its length and whether or not
    // such a device exists. Only showing the dialog, below, compares it with the list.
    EXPECT_EQ(lib_->input.name, longName);
    EXPECT_EQ(lib_->output.name, QStringLiteral("System default"));
    EXPECT_EQ(dialog_->useInputsMode, 0);
    EXPECT_EQ(dialog_->useOutputsMode, 0);
    EXPECT_EQ(lib_->monoInput, 0);
    EXPECT_EQ(lib_->wasapiLatency, 0);
    // This is a number, unlike "abc", but it does not fit a 32-bit int. It also has to end as 0
    // and not as some wrapped value.
    s.setValue("Audio/WasapiLatency", "-1000000000000");
    Make(false);
    EXPECT_EQ(lib_->wasapiLatency, 0);

    // An unknown input leaves the matrix empty and OK disabled; Cancel writes back only values
    // the controls can show.
    dialog_->show();
    EXPECT_EQ(Form().InputMatrix->rowCount(), 0);
    EXPECT_FALSE(Form().OK->isEnabled());
    EXPECT_FALSE(Form().checkCue->isEnabled());
    Form().Cancel->click();
    // The stored 7, 99 and out-of-range latency are replaced by the values the dialog fell back
    // to, so a bad entry does not outlive a Cancel.
    EXPECT_EQ(s.value("Audio/UseInputsMode").toInt(), 0);
    EXPECT_EQ(s.value("Audio/MonoInput").toInt(), 0);
    EXPECT_EQ(s.value("Audio/WasapiLatency").toInt(), 0);
}

TEST_F(DialogTest, RapidBackendSwitchingAndEmptyListsKeepOkDisabled)
{
    chooseaudioio& d = Make();
    // Each fake WASAPI object copies these lists when it is made, so clearing them affects the
    // objects made from here on.
    DialogEndpoints::capture.clear();
    DialogEndpoints::render.clear();
    for (int round = 0; round < 20; ++round)
        Form().asio->setCurrentIndex(round % Form().asio->count());
    // Ends on a WASAPI mode whatever entry the loop stopped at, so the list checked next is the
    // one filled from the emptied endpoints.
    ChooseBackend("Wasapi Shared Mode");
    EXPECT_EQ(Form().inputdevices->topLevelItemCount(), 0);
    EXPECT_FALSE(Form().OK->isEnabled());
    (void)d;
}

TEST_F(DialogTest, CancelAfterACueTestRestoresWhatWasInEffectAtTheShow)
{
    Settings().setValue("Audio/Interface", "Wasapi Shared Mode");
    Settings().setValue("Audio/Input", "Line In");
    Settings().setValue("Audio/Output", "Speakers");
    chooseaudioio& d = Make();
    // Answers for the live window, which this test does not have, so that the cue test can start.
    QObject::connect(&d, &chooseaudioio::live_cue, [](bool) { return true; });
    Select(Form().inputdevices, QStringLiteral("Mono Mic"));
    ASSERT_TRUE(Form().OK->isEnabled());
    Form().checkCue->click();  // applies and saves the new choice
    EXPECT_EQ(lib_->input.name, QStringLiteral("Mono Mic"));
    EXPECT_EQ(Settings().value("Audio/Input").toString(), QStringLiteral("Mono Mic"));
    // The cue test has to be ended first: Cancel is disabled while it runs, and click() on a
    // disabled button does nothing.
    Form().checkCue->click();
    Form().Cancel->click();
    // The cue test had already saved "Mono Mic", so Cancel has to put back both the library's
    // input and the stored setting.
    EXPECT_EQ(lib_->input.name, QStringLiteral("Line In"));
    EXPECT_EQ(Settings().value("Audio/Input").toString(), QStringLiteral("Line In"));
    EXPECT_EQ(lib_->driver, QStringLiteral("Wasapi Shared Mode"));
}

// The system's default device is named in the window's language in the layer's lists as in Qt's,
// and chosen by its own name.
TEST_F(DialogTest, SystemDefaultIsTranslatedInEveryListAndStoredByItsName)
{
    struct Translator : QTranslator {
        // A QTranslator with no file loaded reports itself empty; this makes Qt treat it as one
        // that holds translations.
        bool isEmpty() const override { return false; }
        QString translate(const char* context, const char* source, const char*, int) const override
        {
            // Just this one string in the dialog's context is translated. The null QString for the
            // rest makes Qt fall back to the source text.
            return qstrcmp(context, "chooseaudioio") == 0 && qstrcmp(source, "System default") == 0
                       ? QStringLiteral("Systemstandard")
                       : QString();
        }
    } german;
    // Installed before the dialog is made, so its lists are filled with the translated name from
    // the start.
    QCoreApplication::installTranslator(&german);
    const QString shown = QStringLiteral("Systemstandard");
    Settings().setValue("Audio/Interface", "Wasapi Shared Mode");
    chooseaudioio& d = Make();
    // Qt's list, then the layer's: "Speakers" is the default render endpoint, "Line In" the
    // default capture endpoint.
    ChooseBackend("Standard Windows");
    EXPECT_EQ(Form().AudioInput->findItems(shown, Qt::MatchExactly).size(), 1);
    ChooseBackend("Wasapi Shared Mode");
    for (QTreeWidget* list : {Form().inputdevices, Form().outputdevices}) {
        EXPECT_EQ(list->findItems(shown, Qt::MatchExactly).size(), 1);
        EXPECT_TRUE(list->findItems(QStringLiteral("System default"), Qt::MatchExactly).isEmpty());
    }
    Select(Form().outputdevices, shown);
    ASSERT_TRUE(Form().OK->isEnabled());
    Form().OK->click();
    // OK has already saved by now, so the untranslated name checked below was written while the
    // translation was in force.
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(lib_->output.name, QStringLiteral("System default"));
    EXPECT_EQ(Settings().value("Audio/Output").toString(), QStringLiteral("System default"));
    // The default is stored by a name that is not an endpoint's own, yet the choice must still
    // bring channels with it.
    EXPECT_FALSE(lib_->output.channels.isEmpty());
    (void)d;
}

}  // namespace chooseaudioio_test
