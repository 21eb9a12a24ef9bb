/*
 * Ties controls to one field of a dataset's current row through FieldLink. Each control gives its
 * link a callback that redraws it; the link calls it on binding and on the dataset's row, reset,
 * state and field signals, and the control sends the user's changes back through write. DbEdit
 * keeps text that does not yet read as its field's type as pending and writes it once it reads. On
 * Enter, commitTyped or leaving for another control of the same window, it refuses what still does
 * not read. Its tidyInput strips control characters and cuts pastes to a text field's width before
 * each write. RadioGroup adds arrow-key choice to a button group, and DbRadioGroup maps its item
 * indexes to field values.
 */
#include "platform/ui/DbControls.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Decimal.h"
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
#include <QToolTip>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// Null when the link has no dataset or the dataset has no field of that name (fieldIndex gives
// -1).
const db::FieldDef* fieldDef(const FieldLink& link) {
    const int i = link.fieldIndex();
    return i < 0 ? nullptr : &link.dataset()->fields().at(i);
}

// A date-time at midnight shows as its day only: 05.01.2026 00:00:00 gives "05.01.2026". Decimals
// get two places in the default locale.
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

// A one-line field takes no control character nor invisible format character (such as the
// direction overrides); line breaks and tabs become blanks instead.
bool isLineSpace(char32_t c) {
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}
// tidyInput tests isLineSpace first, so a line or paragraph separator, which is also in these
// categories, becomes a blank rather than being dropped.
bool isControl(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- FieldLink

FieldLink::FieldLink(std::function<void()> show) : m_show(std::move(show)) {}

void FieldLink::bind(db::Dataset* dataset, const QString& field) {
    // Rebinding drops every connection to the old dataset, so its signals no longer redraw this
    // control.
    if (m_dataset) disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_field = field;
    if (m_dataset) {
        // Each of these signals redraws the control, except while this link is writing. Otherwise
        // its own edit and setValue would reset the text being typed.
        connect(m_dataset, &db::Dataset::rowChanged, this, &FieldLink::showUnlessWriting);
        connect(m_dataset, &db::Dataset::dataReset, this, &FieldLink::showUnlessWriting);
        connect(m_dataset, &db::Dataset::stateChanged, this, &FieldLink::showUnlessWriting);
        connect(m_dataset, &db::Dataset::fieldChanged, this, &FieldLink::showUnlessWriting);
    }
    // Shown at once, so the control reflects the new binding; unbound or with an unknown field,
    // the value is null.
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
    // In Browse a current row is needed (row() >= 0); in any other state the field may be changed.
    return m_dataset->state() != db::Dataset::State::Browse || m_dataset->row() >= 0;
}

bool FieldLink::write(const QVariant& value) {
    if (!modifiable()) {
        m_show();
        return false;
    }
    // m_writing is cleared on both the success and the failure path, or the control would never be
    // redrawn from the dataset again.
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
    // On each user change: the input is tidied, a write is tried with finished false, and the text
    // is kept for the next diff in tidyInput. The cut message comes last, so the row already holds
    // what was kept.
    connect(this, &QLineEdit::textEdited, this, [this] {
        const QString cut = tidyInput();
        userEdited(false);
        m_lastText = text();
        // told once the row has what was kept
        if (!cut.isEmpty()) ShowMessage(cut);
    });
    // Enter takes the typed text; leaving the edit does too, in focusOutEvent
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // Leaving the edit also emits editingFinished. m_leaving marks that case, which
        // focusOutEvent handles itself with its own return of the focus.
        if (m_leaving) return;
        // the next typing begins from the value the row has then
        if (!m_pending || userEdited(true)) m_typingFrom.reset();
    });
    // Read-only until a binding shows a field the user may change.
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
    // Any redraw from the dataset drops pending text and the value typing began from.
    setReadOnly(m_alwaysReadOnly || !m_link.modifiable());
    m_pending = false;
    m_typingFrom.reset();
    const QString text = fieldText(f, m_link.value(), m_dateOnly);
    // setText only when the text differs, since it moves the cursor and clears the selection.
    if (text != this->text()) setText(text);
    m_lastText = text;
}

int DbEdit::fieldWidth() const {
    const db::FieldDef* f = fieldDef(m_link);
    // Only Text fields have a width here; 0 means no limit.
    return f && f->type == db::FieldType::Text && f->width > 0 ? f->width : 0;
}

QString DbEdit::caption() const {
    const QString name = m_caption.isEmpty() ? m_link.fieldName() : m_caption;
    // Ampersands are removed from the name, so "&Adı" is shown as "Adı".
    return name.trimmed().remove(u'&');
}

// Takes the control characters out of what the user put in, and cuts a text that no longer
// fits the field back to its width: the characters put in keep their beginning, the text
// around them stays. Gives the message that says what was left out, or nothing.
QString DbEdit::tidyInput() {
    const QString typed = text();
    QString clean;
    clean.reserve(typed.size());
    int cursor = cursorPosition();
    int at = 0;
    for (const char32_t c : QStringView(typed).toUcs4()) {
        const int units = QChar::requiresSurrogates(c) ? 2 : 1;
        if (isLineSpace(c)) {
            clean += u' ';
        } else if (isControl(c)) {
            // A dropped character before the cursor moves it back by its UTF-16 units. For "ab"
            // ESC "c" with the cursor at 4, ESC at 2 gives cursor 3.
            if (at < cursor) cursor -= std::min(units, cursor - at);
        } else {
            clean += QString::fromUcs4(&c, 1);
        }
        at += units;
    }
    QString message;
    const int room = fieldWidth();
    // Only a text field with a width is cut; 0 leaves any length.
    if (room > 0 && clean.size() > room) {
        // what was put in: the part that differs from the text before
        const QString& before = m_lastText;
        // head is the common prefix of the old and new text, and tail the common suffix, bounded
        // so the two never overlap.
        qsizetype head = 0;
        while (head < before.size() && head < clean.size() && before[head] == clean[head])
            ++head;
        qsizetype tail = 0;
        while (tail < before.size() - head && tail < clean.size() - head &&
               before[before.size() - 1 - tail] == clean[clean.size() - 1 - tail])
            ++tail;
        const qsizetype added = clean.size() - head - tail;
        // Example: before "abcd" (room 6), "XYZW" pasted after "ab" gives "abXYZWcd". head 2, tail
        // 2, added 4, excess 2, keep 2, so the kept text is "abXYcd". keep is 0 when the old text
        // alone overflows.
        qsizetype keep = std::max<qsizetype>(0, added - (clean.size() - room));
        // A surrogate pair is never split: a trailing high surrogate goes too.
        if (keep > 0 && clean[head + keep - 1].isHighSurrogate()) --keep; // no half character
        QString kept = clean.left(head) + clean.mid(head, keep) + clean.right(tail);
        // Also cuts when head and tail together exceed room.
        kept.truncate(room);
        message = QStringLiteral("BİLGİ: Yapıştırılan metin %1 alanına sığmadı. Alan en fazla %2 karakter "
                                 "alır; metnin ilk %3 karakteri alındı, kalan %4 karakteri alınmadı.")
                      .arg(caption())
                      .arg(room)
                      .arg(keep)
                      .arg(added - keep);
        clean = kept;
        // The cursor goes after the kept part of the insertion (4 in the example).
        cursor = int(std::min(head + keep, clean.size()));
    }
    // setText does not emit textEdited, so this does not run the handler again.
    if (clean != typed) {
        setText(clean);
        setCursorPosition(cursor);
    }
    return message;
}

void DbEdit::setDateOnly(bool on) {
    m_dateOnly = on;
    showValue();
}

bool DbEdit::parseTyped(db::FieldType type, const QString& text, QVariant& value) {
    value = QVariant();
    // Empty text is null and always reads.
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
        // Range-checked: "3000000000" reads as a qlonglong but exceeds int, so it is refused for
        // Integer.
        if (type == db::FieldType::Integer) {
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
            value = int(n);
        } else {
            value = n;
        }
        return true;
    }
    case db::FieldType::Decimal: {
        // The default locale's form ("1250,50" once it is Turkish), then the C locale's
        // ("1250.50").
        double d = QLocale().toDouble(t, &ok);
        if (!ok) d = QLocale::c().toDouble(t, &ok);
        // Non-finite values are refused.
        if (!ok || !std::isfinite(d)) return false;
        value = d;
        return true;
    }
    case db::FieldType::DateTime: {
        const QDateTime dt = readTypedDateTime(t);
        if (dt.isValid()) value = dt;
        return dt.isValid();
    }
    // Other field types take the text as typed.
    default:
        value = text;
        return true;
    }
}

QString DbEdit::refusal(const QString& text) const {
    const db::FieldDef* f = fieldDef(m_link);
    const QString name = caption();
    // Without a field definition, the text field's message is used.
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
    // Taken at the first change since the last reset: the row's value before this typing wrote
    // anything. It is restored on overflow.
    if (!m_typingFrom) m_typingFrom = m_link.value();
    QVariant v;
    const bool reads = parseTyped(f ? f->type : db::FieldType::Text, text(), v);
    // a number too large for the column waits as a half-typed one does
    const bool fits = !reads || !f || f->type != db::FieldType::Decimal || v.isNull() ||
                      db::decimalFits(v.toDouble());
    // While typing, unreadable or oversized text waits; true, so nothing is reported as failing
    // yet.
    if ((!reads || !fits) && !finished) {
        m_pending = true; // half-typed number or date: wait for more
        return true;
    }
    // Pending stays set, so the next Enter or leaving tries again.
    if (!reads) {
        // the text stays as typed, to be mended rather than typed again
        m_pending = true;
        ShowMessage(refusal(text()));
        return false;
    }
    if (!fits) {
        // nothing of it stays: the digits that fitted while it was typed go too
        const QString typed = text();
        const QVariant before = *m_typingFrom;
        // Written back only when the row's value differs.
        if (m_link.value() != before) m_link.write(before);
        m_pending = false;
        // Redraws by hand, because write silenced the dataset's signals; it also clears
        // m_typingFrom.
        showValue();
        ShowMessage(QStringLiteral("HATA: '%1' %2 alanına sığmaz! Bu alana virgülden önce en fazla 16 "
                                   "basamaklı bir sayı yazınız.")
                        .arg(typed, caption()));
        return false;
    }
    m_pending = false;
    return m_link.write(v);
}

bool DbEdit::commitTyped() {
    // Nothing pending: true without writing.
    return !m_pending || userEdited(true);
}

// The tip is only shown when no tool tip is set and the text is wider than the visible area, less
// a small allowance.
bool DbEdit::event(QEvent* event) {
    // a value wider than the edit is shown whole in a tip
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() &&
        fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * textMargins().left() - 8) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLineEdit::event(event);
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
    // m_leaving makes the editingFinished emitted by the base class a no-op; the commit is done
    // below.
    m_leaving = true;
    QLineEdit::focusOutEvent(event);
    m_leaving = false;
    m_selectOnRelease = false;
    // the window losing the focus (a dialog opened, the window closes) is not leaving the edit
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    // Focus moving to another window (a dialog) does not take the text; it stays pending.
    const QWidget* next = QApplication::focusWidget();
    if (next && next->window() != window()) return;
    // Deferred with a zero timer so the focus comes back only after Qt has finished moving it. The
    // edit may be hidden, disabled or read-only by then.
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
    m_typingFrom.reset(); // the next typing begins from the value the row has then
    emit left();
}

void DbEdit::focusInEvent(QFocusEvent* event) {
    // Only date-only edits select on a click; a selection dragged by the user stays.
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
    // m_typedLimit overrides the field width. Only printable typing without Ctrl or Meta is
    // counted, so a Ctrl+V paste reaches tidyInput instead. Limit 5 with "abcde": 5-0+1 = 6,
    // refused; with "cd" selected, 4, taken.
    const int limit = m_typedLimit > 0 ? m_typedLimit : fieldWidth();
    if (limit > 0 && !isReadOnly()) {
        const QString typed = event->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (printable && text().size() - selectedText().size() + typed.size() > limit) {
            event->accept(); // one character too many: not typed
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// ---- DbMemo

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), m_link([this] { showValue(); }) {
    // textChanged also fires for setPlainText; m_showing keeps that from writing back.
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
    // Empty text is written as null.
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
    // A null value never checks the box, even when the checked value is null.
    setChecked(!v.isNull() && v == m_checkedValue);
}

void DbCheckBox::userClicked(bool checked) {
    // clicked comes only from the user, not from setChecked, so showValue writes nothing. A
    // refused write redraws the old state.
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
        // The button id is the item's index.
        m_group->addButton(b, i);
        layout->addWidget(b);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // A click on the chosen item again is ignored. setItemIndex updates m_index too, so a
        // redraw never emits chosen.
        if (id == m_index) return;
        m_index = id;
        emit chosen(id);
    });
    // Every button is watched, as arrow keys go to the focused button.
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
    // Other modifiers than the keypad's (Shift+arrow, for example) get the usual handling.
    if (step == 0 || from < 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QGroupBox::eventFilter(watched, event);
    // an arrow chooses the neighbouring item, as it does in the radio groups of other programs;
    // from the last item it goes round to the first
    for (int i = 1; i < count(); ++i) {
        // Wraps round: with 3 items, from 0 and step -1, i = 1 gives (0-1+3)%3 = 2. Disabled or
        // hidden buttons are skipped.
        QAbstractButton* b = m_group->button((from + step * i + count()) % count());
        if (b && b->isEnabled() && b->isVisibleTo(this)) {
            b->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            b->click();
            break;
        }
    }
    // The arrow is consumed even when no other item could be chosen.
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
        // An exclusive group keeps its checked button checked, so exclusivity is lifted while all
        // are cleared.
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
    // Without values, item i stands for i.
    if (m_values.isEmpty())
        for (int i = 0; i < count(); ++i)
            m_values << i;
    m_link.bind(dataset, field);
}

void DbRadioGroup::showValue() {
    const QVariant v = m_link.value();
    int index = -1;
    // With a null value no item is chosen; when values repeat, the last match wins.
    for (int i = 0; !v.isNull() && i < m_values.size(); ++i)
        if (v == m_values[i]) index = i;
    setItemIndex(index);
}

void DbRadioGroup::userChose(int index) {
    // Items beyond the values list write nothing.
    if (index >= 0 && index < m_values.size()) m_link.write(m_values[index]);
}

} // namespace ui
