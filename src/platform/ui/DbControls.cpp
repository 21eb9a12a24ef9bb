#include "platform/ui/DbControls.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <limits>

namespace ui {

namespace {

const db::FieldDef* fieldDef(const FieldLink& link) {
    const int i = link.fieldIndex();
    return i < 0 ? nullptr : &link.dataset()->fields().at(i);
}

QString fieldText(const db::FieldDef* f, const QVariant& v, bool dateOnly = false) {
    if (!f || v.isNull()) return {};
    switch (f->type) {
    case db::FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dateOnly || dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                                    : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case db::FieldType::Decimal:
        return QLocale().toString(v.toDouble(), 'f', 2);
    default:
        return v.toString();
    }
}

} // namespace

// ---- FieldLink

FieldLink::FieldLink(std::function<void()> show) : m_show(std::move(show)) {}

void FieldLink::bind(db::Dataset* dataset, const QString& field) {
    if (m_dataset) disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_field = field;
    if (m_dataset) {
        connect(m_dataset, &db::Dataset::rowChanged, this, &FieldLink::showUnlessWriting);
        connect(m_dataset, &db::Dataset::dataReset, this, &FieldLink::showUnlessWriting);
        connect(m_dataset, &db::Dataset::stateChanged, this, &FieldLink::showUnlessWriting);
        connect(m_dataset, &db::Dataset::fieldChanged, this, &FieldLink::showUnlessWriting);
    }
    m_show();
}

int FieldLink::fieldIndex() const {
    return m_dataset ? m_dataset->fieldIndex(m_field) : -1;
}

QVariant FieldLink::value() const {
    const int i = fieldIndex();
    if (i < 0 || !m_dataset->active()) return {};
    return m_dataset->value(i);
}

bool FieldLink::modifiable() const {
    const int i = fieldIndex();
    if (i < 0 || !m_dataset->active()) return false;
    const db::FieldDef& f = m_dataset->fields().at(i);
    if (f.readOnly || f.calculated) return false;
    return m_dataset->state() != db::Dataset::State::Browse || m_dataset->row() >= 0;
}

bool FieldLink::write(const QVariant& value) {
    if (!modifiable()) {
        m_show();
        return false;
    }
    m_writing = true;
    try {
        if (m_dataset->state() == db::Dataset::State::Browse) m_dataset->edit();
        m_dataset->setValue(fieldIndex(), value);
    } catch (const db::DbError& e) {
        m_writing = false;
        ShowMessage(e.message());
        m_show();
        return false;
    }
    m_writing = false;
    return true;
}

void FieldLink::showUnlessWriting() {
    if (!m_writing) m_show();
}

// ---- DbEdit

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), m_link([this] { showValue(); }) {
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(false); });
    // Enter takes the typed text; leaving the edit does too, in focusOutEvent
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!m_leaving && m_pending) userEdited(true);
    });
    setReadOnly(true);
}

DbEdit::DbEdit(db::Dataset* dataset, const QString& field, QWidget* parent) : DbEdit(parent) {
    bind(dataset, field);
}

void DbEdit::bind(db::Dataset* dataset, const QString& field) {
    m_link.bind(dataset, field);
}

void DbEdit::setAlwaysReadOnly(bool on) {
    m_alwaysReadOnly = on;
    showValue();
}

void DbEdit::showValue() {
    const db::FieldDef* f = fieldDef(m_link);
    setMaxLength(f && f->type == db::FieldType::Text && f->width > 0 ? f->width : 32767);
    setReadOnly(m_alwaysReadOnly || !m_link.modifiable());
    m_pending = false;
    const QString text = fieldText(f, m_link.value(), m_dateOnly);
    if (text != this->text()) setText(text);
}

void DbEdit::setDateOnly(bool on) {
    m_dateOnly = on;
    showValue();
}

bool DbEdit::parseTyped(db::FieldType type, const QString& text, QVariant& value) {
    value = QVariant();
    if (text.isEmpty()) return true;
    // text is kept as typed, blanks included; other kinds read blanks as empty
    if (type == db::FieldType::Text) {
        value = text;
        return true;
    }
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    bool ok = false;
    switch (type) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt: {
        const qlonglong n = t.toLongLong(&ok);
        if (!ok) return false;
        if (type == db::FieldType::Integer) {
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
            value = int(n);
        } else {
            value = n;
        }
        return true;
    }
    case db::FieldType::Decimal: {
        double d = QLocale().toDouble(t, &ok);
        if (!ok) d = QLocale::c().toDouble(t, &ok);
        if (!ok || !std::isfinite(d)) return false;
        value = d;
        return true;
    }
    case db::FieldType::DateTime: {
        const QDateTime dt = readTypedDateTime(t);
        if (dt.isValid()) value = dt;
        return dt.isValid();
    }
    default:
        value = text;
        return true;
    }
}

QString DbEdit::refusal(const QString& text) const {
    const db::FieldDef* f = fieldDef(m_link);
    QString name = m_caption.isEmpty() ? m_link.fieldName() : m_caption;
    name = name.trimmed().remove(u'&');
    switch (f ? f->type : db::FieldType::Text) {
    case db::FieldType::DateTime:
        return dateRefusal(text, name);
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
        return QStringLiteral("HATA: '%1' geçerli bir tam sayı değil! %2 alanına bir tam sayı yazınız.")
            .arg(text, name);
    case db::FieldType::Decimal:
        return QStringLiteral(
                   "HATA: '%1' geçerli bir sayı değil! %2 alanına bir sayı yazınız (örnek: 1250,50).")
            .arg(text, name);
    default:
        return QStringLiteral("HATA: '%1' %2 alanına yazılamaz.").arg(text, name);
    }
}

bool DbEdit::userEdited(bool finished) {
    const db::FieldDef* f = fieldDef(m_link);
    QVariant v;
    const bool reads = parseTyped(f ? f->type : db::FieldType::Text, text(), v);
    if (!reads && !finished) {
        m_pending = true; // half-typed number or date: wait for more
        return true;
    }
    if (!reads) {
        // the text stays as typed, to be mended rather than typed again
        m_pending = true;
        ShowMessage(refusal(text()));
        return false;
    }
    m_pending = false;
    return m_link.write(v);
}

bool DbEdit::commitTyped() {
    return !m_pending || userEdited(true);
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
    m_leaving = true;
    QLineEdit::focusOutEvent(event);
    m_leaving = false;
    m_selectOnRelease = false;
    // the window losing the focus (a dialog opened, the window closes) is not leaving the edit
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    const QWidget* next = QApplication::focusWidget();
    if (next && next->window() != window()) return;
    if (m_pending && !userEdited(true)) {
        // refused on the way to another control: back here to mend it, every time
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isEnabled() && !isReadOnly()) {
                setFocus(Qt::OtherFocusReason);
                selectAll();
            }
        });
        return;
    }
    emit left();
}

void DbEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // a day is typed whole: the click that brings the focus selects it, as Tab does
    m_selectOnRelease = m_dateOnly && event->reason() == Qt::MouseFocusReason;
}

void DbEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (m_selectOnRelease && !hasSelectedText()) selectAll();
    m_selectOnRelease = false;
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
    if (m_typedLimit > 0 && !isReadOnly()) {
        const QString typed = event->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (printable && text().size() - selectedText().size() + typed.size() > m_typedLimit) {
            event->accept(); // one character too many: not typed
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// ---- DbMemo

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), m_link([this] { showValue(); }) {
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::userEdited);
    setReadOnly(true);
}

DbMemo::DbMemo(db::Dataset* dataset, const QString& field, QWidget* parent) : DbMemo(parent) {
    bind(dataset, field);
}

void DbMemo::bind(db::Dataset* dataset, const QString& field) {
    m_link.bind(dataset, field);
}

void DbMemo::showValue() {
    setReadOnly(!m_link.modifiable());
    const QString text = m_link.value().toString();
    if (text == toPlainText()) return;
    m_showing = true;
    setPlainText(text);
    moveCursor(QTextCursor::End);
    m_showing = false;
}

void DbMemo::userEdited() {
    if (m_showing) return;
    const QString t = toPlainText();
    m_link.write(t.isEmpty() ? QVariant() : QVariant(t));
}

// ---- DbCheckBox

DbCheckBox::DbCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), m_link([this] { showValue(); }) {
    connect(this, &QCheckBox::clicked, this, &DbCheckBox::userClicked);
}

void DbCheckBox::bind(db::Dataset* dataset, const QString& field, const QVariant& checkedValue,
                      const QVariant& uncheckedValue) {
    m_checkedValue = checkedValue;
    m_uncheckedValue = uncheckedValue;
    m_link.bind(dataset, field);
}

void DbCheckBox::showValue() {
    const QVariant v = m_link.value();
    setChecked(!v.isNull() && v == m_checkedValue);
}

void DbCheckBox::userClicked(bool checked) {
    m_link.write(checked ? m_checkedValue : m_uncheckedValue);
}

// ---- RadioGroup

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent,
                       Qt::Orientation orientation)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)) {
    auto* layout =
        new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        m_group->addButton(b, i);
        layout->addWidget(b);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == m_index) return;
        m_index = id;
        emit chosen(id);
    });
    for (QAbstractButton* b : m_group->buttons())
        b->installEventFilter(this);
}

bool RadioGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QGroupBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    int step = 0;
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left) step = -1;
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right) step = 1;
    const int from = m_group->id(qobject_cast<QAbstractButton*>(watched));
    if (step == 0 || from < 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QGroupBox::eventFilter(watched, event);
    // an arrow chooses the neighbouring item, as it does in the radio groups of other programs;
    // from the last item it goes round to the first
    for (int i = 1; i < count(); ++i) {
        QAbstractButton* b = m_group->button((from + step * i + count()) % count());
        if (b && b->isEnabled() && b->isVisibleTo(this)) {
            b->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            b->click();
            break;
        }
    }
    return true;
}

QRadioButton* RadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

int RadioGroup::count() const {
    return int(m_group->buttons().size());
}

void RadioGroup::setItemIndex(int index) {
    if (index < 0 || index >= count()) {
        m_group->setExclusive(false);
        for (auto* b : m_group->buttons())
            b->setChecked(false);
        m_group->setExclusive(true);
        m_index = -1;
        return;
    }
    m_group->button(index)->setChecked(true);
    m_index = index;
}

// ---- DbRadioGroup

DbRadioGroup::DbRadioGroup(const QString& title, const QStringList& items, QWidget* parent,
                           Qt::Orientation orientation)
    : RadioGroup(title, items, parent, orientation), m_link([this] { showValue(); }) {
    connect(this, &RadioGroup::chosen, this, &DbRadioGroup::userChose);
}

void DbRadioGroup::bind(db::Dataset* dataset, const QString& field, const QVariantList& values) {
    m_values = values;
    if (m_values.isEmpty())
        for (int i = 0; i < count(); ++i)
            m_values << i;
    m_link.bind(dataset, field);
}

void DbRadioGroup::showValue() {
    const QVariant v = m_link.value();
    int index = -1;
    for (int i = 0; !v.isNull() && i < m_values.size(); ++i)
        if (v == m_values[i]) index = i;
    setItemIndex(index);
}

void DbRadioGroup::userChose(int index) {
    if (index >= 0 && index < m_values.size()) m_link.write(m_values[index]);
}

} // namespace ui
