// The station editor offscreen: the form, the lists from the catalogue, the fields and codecs
// each protocol gives, the frames rows, add against edit, the jitter and text write-back, bad
// stored stations, the geometry, and a saved station read back from "local.csv" by python3.
#include <cstring>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTextDocument>

#include "addstation.h"
#include "appfonts.h"
#include "phonebook_test_util.h"
#include "ui_addstation.h"

namespace addstation_test {

namespace {

// Starts from a cleared profile, so the fields not set here keep the defaults of
// ClearStationProfile. The jitter test on a bad station relies on that: it sets no jitter value
// and expects 100 after the save.
StationProfile Station(int32_t protocol, int codec, int rate = 48000, int bitrate = 64000)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio A");
    CopyBoundedString(p.server, "studio.example:5004");
    p.protocol = protocol;
    // The codec field is one byte, so the int from the test tables is narrowed here; 255 is the
    // largest value that passes unchanged.
    p.codec = uint8_t(codec);
    p.channels = 1;
    p.sampleRate = rate;
    p.bitrate = bitrate;
    p.frames = 1;
    return p;
}

QStringList Items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Lets Qt parse the markup and returns the text alone, so the help checks do not depend on tags,
// fonts or entities in the form's rich text.
QString Plain(const QString& richText)
{
    QTextDocument doc;
    doc.setHtml(richText);
    return doc.toPlainText();
}

// The StationProfile of one AddLocalStation emission recorded by a spy.
StationProfile Emitted(const QList<QVariant>& args)
{
    // constData() points into the argument held by the spy, so the profile is returned by value
    // and outlives a later spy->clear(). The cast holds because the signal's first argument is a
    // StationProfile; another signal's arguments must not be passed here.
    return *static_cast<const StationProfile*>(args.at(0).constData());
}

}  // namespace

// Fixture giving a test a fresh settings store, an editor on top of it, and two spies: one for
// what the editor would store and one for its requests to be hidden. Tests drive the real widgets
// through ui and then compare editor->profile, the working copy, or the emitted profile, the
// result of OK.
class StationEditor : public testing::Test {
protected:
    // The program's font (13-pixel "Arial"), with which the form fits its 450 x 537.
    static void SetUpTestSuite()
    {
        // QSignalSpy keeps arguments as QVariants, so the type has to be known to the meta-type
        // system before SetUp builds the spies.
        qRegisterMetaType<StationProfile>("StationProfile");
        // Allocated here and not as a static object, because a QFont should not be constructed
        // before the application object exists.
        savedFont = new QFont(QApplication::font());
        InstallFontSubstitutions();
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(13);
        QApplication::setFont(font);
    }
    static void TearDownTestSuite()
    {
        // Puts the application font back for the suites that run later. The parameterised suite
        // derived from this class runs this setup and teardown pair again for itself, with a new
        // allocation.
        QApplication::setFont(*savedFont);
        delete savedFont;
    }
    void SetUp() override
    {
        // The store comes first because the editor's constructor reads its saved geometry from the
        // settings.
        settings = std::make_unique<ScopedSettingsStore>();
        editor = std::make_unique<addstation>();
        ui = editor->ui;
        spy = std::make_unique<QSignalSpy>(editor.get(), &addstation::AddLocalStation);
        hides = std::make_unique<QSignalSpy>(editor.get(), &addstation::hideme);
    }
    void TearDown() override
    {
        // A test's hook may hold references to that test's locals, which are gone by now, so it is
        // removed before the editor is destroyed.
        SetMessageBoxHook({});
        // The editor goes before the settings it reads and writes. From here on ui points at
        // nothing usable.
        editor.reset();
        settings.reset();
    }
    void Edit(const StationProfile& p, int phonebook = 0, int index = 0)
    {
        editor->ShowEdit(p, phonebook, index);
    }
    // What OK stores for station p opened for edit, after change runs on the form.
    template <class F> StationProfile Saved(const StationProfile& p, F change)
    {
        // Opens p anew, so edits made on the form before this call are discarded; changes meant to
        // be saved belong in the change callback, which runs after the fields have been filled
        // from p.
        Edit(p, 0, 3);
        change();
        // Emissions of an earlier save in the same test would otherwise be counted, and first()
        // would return the old profile.
        spy->clear();
        // click() does nothing on a disabled button, so a form that refuses OK shows up as a count
        // of 0 in the next check.
        ui->OK->click();
        EXPECT_EQ(spy->count(), 1);
        // With no emission a default profile is returned, so the test goes on to report failed
        // comparisons and does not read from an empty list.
        return spy->isEmpty() ? StationProfile{} : Emitted(spy->first());
    }
    void SelectProtocol(int32_t protocol)
    {
        // Looks the row up by the protocol number in the item data, since rows are not in numeric
        // order. With the list checked in FormListsAndTexts, 34 is found at row 2.
        const int row = ui->Protocol->findData(protocol);
        // A failed ASSERT leaves this helper only; the calling test carries on with the protocol
        // unchanged.
        ASSERT_GE(row, 0) << protocol;
        // Changing the index raises the combo's change signal, so the editor reacts as it does to
        // a user's choice. Selecting the row that is already current raises nothing.
        ui->Protocol->setCurrentIndex(row);
    }

    std::unique_ptr<ScopedSettingsStore> settings;
    std::unique_ptr<addstation> editor;
    // Borrowed from the editor, which owns it; valid from SetUp until the editor is reset.
    Ui::addstation* ui = nullptr;
    std::unique_ptr<QSignalSpy> spy;
    std::unique_ptr<QSignalSpy> hides;
    static QFont* savedFont;
};

QFont* StationEditor::savedFont = nullptr;

TEST_F(StationEditor, FormListsAndTexts)
{
    EXPECT_EQ(editor->objectName(), QStringLiteral("addstation"));
    EXPECT_EQ(editor->size(), QSize(450, 537));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit station"));
    EXPECT_TRUE(editor->isSizeGripEnabled());
    EXPECT_EQ(ui->label_jitterbuffer->text(), QStringLiteral("jitter\nbuffer(ms)"));
    EXPECT_EQ(ui->pushtotalk->text(), QStringLiteral("Talk Back mode ( Push to Talk )"));
    EXPECT_EQ(ui->pushTestPort->text(), QStringLiteral("Port Reachability Test"));
    EXPECT_TRUE(ui->OK->isDefault());
    EXPECT_EQ(ui->Password->echoMode(), QLineEdit::PasswordEchoOnEdit);
    // The format list checked below has 18 entries, so it opens in full without scrolling.
    EXPECT_EQ(ui->Format->maxVisibleItems(), 20);
    // Grid places of the cells beside the first column.
    const struct {
        QWidget* widget;
        int row, column;
    } cells[] = {{ui->StreamCloning, 1, 2},
                 {ui->Redial, 1, 4},
                 {ui->UseDefaultUser, 5, 5},
                 {ui->channels, 10, 2},
                 {ui->ClearMode, 10, 4},
                 {ui->label_frames, 13, 0},
                 {ui->frames, 13, 1},
                 {ui->dynjitterbuffer, 14, 4},
                 {ui->pushtotalk, 15, 1},
                 {ui->autorecord, 15, 4},
                 {ui->checkVideoOn, 16, 0},
                 {ui->videoFullframe, 18, 4}};
    for (const auto& c : cells) {
        int row, column, rs, cs;
        // The call needs all four outputs, but the spans are not compared: a cell may grow to more
        // columns without failing, while a move of its first row or column is caught.
        ui->gridLayout->getItemPosition(ui->gridLayout->indexOf(c.widget), &row, &column, &rs, &cs);
        EXPECT_EQ(std::make_pair(row, column), std::make_pair(c.row, c.column))
            << c.widget->objectName().toStdString();
    }
    // Tab order from the name field on.
    const QStringList order = {"Name",
                               "Protocol",
                               "Server",
                               "Stun",
                               "Title",
                               "User",
                               "UseDefaultUser",
                               "Password",
                               "Mount",
                               "AnswerFormat",
                               "Description",
                               "Format",
                               "Samplerate",
                               "Bitrate",
                               "frames",
                               "Jitterbuffer",
                               "OK",
                               "Cancel",
                               "dynjitterbuffer"};
    QWidget* w = ui->Name;
    for (int i = 1; i < order.size(); ++i) {
        // The focus chain also passes through labels and inner widgets, so the walk skips what
        // takes no focus or is not listed. It stops at the next listed widget, whatever its name:
        // if Server came before Protocol, the first step would stop at Server and fail against
        // "Protocol". The chain is a ring, so the walk comes round again rather than running off
        // the end.
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !order.contains(w->objectName()))
            w = w->nextInFocusChain();
        EXPECT_EQ(w->objectName(), order[i]);
    }
    // Help texts as the user reads them, and the accessible names.
    EXPECT_EQ(Plain(ui->Stun->whatsThis()),
              QStringLiteral("Enter the Stun server addres as URL or IP-address.\nAppears only "
                             "when you choose N/ACIP as Protocol."));
    EXPECT_TRUE(Plain(ui->Protocol->whatsThis()).contains(QStringLiteral("IPV4 and PV6 if")));
    EXPECT_EQ(Plain(ui->Format->whatsThis()),
              QStringLiteral("Select the codec format of the outgoing stream to the studio."));
    EXPECT_EQ(ui->Server->accessibleName(), QStringLiteral("destination"));
    EXPECT_EQ(ui->Jitterbuffer->accessibleName(), QStringLiteral("jitter buffer"));
    EXPECT_EQ(ui->dynjitterbuffer->accessibleDescription(), QStringLiteral("dynamic jitter"));
    EXPECT_EQ(ui->Server->maxLength(), 255);

    // Read before any station is opened, so these entries do not depend on a profile.
    EXPECT_EQ(Items(ui->Format),
              QStringList({"AAC-ELD",
                           "AAC-ELDV2",
                           "AAC-HE",
                           "AAC-HEv2",
                           "AAC-LC",
                           "AAC-LD",
                           "G711-A",
                           "G711-u",
                           "G722",
                           "Linear 16 bit",
                           "Linear 24 bit",
                           "MP2",
                           "Opus Audio",
                           "Opus Low delay",
                           "Opus Voice",
                           "ULCC",
                           "ULCC-24",
                           "ULCC-s"}));
    EXPECT_EQ(Items(ui->AnswerFormat), QStringList({"Force format", "Follow caller"}));
    Edit(Station(kProtocolSip, kCodecMp2));
    EXPECT_EQ(Items(ui->Protocol),
              QStringList({"RTP",
                           "SC-RTP",
                           "SIP",
                           "RTP Multicast receiver",
                           "RTP Multicast source",
                           "SHOUTcast",
                           "Icecast"}));
    QList<int> ids;
    for (int i = 0; i < ui->Protocol->count(); ++i)
        ids << ui->Protocol->itemData(i).toInt();
    // These numbers are what a station stores, paired by row with the names above: row 0 "RTP"
    // carries 32, row 2 "SIP" carries 34, row 6 "Icecast" carries 0. A new row has to be added to
    // both lists at the same position.
    EXPECT_EQ(ids, QList<int>({32, 38, 34, 35, 36, 2, 0}));
    EXPECT_EQ(ui->Protocol->currentText(), QStringLiteral("SIP"));
    // The video group and the redial box are out of reach.
    EXPECT_TRUE(ui->checkVideoOn->isHidden());
    // isHidden() reports a widget that was itself hidden, while isVisible() is also false when
    // just a parent is not shown, so the tests use isHidden() throughout.
    EXPECT_TRUE(ui->videoResolution->isHidden());
    EXPECT_TRUE(ui->Redial->isHidden());
    EXPECT_TRUE(ui->autorecord->isHidden());
}

// ---- Fields and codec by protocol ----

struct ProtocolCase {
    // Becomes the last part of the generated test name, so it may hold letters, digits and
    // underscores but no spaces or hyphens, and has to be unique in the table.
    const char* name;
    int32_t protocol;
    // Object names as set in the form. A widget named in neither list is not checked, such as
    // dynjitterbuffer for SHOUTcast.
    const char* shown;   // widgets shown (space-separated)
    const char* hidden;  // widgets hidden
};

// Names that run over two literals depend on the space before the closing quote: without it "Mount
// " and "Description" would join into one name that findChild cannot find, and the test would
// dereference a null pointer.
const ProtocolCase kProtocolCases[] = {
    {"icecast",
     kProtocolIcecast,
     "Jitterbuffer dynjitterbuffer Format channels Title Password User UseDefaultUser Mount "
     "Description",
     "Stun AnswerFormat pushtotalk StreamCloning"},
    {"shoutcast",
     kProtocolShoutcast,
     "Jitterbuffer Format Title Password Mount Description",
     "Stun User UseDefaultUser label_user AnswerFormat pushtotalk"},
    {"rtp",
     kProtocolRtp,
     "Jitterbuffer Format pushtotalk",
     "Title Stun Password User Mount Description AnswerFormat"},
    {"sip",
     kProtocolSip,
     "Jitterbuffer Format Stun Password User UseDefaultUser pushtotalk",
     "Title Mount Description AnswerFormat"},
    {"multicast_receiver",
     kProtocolMulticastReceiver,
     "Jitterbuffer label_dynjitterbuffer",
     "Format channels Samplerate Bitrate frames Title Stun Password User Mount Description "
     "AnswerFormat pushtotalk"},
    {"multicast_source",
     kProtocolMulticastSource,
     "Format",
     "Jitterbuffer dynjitterbuffer Title Stun Password User Mount Description AnswerFormat "
     "pushtotalk"},
    {"orva",
     kProtocolOrva,
     "Name Protocol Server channels pushtotalk",
     "Samplerate Bitrate frames label_frames Jitterbuffer Format label_format Title Stun Mount "
     "Description AnswerFormat User UseDefaultUser Password"},
    {"sc_rtp",
     kProtocolScRtp,
     "Jitterbuffer Format pushtotalk",
     "Title Stun Password User Mount Description AnswerFormat"},
};

// Adds the table parameter to the fixture, so each protocol row runs as a test of its own with a
// fresh editor; the codec families then share that editor within the test.
class StationEditorProtocols : public StationEditor,
                               public testing::WithParamInterface<ProtocolCase> {};

TEST_P(StationEditorProtocols, FieldsAndCodecFollowTheProtocol)
{
    const ProtocolCase& c = GetParam();
    struct Family {
        int codec, rate, bitrate;
    };
    // MP2, G722, ULCC, the AAC-HE stored at 44.1 kHz, and "No encoding".
    const Family families[] = {{kCodecMp2, 48000, 128000},
                               {kCodecG722, 48000, 64000},
                               {kCodecUlcc, 96000, 0},
                               {kCodecAacHe, 44100, 32000},
                               {kCodecNone, 48000, 64000}};
    for (const Family& f : families) {
        SCOPED_TRACE(f.codec);
        // The stored codec is deliberately combined with protocols that may not accept it; the
        // editor has to put a usable one in place when it opens the station.
        StationProfile p = Station(c.protocol, f.codec, f.rate, f.bitrate);
        Edit(p);
        for (const QString& name : QString::fromLatin1(c.shown).split(' '))
            EXPECT_FALSE(editor->findChild<QWidget*>(name)->isHidden()) << name.toStdString();
        for (const QString& name : QString::fromLatin1(c.hidden).split(' '))
            EXPECT_TRUE(editor->findChild<QWidget*>(name)->isHidden()) << name.toStdString();
        // Works out the expected result, with -1 meaning that the rate and bitrate lists are not
        // compared. For example, MP2 over RTP stays MP2 and leaves -1, while "No encoding" over
        // SIP becomes AAC-LC at 48000 and 64000.
        int codec = f.codec, rate = -1, bitrate = -1;
        // Tested before the "No encoding" branch, because for a receiver that codec is the
        // expected result and must not be turned into AAC-LC.
        if (c.protocol == kProtocolMulticastReceiver) {
            codec = kCodecNone;
        } else if (c.protocol == kProtocolOrva) {
            // This replaces even a stored AAC-HE: the family with 44100 and 32000 is expected to
            // come out at 48000 and 48000.
            codec = kCodecAacHe, rate = 48000, bitrate = 48000;
        } else if (f.codec == kCodecNone) {
            codec = kCodecAacLc, rate = 48000, bitrate = 64000;
        }
        EXPECT_EQ(editor->profile.codec, codec);
        if (rate > 0) {
            // What OK stores comes from the lists: they follow the codec put in place.
            EXPECT_EQ(ui->Samplerate->currentText().toInt(), rate);
            EXPECT_EQ(ui->Bitrate->currentText().toInt(), bitrate);
            // Saved() opens p a second time, so this also shows that the same replacement happens
            // on a repeated open of the same station.
            const StationProfile saved = Saved(p, [] {});
            EXPECT_EQ(saved.codec, codec);
            EXPECT_EQ(saved.sampleRate, rate);
            EXPECT_EQ(saved.bitrate, bitrate);
        }
        // None of the families is stored as AAC-LC, so this is reached just when the editor has
        // replaced "No encoding".
        if (codec == kCodecAacLc) {
            EXPECT_EQ(ui->Format->currentText(), QStringLiteral("AAC-LC"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table,
                         StationEditorProtocols,
                         testing::ValuesIn(kProtocolCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(StationEditor, MulticastReceiverAndBackGivesAacLc)
{
    Edit(Station(kProtocolRtp, kCodecMp2, 48000, 128000));
    // A receiver sends nothing, so the codec drops to none and the widgets that describe an
    // outgoing stream disappear.
    SelectProtocol(kProtocolMulticastReceiver);
    EXPECT_EQ(editor->profile.codec, kCodecNone);
    EXPECT_TRUE(ui->Format->isHidden());
    EXPECT_TRUE(ui->Samplerate->isHidden());
    EXPECT_TRUE(ui->Bitrate->isHidden());
    EXPECT_TRUE(ui->frames->isHidden());
    // The MP2 at 128000 from the start is not brought back. The codec is now none, which SIP
    // cannot use, so the AAC-LC default at 48000 and 64000 takes its place.
    SelectProtocol(kProtocolSip);
    EXPECT_EQ(editor->profile.codec, kCodecAacLc);
    EXPECT_EQ(ui->Format->currentText(), QStringLiteral("AAC-LC"));
    EXPECT_EQ(ui->Samplerate->currentText(), QStringLiteral("48000"));
    EXPECT_EQ(ui->Bitrate->currentText(), QStringLiteral("64000"));
    EXPECT_FALSE(ui->Samplerate->isHidden());
    EXPECT_FALSE(ui->channels->isHidden());
    ui->OK->click();
    ASSERT_EQ(spy->count(), 1);
    const StationProfile saved = Emitted(spy->first());
    EXPECT_EQ(saved.protocol, kProtocolSip);
    EXPECT_EQ(saved.codec, kCodecAacLc);
    EXPECT_EQ(saved.bitrate, 64000);
    EXPECT_EQ(saved.sampleRate, 48000);
    // The answer format box is hidden for SIP, and the station is saved with 255, which is neither
    // of that box's two rows.
    EXPECT_EQ(saved.answerMode, 255);
    EXPECT_EQ(saved.streamCloning, 0);
}

TEST_F(StationEditor, DefaultUserInAnyCaseHidesThePassword)
{
    StationProfile p = Station(kProtocolSip, kCodecG722);
    // The match ignores case, and the form then shows and saves the spelling "Default user" in
    // place of the stored one.
    CopyBoundedString(p.user, "DEFAULT USER");
    CopyBoundedString(p.password, "secret");
    Edit(p);
    EXPECT_TRUE(ui->UseDefaultUser->isChecked());
    EXPECT_EQ(ui->User->text(), QStringLiteral("Default user"));
    EXPECT_FALSE(ui->User->isEnabled());
    EXPECT_TRUE(ui->Password->isHidden());
    EXPECT_TRUE(ui->label_password->isHidden());
    ui->UseDefaultUser->setChecked(false);
    // Unticking clears the name instead of leaving "Default user" behind, which would be taken as
    // the default user again on the next open.
    EXPECT_TRUE(ui->User->text().isEmpty());
    EXPECT_TRUE(ui->User->isEnabled());
    EXPECT_FALSE(ui->Password->isHidden());
    ui->UseDefaultUser->setChecked(true);
    // Saved() reopens p, so the result comes from the stored profile and not from the two toggles
    // above. The hidden password field still has to carry "secret" through the save.
    const StationProfile saved = Saved(p, [] {});
    EXPECT_STREQ(saved.user, "Default user");
    EXPECT_STREQ(saved.password, "secret");
}

// ---- Lists ----

TEST_F(StationEditor, ListsFollowCodecProtocolAndRate)
{
    // L16: RTP sends 44.1 kHz only; SIP offers the descriptor's rates.
    Edit(Station(kProtocolRtp, kCodecL16, 48000, 0));
    EXPECT_EQ(Items(ui->Samplerate), QStringList{"44100"});
    // The bitrate of linear audio follows from the rate: 44100 samples x 16 bits x 1 channel =
    // 705600. The stored 48000 is not in the RTP list, so the single entry takes its place.
    EXPECT_EQ(Items(ui->Bitrate), QStringList{"705600"});
    Edit(Station(kProtocolSip, kCodecL16, 48000, 0));
    EXPECT_EQ(Items(ui->Samplerate), QStringList({"44100", "48000"}));
    EXPECT_EQ(ui->Samplerate->currentText(), QStringLiteral("48000"));

    // MP2 below 32 kHz is mono only; at 48 kHz both are offered.
    StationProfile mp2 = Station(kProtocolRtp, kCodecMp2, 48000, 128000);
    mp2.channels = 2;
    Edit(mp2);
    EXPECT_EQ(Items(ui->channels), QStringList({"Mono", "Stereo"}));
    EXPECT_EQ(ui->channels->currentText(), QStringLiteral("Stereo"));
    EXPECT_TRUE(ui->channels->isEnabled());
    // On a list that cannot be edited, setCurrentText() selects the entry with that text and
    // changes nothing if there is none, so the text has to match an entry exactly.
    ui->Samplerate->setCurrentText(QStringLiteral("24000"));
    EXPECT_EQ(editor->profile.sampleRate, 24000);
    EXPECT_FALSE(ui->channels->isEnabled());
    EXPECT_EQ(ui->channels->currentText(), QStringLiteral("Mono"));
    // The working profile has to drop to one channel along with the box; otherwise OK would store
    // stereo at a rate that is mono only.
    EXPECT_EQ(editor->profile.channels, 1);
    ui->Samplerate->setCurrentText(QStringLiteral("48000"));
    EXPECT_TRUE(ui->channels->isEnabled());
    // A stored stereo station at 24 kHz opens as mono as well.
    mp2.sampleRate = 24000;
    // Takes the other way to the same rule: the limit is applied while the form is filled, without
    // any change of the rate by the user.
    Edit(mp2);
    EXPECT_FALSE(ui->channels->isEnabled());
    EXPECT_EQ(editor->profile.channels, 1);

    // A bitrate missing from the new list falls back to the middle entry.
    Edit(Station(kProtocolRtp, kCodecMp2, 48000, 384000));  // mono list: 48 to 192 kbit/s
    EXPECT_EQ(ui->Bitrate->currentIndex(), ui->Bitrate->count() / 2);
    // The fallback must reach the profile as well as the list, or the form would show one bitrate
    // and store another.
    EXPECT_EQ(editor->profile.bitrate, ui->Bitrate->currentText().toInt());
    ui->Format->setCurrentText(QStringLiteral("AAC-HE"));
    EXPECT_EQ(editor->profile.codec, kCodecAacHe);
    EXPECT_EQ(Items(ui->Samplerate), QStringList({"44100", "48000"}));
    EXPECT_EQ(ui->Bitrate->currentIndex(), ui->Bitrate->count() / 2);
    // A one-entry list selects that entry.
    ui->Format->setCurrentText(QStringLiteral("G722"));
    EXPECT_EQ(Items(ui->Bitrate), QStringList{"64000"});
    // The middle rule covers this too, since 1 / 2 is 0 in integer division.
    EXPECT_EQ(ui->Bitrate->currentIndex(), 0);
    EXPECT_EQ(editor->profile.bitrate, 64000);
    EXPECT_EQ(Items(ui->channels), QStringList{"Mono"});
    // A stored rate not in the list takes the middle one.
    Edit(Station(kProtocolRtp, kCodecUlcc, 12345, 0));
    EXPECT_EQ(ui->Samplerate->currentText(), QStringLiteral("96000"));
    EXPECT_EQ(editor->profile.sampleRate, 96000);
}

TEST_F(StationEditor, FramesRowsShowGrossBitrateAndPacketRate)
{
    StationProfile mp2 = Station(kProtocolRtp, kCodecMp2, 48000, 128000);
    mp2.frames = 3;
    Edit(mp2);
    const int b = 128000;
    // The overhead is 384 bits per packet, split over the frames in it, at 41 frames a second
    // (48000 / 1152, cut to a whole number). One frame gives 128000 + 15744 = 143744; two give
    // 128000 + 192 x 41 = 135872. The packet rate is cut separately, 41 / 2 = 20, so multiplying
    // the shown rate by 384 gives 7680 and not the 7872 that is used.
    EXPECT_EQ(Items(ui->frames),
              QStringList({QStringLiteral("1 Rb=%1 p/s=41").arg(b + 384 * 41),
                           QStringLiteral("2 Rb=%1 p/s=20").arg(b + 192 * 41),
                           QStringLiteral("3 Rb=%1 p/s=13").arg(b + 128 * 41),
                           QStringLiteral("4 Rb=%1 p/s=10").arg(b + 96 * 41)}));
    // Rows count from 0 and frames from 1, so 3 frames select row 2.
    EXPECT_EQ(ui->frames->currentIndex(), 2);
    EXPECT_EQ(editor->profile.frames, 3);
    EXPECT_FALSE(ui->frames->isHidden());
    // The closed combo is wide enough for its longest row (a row of its own in the grid).
    EXPECT_GT(ui->frames->minimumWidth(),
              ui->frames->fontMetrics().horizontalAdvance(ui->frames->itemText(0)));

    // Changing the bitrate refills the rows and keeps the chosen count.
    ui->Bitrate->setCurrentText(QStringLiteral("64000"));
    // Refilling a combo resets its selection, so the editor has to restore the row from the
    // profile; losing it would silently return the station to one frame.
    EXPECT_EQ(editor->profile.frames, 3);
    EXPECT_EQ(ui->frames->itemText(0), QStringLiteral("1 Rb=%1 p/s=41").arg(64000 + 384 * 41));

    Edit(Station(kProtocolRtp, kCodecUlcc, 48000, 0));
    const int u = ui->Bitrate->currentText().toInt();
    // 48000 x 168 / 32 = 252000; the multiplication comes first, so the division is exact.
    EXPECT_EQ(u, 48000 * 168 / 32);
    // Here the packet rate rises with the row, unlike MP2. The overhead is 384 bits times the
    // exact rate, and only the shown rate is cut: 93.75 x 384 = 36000 is displayed with p/s=93,
    // and 750 x 384 = 288000 belongs to the last row.
    EXPECT_EQ(Items(ui->frames),
              QStringList({QStringLiteral("1 Rb=%1 p/s=93").arg(u + 36000),
                           QStringLiteral("2 Rb=%1 p/s=250").arg(u + 96000),
                           QStringLiteral("3 Rb=%1 p/s=500").arg(u + 192000),
                           QStringLiteral("4 Rb=%1 p/s=750").arg(u + 288000)}));

    // Codecs without frame counting hide the row.
    Edit(Station(kProtocolRtp, kCodecG722));
    EXPECT_TRUE(ui->frames->isHidden());
    // The rows are filled even while hidden: 10 packets x 384 bits = 3840 on top of 64000.
    EXPECT_EQ(ui->frames->itemText(0), QStringLiteral("1 Rb=%1 p/s=10").arg(64000 + 3840));
}

// ---- Stored stations the form must survive ----

TEST_F(StationEditor, UnknownCodecsOpenAsG722)
{
    // The values from 128 up would turn negative if the byte were read as signed (255 as -1), and
    // 28 and 30 are small numbers that no codec answers to here, so a lookup has to reject both
    // kinds.
    for (int codec : {255, 200, 128, 30, 28}) {
        SCOPED_TRACE(codec);
        StationProfile p = Station(kProtocolSip, 0, 32000, 12000);
        p.codec = uint8_t(codec);
        p.channels = 2;
        Edit(p);
        EXPECT_EQ(editor->profile.codec, kCodecG722);
        EXPECT_EQ(editor->profile.channels, 1);
        EXPECT_EQ(ui->Format->currentText(), QStringLiteral("G722"));
        EXPECT_EQ(ui->channels->currentText(), QStringLiteral("Mono"));
        // The stored 32000 and 12000 are dropped together with the codec, as G722 offers neither.
        EXPECT_EQ(ui->Samplerate->currentText(), QStringLiteral("48000"));
        EXPECT_EQ(ui->Bitrate->currentText(), QStringLiteral("64000"));
    }
}

TEST_F(StationEditor, BadStoredStationsOpenAndSave)
{
    StationProfile p = Station(99, kCodecMp2, 12345, 77777);
    p.channels = 6;
    p.frames = 9;
    // 300 bytes of two-byte letters: the name field stops at 255 characters.
    const QByteArray longText = QString(150, QChar(0x00e9)).toUtf8();
    ASSERT_EQ(longText.size(), 300);
    std::memset(p.name, 'n', sizeof p.name);  // no terminator: read as empty
    // 255 bytes end in the middle of a two-byte letter: 127 whole letters take 254 bytes and one
    // lone lead byte remains, so the form has to open with invalid UTF-8 in this field.
    std::memcpy(p.server, longText.constData(), 255);
    p.server[255] = 0;
    Edit(p);
    EXPECT_EQ(ui->Protocol->currentIndex(), 0);  // not offered: the first entry
    EXPECT_EQ(editor->profile.protocol, 99);     // kept until the user picks one
    EXPECT_EQ(editor->profile.channels, 1);
    // With five rates the fallback index is 5 / 2 = 2, and the stored 12345 is not among them.
    EXPECT_EQ(ui->Samplerate->currentText(), QStringLiteral("32000"));  // 5 rates: index 2
    EXPECT_EQ(ui->frames->currentIndex(), 0);
    EXPECT_TRUE(ui->Name->text().isEmpty());
    // OK is disabled while the name is empty, and the unterminated name was read as empty.
    EXPECT_FALSE(ui->OK->isEnabled());

    // The fields stop at 255 characters.
    ui->Name->setText(QString(300, QLatin1Char('n')));
    EXPECT_EQ(ui->Name->text().size(), 255);
    // Letters and negative numbers in the jitter fields keep the stored halves.
    ui->Jitterbuffer->setText(QStringLiteral("abc"));
    ui->dynjitterbuffer->setText(QStringLiteral("-5"));
    ui->Name->setText(QStringLiteral("Fine"));
    ui->Server->setText(QStringLiteral("studio.example"));
    ui->OK->click();
    ASSERT_EQ(spy->count(), 1);
    const StationProfile saved = Emitted(spy->first());
    // Both entries were refused, so the cleared profile's value stays: 100 in the low half and 0
    // in the high half.
    EXPECT_EQ(saved.jitterBuffer, 100u);
    // The stored 9 lies outside the four rows, so the form fell back to row 0 and saves 1.
    EXPECT_EQ(saved.frames, 1);
    // The list shows its first entry for an unknown protocol, but that display is not written
    // back, so opening and saving does not change the protocol.
    EXPECT_EQ(saved.protocol, 99);

    // Protocols 40 and 41 show "SIP", the entry added last before them.
    p = Station(kProtocolAvRtp, kCodecMp2);
    Edit(p);
    EXPECT_EQ(ui->Protocol->currentText(), QStringLiteral("SIP"));
    EXPECT_EQ(editor->profile.protocol, kProtocolAvRtp);
}

// ---- Writing back ----

TEST_F(StationEditor, JitterHalvesAreReplacedOnlyByValuesInRange)
{
    // The jitter field packs two numbers: the extra buffer in the low 16 bits and the dynamic one
    // in the high 16 bits. "250" and "40" are saved as 250 + 40 x 65536 = 2621690. Accepted values
    // run from 0 to 9999, and each half is judged alone, so a refused half keeps its stored value
    // while the other one changes. The 70000 matters because cut to 16 bits it would be 4464,
    // which looks valid; the range has to be checked before the value is narrowed.
    struct Case {
        const char* name;
        uint32_t stored;
        const char* extra;
        const char* dynamic;
        uint32_t saved;
    };
    const Case cases[] = {
        {"both_in_range", 100u | (20u << 16), "250", "40", 250u | (40u << 16)},
        {"extra_out_of_range", 100u | (20u << 16), "12000", "50", 100u | (50u << 16)},
        {"dynamic_out_of_range", 100u | (20u << 16), "300", "10000", 300u | (20u << 16)},
        {"both_out_of_range", 100u | (20u << 16), "10000", "70000", 100u | (20u << 16)},
        {"limits", 0, "9999", "0", 9999u},
        {"letters", 80u | (7u << 16), "x1", "", 80u | (7u << 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StationProfile p = Station(kProtocolRtp, kCodecMp2);
        p.jitterBuffer = c.stored;
        const StationProfile saved = Saved(p, [&] {
            ui->Jitterbuffer->setText(QLatin1String(c.extra));
            ui->dynjitterbuffer->setText(QLatin1String(c.dynamic));
        });
        EXPECT_EQ(saved.jitterBuffer, c.saved);
    }
    // The dynamic half is shown as a signed 16-bit number.
    StationProfile p = Station(kProtocolRtp, kCodecMp2);
    // All sixteen high bits set read as -1 when signed; the low half must not be disturbed by
    // them.
    p.jitterBuffer = 0xFFFF0000u | 300u;
    Edit(p);
    EXPECT_EQ(ui->Jitterbuffer->text(), QStringLiteral("300"));
    EXPECT_EQ(ui->dynjitterbuffer->text(), QStringLiteral("-1"));
}

TEST_F(StationEditor, OverlongTextIsRefusedNamingItsField)
{
    QStringList boxes;
    // The hook records the text and answers Ok in place of a user.
    SetMessageBoxHook([&](QMessageBox* box) {
        boxes << box->text();
        return int(QMessageBox::Ok);
    });
    StationProfile p = Station(kProtocolSip, kCodecG722);
    Edit(p);
    // 200 three-byte letters: within 255 characters, 600 bytes.
    ui->Server->setText(QString(200, QChar(0x20ac)));
    ui->OK->click();
    EXPECT_EQ(spy->count(), 0);
    // A refused save must leave the form open, so neither signal may be sent.
    EXPECT_EQ(hides->count(), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("destination"))) << boxes[0].toStdString();
    EXPECT_EQ(ui->Server->text().size(), 200);  // nothing typed is lost
    // 255 one-byte letters fit.
    ui->Server->setText(QString(255, QLatin1Char('s')));
    // The destination now fits in exactly 255 bytes, so the next refusal has to come from the
    // password and name that field.
    ui->Password->setText(QString(86, QChar(0x20ac)));  // 258 bytes
    ui->OK->click();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("password")));
    ui->Password->setText(QStringLiteral("ok"));
    ui->OK->click();
    ASSERT_EQ(spy->count(), 1);
    // The longest destination is stored whole, with its terminator after byte 255.
    EXPECT_EQ(std::strlen(Emitted(spy->first()).server), 255u);
}

TEST_F(StationEditor, AddCopiesTheStationAndEditReplacesIt)
{
    StationProfile current = Station(kProtocolSip, kCodecAacLc, 48000, 96000);
    CopyBoundedString(current.group, "Studios");
    CopyBoundedString(current.secureSeed, "4711");
    CopyBoundedString(current.user, "reporter");
    CopyBoundedString(current.password, "pw");
    CopyBoundedString(current.hostCode, "HC");
    current.locked = 1;
    current.qos = 0x80;
    current.ptime = 20;
    current.videoWidth = 640;
    current.videoBitrate = 9;
    current.streamCloning = 1;
    // Adding takes the current station as a template: connection settings and credentials are
    // kept, while the name, group, secure seed, lock and video values are reset, as the checks
    // below spell out.
    editor->ShowAdd(current);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Add a station"));
    EXPECT_TRUE(ui->Name->text().isEmpty());
    EXPECT_FALSE(ui->OK->isEnabled());
    EXPECT_EQ(ui->User->text(), QStringLiteral("reporter"));
    ui->Name->setText(QStringLiteral("New desk"));
    EXPECT_TRUE(ui->OK->isEnabled());
    ui->OK->click();
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(spy->first().at(1).toInt(), 0);
    // An index of -1 marks a new station; an edit sends back the phonebook and index it was opened
    // with, as 4 and 7 do further down.
    EXPECT_EQ(spy->first().at(2).toInt(), -1);
    StationProfile added = Emitted(spy->first());
    EXPECT_STREQ(added.name, "New desk");
    EXPECT_STREQ(added.group, "");
    EXPECT_STREQ(added.secureSeed, "");
    EXPECT_EQ(added.locked, 0);
    EXPECT_EQ(added.videoWidth, 0);
    EXPECT_EQ(added.videoHeight, 0);
    EXPECT_EQ(added.videoBitrate, 2000);
    EXPECT_EQ(added.videoFFInterval, 500);
    EXPECT_EQ(added.videoFramerate, 0);
    EXPECT_STREQ(added.user, "reporter");
    EXPECT_STREQ(added.password, "pw");
    EXPECT_STREQ(added.hostCode, "HC");  // fields without a field on the form stay
    EXPECT_EQ(added.qos, 0x80);
    EXPECT_EQ(added.ptime, 20);
    EXPECT_EQ(added.streamCloning, 0);  // its box is never shown
    EXPECT_EQ(added.codec, kCodecAacLc);
    EXPECT_EQ(added.bitrate, 96000);
    // Lets queued events run first, so the count of 1 also shows that no second hide request
    // follows the save.
    QCoreApplication::processEvents();
    EXPECT_EQ(hides->count(), 1);

    spy->clear();
    editor->ShowEdit(current, 4, 7);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit station"));
    ui->Title->setText(QStringLiteral("ignored for SIP"));
    ui->OK->click();
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(spy->first().at(1).toInt(), 4);
    EXPECT_EQ(spy->first().at(2).toInt(), 7);
    const StationProfile edited = Emitted(spy->first());
    // Unlike an added station, an edited one keeps its group, lock and video values, although the
    // form offers no way to change them.
    EXPECT_STREQ(edited.group, "Studios");
    EXPECT_EQ(edited.locked, 1);
    EXPECT_EQ(edited.videoBitrate, 9);

    // An empty destination only hides; Cancel only hides.
    spy->clear();
    hides->clear();
    editor->ShowEdit(current, 0, 0);
    ui->Server->clear();
    // Calls the slot directly, which reaches its handling of an empty destination whether or not
    // the button is enabled.
    editor->on_OK_clicked();
    ui->Cancel->click();
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(hides->count(), 2);
}

TEST_F(StationEditor, GeometryIsStoredAndRestored)
{
    settings->settings()->setValue(QStringLiteral("Geometry/EditStation"), QRect(40, 30, 450, 537));
    // The fixture's editor was built before this value was stored, and the geometry is read in the
    // constructor, so a second editor is needed to see it.
    addstation second;
    EXPECT_EQ(second.windowRect, QRect(40, 30, 450, 537));
    second.ShowEdit(Station(kProtocolRtp, kCodecMp2), 0, 0);
    EXPECT_EQ(second.geometry(), QRect(40, 30, 450, 537));
    second.setGeometry(QRect(60, 40, 470, 500));
    // Hiding is what writes the geometry, so the new rectangle is expected in the store straight
    // after this call and before the editor is destroyed.
    second.hide();
    EXPECT_EQ(settings->settings()->value(QStringLiteral("Geometry/EditStation")).toRect(),
              QRect(60, 40, 470, 500));
}

// ---- Through the store into "local.csv" ----

class StationEditorStore : public PhonebookStore {};

TEST_F(StationEditorStore, SavedStationReadsBackWithPython)
{
    cs->initPhonebooks();
    addstation editor;
    // Both objects live in the same thread, so the connection is direct: the store's slot has run
    // by the time click() returns, and the file can be read at once.
    QObject::connect(
        &editor, &addstation::AddLocalStation, cs.get(), &choosestation::AddLocalStation);
    StationProfile start;
    ClearStationProfile(&start, 0);
    start.protocol = kProtocolSip;
    start.codec = kCodecMp2;
    start.channels = 1;
    start.sampleRate = 48000;
    start.bitrate = 128000;
    editor.ShowAdd(start);
    Ui::addstation* ui = editor.ui;
    ui->Name->setText(QStringLiteral("Field reporter"));
    ui->Server->setText(QStringLiteral("desk@sip.example.org"));
    ui->User->setText(QStringLiteral("reporter7"));
    // The comma and the quote both have a meaning in CSV. Written without quoting and escaping,
    // the comma would split this field and shift the columns after it.
    ui->Password->setText(QStringLiteral("p,w\"x"));
    ui->Jitterbuffer->setText(QStringLiteral("240"));
    ui->dynjitterbuffer->setText(QStringLiteral("60"));
    // The format has to be chosen before the bitrate, because changing the codec refills the
    // bitrate list and setCurrentText() can select only an entry that is already there.
    ui->Format->setCurrentText(QStringLiteral("AAC-LC"));
    ui->Bitrate->setCurrentText(QStringLiteral("96000"));
    ui->OK->click();

    const QJsonObject back = ReadCsvBack(PathOf(QStringLiteral("local.csv")));
    const QJsonArray header = back[QStringLiteral("header")].toArray();
    const QJsonArray rows = back[QStringLiteral("rows")].toArray();
    ASSERT_FALSE(rows.isEmpty());
    QJsonArray row;
    // Searches by name, since the file may hold other stations besides the one just added.
    for (const QJsonValue& r : rows)
        if (r.toArray()[0].toString() == QLatin1String("Field reporter"))
            row = r.toArray();
    ASSERT_FALSE(row.isEmpty());
    // Finds the value through the header, so the checks survive a change in column order. A
    // missing column yields a text that fails the comparison and names the cause.
    auto field = [&](const char* column) {
        for (int i = 0; i < header.size(); ++i)
            if (header[i].toString() == QLatin1String(column))
                return row[i].toString();
        return QStringLiteral("<no column>");
    };
    EXPECT_EQ(field("Server"), QStringLiteral("desk@sip.example.org"));
    EXPECT_EQ(field("User"), QStringLiteral("reporter7"));
    EXPECT_EQ(field("Password"), QStringLiteral("p,w\"x"));
    EXPECT_EQ(field("Encoder"), QStringLiteral("AAC-LC"));
    EXPECT_EQ(field("Bitrate"), QStringLiteral("96000"));
    // The packed jitter value comes out as two separate columns, so a swap of its halves on the
    // way to the file would show here as 60 and 240.
    EXPECT_EQ(field("Extra jitter buffer"), QStringLiteral("240"));
    EXPECT_EQ(field("Dynamic jitter buffer"), QStringLiteral("60"));
}

}  // namespace addstation_test
