/*
 * Takes, prunes and restores backups of the embedded SQLite database, for the backup window and as
 * command-line commands. Each copy or restore goes through db::backupSqlite or db::restoreSqlite
 * with a check that the file holds the register; that check also counts the operations reported
 * back. Backups written into a folder are named from the local time, so their names sort
 * chronologically, which is what pruning relies on. The backup routines and the restore command
 * decline on SQL Server.
 */
#include "schema/Yedekleme.h"

#include "platform/system/Clock.h"
#include "platform/ui/Messages.h"
#include "schema/DataModule1.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>

namespace schema {

namespace {

const QString kKalan = QStringLiteral("--keep");

const QRegularExpression& yedekAdiBicimi() {
    // Anchored at both ends, so only names of YedekAdi's shape (tarvo-, eight digits, a dash, six
    // digits, .db) match. Any other file in the folder is never pruned.
    static const QRegularExpression r(QStringLiteral("^tarvo-\\d{8}-\\d{6}\\.db$"));
    return r;
}

// A copy is taken only when it holds the register: the program's and the customs product's
// tables. Counts its operations into islemSayisi.
db::CopyCheck kayitDenetimi(qint64& islemSayisi) {
    // The lambda keeps a reference to the caller's islemSayisi, so that variable must outlive the
    // copy call that runs the check. sqlite_master lists each table name once, so a count of 4
    // means all four tables exist. A file lacking any of them throws, and only otherwise is the
    // ANT_BEYANNAME row count taken as the operation count.
    return [&islemSayisi](const db::FileQuery& sorgu) {
        const int tablolar = sorgu(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                                  "name IN ('ANT_BEYANNAME', 'ANT_HAREKET', 'KULLANICI', 'SABITLER')"))
                                 .toInt();
        if (tablolar != 4) throw db::DbError(QStringLiteral("Dosya bir TarvoAntrepo veritabanı değil."));
        islemSayisi = sorgu(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")).toLongLong();
    };
}

// Reads the size from the file on disk after the copy, and makes the path absolute with native
// separators for the report.
YedekSonucu sonucu(const QString& dosya, qint64 islemSayisi) {
    const QFileInfo fi(dosya);
    return {QDir::toNativeSeparators(fi.absoluteFilePath()), fi.size(), islemSayisi};
}

void satirYaz(QTextStream& out, const YedekSonucu& s) {
    out << s.dosya << '\t' << s.boyu << '\t' << s.islemSayisi;
}

bool sunucuda(const TDM1& dm) {
    return dm.TarvoDB.backend() != db::Backend::Sqlite;
}

// Shared by --backup and --backup-dir. On SQL Server it shows the message and returns
// KomutBasarisiz without writing output. A db::DbError from the copy is not caught here and goes
// to the caller.
int yedekle(TDM1& dm, const QString& dosya, QTextStream& out) {
    if (sunucuda(dm)) {
        ui::ShowMessage(SunucuYedegiMesaji());
        return startup::KomutBasarisiz;
    }
    satirYaz(out, VeritabaniniYedekle(dm, dosya));
    out << Qt::endl;
    return startup::KomutTamam;
}

} // namespace

QString YedekAdi(const QDateTime& zaman) {
    return QStringLiteral("tarvo-%1.db").arg(zaman.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString SunucuYedegiMesaji() {
    return QStringLiteral("BİLGİ: Veritabanı SQL Server'da; onu sunucunun kendi yedekleri korur. Program yedek "
                          "almadı.");
}

YedekSonucu VeritabaniniYedekle(TDM1& dm, const QString& dosya, const db::CopyProgress& ilerleme) {
    // Checks the backend itself as well, since the backup window calls it directly.
    if (sunucuda(dm)) throw db::DbError(SunucuYedegiMesaji());
    qint64 islemSayisi = 0;
    db::backupSqlite(dm.TarvoDB, dosya, kayitDenetimi(islemSayisi), ilerleme);
    return sonucu(dosya, islemSayisi);
}

// Lists only files of the backup name shape, sorted by name. The time stamp is fixed-width with
// the year first, so name order is time order, oldest first. The loop deletes from the front while
// more than kalan remain: seven backups with kalan 3 lose the four oldest, and kalan of 7 or more
// removes none. A file that cannot be removed is reported, skipped and left out of the returned
// list.
QStringList EskiYedekleriSil(const QString& klasor, int kalan) {
    QStringList yedekler;
    const QDir d(klasor);
    for (const QString& ad : d.entryList(QDir::Files, QDir::Name))
        if (yedekAdiBicimi().match(ad).hasMatch()) yedekler << ad;
    // the name sorts by time; the newest last
    QStringList silinen;
    for (qsizetype i = 0; i + kalan < yedekler.size(); ++i) {
        const QString yol = d.filePath(yedekler.at(i));
        if (QFile::remove(yol)) silinen << yol;
        else ui::ShowMessage(QStringLiteral("HATA: Eski yedek silinemedi: %1").arg(QDir::toNativeSeparators(yol)));
    }
    return silinen;
}

QString OncekiDosyaAdi(const QString& veritabani) {
    return veritabani + QStringLiteral(".onceki");
}

// restoreSqlite reports whether it saved the previous content under OncekiDosyaAdi(veritabani);
// when it did not, the result's onceki is empty. The operation count comes from the same register
// check used for backups.
GeriYuklemeSonucu YedegiGeriYukle(const QString& veritabani, const QString& yedek, const db::CopyProgress& ilerleme) {
    qint64 islemSayisi = 0;
    const QString onceki = OncekiDosyaAdi(veritabani);
    const bool saklandi = db::restoreSqlite(veritabani, yedek, onceki, kayitDenetimi(islemSayisi), ilerleme);
    return {sonucu(veritabani, islemSayisi),
            saklandi ? QDir::toNativeSeparators(QFileInfo(onceki).absoluteFilePath()) : QString()};
}

startup::Komut YedekKomutu() {
    startup::Komut k;
    k.secenek = QStringLiteral("--backup");
    k.degerAdlari = {QStringLiteral("DOSYA")};
    k.aciklama = QStringLiteral(
        "Gömülü (SQLite) veritabanının tutarlı bir kopyasını DOSYA'ya yazar; başka programlar çalışmayı sürdürür. "
        "Satırı: dosya, boyu (bayt), içindeki işlem sayısı.");
    k.calistir = [](TDM1& dm, const startup::KomutArgumanlari& a, QTextStream& out) {
        return yedekle(dm, a.degerler.value(0), out);
    };
    return k;
}

startup::Komut YedekKlasoruKomutu() {
    startup::Komut k;
    k.secenek = QStringLiteral("--backup-dir");
    k.degerAdlari = {QStringLiteral("KLASÖR")};
    k.secenekler = {kKalan};
    k.kullanim = QStringLiteral("[--keep N]");
    k.aciklama = QStringLiteral(
        "--backup gibi; yedeği KLASÖR'e tarvo-YYYYAAGG-SSDDss.db adıyla yazar, --keep ile en yeni N yedek "
        "dışındakileri siler.");
    // Runs only when --keep was given. Returns an empty string when the value is fine, else the
    // error text: --keep 0, --keep -2 and --keep x are refused.
    k.denetle = [](const startup::KomutArgumanlari& a) -> QString {
        if (!a.secenekler.contains(kKalan)) return {};
        bool sayi = false;
        const int n = a.secenek(kKalan).toInt(&sayi);
        if (!sayi || n < 1) return QStringLiteral("--keep 1 ya da daha büyük bir sayı ister: %1").arg(a.secenek(kKalan));
        return {};
    };
    k.calistir = [](TDM1& dm, const startup::KomutArgumanlari& a, QTextStream& out) {
        const QString klasor = a.degerler.value(0);
        if (!QFileInfo(klasor).isDir()) {
            ui::ShowMessage(QStringLiteral("HATA: Yedek klasörü yok: %1").arg(QDir::toNativeSeparators(klasor)));
            return int(startup::KomutBasarisiz);
        }
        // Names the copy by the current local time inside the folder, in the same shape that
        // EskiYedekleriSil matches.
        const int sonuc = yedekle(dm, QDir(klasor).filePath(YedekAdi(sys::Clock::now())), out);
        // only after a good copy: a failing job must not eat the copies it failed to replace
        if (sonuc == startup::KomutTamam && a.secenekler.contains(kKalan))
            for (const QString& silinen : EskiYedekleriSil(klasor, a.secenek(kKalan).toInt()))
                ui::ShowMessage(QStringLiteral("BİLGİ: Eski yedek silindi: %1").arg(QDir::toNativeSeparators(silinen)));
        return sonuc;
    };
    return k;
}

startup::Komut GeriYuklemeKomutu() {
    startup::Komut k;
    k.secenek = QStringLiteral("--restore");
    k.degerAdlari = {QStringLiteral("DOSYA")};
    k.aciklama = QStringLiteral(
        "Denetlenen yedeği veritabanı dosyasının yerine koyar; eskisini yanında .onceki adıyla saklar. Veritabanı "
        "başka bir programda açıkken yapılmaz. Kullanıcı adı istemez.");
    // Takes only the settings, with no data module; for SQLite, SunucuAdi is the database file
    // path, made absolute by readConfig. Only db::DatabaseInUse becomes a message here, and other
    // db::DbError exceptions leave the lambda.
    k.dosyada = [](const startup::BaglantiAyarlari& ayarlar, const startup::KomutArgumanlari& a, QTextStream& out) {
        if (ayarlar.surucu != db::Backend::Sqlite) {
            ui::ShowMessage(QStringLiteral("BİLGİ: Veritabanı SQL Server'da; onu sunucunun kendi yedeklerinden "
                                           "geri yükleyiniz. Program bir şey değiştirmedi."));
            return int(startup::KomutBasarisiz);
        }
        try {
            const GeriYuklemeSonucu s = YedegiGeriYukle(ayarlar.SunucuAdi, a.degerler.value(0));
            satirYaz(out, s.veritabani);
            out << '\t' << s.onceki << Qt::endl;
            return int(startup::KomutTamam);
        } catch (const db::DatabaseInUse&) {
            ui::ShowMessage(QStringLiteral("HATA: Veritabanı şu anda başka bir programda açık (TarvoAntrepo ya da "
                                           "zamanlanmış bir iş); açıkken geri yükleme yapılamaz. Onu kullanan her "
                                           "programı kapatıp yeniden deneyiniz: %1")
                                .arg(QDir::toNativeSeparators(ayarlar.SunucuAdi)));
            return int(startup::KomutBasarisiz);
        }
    };
    return k;
}

} // namespace schema
