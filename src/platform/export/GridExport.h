#pragma once

#include "platform/export/TableExport.h"

#include <QList>
#include <functional>

class QAction;
class QMenu;
class QTableView;
class QWidget;

namespace ui {
class DbGrid;
class DbGridModel;
} // namespace ui

namespace exporter {

// A grid's rows as the grid shows them: its columns in the given order, typed by their
// fields, with the texts the grid draws.
class GridSource : public TableSource {
public:
    // order: the model's columns to write, left to right; empty for all in model order.
    explicit GridSource(const ui::DbGridModel& model, QList<int> order = {});
    // The columns a view shows, in the order it shows them.
    static QList<int> shownOrder(const QTableView& view);

    QList<Column> columns() const override { return m_columns; }
    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QString text(int row, int column) const override;

private:
    const ui::DbGridModel& m_model;
    QList<int> m_order;
    QList<int> m_field; // dataset field per written column; -1 when it has none
    QList<Column> m_columns;
    QList<bool> m_boolean;
};

// What an export prints above the list; asked for when the export runs, so that it tells
// the filters the rows were fetched with.
using HeadingProvider = std::function<Heading()>;

// "Dışa Aktar…" in the grid's pop-up menu (when one is given) and Ctrl+E while the grid
// has the focus, both running exportGrid.
QAction* addExportCommand(ui::DbGrid* grid, QMenu* popup, HeadingProvider heading);

// Asks for the file (its type chooses CSV, XLSX or PDF) and writes the grid's rows and
// shown columns in their order. True when a file was written.
bool exportGrid(ui::DbGrid& grid, const Heading& heading);

// Writes the table with a progress bar for a long list, then says what became of it:
// where it was written, or why it could not be. True when a file was written.
bool exportTableTo(const TableSource& table, Format format, const QString& path, const Heading& heading,
                   QWidget* parent);

} // namespace exporter
