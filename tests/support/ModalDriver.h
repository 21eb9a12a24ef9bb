#pragma once

#include "platform/ui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <QtTest>
#include <functional>

namespace testing {

// Drives the modal windows of a test in the order they open, nested ones included (a window
// that a driven window opens goes to the next driver while the outer one is still running).
// Each driver acts on its window as the user would; a window it leaves open is closed by the
// frame. A window that opens with no driver left is closed at once and counted as unexpected.
class ModalDriver {
public:
    ModalDriver() {
        ui::setModalHook([this](QDialog& d) { return drive(d); });
    }
    ~ModalDriver() { ui::setModalHook({}); }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // The next window must be a D; f drives it.
    template <class D> void then(std::function<void(D&)> f) {
        m_drivers.append([f = std::move(f)](QDialog& d) {
            auto* w = dynamic_cast<D*>(&d);
            QVERIFY2(w, qPrintable(QStringLiteral("unexpected window: ") + d.windowTitle()));
            f(*w);
        });
    }

    // Window titles in the order the windows opened.
    const QStringList& opened() const { return m_opened; }
    int unexpected() const { return m_unexpected; }
    int pending() const { return int(m_drivers.size()); }

private:
    int drive(QDialog& d) {
        m_opened << d.windowTitle();
        d.show();
        d.activateWindow();
        // a window over an active one may count as active before it has the keyboard
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }))
            qWarning("window not active: %s", qPrintable(d.windowTitle()));
        if (m_drivers.isEmpty()) {
            ++m_unexpected;
            d.close();
            return d.result();
        }
        const auto f = m_drivers.takeFirst();
        f(d);
        if (d.isVisible()) d.close();
        // the keyboard goes back to the window below, as a window manager gives it
        if (QWidget* opener = d.parentWidget() ? d.parentWidget()->window() : nullptr;
            opener && opener->isVisible()) {
            opener->activateWindow();
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == opener; }))
                qWarning("opener not active again: %s", qPrintable(opener->windowTitle()));
        }
        return d.result();
    }

    QList<std::function<void(QDialog&)>> m_drivers;
    QStringList m_opened;
    int m_unexpected = 0;
};

// Types text into the widget key by key, letters that QTest::keyClicks cannot send included.
inline void keyType(QWidget* w, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A key pressed where the focus is, as the user presses it; after a window closes the
// keyboard comes back to the one below it a moment later.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTRY_VERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Shows the window and waits until it has the keyboard.
inline void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace testing
