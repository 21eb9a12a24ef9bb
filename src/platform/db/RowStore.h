#pragma once

#include "platform/db/FieldDef.h"

#include <QByteArrayView>
#include <QHash>
#include <QVariant>
#include <QVector>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace db {

// The values of one row, as the server holds them (see RowStore::stored).
using RowImage = QVector<QVariant>;

// Qt 6 calls a variant holding an invalid date or a null string "not null"; to the
// database they are null.
bool isNullValue(const QVariant& v);

// A value as a driver returns it, converted to its field's type; null stays null.
QVariant toFieldType(const FieldDef& f, const QVariant& driverValue);

// A growable array of plain values in one block. realloc lets the C library move a large
// block by remapping its pages instead of copying them, so growing the result of a fetch
// neither copies it nor needs it twice in memory.
template <typename T> class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    ~PodArray() { std::free(m_data); }
    PodArray(const PodArray&) = delete;
    PodArray& operator=(const PodArray&) = delete;
    PodArray(PodArray&& o) noexcept : m_data(o.m_data), m_size(o.m_size), m_capacity(o.m_capacity) {
        o.m_data = nullptr;
        o.m_size = o.m_capacity = 0;
    }
    PodArray& operator=(PodArray&& o) noexcept {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_capacity, o.m_capacity);
        return *this;
    }

    qsizetype size() const { return m_size; }
    const T* data() const { return m_data; }
    T* data() { return m_data; }
    const T& operator[](qsizetype i) const { return m_data[i]; }
    T& operator[](qsizetype i) { return m_data[i]; }
    qsizetype allocatedBytes() const { return m_capacity * qsizetype(sizeof(T)); }

    void push_back(T v) {
        if (m_size == m_capacity) reserve(m_size + 1);
        m_data[m_size++] = v;
    }
    void append(const T* p, qsizetype n) {
        if (n <= 0) return;
        if (m_size + n > m_capacity) reserve(m_size + n);
        std::memcpy(m_data + m_size, p, size_t(n) * sizeof(T));
        m_size += n;
    }
    void truncate(qsizetype n) {
        if (n < m_size) m_size = n;
    }
    void insert(qsizetype at, T v) {
        push_back(v);
        std::memmove(m_data + at + 1, m_data + at, size_t(m_size - 1 - at) * sizeof(T));
        m_data[at] = v;
    }
    void remove(qsizetype at) {
        std::memmove(m_data + at, m_data + at + 1, size_t(m_size - 1 - at) * sizeof(T));
        --m_size;
    }
    void clear() {
        std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = 0;
    }
    void reserve(qsizetype need) {
        if (need <= m_capacity) return;
        qsizetype cap = m_capacity < 64 ? 64 : m_capacity * 2;
        while (cap < need)
            cap *= 2;
        void* p = std::realloc(m_data, size_t(cap) * sizeof(T));
        if (!p) throw std::bad_alloc();
        m_data = static_cast<T*>(p);
        m_capacity = cap;
    }

private:
    T* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// The rows of a dataset, column by column: each column keeps its values in a typed array
// (32- and 64-bit integers, decimals, flags, date-times as day and millisecond numbers, text
// as UTF-8 in one buffer per column with end offsets) and a null bit per value. A value
// becomes a QVariant only when it is read.
//
// Rows live in slots that are only ever appended; the rows in result order are a list of
// slot numbers, so replacing, inserting or removing a row touches that row only. A slot that
// a replace or remove leaves behind stays until the store is cleared.
//
// A value that the typed arrays cannot give back exactly (text that is not valid UTF-8,
// a number kept as text...) is kept aside whole, with the form the server holds, so that
// what is read and what a statement compares against are always the originals.
class RowStore {
public:
    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Sets the columns and empties the store. A column not kept (a field looked up from
    // another) holds only a number per row, the look-up's answer, -1 while not known.
    void reset(const FieldList& fields, const QVector<bool>& kept);
    void clear();
    // SQLite keeps date-times as text: the stored form of one is its text.
    void setDateTimesStoredAsText(bool on) { m_dateTimeText = on; }

    int count() const { return int(m_order.size()); }
    int columnCount() const { return int(m_columns.size()); }

    // The value converted to its field's type, as a control or a grid reads it.
    QVariant value(int row, int col) const;
    bool isNull(int row, int col) const;
    // The value in the form the server holds it: bound in a statement it compares equal.
    QVariant stored(int row, int col) const;
    RowImage image(int row) const;
    qint32 answerAt(int row, int col) const { return m_columns[size_t(col)].i32[m_order[row]]; }
    void setAnswerAt(int row, int col, qint32 n) { m_columns[size_t(col)].i32[m_order[row]] = n; }

    // Quick reads without a QVariant: false when the value is null, kept aside or of another kind.
    bool integerAt(int row, int col, qint64& out) const;
    bool textAt(int row, int col, QByteArrayView& out) const; // UTF-8 of a text value
    // The first row from `from` whose value of an integer column is n; -1 when none.
    int findInteger(int col, qint64 n, int from = 0) const;

    // Rows from images (values as a driver or an edit gives them).
    void append(const RowImage& values);
    void insert(int row, const RowImage& values);
    void replace(int row, const RowImage& values);
    void remove(int row);

    // Filling a new last row, value by value (a fetch). beginRow makes every value null.
    void beginRow();
    void setNull(int col);
    void setInt32(int col, qint32 v);
    void setInt64(int col, qint64 v);
    void setDouble(int col, double v);
    void setBool(int col, bool v);
    void setDateTime(int col, int year, int month, int day, int msecOfDay);
    // UTF-8 text that converts to exactly the string the server holds, or bytes of a blob
    void setBytes(int col, const char* p, qsizetype n);
    // Any value as a driver returns it; kept aside where the typed form would differ.
    void setDriverValue(int col, const QVariant& v);

    // Bytes the store holds, for measurements.
    qsizetype allocatedBytes() const;

private:
    enum class Kind : quint8 { Answer, Int32, Int64, Double, Bool, DateTime, Bytes };
    struct Column {
        FieldDef def;
        Kind kind = Kind::Answer;
        bool hasSpecial = false;
        PodArray<quint64> nulls; // a bit per slot, set when null
        PodArray<qint32> i32;    // 32-bit integers; answers of a look-up
        PodArray<qint64> i64; // 64-bit integers; date-times as day * 86400000 + msec of day
        PodArray<double> f64;
        PodArray<quint8> u8;
        PodArray<char> bytes;
        PodArray<quint32> ends; // end offset of each slot's bytes
    };
    struct Special {
        QVariant typed;
        QVariant stored;
    };

    static quint64 specialKey(quint32 slot, int col) { return (quint64(slot) << 16) | quint64(col); }
    quint32 newSlot();
    quint32 lastSlot() const { return m_slots - 1; }
    void fillSlot(const RowImage& values);
    bool nullAt(const Column& c, quint32 slot) const { return (c.nulls[slot >> 6] >> (slot & 63)) & 1u; }
    void markNull(Column& c, quint32 slot, bool null);
    void setSpecial(int col, const QVariant& typed, const QVariant& stored);
    void dropSpecial(int col);
    void setTextBytes(Column& c, const char* p, qsizetype n);
    QVariant typedValue(const Column& c, int col, quint32 slot) const;
    QString dateTimeText(qint64 packed) const;

    std::vector<Column> m_columns;
    PodArray<quint32> m_order; // slot of each row, in result order
    quint32 m_slots = 0;
    QHash<quint64, Special> m_special;
    bool m_dateTimeText = false;
};

} // namespace db
