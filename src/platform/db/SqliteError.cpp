/*
 * Turns an SQLite result code and message into a DbError for the user. Busy, locked, full,
 * read-only and cannot-open codes get a Turkish explanation and a matching Kind. For the last two,
 * the code checks write permission on the database file, then on its -wal, -shm and -journal
 * files, then on its folder, and names the first that cannot be written. Any other code gives a
 * plain DbError carrying SQLite's text.
 */
#include "platform/db/SqliteError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace db {

namespace {

// SQLite's primary result codes (the low byte of an extended one)
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kReadOnly = 8;
constexpr int kFull = 13;
constexpr int kCannotOpen = 14;

// As this process may, with its effective rights (root without the right to pass over
// permissions included).
bool mayWrite(const QString& path) {
#ifdef Q_OS_WIN
    return QFileInfo(path).isWritable();
#else
    // AT_EACCESS makes the check use the effective user and group IDs rather than the real ones.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
#endif
}

// The first of the database's files and folder that cannot be written, as words for the user
// with what to do; empty when each can be.
QString whatCannotBeWritten(const QString& path) {
    const QFileInfo file(path);
    const QString name = QDir::toNativeSeparators(file.absoluteFilePath());
    // A file that does not exist is not reported here; the folder check below covers it.
    if (file.exists() && !mayWrite(path))
        return QStringLiteral("Veritabanı dosyasına yazılamıyor, dosya salt okunur (%1); dosyaya yazma izni "
                              "verip yeniden deneyiniz.")
            .arg(name);
    // Journal files are checked only when they exist; absent ones would be created in the folder,
    // which is checked next.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString beside = path + QLatin1String(suffix);
        if (QFileInfo::exists(beside) && !mayWrite(beside))
            return QStringLiteral("Veritabanının yanındaki %1 dosyasına yazılamıyor; bu dosyaya yazma izni "
                                  "verip yeniden deneyiniz.")
                .arg(QDir::toNativeSeparators(QFileInfo(beside).absoluteFilePath()));
    }
    const QString folder = file.absolutePath();
    if (!mayWrite(folder))
        return QStringLiteral("Veritabanının klasörüne yazılamıyor (%1); SQLite veritabanının yanında günlük "
                              "dosyaları açar. Klasöre yazma izni verip yeniden deneyiniz.")
            .arg(QDir::toNativeSeparators(folder));
    return {};
}

} // namespace

DbError sqliteError(int resultCode, const QString& sqliteText, const QString& statement,
                    const QString& path) {
    QString said;
    DbError::Kind kind = DbError::Kind::Other;
    const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT, 517, masked
    // with 0xff gives 5.
    switch (resultCode & 0xff) {
    case kBusy:
    case kLocked:
        kind = DbError::Kind::Busy;
        said = QStringLiteral("Veritabanında şu anda başka bir iş istasyonu yazıyor; biraz sonra yeniden "
                              "deneyiniz.");
        break;
    case kFull:
        kind = DbError::Kind::Full;
        said = QStringLiteral("Veritabanının bulunduğu diskte yer kalmadı (%1); diskte yer açıp yeniden "
                              "deneyiniz.")
                   .arg(name);
        break;
    case kReadOnly:
    case kCannotOpen: {
        const bool readOnly = (resultCode & 0xff) == kReadOnly;
        kind = readOnly ? DbError::Kind::ReadOnly : DbError::Kind::CannotOpen;
        said = whatCannotBeWritten(path);
        // When the file, its companions and the folder can all be written, a general message
        // naming the database is used.
        if (said.isEmpty())
            said = (readOnly ? QStringLiteral("Veritabanı salt okunur açılmış (%1); dosyanın ve klasörünün "
                                              "yazma iznini denetleyiniz.")
                             : QStringLiteral("Veritabanı dosyası ya da yanındaki günlük dosyası açılamıyor "
                                              "(%1); dosyanın ve klasörünün izinlerini denetleyiniz."))
                       .arg(name);
        break;
    }
    default:
        // Codes not listed above get SQLite's text alone through the two-argument DbError.
        return DbError(sqliteText, statement);
    }
    // The user text ends with SQLite's own text in parentheses; that text is also passed to
    // DbError separately.
    return DbError(kind, said + QStringLiteral(" (") + sqliteText + u')', sqliteText, statement);
}

} // namespace db
