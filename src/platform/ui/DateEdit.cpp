#include "platform/ui/DateEdit.h"

#include "platform/system/Clock.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace ui {

QDateTime readTypedDateTime(const QString& text) {
    const QString t = text.trimmed();
    // day and month with or without their leading zero
    for (const char* format : {"d.M.yyyy", "d.M.yyyy H:m", "d.M.yyyy H:m:s"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid()) return dt;
    }
    return {};
}

QString dateRefusal(const QString& text, const QString& caption) {
    return QStringLiteral("HATA: '%1' geçerli bir tarih değil! %2 alanına tarihi gün.ay.yıl olarak "
                          "yazınız (örnek: 05.01.2026).")
        .arg(text, caption);
}

namespace {

QString dayText(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A small leaf of a wall calendar, in the text colour of the field.
QIcon calendarIcon(const QColor& ink) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(ink);
    g.drawRect(1, 2, 13, 12);
    g.fillRect(1, 2, 14, 4, ink);
    for (int y = 8; y <= 12; y += 3)
        for (int x = 3; x <= 12; x += 3)
            g.fillRect(x, y, 2, 2, ink);
    return QIcon(p);
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    setToolTip(todayHint());
    setMaxLength(19); // a day and a time of day
    QAction* calendar = addAction(calendarIcon(palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("Takvim (F4)"));
    connect(calendar, &QAction::triggered, this, &DateEdit::showCalendar);
}

DateEdit::DateEdit(const QDate& date, QWidget* parent) : DateEdit(parent) {
    setDate(date);
}

void DateEdit::setDate(const QDate& date) {
    show(date);
    if (date == m_date) return;
    m_date = date;
    emit dateChanged(m_date);
}

void DateEdit::show(const QDate& date) {
    if (text() != dayText(date)) setText(dayText(date));
}

bool DateEdit::commit() {
    return take(Refused::Stay);
}

bool DateEdit::take(Refused how) {
    const QString typed = text();
    if (typed == dayText(m_date)) return true;
    if (typed.trimmed().isEmpty()) { // a filter always has its day: emptied, it shows it again
        show(m_date);
        return true;
    }
    const QDateTime dt = readTypedDateTime(typed);
    if (dt.isValid()) {
        setDate(dt.date());
        return true;
    }
    ShowMessage(dateRefusal(typed, m_caption.isEmpty() ? QStringLiteral("Tarih") : m_caption));
    // the text stays for the user to mend, with the focus
    if (how == Refused::Stay) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    } else {
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isEnabled()) {
                setFocus(Qt::OtherFocusReason);
                selectAll();
            }
        });
    }
    return false;
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // the press that brought the focus puts the cursor; the release selects the whole day
    m_selectOnRelease = event->reason() == Qt::MouseFocusReason;
    if (event->reason() == Qt::OtherFocusReason) selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    m_selectOnRelease = false;
    // the window losing the focus (a message, the calendar) is not leaving the field
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    const QWidget* next = QApplication::focusWidget();
    if (next && next->window() != window()) return;
    take(Refused::ComeBack);
}

void DateEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (m_selectOnRelease && !hasSelectedText()) selectAll();
    m_selectOnRelease = false;
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    if (isTodayKey(event)) {
        setDate(sys::Clock::today());
        selectAll();
        return;
    }
    if ((event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) ||
        (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier)) {
        showCalendar();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !commit()) {
        return; // refused: Enter does not go on to run the filter
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::showCalendar() {
    auto* popup = new QCalendarWidget(this);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setSelectedDate(m_date.isValid() ? m_date : sys::Clock::today());
    connect(popup, &QCalendarWidget::activated, this, [this, popup](QDate d) {
        popup->close();
        setDate(d);
        setFocus(Qt::OtherFocusReason);
    });
    connect(popup, &QCalendarWidget::clicked, popup, &QCalendarWidget::activated);
    popup->adjustSize();
    popup->move(mapToGlobal(rect().bottomLeft()));
    popup->show();
    popup->setFocus(Qt::PopupFocusReason);
}

} // namespace ui
