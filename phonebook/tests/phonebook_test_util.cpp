/*
 * Python scripts run as blocking child processes, and their output comes back as bytes, JSON or
 * decoded text for tests to compare with what the store wrote. The fixtures build a store on its
 * own settings and replace static hooks of choosestation with lambdas that read the running
 * fixture. Setup therefore installs the hooks before the store is created, and teardown destroys
 * the store before putting them back.
 */
#include "phonebook_test_util.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include "credentials.h"
#include "peer_runner.h"
#include "stationicons.h"

QByteArray RunPython(const QString& script, const QStringList& args, int* exitCode)
{
    // The system interpreter wins over another python3 that comes earlier on PATH; PATH is
    // searched only when /usr/bin has none.
    QString python =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    EXPECT_FALSE(python.isEmpty()) << MissingPeer("python3");
    QProcess p;
    p.start(python, QStringList{script} + args);
    // Bounded by the test's own timeout; a busy machine only makes it slower.
    p.waitForFinished(-1);
    // A crashed interpreter has no meaningful exit code, so it is reported as -1.
    if (exitCode != nullptr)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Error output fails the test when the caller takes no exit code or the code is nonzero. With
    // exitCode given and 0, it is dropped.
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty() && (exitCode == nullptr || *exitCode != 0))
        ADD_FAILURE() << "python: " << err.constData();
    return p.readAllStandardOutput();
}

QByteArray RunFixtures(const QStringList& args)
{
    int code = -1;
    const QByteArray out = RunPython(QStringLiteral(PHONEBOOK_FIXTURES_PY), args, &code);
    EXPECT_EQ(0, code) << qPrintable(args.join(QLatin1Char(' ')));
    return out;
}

QJsonObject ReadCsvBack(const QString& path)
{
    return QJsonDocument::fromJson(RunFixtures({QStringLiteral("read"), path})).object();
}

QByteArray UnscrambleWithPython(const QByteArray& stored)
{
    int code = -1;
    const QByteArray hex =
        RunPython(QStringLiteral(SCRAMBLED_LAYOUT_PY),
                  {QStringLiteral("unscramble"),
                   QString::fromLatin1(DefaultCredentialScrambleKey().toBase64()),
                   QString::fromLatin1(stored)},
                  &code);
    return code == 0 ? QByteArray::fromHex(hex.trimmed()) : QByteArray();
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion leaves only this function; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(bytes.size(), f.write(bytes));
}

QStringList ListTree(const QString& root)
{
    QStringList out;
    QDirIterator it(root,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so sorting makes the lists comparable.
    out.sort();
    return out;
}

QByteArray MakePng(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void PhonebookStore::SetUp()
{
    LoadCredentialScrambleKey(nullptr);
    settings = std::make_unique<ScopedSettingsStore>();
    defaultRunMessageBox = choosestation::runMessageBox;
    // The lambda captures this fixture, so TearDown must put the saved runner back before the
    // fixture is gone. Answering Ok at once keeps a modal box from blocking the test.
    choosestation::runMessageBox = [this](QMessageBox* box) {
        boxes << box->text();
        return int(QMessageBox::Ok);
    };
    Recreate();
}

void PhonebookStore::TearDown()
{
    cs.reset();
    choosestation::runMessageBox = defaultRunMessageBox;
    settings.reset();
    // The icon cache outlives the fixture, so icons left in it would reach the next test.
    stationIconCache.clear();
}

void PinnedClockStore::SetUp()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    now = QDateTime(QDate(2024, 5, 14), QTime(9, 30));
    // now is read at each call, so a test moves the clock by assigning to it.
    choosestation::lastUsedClock = [this] { return now; };
    PhonebookStore::SetUp();
    cs->initPhonebooks();
}

void PinnedClockStore::TearDown()
{
    PhonebookStore::TearDown();
    choosestation::lastUsedClock = [] { return QDateTime::currentDateTime(); };
}

void PhonebookStore::Recreate()
{
    // Assigning alone would construct the new store while the old one still exists; the reset ends
    // the old one first.
    cs.reset();
    cs = std::make_unique<choosestation>();
}

QStringList PhonebookStore::Names(int pb) const
{
    QStringList out;
    if (pb < 0 || pb >= cs->phonebookCount)
        return out;
    for (int st = 0; st < cs->phonebooks[pb]->count; ++st)
        out << cs->phonebooks[pb]->StationName(st);
    return out;
}

int PhonebookStore::BookNamed(const QString& displayName) const
{
    for (int pb = 0; pb < cs->phonebookCount; ++pb)
        if (cs->phonebooks[pb]->displayName == displayName)
            return pb;
    return -1;
}

void PhonebookStore::WriteRows(const QString& path,
                               int count,
                               const QString& prefix,
                               const QString& groups,
                               const QString& locked)
{
    // groups is passed even when empty, because the arguments are positional and locked must stay
    // the one after it.
    QStringList args{QStringLiteral("rows"), path, QString::number(count), prefix, groups};
    if (!locked.isEmpty())
        args << locked;
    RunFixtures(args);
}

QImage ImageOf(const QIcon& icon)
{
    return icon.pixmap(24, 24).toImage();
}

QImage ResourceImage(const char* name)
{
    return ImageOf(QIcon(QString::fromLatin1(name)));
}
