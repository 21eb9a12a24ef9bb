/*
 * Converts values as a driver returns them into field-typed values, and keeps a dataset's rows
 * column by column in RowStore. reset gives each field a Column and picks its storage kind.
 * newSlot appends a null slot to every column, and every setter writes into that newest slot, so
 * beginRow, insert or replace must run before the setters. A read maps the row through m_order to
 * a slot, then checks m_special when the column has entries there, then the null bit, then the
 * typed array. setDriverValue checks each value: when the typed form would not bind as the
 * original does, it keeps both forms in m_special.
 */
#include "platform/db/RowStore.h"

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"

#include <QDateTime>
#include <limits>

namespace db {

namespace {

// Date-times pack as Julian day * kMsecPerDay + msec of day; for example, day 2451545 at 12:00
// packs as 2451545 * 86400000 + 43200000.
constexpr qint64 kMsecPerDay = 86400000;

// Types whose toLongLong gives the exact value. Bool counts, so true matches a stored 1.
bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// a double holds every integer up to this exactly
constexpr qint64 kExactInDouble = Q_INT64_C(1) << 53;

} // namespace

// The QString case keeps an empty string apart from a null one: "" is not null here.
bool isNullValue(const QVariant& v) {
    if (v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QString:
        return v.toString().isNull();
    default:
        return false;
    }
}

// Text that does not convert takes the QVariant converter's default, such as 0 for "abc" in an
// Integer field.
QVariant toFieldType(const FieldDef& f, const QVariant& raw) {
    if (isNullValue(raw)) return {};
    switch (f.type) {
    case FieldType::Integer:
        return raw.toInt();
    case FieldType::LargeInt:
        return raw.toLongLong();
    case FieldType::Decimal:
        return raw.toDouble();
    case FieldType::Boolean:
        // Text booleans are trimmed first. Empty text, "0" and "false" in any case are false; any
        // other text, such as "no" or "2", is true.
        if (raw.typeId() == QMetaType::QString) {
            const QString s = raw.toString().trimmed();
            return !(s.isEmpty() || s == u'0' ||
                     s.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0);
        }
        return raw.toBool();
    case FieldType::DateTime:
        if (raw.typeId() == QMetaType::QDateTime) return raw;
        // A bare date becomes midnight of that day.
        if (raw.typeId() == QMetaType::QDate) return QDateTime(raw.toDate(), QTime(0, 0));
        if (raw.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTimeText(raw.toString());
            // Text that parses as no date-time becomes null, not an invalid date-time.
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        return raw.toDateTime();
    case FieldType::Blob:
        return raw.toByteArray();
    case FieldType::Text:
        return raw.toString();
    }
    // Reached for a type the switch does not name; the raw value passes through unchanged.
    return raw;
}

// ---- layout

void RowStore::reset(const FieldList& fields, const QVector<bool>& kept) {
    // Clearing before the resize destroys the old Columns and frees their arrays, so every Column
    // starts from defaults.
    m_columns.clear();
    m_columns.resize(size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        Column& c = m_columns[i];
        c.def = fields[i];
        // When kept is shorter than fields, the fields past its end count as kept.
        if (i < kept.size() && !kept[i]) {
            c.kind = Kind::Answer;
            continue;
        }
        switch (c.def.type) {
        case FieldType::Integer:
            c.kind = Kind::Int32;
            break;
        case FieldType::LargeInt:
            c.kind = Kind::Int64;
            break;
        case FieldType::Decimal:
            c.kind = Kind::Double;
            break;
        case FieldType::Boolean:
            c.kind = Kind::Bool;
            break;
        case FieldType::DateTime:
            c.kind = Kind::DateTime;
            break;
        // Text and Blob share byte storage. typedValue and textAt tell them apart by def.type.
        case FieldType::Text:
        case FieldType::Blob:
            c.kind = Kind::Bytes;
            break;
        }
    }
    // Also resets the slot count and row order, so no slot laid out for the old columns survives.
    clear();
}

// Frees every array but keeps the layout and kinds that reset chose.
void RowStore::clear() {
    for (Column& c : m_columns) {
        c.hasSpecial = false;
        c.nulls.clear();
        c.i32.clear();
        c.i64.clear();
        c.f64.clear();
        c.u8.clear();
        c.bytes.clear();
        c.ends.clear();
    }
    m_order.clear();
    m_slots = 0;
    m_special.clear();
}

qsizetype RowStore::allocatedBytes() const {
    qsizetype n = m_order.allocatedBytes();
    for (const Column& c : m_columns)
        n += c.nulls.allocatedBytes() + c.i32.allocatedBytes() + c.i64.allocatedBytes() +
             c.f64.allocatedBytes() + c.u8.allocatedBytes() + c.bytes.allocatedBytes() +
             c.ends.allocatedBytes();
    // Kept-aside entries are not measured; each one counts as its struct size plus a fixed 32
    // bytes.
    return n + m_special.size() * qsizetype(sizeof(Special) + 32);
}

// ---- reading

QVariant RowStore::typedValue(const Column& c, int col, quint32 slot) const {
    // A kept-aside value wins over the arrays. dropSpecial never clears hasSpecial, so the flag
    // means only that entries may exist; its purpose is to let other columns skip the hash
    // look-up.
    if (c.hasSpecial) {
        const auto it = m_special.constFind(specialKey(slot, col));
        if (it != m_special.constEnd()) return it->typed;
    }
    // Answer columns read as null here; their numbers come through answerAt.
    if (c.kind == Kind::Answer || nullAt(c, slot)) return {};
    switch (c.kind) {
    case Kind::Int32:
        return c.i32[slot];
    case Kind::Int64:
        return qlonglong(c.i64[slot]);
    case Kind::Double:
        return c.f64[slot];
    case Kind::Bool:
        return c.u8[slot] != 0;
    case Kind::DateTime: {
        // For example, 2451545 * 86400000 + 43200000 splits into Julian day 2451545 and 43200000
        // ms, which is 12:00.
        const qint64 packed = c.i64[slot];
        const QDateTime dt(QDate::fromJulianDay(packed / kMsecPerDay),
                           QTime::fromMSecsSinceStartOfDay(int(packed % kMsecPerDay)));
        // a wall-clock time the local zone skips is no time at all
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case Kind::Bytes: {
        // A slot's bytes run from the previous slot's end offset to its own. With ends 3, 3, 8,
        // slot 1 is empty and slot 2 is bytes 3 to 8.
        const quint32 start = slot == 0 ? 0 : c.ends[slot - 1];
        const qsizetype n = qsizetype(c.ends[slot] - start);
        if (c.def.type == FieldType::Blob)
            return n == 0 ? QByteArray() : QByteArray(c.bytes.data() + start, n);
        // Empty text comes back as an empty, non-null string, so it stays apart from null, which
        // the null bit carries.
        return n == 0 ? QStringLiteral("") : QString::fromUtf8(c.bytes.data() + start, n);
    }
    case Kind::Answer:
        break;
    }
    return {};
}

QVariant RowStore::value(int row, int col) const {
    // The row goes through m_order to its slot; row and col are not range-checked.
    return typedValue(m_columns[col], col, m_order[row]);
}

// Same order as typedValue. A kept-aside value decides by its typed form, so date-time text that
// did not parse reads as null.
bool RowStore::isNull(int row, int col) const {
    const Column& c = m_columns[col];
    const quint32 slot = m_order[row];
    if (c.hasSpecial) {
        const auto it = m_special.constFind(specialKey(slot, col));
        if (it != m_special.constEnd()) return it->typed.isNull();
    }
    return c.kind == Kind::Answer || nullAt(c, slot);
}

QString RowStore::dateTimeText(qint64 packed) const {
    // as sqliteDateTimeText writes it
    const QDate d = QDate::fromJulianDay(packed / kMsecPerDay);
    const int ms = int(packed % kMsecPerDay);
    // Hours, minutes and seconds come from the msec of day; milliseconds are appended only when
    // nonzero, so 13:05:07.250 ends in ".250" and 13:05:07.000 ends at ":07".
    QString s = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), ms / 3600000,
                                  ms / 60000 % 60, ms / 1000 % 60);
    if (ms % 1000 != 0) s += QString::asprintf(".%03d", ms % 1000);
    return s;
}

QVariant RowStore::stored(int row, int col) const {
    const Column& c = m_columns[col];
    const quint32 slot = m_order[row];
    if (c.hasSpecial) {
        const auto it = m_special.constFind(specialKey(slot, col));
        // A kept-aside value gives back the driver's original here.
        if (it != m_special.constEnd()) return it->stored;
    }
    // The null check keeps a null date-time null instead of turning a zero pack into text.
    if (c.kind == Kind::DateTime && m_dateTimeText && !nullAt(c, slot)) return dateTimeText(c.i64[slot]);
    return typedValue(c, col, slot);
}

RowImage RowStore::image(int row) const {
    RowImage r(m_columns.size());
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i].kind != Kind::Answer) r[i] = stored(row, i);
    return r;
}

bool RowStore::integerAt(int row, int col, qint64& out) const {
    const Column& c = m_columns[col];
    const quint32 slot = m_order[row];
    // Refusing kept-aside values means the caller never gets a number that differs from what value
    // or stored returns.
    if ((c.kind != Kind::Int32 && c.kind != Kind::Int64) || nullAt(c, slot) ||
        (c.hasSpecial && m_special.contains(specialKey(slot, col))))
        return false;
    out = c.kind == Kind::Int32 ? qint64(c.i32[slot]) : c.i64[slot];
    return true;
}

bool RowStore::textAt(int row, int col, QByteArrayView& out) const {
    const Column& c = m_columns[col];
    const quint32 slot = m_order[row];
    if (c.kind != Kind::Bytes || c.def.type != FieldType::Text || nullAt(c, slot) ||
        (c.hasSpecial && m_special.contains(specialKey(slot, col))))
        return false;
    const quint32 start = slot == 0 ? 0 : c.ends[slot - 1];
    // The view points into the column's buffer. A later append can realloc that buffer, so the
    // view holds only until the next write.
    out = QByteArrayView(c.bytes.data() + start, qsizetype(c.ends[slot] - start));
    return true;
}

int RowStore::findInteger(int col, qint64 n, int from) const {
    const Column& c = m_columns[col];
    // When a column has kept-aside values or is not an integer column, each value is compared as a
    // QVariant. Only integral variants match, so a Decimal 5.0 never matches n = 5.
    if (c.hasSpecial || (c.kind != Kind::Int32 && c.kind != Kind::Int64)) {
        for (int r = qMax(from, 0); r < count(); ++r) {
            const QVariant v = value(r, col);
            if (!v.isNull() && isIntegral(v) && v.toLongLong() == n) return r;
        }
        return -1;
    }
    // Fast path: reads the arrays directly and skips null slots.
    for (int r = qMax(from, 0); r < count(); ++r) {
        const quint32 slot = m_order[r];
        if (nullAt(c, slot)) continue;
        if ((c.kind == Kind::Int32 ? qint64(c.i32[slot]) : c.i64[slot]) == n) return r;
    }
    return -1;
}

// ---- writing

quint32 RowStore::newSlot() {
    // Slot numbers are quint32, so one store holds at most 2^32 - 1 slots, counting the ones left
    // behind by replace and remove.
    if (m_slots == std::numeric_limits<quint32>::max())
        throw DbError(QStringLiteral("Sonuç kümesi çok büyük."));
    const quint32 s = m_slots++;
    for (Column& c : m_columns) {
        if (c.kind == Kind::Answer) {
            // Every new answer starts at -1, not known.
            c.i32.push_back(-1);
            continue;
        }
        // Each multiple of 64 starts a new word of null bits. Slot 64 pushes word 1 and sets its
        // bit 0; every new slot starts null.
        if ((s & 63) == 0) c.nulls.push_back(0);
        c.nulls[s >> 6] |= quint64(1) << (s & 63);
        switch (c.kind) {
        case Kind::Int32:
            c.i32.push_back(0);
            break;
        case Kind::Int64:
        case Kind::DateTime:
            c.i64.push_back(0);
            break;
        case Kind::Double:
            c.f64.push_back(0);
            break;
        case Kind::Bool:
            c.u8.push_back(0);
            break;
        case Kind::Bytes:
            // A new Bytes slot is empty: its end offset is the current buffer size.
            c.ends.push_back(quint32(c.bytes.size()));
            break;
        case Kind::Answer:
            break;
        }
    }
    return s;
}

void RowStore::beginRow() {
    // Only beginRow puts the slot in the row order before filling it. insert and replace fill
    // first, so a throw there leaves the row list as it was.
    m_order.push_back(newSlot());
}

void RowStore::fillSlot(const RowImage& values) {
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i].kind != Kind::Answer) setDriverValue(i, i < values.size() ? values[i] : QVariant());
}

void RowStore::append(const RowImage& values) {
    beginRow();
    fillSlot(values);
}

void RowStore::insert(int row, const RowImage& values) {
    const quint32 s = newSlot();
    fillSlot(values);
    // Rows from `row` onward move down by one.
    m_order.insert(row, s);
}

void RowStore::replace(int row, const RowImage& values) {
    const quint32 s = newSlot();
    fillSlot(values);
    // The old slot keeps its values in the arrays until clear; only the mapping changes.
    m_order[row] = s;
}

void RowStore::remove(int row) {
    // Only the mapping goes; the slot's storage stays until clear.
    m_order.remove(row);
}

void RowStore::markNull(Column& c, quint32 slot, bool null) {
    // slot >> 6 picks the word and slot & 63 the bit: slot 70 is word 1, bit 6.
    const quint64 bit = quint64(1) << (slot & 63);
    if (null)
        c.nulls[slot >> 6] |= bit;
    else
        c.nulls[slot >> 6] &= ~bit;
}

void RowStore::dropSpecial(int col) {
    // Setters write the newest slot, so writing a value drops any original that was kept aside for
    // it.
    if (m_columns[col].hasSpecial) m_special.remove(specialKey(lastSlot(), col));
}

void RowStore::setSpecial(int col, const QVariant& typed, const QVariant& stored) {
    m_columns[col].hasSpecial = true;
    // Keyed by the newest slot, the row being filled.
    m_special.insert(specialKey(lastSlot(), col), {typed, stored});
}

void RowStore::setNull(int col) {
    Column& c = m_columns[col];
    dropSpecial(col);
    const quint32 s = lastSlot();
    markNull(c, s, true);
    // Emptying the bytes keeps this slot's range empty, so the next slot's start offset stays
    // right.
    if (c.kind == Kind::Bytes) setTextBytes(c, nullptr, 0);
}

void RowStore::setInt32(int col, qint32 v) {
    Column& c = m_columns[col];
    dropSpecial(col);
    c.i32[lastSlot()] = v;
    markNull(c, lastSlot(), false);
}

void RowStore::setInt64(int col, qint64 v) {
    Column& c = m_columns[col];
    dropSpecial(col);
    c.i64[lastSlot()] = v;
    markNull(c, lastSlot(), false);
}

void RowStore::setDouble(int col, double v) {
    Column& c = m_columns[col];
    dropSpecial(col);
    c.f64[lastSlot()] = v;
    markNull(c, lastSlot(), false);
}

void RowStore::setBool(int col, bool v) {
    Column& c = m_columns[col];
    dropSpecial(col);
    c.u8[lastSlot()] = v ? 1 : 0;
    markNull(c, lastSlot(), false);
}

void RowStore::setDateTime(int col, int year, int month, int day, int msecOfDay) {
    // Packs like setDriverValue does, but without its year 1 to 9999 or validity checks.
    setInt64(col, QDate(year, month, day).toJulianDay() * kMsecPerDay + msecOfDay);
}

void RowStore::setTextBytes(Column& c, const char* p, qsizetype n) {
    const quint32 s = lastSlot();
    const quint32 start = s == 0 ? 0 : c.ends[s - 1];
    // Only the newest slot can be rewritten, because its bytes sit at the end of the buffer;
    // truncating to its start drops what it held.
    c.bytes.truncate(start);
    // End offsets are quint32, so one column's bytes across all slots must fit in 2^32 - 1.
    if (qint64(start) + n > qint64(std::numeric_limits<quint32>::max()))
        throw DbError(
            QStringLiteral("%1 alanının metinleri bellekte tutulamayacak kadar büyük.").arg(c.def.name));
    c.bytes.append(p, n);
    c.ends[s] = quint32(c.bytes.size());
}

void RowStore::setBytes(int col, const char* p, qsizetype n) {
    Column& c = m_columns[col];
    dropSpecial(col);
    setTextBytes(c, p, n);
    markNull(c, lastSlot(), false);
}

void RowStore::setDriverValue(int col, const QVariant& r) {
    Column& c = m_columns[col];
    if (c.kind == Kind::Answer) return;
    if (isNullValue(r)) {
        setNull(col);
        return;
    }
    // After the typed value is stored, the original is kept aside too unless the typed value binds
    // as the original does.
    const QVariant t = toFieldType(c.def, r);
    // whether binding the typed value in a statement compares as binding the original does
    bool sameWhenBound = false;
    switch (c.kind) {
    case Kind::Int32: {
        const int v = t.toInt();
        setInt32(col, v);
        // Example: a driver double 3.0 is not integral and is kept aside; an int 3 is not. A
        // LongLong too large for int truncates, differs from v, and is kept aside.
        sameWhenBound = isIntegral(r) && r.toLongLong() == v;
        break;
    }
    case Kind::Int64: {
        const qint64 v = t.toLongLong();
        setInt64(col, v);
        sameWhenBound = isIntegral(r) && r.toLongLong() == v;
        break;
    }
    case Kind::Double: {
        const double v = t.toDouble();
        setDouble(col, v);
        if (r.typeId() == QMetaType::Double || r.typeId() == QMetaType::Float)
            sameWhenBound = r.toDouble() == v;
        else if (isIntegral(r))
            sameWhenBound = qAbs(r.toLongLong()) <= kExactInDouble && double(r.toLongLong()) == v;
        break;
    }
    case Kind::Bool: {
        const bool v = t.toBool();
        setBool(col, v);
        // Text "true", or an integer 2 stored as true, is kept aside, because a bound 1 would not
        // compare equal to it.
        sameWhenBound =
            r.typeId() == QMetaType::Bool || (isIntegral(r) && (r.toLongLong() == 0 || r.toLongLong() == 1));
        break;
    }
    case Kind::DateTime: {
        // The slot is null and the typed null is kept aside with the original text, so isNull
        // reports null while stored returns the text.
        if (t.isNull()) { // text that is no date-time
            setNull(col);
            setSpecial(col, t, r);
            return;
        }
        const QDateTime dt = t.toDateTime();
        const QDate d = dt.date();
        // Only valid local times in years 1 to 9999 are packed. A UTC date-time, for example, is
        // kept aside whole and the slot stays null.
        if (t.typeId() != QMetaType::QDateTime || !dt.isValid() || dt.timeSpec() != Qt::LocalTime ||
            d.year() < 1 || d.year() > 9999) {
            setNull(col);
            setSpecial(col, t, r);
            return;
        }
        const qint64 packed = d.toJulianDay() * kMsecPerDay + dt.time().msecsSinceStartOfDay();
        setInt64(col, packed);
        if (r.typeId() == QMetaType::QDateTime || r.typeId() == QMetaType::QDate)
            sameWhenBound = true;
        else if (r.typeId() == QMetaType::QString && m_dateTimeText)
            sameWhenBound = r.toString() == dateTimeText(packed);
        break;
    }
    case Kind::Bytes: {
        if (c.def.type == FieldType::Blob) {
            const QByteArray b = t.toByteArray();
            // An empty, non-null blob is kept aside, because typedValue turns zero bytes into a
            // null QByteArray.
            if (b.isEmpty() && !b.isNull()) {
                setBytes(col, nullptr, 0);
                setSpecial(col, t, r);
                return;
            }
            setBytes(col, b.constData(), b.size());
            sameWhenBound = true; // blobs are never compared
            break;
        }
        const QString s = t.toString();
        // UTF-8 cannot carry it, or gives it back without its byte-order mark
        if (!s.isValidUtf16() || s.startsWith(QChar(0xFEFF))) {
            setBytes(col, nullptr, 0);
            setSpecial(col, t, r);
            return;
        }
        const QByteArray u = s.toUtf8();
        setBytes(col, u.constData(), u.size());
        // A text value whose original was not a string, such as a number, is kept aside, so stored
        // gives the number back.
        sameWhenBound = r.typeId() == QMetaType::QString;
        break;
    }
    case Kind::Answer:
        return;
    }
    if (!sameWhenBound) setSpecial(col, t, r);
}

} // namespace db
