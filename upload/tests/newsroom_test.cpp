// The newsroom dialogs offscreen, without a server: the codec maps of each, the form's restored
// values and SaveSettings, the UploadData document, updateWithJSON, and the shared helpers (URL
// parts, XML-safe text, the base URL, answers of XML).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>

#include "appcore.h"
#include "codec_catalogue.h"
#include "newsroomnet.h"
#include "uploadaft.h"
#include "uploaddira.h"

namespace newsroom_test {

// Drives the two upload dialogs by object name: a test finds a child widget, sets it, calls the
// dialog's slots directly and then reads widgets, settings or the built document back. Both
// dialogs of a test share the fixture's settings store and transfer folder, so what one dialog
// saves, a later one can restore. The expected bitrate lists come from the codec catalogue, not
// from literals, and so follow changes made there. The last test needs no dialog and calls the
// free text and URL helpers with literal input.
template <typename T> T* Child(QWidget* w, const char* name)
{
    // The search needs both the widget class and the object name to match, so renaming a widget in
    // a form breaks these tests. EXPECT_NE does not end the test, but it logs the name before the
    // caller uses the pointer.
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QStringList Bitrates(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QStringList Expected(int codec)
{
    QStringList out;
    // The second and third arguments stay fixed for every codec, so the lists differ by codec
    // alone. The combo boxes must show the plain decimal numbers, without a unit and in catalogue
    // order.
    const CodecBitrates rates = GetCodecBitrates(codec, 1, 48000);
    for (int i = 0; i < rates.Count(); ++i)
        out << QString::number(rates.values[i]);
    return out;
}

// googletest builds a new fixture for each test. The dialogs are locals of the test bodies, so
// they are destroyed before the store and folder whose pointers they were given.
class NewsroomDialogs : public testing::Test {
protected:
    ScopedSettingsStore store;
    UploadTransferFolder folder;
};

TEST_F(NewsroomDialogs, CodecMapsDifferPerDialog)
{
    // One URL comes without the final slash and one with it; both must end in exactly one.
    uploadAFT aft(QStringLiteral("https://h/x"), &folder, nullptr, store.settings());
    uploadDIRA dira(QStringLiteral("https://h/x/"), &folder, nullptr, store.settings());
    EXPECT_EQ(aft.baseUrl(), "https://h/x/");
    EXPECT_EQ(dira.baseUrl(), "https://h/x/");
    struct Case {
        int index, codec;
        bool bwfShown, bitrateShown;  // bitrateShown: DIRA only
    };
    // The combo index is not the codec id: index 1 is codec 0, index 0 is codec 3 and index 2 is
    // codec 10. Index 1 must not come last, because the check after the loop reads the state the
    // last case leaves.
    const Case cases[] = {{1, 0, true, true}, {0, 3, false, true}, {2, 10, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        for (QDialog* d : {static_cast<QDialog*>(&aft), static_cast<QDialog*>(&dira)}) {
            Child<QCheckBox>(d, "bwf")->setChecked(c.codec == 0);
            Child<QComboBox>(d, "codec")->setCurrentIndex(c.index);
        }
        // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so
        // the slots are called by hand.
        aft.on_codec_activated(c.index);
        dira.on_codec_activated(c.index);
        EXPECT_EQ(aft.codecId(), c.codec);
        EXPECT_EQ(dira.codecId(), c.codec);
        // The dialogs are not shown here, so isVisible would be false throughout; isVisibleTo
        // tells whether the widget would appear once its dialog does.
        EXPECT_EQ(Child<QCheckBox>(&aft, "bwf")->isVisibleTo(&aft), c.bwfShown);
        EXPECT_EQ(Child<QCheckBox>(&dira, "bwf")->isVisibleTo(&dira), c.bwfShown);
        EXPECT_EQ(Child<QLabel>(&dira, "bwf_label")->isVisibleTo(&dira), c.bwfShown);
        EXPECT_EQ(Child<QCheckBox>(&aft, "bwf")->isChecked(), c.bwfShown);
        EXPECT_EQ(Child<QCheckBox>(&dira, "bwf")->isChecked(), c.bwfShown);
        EXPECT_EQ(Child<QComboBox>(&dira, "bitrate")->isVisibleTo(&dira), c.bitrateShown);
        EXPECT_EQ(Child<QLabel>(&dira, "bitrate_label")->isVisibleTo(&dira), c.bitrateShown);
        // AFT keeps its bitrate box for all three codecs, including codec 10, where DIRA hides its
        // own.
        EXPECT_TRUE(Child<QComboBox>(&aft, "bitrate")->isVisibleTo(&aft));
        EXPECT_EQ(Bitrates(Child<QComboBox>(&aft, "bitrate")), Expected(c.codec));
        EXPECT_EQ(Bitrates(Child<QComboBox>(&dira, "bitrate")), Expected(c.codec));
    }
    // The comment field shows with BWF on (Layer II) only.
    EXPECT_FALSE(Child<QPlainTextEdit>(&aft, "comment")->isVisibleTo(&aft));
}

TEST_F(NewsroomDialogs, SettingsAreWrittenAndRestored)
{
    QSettings& s = *store.settings();
    {
        // The inner scope destroys both dialogs before the checks, so the values found later can
        // only come from the settings.
        uploadAFT aft(QStringLiteral("https://h/"), &folder, nullptr, &s);
        Child<QLineEdit>(&aft, "title")->setText("Titel 1");
        Child<QLineEdit>(&aft, "city")->setText("Bonn");
        Child<QComboBox>(&aft, "codec")->setCurrentIndex(1);
        aft.on_codec_activated(1);
        Child<QCheckBox>(&aft, "bwf")->setChecked(true);
        Child<QCheckBox>(&aft, "vsat")->setChecked(true);
        aft.SaveSettings();
        uploadDIRA dira(QStringLiteral("https://h/"), &folder, nullptr, &s);
        Child<QLineEdit>(&dira, "filename")->setText("Beitrag");
        Child<QLineEdit>(&dira, "remarks")->setText("Bitte kürzen");
        Child<QComboBox>(&dira, "codec")->setCurrentIndex(2);
        dira.on_codec_activated(2);
        dira.SaveSettings();
    }
    // The codec id is stored, not the combo index: AFT's index 1 is saved as 0 and DIRA's index 2
    // as 10. Separate keys keep the two choices apart.
    EXPECT_EQ(s.value("Upload/codec").toInt(), 0);
    EXPECT_TRUE(s.value("Upload/BWF").toBool());
    EXPECT_TRUE(s.value("Upload/vsat").toBool());
    EXPECT_EQ(s.value("Upload/DIRA/codec").toInt(), 10);
    uploadAFT aft(QStringLiteral("https://h/"), &folder, nullptr, &s);
    EXPECT_EQ(Child<QLineEdit>(&aft, "title")->text(), "Titel 1");
    EXPECT_EQ(Child<QLineEdit>(&aft, "city")->text(), "Bonn");
    // Restoring maps the other way, from stored codec 0 back to index 1.
    EXPECT_EQ(Child<QComboBox>(&aft, "codec")->currentIndex(), 1);
    EXPECT_TRUE(Child<QCheckBox>(&aft, "bwf")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&aft, "vsat")->isChecked());
    uploadDIRA dira(QStringLiteral("https://h/"), &folder, nullptr, &s);
    EXPECT_EQ(Child<QLineEdit>(&dira, "filename")->text(), "Beitrag");
    EXPECT_EQ(Child<QLineEdit>(&dira, "remarks")->text(), "Bitte kürzen");
    EXPECT_EQ(dira.codecId(), 10);
    // No slot was called on this new dialog, so restoring codec 10 must itself hide the bitrate
    // box.
    EXPECT_FALSE(Child<QComboBox>(&dira, "bitrate")->isVisibleTo(&dira));
    // Send is on exactly while Stop is off; an empty path leaves the AFT material alone and
    // clears the DIRA file name.
    EXPECT_NE(Child<QPushButton>(&aft, "Send")->isEnabled(),
              Child<QPushButton>(&aft, "Stop")->isEnabled());
    aft.init(QString());
    EXPECT_EQ(Child<QPushButton>(&aft, "filename")->text(), "");
    dira.init(QString());
    EXPECT_TRUE(Child<QLineEdit>(&dira, "filename")->text().isEmpty());
    EXPECT_FALSE(Child<QPushButton>(&dira, "Send")->isEnabled());
}

TEST_F(NewsroomDialogs, UploadDataDocumentOfPlainValuesIsTheLiteralText)
{
    store.settings()->setValue("Upload/xmlns", "urn:x");
    store.settings()->setValue("Options/Reporter", "Ann");
    uploadAFT aft(QStringLiteral("https://h/"), &folder, nullptr, store.settings());
    Child<QLineEdit>(&aft, "source")->setText("dpa");
    aft.SaveSettings();
    const QByteArray doc = aft.UploadDataDocument();
    // Values go in without escaping, which suits the plain texts used here; a value with & or <
    // would need its escaped form in the expected text.
    const auto item = [](const char* name, const char* value) {
        return QByteArray("<MetadataItem><Name>") + name + "</Name><Value>" + value +
               "</Value></MetadataItem>";
    };
    // No title and no remote name yet: an empty title; no target selected: no targets item.
    const QByteArray expected =
        "<UploadData xmlns=\"urn:x\"><TransactionId></TransactionId><Items>" + item("Title", "") +
        item("Author", "Ann") + item("Filename", "") + item("Table", "") + item("Theme", "") +
        item("Type", "") + item("Id", "") + item("Comment", "") + item("PlaceOfRecording", "") +
        item("Source", "dpa") + item("Informat", "") + item("Owner", "") + item("Editor", "") +
        item("Department", "") + item("Language", "") + item("Priority", "") +
        item("DateOfRecording", "") + item("Duration", "") + item("VSAT", "0") +
        item("Replicator", "") + item("Class", "AUDIO") + "</Items></UploadData>";
    // The whole document is compared, so the order of the items counts too. As std::string, a
    // mismatch prints as readable text.
    EXPECT_EQ(doc.toStdString(), expected.toStdString());
}

TEST_F(NewsroomDialogs, UpdateWithJsonSetsAndStoresTheValues)
{
    uploadAFT aft(QStringLiteral("http://127.0.0.1:9/"), &folder, nullptr, store.settings());
    // An empty object must not create the key, so such an answer leaves the stored settings as
    // they were.
    aft.updateWithJSON(QJsonObject());
    EXPECT_FALSE(store.settings()->contains("Upload/informat"));
    aft.updateWithJSON(
        QJsonObject{{"aft_informat", "INF"}, {"aft_src", "SRC"}, {"aft_dst_rpl", "a;b;"}});
    EXPECT_EQ(Child<QLineEdit>(&aft, "informat")->text(), "INF");
    EXPECT_EQ(Child<QLineEdit>(&aft, "source")->text(), "SRC");
    EXPECT_EQ(store.settings()->value("Upload/informat").toString(), "INF");
    // The target list is stored as received, with its final semicolon.
    EXPECT_EQ(store.settings()->value("Upload/replicatortargets").toString(), "a;b;");
    // The object has no table entry, yet a non-empty update stores that key as well.
    EXPECT_TRUE(store.settings()->contains("Upload/table"));
}

TEST(NewsroomNet, UrlPartsXmlTextsAndSafeValues)
{
    EXPECT_EQ(UrlPart("abc-1_2.3~"), "abc-1_2.3~");
    // The slash is escaped too, so a value stays a single path segment, and a space becomes %20,
    // not a plus.
    EXPECT_EQ(UrlPart("a/b?c#d&e+f g"), "a%2Fb%3Fc%23d%26e%2Bf%20g");
    // Below U+0020, XML 1.0 allows only tab, line feed and carriage return, so 0x01 and 0x1F are
    // dropped while the two-byte letter stays.
    EXPECT_EQ(XmlSafe(QString::fromUtf8("a\x01\tb\n\x1f\xc3\xa4")),
              QString::fromUtf8("a\tb\n\xc3\xa4"));
    // A lone surrogate and U+FFFE are not XML characters either.
    EXPECT_EQ(XmlSafe(QString(QChar(0xD800)) + "x" + QChar(0xFFFE)), "x");
    EXPECT_EQ(NewsroomBaseUrl("https://h"), "https://h/");
    QStringList texts;
    EXPECT_TRUE(XmlElementTexts(
        "<a><string>x</string><string/><b><string>y</string></b></a>", "string", &texts));
    // Nested elements count, in document order, and an empty element gives an empty string, so
    // positions are kept.
    EXPECT_EQ(texts, QStringList({"x", "", "y"}));
    texts.clear();
    // One complete element does not save a malformed document: the call still reports failure.
    EXPECT_FALSE(XmlElementTexts("<a><string>x</string><string>y</a>", "string", &texts));
    EXPECT_EQ(XmlElementText("<L><Id>s</Id></L>", "Id"), "s");
    // Truncated input gives an empty string, not the partial text "s".
    EXPECT_EQ(XmlElementText("<L><Id>s", "Id"), "");
    // Milliseconds are padded to three digits, so 7 becomes 007.
    EXPECT_EQ(UtcStamp(QDateTime(QDate(2026, 3, 1), QTime(8, 15, 0, 7), Qt::UTC)),
              "2026-03-01T08:15:00.007Z");
}

}  // namespace newsroom_test
