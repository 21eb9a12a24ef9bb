#pragma once

namespace ui {

// What every window relies on, set once the application object exists and before any window:
// numbers and dates read and written the Turkish way whatever language the system is set to,
// Qt's own buttons and dialogs (message boxes, file and print dialogs) in Turkish, and Enter
// on a focused button pressing it. False when Qt's Turkish translations were not found: the
// program runs on, those texts in English, and says so on standard error.
bool setUpApplication();

} // namespace ui
