#include "platform/ui/FileDialogs.h"

#include "platform/ui/Modal.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QStyle>
#include <QToolButton>

namespace ui {

namespace {

// Icons and types from the file's name: Qt's own provider asks the MIME database, which
// reads a file whose name does not tell its type (tarvo.db-wal, tarvo.db-shm).
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override {
        QStyle* style = QApplication::style();
        if (!style) return {};
        switch (type) {
        case Computer:
            return style->standardIcon(QStyle::SP_ComputerIcon);
        case Desktop:
            return style->standardIcon(QStyle::SP_DesktopIcon);
        case Trashcan:
            return style->standardIcon(QStyle::SP_TrashIcon);
        case Network:
            return style->standardIcon(QStyle::SP_DriveNetIcon);
        case Drive:
            return style->standardIcon(QStyle::SP_DriveHDIcon);
        case Folder:
            return style->standardIcon(QStyle::SP_DirIcon);
        case File:
            break;
        }
        return style->standardIcon(QStyle::SP_FileIcon);
    }

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) return icon(Drive);
        if (info.isDir()) return icon(Folder);
        const QIcon themed = QIcon::fromTheme(byName(info).iconName());
        return themed.isNull() ? icon(File) : themed;
    }

    QString type(const QFileInfo& info) const override {
        // folders and drives are told without the database
        if (info.isRoot() || info.isDir()) return QAbstractFileIconProvider::type(info);
        return byName(info).comment();
    }

private:
    QMimeType byName(const QFileInfo& info) const {
        return m_mime.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
    QMimeDatabase m_mime;
};

// The print dialog's own pieces that reach files: the output name's completer and the "..."
// button, which would open a file dialog of Qt's making.
void guardPrintToFile(QPrintDialog& dialog) {
    for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>())
        model->setIconProvider(nameOnlyIconProvider());
    auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    if (!browse || !name) return;
    QObject::disconnect(browse, SIGNAL(clicked()), nullptr, nullptr);
    QObject::connect(browse, &QToolButton::clicked, &dialog, [&dialog, name, printers] {
        const QFileInfo current(name->text());
        const std::unique_ptr<QFileDialog> files =
            newFileDialog(&dialog, QStringLiteral("Dosyaya Yazdır"),
                          current.fileName().isEmpty() ? name->text() : current.absolutePath());
        files->setAcceptMode(QFileDialog::AcceptSave);
        files->setOption(QFileDialog::DontConfirmOverwrite);
        if (!current.fileName().isEmpty()) files->selectFile(current.fileName());
        if (execModal(*files) != QDialog::Accepted || files->selectedFiles().isEmpty()) return;
        name->setText(QDir::toNativeSeparators(files->selectedFiles().first()));
        if (printers) printers->setCurrentIndex(printers->count() - 1); // the file printer comes last
    });
}

} // namespace

QAbstractFileIconProvider* nameOnlyIconProvider() {
    // holds no icons of its own, so it may outlive the application object
    static NameOnlyIconProvider provider;
    return &provider;
}

std::unique_ptr<QFileDialog> newFileDialog(QWidget* parent, const QString& caption,
                                           const QString& directory) {
    // The provider is in place before the event loop runs again: the model asks it when the
    // folder's listing arrives from its thread, not while the dialog is being made.
    auto dialog = std::make_unique<QFileDialog>(parent, caption, directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(nameOnlyIconProvider());
    return dialog;
}

std::unique_ptr<QPrintDialog> newPrintDialog(QPrinter* printer, QWidget* parent) {
    auto dialog = std::make_unique<QPrintDialog>(printer, parent);
    guardPrintToFile(*dialog);
    return dialog;
}

} // namespace ui
