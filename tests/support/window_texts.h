// The screenshot-level check of a shown window: every visible label, button, check box, radio
// button and combo box must show its whole text, and lie wholly inside the window. A text is
// measured with the widget's own font (after its style sheet) against the area the style leaves
// for it: a button's contents rectangle less its icon, a check box's text rectangle, a combo
// box's edit field (every item, not only the current one), a label's contents rectangle less
// margin and indent, a column or row head its section's label area. A word-wrapped label must
// fit its height at its width. Widgets inside a scroll area may leave the viewport (that is what
// the scroll area is for).
// ShownTexts lists every text a shown window offers a reader - titles, labels, buttons, combo
// entries, tabs, group boxes, column heads, placeholders, menus, tooltips and What's-this texts -
// each under a key that names the same place in the window whatever the language.
// AcceleratorClashes names the places that share an "&" accelerator: in the window's buttons and
// labels, and in each menu.
// Header-only, for the Qt-side test executables. GUI thread only.
#pragma once

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPair>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QWidget>

namespace window_texts {

// The width the text takes in font: the widest line, "&x" mnemonics drawn as "x".
inline int TextWidth(const QFont& font, const QString& text, bool mnemonics)
{
    const QFontMetrics metrics(font);
    return metrics.size(mnemonics ? int(Qt::TextShowMnemonic) : 0, text).width();
}

inline QString Describe(const QWidget* w, const QString& text, int needed, int available)
{
    return QStringLiteral("%1 \"%2\" (%3): needs %4 px, has %5 px")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                       : w->objectName(),
             QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")),
             QString::fromLatin1(w->metaObject()->className()))
        .arg(needed)
        .arg(available);
}

// True when the widget lies inside each of its ancestors up to the window; an ancestor that is
// the viewport of a scroll area ends the walk.
inline bool InsideWindow(const QWidget* w)
{
    QRect rect = w->rect();
    const QWidget* child = w;
    while (!child->isWindow()) {
        const QWidget* parent = child->parentWidget();
        rect.translate(child->pos());
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            if (area->viewport() == parent)
                return true;
        if (!parent->rect().contains(rect))
            return false;
        child = parent;
    }
    return true;
}

inline void CheckLabel(const QLabel* label, QStringList* cut)
{
    const QString text = label->text();
    if (text.isEmpty())
        return;
    QRect area = label->contentsRect();
    const int margin = label->margin();
    area.adjust(margin, margin, -margin, -margin);
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (label->wordWrap()) {
        // A piece between two places where a line may break (spaces, after a hyphen between
        // letters: Qt's own line breaking) that is wider than the label is cut, whatever the
        // height.
        int widest = 0;
        const QString plain = rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, plain);
        for (int start = 0, end = breaks.toNextBoundary(); end != -1;
             start = end, end = breaks.toNextBoundary())
            widest = std::max(
                widest, TextWidth(label->font(), plain.mid(start, end - start).trimmed(), false));
        if (widest > area.width())
            cut->append(Describe(label, text, widest, area.width()) + QStringLiteral(" (a word)"));
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            cut->append(Describe(label, text, needed, label->height()) +
                        QStringLiteral(" in height"));
        return;
    }
    int needed;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        needed = int(std::ceil(doc.idealWidth()));
    } else {
        needed = TextWidth(label->font(), text, label->buddy() != nullptr);
    }
    const int indent = std::max(label->indent(), 0);
    if (needed > area.width() - indent)
        cut->append(Describe(label, text, needed, area.width() - indent));
}

inline void CheckButton(const QAbstractButton* button, QStringList* cut)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
    const int needed = TextWidth(button->font(), text, true);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle* style = button->style();
    int available;
    if (qobject_cast<const QCheckBox*>(button) != nullptr) {
        available = style->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
    } else if (qobject_cast<const QRadioButton*>(button) != nullptr) {
        available = style->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
    } else if (auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        available = style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        if (!option.icon.isNull())
            available -= option.iconSize.width() + 4;
    } else {
        // Tool buttons and other kinds: their own size hint holds text and frame.
        const int hint = button->sizeHint().width();
        if (hint > button->width())
            cut->append(Describe(button, text, hint, button->width()));
        return;
    }
    if (needed > available)
        cut->append(Describe(button, text, needed, available));
}

inline void CheckCombo(const QComboBox* combo, QStringList* cut)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.iconSize = combo->iconSize();
    const int field =
        combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .width();
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        int needed = TextWidth(combo->font(), text, false);
        if (!combo->itemIcon(i).isNull())
            needed += combo->iconSize().width() + 4;
        if (needed > field)
            cut->append(Describe(combo, text, needed, field));
    }
}

// A column or row head must fit the label area the style leaves in its section (inside the
// padding of the header's style sheet); past the section's edge it is clipped.
inline void CheckHeader(const QHeaderView* header, QStringList* cut)
{
    const QAbstractItemModel* model = header->model();
    if (model == nullptr)
        return;
    const bool across = header->orientation() == Qt::Horizontal;
    const int sections =
        across ? model->columnCount(header->rootIndex()) : model->rowCount(header->rootIndex());
    for (int i = 0; i < sections; ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QString text = model->headerData(i, header->orientation()).toString();
        if (text.isEmpty())
            continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.orientation = header->orientation();
        option.section = i;
        option.text = text;
        option.rect = across ? QRect(0, 0, header->sectionSize(i), header->height())
                             : QRect(0, 0, header->width(), header->sectionSize(i));
        const QRect area = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        const int needed = TextWidth(header->font(), text, false);
        if (needed > area.width())
            cut->append(Describe(header, text, needed, area.width()));
    }
}

// One line per text that does not fit, or per widget cut by the window's edge; empty when the
// window shows everything. The window must be shown and laid out.
inline QStringList CutTexts(const QWidget* window)
{
    QStringList cut;
    const QList<const QWidget*> widgets = [&] {
        QList<const QWidget*> all;
        for (const QWidget* w : window->findChildren<QWidget*>())
            all.append(w);
        return all;
    }();
    for (const QWidget* w : widgets) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        const auto* combo = qobject_cast<const QComboBox*>(w);
        const auto* header = qobject_cast<const QHeaderView*>(w);
        if (label == nullptr && button == nullptr && combo == nullptr && header == nullptr)
            continue;
        // Qt's own parts (the tab bar's scroll buttons, the line edit of a combo) are left out.
        if (w->objectName().startsWith(QLatin1String("qt_")) &&
            w->objectName() != QLatin1String("qt_msgbox_label"))
            continue;
        if (w->width() <= 1 || w->height() <= 1) {
            cut.append(QStringLiteral("%1 (%2) has no room: %3x%4")
                           .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                           .arg(w->width())
                           .arg(w->height()));
            continue;
        }
        if (!InsideWindow(w))
            cut.append(
                QStringLiteral("%1 (%2) lies outside the window")
                    .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className())));
        if (label != nullptr)
            CheckLabel(label, &cut);
        else if (button != nullptr)
            CheckButton(button, &cut);
        else if (combo != nullptr)
            CheckCombo(combo, &cut);
        else
            CheckHeader(header, &cut);
    }
    return cut;
}

// A widget's place in its window: the object names (or class and position among its siblings)
// from the window down.
inline QString WidgetKey(const QWidget* w)
{
    QStringList parts;
    for (const QObject* o = w;
         o != nullptr && !(o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow());
         o = o->parent()) {
        QString part = o->objectName();
        if (part.isEmpty()) {
            part = QString::fromLatin1(o->metaObject()->className());
            if (o->parent() != nullptr) {
                int index = 0;
                for (const QObject* sibling : o->parent()->children()) {
                    if (sibling == o)
                        break;
                    if (sibling->metaObject() == o->metaObject())
                        ++index;
                }
                part += QStringLiteral("#%1").arg(index);
            }
        }
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

using KeyedTexts = QList<QPair<QString, QString>>;

inline void AddText(KeyedTexts* texts, const QString& key, const QString& text)
{
    if (!text.trimmed().isEmpty())
        texts->append({key, text});
}

// The texts of actions (menu entries, tool buttons' actions) and of their menus, recursively.
inline void AddActionTexts(KeyedTexts* texts, const QString& key, const QList<QAction*>& actions)
{
    for (int i = 0; i < actions.size(); ++i) {
        const QAction* action = actions[i];
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString at =
            QStringLiteral("%1/action%2:%3").arg(key).arg(i).arg(action->objectName());
        AddText(texts, at, action->text());
        if (action->toolTip() != QString(action->text()).remove(QLatin1Char('&')))
            AddText(texts, at + QStringLiteral(":tooltip"), action->toolTip());
        AddText(texts, at + QStringLiteral(":whatsthis"), action->whatsThis());
        if (action->menu() != nullptr) {
            AddText(texts, at + QStringLiteral(":menu"), action->menu()->title());
            AddActionTexts(texts, at, action->menu()->actions());
        }
    }
}

inline KeyedTexts ShownTexts(const QWidget* window)
{
    KeyedTexts texts;
    AddText(&texts, QStringLiteral(":title"), window->windowTitle());
    QList<const QWidget*> widgets{window};
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window) && w->window() == window)
            widgets.append(w);
    for (const QWidget* w : widgets) {
        const QString key = w == window ? QString() : WidgetKey(w);
        AddText(&texts, key + QStringLiteral(":tooltip"), w->toolTip());
        AddText(&texts, key + QStringLiteral(":whatsthis"), w->whatsThis());
        if (auto* label = qobject_cast<const QLabel*>(w))
            AddText(&texts, key, label->text());
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            AddText(&texts, key, button->text());
        else if (auto* group = qobject_cast<const QGroupBox*>(w))
            AddText(&texts, key, group->title());
        else if (auto* edit = qobject_cast<const QLineEdit*>(w))
            AddText(&texts, key + QStringLiteral(":placeholder"), edit->placeholderText());
        if (auto* combo = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                AddText(&texts, key + QStringLiteral(":item%1").arg(i), combo->itemText(i));
        if (auto* bar = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i) {
                AddText(&texts, key + QStringLiteral(":tab%1").arg(i), bar->tabText(i));
                AddText(&texts, key + QStringLiteral(":tab%1:tooltip").arg(i), bar->tabToolTip(i));
            }
        if (auto* view = qobject_cast<const QAbstractItemView*>(w))
            if (const QAbstractItemModel* model = view->model())
                for (int c = 0; c < model->columnCount(); ++c)
                    AddText(&texts,
                            key + QStringLiteral(":head%1").arg(c),
                            model->headerData(c, Qt::Horizontal).toString());
        AddActionTexts(&texts, key, w->actions());
    }
    return texts;
}

// One line per group of places whose "&" accelerators are the same key: the window's visible
// buttons and labels, and the entries of each menu of its menu bar and buttons. The keys are
// those of ShownTexts, sorted, so that the lines of two languages compare.
inline QStringList AcceleratorClashes(const QWidget* window)
{
    QStringList clashes;
    const auto collect = [&clashes](const QMap<QString, QStringList>& byKey) {
        for (auto it = byKey.begin(); it != byKey.end(); ++it)
            if (it.value().size() > 1) {
                QStringList places = it.value();
                places.sort();
                clashes << places.join(QStringLiteral(" = "));
            }
    };
    QMap<QString, QStringList> inWindow;
    QList<const QMenu*> menus;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        QString text;
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        else if (auto* label = qobject_cast<const QLabel*>(w))
            text = label->buddy() != nullptr ? label->text() : QString();
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            inWindow[key.toString()] << WidgetKey(w);
        QMap<QString, QStringList> inBar;
        const QList<QAction*> actions = w->actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (!actions[i]->isVisible())
                continue;
            if (qobject_cast<const QMenuBar*>(w) != nullptr) {
                const QKeySequence title = QKeySequence::mnemonic(actions[i]->text());
                if (!title.isEmpty())
                    inBar[title.toString()]
                        << QStringLiteral("%1/action%2").arg(WidgetKey(w)).arg(i);
            }
            if (actions[i]->menu() != nullptr)
                menus << actions[i]->menu();
        }
        collect(inBar);
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            if (auto* push = qobject_cast<const QPushButton*>(button))
                if (push->menu() != nullptr)
                    menus << push->menu();
    }
    collect(inWindow);
    while (!menus.isEmpty()) {
        const QMenu* menu = menus.takeFirst();
        QMap<QString, QStringList> inMenu;
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            const QAction* action = actions[i];
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            if (!key.isEmpty())
                inMenu[key.toString()] << QStringLiteral("%1/action%2:%3")
                                              .arg(menu->objectName())
                                              .arg(i)
                                              .arg(action->objectName());
            if (action->menu() != nullptr)
                menus << action->menu();
        }
        collect(inMenu);
    }
    clashes.sort();
    return clashes;
}

}  // namespace window_texts
