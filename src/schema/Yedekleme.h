#pragma once

#include "platform/db/SqliteBackup.h"
#include "startup/Komutlar.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDM1;

namespace schema {

struct YedekSonucu {
    QString dosya;          // absolute path
    qint64 boyu = 0;        // bytes
    qint64 islemSayisi = 0; // warehouse operations in it
};

// The name of a backup taken at the given local time: tarvo-YYYYMMDD-HHMMSS.db.
QString YedekAdi(const QDateTime& zaman);

// On SQL Server the server's own backups serve: what the program says instead of taking one.
QString SunucuYedegiMesaji();

// A consistent copy of the embedded database of dm into dosya while other processes go on
// working; checked before it gets its name, so a failed copy leaves nothing under it.
// Throws db::DbError (db::CopyStopped when ilerleme stopped it).
YedekSonucu VeritabaniniYedekle(TDM1& dm, const QString& dosya, const db::CopyProgress& ilerleme = {});

// Removes the backups named by YedekAdi in klasor beyond the newest kalan; other files stay.
// Returns the paths removed.
QStringList EskiYedekleriSil(const QString& klasor, int kalan);

// Where --restore keeps the file it replaces.
QString OncekiDosyaAdi(const QString& veritabani);

struct GeriYuklemeSonucu {
    YedekSonucu veritabani; // the database file as restored
    QString onceki;         // the previous content; empty when there was no database file
};

// Puts the backup in place of the database file when no other process has it open (else
// db::DatabaseInUse), keeping the current content as OncekiDosyaAdi. Throws db::DbError.
GeriYuklemeSonucu YedegiGeriYukle(const QString& veritabani, const QString& yedek,
                                  const db::CopyProgress& ilerleme = {});

// --backup FILE, --backup-dir DIR [--keep N], --restore FILE
startup::Komut YedekKomutu();
startup::Komut YedekKlasoruKomutu();
startup::Komut GeriYuklemeKomutu();

} // namespace schema
