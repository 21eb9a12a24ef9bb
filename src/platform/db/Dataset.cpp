/*
 * Holds the rows a statement reads, walks them as a current row, and writes a base table's rows
 * back through the Connection. setSql and setParam prepare the statement; open runs it through
 * fetchInto, either on SQLite's own cursor or on a QSqlQuery, into a RowStore, then fills the
 * look-up fields' answers. edit and append copy a row into m_buffer; setValue normalizes values
 * there; post writes them with INSERT or a checked UPDATE and rereads the row. Each write made
 * inside the connection's transaction leaves an undo entry, so a rollback can restore the stored
 * rows. While controls are disabled, signals are held back and sent as one reset.
 */
#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Decimal.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlText.h"

#include "platform/db/SqliteCursor.h"

#include <QSqlField>
#include <QSqlRecord>
#include <cmath>

namespace db {

namespace {

// Maps the driver's description of a column to a field type; any value type not listed, strings
// included, becomes Text.
FieldType typeOfColumn(const QSqlField& f) {
    // ODBC gives SQL Server's bit as a number; its SQL type (SQL_BIT) says what it is
    const int odbcBit = -7;
    // Tested before the switch because ODBC reports a bit column's value as a number; a column of
    // that SQL type whose values come as QString falls through to the switch.
    if (f.typeID() == odbcBit && f.metaType().id() != QMetaType::QString) return FieldType::Boolean;
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Decimal;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::Text;
    }
}

// Every conversion of a value to its field's type in this file goes through here.
QVariant convert(const FieldDef& f, const QVariant& raw) {
    return toFieldType(f, raw);
}

} // namespace

// ---- Field

const FieldDef& Field::def() const {
    return m_ds->m_fields.at(m_index);
}
// A Field is only the dataset and an index, so reads go through Dataset::value and see the edit
// buffer or the row under calculation.
QVariant Field::value() const {
    return m_ds->value(m_index);
}
bool Field::isNull() const {
    return value().isNull();
}
QString Field::asString() const {
    const QVariant v = value();
    // Date-times are shown day first; every other type uses QVariant's own text.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    return v.toString();
}
int Field::asInteger() const {
    return value().toInt();
}
qint64 Field::asLargeInt() const {
    return value().toLongLong();
}
double Field::asFloat() const {
    return value().toDouble();
}
bool Field::asBoolean() const {
    return value().toBool();
}
QDateTime Field::asDateTime() const {
    // Converting through an unnamed DateTime definition turns whatever the field holds into a
    // QDateTime by the same rules stored fields use.
    return convert(FieldDef::dateTime(QString()), value()).toDateTime();
}
QByteArray Field::asBytes() const {
    return value().toByteArray();
}
void Field::setValue(const QVariant& v) const {
    // Goes through the dataset, so the edit-state check, the read-only check and normalization
    // apply.
    m_ds->setValue(m_index, v);
}
void Field::clear() const {
    m_ds->setValue(m_index, QVariant());
}

// ---- Dataset

Dataset::Dataset(Connection* connection, const QString& name, QObject* parent)
    : QObject(parent), m_connection(connection) {
    // The object name starts every error message this dataset throws.
    setObjectName(name);
}

Dataset::~Dataset() = default;

void Dataset::setSql(const QString& sql) {
    // The rows of an open dataset belong to the old statement, so it is closed first.
    if (active())
        close();
    m_sql = sql;
    // The names in the order the SQL uses them; boundParams binds values in this order.
    m_paramNames = parseParameters(sql).params;
}

void Dataset::setParam(const QString& name, const QVariant& value) {
    // Names match without regard to case; a name the SQL lacks throws, with the SQL attached to
    // the error.
    bool known = false;
    for (const auto& n : m_paramNames)
        known = known || n.compare(name, Qt::CaseInsensitive) == 0;
    if (!known)
        throw DbError(QStringLiteral("%1: parametre bulunamadı: %2").arg(objectName(), name), m_sql);
    // Kept upper-cased, so param and boundParams find it however it is spelled.
    m_params.insert(name.toUpper(), value);
}

QVariant Dataset::param(const QString& name) const {
    return m_params.value(name.toUpper());
}

QVariantList Dataset::boundParams() const {
    QVariantList out;
    // A parameter never set binds an invalid QVariant, that is, null.
    for (const auto& n : m_paramNames)
        out << m_params.value(n.toUpper());
    return out;
}

void Dataset::setFields(const FieldList& fields) {
    if (active())
        close();
    m_fields = fields;
    // With a fixed list, fetchInto does not redefine the fields from the driver and close keeps
    // them.
    m_fixedFields = true;
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields[i].name.toUpper(), i);
}

int Dataset::fieldIndex(const QString& name) const {
    // names are kept in upper case and nearly always asked for that way
    const auto it = m_fieldIndex.constFind(name);
    if (it != m_fieldIndex.constEnd())
        return *it;
    return m_fieldIndex.value(name.toUpper(), -1);
}

Field Dataset::field(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("%1: alan bulunamadı: %2").arg(objectName(), name));
    return Field(this, i);
}

void Dataset::setBaseTable(const QString& table, const QString& keyField) {
    m_baseTable = table;
    m_keyField = keyField;
}

int Dataset::keyIndex() const {
    return fieldIndex(m_keyField);
}

RowChange Dataset::rowChange(ChangeKind kind, const QVariant& key, const Row* before, const Row* after) const {
    // Only non-calculated columns are recorded; before is left empty for an insert and after for a
    // delete, and each value is converted through its field.
    RowChange c{m_baseTable, m_keyField, key, kind, {}, {}, {}};
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef& f = m_fields[i];
        if (f.calculated) continue;
        c.columns << f.name;
        if (before) c.before << convert(f, before->at(i));
        if (after) c.after << convert(f, after->at(i));
    }
    return c;
}

void Dataset::setLookupField(const QString& field, const QString& keyField,
                             std::function<QVariant(const QVariant& key)> lookup) {
    // Look-ups are bound to field indexes when the dataset opens, so an open dataset is closed.
    if (active()) close();
    // A second call for the same field (case aside) replaces its key field and function instead of
    // adding another look-up.
    for (auto& l : m_lookups)
        if (l.field.compare(field, Qt::CaseInsensitive) == 0) {
            l.keyField = keyField;
            l.lookup = std::move(lookup);
            return;
        }
    Lookup l;
    l.field = field;
    l.keyField = keyField;
    l.lookup = std::move(lookup);
    m_lookups.append(std::move(l));
}

// Finds the fields of the look-ups in the field list of this open and forgets the answers
// of the last one.
void Dataset::bindLookups() {
    // Maps a field index to the look-up that fills it; -1 for a plain field.
    m_lookupOf = QVector<int>(m_fields.size(), -1);
    for (int i = 0; i < m_lookups.size(); ++i) {
        Lookup& l = m_lookups[i];
        l.index = fieldIndex(l.field);
        l.keyIndex = fieldIndex(l.keyField);
        if (l.index < 0 || l.keyIndex < 0)
            throw DbError(QStringLiteral("%1: alan bulunamadı: %2")
                              .arg(objectName(), l.index < 0 ? l.field : l.keyField));
        // Only a calculated field can hold a look-up's answers.
        if (!m_fields[l.index].calculated)
            throw DbError(QStringLiteral("%1: %2 hesaplanan bir alan değil").arg(objectName(), l.field));
        m_lookupOf[l.index] = i;
    }
    // Runs after every look-up has its index, so a key field that is itself a look-up field is
    // caught; this keeps imageValue's recursion to one level.
    for (auto& l : m_lookups) {
        if (m_lookupOf[l.keyIndex] >= 0)
            throw DbError(QStringLiteral("%1: %2 alanı başka bir hesaplanan alandan bulunamaz")
                              .arg(objectName(), l.field));
        // The look-up functions may answer differently after a new open, so their cached answers
        // are dropped.
        l.answers.clear();
        l.byNumber.clear();
        l.byBytes.clear();
        l.byText.clear();
        l.forNull = -1;
    }
}

// Returns an index into l.answers and calls the look-up function once per distinct key. Example:
// integer key 5 asked first appends the answer at 0 and maps 5 to 0; asking for 5 again returns 0
// without calling the function.
int Dataset::answerFor(int index, const QVariant& key) const {
    Lookup& l = m_lookups[index];
    const FieldDef& f = m_fields[l.index];
    const auto answer = [&] {
        l.answers.append(convert(f, l.lookup(key)));
        return int(l.answers.size()) - 1;
    };
    // Every null key shares one slot, computed once with a null QVariant.
    if (isNullValue(key)) {
        if (l.forNull < 0) {
            l.answers.append(convert(f, l.lookup(QVariant())));
            l.forNull = int(l.answers.size()) - 1;
        }
        return l.forNull;
    }
    const FieldType keyType = m_fields[l.keyIndex].type;
    // Boolean keys share the numeric cache: true is 1, false is 0.
    if (keyType == FieldType::Integer || keyType == FieldType::LargeInt || keyType == FieldType::Boolean) {
        const qint64 n = key.toLongLong();
        const auto it = l.byNumber.constFind(n);
        if (it != l.byNumber.constEnd()) return *it;
        const int a = answer();
        l.byNumber.insert(n, a);
        return a;
    }
    const QString text = key.toString();
    // Text keys are cached by their UTF-8 bytes so that answerAt can use the store's raw text
    // without building a QString; text that is not valid UTF-16 goes to the text cache instead.
    if (keyType == FieldType::Text && text.isValidUtf16()) {
        // the same entry as the stored row's UTF-8 finds
        const QByteArray utf8 = text.toUtf8();
        const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
        const auto it = l.byBytes.find(bytes);
        if (it != l.byBytes.end()) return it->second;
        const int a = answer();
        l.byBytes.emplace(std::string(bytes), a);
        return a;
    }
    // Keys of any other type (dates, decimals, blobs) are cached by their text form.
    const auto it = l.byText.constFind(text);
    if (it != l.byText.constEnd()) return *it;
    const int a = answer();
    l.byText.insert(text, a);
    return a;
}

// The answer of a stored row: the number it keeps, else found by its key as stored.
int Dataset::answerAt(int index, int row) const {
    // Tries, in order, the answer number kept with the row, the cache by the stored integer or
    // UTF-8 bytes, and only then answerFor with the key's full value, which may call the look-up
    // function.
    const Lookup& l = m_lookups[index];
    const int kept = m_store.answerAt(row, l.index);
    if (kept >= 0) return kept;
    qint64 n;
    QByteArrayView b;
    if (m_store.integerAt(row, l.keyIndex, n)) {
        const auto it = l.byNumber.constFind(n);
        if (it != l.byNumber.constEnd()) return *it;
    } else if (m_store.textAt(row, l.keyIndex, b)) {
        const auto it = l.byBytes.find(std::string_view(b.data(), size_t(b.size())));
        if (it != l.byBytes.end()) return it->second;
    }
    return answerFor(index, m_store.value(row, l.keyIndex));
}

void Dataset::lookUpRow(int row) {
    // Keeps the answer number with the row so later reads of it skip the caches.
    for (int i = 0; i < m_lookups.size(); ++i)
        m_store.setAnswerAt(row, m_lookups[i].index, answerAt(i, row));
}

void Dataset::lookUpImage(const Row& row) {
    // Only fills the caches for the row image; imageValue reads the answers from them.
    for (int i = 0; i < m_lookups.size(); ++i)
        answerFor(i, imageValue(row, m_lookups[i].keyIndex));
}

void Dataset::lookUpAll() {
    for (int r = 0; r < m_store.count(); ++r)
        lookUpRow(r);
}

void Dataset::setCalcValue(const QString& name, const QVariant& v) {
    // Only while OnCalc runs: computeRow or computeStoredRow sets one of these.
    if (!m_calcRow && m_calcStoredRow < 0)
        throw DbError(QStringLiteral("%1: hesaplanan alan yalnızca hesaplama sırasında yazılabilir: %2")
                          .arg(objectName(), name));
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("%1: alan bulunamadı: %2").arg(objectName(), name));
    // a calculation that wrote a data field would change the row behind the user's back
    if (!m_fields[i].calculated)
        throw DbError(QStringLiteral("%1: %2 hesaplanan bir alan değil").arg(objectName(), name));
    // A look-up field gets its value from the look-up function, so the calculation may not write
    // it.
    if (i < m_lookupOf.size() && m_lookupOf[i] >= 0)
        throw DbError(QStringLiteral("%1: %2 alanı okunurken bulunur, yazılamaz").arg(objectName(), name));
    if (m_calcRow)
        (*m_calcRow)[i] = v;
    else
        m_store.setDriverValue(i, v); // the row being fetched is the store's last
}

// Look-ups run first so OnCalc can read look-up fields. The previous row pointer is restored on
// return and on a throw, so value() never keeps pointing at a row that is gone.
void Dataset::computeRow(Row& row) {
    if (!m_lookups.isEmpty()) lookUpImage(row);
    if (!m_onCalc)
        return;
    Row* saved = m_calcRow;
    m_calcRow = &row;
    try {
        m_onCalc(*this);
    } catch (...) {
        m_calcRow = saved;
        throw;
    }
    m_calcRow = saved;
}

// Clears m_calcRow so that value() reads the stored row; both are restored on return or on a
// throw.
void Dataset::computeStoredRow(int row) {
    Row* savedRow = m_calcRow;
    const int saved = m_calcStoredRow;
    m_calcRow = nullptr;
    m_calcStoredRow = row;
    try {
        m_onCalc(*this);
    } catch (...) {
        m_calcRow = savedRow;
        m_calcStoredRow = saved;
        throw;
    }
    m_calcRow = savedRow;
    m_calcStoredRow = saved;
}

void Dataset::prepareStore(RowStore& store) const {
    // Look-up fields are marked as not kept as values: their values come from the answers.
    QVector<bool> kept(m_fields.size(), true);
    for (const auto& l : m_lookups)
        if (l.index >= 0 && l.index < kept.size()) kept[l.index] = false;
    store.reset(m_fields, kept);
    // The store is told whether the backend is SQLite, where date-times are kept as text.
    store.setDateTimesStoredAsText(m_connection->backend() == Backend::Sqlite);
}

QVector<bool> Dataset::fetchInto(RowStore& store, const QString& sql, const QVariantList& params,
                                 bool defineFields, bool compute) {
    if (!m_connection)
        throw DbError(QStringLiteral("%1: bağlantı yok").arg(objectName()), sql);
    // reloadRow passes false here and calls computeRow on the finished row itself.
    const bool calc = compute && m_onCalc;
    // a field reads the first column of its name (case aside)
    const auto mapColumns = [&](const QStringList& columns, QVector<bool>& mapped) {
        QVector<ColumnRead> reads;
        for (int col = 0; col < columns.size(); ++col) {
            const int i = m_fieldIndex.value(columns[col].toUpper(), -1);
            if (i < 0 || m_fields[i].calculated || mapped[i]) continue;
            reads.append({i, col, m_fields[i].type});
            mapped[i] = true;
        }
        return reads;
    };

    // Without a fixed field list the fields take the types the driver would give the columns.
    const auto defineFrom = [&](const QList<QSqlField>& columns) {
        m_fields.clear();
        m_fieldIndex.clear();
        for (int c = 0; c < columns.size(); ++c) {
            FieldDef f;
            f.name = columns[c].name();
            f.type = typeOfColumn(columns[c]);
            // Width 0: normalized checks no length for these fields.
            f.width = 0;
            m_fields << f;
            m_fieldIndex.insert(f.name.toUpper(), c);
        }
    };

    // Non-null only on Qt's SQLite driver; any other driver takes the QSqlQuery path below.
    if (std::unique_ptr<SqliteCursor> cursor = m_connection->runOnSqlite(sql, params)) {
        const QStringList columns = cursor->columnNames();
        bool row = cursor->next(); // the driver types expressions by the first row's values
        if (defineFields && !m_fixedFields) {
            // Types are taken from the first row when there is one.
            const QList<QMetaType> types = cursor->driverColumnTypes(row);
            QList<QSqlField> fields;
            for (int c = 0; c < columns.size(); ++c)
                fields << QSqlField(columns[c], c < types.size() ? types[c] : QMetaType());
            defineFrom(fields);
        }
        // Binding must come after the fields are defined and before prepareStore, which reads the
        // look-ups' indexes; reloadRow keeps the indexes bound at open.
        if (defineFields) bindLookups();
        prepareStore(store);
        QVector<bool> mapped(m_fields.size(), false);
        const QVector<ColumnRead> reads = mapColumns(columns, mapped);
        // The first row was already fetched above, so the loop reads it before asking for the
        // next.
        for (; row; row = cursor->next()) {
            cursor->readRow(store, reads);
            // readRow appended the row, so the store's last row is the one computed.
            if (calc) computeStoredRow(store.count() - 1);
        }
        return mapped;
    }

    QSqlQuery q = m_connection->run(sql, params, true);
    const QSqlRecord rec = q.record();
    if (defineFields && !m_fixedFields) {
        QList<QSqlField> fields;
        for (int c = 0; c < rec.count(); ++c)
            fields << rec.field(c);
        defineFrom(fields);
    }
    if (defineFields) bindLookups();
    prepareStore(store);
    QVector<bool> mapped(m_fields.size(), false);
    QStringList columns;
    for (int c = 0; c < rec.count(); ++c)
        columns << rec.fieldName(c);
    const QVector<ColumnRead> reads = mapColumns(columns, mapped);
    while (q.next()) {
        // Starts a new last row; setDriverValue fills it.
        store.beginRow();
        for (const ColumnRead& r : reads)
            store.setDriverValue(r.field, q.value(r.column));
        if (calc) computeStoredRow(store.count() - 1);
    }
    // a fetch that broke off is an error, not a shorter result
    if (q.lastError().isValid()) throw m_connection->serverError(q.lastError(), q.lastQuery());
    return mapped;
}

void Dataset::open() {
    if (active())
        close();
    // The hook runs before the statement, so it can still set parameters.
    if (m_beforeOpen) m_beforeOpen(*this);
    try {
        fetchInto(m_store, m_sql, boundParams(), true, true);
        lookUpAll();
    } catch (...) {
        // On a failure the dataset stays inactive with an empty store and the error goes on.
        m_store.clear();
        throw;
    }
    // A new generation: undo entries of earlier opens are no longer put back as rows by a
    // rollback.
    ++m_generation;
    m_state = State::Browse;
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    reset();
}

void Dataset::close() {
    if (m_state == State::Inactive)
        return;
    m_store.clear();
    m_buffer.clear();
    m_changed.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_state = State::Inactive;
    // Fields taken from the driver are dropped so that the next open defines them from its own
    // columns.
    if (!m_fixedFields) {
        m_fields.clear();
        m_fieldIndex.clear();
    }
    reset();
}

void Dataset::refresh() {
    // A pending edit is posted before the rows are read again.
    checkActive("refresh");
    checkBrowse();
    const int k = keyIndex();
    const QVariant key = (k >= 0 && m_current >= 0) ? m_store.value(m_current, k) : QVariant();
    const int oldRow = m_current;
    open();
    // Returns to the row of the same key; if it is gone, to the old position clamped to the last
    // row. Example: on row 7, with 5 rows after the reopen, the current row becomes 4.
    if (!key.isNull() && !locate(m_keyField, key) && !isEmpty()) moveTo(qMin(oldRow, recordCount() - 1));
}

void Dataset::reset() {
    // While controls are disabled the signals are held back; enableControls sends one full reset.
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    emit dataReset();
    emit stateChanged();
    emit rowChanged();
}

void Dataset::moved() {
    // A move while disabled is also held back and later sent as a full reset.
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    emit rowChanged();
}

void Dataset::disableControls() {
    ++m_disableCount;
}

void Dataset::enableControls() {
    // Only the last of nested disable/enable pairs resets, and only if something happened
    // meanwhile.
    if (m_disableCount > 0 && --m_disableCount == 0 && m_pendingReset) {
        m_pendingReset = false;
        reset();
    }
}

void Dataset::checkActive(const char* what) const {
    if (!active())
        throw DbError(QStringLiteral("%1: veri kümesi kapalı (%2)").arg(objectName(), QLatin1String(what)));
}

void Dataset::checkBrowse() {
    // Moving off a row under edit posts it first; a post that throws leaves the move undone.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void Dataset::checkEditing(const char* what) const {
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("%1: veri kümesi düzenleme durumunda değil (%2)")
                          .arg(objectName(), QLatin1String(what)));
}

void Dataset::first() {
    checkActive("first");
    checkBrowse();
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    moved();
}

void Dataset::last() {
    checkActive("last");
    checkBrowse();
    // On an empty dataset this is -1, with both flags set.
    m_current = recordCount() - 1;
    m_eof = true;
    m_bof = isEmpty();
    moved();
}

// As in Delphi: a move leaves both flags clear unless it hit the edge it went for, so
// bof and eof are only both set on an empty dataset.
void Dataset::next() {
    checkActive("next");
    checkBrowse();
    // At eof, next does nothing. Past the last row it sets eof and the current row stays. Example:
    // 3 rows, current 2: next sets eof and leaves current at 2.
    if (m_eof) return;
    m_bof = false;
    if (m_current + 1 < recordCount()) {
        ++m_current;
        moved();
    } else {
        m_eof = true;
    }
}

void Dataset::prior() {
    checkActive("prior");
    checkBrowse();
    if (m_bof) return;
    m_eof = false;
    if (m_current > 0) {
        --m_current;
        moved();
    } else {
        m_bof = true;
    }
}

void Dataset::moveTo(int row) {
    checkActive("moveTo");
    checkBrowse();
    // A row out of range is ignored and the flags stay as they were.
    if (row < 0 || row >= recordCount()) return;
    m_current = row;
    m_bof = m_eof = false;
    moved();
}

bool Dataset::locate(const QString& name, const QVariant& v) {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("%1: alan bulunamadı: %2").arg(objectName(), name));
    // First match in row order, compared as QVariants with the value as read (look-up answers
    // included); moveTo posts a pending edit.
    for (int r = 0; r < recordCount(); ++r)
        if (storedRowValue(r, i) == v) {
            moveTo(r);
            return true;
        }
    return false;
}

QVariant Dataset::imageValue(const Row& row, int index) const {
    // A look-up field is answered from the image's own key, so editing the key changes the look-up
    // value at once.
    if (index < m_lookupOf.size() && m_lookupOf[index] >= 0) {
        const int l = m_lookupOf[index];
        const int a = answerFor(l, imageValue(row, m_lookups[l].keyIndex));
        return m_lookups[l].answers[a];
    }
    return convert(m_fields[index], row.at(index));
}

QVariant Dataset::storedRowValue(int row, int index) const {
    if (index < m_lookupOf.size() && m_lookupOf[index] >= 0) {
        const int l = m_lookupOf[index];
        return m_lookups[l].answers[answerAt(l, row)];
    }
    return m_store.value(row, index);
}

QVariant Dataset::value(int index) const {
    if (index < 0 || index >= m_fields.size())
        throw DbError(QStringLiteral("%1: alan numarası geçersiz: %2").arg(objectName()).arg(index));
    // Precedence: row under calculation, stored row under calculation, edit buffer, current stored
    // row; with none of these, null.
    if (m_calcRow) return imageValue(*m_calcRow, index);
    if (m_calcStoredRow >= 0) return storedRowValue(m_calcStoredRow, index);
    if (m_state == State::Edit || m_state == State::Insert) return imageValue(m_buffer, index);
    if (m_current >= 0 && m_current < recordCount()) return storedRowValue(m_current, index);
    return {};
}

QVariant Dataset::value(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("%1: alan bulunamadı: %2").arg(objectName(), name));
    return value(i);
}

QVariant Dataset::valueAt(int row, int index) const {
    if (row < 0 || row >= recordCount() || index < 0 || index >= m_fields.size()) return {};
    // The row under edit reads from the buffer; a row being inserted is not in the store, so it is
    // not reached here.
    if (row == m_current && m_state == State::Edit) return imageValue(m_buffer, index);
    return storedRowValue(row, index);
}

// Gives the store's raw UTF-8 bytes without a QVariant; false for the row under edit and for
// look-up fields, whose values are not stored as text, and for values that are not text.
bool Dataset::textAt(int row, int index, QByteArrayView& utf8) const {
    if (row < 0 || row >= recordCount() || index < 0 || index >= m_fields.size()) return false;
    if ((row == m_current && m_state == State::Edit) || (index < m_lookupOf.size() && m_lookupOf[index] >= 0))
        return false;
    return m_store.textAt(row, index, utf8);
}

// Turns an entered value into its field's type or throws. Examples: "  " into an Integer field
// gives null, "12" gives 12, 3000000000 throws, and 12 characters into a Text field of width 10
// throw.
QVariant Dataset::normalized(int index, const QVariant& v) const {
    const FieldDef& f = m_fields[index];
    if (isNullValue(v)) return {};
    // a cleared edit gives blank text: for any other type of field that means null
    if (f.type != FieldType::Text && v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return {};
    switch (f.type) {
    case FieldType::Text: {
        // A date-time put into a text field is written in ISO form.
        const QString s = v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate) : v.toString();
        if (f.width > 0 && s.size() > f.width)
            throw DbError(QStringLiteral("%1 alanı en fazla %2 karakter alabilir; girilen metin %3 karakter.")
                              .arg(f.name)
                              .arg(f.width)
                              .arg(s.size()));
        return s;
    }
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw DbError(QStringLiteral("%1 alanı için geçersiz tam sayı: %2").arg(f.name, v.toString()));
        return int(n);
    }
    case FieldType::LargeInt: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("%1 alanı için geçersiz tam sayı: %2").arg(f.name, v.toString()));
        return n;
    }
    case FieldType::Decimal:
        return decimalValue(f, v); // numeric(18,2)
    case FieldType::Boolean:
        // Any value is taken by QVariant's own boolean conversion.
        return v.toBool();
    case FieldType::DateTime: {
        const QVariant dt = convert(f, v);
        if (dt.isNull())
            throw DbError(QStringLiteral("%1 alanı için geçersiz tarih: %2").arg(f.name, v.toString()));
        return dt;
    }
    case FieldType::Blob:
        return v.toByteArray();
    }
    return v;
}

void Dataset::setValue(const QString& name, const QVariant& v) {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("%1: alan bulunamadı: %2").arg(objectName(), name));
    setValue(i, v);
}

void Dataset::setValue(int index, const QVariant& v) {
    checkEditing("setValue");
    if (index < 0 || index >= m_fields.size())
        throw DbError(QStringLiteral("%1: alan numarası geçersiz: %2").arg(objectName()).arg(index));
    const FieldDef& f = m_fields[index];
    if (f.readOnly || f.calculated)
        throw DbError(QStringLiteral("%1 alanı değiştirilemez.").arg(f.name));
    // Marked changed so that post writes it; calculated and look-up fields are then recomputed on
    // the buffer.
    m_buffer[index] = normalized(index, v);
    m_changed[index] = true;
    computeRow(m_buffer);
    if (m_disableCount > 0)
        m_pendingReset = true;
    else
        emit fieldChanged(index);
}

void Dataset::append() {
    checkActive("append");
    checkBrowse();
    // A buffer of nulls with nothing marked changed, so the INSERT names only the fields set. The
    // row joins the store only when posted.
    m_buffer = Row(m_fields.size());
    m_changed = QVector<bool>(m_fields.size(), false);
    m_state = State::Insert;
    computeRow(m_buffer);
    reset();
}

void Dataset::edit() {
    checkActive("edit");
    // Calling edit while already editing or inserting does nothing.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_current < 0)
        throw DbError(QStringLiteral("%1: düzenlenecek kayıt yok").arg(objectName()));
    m_buffer = m_store.image(m_current);
    m_changed = QVector<bool>(m_fields.size(), false);
    m_state = State::Edit;
    if (m_disableCount > 0)
        m_pendingReset = true;
    else
        emit stateChanged();
}

void Dataset::cancel() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // The stored row was never touched, so dropping the buffer is all a cancel needs.
    m_buffer.clear();
    m_changed.clear();
    m_state = State::Browse;
    reset();
}

// Reads the row of the key again into `row`: defaults, values the server set, the stored
// forms of what was written.
void Dataset::reloadRow(Row& row, const QVariant& key) {
    // Fields are not redefined and OnCalc does not run during the fetch; when the key finds no
    // row, the image is left as it was.
    RowStore fresh;
    const QVector<bool> mapped =
        fetchInto(fresh,
                  QStringLiteral("SELECT * FROM ") + m_baseTable + QStringLiteral(" WHERE ") + m_keyField +
                      QStringLiteral(" = :KEY"),
                  {key}, false, false);
    if (fresh.count() > 0) {
        Row r = fresh.image(0);
        // columns that the table lacks keep what the row had
        for (int i = 0; i < r.size(); ++i)
            if (!m_fields[i].calculated && !mapped[i]) r[i] = row[i];
        computeRow(r);
        row = r;
    }
}

void Dataset::post() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Needs a base table and a key field present in the field list.
    if (m_baseTable.isEmpty() || keyIndex() < 0)
        throw DbError(QStringLiteral("%1: yazılacak tablo tanımlı değil").arg(objectName()));
    const int k = keyIndex();
    if (m_state == State::Insert) {
        QStringList cols, marks;
        QVariantList values;
        for (int i = 0; i < m_fields.size(); ++i) {
            const FieldDef& f = m_fields[i];
            // Unchanged, calculated and identity fields are left out so that the server's defaults
            // and numbering apply.
            if (!m_changed[i] || f.calculated || f.identity)
                continue;
            cols << f.name;
            // The field's index makes each name unique: field 3 binds as :P3.
            marks << QStringLiteral(":P%1").arg(i);
            values << m_buffer[i];
        }
        // A row with no field set is inserted with the table's defaults.
        const QString sql = cols.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_baseTable)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_baseTable, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // When the write reports itself recorded, the change is handed to it once the row has been
        // read again.
        RecordedWrite write(*m_connection, m_baseTable);
        m_connection->execute(sql, values);
        QVariant key = m_buffer[k];
        if (!m_changed[k]) { // the server numbered the row
            key = m_connection->lastInsertedKey();
        }
        if (key.isNull())
            throw DbError(QStringLiteral("%1: yeni kaydın numarası okunamadı").arg(m_baseTable), sql);
        m_buffer[k] = key;
        // Reread so the stored row has the server's defaults and stored forms.
        reloadRow(m_buffer, key);
        if (write.recorded()) write.done(rowChange(ChangeKind::Insert, key, nullptr, &m_buffer));
        // No before image marks a row that did not exist; a rollback removes it again. It is noted
        // at the end, where it is appended.
        noteRowChange(m_buffer[k], nullptr, recordCount());
        m_store.append(m_buffer);
        m_current = recordCount() - 1;
        lookUpRow(m_current);
    } else if (m_changed.contains(true)) {
        QStringList sets, where;
        QVariantList values, criteria;
        const Row original = m_store.image(m_current);
        for (int i = 0; i < m_fields.size(); ++i) {
            const FieldDef& f = m_fields[i];
            if (!m_changed[i] || f.calculated || f.identity)
                continue;
            // Example: NAME (field 2, read as "A") and NOTE (field 4, read as null) changed gives
            // UPDATE T SET NAME = :S2, NOTE = :S4 WHERE ID = :KEY AND NAME = :W2 AND NOTE IS NULL.
            sets << QStringLiteral("%1 = :S%2").arg(f.name).arg(i);
            values << m_buffer[i];
            // only while the stored values are still the ones read
            if (f.type == FieldType::Blob)
                continue;
            if (original[i].isNull()) {
                where << QStringLiteral("%1 IS NULL").arg(f.name);
            } else {
                where << QStringLiteral("%1 = :W%2").arg(f.name).arg(i);
                criteria << original[i];
            }
        }
        if (!sets.isEmpty()) {
            const QVariant key = original[k];
            QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :KEY")
                              .arg(m_baseTable, sets.join(QStringLiteral(", ")), m_keyField);
            for (const auto& w : where)
                sql += QStringLiteral(" AND ") + w;
            RecordedWrite write(*m_connection, m_baseTable);
            // Parameters bind by position, so the values follow the text's order: the SET values,
            // the key, then the compared originals.
            const int affected = m_connection->execute(sql, values + QVariantList{key} + criteria);
            // Nothing was written; the throw comes before any state change, so the dataset stays
            // in Edit with the user's values.
            if (affected == 0)
                throw DbError(QStringLiteral("Kayıt, okunduktan sonra başka bir kullanıcı tarafından değiştirilmiş "
                                             "ya da silinmiş. Değişiklik kaydedilmedi; kaydı yeniden okuyup tekrar "
                                             "deneyiniz. (%1, %2 = %3)")
                                  .arg(m_baseTable, m_keyField, key.toString()),
                              sql);
            noteRowChange(key, &original, m_current);
            reloadRow(m_buffer, key);
            if (write.recorded()) write.done(rowChange(ChangeKind::Update, key, &original, &m_buffer));
        }
        // Even with nothing to write (only calculated or identity fields marked) the stored row
        // takes the buffer.
        m_store.replace(m_current, m_buffer);
        lookUpRow(m_current);
    }
    m_bof = m_eof = false;
    m_buffer.clear();
    m_changed.clear();
    m_state = State::Browse;
    reset();
}

void Dataset::deleteRow() {
    checkActive("delete");
    // A row not yet posted only needs its buffer dropped.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Edits to the row are dropped and the stored row is deleted.
    if (m_state == State::Edit)
        cancel();
    if (m_current < 0)
        throw DbError(QStringLiteral("%1: silinecek kayıt yok").arg(objectName()));
    if (m_baseTable.isEmpty() || keyIndex() < 0)
        throw DbError(QStringLiteral("%1: silinecek tablo tanımlı değil").arg(objectName()));
    const Row before = m_store.image(m_current);
    const QVariant key = before[keyIndex()];
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = :KEY").arg(m_baseTable, m_keyField);
    RecordedWrite write(*m_connection, m_baseTable);
    // No row deleted means it is gone already; nothing in the store changes.
    if (m_connection->execute(sql, {key}) == 0)
        throw DbError(QStringLiteral("Kayıt bulunamadı; başka bir kullanıcı tarafından silinmiş olabilir. (%1, %2 = %3)")
                          .arg(m_baseTable, m_keyField, key.toString()),
                      sql);
    if (write.recorded()) write.done(rowChange(ChangeKind::Delete, key, &before, nullptr));
    noteRowChange(key, &before, m_current);
    m_store.remove(m_current);
    // After removing the last row the current row moves up; bof is set at the first row or when
    // empty.
    if (m_current >= recordCount()) m_current = recordCount() - 1;
    m_bof = m_current <= 0;
    m_eof = isEmpty();
    reset();
}

// ---- rollback

int Dataset::rowOfKey(const QVariant& key) const {
    // The key is converted to the key field's type; integer keys use the store's integer search,
    // others a scan in row order.
    const int k = keyIndex();
    if (k < 0 || key.isNull())
        return -1;
    const QVariant wanted = convert(m_fields[k], key);
    const FieldType type = m_fields[k].type;
    if (!wanted.isNull() && (type == FieldType::Integer || type == FieldType::LargeInt))
        return m_store.findInteger(k, wanted.toLongLong());
    for (int r = 0; r < recordCount(); ++r)
        if (m_store.value(r, k) == wanted) return r;
    return -1;
}

void Dataset::noteRowChange(const QVariant& key, const Row* before, int position) {
    // Outside a transaction there is nothing to undo.
    if (!m_connection || !m_connection->inTransaction())
        return;
    const QString id = key.toString();
    if (m_undoKeys.contains(id)) return; // the first change holds what the database has
    // The first entry of the transaction enlists the dataset so that it learns how the transaction
    // ended.
    if (m_undo.isEmpty()) m_connection->enlist(this);
    m_undoKeys.insert(id);
    m_undo.append({key, before != nullptr, before ? *before : Row(), position, m_generation});
}

void Dataset::transactionCommitted() {
    m_undo.clear();
    m_undoKeys.clear();
}

void Dataset::transactionRolledBack() {
    // The undo list is taken first so that it is cleared even when the method returns early; an
    // inactive dataset just forgets it.
    const QVector<RowUndo> undo = std::move(m_undo);
    m_undo.clear();
    m_undoKeys.clear();
    if (!active() || undo.isEmpty())
        return;
    const int k = keyIndex();
    const bool onRow = m_current >= 0 && m_current < recordCount();
    // Remembers the user's row by key so it can be found again after rows move.
    const QVariant currentKey = m_state == State::Edit ? m_buffer[k]
                                : onRow                ? m_store.stored(m_current, k)
                                                       : QVariant();
    // latest change first, so that deleted rows find their old places again
    for (auto it = undo.crbegin(); it != undo.crend(); ++it) {
        const int at = rowOfKey(it->key);
        // A row that was inserted is removed; a row that still exists gets its before image; a
        // deleted row goes back at its old position, clamped to the row count, only if it was read
        // in this same open. Example: rows A, B, C, delete B at 1 then A at 0; in reverse, A
        // returns to 0 and B to 1.
        if (!it->existed) {
            if (at >= 0) m_store.remove(at);
        } else if (at >= 0) {
            m_store.replace(at, it->before);
            lookUpRow(at);
        } else if (it->generation == m_generation) {
            const int to = qMin(it->position, recordCount());
            m_store.insert(to, it->before);
            lookUpRow(to);
        }
    }
    // Back to the user's row by key; else a current row past the end, or none while rows exist,
    // goes to the last row.
    const int at = rowOfKey(currentKey);
    if (at >= 0)
        m_current = at;
    else if (m_current >= recordCount() || (m_current < 0 && !isEmpty()))
        m_current = recordCount() - 1;
    // Both flags end up set only when the dataset is empty, clear otherwise.
    m_bof = m_eof = isEmpty();
    if (m_state == State::Edit) keepBufferAfterRollback();
    reset();
}

// The row being edited may have lost values that were posted and rolled back, or the whole
// row: the buffer stays as the user sees it and a later post writes all of it.
void Dataset::keepBufferAfterRollback() {
    // If the row is gone, it becomes an insert: identity values are cleared and every non-null
    // field is marked to be written. Otherwise, each field differing from the restored row is
    // marked. Example: "B" posted over "A" and rolled back leaves "B" in the buffer, marked
    // changed.
    const int k = keyIndex();
    const int at = rowOfKey(m_buffer[k]);
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef& f = m_fields[i];
        if (f.calculated)
            continue;
        if (at < 0) {
            if (f.identity) m_buffer[i] = QVariant();
            m_changed[i] = !f.identity && !isNullValue(m_buffer[i]);
        } else if (convert(f, m_buffer[i]) != m_store.value(at, i)) {
            m_changed[i] = true;
        }
    }
    if (at < 0) {
        m_state = State::Insert;
        computeRow(m_buffer);
    }
}

} // namespace db
