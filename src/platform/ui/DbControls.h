#pragma once

#include "platform/db/FieldDef.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>

class QButtonGroup;
class QRadioButton;

namespace db {
class Dataset;
}

namespace ui {

// The tie between one control and one field of a dataset's current row: it tells the
// control when to show the value again and writes the user's changes into the row.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(std::function<void()> show);

    void bind(db::Dataset* dataset, const QString& field);
    db::Dataset* dataset() const { return m_dataset; }
    QString fieldName() const { return m_field; }
    int fieldIndex() const;
    QVariant value() const;  // the current row's value; null without one
    bool modifiable() const; // open, on a row, and a field the user may change
    // Puts the dataset into edit and sets the value. A refused value is shown to the user
    // and the control shows the row's value again; the result is then false.
    bool write(const QVariant& value);

private:
    void showUnlessWriting();

    std::function<void()> m_show;
    QPointer<db::Dataset> m_dataset;
    QString m_field;
    bool m_writing = false;
};

// A one-line edit of a field. Text is written as it is typed (empty text as null); a
// number or date is written once it reads as one, at the latest when the edit is left.
// Dates are typed day first: 05.01.2026 or 5.1.2026, a time of day may follow; a click into a
// date selects it whole, as Tab does. Text that does not read as the field's number or date is
// refused with a message when the edit is left or Enter is pressed: nothing is written, the
// text stays as typed and the focus comes back to the edit. A number too large for its decimal
// column is refused the same way, but the field gets back the value it had before the typing
// began (the digits that fitted were written as they were typed).
// Control characters (NUL, ESC, DEL, direction overrides...) never enter, typed or pasted;
// line breaks and tabs become blanks. A text field takes no more characters than it holds:
// typing stops at its width, and a paste that does not fit keeps what fits and says so.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    DbEdit(db::Dataset* dataset, const QString& field, QWidget* parent = nullptr);
    void bind(db::Dataset* dataset, const QString& field);
    FieldLink& link() { return m_link; }

    // The name the refusal messages give the field (default: the field's name).
    void setCaption(const QString& caption) { m_caption = caption; }
    // Read-only whatever the field allows.
    void setAlwaysReadOnly(bool on);
    // A date-time field shown as its day only, without the time of day.
    void setDateOnly(bool on);
    // At most n characters can be typed (0: as many as the field holds); text put in
    // otherwise is not cut.
    void setTypedLimit(int n) { m_typedLimit = n; }
    int typedLimit() const { return m_typedLimit; }
    // Characters a text field holds (its column's width); 0: no limit. The edit itself takes
    // text of any length (its maxLength would cut a paste without a word): the width is kept
    // here, typing stopping at it and a paste cut to it with a message.
    int fieldWidth() const;

    // Writes typed text that is still waiting (a number or date not yet complete). False
    // when it was refused; the message has been shown.
    bool commitTyped();
    bool hasPendingText() const { return m_pending; }

    // The text's value for a field of type type: true when it reads as one (empty text:
    // null). Dates day first, with or without leading zeros.
    static bool parseTyped(db::FieldType type, const QString& text, QVariant& value);

signals:
    // The focus went to another control of the window (not: the window lost the focus), the
    // typed text taken.
    void left();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showValue();
    bool userEdited(bool finished);
    QString refusal(const QString& text) const;
    QString caption() const;
    QString tidyInput();

    FieldLink m_link;
    QString m_caption;
    int m_typedLimit = 0;
    bool m_alwaysReadOnly = false;
    bool m_dateOnly = false;
    bool m_pending = false; // typed text not yet written
    QString m_lastText;     // the text before the user's last change
    std::optional<QVariant> m_typingFrom; // the row's value when the typing began
    bool m_selectOnRelease = false;
    bool m_leaving = false; // in focusOutEvent
};

// A multi-line edit of a text field, written as it is typed.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    DbMemo(db::Dataset* dataset, const QString& field, QWidget* parent = nullptr);
    void bind(db::Dataset* dataset, const QString& field);
    FieldLink& link() { return m_link; }

private:
    void showValue();
    void userEdited();

    FieldLink m_link;
    bool m_showing = false;
};

// A check box over a field: checked when the field equals the checked value.
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(const QString& text, QWidget* parent = nullptr);
    void bind(db::Dataset* dataset, const QString& field, const QVariant& checkedValue = true,
              const QVariant& uncheckedValue = false);
    FieldLink& link() { return m_link; }

private:
    void showValue();
    void userClicked(bool checked);

    FieldLink m_link;
    QVariant m_checkedValue = true;
    QVariant m_uncheckedValue = false;
};

// A titled group of radio buttons, one chosen at a time; the arrow keys choose the item
// before or after the focused one. chosen is emitted only when the user picks another item.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr,
               Qt::Orientation orientation = Qt::Vertical);
    int itemIndex() const { return m_index; }
    void setItemIndex(int index); // -1: none
    QRadioButton* button(int index) const;
    int count() const;

signals:
    void chosen(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* m_group;
    int m_index = -1;
};

// A radio group over a field: item i stands for values[i] (by default the number i).
class DbRadioGroup : public RadioGroup {
    Q_OBJECT
public:
    DbRadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr,
                 Qt::Orientation orientation = Qt::Vertical);
    void bind(db::Dataset* dataset, const QString& field, const QVariantList& values = {});
    FieldLink& link() { return m_link; }

private:
    void showValue();
    void userChose(int index);

    FieldLink m_link;
    QVariantList m_values;
};

} // namespace ui
