// ChooseName: the name dialog. GUI thread only.
#include "choosename.h"

#include <QCloseEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QShowEvent>

#include "appcore.h"
#include "ui_choosename.h"
#include "windowhelpers.h"

namespace {

const char kGeometryKey[] = "Geometry/ChooseName";
// A stored top above this line is moved down to it, so the title bar stays reachable.
constexpr int kMinTop = 20;  // [px]

}  // namespace

ChooseName::ChooseName(QWidget* parent, QString name, QString tagText)
    : QDialog(parent), ui(new Ui::ChooseName), tag(tagText)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("ORVACAST VK"));
    ui->frameFormat->hide();
    ui->statustext->hide();
    ui->name->setText(name);
    on_name_textChanged(ui->name->text());
    raise();
}

ChooseName::~ChooseName()
{
    StoreGeometry();
    delete ui;
}

void ChooseName::SetStatusText(QString text)
{
    ui->statustext->setText(text);
    ui->statustext->show();
}

QString ChooseName::CleanName(const QString& text)
{
    static const QRegularExpression reserved(QStringLiteral("[\\\\<>:\"/|?*]"));
    static const QRegularExpression quotes(QStringLiteral("[%`']"));
    QString name = text.simplified();
    name.remove(reserved);
    name.remove(quotes);
    return name;
}

void ChooseName::on_OK_clicked()
{
    emit newText(CleanName(ui->name->text()), tag);
}

void ChooseName::on_Cancel_clicked()
{
    emit newText(QString(), QString());
}

void ChooseName::reject()
{
    on_Cancel_clicked();
}

void ChooseName::on_name_textChanged(QString text)
{
    ui->OK->setEnabled(!text.isEmpty());
}

void ChooseName::showExample() {}

void ChooseName::showEvent(QShowEvent* event)
{
    // The dialog's own size, so that a window frame does not make it grow on each first open.
    QRect centred = geometry();
    // The parent's centre on the screen (for a top-level parent, the centre of its geometry).
    if (parentWidget() != nullptr)
        centred.moveCenter(parentWidget()->mapToGlobal(parentWidget()->rect().center()));
    windowRect = SettingsStore != nullptr
                     ? SettingsStore->value(QLatin1String(kGeometryKey), centred).toRect()
                     : centred;
    if (!windowRect.isValid())
        windowRect = centred;  // a damaged stored value
    if (windowRect.top() < kMinTop)
        windowRect.moveTop(kMinTop);
    FitGeometryToScreen(this, &windowRect);
    raise();
    QDialog::showEvent(event);
}

void ChooseName::closeEvent(QCloseEvent* event)
{
    StoreGeometry();
    QDialog::closeEvent(event);
}

void ChooseName::StoreGeometry()
{
    if (SettingsStore != nullptr)
        SettingsStore->setValue(QLatin1String(kGeometryKey), geometry());
}
