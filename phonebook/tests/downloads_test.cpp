// Loading phonebooks without a network: local paths, the endings a load accepts, the start-up
// reload, remote configuration values, the own file names, and the texts of downloads: the
// discovery's form body and error texts as the user sees them.
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>

#include "phonebook_test_util.h"
#include "scripted_reply.h"

namespace downloads_test {

namespace {

struct FormCase {
    const char* name;
    const char* user;
    const char* password;
    const char* extraName;
    const char* extraValue;
    const char* body;
};

class FormBody : public testing::TestWithParam<FormCase> {};

TEST_P(FormBody, EveryValueStaysInsideItsField)
{
    const FormCase& c = GetParam();
    EXPECT_EQ(choosestation::DiscoveryFormBody(QString::fromUtf8(c.user),
                                               QString::fromUtf8(c.password),
                                               QString::fromUtf8(c.extraName),
                                               QString::fromUtf8(c.extraValue)),
              QByteArray(c.body));
}

const FormCase kFormCases[] = {
    {"plain", "anna@sip.example.org", "pw", "", "", "username=anna%40sip.example.org&pwdhash=pw"},
    {"ampersand_and_equals",
     "a&admin=1",
     "p=w&x",
     "",
     "",
     "username=a%26admin%3D1&pwdhash=p%3Dw%26x"},
    {"filter_option", "u", "p", "Region", "North/West", "username=u&pwdhash=p&Region=North%2FWest"},
    {"filter_with_separators", "u", "p", "a&b", "c=d", "username=u&pwdhash=p&a%26b=c%3Dd"},
    {"utf8_and_space", "J\xc3\xb6rg", "a b+", "", "", "username=J%C3%B6rg&pwdhash=a%20b%2B"},
};
INSTANTIATE_TEST_SUITE_P(Table, FormBody, testing::ValuesIn(kFormCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(DownloadErrorText, HostWordUserInformationAndPassword)
{
    EXPECT_EQ(choosestation::DownloadErrorText(QStringLiteral("Host requires authentication"), {}),
              QStringLiteral("Phonebook URL requires authentication"));
    EXPECT_EQ(choosestation::DownloadErrorText(QStringLiteral("HOST pb.example.org not found"), {}),
              QStringLiteral("Phonebook URL pb.example.org not found"));
    // Only the whole word.
    EXPECT_EQ(
        choosestation::DownloadErrorText(QStringLiteral("Connection to localhost refused"), {}),
        QStringLiteral("Connection to localhost refused"));
    EXPECT_EQ(choosestation::DownloadErrorText(
                  QStringLiteral("Error transferring https://anna:s3cret@pb.example.org/a.csv - "
                                 "server replied: Not Found"),
                  {}),
              QStringLiteral("Error transferring https://pb.example.org/a.csv - server replied: "
                             "Not Found"));
    EXPECT_EQ(choosestation::DownloadErrorText(QStringLiteral("echo of s3cret-pw"),
                                               QStringLiteral("s3cret-pw")),
              QStringLiteral("echo of ***"));
}

class LocalLoad : public PhonebookStore {
protected:
    void SetUp() override
    {
        PhonebookStore::SetUp();
        cs->initPhonebooks(false);
        source = ScratchRoot() + QStringLiteral("/home/in");
        QDir().mkpath(source);
    }
    int Book(const QString& fileName) const
    {
        for (int pb = 0; pb < cs->phonebookCount; ++pb)
            if (cs->phonebooks[pb]->fileName == fileName)
                return pb;
        return -1;
    }
    QString source;
};

TEST_F(LocalLoad, LocalFileIsReadAtOnceAndStoredPlain)
{
    const QString path = source + QStringLiteral("/desk.csv");
    WriteRows(path, 3, QStringLiteral("Desk"));
    EXPECT_FALSE(cs->LoadPhonebook(path));
    EXPECT_EQ(cs->downloadState, 0);
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_GE(Book(QStringLiteral("desk.csv")), 0);
    EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("desk.csv"))), ReadBytes(path));
    EXPECT_EQ(SettingsStore->value(QStringLiteral("Phonebooks/desk.csv")).toString(), path);
}

TEST_F(LocalLoad, RefusedPathsAndBadFiles)
{
    QFile::copy(QStringLiteral("/dev/null"), source + QStringLiteral("/x.csv"));
    QDir().mkpath(source + QStringLiteral("/folder.csv"));
    const QString unreadable = source + QStringLiteral("/locked.csv");
    WriteRows(unreadable, 1, QStringLiteral("L"));
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    const bool root = QFile(unreadable).open(QIODevice::ReadOnly);
    struct {
        QString path;
        QString box;  // the start of the one box, empty for none
    } cases[] = {
        {QString(), QString()},
        {source + QStringLiteral("/book.xml"), QStringLiteral("Incorrect Phonebook URL")},
        {source + QStringLiteral("/book.CSV"), QStringLiteral("Incorrect Phonebook URL")},
        {QStringLiteral("ftp://pb.example.org/a.csv"), QStringLiteral("Can not load phonebook")},
        {QStringLiteral("http//pb.example.org/a.csv"), QStringLiteral("Incorrect Phonebook URL")},
        {source + QStringLiteral("/missing.csv"), QStringLiteral("Can not load phonebook\n")},
        {source + QStringLiteral("/folder.csv"), QStringLiteral("Can not load phonebook\n")},
        {unreadable, root ? QString() : QStringLiteral("Can not load phonebook\n")},
    };
    for (const auto& c : cases) {
        if (c.path == unreadable && root)
            continue;  // root reads every file
        boxes.clear();
        EXPECT_TRUE(cs->LoadPhonebook(c.path)) << qPrintable(c.path);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << qPrintable(c.path);
        } else {
            ASSERT_EQ(boxes.size(), 1) << qPrintable(c.path);
            EXPECT_TRUE(boxes[0].startsWith(c.box)) << qPrintable(boxes[0]);
        }
    }
    EXPECT_EQ(cs->phonebookCount, 2);
}

TEST_F(LocalLoad, OwnFileNamesAreNeverReplaced)
{
    const QString icons = PathOf(QStringLiteral("local-icons.zip"));
    WriteBytes(icons, "own icons");
    const QStringList before = Names(0);
    for (const QString& name : {QStringLiteral("local.csv"), QStringLiteral("URI.csv")}) {
        boxes.clear();
        const QString path = source + QLatin1Char('/') + name;
        WriteRows(path, 2, QStringLiteral("Server"));
        EXPECT_TRUE(cs->LoadPhonebook(path));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0],
                  QStringLiteral("Can not overwrite local phonebook.\nPlease rename it on your "
                                 "webserver."));
    }
    EXPECT_EQ(Names(0), before);
    EXPECT_EQ(cs->phonebooks[1]->count, 0);
    EXPECT_EQ(ReadBytes(icons), QByteArray("own icons"));
}

TEST_F(LocalLoad, BackslashInTheNameBecomesUnderscoreAndSurvivesARestart)
{
    const QString path = source + QStringLiteral("/a\\b.csv");
    WriteRows(path, 2, QStringLiteral("Slash"));
    EXPECT_FALSE(cs->LoadPhonebook(path));
    EXPECT_GE(Book(QStringLiteral("a_b.csv")), 0);
    cs->initPhonebooks(false);
    EXPECT_GE(Book(QStringLiteral("a_b.csv")), 0);
}

TEST_F(LocalLoad, GroupedPhonebooksOfOneFileAreAllReplaced)
{
    const QString path = source + QStringLiteral("/groups.csv");
    WriteRows(path, 4, QStringLiteral("G"), QStringLiteral("North,South"));
    EXPECT_FALSE(cs->LoadPhonebook(path));
    EXPECT_GE(BookNamed(QStringLiteral("North")), 0);
    EXPECT_GE(BookNamed(QStringLiteral("South")), 0);
    WriteRows(path, 1, QStringLiteral("New"));
    EXPECT_FALSE(cs->LoadPhonebook(path));
    EXPECT_LT(BookNamed(QStringLiteral("North")), 0);
    EXPECT_LT(BookNamed(QStringLiteral("South")), 0);
    ASSERT_GE(Book(QStringLiteral("groups.csv")), 0);
    EXPECT_EQ(Names(Book(QStringLiteral("groups.csv"))), QStringList{QStringLiteral("New0")});
}

TEST_F(LocalLoad, StartupReloadOnlyWithAutoLoad)
{
    const QString path = source + QStringLiteral("/auto.csv");
    WriteRows(path, 1, QStringLiteral("Auto"));
    SettingsStore->setValue(QStringLiteral("Options/pbURL"), path);
    cs->reloadDefaultUrl();
    EXPECT_LT(Book(QStringLiteral("auto.csv")), 0);
    SettingsStore->setValue(QStringLiteral("Options/pbAutoLoad"), true);
    cs->reloadDefaultUrl();
    EXPECT_GE(Book(QStringLiteral("auto.csv")), 0);
}

TEST_F(LocalLoad, RemoteConfigurationValuesThatAreNoTextLoadNothing)
{
    QJsonObject json;
    json.insert(QStringLiteral("pb_url"), 5);
    json.insert(QStringLiteral("pb_sorn_url"), QJsonObject());
    cs->updateWithJSON(json);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(cs->phonebookCount, 2);
    const QString path = source + QStringLiteral("/sorn.csv");
    WriteRows(path, 1, QStringLiteral("Sorn"));
    cs->updateWithJSON(QJsonObject{{QStringLiteral("pb_sorn_url"), path}});
    EXPECT_GE(Book(QStringLiteral("sorn.csv")), 0);
}

// ---- The size bound on the bytes read

// A phonebook CSV of exactly size bytes: two stations, then blank lines.
QByteArray PhonebookOfSize(qint64 size)
{
    QByteArray csv = "profile,Server,User,Password,Protocol,Folder\r\n"
                     "Sized0,host0.example:5004,user0,pw0,RTP,\r\n"
                     "Sized1,host1.example:5004,user1,pw1,RTP,\r\n";
    csv += QByteArray(int(size - csv.size()), '\n');
    return csv;
}

struct SizeCase {
    const char* name;
    qint64 bytes;  // the body's size
    int piece;     // 0: in one write, else in pieces of this size
    bool refused;
};

// Every request of the window is answered by a scripted reply: the body arrives without a
// progress signal before its end, as from a fast server.
class BodySize : public PhonebookStore, public testing::WithParamInterface<SizeCase> {
protected:
    void SetUp() override
    {
        PhonebookStore::SetUp();
        delete cs->network;
        manager = new ScriptedManager(cs.get());
        cs->network = manager;
        QObject::connect(
            manager, &QNetworkAccessManager::finished, cs.get(), &choosestation::replyFinished);
        cs->initPhonebooks(false);
    }
    ScriptedManager* manager = nullptr;
};

TEST_P(BodySize, ABodyOverTheBoundIsRefusedOnTheBytesRead)
{
    const SizeCase& c = GetParam();
    const QByteArray body = PhonebookOfSize(c.bytes);
    manager->plan =
        c.piece == 0 ? std::vector<QByteArray>{body} : ScriptedManager::Drip(body, c.piece);
    const bool failed = cs->LoadPhonebook(QStringLiteral("https://pb.example.org/sized.csv"));
    // The phonebook's request first; a stored one asks for its icons after it.
    ASSERT_GE(manager->logs.size(), 1u);
    const ScriptedReplyLog& log = *manager->logs[0];
    bool stored = false;
    for (int pb = 0; pb < cs->phonebookCount; ++pb)
        stored = stored || cs->phonebooks[pb]->fileName == QLatin1String("sized.csv");
    if (c.refused) {
        EXPECT_TRUE(failed);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("larger than 16 MiB")))
            << qPrintable(boxes[0]);
        EXPECT_FALSE(stored);
        EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("sized.csv"))));
        // Reading stops at the bound plus one byte.
        EXPECT_LE(log.read, choosestation::kMaxDownloadBytes + 1);
        if (c.piece != 0 && c.bytes > choosestation::kMaxDownloadBytes + c.piece) {
            EXPECT_LT(log.delivered, c.bytes);
        }
    } else {
        EXPECT_FALSE(failed);
        EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(QLatin1Char('\n')));
        EXPECT_TRUE(stored);
        EXPECT_FALSE(log.aborted);
    }
}

constexpr qint64 kBound = choosestation::kMaxDownloadBytes;
const SizeCase kSizeCases[] = {
    {"bound_one_write", kBound, 0, false},
    {"bound_plus_one_one_write", kBound + 1, 0, true},
    {"bound_drip", kBound, 1 << 20, false},
    {"bound_plus_one_drip", kBound + 1, 1 << 20, true},
    {"twenty_mb_drip", 20 << 20, 1 << 20, true},
};
INSTANTIATE_TEST_SUITE_P(Table, BodySize, testing::ValuesIn(kSizeCases), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace downloads_test
