/*
 * Adds keyboard handling through Qt event filters. Filters owned by one widget make F4 click a
 * lookup button or make Enter run a command. One filter for the whole application makes Enter
 * click the focused push button. The today-key helpers fix Ctrl+G and build a hint that names it
 * in portable text.
 */
#include "platform/ui/Keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace ui {

namespace {

bool isEnter(const QKeyEvent* key) {
    // The keypad flag is masked off so the keypad's Enter counts too; with Shift, Ctrl or any
    // other modifier held, the key is not taken as Enter.
    const Qt::KeyboardModifiers m = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m == Qt::NoModifier;
}

class F4Presses : public QObject {
public:
    // Parented to the field, so the filter is deleted with it; the QPointer turns null if the
    // button goes first, and F4 then passes through.
    F4Presses(QWidget* field, QAbstractButton* button) : QObject(field), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier && m_button &&
                m_button->isEnabled() && m_button->isVisible()) {
                m_button->click();
                // F4 is consumed, so the field never sees it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractButton> m_button;
};

class EnterRuns : public QObject {
public:
    EnterRuns(QWidget* area, std::function<void()> command) : QObject(area), m_command(std::move(command)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Installed on the area itself, so it sees only key presses sent to the area or passed up
        // from a child that left them unaccepted.
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event))) return false;
        m_command();
        return true;
    }

private:
    std::function<void()> m_command;
};

class EnterOnButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        // Returns true even for a disabled button, so a dialog's default button cannot take the
        // Enter instead.
        if (!button || !button->hasFocus() || !isEnter(static_cast<QKeyEvent*>(event))) return false;
        if (button->isEnabled()) button->click();
        return true;
    }
};

} // namespace

QKeySequence todayKey() {
    return QKeySequence(Qt::CTRL | Qt::Key_G);
}

QString todayHint() {
    return QStringLiteral("Günün tarihini aktar (%1)").arg(todayKey().toString(QKeySequence::PortableText));
}

bool isTodayKey(const QKeyEvent* event) {
    return event->keyCombination() == todayKey()[0];
}

void pressWithF4(QWidget* field, QAbstractButton* button) {
    if (field && button) field->installEventFilter(new F4Presses(field, button));
}

void enterRuns(QWidget* area, std::function<void()> command) {
    if (area && command) area->installEventFilter(new EnterRuns(area, std::move(command)));
}

void enterPressesFocusedButtons() {
    // The static QPointer makes later calls return early; if the application deletes the filter,
    // it goes null and a new application object can get one again.
    static QPointer<EnterOnButton> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new EnterOnButton(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace ui
