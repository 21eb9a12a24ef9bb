#pragma once

#include <QString>
#include <QVariant>

class QFont;
class QWidget;

namespace ui {

// Sizes given in the pixels of the small 8-point font the layouts were first drawn for
// (6 pixels to an average letter) become the desktop font's by this factor.
double designScale(const QFont& font);
int designPixels(int pixels, const QFont& font);

// What the user gave the windows and grids (sizes, positions, column widths) is kept in a
// settings file of the computer user's own, "<program>/Pencereler.ini" in the user's
// configuration folder, apart for each user of the program once one has logged in.
void setSettingsUser(const QString& user);
QVariant rememberedValue(const QString& key);
void remember(const QString& key, const QVariant& value);

// The name a window's remembered values are kept under: its object name, else its class.
QString windowKey(const QWidget& window);

// A top-level window opens fitted into the available area of the screen it opens on (its
// own size, capped), or as the user last left it: size, position and maximised state, put
// back on the screen when that has since shrunk. What it is when hidden is remembered.
// Once per window; execModal does it for every modal window.
void rememberPlacement(QWidget& window);

} // namespace ui
