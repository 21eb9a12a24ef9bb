/*
 * Runs SQL on a raw SQLite connection, binding values and reading columns the way Qt's QSQLITE
 * driver does, and writes rows straight into a RowStore. The constructor takes a prepared
 * statement from a SqliteStatementCache or prepares one, then binds the values. next() steps
 * through the rows, and readRow copies typed columns into the store. When a direct copy cannot
 * give exactly what the driver would, readRow falls back to the driver-shaped QVariant. The
 * destructor gives the statement back to the cache or finalizes it. Without TARVO_SQLITE_DIRECT,
 * construction and fail throw DbError and every other member returns an empty result.
 */
#include "platform/db/SqliteCursor.h"

#include "platform/db/DbError.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqliteError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>

#ifndef TARVO_SQLITE_DIRECT

namespace db {

bool SqliteCursor::sharesDriverLibrary() {
    return false;
}
qint64 SqliteCursor::lastInsertRowid(sqlite3*) {
    return 0;
}
SqliteStatementCache::~SqliteStatementCache() = default;
void SqliteStatementCache::clear() {}
// Always throws, so in this build any attempt to run a statement directly ends in a DbError.
SqliteCursor::SqliteCursor(sqlite3*, const QString& text, const QVariantList&, SqliteStatementCache*)
    : m_db(nullptr), m_text(text) {
    throw DbError(QStringLiteral("SQLite doğrudan okunamıyor"), text);
}
SqliteCursor::~SqliteCursor() = default;
void SqliteCursor::fail(int) const {
    throw DbError(QStringLiteral("SQLite doğrudan okunamıyor"), m_text);
}
QStringList SqliteCursor::columnNames() const {
    return {};
}
QList<QMetaType> SqliteCursor::driverColumnTypes(bool) const {
    return {};
}
bool SqliteCursor::next() {
    return false;
}
int SqliteCursor::runToEnd() {
    return 0;
}
void SqliteCursor::readRow(RowStore&, const QVector<ColumnRead>&) const {}
QVariant SqliteCursor::driverValue(int) const {
    return {};
}

} // namespace db

#else

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sqlite3.h>

namespace db {

namespace {

// Reads a NUL-terminated UTF-16 string from SQLite; a null pointer gives a null QString.
QString utf16Text(const void* p) {
    return p ? QString(reinterpret_cast<const QChar*>(p)) : QString();
}

// Null as Qt's SQL drivers see it when binding.
bool boundAsNull(const QVariant& v) {
    // A null variant binds as NULL, and so does a non-null variant of these types holding a null
    // or invalid value: QVariant(QString()) binds NULL while QVariant(QString("")) binds an empty
    // text.
    if (v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid*>(v.constData())->isNull();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt* st, int i, const QString& s) {
    // The length is in bytes (UTF-16 units times two), so embedded NULs survive. SQLITE_TRANSIENT
    // makes SQLite copy the text, since callers pass temporaries such as toString() results that
    // die when the call returns.
    return sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * qsizetype(sizeof(QChar))), SQLITE_TRANSIENT);
}

// As QSQLITE binds a value.
int bindValue(sqlite3_stmt* st, int i, const QVariant& v) {
    // The null check comes first, so an invalid QDateTime or QTime never reaches the formatting
    // below.
    if (boundAsNull(v)) return sqlite3_bind_null(st, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    // Bool binds as integer 0 or 1.
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(st, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(st, i, v.toDouble());
    // UInt goes through int64, so values above 2^31-1 such as 4000000000 keep their magnitude.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::QDateTime:
        return bindText(st, i, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(st, i, v.toTime().toString(u"hh:mm:ss.zzz"));
    // Everything else binds as its QVariant::toString() text, including QDate, QUuid, Float and
    // ULongLong.
    default:
        return bindText(st, i, v.toString());
    }
}

// UTF-8 that Qt decodes to the very string SQLite's own UTF-16 conversion gives: well
// formed, no byte-order mark in front (Qt drops it, SQLite keeps it) and no U+FFFE / U+FFFF
// (SQLite replaces them).
bool plainUtf8(const unsigned char* p, qsizetype n) {
    const unsigned char* const end = p + n;
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return false;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        unsigned char lo = 0x80, hi = 0xBF;
        // Lead bytes C2..DF, E0..EF and F0..F4 start 2-, 3- and 4-byte sequences. C0, C1 and
        // F5..FF are rejected, since they can only start overlong forms or code points past
        // U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // Narrows the second byte's range: E0 allows A0..BF (no overlong forms), ED allows
            // 80..9F, F0 allows 90..BF, and F4 allows 80..8F (nothing past U+10FFFF).
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // Checks that the whole sequence fits before reading past p[0]; later bytes need only the
        // 10xxxxxx form. For example, C3 A7 passes, but a lone C3 at the end fails.
        if (end - p < len || p[1] < lo || p[1] > hi) return false;
        for (int k = 2; k < len; ++k)
            if ((p[k] & 0xC0) != 0x80) return false;
        // EF BF BE and EF BF BF are the encodings of U+FFFE and U+FFFF.
        if (c == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) return false;
        p += len;
    }
    return true;
}

// Parses n ASCII digits. A byte below '0' wraps to a large unsigned value, so any non-digit clears
// ok; v is still accumulated and callers ignore it once ok is false.
int digits(const unsigned char* p, int n, bool& ok) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = unsigned(p[i]) - '0';
        ok = ok && d <= 9;
        v = v * 10 + int(d);
    }
    return v;
}

// The form this program writes date-times in: "yyyy-MM-dd HH:mm:ss", with ".zzz" when
// the milliseconds are not 0. Other forms go the driver's way.
bool canonicalDateTime(const unsigned char* s, qsizetype n, int& y, int& mo, int& d, int& msec) {
    // Separators sit at fixed offsets: '-' at 4 and 7, ' ' at 10, ':' at 13 and 16, and '.' at 19
    // in the 23-byte form.
    if (n != 19 && n != 23) return false;
    if (s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return false;
    bool ok = true;
    y = digits(s, 4, ok);
    mo = digits(s + 5, 2, ok);
    d = digits(s + 8, 2, ok);
    const int h = digits(s + 11, 2, ok);
    const int mi = digits(s + 14, 2, ok);
    const int se = digits(s + 17, 2, ok);
    int ms = 0;
    if (n == 23) {
        ok = ok && s[19] == '.';
        ms = digits(s + 20, 3, ok);
        // A ".000" suffix is not the canonical spelling, so such a text falls back to the driver's
        // value.
        ok = ok && ms != 0;
    }
    // The validity checks reject out-of-range parts such as month 13 or hour 24. msec is
    // milliseconds since midnight: 01:02:03.004 gives ((1*60+2)*60+3)*1000+4 = 3723004.
    if (!ok || !QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, se, ms)) return false;
    msec = ((h * 60 + mi) * 60 + se) * 1000 + ms;
    return true;
}

// 2^53: integers up to this magnitude convert to double without rounding.
constexpr qint64 kExactInDouble = Q_INT64_C(1) << 53;

// The loaded SQLite driver plugin resolves SQLite's functions to the library this program
// calls: a driver with a copy of its own (bundled, hidden) finds none or others.
// 1: shared, 0: not, -1: no driver loaded yet to tell
int driverLibraryIsOurs() {
    QByteArray plugin;
    // Walks the loaded objects for the first whose path contains libqsqlite; returning 1 from the
    // callback stops the walk.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libqsqlite")) {
                *static_cast<QByteArray*>(data) = info->dlpi_name;
                return 1;
            }
            return 0;
        },
        &plugin);
    if (plugin.isEmpty()) return -1;
    // RTLD_NOLOAD only returns a handle to the plugin already loaded and never loads it, so the
    // dlclose below just drops that extra reference.
    void* handle = dlopen(plugin.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return 0;
    // Resolving through the plugin's handle finds the sqlite3_step the plugin would call, and
    // RTLD_DEFAULT finds the one this program calls. Equal addresses mean one shared library; a
    // missing or different symbol means the plugin has its own.
    void* theirs = dlsym(handle, "sqlite3_step");
    dlclose(handle);
    void* ours = dlsym(RTLD_DEFAULT, "sqlite3_step");
    return theirs && theirs == ours ? 1 : 0;
}

} // namespace

qint64 SqliteCursor::lastInsertRowid(sqlite3* db) {
    return qint64(sqlite3_last_insert_rowid(db));
}

bool SqliteCursor::sharesDriverLibrary() {
    static int shared = -1; // asked again until the driver is loaded
    // Once the answer is 0 or 1, it stays for the rest of the process.
    if (shared < 0) shared = driverLibraryIsOurs();
    return shared == 1;
}

SqliteStatementCache::~SqliteStatementCache() {
    // Finalizes every statement still held, so the connection must still be open at this point.
    clear();
}

void SqliteStatementCache::clear() {
    for (sqlite3_stmt* st : std::as_const(m_free))
        sqlite3_finalize(st);
    m_free.clear();
}

sqlite3_stmt* SqliteStatementCache::take(const QString& text) {
    // Removing the entry means a statement serves at most one cursor at a time; a second cursor on
    // the same text prepares its own.
    return m_free.take(text);
}

void SqliteStatementCache::give(const QString& text, sqlite3_stmt* statement) {
    // a cursor left before its last row must not keep the read open
    sqlite3_reset(statement);
    // Dropping the old bindings frees the copies of earlier values, so a later take starts with
    // every parameter NULL.
    sqlite3_clear_bindings(statement);
    // texts built from a user's filters vary: keep a bounded number, and of the statements
    // without values (mostly one-off schema work) only the reading ones
    if (sqlite3_bind_parameter_count(statement) == 0 && !sqlite3_stmt_readonly(statement)) {
        sqlite3_finalize(statement);
        return;
    }
    // one look-up of the text: every statement run passes here
    const qsizetype before = m_free.size();
    // operator[] inserts an empty slot for a new text; the size taken before the lookup tells
    // whether the cache already held 64 entries.
    sqlite3_stmt*& slot = m_free[text];
    // An occupied slot means another cursor already gave this text back, so the newer statement is
    // finalized. A full cache removes the slot just inserted, keeping at most 64 texts: with 64
    // entries, a new text's statement is finalized and the hash stays at 64.
    if (slot || before >= 64) {
        if (!slot) m_free.remove(text);
        sqlite3_finalize(statement);
        return;
    }
    slot = statement;
}

SqliteCursor::SqliteCursor(sqlite3* db, const QString& text, const QVariantList& values,
                           SqliteStatementCache* cache)
    : m_db(db), m_text(text) {
    // A cached statement comes back reset with its bindings cleared, so it skips preparing.
    if (cache) m_stmt = cache->take(text);
    try {
        if (!m_stmt) {
            const void* tail = nullptr;
            const int rc = sqlite3_prepare16_v2(m_db, text.utf16(),
                                                int(text.size() * qsizetype(sizeof(QChar))), &m_stmt, &tail);
            if (rc != SQLITE_OK) fail(rc);
            // Only whitespace may follow the first statement: "SELECT 1; SELECT 2" is rejected,
            // while a trailing ";" alone passes.
            if (tail && !utf16Text(tail).trimmed().isEmpty())
                throw DbError(QStringLiteral("Unable to execute multiple statements at a time"), m_text);
        }
        // The counts must match exactly; missing values are an error here rather than being bound
        // as NULL.
        if (sqlite3_bind_parameter_count(m_stmt) != values.size())
            throw DbError(QStringLiteral("Parameter count mismatch"), m_text);
        for (int i = 0; i < values.size(); ++i) {
            // SQLite parameter indexes start at 1.
            const int b = bindValue(m_stmt, i + 1, values[i]);
            if (b != SQLITE_OK) fail(b);
        }
    } catch (...) {
        sqlite3_finalize(m_stmt); // the destructor does not run
        throw;
    }
    // m_cache is set only after binding succeeds. A failed constructor therefore never hands a
    // half-bound statement to the cache; the catch block finalizes it instead, even one taken from
    // the cache.
    m_cache = cache;
}

SqliteCursor::~SqliteCursor() {
    if (m_cache)
        m_cache->give(m_text, m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

void SqliteCursor::fail(int code) const {
    // Prefers the connection's latest message; when that is empty, uses SQLite's generic text for
    // the code.
    QString message = utf16Text(sqlite3_errmsg16(m_db));
    if (message.isEmpty()) message = QString::fromUtf8(sqlite3_errstr(code));
    // The main database's file name lets sqliteError check file and folder permissions; a null
    // name becomes an empty path.
    const char* file = sqlite3_db_filename(m_db, "main");
    throw sqliteError(code, message, m_text, file ? QString::fromUtf8(file) : QString());
}

QStringList SqliteCursor::columnNames() const {
    QStringList names;
    const int n = sqlite3_column_count(m_stmt);
    names.reserve(n);
    for (int i = 0; i < n; ++i) {
        QString name = utf16Text(sqlite3_column_name16(m_stmt, i));
        // Every double quote in the name SQLite reports is removed.
        if (name.contains(u'"')) name.remove(u'"');
        names << name;
    }
    return names;
}

QList<QMetaType> SqliteCursor::driverColumnTypes(bool firstRow) const {
    QList<QMetaType> types;
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i) {
        // Declared types are compared lowercased and whole, so INTEGER gives Int, but BIGINT or
        // VARCHAR(10) fall to QString. Only numeric is matched by prefix, so "numeric(10,2)" gives
        // Double.
        const QString declared = utf16Text(sqlite3_column_decltype16(m_stmt, i)).toLower();
        QMetaType::Type t = QMetaType::UnknownType;
        if (!declared.isEmpty()) {
            if (declared == QLatin1String("integer") || declared == QLatin1String("int"))
                t = QMetaType::Int;
            else if (declared == QLatin1String("double") || declared == QLatin1String("float") ||
                     declared == QLatin1String("real") || declared.startsWith(QLatin1String("numeric")))
                t = QMetaType::Double;
            else if (declared == QLatin1String("blob"))
                t = QMetaType::QByteArray;
            else if (declared == QLatin1String("boolean") || declared == QLatin1String("bool"))
                t = QMetaType::Bool;
            else
                t = QMetaType::QString;
        } else if (firstRow) {
            // An expression column has no declared type, so only the current row's storage class
            // can decide; a NULL value leaves UnknownType.
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                t = QMetaType::Int;
                break;
            case SQLITE_FLOAT:
                t = QMetaType::Double;
                break;
            case SQLITE_BLOB:
                t = QMetaType::QByteArray;
                break;
            case SQLITE_TEXT:
                t = QMetaType::QString;
                break;
            default:
                break;
            }
        }
        types << QMetaType(t);
    }
    return types;
}

bool SqliteCursor::next() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other code, such as SQLITE_BUSY, throws through fail, which never returns.
    fail(rc);
}

int SqliteCursor::runToEnd() {
    while (next()) {
    }
    // sqlite3_changes counts rows changed by the connection's most recent INSERT, UPDATE or
    // DELETE.
    return sqlite3_changes(m_db);
}

// What QSQLITE makes of a column of the current row.
QVariant SqliteCursor::driverValue(int c) const {
    switch (sqlite3_column_type(m_stmt, c)) {
    case SQLITE_INTEGER:
        // Integers come back as qlonglong whatever the declared type, and NULL as a null QVariant
        // of type QString.
        return qlonglong(sqlite3_column_int64(m_stmt, c));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, c);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, c)),
                          sqlite3_column_bytes(m_stmt, c));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        // Reads the text as UTF-16 so that SQLite does the conversion; the byte count halved gives
        // the length in QChars, so 10 bytes give 5.
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(m_stmt, c)),
                       sqlite3_column_bytes16(m_stmt, c) / qsizetype(sizeof(QChar)));
    }
}

void SqliteCursor::readRow(RowStore& store, const QVector<ColumnRead>& reads) const {
    store.beginRow(); // every value null
    for (const ColumnRead& r : reads) {
        const int c = r.column;
        const int kind = sqlite3_column_type(m_stmt, c);
        // NULL columns are skipped and keep the null that beginRow set.
        if (kind == SQLITE_NULL) continue;
        // Each case stores directly only when the storage class and value fit the field exactly;
        // any break falls through to the driver value at the end.
        switch (r.type) {
        case FieldType::Integer:
            if (kind == SQLITE_INTEGER) {
                const qint64 v = sqlite3_column_int64(m_stmt, c);
                // Integers outside the qint32 range, such as 3000000000, take the driver path
                // instead of being truncated.
                if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
                    store.setInt32(r.field, qint32(v));
                    continue;
                }
            }
            break;
        case FieldType::LargeInt:
            if (kind == SQLITE_INTEGER) {
                store.setInt64(r.field, sqlite3_column_int64(m_stmt, c));
                continue;
            }
            break;
        case FieldType::Decimal:
            if (kind == SQLITE_FLOAT) {
                store.setDouble(r.field, sqlite3_column_double(m_stmt, c));
                continue;
            }
            if (kind == SQLITE_INTEGER) {
                const qint64 v = sqlite3_column_int64(m_stmt, c);
                // Beyond 2^53 a double would round (2^53+1, for example), so such values take the
                // driver path.
                if (qAbs(v) <= kExactInDouble) {
                    store.setDouble(r.field, double(v));
                    continue;
                }
            }
            break;
        case FieldType::Boolean:
            if (kind == SQLITE_INTEGER) {
                const qint64 v = sqlite3_column_int64(m_stmt, c);
                // Only 0 and 1 count as booleans; 2 or -1 take the driver path.
                if (v == 0 || v == 1) {
                    store.setBool(r.field, v == 1);
                    continue;
                }
            }
            break;
        case FieldType::DateTime:
            if (kind == SQLITE_TEXT) {
                const unsigned char* s = sqlite3_column_text(m_stmt, c);
                // The byte count is read after sqlite3_column_text, so it gives the length of that
                // UTF-8 form.
                const int n = sqlite3_column_bytes(m_stmt, c);
                int y, mo, d, ms;
                if (canonicalDateTime(s, n, y, mo, d, ms)) {
                    store.setDateTime(r.field, y, mo, d, ms);
                    continue;
                }
            }
            break;
        case FieldType::Text:
            if (kind == SQLITE_TEXT) {
                const unsigned char* s = sqlite3_column_text(m_stmt, c);
                const int n = sqlite3_column_bytes(m_stmt, c);
                // Raw bytes are stored only when Qt would decode them to exactly the string
                // SQLite's UTF-16 gives; a leading BOM, for example, takes the driver path.
                if (plainUtf8(s, n)) {
                    store.setBytes(r.field, reinterpret_cast<const char*>(s), n);
                    continue;
                }
            }
            break;
        case FieldType::Blob:
            if (kind == SQLITE_BLOB) {
                store.setBytes(r.field, static_cast<const char*>(sqlite3_column_blob(m_stmt, c)),
                               sqlite3_column_bytes(m_stmt, c));
                continue;
            }
            break;
        }
        // The fallback for every mismatch is the driver-shaped QVariant, the one allocation the
        // cases above avoid.
        store.setDriverValue(r.field, driverValue(c));
    }
}

} // namespace db

#endif
