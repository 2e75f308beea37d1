// The incoming-call window. GUI thread only.
#include "callwarning.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPushButton>

#include "ui_callwarning.h"

namespace {

constexpr QChar kEllipsis(0x2026);
constexpr QChar kZeroWidthSpace(0x200b);

// Characters that would move, hide or reorder what follows them: C0 and C1 controls, the
// bidirectional embeddings, overrides and isolates, and the line and paragraph separators.
bool Unshowable(QChar c)
{
    const ushort u = c.unicode();
    // The characters tested here all lie below U+10000, so looking at one UTF-16 unit at a time is
    // enough.
    return c.category() == QChar::Other_Control || (u >= 0x202a && u <= 0x202e) ||
           (u >= 0x2066 && u <= 0x2069) || u == 0x2028 || u == 0x2029;
}

// line cut to at most max characters (never inside a surrogate pair), with an ellipsis.
QString CutLine(const QString& line, int max)
{
    if (line.size() <= max)
        return line;
    // One place is kept for the ellipsis: with max 96, a 100-character line keeps 95 characters
    // and ends up 96 long. If the last one kept is a high surrogate, it goes too, since its other
    // half is cut off.
    int end = max - 1;
    if (end > 0 && line.at(end - 1).isHighSurrogate())
        --end;
    return line.left(end) + kEllipsis;
}

// Inserts a zero-width space into every run of more than maxRun characters without a space.
QString BreakLongRuns(const QString& line, int maxRun)
{
    QString out;
    out.reserve(line.size() + line.size() / maxRun);
    int run = 0;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c.isSpace()) {
            // The break goes in before the character that would exceed the run: with maxRun 24, a
            // run of 50 gets one before index 24 and one before index 48. A surrogate pair counts
            // once and is never split.
            run = 0;
        } else if (run >= maxRun && !c.isLowSurrogate()) {
            out += kZeroWidthSpace;
            run = 0;
        }
        out += c;
        if (!c.isSpace() && !c.isLowSurrogate())
            ++run;
    }
    return out;
}

}  // namespace

QString BoundedLabelText(const QString& text)
{
    // The split comes first because a newline is itself a control character and would be turned
    // into a space below.
    QStringList lines = text.split(QLatin1Char('\n'));
    const bool moreLines = lines.size() > kLabelMaxLines;
    if (moreLines)
        lines.erase(lines.begin() + kLabelMaxLines, lines.end());
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        for (QChar& c : line)
            if (Unshowable(c))
                c = QLatin1Char(' ');
        line = CutLine(line, kLabelMaxLineChars);
        // Marks that whole lines were dropped; cutting to one less first keeps the line within
        // kLabelMaxLineChars.
        if (moreLines && n == lines.size() - 1 && !line.endsWith(kEllipsis))
            line = CutLine(line, kLabelMaxLineChars - 1) + kEllipsis;
        // Done after the cut, so the inserted breaks don't use up the limit: 96 characters without
        // a space become 99.
        lines[n] = BreakLongRuns(line, kLabelMaxRunChars);
    }
    return lines.join(QLatin1Char('\n'));
}

callwarning::callwarning(QWidget* parent) : QDialog(parent), ui(new Ui::callwarning)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint);
}

callwarning::~callwarning()
{
    delete ui;
}

void callwarning::SetText(const QString& text)
{
    ui->label->setText(BoundedLabelText(text));
}

void callwarning::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi overwrites title and label with the form's texts, so both are saved and
        // put back. The label's text is already bounded. The signal comes last, so that a text its
        // owner sets in a directly connected slot stays.
        const QString title = windowTitle();
        const QString text = ui->label->text();
        ui->retranslateUi(this);
        setWindowTitle(title);
        ui->label->setText(text);
        emit languageChanged();
    }
    QDialog::changeEvent(event);
}

QPushButton* callwarning::Button(const QString& name) const
{
    if (name == QLatin1String("pickup"))
        return ui->pickup;
    if (name == QLatin1String("ignore"))
        return ui->ignore;
    if (name == QLatin1String("reject"))
        return ui->reject;
    return nullptr;
}

void callwarning::HideButton(const QString& name)
{
    if (QPushButton* button = Button(name))
        button->hide();
}

void callwarning::ShowButton(const QString& name)
{
    if (QPushButton* button = Button(name))
        button->show();
}

// setupUi connects the on_..._clicked slots by name, so renaming a button or its slot breaks the
// link.
void callwarning::on_pickup_clicked()
{
    emit cwbutton(QStringLiteral("pickup"));
}

void callwarning::on_ignore_clicked()
{
    emit cwbutton(QStringLiteral("ignore"));
}

void callwarning::on_reject_clicked()
{
    emit cwbutton(QStringLiteral("reject"));
}

void callwarning::reject()
{
    // QDialog calls this for Escape and from its closeEvent; the flag tells a close by the program
    // from one by the user.
    if (!programClose_)
        emit cwbutton(QStringLiteral("ignore"));
    QDialog::reject();
}

void callwarning::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) {
        QDialog::closeEvent(event);
        return;
    }
    // Only the call that set the flag clears it, so a nested close event leaves it set for the
    // outer one.
    const bool outer = !programClose_;
    programClose_ = true;
    QDialog::closeEvent(event);
    if (outer)
        programClose_ = false;
}
