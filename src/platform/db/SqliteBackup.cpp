#include "platform/db/SqliteBackup.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteCursor.h"
#include "platform/db/TurkishCollation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>

#ifndef TARVO_SQLITE_DIRECT

namespace db {

namespace {
[[noreturn]] void yok() {
    throw DbError(QStringLiteral("Bu derleme SQLite veritabanını yedekleyemez."));
}
} // namespace

QString partialCopyName(const QString& target) {
    return target + QStringLiteral(".yedekleniyor-%1").arg(QCoreApplication::applicationPid());
}
void backupSqlite(Connection&, const QString&, const CopyCheck&, const CopyProgress&) {
    yok();
}
QString sqliteFileProblems(const QString&) {
    yok();
}
bool restoreSqlite(const QString&, const QString&, const QString&, const CopyCheck&, const CopyProgress&) {
    yok();
}

} // namespace db

#else

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

constexpr int kPagesPerStep = 1024; // 4 MB of the usual pages between two looks at progress
constexpr int kBusyWaitMs = 20;
constexpr int kBusyWaits = 250;     // a lock of another connection is waited for 5 s at most
constexpr int kInUseWaitMs = 2000;  // lets a short transaction of another process end

// A connection of our own to a file, closed however the work ends.
class File {
public:
    File(const QString& path, int flags) {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(m_db);
            throw DbError(QStringLiteral("%1 açılamadı: %2").arg(QDir::toNativeSeparators(path), why));
        }
        sqlite3_extended_result_codes(m_db, 1);
        // the register's indexes are ordered by it: integrity_check compares with it
        registerTurkishCollation(m_db);
    }
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    sqlite3* db() const { return m_db; }
    void close() {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
};

// The connection's own SQLite handle, when its driver runs on this program's library.
sqlite3* handleOf(const Connection& c) {
    if (!c.isOpen() || !SqliteCursor::sharesDriverLibrary()) return nullptr;
    const QSqlDatabase d = c.database();
    if (d.driverName() != QLatin1String("QSQLITE")) return nullptr;
    const QVariant h = d.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

QString message(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool busy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Runs a statement to its end; the first column of every row. rc receives the result code,
// and without it a failure throws.
QVariantList rows(sqlite3* db, const QString& sql, int* rc = nullptr) {
    QVariantList out;
    sqlite3_stmt* st = nullptr;
    int r = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    while (r == SQLITE_OK || r == SQLITE_ROW) {
        r = sqlite3_step(st);
        if (r == SQLITE_ROW && sqlite3_column_count(st) > 0) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                out << QVariant(qint64(sqlite3_column_int64(st, 0)));
                break;
            case SQLITE_FLOAT:
                out << QVariant(sqlite3_column_double(st, 0));
                break;
            case SQLITE_NULL:
                out << QVariant();
                break;
            default:
                out << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
            }
        }
    }
    sqlite3_finalize(st);
    if (r == SQLITE_DONE) r = SQLITE_OK;
    if (rc) *rc = r;
    else if (r != SQLITE_OK) throw DbError(message(db), sql);
    return out;
}

FileQuery queryOn(sqlite3* db) {
    return [db](const QString& sql) { return rows(db, sql).value(0); };
}

// What pragma integrity_check says, empty when the file is sound.
QString problemsOf(sqlite3* db) {
    int rc = SQLITE_OK;
    const QVariantList found = rows(db, QStringLiteral("PRAGMA integrity_check(20)"), &rc);
    if (rc != SQLITE_OK) return message(db);
    if (found.size() == 1 && found.first().toString() == QLatin1String("ok")) return {};
    QStringList t;
    for (const QVariant& v : found)
        t << v.toString();
    return t.join(QStringLiteral("; "));
}

// Every page of from's main database into to's, a step at a time; to must be idle.
void copyPages(sqlite3* from, sqlite3* to, const CopyProgress& progress) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) throw DbError(message(to));
    int rc = SQLITE_OK;
    int waits = 0;
    bool stopped = false;
    for (;;) {
        rc = sqlite3_backup_step(b, kPagesPerStep);
        if (busy(rc) && ++waits <= kBusyWaits) {
            sqlite3_sleep(kBusyWaitMs);
            continue;
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE) break;
        waits = 0;
        if (progress) {
            const int total = sqlite3_backup_pagecount(b);
            if (!progress(total - sqlite3_backup_remaining(b), total)) {
                stopped = true;
                break;
            }
        }
        if (rc == SQLITE_DONE) break;
    }
    const int finished = sqlite3_backup_finish(b);
    if (stopped) throw CopyStopped(QStringLiteral("Kopyalama durduruldu."));
    if (rc != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(": ") + message(to));
    if (finished != SQLITE_OK) throw DbError(message(to));
}

// A single file with its rollback journal, whatever the source's mode was.
void singleFile(sqlite3* db) {
    rows(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
}

void removeSqliteFiles(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

bool samePath(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Gives the finished copy its name. A rename, never a copy: only SQLite writes its files.
void rename(const QString& from, const QString& to) {
    // a journal left under the new name would be played back into the copy
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(suffix));
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("%1 adı verilemedi: %2")
                          .arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(std::strerror(errno))));
    // the new name must outlive a power cut as the content does
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Copies from's pages to a new file at target through its partial name, checked on the way.
void copyToNewFile(sqlite3* from, const QString& target, const CopyCheck& check, bool mustBeSound,
                   const std::function<void(const std::function<void()>&)>& whileCopying,
                   const CopyProgress& progress) {
    if (QFileInfo(target).isDir())
        throw DbError(QStringLiteral("%1 bir klasör.").arg(QDir::toNativeSeparators(target)));
    const QString partial = partialCopyName(target);
    removeSqliteFiles(partial); // left by a killed process that had our number
    try {
        File to(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        whileCopying([&] { copyPages(from, to.db(), progress); });
        singleFile(to.db());
        if (mustBeSound) {
            const QString problems = problemsOf(to.db());
            if (!problems.isEmpty())
                throw DbError(QStringLiteral("Kopya bütünlük denetiminden (integrity_check) geçmedi: ") + problems);
        }
        if (check) check(queryOn(to.db()));
        to.close();
        rename(partial, target);
    } catch (...) {
        removeSqliteFiles(partial);
        throw;
    }
}

} // namespace

QString partialCopyName(const QString& target) {
    return target + QStringLiteral(".yedekleniyor-%1").arg(QCoreApplication::applicationPid());
}

void backupSqlite(Connection& source, const QString& target, const CopyCheck& check, const CopyProgress& progress) {
    sqlite3* from = handleOf(source);
    if (!from) throw DbError(QStringLiteral("Veritabanının SQLite bağlantısına ulaşılamadı; yedek alınamaz."));
    if (source.inTransaction()) throw DbError(QStringLiteral("Açık bir işlem varken yedek alınamaz."));
    const QString database = QString::fromUtf8(sqlite3_db_filename(from, "main"));
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (samePath(target, database + QLatin1String(suffix)))
            throw DbError(QStringLiteral("Yedek, veritabanının kendi dosyasının yerine yazılamaz: %1")
                              .arg(QDir::toNativeSeparators(target)));
    copyToNewFile(from, target, check, true,
                  [&](const std::function<void()>& copy) {
                      // one snapshot for every step: a commit of another process neither
                      // restarts the copy nor gets into it
                      Transaction read(source);
                      source.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
                      copy();
                  },
                  progress);
}

QString sqliteFileProblems(const QString& path) {
    if (!QFileInfo(path).isFile())
        return QStringLiteral("%1 bulunamadı.").arg(QDir::toNativeSeparators(path));
    File f(path, SQLITE_OPEN_READONLY);
    return problemsOf(f.db());
}

bool restoreSqlite(const QString& database, const QString& backup, const QString& keepAs, const CopyCheck& check,
                   const CopyProgress& progress) {
    if (!QFileInfo(backup).isFile())
        throw DbError(QStringLiteral("Yedek dosyası bulunamadı: %1").arg(QDir::toNativeSeparators(backup)));
    if (samePath(backup, database))
        throw DbError(QStringLiteral("Yedek dosyası veritabanının kendisi: %1").arg(QDir::toNativeSeparators(backup)));
    const bool exists = QFileInfo(database).exists();
    if (exists && QFileInfo(keepAs).exists())
        throw DbError(QStringLiteral("%1 zaten var; önceki bir geri yüklemeden kalan bu dosyayı başka bir yere "
                                     "taşıyınız ya da siliniz.")
                          .arg(QDir::toNativeSeparators(keepAs)));

    File from(backup, SQLITE_OPEN_READONLY);
    const QString problems = problemsOf(from.db());
    if (!problems.isEmpty())
        throw DbError(QStringLiteral("Yedek bütünlük denetiminden (integrity_check) geçmedi: ") + problems);
    if (check) check(queryOn(from.db()));

    if (!exists) {
        copyToNewFile(from.db(), database, {}, true, [](const std::function<void()>& copy) { copy(); }, progress);
        return false;
    }

    File to(database, SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(to.db(), kInUseWaitMs);
    // Leaving the write-ahead log needs the only connection to the file, and the exclusive
    // locking mode keeps the lock once taken, until this connection closes.
    int rc = SQLITE_OK;
    rows(to.db(), QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    const QVariantList mode = rows(to.db(), QStringLiteral("PRAGMA journal_mode = DELETE"), &rc);
    if (rc == SQLITE_OK) rows(to.db(), QStringLiteral("BEGIN EXCLUSIVE"), &rc);
    if (rc == SQLITE_OK) rows(to.db(), QStringLiteral("COMMIT"), &rc);
    if (busy(rc) || (rc == SQLITE_OK && mode.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0))
        throw DatabaseInUse(QStringLiteral("Veritabanı başka bir program tarafından açık: %1")
                                .arg(QDir::toNativeSeparators(database)));
    if (rc != SQLITE_OK) throw DbError(message(to.db()));

    copyToNewFile(to.db(), keepAs, {}, false, [](const std::function<void()>& copy) { copy(); }, {});
    try {
        copyPages(from.db(), to.db(), progress);
    } catch (...) {
        // the database kept its content (the journal took the pages back): so the copy of it
        // goes, or it would stand in the way of the next try
        removeSqliteFiles(keepAs);
        throw;
    }
    const QString after = problemsOf(to.db());
    if (!after.isEmpty())
        throw DbError(QStringLiteral("Geri yüklenen veritabanı bütünlük denetiminden geçmedi: ") + after);
    return true;
}

} // namespace db

#endif
