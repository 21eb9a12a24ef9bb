/*
 * Opens modal dialogs through a hook kept in a function-local static. A placement keeper is
 * attached first, then the dialog is run by the test hook or by exec().
 */
#include "platform/ui/Modal.h"

#include "platform/ui/WindowPlacement.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace ui {

namespace {
ModalHook& hook() {
    static ModalHook h;
    return h;
}
} // namespace

int execModal(QDialog& dialog) {
    // Done before the hook runs, so dialogs driven by a test get the keeper too; it is attached
    // once per dialog.
    rememberPlacement(dialog);
    if (hook()) return hook()(dialog);
    return dialog.exec();
}

void setModalHook(ModalHook h) {
    hook() = std::move(h);
}

DialogButtons dialogButtons(QDialog* dialog, const QString& acceptText, const QString& closeText) {
    // The buttons are children of the dialog, but the row layout has no parent until the caller
    // adds it to a layout.
    DialogButtons b{new QHBoxLayout, new QPushButton(acceptText, dialog), new QPushButton(closeText, dialog)};
    b.accept->setDefault(true);
    b.close->setAutoDefault(false);
    // Only close is connected here; the caller decides what accept does.
    QObject::connect(b.close, &QPushButton::clicked, dialog, &QDialog::reject);
    b.row->addStretch();
    b.row->addWidget(b.accept);
    b.row->addWidget(b.close);
    return b;
}

} // namespace ui
