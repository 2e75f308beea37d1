// The language offscreen: the translators LoadLanguage installs through ApplyOptions for English,
// the languages with a program translation (Portuguese, whose plain Qt translation Debian does
// not ship, with the Brazilian one), one with no program translation, the default locale's
// language, and ids that are no language at all.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>
#include <QTreeWidgetItem>

#include "addstation.h"
#include "asktocall.h"
#include "callwarning.h"
#include "choosestation.h"
#include "mainwindow.h"
#include "options.h"
#include "theme_test_support.h"
#include "ui_mainwindow.h"
#include "xplatform.h"

namespace language_test {

namespace {

class Language : public MainWindowFixture {
protected:
    void Apply(int language)
    {
        w->options->languageSet = language;
        w->ApplyOptions();
    }
};

TEST_F(Language, TranslatorsPerLanguage)
{
    const struct {
        const char* name;
        int language;
        bool program;
        bool qt;
        const char* fileMenu;
        int current;
    } rows[] = {
        {"english", QLocale::English, false, false, "File", 31},
        {"german", QLocale::German, true, true, "Datei", 42},
        {"french", QLocale::French, true, true, "Fichier", 37},
        {"spanish", QLocale::Spanish, true, true, "Archivo", 111},
        {"italian", QLocale::Italian, true, true, "File", 58},
        {"dutch", QLocale::Dutch, true, true, "Bestand", 30},
        // Debian's Qt translations hold pt_BR and pt_PT, no qt_pt; pt_PT lacks Qt 5's buttons.
        {"portuguese", QLocale::Portuguese, true, true, "Ficheiro", 91},
        {"english again", QLocale::English, false, false, "File", 31},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Apply(r.language);
        EXPECT_EQ(w->translator != nullptr, r.program);
        EXPECT_EQ(w->qtTranslator != nullptr, r.qt);
        EXPECT_EQ(w->ui->menuFile->title(), QLatin1String(r.fileMenu));
        EXPECT_EQ(w->currentLanguage, r.current);
        if (w->translator != nullptr) {
            EXPECT_EQ(w->translator->parent(), w.get());
        }
        if (w->qtTranslator != nullptr) {
            EXPECT_EQ(w->qtTranslator->parent(), w.get());
            // Qt's own texts: the translation of a standard button of a message box.
            EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                      QLatin1String("Cancel"));
        }
    }
    EXPECT_TRUE(boxes.empty());
}

// Qt's own texts of a failed transfer are in the chosen language, in each of the six: from Qt's
// catalogues where they have them, else from the program's.
TEST_F(Language, QtsNetworkTextsFollowTheLanguage)
{
    const struct {
        const char* context;
        const char* source;
    } texts[] = {
        {"QNetworkReply", "Error transferring %1 - server replied: %2"},
        {"QNetworkReply", "Protocol \"%1\" is unknown"},
        {"QHttp", "Too many redirects"},
        {"QNativeSocketEngine", "Connection refused"},
        {"QNativeSocketEngine", "Network dropped connection on reset"},
        {"QAbstractSocket", "Host not found"},
    };
    for (int language : {int(QLocale::German),
                         int(QLocale::French),
                         int(QLocale::Spanish),
                         int(QLocale::Italian),
                         int(QLocale::Dutch),
                         int(QLocale::Portuguese)}) {
        SCOPED_TRACE(QLocale::languageToString(QLocale::Language(language)).toStdString());
        Apply(language);
        for (const auto& t : texts)
            EXPECT_NE(QCoreApplication::translate(t.context, t.source).toStdString(), t.source)
                << t.context;
    }
    Apply(QLocale::English);
    EXPECT_EQ(QCoreApplication::translate(texts[0].context, texts[0].source),
              QLatin1String(texts[0].source));
}

// The phonebook's last-use dates are written and shown in the chosen language's short format; a
// date stamped in another language reads back and is shown in the new one.
TEST_F(Language, PhonebookDatesFollowTheLanguage)
{
    choosestation* cs = w->chooseStation;
    ASSERT_NE(cs, nullptr);
    const QDateTime moment(QDate(2026, 12, 16), QTime(9, 5));
    const auto clock = choosestation::lastUsedClock;
    choosestation::lastUsedClock = [moment] { return moment; };
    cs->initPhonebooks();
    ASSERT_GE(cs->currentPhonebook, 0);
    const int pb = cs->currentPhonebook;
    const int st = cs->currentStation;
    const auto shown = [&] {
        QTreeWidgetItem* item = cs->FindStationItem(pb, st);
        return item != nullptr ? item->text(2) : QStringLiteral("(no item)");
    };
    Apply(QLocale::English);
    cs->UpdateLastUsed();
    const QString english = cs->phonebooks[pb]->lastUsed[st];
    const QString german = QLocale(QLocale::German).toString(moment, QLocale::ShortFormat);
    const QString french = QLocale(QLocale::French).toString(moment, QLocale::ShortFormat);
    ASSERT_NE(english, german);
    EXPECT_EQ(LastUsedDateOf(english), moment);

    Apply(QLocale::German);
    EXPECT_EQ(shown(), german);  // the English stamp, shown in German
    EXPECT_EQ(LastUsedDateOf(english), moment);
    cs->UpdateLastUsed();
    EXPECT_EQ(cs->phonebooks[pb]->lastUsed[st], german);
    EXPECT_EQ(shown(), german);

    Apply(QLocale::French);
    EXPECT_EQ(shown(), french);
    EXPECT_EQ(LastUsedDateOf(german), moment);
    Apply(QLocale::English);
    choosestation::lastUsedClock = clock;
}

TEST_F(Language, RemovedTranslatorsAreDeleted)
{
    Apply(QLocale::German);
    QPointer<QTranslator> program = w->translator;
    QPointer<QTranslator> qt = w->qtTranslator;
    ASSERT_TRUE(program && qt);
    w->RemoveTranslators();
    EXPECT_TRUE(program.isNull());
    EXPECT_TRUE(qt.isNull());
    EXPECT_EQ(w->translator, nullptr);
    EXPECT_EQ(w->qtTranslator, nullptr);
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "File"), QLatin1String("File"));
}

TEST_F(Language, SwedishWarnsStaysEnglishAndKeepsQtsOwnTexts)
{
    Apply(QLocale::Swedish);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Language"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Cannot find Swedish Translation Resource"));
    EXPECT_EQ(w->currentLanguage, 31);
    EXPECT_EQ(w->translator, nullptr);
    ASSERT_NE(w->qtTranslator, nullptr);  // qt_sv
    EXPECT_EQ(QCoreApplication::translate("QWizard", "Cancel"), QStringLiteral("Avbryt"));
    EXPECT_EQ(w->ui->menuFile->title(), QStringLiteral("File"));
    // Reset to English, the next push tries and warns again.
    w->ApplyOptions();
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(Language, TheDefaultLocalesLanguageWithoutTranslationIsSilent)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    Apply(0);
    QLocale::setDefault(before);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(w->currentLanguage, 31);
    EXPECT_EQ(w->translator, nullptr);
    EXPECT_NE(w->qtTranslator, nullptr);
}

TEST_F(Language, TheDefaultLocalesLanguageIsLoaded)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    Apply(0);
    QLocale::setDefault(before);
    EXPECT_EQ(w->currentLanguage, 0);
    EXPECT_NE(w->translator, nullptr);
    EXPECT_EQ(w->ui->menuFile->title(), QStringLiteral("Datei"));
}

// The windows made on first use and kept - the station editor, the offer to call, the call
// window - and the texts the settings dialog makes itself follow a language change at once, and
// back; the names in their texts stay.
TEST_F(Language, WindowsMadeOnFirstUseFollowTheLanguage)
{
    DestroyGlobalXplatform();
    CreateGlobalXplatform();
    w->AddStation();
    w->AskToCall(QStringLiteral("Studio Helsinki"));
    xplatform::Instance()->Notify(1, QStringLiteral("studio-helsinki"), 34);
    QWidget* call = xplatform::Instance()->CallWindow();
    ASSERT_NE(call, nullptr);
    ASSERT_NE(w->stationEditor, nullptr);
    ASSERT_NE(w->askToCall, nullptr);
    const auto text = [](QWidget* window, const char* name) {
        if (name == nullptr)
            return window->windowTitle();
        // "list#1": the second entry of the combo box "list".
        const QStringList parts = QString::fromLatin1(name).split(QLatin1Char('#'));
        QWidget* widget = window->findChild<QWidget*>(parts[0]);
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            return combo->itemText(parts.value(1).toInt());
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->text();
        return QStringLiteral("(no %1)").arg(QLatin1String(name));
    };
    // Each text: the window, the widget (none: the title), its context and source, and the
    // name from outside that fills its "%1".
    const struct {
        QWidget* window;
        const char* widget;
        const char* context;
        const char* source;
        const char* name;
    } texts[] = {
        {w->stationEditor, nullptr, "addstation", "Add a station", ""},
        {w->stationEditor, "Cancel", "addstation", "Cancel", ""},
        {w->askToCall, "label", "MainWindow", "Added to station list:\n%1", "Studio Helsinki"},
        {w->askToCall, "call", "asktocall", "Call", ""},
        {call, "label", "xplatform", "Incoming call from:\n%1", "studio-helsinki"},
        {call, "pickup", "callwarning", "Pickup call", ""},
        // The settings dialog's own entries, made before the stored language was loaded.
        {w->options, "presencemax#0", "Options", "Last 5 Connected", ""},
    };
    for (int language : {int(QLocale::German), int(QLocale::English)}) {
        SCOPED_TRACE(language);
        Apply(language);
        QCoreApplication::processEvents();
        for (const auto& t : texts) {
            const auto filled = [&t](const QString& text) {
                return *t.name == '\0' ? text : text.arg(QLatin1String(t.name));
            };
            const QString source = filled(QString::fromUtf8(t.source));
            const QString translated = filled(QCoreApplication::translate(t.context, t.source));
            const QString shown = text(t.window, t.widget);
            EXPECT_EQ(shown.toStdString(), translated.toStdString());
            if (language == QLocale::German) {
                EXPECT_NE(shown.toStdString(), source.toStdString());
            } else {
                EXPECT_EQ(shown.toStdString(), source.toStdString());
            }
        }
        // The windows' titles name the program, in every language.
        EXPECT_EQ(w->askToCall->windowTitle(), QStringLiteral("ORVACAST VK"));
        EXPECT_EQ(call->windowTitle(), QStringLiteral("ORVACAST VK"));
    }
    xplatform::Instance()->Notify(0, QString(), 34);
}

// Ids that are no language of QLocale (a hand-edited store) make no locale: Qt 5.15 crashes on
// some and reads past its tables on others.
TEST_F(Language, IdsOutsideQtsTableWarnOnceAndStayEnglish)
{
    for (int id : {9999, -1, 400, int(QLocale::LastLanguage) + 1}) {
        SCOPED_TRACE(id);
        boxes.clear();
        Apply(id);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Cannot find Unknown Translation Resource"));
        EXPECT_EQ(w->currentLanguage, 31);
        EXPECT_EQ(w->translator, nullptr);
        EXPECT_EQ(w->qtTranslator, nullptr);
        EXPECT_EQ(w->ui->menuFile->title(), QStringLiteral("File"));
    }
}

}  // namespace

}  // namespace language_test
