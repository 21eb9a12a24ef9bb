/*
 * Shows the rows of a db::Dataset in a read-only table and keeps the table's selected row and the
 * dataset's current row in step in both directions. DbGridModel maps each configured column to a
 * dataset field index by name and reads every cell on demand through valueAt, formatting the value
 * by the field's type. DbGrid moves the dataset when the user picks a row and reselects when the
 * dataset moves, with m_syncing breaking the loop between the two. Column widths come from the
 * design width, the title and a sample text, and are replaced by widths the user drags. Those user
 * widths are stored under a key built from the window and the grid's object name and are read back
 * on the first show.
 */
#include "platform/ui/DbGrid.h"

#include "platform/db/Dataset.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/WindowPlacement.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QtMath>

namespace ui {

namespace {

// Qt's own measure of the room a title needs, sort indicator included when shown.
class GridHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
    // Makes the header's protected content measure reachable; designedWidth casts
    // horizontalHeader() to this type, which holds only because the DbGrid constructor installs a
    // GridHeader.
    int titleWidth(int section) const { return sectionSizeFromContents(section).width(); }
};

} // namespace

// ---- DbGridModel

DbGridModel::DbGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The swap sits inside one reset, so a view never pairs the old rows with the new field map.
// Connections to the previous dataset are dropped so its signals stop reaching this model.
// m_dataset is a QPointer, so a destroyed dataset reads as null.
void DbGridModel::setDataset(db::Dataset* dataset) {
    beginResetModel();
    if (m_dataset) disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (m_dataset) {
        // A data reset can change both the row count and the field layout, so the fields are
        // resolved again between begin and end.
        connect(m_dataset, &db::Dataset::dataReset, this, [this] {
            beginResetModel();
            resolveFields();
            endResetModel();
        });
        // A changed value or state only touches the current row, so only that row is repainted
        // instead of resetting the whole model.
        connect(m_dataset, &db::Dataset::fieldChanged, this, &DbGridModel::currentRowValuesChanged);
        connect(m_dataset, &db::Dataset::stateChanged, this, &DbGridModel::currentRowValuesChanged);
    }
    resolveFields();
    endResetModel();
}

void DbGridModel::setColumns(const QList<DbGridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

// Builds one index per column, in column order, and -1 where there is no dataset or the field is
// missing. For example, columns "ad","no" over fields no,ad give [1,0].
void DbGridModel::resolveFields() {
    m_fieldIndex.clear();
    for (const auto& c : m_columns)
        m_fieldIndex << (m_dataset ? m_dataset->fieldIndex(c.field) : -1);
}

void DbGridModel::currentRowValuesChanged() {
    // Without columns there is no last column to name, since index(r, -1) is invalid.
    if (!m_dataset || m_dataset->row() < 0 || m_columns.isEmpty()) return;
    const int r = m_dataset->row();
    // The current row can lie outside the rows the model reports, for example when the dataset is
    // inactive and rowCount is 0.
    if (r < rowCount()) emit dataChanged(index(r, 0), index(r, int(m_columns.size()) - 1));
}

int DbGridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no children, and an inactive dataset shows no rows.
    if (parent.isValid() || !m_dataset || !m_dataset->active()) return 0;
    return m_dataset->recordCount();
}

int DbGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString DbGridModel::displayText(int column, const QVariant& value) const {
    // The format follows the dataset's field type, not the QVariant's own type. A null value shows
    // as empty text.
    if (value.isNull() || column < 0 || column >= m_fieldIndex.size() || m_fieldIndex[column] < 0) return {};
    switch (m_dataset->fields().at(m_fieldIndex[column]).type) {
    case db::FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        // a date without a time of day shows as a date only
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case db::FieldType::Decimal:
        // Uses the default locale with two decimals; under an English locale, 1234.5 shows as
        // "1,234.50".
        return QLocale().toString(value.toDouble(), 'f', 2);
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
        return QString::number(value.toLongLong());
    // Booleans appear as a check state through CheckStateRole, and blobs have no text.
    case db::FieldType::Boolean:
    case db::FieldType::Blob:
        return {};
    case db::FieldType::Text:
        break;
    }
    return value.toString();
}

const db::FieldDef* DbGridModel::fieldOf(int column) const {
    if (!m_dataset || column < 0 || column >= m_fieldIndex.size() || m_fieldIndex[column] < 0) return nullptr;
    return &m_dataset->fields().at(m_fieldIndex[column]);
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
    // Columns past the resolved map, or with no field, yield an empty QVariant for every role.
    if (!index.isValid() || !m_dataset || index.column() >= m_fieldIndex.size()) return {};
    const int f = m_fieldIndex[index.column()];
    if (f < 0) return {};
    const db::FieldType type = m_dataset->fields().at(f).type;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.column(), m_dataset->valueAt(index.row(), f));
    case Qt::CheckStateRole:
        if (type != db::FieldType::Boolean) return {};
        // Only Boolean fields get a check box; other columns return no check state, so no box is
        // drawn.
        return m_dataset->valueAt(index.row(), f).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a = m_columns[index.column()].alignment;
        // An explicit column alignment wins; vertical centring is always added to it.
        if (a != Qt::Alignment()) return QVariant::fromValue(a | Qt::AlignVCenter);
        const bool number = type == db::FieldType::Integer || type == db::FieldType::LargeInt ||
                            type == db::FieldType::Decimal;
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

// Only horizontal display titles come from the columns; every other request goes to the base
// class.
QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- DbGrid

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), m_model(new DbGridModel(this)) {
    // The header must be installed before anything measures it, because designedWidth relies on it
    // being a GridHeader.
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setAlternatingRowColors(true);
    // fixed row heights let the view place any of many rows without measuring the others
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font height plus 6 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setTabKeyNavigation(false); // Tab and Shift+Tab leave the grid for the controls around it
    // The last section stretches, which is why widthChanged never stores its width.
    horizontalHeader()->setStretchLastSection(true);
    // The header also reports widths set by code, not only user drags; widthChanged filters those
    // out with m_applying.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { widthChanged(column, width); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentChangedByView(current); });
    // After every model reset, including a dataset's dataReset, the widths are applied again from
    // the user widths or the designs.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::applyWidths);
}

void DbGrid::setDataset(db::Dataset* dataset) {
    // The dataset still held by the model is the old one here, so only the grid's own connections
    // to it are dropped.
    if (m_model->dataset()) disconnect(m_model->dataset(), nullptr, this, nullptr);
    m_model->setDataset(dataset);
    if (dataset) connect(dataset, &db::Dataset::rowChanged, this, &DbGrid::followDataset);
    followDataset();
}

void DbGrid::setColumns(const QList<DbGridColumn>& columns) {
    m_model->setColumns(columns);
    applyWidths();
    // A reset clears the selection, so it is taken again from the dataset's current row.
    followDataset();
}

// The width is the largest of the design pixels, the title width and the sample's text width plus
// margins. For example, with a focus-frame metric of 2 the margin is 3, so a 100-pixel sample
// gives 100 + 6 + 1 = 107 when the grid lines are shown.
int DbGrid::designedWidth(int column) const {
    const auto& cols = m_model->columns();
    if (column < 0 || column >= cols.size()) return 0;
    const DbGridColumn& col = cols[column];
    // A width of zero or less means there is no design width, so the title or sample decides
    // alone.
    int w = col.width > 0 ? designPixels(col.width, font()) : 0;
    w = qMax(w, static_cast<const GridHeader*>(horizontalHeader())->titleWidth(column));
    QString sample = col.sample;
    // A date-time column without its own sample is sized for a date with a time of day.
    if (const db::FieldDef* f = m_model->fieldOf(column);
        sample.isEmpty() && f && f->type == db::FieldType::DateTime)
        sample = QStringLiteral("00.00.0000 00:00:00");
    if (!sample.isEmpty()) {
        // a cell's text keeps a margin on each side, and the grid line takes a pixel
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        const int text = qCeil(QFontMetricsF(font()).horizontalAdvance(sample)); // as the cell lays it out
        w = qMax(w, text + 2 * margin + (showGrid() ? 1 : 0));
    }
    return w;
}

QSize DbGrid::sizeHint() const {
    const int n = m_model->columnCount();
    // Room is reserved for the frame on both sides and for a vertical scroll bar, whether or not
    // one is shown.
    int w = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    if (!verticalHeader()->isHidden()) w += verticalHeader()->sizeHint().width();
    // the last column as designed, not as stretched into the room it was given
    for (int c = 0; c < n; ++c)
        w += c == n - 1 ? designedWidth(c) : columnWidth(c);
    return {w, QTableView::sizeHint().height()};
}

// A user width stored for the column's field wins over the designed width. m_applying stops the
// resulting sectionResized calls from being stored as user choices.
void DbGrid::applyWidths() {
    const auto& cols = m_model->columns();
    m_applying = true;
    for (int c = 0; c < cols.size(); ++c) {
        const int w = m_userWidths.value(cols[c].field, designedWidth(c));
        if (columnWidth(c) != w) setColumnWidth(c, w);
    }
    m_applying = false;
}

// A grid without an object name has no key, so the widths the user gives it last only while the
// grid exists. Otherwise each field's width sits under this prefix plus "/" and the field name.
QString DbGrid::widthsKey() const {
    if (objectName().isEmpty()) return {};
    return QStringLiteral("Kolonlar/%1/%2").arg(windowKey(*window()), objectName());
}

void DbGrid::widthChanged(int column, int width) {
    const auto& cols = m_model->columns();
    // the last column only takes what the others leave
    if (m_applying || column < 0 || column >= cols.size() - 1) return;
    m_userWidths.insert(cols[column].field, width);
    const QString key = widthsKey();
    if (!key.isEmpty()) remember(key + u'/' + cols[column].field, width);
}

void DbGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    // The widths are loaded once, on the first show only.
    if (m_widthsLoaded) return;
    // the window is known only now: widths are remembered per window
    m_widthsLoaded = true;
    const QString key = widthsKey();
    if (key.isEmpty()) return;
    for (const DbGridColumn& c : m_model->columns()) {
        const QVariant w = rememberedValue(key + u'/' + c.field);
        // Only positive stored widths are taken; missing or nonpositive values leave the designed
        // width in place.
        if (w.isValid() && w.toInt() > 0) m_userWidths.insert(c.field, w.toInt());
    }
    if (!m_userWidths.isEmpty()) applyWidths();
}

void DbGrid::followDataset() {
    const db::Dataset* ds = dataset();
    // With no active dataset the row counts as -1, which clears the selection below.
    const int row = ds && ds->active() ? ds->row() : -1;
    if (row < 0 || row >= m_model->rowCount()) {
        // m_syncing keeps the selection change from being sent back to the dataset as a move.
        m_syncing = true;
        selectionModel()->clear();
        m_syncing = false;
        return;
    }
    // If the grid is already on the row, nothing is reselected and the view does not scroll.
    if (currentIndex().row() == row && selectionModel()->isRowSelected(row, {})) return;
    // The current column is kept when moving between rows, falling back to 0 when there is none.
    const int col = qMax(0, currentIndex().column());
    m_syncing = true;
    selectionModel()->setCurrentIndex(m_model->index(row, col),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
    scrollTo(m_model->index(row, col));
}

void DbGrid::currentChangedByView(const QModelIndex& current) {
    db::Dataset* ds = dataset();
    // A row equal to the dataset's row means the change came from followDataset or is already
    // done.
    if (m_syncing || !ds || !ds->active() || !current.isValid() || current.row() == ds->row()) return;
    // moving may post a pending edit, which can fail; the grid then stays on the dataset's row
    runCommand([&] { ds->moveTo(current.row()); });
    // after the view has finished its own selection of the refused row
    if (ds->row() != current.row())
        QMetaObject::invokeMethod(this, &DbGrid::followDataset, Qt::QueuedConnection);
}

// A tooltip appears only when a cell's text is wider than the cell minus 6 pixels, that is, when
// the text is cut off. The tooltip event is consumed either way.
bool DbGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = visualRect(index);
    if (index.isValid() && viewport()->fontMetrics().horizontalAdvance(text) > cell.width() - 6)
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    else
        QToolTip::hideText();
    return true;
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Enter, plain or on the keypad, opens the row only when something listens for it. Otherwise
    // the key goes on, for example to the default button of the window around the grid.
    if (enter && isSignalConnected(QMetaMethod::fromSignal(&DbGrid::rowOpened))) {
        if (currentIndex().isValid()) emit rowOpened(currentIndex().row());
        return; // the row's window, not the default button of the window around the grid
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift: // a modifier alone commands nothing
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        break;
    default:
        // Any key outside the moving keys and bare modifiers is reported, and it is still passed
        // to the view afterwards.
        emit keyCommand(event->keyCombination());
    }
    QTableView::keyPressEvent(event);
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class runs first, so the clicked row is already current, and the dataset has moved
    // to it, before the signals go out.
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        emit rowDoubleClicked(index.row());
        emit rowOpened(index.row());
    }
}

} // namespace ui
