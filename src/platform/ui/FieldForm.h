#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QPushButton;

namespace db {
class Dataset;
}

namespace ui {

class DbCheckBox;
class DbEdit;
class DbRadioGroup;

// How a field is typed in.
enum class InputKind {
    Text,     // a line of text
    Integer,  // a whole number, right-aligned
    Decimal,  // a number with decimals, right-aligned
    Date,     // a day, typed 05.01.2026 or 5.1.2026
    ReadOnly, // shown on the information background, skipped by Tab
    Choice,   // radio buttons titled with the caption; item i stores choiceValues[i] (default i)
    Check,    // a check box carrying the caption
};

// One row of a field form. Only caption, field and kind are needed; the rest is optional.
struct FieldRow {
    QString caption{};
    QString field{};
    InputKind kind = InputKind::Text;
    // Applied to every typed character (upper-casing, for example); pasted text is not.
    std::function<QChar(QChar)> keyFilter{};
    // At most this many characters can be typed; 0: as many as the field holds.
    int maxTyped = 0;
    // A button beside the field (caption "<" unless lookupCaption says otherwise) runs this;
    // F4 in the field does the same.
    std::function<void()> lookup{};
    QString lookupCaption{};
    QString lookupHint{};
    // Date: a "<" button that puts today's date, as the key of todayKey() does in any date
    // field; its hint "Günün tarihini aktar" names the key.
    bool todayButton = false;
    // A read-only field shown beside this one, e.g. the name of the code typed here.
    QString companion{};
    // Choice: the items, and what each stores.
    QStringList choices{};
    QVariantList choiceValues{};
    // Width of the edit in average characters; 0: from the field's width.
    int chars = 0;
    // This row begins a new column of rows to the right.
    bool newColumn = false;
    // Runs when the focus leaves the field for another control of the window (Tab, a click),
    // not when the window itself loses the focus.
    std::function<void()> onLeave{};
};

// Lays out rows of fields (caption, control and its buttons), binds each control to a field
// of a dataset and gives the controls by field name. The rows are taken in the order given,
// which is also the Tab order.
class FieldForm : public QWidget {
    Q_OBJECT
public:
    FieldForm(db::Dataset* dataset, const QList<FieldRow>& rows, QWidget* parent = nullptr);

    db::Dataset* dataset() const { return m_dataset; }
    QStringList fieldNames() const { return m_order; }
    const FieldRow* row(const QString& field) const;

    // The control of a field: a DbEdit, DbRadioGroup or DbCheckBox; null for an unknown field.
    QWidget* control(const QString& field) const;
    DbEdit* edit(const QString& field) const;
    DbRadioGroup* choice(const QString& field) const;
    DbCheckBox* check(const QString& field) const;
    QLabel* label(const QString& field) const;
    QPushButton* lookupButton(const QString& field) const;
    QPushButton* todayButton(const QString& field) const;
    DbEdit* companion(const QString& field) const;

    // The text an edit shows (empty for other controls).
    QString text(const QString& field) const;
    // Puts the focus into the field's control (the chosen radio button of a choice).
    void focusField(const QString& field);
    // Writes what is typed but still waiting (a date or number half typed). False when a
    // value was refused: its message was shown and the focus is in that field.
    bool commitEdits();
    // Puts today's date into the field, as its "<" button does.
    void putToday(const QString& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        FieldRow row;
        QPointer<QWidget> control;
        QPointer<QLabel> label;
        QPointer<QPushButton> lookup;
        QPointer<QPushButton> today;
        QPointer<DbEdit> companion;
    };

    void addRow(const FieldRow& row, QGridLayout* grid, int line);
    DbEdit* makeEdit(const FieldRow& row);
    static void infoLook(DbEdit* edit);

    db::Dataset* m_dataset;
    QList<QGridLayout*> m_grids; // one per column of rows
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    QHash<QObject*, QString> m_fieldOf; // control -> field, for the key and focus hooks
};

} // namespace ui
