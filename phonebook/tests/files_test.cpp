// Phonebook files: the scrambled and plain forms, copies under free names, grouping across
// files, saving every row of a file, ".xml" phonebooks the program wrote, and failed writes.
#include <csignal>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>

#include "credentials.h"
#include "phonebook_test_util.h"
#include "unprivileged.h"

namespace files_test {

namespace {

StationProfile Station(const char* name, const char* group = "")
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, name);
    CopyBoundedString(p.group, group);
    CopyBoundedString(p.server, "studio.example:5004");
    CopyBoundedString(p.password, "s3cret,\"pw\"");
    p.protocol = kProtocolRtp;
    return p;
}

// Column values of the rows python reads back from a plain file.
QStringList Column(const QJsonObject& back, const QString& name)
{
    const QJsonArray header = back[QStringLiteral("header")].toArray();
    int col = -1;
    for (int i = 0; i < header.size(); ++i)
        if (header[i].toString().compare(name, Qt::CaseInsensitive) == 0)
            col = i;
    QStringList out;
    for (const QJsonValue& row : back[QStringLiteral("rows")].toArray())
        out << row.toArray()[col].toString();
    return out;
}

}  // namespace

// A phonebook from an https source is stored behind "encrypted,", and the independent python
// scrambler reads back exactly the text that was written; the store reads it back too.
TEST_F(PhonebookStore, HttpsSourceIsStoredScrambled)
{
    cs->initPhonebooks();
    const QString text = ScratchRoot() + QStringLiteral("/home/studio.csv");
    WriteRows(text, 3, QStringLiteral("H"));
    const QByteArray plain = ReadBytes(text);
    const QString source = QStringLiteral("https://pb.example/studio.csv");

    ASSERT_TRUE(cs->WritePhonebookFile(QStringLiteral("studio.csv"), source, plain));
    const QByteArray stored = ReadBytes(PathOf(QStringLiteral("studio.csv")));
    ASSERT_TRUE(stored.startsWith("encrypted,"));
    EXPECT_FALSE(stored.contains("host0.example"));
    EXPECT_EQ(plain, UnscrambleWithPython(stored.mid(10)));

    EXPECT_EQ(3, cs->ReadPhonebookFile(QStringLiteral("studio.csv"), source));
    const int pb = BookNamed(QStringLiteral("studio"));
    ASSERT_GE(pb, 2);
    EXPECT_STREQ("pw,\"1\"", cs->phonebooks[pb]->stations[1]->password);

    // Saving it keeps the scrambled form; a plain local path does not scramble.
    ASSERT_TRUE(cs->SavePhonebook(pb));
    const QByteArray resaved = ReadBytes(PathOf(QStringLiteral("studio.csv")));
    ASSERT_TRUE(resaved.startsWith("encrypted,"));
    const QString plainCopy = ScratchRoot() + QStringLiteral("/home/studio-plain.csv");
    WriteBytes(plainCopy, UnscrambleWithPython(resaved.mid(10)));
    EXPECT_EQ(QStringList({QStringLiteral("H0"), QStringLiteral("H1"), QStringLiteral("H2")}),
              Column(ReadCsvBack(plainCopy), QStringLiteral("profile")));
    ASSERT_TRUE(cs->WritePhonebookFile(QStringLiteral("plain.csv"), plainCopy, plain));
    EXPECT_EQ(plain, ReadBytes(PathOf(QStringLiteral("plain.csv"))));
}

// "local.csv" stays plain for users and other tools; "URI.csv" holds links with credentials and
// is scrambled. An old plain "URI.csv" still reads. Read back after a restart, the links keep
// their phonebook's name, "Web links".
TEST_F(PhonebookStore, OwnFilesLocalPlainLinksScrambled)
{
    cs->initPhonebooks();
    cs->AddStation(0, Station("Own"), -1);
    cs->AddStation(1, Station("From a link"), -1);

    const QByteArray local = ReadBytes(PathOf(QStringLiteral("local.csv")));
    EXPECT_TRUE(local.startsWith("profile,"));
    EXPECT_TRUE(local.contains("s3cret"));
    const QByteArray links = ReadBytes(PathOf(QStringLiteral("URI.csv")));
    ASSERT_TRUE(links.startsWith("encrypted,"));
    EXPECT_FALSE(links.contains("s3cret"));
    const QString linksPlain = ScratchRoot() + QStringLiteral("/home/links.csv");
    WriteBytes(linksPlain, UnscrambleWithPython(links.mid(10)));
    EXPECT_EQ(QStringList{QStringLiteral("s3cret,\"pw\"")},
              Column(ReadCsvBack(linksPlain), QStringLiteral("Password")));

    cs->initPhonebooks();
    ASSERT_EQ(2, cs->phonebookCount);
    EXPECT_EQ(QStringLiteral("Web links"), cs->phonebooks[1]->displayName);
    EXPECT_EQ(QStringList{QStringLiteral("From a link")}, Names(1));
    EXPECT_EQ(0, cs->phonebooks[1]->stations[0]->locked);

    WriteBytes(PathOf(QStringLiteral("URI.csv")), ReadBytes(linksPlain));
    cs->initPhonebooks();
    EXPECT_EQ(QStringList{QStringLiteral("From a link")}, Names(1));
    EXPECT_EQ(QStringLiteral("Web links"), cs->phonebooks[1]->displayName);
}

// Copies take the first free name: list.csv, list_0.csv, list_1.csv; the key remembers the
// source. Bad input gives a clear result and changes nothing else.
TEST_F(PhonebookStore, AddPhonebookFromFileNamesAndBadInput)
{
    cs->initPhonebooks();
    const QString fn = ScratchRoot() + QStringLiteral("/home/list.csv");
    WriteRows(fn, 2, QStringLiteral("A"));
    for (int i = 0; i < 3; ++i)
        cs->AddPhonebookFromFile(fn);
    for (const char* name : {"list.csv", "list_0.csv", "list_1.csv"}) {
        EXPECT_EQ(ReadBytes(fn), ReadBytes(PathOf(QLatin1String(name)))) << name;
        EXPECT_EQ(fn,
                  settings->settings()
                      ->value(QStringLiteral("Phonebooks/") + QLatin1String(name))
                      .toString());
    }
    EXPECT_EQ(5, cs->phonebookCount);
    EXPECT_EQ(QStringLiteral("list_1"), cs->phonebooks[4]->displayName);

    // No suffix: stored and read under its own name.
    const QString bare = ScratchRoot() + QStringLiteral("/home/stations");
    WriteRows(bare, 2, QStringLiteral("B"));
    cs->AddPhonebookFromFile(bare);
    EXPECT_EQ(6, cs->phonebookCount);
    EXPECT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("stations"))));

    // A name of an own file never becomes a copy's name.
    const QString uri = ScratchRoot() + QStringLiteral("/home/URI.csv");
    WriteRows(uri, 1, QStringLiteral("U"));
    cs->AddPhonebookFromFile(uri);
    EXPECT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("URI_0.csv"))));
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("URI.csv"))));

    const QStringList before = ListTree(Folder());
    const int count = cs->phonebookCount;
    boxes.clear();
    cs->AddPhonebookFromFile(ScratchRoot() + QStringLiteral("/home/missing.csv"));
    QDir().mkpath(ScratchRoot() + QStringLiteral("/home/folder.csv"));
    cs->AddPhonebookFromFile(ScratchRoot() + QStringLiteral("/home/folder.csv"));
    EXPECT_TRUE(boxes.isEmpty());
    const QString junk = ScratchRoot() + QStringLiteral("/home/junk.csv");
    WriteBytes(junk, QByteArray("no phonebook here\n"));
    cs->AddPhonebookFromFile(junk);
    ASSERT_EQ(1, boxes.size());
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("junk.csv")));
    EXPECT_EQ(before, ListTree(Folder()));
    EXPECT_EQ(count, cs->phonebookCount);
    EXPECT_FALSE(settings->settings()->contains(QStringLiteral("Phonebooks/junk.csv")));
}

// Editing one station of a three-group file writes every row of the file, all three groups.
TEST_F(PhonebookStore, SavingOneGroupKeepsEveryGroup)
{
    cs->initPhonebooks();
    const QString fn = ScratchRoot() + QStringLiteral("/home/three.csv");
    WriteRows(fn, 9, QStringLiteral("S"), QStringLiteral("North,South,East"), QStringLiteral("0"));
    cs->AddPhonebookFromFile(fn);
    const int south = BookNamed(QStringLiteral("South"));
    ASSERT_GE(south, 2);
    ASSERT_EQ(QStringLiteral("S4"), cs->phonebooks[south]->StationName(1));

    cs->AddStation(south, Station("S4 edited", "South"), 1);
    const QJsonObject back = ReadCsvBack(PathOf(QStringLiteral("three.csv")));
    EXPECT_TRUE(back[QStringLiteral("crlf")].toBool());
    // Store order: North, then South, then East.
    EXPECT_EQ(QStringList({QStringLiteral("S0"),
                           QStringLiteral("S3"),
                           QStringLiteral("S6"),
                           QStringLiteral("S1"),
                           QStringLiteral("S4 edited"),
                           QStringLiteral("S7"),
                           QStringLiteral("S2"),
                           QStringLiteral("S5"),
                           QStringLiteral("S8")}),
              Column(back, QStringLiteral("profile")));
    EXPECT_EQ(QStringList({QStringLiteral("North"),
                           QStringLiteral("North"),
                           QStringLiteral("North"),
                           QStringLiteral("South"),
                           QStringLiteral("South"),
                           QStringLiteral("South"),
                           QStringLiteral("East"),
                           QStringLiteral("East"),
                           QStringLiteral("East")}),
              Column(back, QStringLiteral("Folder")));
    EXPECT_EQ(QStringLiteral("pw,\"0\""), Column(back, QStringLiteral("Password"))[0]);

    cs->initPhonebooks();
    EXPECT_EQ(5, cs->phonebookCount);
    EXPECT_EQ(QStringLiteral("S4 edited"),
              cs->phonebooks[BookNamed(QStringLiteral("South"))]->StationName(1));
}

// A row whose group names another file's phonebook joins it, yet stays a row of its own file:
// saves of either file keep their own rows, and removing the host file keeps the guest rows.
TEST_F(PhonebookStore, RowsJoiningAnotherFilesPhonebookStayInTheirFile)
{
    cs->initPhonebooks();
    const QString hostFn = ScratchRoot() + QStringLiteral("/home/host.csv");
    const QString guestFn = ScratchRoot() + QStringLiteral("/home/guest.csv");
    WriteRows(hostFn, 2, QStringLiteral("H"), QStringLiteral("Studio"), QStringLiteral("0"));
    WriteRows(guestFn, 4, QStringLiteral("G"), QStringLiteral("Studio,Desk"), QStringLiteral("0"));
    cs->AddPhonebookFromFile(hostFn);
    cs->AddPhonebookFromFile(guestFn);
    const int studio = BookNamed(QStringLiteral("Studio"));
    ASSERT_EQ(2, studio);
    EXPECT_EQ(QStringList({QStringLiteral("H0"),
                           QStringLiteral("H1"),
                           QStringLiteral("G0"),
                           QStringLiteral("G2")}),
              Names(studio));
    EXPECT_EQ(4, cs->phonebookCount);  // local, Web links, Studio, Desk

    // Editing a guest row writes the guest's file with all its rows, the host's without it.
    cs->AddStation(studio, Station("G2 edited", "Studio"), 3);
    EXPECT_EQ(QStringList({QStringLiteral("G0"),
                           QStringLiteral("G2 edited"),
                           QStringLiteral("G1"),
                           QStringLiteral("G3")}),
              Column(ReadCsvBack(PathOf(QStringLiteral("guest.csv"))), QStringLiteral("profile")));
    EXPECT_EQ(QStringList({QStringLiteral("H0"), QStringLiteral("H1")}),
              Column(ReadCsvBack(PathOf(QStringLiteral("host.csv"))), QStringLiteral("profile")));

    // Removing a guest row saves the guest's file.
    cs->RemoveStation(studio, 2);
    EXPECT_EQ(
        QStringList({QStringLiteral("G2 edited"), QStringLiteral("G1"), QStringLiteral("G3")}),
        Column(ReadCsvBack(PathOf(QStringLiteral("guest.csv"))), QStringLiteral("profile")));

    // Removing the host file keeps the guest's rows in a phonebook of the guest's file.
    cs->RemovePhonebook(studio);
    const int moved = BookNamed(QStringLiteral("Studio"));
    ASSERT_GE(moved, 2);
    EXPECT_EQ(QStringLiteral("guest.csv"), cs->phonebooks[moved]->fileName);
    EXPECT_EQ(QStringList{QStringLiteral("G2 edited")}, Names(moved));
    cs->RemoveStation(BookNamed(QStringLiteral("Desk")), 0);
    EXPECT_EQ(QStringList({QStringLiteral("G3"), QStringLiteral("G2 edited")}),
              Column(ReadCsvBack(PathOf(QStringLiteral("guest.csv"))), QStringLiteral("profile")));
}

// The program writes CSV under an ".xml" name; such a phonebook survives a full reload, and a
// real profiles XML document still reads as XML.
TEST_F(PhonebookStore, XmlPhonebookEditedAndSavedSurvivesReload)
{
    cs->initPhonebooks();
    const QString fn = ScratchRoot() + QStringLiteral("/home/rooms.xml");
    WriteBytes(fn,
               QByteArray("\xEF\xBB\xBF\n  <profiles><profile name=\"P\"><sdp>a=rtpmap:8 "
                          "PCMA/8000</sdp></profile><user-agents>"
                          "<user-agent sip-id=\"Studio&lt;sip:studio@example.org&gt;\">"
                          "<profile-ref name=\"P\"/></user-agent>"
                          "<user-agent sip-id=\"Desk&lt;sip:desk@example.org&gt;\">"
                          "<profile-ref name=\"P\"/></user-agent></user-agents>"));
    cs->AddPhonebookFromFile(fn);
    const int pb = BookNamed(QStringLiteral("rooms"));
    ASSERT_GE(pb, 2);
    ASSERT_EQ(QStringList({QStringLiteral("Studio"), QStringLiteral("Desk")}), Names(pb));
    EXPECT_EQ(kProtocolSip, cs->phonebooks[pb]->stations[0]->protocol);
    EXPECT_EQ(kCodecG711A, cs->phonebooks[pb]->stations[0]->codec);

    StationProfile edited = *cs->phonebooks[pb]->stations[1];
    CopyBoundedString(edited.name, "Desk 2");
    cs->AddStation(pb, edited, 1);
    EXPECT_TRUE(ReadBytes(PathOf(QStringLiteral("rooms.xml"))).startsWith("profile,"));

    cs->initPhonebooks();
    const int again = BookNamed(QStringLiteral("rooms"));
    ASSERT_GE(again, 2);
    EXPECT_EQ(QStringList({QStringLiteral("Studio"), QStringLiteral("Desk 2")}), Names(again));
    EXPECT_EQ(kCodecG711A, cs->phonebooks[again]->stations[1]->codec);
    EXPECT_TRUE(settings->settings()->contains(QStringLiteral("Phonebooks/rooms.xml")));
}

// A write that fails keeps the old file and is reported: into a folder its user made read-only,
// and past the file size limit. The write runs in a child as an ordinary user (root would write
// into the read-only folder), which hands back the texts of the boxes it showed.
struct FailedWriteCase {
    const char* name;
    bool readOnlyFolder;
};

class FailedWrite : public PhonebookStore, public testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, KeepsOldFileAndReports)
{
    cs->initPhonebooks();
    const QString local = PathOf(QStringLiteral("local.csv"));
    const QByteArray before = ReadBytes(local);
    ASSERT_FALSE(before.isEmpty());
    boxes.clear();

    const QChar separator(0x1e);
    std::string shown;
    {
        UnprivilegedTree tree(QFile::encodeName(Folder()).toStdString());
        ASSERT_TRUE(tree.ok());
        ASSERT_TRUE(RunUnprivileged(
            [&] {
                if (GetParam().readOnlyFolder) {
                    QFile::setPermissions(Folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                } else {
                    std::signal(SIGXFSZ, SIG_IGN);
                    rlimit small{};
                    getrlimit(RLIMIT_FSIZE, &small);
                    small.rlim_cur = 64;
                    setrlimit(RLIMIT_FSIZE, &small);
                }
                StationProfile p;
                ClearStationProfile(&p, 0);
                CopyBoundedString(p.name, "Never written");
                cs->AddStation(0, p, -1);
                return boxes.join(separator).toStdString();
            },
            &shown));
    }
    QFile::setPermissions(Folder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(before.toStdString(), ReadBytes(local).toStdString());
    const QStringList texts = QString::fromStdString(shown).split(separator, Qt::SkipEmptyParts);
    ASSERT_EQ(1, texts.size()) << shown;
    EXPECT_TRUE(texts[0].contains(QStringLiteral("local.csv"))) << qPrintable(texts[0]);
    // Nothing is left beside it.
    EXPECT_EQ(QStringList{QStringLiteral("local.csv")}, ListTree(Folder()));
}

const FailedWriteCase kFailedWriteCases[] = {
    {"read_only_folder", true},
    {"file_size_limit", false},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         FailedWrite,
                         testing::ValuesIn(kFailedWriteCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace files_test
