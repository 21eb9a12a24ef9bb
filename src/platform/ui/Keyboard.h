#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace ui {

// The key that puts today's date into a date field, and the "<" button's hint that names it.
QKeySequence todayKey();
QString todayHint();
bool isTodayKey(const QKeyEvent* event);

// F4 in the field presses the button beside it (a "<" lookup), as a click does.
void pressWithF4(QWidget* field, QAbstractButton* button);

// Enter in the area that none of its controls used (an edit, a choice, a check box of a row of
// filters) runs the command: a filter queries.
void enterRuns(QWidget* area, std::function<void()> command);

// Enter and Return on a push button that has the focus press that button, in every window:
// in a dialog with a default button too, which otherwise takes Enter from a button that is
// not auto-default. Installed once for the application.
void enterPressesFocusedButtons();

} // namespace ui
