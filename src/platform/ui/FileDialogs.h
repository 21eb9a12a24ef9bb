#pragma once

#include <QString>
#include <memory>

class QAbstractFileIconProvider;
class QFileDialog;
class QPrintDialog;
class QPrinter;
class QWidget;

namespace ui {

// Every file dialog of the program is made here. A dialog that shows the database's folder
// must not open the database's files: a descriptor closed on them drops every POSIX lock that
// SQLite holds on them in this process, and another process then takes itself for the only
// one and checkpoints or deletes the write-ahead log under this one.
//
// So the dialogs are Qt's own (a platform dialog running in the process looks into files to
// tell their type) and tell icons and types from the names alone.

// The icon and type provider of those dialogs: folder or file icon, the type by the name's
// extension; never reads a file.
QAbstractFileIconProvider* nameOnlyIconProvider();

// A file dialog showing `directory` (a folder). The caller sets its mode, filters and file.
std::unique_ptr<QFileDialog> newFileDialog(QWidget* parent, const QString& caption,
                                           const QString& directory = {});

// The print dialog; its "print to file" name completes and browses under the same rules.
std::unique_ptr<QPrintDialog> newPrintDialog(QPrinter* printer, QWidget* parent);

} // namespace ui
