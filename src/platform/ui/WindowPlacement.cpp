#include "platform/ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QWidget>

namespace ui {

namespace {

// An average letter of the 8-point font, measured as Windows measures it.
constexpr double kDesignLetterWidth = 6.0;

// Room for a frame the window manager has not drawn yet: borders and a title bar.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;

QString& settingsUser() {
    static QString user;
    return user;
}

QString userKey(const QString& key) {
    const QString& user = settingsUser();
    // a domain login holds a backslash, which the settings take for a separator
    return user.isEmpty() ? key
                          : QStringLiteral("Kullanicilar/%1/%2")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(user)), key);
}

// One for the process: a column dragged wider changes it many times before it is written out.
QSettings& settingsFile() {
    static QSettings s(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::applicationName(),
                       QStringLiteral("Pencereler"));
    return s;
}

QString geometryKey(const QWidget& window) {
    return QStringLiteral("Pencereler/%1/Konum").arg(windowKey(window));
}

const QString kKeeperName = QStringLiteral("ui_PlacementKeeper");

class PlacementKeeper : public QObject {
public:
    explicit PlacementKeeper(QWidget& window) : QObject(&window) {
        setObjectName(kKeeperName);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = static_cast<QWidget*>(watched);
        // a show event comes before the window is on the screen: it opens where it is put here
        if (event->type() == QEvent::Show && !m_placed && w->isWindow()) {
            m_placed = true;
            place(*w);
        } else if (event->type() == QEvent::Hide && m_placed && !event->spontaneous()) {
            remember(geometryKey(*w), w->saveGeometry());
        }
        return false;
    }

private:
    static void place(QWidget& w) {
        const QByteArray saved = rememberedValue(geometryKey(w)).toByteArray();
        // restoring moves a window back onto a screen that has shrunk since
        if (!saved.isEmpty() && w.restoreGeometry(saved)) return;
        const QScreen* screen = w.screen();
        if (!screen) return;
        const QSize room = screen->availableGeometry().size() - QSize(kFrameWidth, kFrameHeight);
        const QSize size = w.size().boundedTo(room).expandedTo(w.minimumSize());
        if (size != w.size()) w.resize(size);
    }

    bool m_placed = false;
};

} // namespace

double designScale(const QFont& font) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetricsF(font).horizontalAdvance(letters) / double(letters.size()) / kDesignLetterWidth;
}

int designPixels(int pixels, const QFont& font) {
    return qRound(pixels * designScale(font));
}

void setSettingsUser(const QString& user) {
    settingsUser() = user;
}

QVariant rememberedValue(const QString& key) {
    return settingsFile().value(userKey(key));
}

void remember(const QString& key, const QVariant& value) {
    settingsFile().setValue(userKey(key), value);
}

QString windowKey(const QWidget& window) {
    return window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                         : window.objectName();
}

void rememberPlacement(QWidget& window) {
    if (!window.findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly)) new PlacementKeeper(window);
}

} // namespace ui
