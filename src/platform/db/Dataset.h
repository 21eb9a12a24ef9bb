#pragma once

#include "platform/db/FieldDef.h"
#include "platform/db/RowStore.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace db {

class Connection;
class Dataset;

// A light handle on one field of a dataset's current row.
class Field {
public:
    Field(Dataset* ds, int index) : m_ds(ds), m_index(index) {}
    const FieldDef& def() const;
    QString name() const { return def().name; }
    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    void setValue(const QVariant& v) const;
    void clear() const;

private:
    Dataset* m_ds;
    int m_index;
};

// A query dataset, ADO client-cursor style: open fetches the whole result, the dataset
// keeps a current row and edits it in place, writing each post back to its base table.
// Rows posted or deleted inside a transaction of the connection return to their stored
// values when it rolls back: inserted rows go, edited rows take their stored values back,
// deleted rows return, and the current row stays on its key where that row still exists.
// A row being edited or inserted keeps its unposted values; an edit of a row that the
// rollback removed becomes an insert of the same values, so nothing typed is lost and a
// post cannot write to another row.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(Connection* connection = nullptr, const QString& name = {}, QObject* parent = nullptr);
    ~Dataset() override;

    void setConnection(Connection* c) { m_connection = c; }
    Connection* connection() const { return m_connection; }
    QString name() const { return objectName(); }

    // Statement; lines are joined with a line break. Parameters keep their values when the
    // text is replaced, as long as the names stay.
    void setSql(const QString& sql);
    void setSql(const QStringList& lines) { setSql(lines.join(u'\n')); }
    QString sql() const { return m_sql; }
    QStringList paramNames() const { return m_paramNames; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    // A fixed field list: only these columns are reachable, with these types and widths.
    // Without one, the fields are the result's columns.
    void setFields(const FieldList& fields);
    const FieldList& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString& name) const;
    Field field(const QString& name);
    Field field(int index) { return Field(this, index); }

    // Table and key that posts and deletes write to.
    void setBaseTable(const QString& table, const QString& keyField);
    QString baseTable() const { return m_baseTable; }

    // Sets the calculated fields of the row being computed, through setCalcValue.
    void setOnCalcFields(std::function<void(Dataset&)> f) { m_onCalc = std::move(f); }
    // A calculated field whose value is looked up from the row's keyField: the look-up runs
    // once per distinct key when the dataset opens (and for a key a changed row brings), and
    // a read takes its answer from there, so no value is kept per row. The answers are those
    // of the open, as if computed for each fetched row.
    void setLookupField(const QString& field, const QString& keyField,
                        std::function<QVariant(const QVariant& key)> lookup);
    // Runs before every open (and refresh), e.g. to load name look-ups once per open.
    void setBeforeOpen(std::function<void(Dataset&)> f) { m_beforeOpen = std::move(f); }
    void setCalcValue(const QString& name, const QVariant& v);

    void open();
    void close();
    void refresh(); // reopen, keeping the current key when it is still there
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int recordCount() const { return m_store.count(); }
    bool isEmpty() const { return m_store.count() == 0; }
    int row() const { return m_current; } // 0-based; -1 on an empty dataset
    int recNo() const { return m_current + 1; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool locate(const QString& field, const QVariant& value);

    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    void setValue(const QString& name, const QVariant& value);
    void setValue(int index, const QVariant& value);

    void append();
    void edit();
    void post();
    void cancel();
    void deleteRow();

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Fetched value of any row, converted to its field's type (grids read through this).
    QVariant valueAt(int row, int index) const;
    // The UTF-8 of a fetched text value, without making a string (searches over many rows);
    // false when the value is null or not kept so (the row being edited, a looked-up field,
    // a value kept aside): valueAt gives it then.
    bool textAt(int row, int index, QByteArrayView& utf8) const;

signals:
    void stateChanged();
    void rowChanged();            // the current row moved or its values were replaced
    void fieldChanged(int index); // a value of the current row changed while editing
    void dataReset();             // opened, closed, refreshed or rows added/removed

private:
    friend class Field;
    friend class Connection; // ends the transaction the dataset changed rows in
    using Row = RowImage;

    // A row changed inside the connection's open transaction, as the database held it
    // before the transaction's first change to it.
    struct RowUndo {
        QVariant key;
        bool existed;   // false: inserted in the transaction
        Row before;     // the stored row; empty for an inserted one
        int position;   // its place in the result when it was changed
        int generation; // the result (open) it was changed in
    };

    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Lookup {
        QString field;
        QString keyField;
        std::function<QVariant(const QVariant&)> lookup;
        int index = -1;
        int keyIndex = -1;
        // the answers of this open, each once, and the answer of each key: numbers, text
        // as UTF-8, other values as text; a stored row keeps its answer's number
        QVector<QVariant> answers;
        QHash<qint64, int> byNumber;
        std::unordered_map<std::string, int, BytesHash, std::equal_to<>> byBytes;
        QHash<QString, int> byText;
        int forNull = -1;
    };

    void checkActive(const char* what) const;
    void checkBrowse();
    void checkEditing(const char* what) const;
    void computeRow(Row& row);
    void computeStoredRow(int row);
    // Runs the statement and appends its rows to the store; defineFields: without a fixed
    // field list, take the field list from the result's columns. Gives, per field, whether
    // the result had its column.
    QVector<bool> fetchInto(RowStore& store, const QString& sql, const QVariantList& params,
                            bool defineFields, bool compute);
    void prepareStore(RowStore& store) const;
    QVariantList boundParams() const;
    void reloadRow(Row& row, const QVariant& key);
    int keyIndex() const;
    void moved();
    void reset();
    QVariant normalized(int index, const QVariant& v) const;
    int rowOfKey(const QVariant& key) const;

    // values: of a row image (edit buffer, row being computed) or of the store
    QVariant imageValue(const Row& row, int index) const;
    QVariant storedRowValue(int row, int index) const;
    int answerFor(int lookup, const QVariant& key) const;
    int answerAt(int lookup, int row) const;
    void bindLookups();
    void lookUpRow(int row);
    void lookUpImage(const Row& row);
    void lookUpAll();

    // transaction bookkeeping: only rows this dataset wrote, each once
    void noteRowChange(const QVariant& key, const Row* before, int position);
    void transactionCommitted();
    void transactionRolledBack();
    void keepBufferAfterRollback();

    Connection* m_connection;
    QString m_sql;
    QStringList m_paramNames;
    QHash<QString, QVariant> m_params;
    FieldList m_fields;
    bool m_fixedFields = false;
    QHash<QString, int> m_fieldIndex;
    QString m_baseTable;
    QString m_keyField;
    std::function<void(Dataset&)> m_onCalc;
    std::function<void(Dataset&)> m_beforeOpen;
    mutable QVector<Lookup> m_lookups;
    QVector<int> m_lookupOf; // per field: its look-up, or -1

    RowStore m_store;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Inactive;
    Row m_buffer;            // the row being edited or inserted
    QVector<bool> m_changed; // fields assigned in the buffer
    Row* m_calcRow = nullptr;
    int m_calcStoredRow = -1; // the stored row being computed while fetching
    int m_disableCount = 0;
    bool m_pendingReset = false;
    int m_generation = 0;
    QVector<RowUndo> m_undo;
    QSet<QString> m_undoKeys;
};

} // namespace db
