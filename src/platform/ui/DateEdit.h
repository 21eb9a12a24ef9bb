#pragma once

#include <QDate>
#include <QDateTime>
#include <QLineEdit>

namespace ui {

// A date-time typed day first, as the clerks write it: 05.01.2026 or 5.1.2026, a time of day
// may follow (13:05 or 13:05:30). Invalid when the text is not one.
QDateTime readTypedDateTime(const QString& text);
// The message for typed text that is not a date; caption names the field.
QString dateRefusal(const QString& text, const QString& caption);

// A day field of a filter (not bound to a dataset): the whole text is selected when the field
// is entered by Tab, Shift+Tab or a click, so that typing replaces it; Tab leaves it; the key of
// todayKey() puts today's date; F4 or Alt+Down opens a calendar. Typed text is taken when the
// field is left, on Enter, or when a command asks for it (commit): text that is not a day is
// refused with a message, stays as typed and keeps the focus.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    DateEdit(const QDate& date, QWidget* parent = nullptr);

    // The last day taken (typed text waiting is not).
    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    // The field's name in the refusal message.
    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const { return m_caption; }

    // Takes the typed text; false when it is not a day: the message has been shown and the
    // focus is in the field with the text selected.
    bool commit();
    void showCalendar();

signals:
    void dateChanged(const QDate& date);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Refused { Stay, ComeBack };
    bool take(Refused how);
    void show(const QDate& date);

    QDate m_date;
    QString m_caption;
    bool m_selectOnRelease = false;
};

} // namespace ui
