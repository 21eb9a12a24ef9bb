#pragma once

#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QString;

namespace ui {

// Every modal window opens through here, fitted to the screen or as the user last left it
// (rememberPlacement). A test installs a hook that drives the window (types, presses, closes
// it) and returns the dialog's result instead of a real exec().
using ModalHook = std::function<int(QDialog& dialog)>;

int execModal(QDialog& dialog);
void setModalHook(ModalHook hook); // empty restores exec()

// The foot row of an editing dialog, right-aligned: the default button that stores, and the
// one that closes with reject() (Escape does the same).
struct DialogButtons {
    QHBoxLayout* row;
    QPushButton* accept;
    QPushButton* close;
};
DialogButtons dialogButtons(QDialog* dialog, const QString& acceptText, const QString& closeText);

} // namespace ui
