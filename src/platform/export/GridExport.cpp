/*
 * Turns a grid's rows into a table source and runs the export command around it. The action that
 * addExportCommand adds calls exportGrid, which asks for a path and type in a save dialog and
 * builds a GridSource from the grid's visible columns in their on-screen order. It then hands that
 * source to exportTableTo, which wraps writeTable with a wait cursor and, for long lists, a
 * cancellable window-modal progress bar, and reports the outcome in a message. The folder and
 * format last chosen are kept in function-local statics for the rest of the run and preselected on
 * the next export.
 */
#include "platform/export/GridExport.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <memory>

namespace exporter {

// ---- GridSource

GridSource::GridSource(const ui::DbGridModel& model, QList<int> order)
    : m_model(model), m_order(std::move(order)) {
    // An empty order means every model column in model order; a three-column model gives 0, 1, 2.
    if (m_order.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c)
            m_order << c;
    // Each written column finds its dataset field by the grid column's field name; with no dataset
    // or no such field it keeps -1 and type Text, so value() is empty while text() still takes
    // what the model shows.
    const db::Dataset* ds = model.dataset();
    for (int c : m_order) {
        const ui::DbGridColumn& gc = model.columns().at(c);
        const int f = ds ? ds->fieldIndex(gc.field) : -1;
        CellType type = CellType::Text;
        bool boolean = false;
        if (f >= 0) {
            switch (ds->fields().at(f).type) {
            case db::FieldType::Integer:
            case db::FieldType::LargeInt:
                type = CellType::Integer;
                break;
            case db::FieldType::Decimal:
                type = CellType::Decimal;
                break;
            case db::FieldType::DateTime:
                type = CellType::DateTime;
                break;
            // A boolean keeps the Text type but is flagged, so value() and text() write it as a
            // word.
            case db::FieldType::Boolean:
                boolean = true;
                break;
            case db::FieldType::Text:
            case db::FieldType::Blob:
                break;
            }
        }
        // m_field, m_boolean and m_columns run in parallel and are indexed by written column, not
        // by model column.
        m_field << f;
        m_boolean << boolean;
        m_columns << Column{model.headerData(c, Qt::Horizontal).toString(), type};
    }
}

// logicalIndex maps each on-screen position to its model column and hidden sections are skipped;
// if model column 2 was dragged to the front and column 1 hidden, the order is 2, 0.
QList<int> GridSource::shownOrder(const QTableView& view) {
    QList<int> order;
    const QHeaderView* h = view.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c)) order << c;
    }
    return order;
}

int GridSource::rowCount() const {
    return m_model.rowCount();
}

QVariant GridSource::value(int row, int column) const {
    // A column index out of range gives -1, so its value is null.
    const int f = m_field.value(column, -1);
    const db::Dataset* ds = m_model.dataset();
    if (f < 0 || !ds) return {};
    const QVariant v = ds->valueAt(row, f);
    // A null stays null for every type, so the writers leave the cell empty.
    if (v.isNull()) return {};
    if (m_boolean[column]) return v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    switch (m_columns[column].type) {
    case CellType::Integer:
        return v.toLongLong();
    case CellType::Decimal:
        return v.toDouble();
    case CellType::DateTime:
        return v.toDateTime();
    case CellType::Text:
        break;
    }
    // Blob fields give no value; any other text-typed field is written as its string.
    if (ds->fields().at(f).type == db::FieldType::Blob) return {};
    return v.toString();
}

QString GridSource::text(int row, int column) const {
    // Booleans take the same word as value(); the other columns take the model's display data for
    // the model column behind the written one, so the file shows what the grid draws.
    if (m_boolean.value(column)) return value(row, column).toString();
    return m_model.data(m_model.index(row, m_order.value(column, -1))).toString();
}

// ---- the command

namespace {

constexpr int kProgressRows = 2000; // shorter lists are written before a bar would show

// Empty until the first accepted dialog; until then exportGrid starts in the Documents folder.
QString& lastFolder() {
    static QString folder;
    return folder;
}

Format& lastFormat() {
    static Format f = Format::Xlsx;
    return f;
}

// The order of these entries is the order of the dialog's filters, and their texts map the chosen
// filter back to a format.
const QList<QPair<Format, QString>>& fileTypes() {
    static const QList<QPair<Format, QString>> types = {
        {Format::Xlsx, QStringLiteral("Excel çalışma kitabı (*.xlsx)")},
        {Format::Csv, QStringLiteral("CSV, noktalı virgülle ayrılmış (*.csv)")},
        {Format::Pdf, QStringLiteral("PDF belgesi (*.pdf)")},
    };
    return types;
}

// Characters that file names cannot hold become spaces and the runs of blanks are collapsed, so
// "Satış: Ocak/Şubat" becomes "Satış Ocak Şubat"; an empty result gives "Liste".
QString defaultName(const QString& title) {
    QString n = title;
    n.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral(" "));
    n = n.simplified();
    return n.isEmpty() ? QStringLiteral("Liste") : n;
}

} // namespace

bool exportTableTo(const TableSource& table, Format format, const QString& path, const Heading& heading,
                   QWidget* parent) {
    const int rows = table.rowCount();
    std::unique_ptr<QProgressDialog> bar;
    if (rows >= kProgressRows) {
        // The range 0 to 1000 shows progress in thousandths whatever the row count.
        bar = std::make_unique<QProgressDialog>(
            QStringLiteral("%1 dışa aktarılıyor…").arg(QFileInfo(path).fileName()), QStringLiteral("İptal"),
            0, 1000, parent);
        bar->setWindowTitle(QStringLiteral("Dışa Aktar"));
        bar->setWindowModality(Qt::WindowModal);
        bar->setMinimumDuration(0);
        // The bar stays open until it is reset after writing, instead of closing when its value
        // reaches 1000.
        bar->setAutoClose(false);
        bar->setValue(0);
    }
    Progress progress;
    if (bar)
        progress = [&bar](int done, int total) {
            bar->setValue(total > 0 ? int(qint64(done) * 1000 / total) : 1000);
            return !bar->wasCanceled();
        };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome o = writeTable(format, path, table, heading, progress);
    // The cursor is restored and the bar destroyed before any message is shown.
    QApplication::restoreOverrideCursor();
    bar.reset();
    switch (o.status) {
    case Outcome::Status::Written:
        ui::ShowMessage(QStringLiteral("BİLGİ: %1 satır dışa aktarıldı: %2")
                            .arg(rows)
                            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        return true;
    case Outcome::Status::Cancelled:
        ui::ShowMessage(QStringLiteral("BİLGİ: Dışa aktarma durduruldu; dosya yazılmadı."));
        return false;
    case Outcome::Status::Failed:
        break;
    }
    // Only a failure reaches this point, and the writer's reason is appended to the message.
    ui::ShowMessage(QStringLiteral("HATA: Liste dışa aktarılamadı. ") + o.error);
    return false;
}

bool exportGrid(ui::DbGrid& grid, const Heading& heading) {
    const QString folder = lastFolder().isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : lastFolder();
    const std::unique_ptr<QFileDialog> dialog =
        ui::newFileDialog(grid.window(), QStringLiteral("Dışa Aktar"), folder);
    QFileDialog& dlg = *dialog;
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    QString chosen;
    for (const auto& [f, text] : fileTypes()) {
        filters << text;
        if (f == lastFormat()) chosen = text;
    }
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(chosen);
    // A name typed without a suffix gets the last format's suffix.
    dlg.setDefaultSuffix(suffixOf(lastFormat()));
    dlg.selectFile(defaultName(heading.title) + u'.' + suffixOf(lastFormat()));
    if (ui::execModal(dlg) != QDialog::Accepted) return false;
    QString path = dlg.selectedFiles().value(0);
    if (path.isEmpty()) return false;

    // The name's suffix wins over the selected filter, so "liste.csv" is written as CSV even with
    // the XLSX filter chosen; an unknown suffix keeps the name and adds the filter's suffix, so
    // "rapor.txt" becomes "rapor.txt.xlsx".
    std::optional<Format> format = formatOfPath(path);
    if (!format) {
        // no known type in the name: the one chosen in the dialog
        format = Format::Xlsx;
        for (const auto& [f, text] : fileTypes())
            if (text == dlg.selectedNameFilter()) format = f;
        path += u'.' + suffixOf(*format);
    }
    // Folder and format are remembered as soon as the dialog is accepted, so they are kept even
    // when writing fails.
    lastFolder() = QFileInfo(path).absolutePath();
    lastFormat() = *format;

    const GridSource source(*grid.gridModel(), GridSource::shownOrder(grid));
    return exportTableTo(source, *format, path, heading, grid.window());
}

// The action is parented to the grid, and WidgetWithChildrenShortcut limits Ctrl+E to when focus
// is in the grid or one of its children. The heading is requested at each trigger, and an empty
// provider gives a default Heading.
QAction* addExportCommand(ui::DbGrid* grid, QMenu* popup, HeadingProvider heading) {
    auto* a = new QAction(QStringLiteral("Dışa Aktar…"), grid);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(a, &QAction::triggered, grid,
                     [grid, heading] { exportGrid(*grid, heading ? heading() : Heading{}); });
    // Adding the action to the grid is what makes the shortcut work; the pop-up menu shares the
    // same action.
    grid->addAction(a);
    if (popup) popup->addAction(a);
    return a;
}

} // namespace exporter
