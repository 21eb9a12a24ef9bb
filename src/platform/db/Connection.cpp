#include "platform/db/Connection.h"

#include "platform/db/ChangeRecorder.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "platform/db/SqliteCursor.h"
#include "platform/db/SqliteError.h"
#include "platform/db/TurkishCollation.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace db {

namespace {

// how long a statement waits for another workstation's write lock
const int kSqliteBusyTimeoutMs = 5000;

QString valueOf(const QList<QPair<QString, QString>>& kv, const QString& key) {
    for (const auto& p : kv)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

// SQLite's own handle of a connection of Qt's driver, when this program may use it.
sqlite3* sqliteHandleOf(const QSqlDatabase& d) {
    if (!SqliteCursor::sharesDriverLibrary()) return nullptr;
    if (d.driverName() != QLatin1String("QSQLITE") || !d.isOpen()) return nullptr;
    const QVariant h = d.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

} // namespace

QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

QList<QPair<QString, QString>> parseAdoConnectionString(const QString& text) {
    QList<QPair<QString, QString>> out;
    const qsizetype n = text.size();
    // The settings go into the string without escaping, so a value may itself hold ';', '"'
    // or '='. A ';' ends a value only where a keyword and '=' follow it: a keyword of this
    // string's kind first, any plain word next, otherwise the value runs to the end.
    enum Fit { None, End, Word, Known };
    const auto fitAfter = [&](qsizetype semi) {
        qsizetype s = semi + 1;
        while (s < n && (text[s] == u';' || text[s].isSpace()))
            ++s;
        if (s >= n)
            return End;
        const qsizetype eq = text.indexOf(u'=', s);
        if (eq < 0)
            return None;
        const QString name = text.mid(s, eq - s).trimmed();
        static const QStringList known{
            QStringLiteral("Provider"), QStringLiteral("Password"), QStringLiteral("Persist Security Info"),
            QStringLiteral("User ID"), QStringLiteral("Initial Catalog"), QStringLiteral("Data Source"),
            QStringLiteral("Integrated Security"), QStringLiteral("Use Procedure for Prepare"),
            QStringLiteral("Auto Translate"), QStringLiteral("Packet Size"), QStringLiteral("Workstation ID"),
            QStringLiteral("Use Encryption for Data"), QStringLiteral("Tag with column collation when possible")};
        if (known.contains(name, Qt::CaseInsensitive))
            return Known;
        if (name.isEmpty() || !name.front().isLetter())
            return None;
        for (const QChar c : name)
            if (!c.isLetterOrNumber() && c != u' ' && c != u'_')
                return None;
        return Word;
    };
    qsizetype i = 0;
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        const qsizetype j = eq + 1;
        const bool quoted = j < n && (text[j] == u'"' || text[j] == u'\'');
        // the value ends before position `end`; the next pair starts at `next`
        qsizetype end = n, next = n;
        Fit best = None;
        if (quoted) {
            const QChar q = text[j];
            for (qsizetype k = j + 1; k < n && best != Known; ++k) {
                if (text[k] != q)
                    continue;
                const Fit f = k + 1 == n ? End : (text[k + 1] == u';' ? fitAfter(k + 1) : None);
                if (f > best) {
                    best = f;
                    end = k;
                    next = k + 1 == n ? n : k + 2;
                }
            }
            if (best == None) {
                end = n; // no closing quote: the rest
                next = n;
            }
        } else {
            best = End;
            for (qsizetype k = j; k < n && best != Known; ++k) {
                if (text[k] != u';')
                    continue;
                const Fit f = fitAfter(k);
                if (f > best || (best == End && end == n && f == End)) {
                    best = f;
                    end = k;
                    next = k + 1;
                }
            }
        }
        const QString value = text.mid(quoted ? j + 1 : j, end - (quoted ? j + 1 : j));
        if (!key.isEmpty())
            out.append({key, value});
        i = next;
        while (i < n && text[i] == u';')
            ++i;
    }
    return out;
}

bool localFileSystemType(const QByteArray& type) {
    static const QList<QByteArray> local{"ext2",  "ext3",    "ext4",  "xfs",   "btrfs", "tmpfs",    "ramfs",
                                         "zfs",   "f2fs",    "jfs",   "reiserfs", "bcachefs", "nilfs2",
                                         "overlay", "apfs",  "hfs",   "hfsplus", "ufs",   "ffs",      "ntfs",
                                         "ntfs3", "fuseblk", "vfat",  "msdos", "exfat", "NTFS",     "ReFS",
                                         "FAT",   "FAT32",   "exFAT"};
    return local.contains(type);
}

namespace {
FileSystemTypeProbe& fileSystemTypeProbe() {
    static FileSystemTypeProbe probe;
    return probe;
}
} // namespace

void setFileSystemTypeProbe(FileSystemTypeProbe probe) {
    fileSystemTypeProbe() = std::move(probe);
}

QByteArray fileSystemTypeOf(const QString& path) {
    if (fileSystemTypeProbe())
        return fileSystemTypeProbe()(path);
    // the folder: the file itself may not exist yet
    return QStorageInfo(QFileInfo(path).absolutePath()).fileSystemType();
}

bool sqliteWalSafe(const QString& path) {
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (native.startsWith(QStringLiteral("\\\\")))
        return false; // a share
    const QString root = native.left(3);
    if (GetDriveTypeW(reinterpret_cast<LPCWSTR>(root.utf16())) == DRIVE_REMOTE)
        return false;
#endif
    return localFileSystemType(fileSystemTypeOf(path));
}

Connection::Connection() {
    static QAtomicInt counter;
    m_name = QStringLiteral("tarvo_connection_%1").arg(counter.fetchAndAddRelaxed(1));
    m_dialect = Dialect::create(Backend::Sqlite);
}

Connection::~Connection() {
    close();
}

void Connection::openWith(Backend backend, const QString& driver, const QString& databaseName,
                          const QString& options) {
    close();
    m_dialect = Dialect::create(backend);
    m_sqlitePath = backend == Backend::Sqlite ? databaseName : QString();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(driver, m_name);
        if (!d.isValid()) {
            QSqlDatabase::removeDatabase(m_name);
            throw DbError(QStringLiteral("Veritabanı sürücüsü yüklenemedi: %1").arg(driver));
        }
        d.setDatabaseName(databaseName);
        d.setConnectOptions(options);
        if (!d.open()) {
            const QSqlError e = d.lastError();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            if (errorText(e).isEmpty()) throw DbError(QStringLiteral("Veritabanına bağlanılamadı"));
            throw serverError(e, {});
        }
    }
    if (backend == Backend::Sqlite) {
        // looked up once: every statement asks for it
        m_sqliteHandle = sqliteHandleOf(database());
        // Text compares as the site's SQL Server compares it where this connection can be given
        // the collation; the dialect then declares and names it. Elsewhere (another driver,
        // or Qt's driver with an SQLite of its own) text compares by its bytes.
        if (registerTurkishCollation(sqliteHandle()))
            m_dialect = Dialect::create(Backend::Sqlite, QString::fromLatin1(kTurkishCollation), m_collatedColumns);
        execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        // The write-ahead log shares memory between processes, which a network file system
        // does not give; the mode stays in the file, so the other one is set explicitly.
        run(sqliteWalSafe(databaseName) ? QStringLiteral("PRAGMA journal_mode = WAL")
                                        : QStringLiteral("PRAGMA journal_mode = DELETE"),
            {});
    }
}

void Connection::setCollatedTextColumns(const TextColumns& columns) {
    m_collatedColumns = columns;
    if (!m_dialect->textCollation().isEmpty()) {
        m_dialect = Dialect::create(m_dialect->backend(), m_dialect->textCollation(), m_collatedColumns);
        m_statementTexts.clear();
    }
}

bool addSqliteCollations(const QSqlDatabase& database) {
    return registerTurkishCollation(sqliteHandleOf(database));
}

void Connection::open(const QString& adoConnectionString) {
    m_connectionString = adoConnectionString;
    const auto kv = parseAdoConnectionString(adoConnectionString);
    const QString path = valueOf(kv, QStringLiteral("Data Source"));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Veritabanı dosyası bulunamadı: %1").arg(path));
    openWith(Backend::Sqlite, QStringLiteral("QSQLITE"), path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyTimeoutMs));
}

namespace {

// Only to reach QSqlDatabase's protected constructor: a connection outside Qt's list of named
// connections, which Qt would otherwise close (and free) at exit under a thread still in it.
class UnlistedDatabase : public QSqlDatabase {
public:
    explicit UnlistedDatabase(const QString& type) : QSqlDatabase(type) {}
};

// One attempt to open, shared by the caller and the thread that makes it.
struct OpenAttempt {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool opened = false;
    QString error;
};

} // namespace

void Connection::openSqlServer(const SqlServerLogin& login, const OpenLimits& limits) {
    const QString odbc = odbcConnectionString(login);
    close();
    m_dialect = Dialect::create(Backend::SqlServer);
    m_connectionString = odbc;
    QSqlDatabase d = UnlistedDatabase(QStringLiteral("QODBC"));
    if (!d.isValid())
        throw DbError(QStringLiteral("Veritabanı sürücüsü yüklenemedi: QODBC"));
    d.setDatabaseName(odbc);
    d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(limits.loginTimeoutSeconds));

    // The driver may wait longer than its time-out (a named instance's look-up, a server that
    // sends a byte now and then), so the attempt runs on a thread of its own with a handle of
    // its own; one that overruns is left to finish or hang there.
    auto attempt = std::make_shared<OpenAttempt>();
    std::thread([attempt, d]() mutable {
        const bool opened = d.open();
        const QString error = opened ? QString() : errorText(d.lastError());
        // the caller's handle goes on; after an overrun this one was the last and closes it
        d = QSqlDatabase();
        std::lock_guard lock(attempt->mutex);
        attempt->done = true;
        attempt->opened = opened;
        attempt->error = error;
        attempt->finished.notify_all();
    }).detach();
    {
        std::unique_lock lock(attempt->mutex);
        if (!attempt->finished.wait_for(lock, std::chrono::milliseconds(limits.totalMs),
                                        [&] { return attempt->done; }))
            throw DbError(QStringLiteral("Sunucu %1 saniye içinde bağlantıyı kurmadı").arg((limits.totalMs + 999) / 1000));
        if (!attempt->opened)
            throw DbError(attempt->error.isEmpty() ? QStringLiteral("Veritabanına bağlanılamadı") : attempt->error);
    }
    m_server = d;
}

void Connection::openSqliteFile(const QString& path, bool createIfMissing) {
    if (!createIfMissing && !QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Veritabanı dosyası bulunamadı: %1").arg(path));
    m_connectionString = QStringLiteral("Data Source=") + path;
    openWith(Backend::Sqlite, QStringLiteral("QSQLITE"), path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyTimeoutMs));
}

void Connection::openOdbc(const QString& odbcConnectionString, Backend dialectBackend) {
    m_connectionString = odbcConnectionString;
    openWith(dialectBackend, QStringLiteral("QODBC"), odbcConnectionString,
             QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
}

void Connection::close() {
    m_sqliteHandle = nullptr;
    m_sqlitePath.clear(); // the next open may be of another server
    m_statementTexts.clear(); // the next open may have another dialect
    if (m_sqliteStatements) m_sqliteStatements->clear();
    const bool listed = QSqlDatabase::contains(m_name);
    if (!listed && !m_server.isValid())
        return;
    {
        QSqlDatabase d = listed ? QSqlDatabase::database(m_name, false) : m_server;
        if (d.isOpen()) {
            if (m_inTransaction && m_statementTransaction)
                QSqlQuery(d).exec(QStringLiteral("ROLLBACK"));
            else if (m_inTransaction)
                d.rollback();
            d.close();
        }
    }
    m_statementTransaction = false;
    if (m_inTransaction) {
        m_inTransaction = false;
        try {
            transactionEnded(false);
        } catch (...) {
            // closing (also from the destructor) must not throw; the rows are back already
        }
    }
    m_server = QSqlDatabase();
    if (listed) QSqlDatabase::removeDatabase(m_name);
}

bool Connection::isOpen() const {
    if (m_server.isValid()) return m_server.isOpen();
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

const Dialect& Connection::dialect() const {
    return *m_dialect;
}

QSqlDatabase Connection::database() const {
    if (m_server.isValid()) return m_server;
    if (!QSqlDatabase::contains(m_name))
        throw DbError(QStringLiteral("Veritabanı bağlantısı açık değil"));
    return QSqlDatabase::database(m_name, false);
}

void Connection::beginTrans() {
    if (m_inTransaction)
        throw DbError(QStringLiteral("Bağlantıda zaten açık bir işlem (transaction) var"));
    QSqlDatabase d = database();
    if (!d.transaction()) throw serverError(d.lastError(), {});
    m_inTransaction = true;
}

void Connection::beginWriteTrans(const QString& lockName, int timeoutMs) {
    if (m_inTransaction)
        throw DbError(QStringLiteral("Bağlantıda zaten açık bir işlem (transaction) var"));
    QSqlDatabase d = database();
    if (backend() == Backend::Sqlite) {
        // IMMEDIATE takes the file's write lock now; one writer at a time serialises every
        // workstation, so no separate named lock is needed. Sent as a statement, the
        // transaction is ended by statements too (see endStatementTransaction).
        const QString begin = QStringLiteral("BEGIN IMMEDIATE");
        QSqlQuery q(d);
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(timeoutMs, 0)));
        const bool begun = q.exec(begin);
        const QSqlError e = q.lastError();
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kSqliteBusyTimeoutMs));
        if (!begun) {
            const DbError error = serverError(e, begin);
            if (error.kind() == DbError::Kind::Busy) // the wait ran out
                throw LockTimeout(error.kind(), error.message(), error.serverText(), begin);
            throw error;
        }
        m_inTransaction = true;
        m_statementTransaction = true;
        return;
    }
    if (!d.transaction()) throw serverError(d.lastError(), {});
    m_inTransaction = true;
    try {
        takeLock(lockName, timeoutMs);
    } catch (...) {
        rollbackTrans();
        throw;
    }
}

void Connection::takeLock(const QString& lockName, int timeoutMs) {
    if (!m_inTransaction)
        throw DbError(QStringLiteral("Kilit yalnız bir işlem (transaction) içinde alınır: %1").arg(lockName));
    if (backend() == Backend::Sqlite || m_locksHeld.contains(lockName))
        return;
    // NOCOUNT only around the lock: the rest of the session needs its row counts
    QSqlQuery q = run(QStringLiteral("SET NOCOUNT ON; DECLARE @r int; "
                                     "EXEC @r = sp_getapplock @Resource = :RESOURCE, @LockMode = 'Exclusive', "
                                     "@LockOwner = 'Transaction', @LockTimeout = :TIMEOUT; "
                                     "SET NOCOUNT OFF; SELECT @r"),
                      {lockName, timeoutMs});
    const int r = q.next() ? q.value(0).toInt() : -999;
    if (r == -1)
        throw LockTimeout(QStringLiteral("Kilit için bekleme süresi doldu: %1").arg(lockName));
    if (r < 0)
        throw DbError(QStringLiteral("Kilit alınamadı: %1 (%2)").arg(lockName).arg(r));
    m_locksHeld << lockName;
}

bool Connection::endStatementTransaction(const QString& statement, QSqlError* error) {
    QSqlQuery q(database());
    if (q.exec(statement))
        return true;
    *error = q.lastError();
    return false;
}

void Connection::commitTrans() {
    if (!m_inTransaction)
        throw DbError(QStringLiteral("Onaylanacak bir işlem (transaction) yok"));
    if (m_recorder) m_recorder->transactionCommitting(*this);
    QSqlError error;
    if (m_statementTransaction) {
        if (!endStatementTransaction(QStringLiteral("COMMIT"), &error))
            throw serverError(error, QStringLiteral("COMMIT"));
    } else {
        QSqlDatabase d = database();
        if (!d.commit()) throw serverError(d.lastError(), {});
    }
    m_inTransaction = false;
    m_statementTransaction = false;
    transactionEnded(true);
}

void Connection::rollbackTrans() {
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    QSqlError error;
    bool rolledBack;
    if (std::exchange(m_statementTransaction, false)) {
        rolledBack = endStatementTransaction(QStringLiteral("ROLLBACK"), &error);
    } else {
        QSqlDatabase d = database();
        rolledBack = d.rollback();
        if (!rolledBack) error = d.lastError();
    }
    // the datasets follow even when the server did not answer: it drops the work anyway
    transactionEnded(false);
    if (!rolledBack) throw serverError(error, {});
}

void Connection::enlist(Dataset* dataset) {
    m_enlisted.append(dataset);
}

// After the database has ended the transaction, so that a view that re-reads on a
// dataset's signal sees the stored rows.
void Connection::transactionEnded(bool committed) {
    m_locksHeld.clear();
    if (m_recorder) m_recorder->transactionEnded(committed);
    const QList<QPointer<Dataset>> enlisted = std::exchange(m_enlisted, {});
    std::exception_ptr first;
    for (const QPointer<Dataset>& ds : enlisted) {
        if (!ds)
            continue;
        try {
            if (committed)
                ds->transactionCommitted();
            else
                ds->transactionRolledBack();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

ParsedStatement Connection::statementText(const QString& sql) {
    // the same texts come again and again (a posted row, a read-back)
    auto it = m_statementTexts.constFind(sql);
    if (it == m_statementTexts.cend()) {
        if (m_statementTexts.size() >= 256) m_statementTexts.clear();
        it = m_statementTexts.insert(sql, parseParameters(m_dialect->translate(sql)));
    }
    ParsedStatement st = *it;
    if (m_recorder && m_recordedWrites == 0)
        refuseUnrecordedWrite(sql);
    if (statementObserver)
        statementObserver(st.text);
    return st;
}

namespace {

// The table an INSERT, UPDATE or DELETE writes to, without brackets, quotes or schema;
// empty for any other statement.
QString writtenTable(const QString& sql) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    const auto word = [&] {
        while (i < n && sql[i].isSpace()) ++i;
        const qsizetype from = i;
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'.' || sql[i] == u'[' ||
                         sql[i] == u']' || sql[i] == u'"' || sql[i] == u'`'))
            ++i;
        return sql.mid(from, i - from);
    };
    const auto is = [](const QString& w, const char* k) { return w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    QString w = word();
    QString table;
    if (is(w, "INSERT") || is(w, "REPLACE")) {
        w = word();
        if (is(w, "OR")) { // INSERT OR REPLACE INTO
            word();
            w = word();
        }
        table = is(w, "INTO") ? word() : w;
    } else if (is(w, "UPDATE")) {
        table = word();
        if (is(table, "OR")) { // UPDATE OR IGNORE
            word();
            table = word();
        }
    } else if (is(w, "DELETE")) {
        w = word();
        table = is(w, "FROM") ? word() : w;
    } else {
        return {};
    }
    table = table.section(u'.', -1);
    table.remove(u'[').remove(u']').remove(u'"').remove(u'`');
    return table;
}

} // namespace

void Connection::refuseUnrecordedWrite(const QString& sql) const {
    const QString table = writtenTable(sql);
    if (!table.isEmpty() && m_recorder->records(table.toUpper()))
        throw DbError(QStringLiteral("%1 tablosuna yapılan bir yazma değişiklik geçmişine geçmeden "
                                     "yapılamaz; hiçbir şey yazılmadı.")
                          .arg(table),
                      sql);
}

sqlite3* Connection::sqliteHandle() const {
    return m_sqliteHandle;
}

std::unique_ptr<SqliteCursor> Connection::runOnSqlite(const QString& sql, const QVariantList& params) {
    sqlite3* handle = sqliteHandle();
    if (!handle) return nullptr;
    const ParsedStatement st = statementText(sql);
    QVariantList values;
    for (int i = 0; i < st.params.size(); ++i)
        values << m_dialect->toServer(i < params.size() ? params[i] : QVariant());
    if (!m_sqliteStatements) m_sqliteStatements = std::make_unique<SqliteStatementCache>();
    return std::make_unique<SqliteCursor>(handle, st.text, values, m_sqliteStatements.get());
}

QSqlQuery Connection::run(const QString& sql, const QVariantList& params, bool forwardOnly) {
    const ParsedStatement st = statementText(sql);
    QSqlQuery q(database());
    q.setForwardOnly(forwardOnly);
    if (st.params.isEmpty() && params.isEmpty()) {
        if (!q.exec(st.text)) throw serverError(q.lastError(), st.text);
        return q;
    }
    if (!q.prepare(st.text)) throw serverError(q.lastError(), st.text);
    for (int i = 0; i < st.params.size(); ++i)
        q.bindValue(i, m_dialect->toServer(i < params.size() ? params[i] : QVariant()));
    if (!q.exec()) throw serverError(q.lastError(), st.text);
    return q;
}

int Connection::execute(const QString& sql, const QVariantList& params) {
    // SQLite's own calls bind values without the driver's per-value bookkeeping
    if (std::unique_ptr<SqliteCursor> c = runOnSqlite(sql, params)) return c->runToEnd();
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    if (std::unique_ptr<SqliteCursor> c = runOnSqlite(sql, params))
        return c->next() ? c->value(0) : QVariant();
    QSqlQuery q = run(sql, params);
    QVariant v = q.next() ? q.value(0) : QVariant();
    if (q.lastError().isValid()) throw serverError(q.lastError(), q.lastQuery());
    return v;
}

QVariant Connection::lastInsertedKey() {
    if (sqlite3* handle = sqliteHandle()) {
        const qint64 key = SqliteCursor::lastInsertRowid(handle);
        return key == 0 ? QVariant() : QVariant(qlonglong(key));
    }
    return scalar(m_dialect->identityQuery());
}

DbError Connection::serverError(const QSqlError& e, const QString& statement) const {
    bool numbered = false;
    const int code = e.nativeErrorCode().toInt(&numbered);
    if (numbered && !m_sqlitePath.isEmpty()) return sqliteError(code, errorText(e), statement, m_sqlitePath);
    return DbError(errorText(e), statement);
}

RecordedWrite::RecordedWrite(Connection& connection, const QString& table) : m_connection(connection) {
    ChangeRecorder* recorder = connection.changeRecorder();
    if (!recorder || !recorder->records(table))
        return;
    if (connection.inTransaction()) {
        connection.takeLock(recorder->lockName(), recorder->lockWaitMs());
    } else {
        connection.beginWriteTrans(recorder->lockName(), recorder->lockWaitMs());
        m_ownTransaction = true;
    }
    m_recorder = recorder;
    ++connection.m_recordedWrites;
}

RecordedWrite::~RecordedWrite() {
    if (!m_recorder)
        return;
    --m_connection.m_recordedWrites;
    if (m_ownTransaction && !m_done) {
        try {
            m_connection.rollbackTrans();
        } catch (...) {
            // nothing of this write was committed
        }
    }
}

void RecordedWrite::done(const RowChange& change) {
    if (!m_recorder)
        return;
    m_recorder->record(m_connection, change);
    if (m_ownTransaction)
        m_connection.commitTrans();
    m_done = true;
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_connection.rollbackTrans();
        } catch (...) {
            // the connection is gone or a view failed; nothing was committed
        }
    }
}

void Transaction::commit() {
    m_connection.commitTrans();
    m_done = true;
}

} // namespace db
