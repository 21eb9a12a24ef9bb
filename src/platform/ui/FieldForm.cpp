/*
 * Builds an input form from a list of FieldRow descriptions and binds each control to a field of
 * one dataset. A row becomes a radio group, a check box, or a caption with a DbEdit plus optional
 * today and lookup buttons and a read-only companion edit. Rows fill grid layouts top to bottom,
 * and a row marked newColumn starts a new grid to the right. Each field's widgets are kept in an
 * Entry of QPointers, keyed by field name, and m_order keeps the row order for commitEdits.
 * m_fieldOf maps a control back to its field so that the event filter on each edit can serve F4
 * and the today key.
 */
#include "platform/ui/FieldForm.h"

#include "platform/db/Dataset.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/KeyCharFilter.h"
#include "platform/ui/Keyboard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace ui {

namespace {

// Returns null both without a dataset and for a field the dataset does not have.
const db::FieldDef* fieldDefOf(const db::Dataset* ds, const QString& field) {
    if (!ds) return nullptr;
    const int i = ds->fieldIndex(field);
    return i < 0 ? nullptr : &ds->fields().at(i);
}

// Width in average characters when the row does not say.
int defaultChars(const FieldRow& row, const db::FieldDef* f) {
    // The row's kind decides before the field type does. Without a field definition the width
    // falls back to 20.
    if (row.kind == InputKind::Date) return 11;
    if (row.kind == InputKind::Integer) return 10;
    if (row.kind == InputKind::Decimal) return 14;
    if (!f) return 20;
    switch (f->type) {
    case db::FieldType::DateTime:
        // A read-only date-time field also shows its time of day, so it needs 20 characters, while
        // a typed date needs 11.
        return row.kind == InputKind::ReadOnly ? 20 : 11;
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
        return 10;
    case db::FieldType::Decimal:
        return 14;
    case db::FieldType::Text:
        // The field width plus one, clamped to between 4 and 40. For example, width 8 gives 9,
        // width 60 gives 40, and an unknown width gives 20.
        return qBound(4, f->width > 0 ? f->width + 1 : 20, 40);
    default:
        return 20;
    }
}

// Wide fields take what the row leaves; narrow ones keep their width.
const int kWideChars = 30;

} // namespace

FieldForm::FieldForm(db::Dataset* dataset, const QList<FieldRow>& rows, QWidget* parent)
    : QWidget(parent), m_dataset(dataset) {
    // one grid per column, so that a tall row of one column does not space out the other
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(18);
    int line = 0;
    for (const FieldRow& row : rows) {
        // The first row always opens a grid. newColumn on a row that already begins a column does
        // not open an empty one.
        if (m_grids.isEmpty() || (row.newColumn && line > 0)) {
            auto* grid = new QGridLayout;
            grid->setHorizontalSpacing(6);
            grid->setVerticalSpacing(3);
            // Column 1 holds the control area and takes the spare width, while the captions in
            // column 0 keep their size.
            grid->setColumnStretch(1, 1);
            columns->addLayout(grid, 1);
            m_grids.append(grid);
            line = 0;
        }
        addRow(row, m_grids.last(), line++);
    }
    // A stretch row after the last row keeps the rows packed at the top.
    for (QGridLayout* grid : std::as_const(m_grids))
        grid->setRowStretch(grid->rowCount(), 1);
}

// Gives the edit the tooltip colours so it looks informational.
void FieldForm::infoLook(DbEdit* edit) {
    edit->setAlwaysReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus); // can be selected and copied, not reached by Tab
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
    edit->setPalette(p);
}

DbEdit* FieldForm::makeEdit(const FieldRow& row) {
    auto* edit = new DbEdit(this);
    edit->setObjectName(row.field);
    edit->setCaption(row.caption);
    edit->bind(m_dataset, row.field);
    const db::FieldDef* f = fieldDefOf(m_dataset, row.field);
    // An edit is right-aligned when either the row's kind or the field's type is numeric.
    const bool number = row.kind == InputKind::Integer || row.kind == InputKind::Decimal ||
                        (f && (f->type == db::FieldType::Integer || f->type == db::FieldType::LargeInt ||
                               f->type == db::FieldType::Decimal));
    if (number) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (row.kind == InputKind::ReadOnly) infoLook(edit);
    if (row.kind == InputKind::Date) edit->setDateOnly(true); // typed as a day: shown as one
    if (row.keyFilter) setKeyCharFilter(edit, row.keyFilter);
    if (row.maxTyped > 0) edit->setTypedLimit(row.maxTyped);
    return edit;
}

void FieldForm::addRow(const FieldRow& row, QGridLayout* grid, int line) {
    Entry e;
    e.row = row;
    const int labelColumn = 0;
    const int areaColumn = 1;

    if (row.kind == InputKind::Choice) {
        auto* rg = new DbRadioGroup(row.caption, row.choices, this, Qt::Horizontal);
        rg->setObjectName(row.field);
        rg->bind(m_dataset, row.field, row.choiceValues);
        // The radio group spans both columns because it carries its caption as its own title.
        grid->addWidget(rg, line, labelColumn, 1, 2);
        e.control = rg;
        for (int i = 0; i < rg->count(); ++i)
            m_fieldOf.insert(rg->button(i), row.field);
    } else if (row.kind == InputKind::Check) {
        auto* cb = new DbCheckBox(row.caption, this);
        cb->setObjectName(row.field);
        cb->bind(m_dataset, row.field);
        // The check box carries its own caption, so it sits in the control column and column 0
        // stays empty.
        grid->addWidget(cb, line, areaColumn);
        e.control = cb;
        m_fieldOf.insert(cb, row.field);
    } else {
        auto* label = new QLabel(row.caption, this);
        grid->addWidget(label, line, labelColumn);
        e.label = label;

        auto* area = new QHBoxLayout;
        area->setSpacing(2);
        DbEdit* edit = makeEdit(row);
        // The buddy lets the caption's mnemonic move the focus into the edit.
        label->setBuddy(edit);
        e.control = edit;
        m_fieldOf.insert(edit, row.field);
        // The filter provides F4 for the lookup and the today key for dates.
        edit->installEventFilter(this);
        if (row.onLeave) connect(edit, &DbEdit::left, this, row.onLeave);

        const int chars = row.chars > 0 ? row.chars : defaultChars(row, fieldDefOf(m_dataset, row.field));
        // For example, an average character width of 7 and 20 characters give 7 * 20 + 12 = 152
        // pixels.
        const int width = edit->fontMetrics().averageCharWidth() * chars + 12;
        // An edit counts as wide only from 30 characters and only without a companion; otherwise
        // the companion takes the stretch.
        const bool wide = chars >= kWideChars && row.companion.isEmpty();
        if (wide)
            edit->setMinimumWidth(width);
        else
            edit->setFixedWidth(width);
        area->addWidget(edit, wide ? 1 : 0);

        if (row.kind == InputKind::Date && row.todayButton) {
            auto* b = new QPushButton(QStringLiteral("<"), this);
            b->setToolTip(todayHint());
            b->setFocusPolicy(Qt::NoFocus); // the focus stays in the field
            b->setFixedWidth(24);
            const QString field = row.field;
            connect(b, &QPushButton::clicked, this, [this, field] { putToday(field); });
            area->addWidget(b);
            e.today = b;
        }
        if (row.lookup) {
            const bool plain = row.lookupCaption.isEmpty();
            auto* b = new QPushButton(plain ? QStringLiteral("<") : row.lookupCaption, this);
            if (!row.lookupHint.isEmpty()) b->setToolTip(row.lookupHint);
            if (plain) {
                b->setFocusPolicy(Qt::NoFocus); // F4 in the field opens it from the keyboard
                b->setFixedWidth(24);
            }
            const auto lookup = row.lookup;
            connect(b, &QPushButton::clicked, this, [lookup] { runCommand(lookup); });
            area->addWidget(b);
            e.lookup = b;
        }
        if (!row.companion.isEmpty()) {
            auto* c = new DbEdit(this);
            c->setObjectName(row.companion);
            c->bind(m_dataset, row.companion);
            infoLook(c);
            area->addWidget(c, 1);
            e.companion = c;
        } else if (!wide) {
            // A narrow edit gets a trailing stretch so its buttons stay beside it.
            area->addStretch(1);
        }
        grid->addLayout(area, line, areaColumn);
    }
    // A field name given twice replaces its earlier entry, but it appears twice in m_order.
    m_entries.insert(row.field, e);
    m_order.append(row.field);
}

const FieldRow* FieldForm::row(const QString& field) const {
    auto it = m_entries.constFind(field);
    return it == m_entries.cend() ? nullptr : &it->row;
}

QWidget* FieldForm::control(const QString& field) const {
    // An unknown field gives a default Entry, whose null pointer is returned. A destroyed control
    // also reads as null through its QPointer.
    return m_entries.value(field).control.data();
}

DbEdit* FieldForm::edit(const QString& field) const {
    return qobject_cast<DbEdit*>(control(field));
}

DbRadioGroup* FieldForm::choice(const QString& field) const {
    return qobject_cast<DbRadioGroup*>(control(field));
}

DbCheckBox* FieldForm::check(const QString& field) const {
    return qobject_cast<DbCheckBox*>(control(field));
}

QLabel* FieldForm::label(const QString& field) const {
    return m_entries.value(field).label.data();
}

QPushButton* FieldForm::lookupButton(const QString& field) const {
    return m_entries.value(field).lookup.data();
}

QPushButton* FieldForm::todayButton(const QString& field) const {
    return m_entries.value(field).today.data();
}

DbEdit* FieldForm::companion(const QString& field) const {
    return m_entries.value(field).companion.data();
}

QString FieldForm::text(const QString& field) const {
    const DbEdit* e = edit(field);
    return e ? e->text() : QString();
}

void FieldForm::focusField(const QString& field) {
    QWidget* w = control(field);
    if (auto* rg = qobject_cast<DbRadioGroup*>(w)) {
        // For a choice, the focus goes to the chosen button, or to the first one when none is
        // chosen.
        const int i = rg->itemIndex();
        w = rg->count() > 0 ? rg->button(i < 0 ? 0 : i) : nullptr;
    }
    if (!w) return;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<DbEdit*>(w)) e->selectAll();
}

bool FieldForm::commitEdits() {
    // Edits are committed in row order, and the first refusal stops the loop with the focus on
    // that field.
    for (const QString& field : std::as_const(m_order)) {
        DbEdit* e = edit(field);
        if (e && !e->commitTyped()) {
            focusField(field);
            return false;
        }
    }
    return true;
}

void FieldForm::putToday(const QString& field) {
    if (!m_dataset || !m_dataset->active()) return;
    runCommand([&] {
        // A dataset in Browse state is put into editing first. The time of midnight makes the
        // value a date alone, which DbGrid also shows without a time.
        if (m_dataset->state() == db::Dataset::State::Browse) m_dataset->edit();
        m_dataset->setValue(field, QDateTime(sys::Clock::today(), QTime(0, 0)));
    });
}

bool FieldForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString field = m_fieldOf.value(watched);
    if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
        QPushButton* b = lookupButton(field);
        // F4 clicks the lookup only when its button is enabled and visible; otherwise the key is
        // handled normally.
        if (b && b->isEnabled() && b->isVisible()) {
            b->click();
            return true;
        }
    }
    // The today key is consumed in any date row, even a read-only one, so it is never typed into
    // the field.
    if (isTodayKey(key) && row(field) && row(field)->kind == InputKind::Date) {
        DbEdit* e = edit(field);
        if (e && !e->isReadOnly()) {
            putToday(field);
            e->selectAll();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
