#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace ui {

// OkCancelDefaultCancel: OK and Cancel, Enter answering Cancel.
enum class MessageKind { Plain, OkCancel, YesNo, OkCancelDefaultCancel };

// Every message box and confirmation goes through one sink. The default sink shows a modal
// box; tests replace it to record what was shown and to give the answers.
// The sink returns true for OK / Yes.
using MessageSink = std::function<bool(MessageKind kind, const QString& text)>;

void setMessageSink(MessageSink sink); // an empty sink restores the default
MessageSink defaultMessageSink();

void ShowMessage(const QString& text);          // one OK button
bool ConfirmOkCancel(const QString& text);      // true only for OK
bool ConfirmYesNo(const QString& text);         // true only for Yes
// For a question whose OK stores what the user may not have meant: Enter does not say OK.
bool ConfirmOkCancelDefaultCancel(const QString& text);

// The window a message opens over: the modal window on top (the login too, before it is
// active), else the active window; null when there is none.
QWidget* messageOwner();
// The box the default sink shows, built but not shown.
std::unique_ptr<QMessageBox> makeMessageBox(MessageKind kind, const QString& text, QWidget* owner);

} // namespace ui
