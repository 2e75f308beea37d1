// MainWindow: the theme (nightMode) and the language (LoadLanguage, RemoveTranslators).
// Threads: GUI thread only.
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include "appcore.h"
#include "mainwindow.h"
#include "theme.h"
#include "windowhelpers.h"
#include "xplatform.h"

// The sheets, the images only they name and the translations are compiled into this library; a
// static library's resources are registered by name (outside any namespace, as Q_INIT_RESOURCE
// requires).
void InitThemeResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(app);
        Q_INIT_RESOURCE(appimages);
        Q_INIT_RESOURCE(translations);
        return true;
    }();
    Q_UNUSED(registered);
}

int currentTheme = kThemeNone;

namespace {

constexpr char kSheetSuffix[] = "OrvaDesk";

// Shows the wait cursor for its own lifetime, so no branch leaves it behind.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

QString ReadTextFile(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}

QString FixedThemeSheet(int theme)
{
    const QString colours =
        (theme != 0 ? QStringLiteral(":/darkStyle%1") : QStringLiteral(":/lightStyle%1"))
            .arg(QLatin1String(kSheetSuffix));
    return ReadTextFile(QStringLiteral(":/baseDesktop")) + ReadTextFile(colours);
}

QString SelectionTextColor(const QColor& accent)
{
    const double luminance =
        0.2126 * accent.redF() + 0.7152 * accent.greenF() + 0.0722 * accent.blueF();
    return luminance > 0.5 ? QStringLiteral("black") : QStringLiteral("white");
}

QPalette DarkDesktopPalette(const QColor& accent)
{
    struct Group {
        QPalette::ColorGroup group;
        QColor windowText, button, light, dark, mid, text, base, window;
    };
    const QColor white(Qt::white), grey(Qt::gray), black(Qt::black);
    const QColor c3d(0x3d, 0x3d, 0x3f), c05(0x05, 0x05, 0x05), c10(0x10, 0x10, 0x10),
        c2a(0x2a, 0x2a, 0x2e), ccc(0xcc, 0xcc, 0xcc);
    const Group groups[] = {
        {QPalette::Active, white, c3d, c3d, c05, c10, white, black, c2a},
        {QPalette::Inactive, ccc, c3d, c3d, c05, c10, ccc, black, c2a},
        {QPalette::Disabled, grey, c2a, c2a, c2a, c2a, grey, c10, c2a},
    };
    QPalette palette;
    for (const Group& g : groups) {
        palette.setColor(g.group, QPalette::WindowText, g.windowText);
        palette.setColor(g.group, QPalette::Button, g.button);
        palette.setColor(g.group, QPalette::Light, g.light);
        palette.setColor(g.group, QPalette::Dark, g.dark);
        palette.setColor(g.group, QPalette::Mid, g.mid);
        palette.setColor(g.group, QPalette::Text, g.text);
        palette.setColor(g.group, QPalette::BrightText, accent);
        palette.setColor(g.group, QPalette::Base, g.base);
        palette.setColor(g.group, QPalette::Window, g.window);
    }
    return palette;
}

QString DesktopThemeSheet(const QString& selectionText, const QString& accent, const QString& page)
{
    return QStringLiteral(
               "QWidget { font-family:\"Neo Sans\"; selection-color: %1; "
               "selection-background-color: %2;}QAbstractItemView::item { min-height: 1.2em; "
               "padding: 0.1em; }QDialog QAbstractButton{ min-height: 1.2em;  min-width: 1.2em; "
               "}QCheckBox { spacing: 0.3em;}QRadioButton { spacing: 0.3em;}"
               "QAbstractItemView::item:selected { outline: none; color: %1; background-color: "
               "%2; }QAbstractButton[autoRepeatDelay=\"0\"] { border: none; }"
               "QWidget#scrollAreaWidgetContents{ background-color: %3; }"
               "QWidget#scrollAreaWidgetContents_2{ background-color: %3; }"
               "QSlider::handle:vertical:disabled {image:none;}")
        .arg(selectionText, accent, page);
}

void MainWindow::nightMode(int mode)
{
    if (mode == currentTheme)
        return;
    InitThemeResources();
    const int previous = currentTheme;
    currentTheme = mode;
    WaitCursor wait;
    if (mode >= 0) {
        // Following the desktop may have set a dark palette, which the light sheet does not
        // cover everywhere (unreadable text): a fixed theme starts from the start-up palette.
        if (previous < 0)
            QApplication::setPalette(savedPalette);
        qApp->setStyleSheet(FixedThemeSheet(mode));
        return;
    }
    // The desktop's answer falls back on the application palette, which an earlier dark call
    // has made dark: it is asked with the start-up palette in place.
    QApplication::setPalette(savedPalette);
    const bool dark = xplatform::AppsUseLightTheme();
    const QString accentName = xplatform::AccentColor();
    const QColor accent(accentName);
    if (dark)
        QApplication::setPalette(DarkDesktopPalette(accent));
    const QString page = QApplication::palette().color(QPalette::Button).lighter(120).name();
    qApp->setStyleSheet(DesktopThemeSheet(SelectionTextColor(accent), accentName, page));
}

void MainWindow::RemoveTranslators()
{
    for (QTranslator** t : {&translator, &qtTranslator}) {
        if (*t == nullptr)
            continue;
        QCoreApplication::removeTranslator(*t);
        delete *t;
        *t = nullptr;
    }
}

void MainWindow::LoadLanguage(int language)
{
    InitThemeResources();
    // Translators of an earlier language go first.
    RemoveTranslators();
    if (language == 0)
        language = QLocale().language();
    // Ids outside Qt's table are not languages: QLocale would read past its tables (or crash)
    // on them, so no locale is made and the translation counts as missing.
    const bool known = language > QLocale::AnyLanguage && language <= QLocale::LastLanguage;
    // Dates the program writes follow the language: in the system's own locale when it speaks
    // that language (its country's conventions), else in the language's main country's.
    const auto localeOf = [](int id) {
        return QLocale().language() == id ? QLocale() : QLocale(QLocale::Language(id));
    };
    SetShownLocale(localeOf(known ? language : int(QLocale::English)));
    // English is the language of the sources: there is no catalogue to load.
    if (language == QLocale::English)
        return;
    const QString name =
        known ? QLocale(QLocale::Language(language), QLocale::AnyCountry).bcp47Name() : QString();
    // The program's catalogue, or English with a warning when it is missing
    translator = new QTranslator(this);
    if (known && translator->load(QStringLiteral(":/translation_%1.qm").arg(name))) {
        QCoreApplication::installTranslator(translator);
    } else {
        // Qt names every id past its table "Unknown"; the first of them stands for all, so no
        // value outside the enumeration's range is ever made.
        const QString english = QLocale::languageToString(
            known ? QLocale::Language(language) : QLocale::Language(QLocale::LastLanguage + 1));
        qWarning("orvacast-vk: no translation for language %d (%s)", language, qPrintable(english));
        if (currentLanguage != 0) {
            QMessageBox box(QMessageBox::Warning,
                            tr("Language"),
                            tr("Cannot find %1 Translation Resource").arg(english),
                            QMessageBox::NoButton,
                            this);
            ExecMessageBox(&box);
        }
        currentLanguage = QLocale::English;
        SetShownLocale(localeOf(QLocale::English));
        RemoveTranslators();
    }
    if (!known)
        return;
    // Qt's own texts (the standard buttons). Debian has no plain Portuguese catalogue of them, and
    // its European one predates Qt 5's buttons: the Brazilian one has them, in the same words.
    qtTranslator = new QTranslator(this);
    const QString qtName = name == QLatin1String("pt") ? QStringLiteral("pt_BR") : name;
    // "qt_<name>" only gathers the catalogues of Qt's modules and fails as a whole when one of
    // them is missing; qtbase, which holds the buttons' and the network's texts, then on its own.
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (qtTranslator->load(QStringLiteral("qt_%1").arg(qtName), folder) ||
        qtTranslator->load(QStringLiteral("qtbase_%1").arg(qtName), folder)) {
        QCoreApplication::installTranslator(qtTranslator);
    } else {
        delete qtTranslator;
        qtTranslator = nullptr;
    }
}
