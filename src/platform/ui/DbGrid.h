#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QPointer>
#include <QTableView>

namespace db {
class Dataset;
struct FieldDef;
} // namespace db

namespace ui {

// One column of a read-only grid: the field shown, its title, width in the pixels of the
// 8-point font the layouts were drawn for (designPixels; -1: as narrow as the rest allows),
// alignment (none: numbers right, the rest left), and a value of the column's kind that it
// shows whole (the widest registration number, say). A column is never narrower than its
// title nor than its sample; a date column's sample is a date and a time of day unless it
// says otherwise.
struct DbGridColumn {
    QString field;
    QString title;
    int width = -1;
    Qt::Alignment alignment = {};
    QString sample = {};
};

// The rows of a dataset as a table model. It reads every cell through valueAt, so the rows
// are never copied and a view asks only for the cells it paints.
class DbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DbGridModel(QObject* parent = nullptr);

    void setDataset(db::Dataset* dataset);
    db::Dataset* dataset() const { return m_dataset; }
    void setColumns(const QList<DbGridColumn>& columns);
    const QList<DbGridColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a cell shows for a value of the given column.
    QString displayText(int column, const QVariant& value) const;
    // The dataset's field a column shows; null when there is none.
    const db::FieldDef* fieldOf(int column) const;

private:
    void resolveFields();
    void currentRowValuesChanged();

    QPointer<db::Dataset> m_dataset;
    QList<DbGridColumn> m_columns;
    QList<int> m_fieldIndex; // per column; -1 when the dataset lacks the field
};

// A read-only grid over a dataset, whole-row selection, its current row kept in step with
// the dataset's current row both ways. The last column takes the room the others leave. A
// grid with an object name remembers the widths the user gives its columns, per window.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);

    void setDataset(db::Dataset* dataset);
    db::Dataset* dataset() const { return m_model->dataset(); }
    void setColumns(const QList<DbGridColumn>& columns);
    DbGridModel* gridModel() const { return m_model; }

    // The width a column opens with, before the user changes it: its design width in the
    // desktop font, widened to its title and its sample.
    int designedWidth(int column) const;
    // As wide as its columns: a layout that has the room shows them all.
    QSize sizeHint() const override;

signals:
    void rowDoubleClicked(int row);
    // A key the grid does not use for moving, pressed while it has the focus.
    void keyCommand(QKeyCombination key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyWidths();
    void widthChanged(int column, int width);
    QString widthsKey() const;
    void followDataset();
    void currentChangedByView(const QModelIndex& current);

    DbGridModel* m_model;
    bool m_syncing = false;
    bool m_applying = false;
    bool m_widthsLoaded = false;
    QHash<QString, int> m_userWidths; // by field
};

} // namespace ui
