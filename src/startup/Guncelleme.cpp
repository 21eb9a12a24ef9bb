/*
 * Keeps the program folder in step with the builds stored in the database. GuncellemeKontrol takes
 * the running program's folder and whether the user may write it. In a folder that cannot be
 * written, only a notice is shown. Otherwise the updater file is first rewritten from the stored
 * copy, then the program file is compared with the stored build, the user is asked, and the
 * updater is started. Files are compared by size and by last-write time to the minute, and the
 * outcome maps onto the Cikis codes.
 */
#include "startup/Guncelleme.h"

#include "platform/system/Files.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"
#include "startup/formGuncellemeSorusu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <optional>

namespace startup {

namespace {

// The NAME that selects the program's row of DsExeUpgrade; the next constant is the argument line
// the updater is started with.
const QString kProgramKaydi = QStringLiteral("TarvoAntrepo");
const QString kGuncelleParametre = QStringLiteral("AUTO TARVOANTREPO");

QString dosyaAdi(const QString& ad) {
#ifdef Q_OS_WIN
    return ad + QStringLiteral(".exe");
#else
    return ad;
#endif
}

// Short date and long time of the locale; the zone the long form may carry is left out.
QString tarihMetni(const QDateTime& dt) {
    if (!dt.isValid()) return {};
    const QLocale l;
    QString saat = l.timeFormat(QLocale::LongFormat);
    // In a Qt format 't' is the time zone. Dropping it and trimming turns a long format such as
    // "HH:mm:ss t" into "HH:mm:ss". An invalid time gives an empty text, leaving the dialog's
    // label bare.
    saat.remove(u't');
    return l.toString(dt, l.dateFormat(QLocale::ShortFormat) + u' ' + saat.trimmed());
}

// Writes the stored updater; false (with a message) when it cannot be written.
bool GuncelleYaz(const QString& yol, const QByteArray& icerik) {
    // QSaveFile writes beside the target and replaces it only on commit, so a failed or short
    // write leaves the existing updater untouched.
    QSaveFile f(yol);
    if (!f.open(QIODevice::WriteOnly) || f.write(icerik) != icerik.size() || !f.commit()) {
        ui::ShowMessage(QStringLiteral("HATA: %1 yazılamadı: %2").arg(GuncelleDosyaAdi(), f.errorString()));
        return false;
    }
#ifndef Q_OS_WIN
    // a fresh file has no execute bit, and the updater has to be started
    QFile::setPermissions(yol, QFile::permissions(yol) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
#endif
    return true;
}

} // namespace

QString GuncelleDosyaAdi() {
    return dosyaAdi(QStringLiteral("guncelle"));
}

QString ProgramDosyaAdi() {
    return dosyaAdi(QStringLiteral("TarvoAntrepo"));
}

DosyaBilgisi DosyaBoyuHesapla(const QString& dosya) {
    return {sys::FileSize(dosya), sys::FileLastWriteTime(dosya)};
}

bool TarihlerEsit(const QDateTime& a, const QDateTime& b) {
    if (!a.isValid() || !b.isValid()) return false;
    const QString bicim = QStringLiteral("dd.MM.yyyy hh:mm:ss");
    // Both times are written as "dd.MM.yyyy hh:mm:ss" and the first 16 characters, up to the
    // minutes, are compared. So 10:15:02 and 10:15:59 are equal, while 10:15:59 and 10:16:00 are
    // not.
    return a.toString(bicim).left(16) == b.toString(bicim).left(16);
}

void GuncelleUpgradeCheck(TDM1& dm, const QString& programKlasoru) {
    const QString yol = QDir(programKlasoru).filePath(GuncelleDosyaAdi());
    const DosyaBilgisi yerel = DosyaBoyuHesapla(yol);
    const bool var = yerel.boyu >= 0;

    db::Dataset& ak = dm.DsActivKey;
    ak.close();
    ak.open();
    bool yenile = false;
    if (!ak.isEmpty()) {
        ak.first();
        const qint64 boyu = ak.field(QStringLiteral("GUNCELLEEXESIZE")).asLargeInt();
        const QDateTime tarihi = ak.field(QStringLiteral("GUNCELLEEXEDATETIME")).asDateTime();
        // The file is rewritten when the stored size exceeds 10 and the local file exists but
        // differs in size or minute. With a stored size of 10 or less, or no ACTIVKEY row, an
        // existing file is kept. For example, a local 50000 bytes against a stored 52000 rewrites
        // it.
        if (boyu > 10 && var) yenile = yerel.boyu != boyu || !TarihlerEsit(yerel.tarihi, tarihi);
    }
    ak.close();
    // A missing updater (size -1) is fetched whatever ACTIVKEY holds.
    if (!yenile && !var) yenile = true;
    if (!yenile) return;

    db::Dataset& g = dm.DsGuncelle;
    g.close();
    g.open();
    QByteArray icerik;
    QDateTime tarihi;
    if (!g.isEmpty()) {
        g.first();
        icerik = g.field(QStringLiteral("GUNCELLEEXE")).asBytes();
        tarihi = g.field(QStringLiteral("GUNCELLEEXEDATETIME")).asDateTime();
    }
    g.close();
    // nothing stored: leave the folder alone rather than write an empty updater
    if (icerik.isEmpty()) return;
    if (!GuncelleYaz(yol, icerik)) return;
    // Gives the written file the stored time rather than the moment of writing, since the next
    // start compares the file's last-write time. The download message follows even when this
    // fails.
    if (!sys::SetFileDateTime(yol, tarihi))
        ui::ShowMessage(QStringLiteral("HATA: %1 tarihi düzeltilemedi...").arg(GuncelleDosyaAdi()));
    ui::ShowMessage(QStringLiteral("\"%1\" uygulamasının yeni derlemesi indirildi.").arg(GuncelleDosyaAdi()));
}

namespace {

struct SaklananDerleme {
    qint64 boyu = 0;
    QDateTime tarihi;
    QString surumu;
};

// The stored build when it differs from the program file in the folder.
std::optional<SaklananDerleme> FarkliDerleme(TDM1& dm, const DosyaBilgisi& yerel) {
    db::Dataset& eu = dm.DsExeUpgrade;
    eu.close();
    eu.setParam(QStringLiteral("NAME"), kProgramKaydi);
    eu.open();
    if (eu.isEmpty()) {
        eu.close();
        return std::nullopt;
    }
    eu.first();
    SaklananDerleme d{eu.field(QStringLiteral("EXESIZE")).asLargeInt(),
                      eu.field(QStringLiteral("EXEDATETIME")).asDateTime(),
                      eu.value(QStringLiteral("VERSION")).toString().trimmed()};
    eu.close();
    // The builds differ when a stored size above 100 is not the local size, or when the times
    // differ by the minute. A missing program file (size -1, no time) or a stored row without a
    // time therefore always differs. With a stored size of 100 or less, only the times decide.
    const bool farkli = (d.boyu > 100 && d.boyu != yerel.boyu) || !TarihlerEsit(yerel.tarihi, d.tarihi);
    if (!farkli) return std::nullopt;
    return d;
}

} // namespace

YeniDerleme YeniDerlemeKontrol(TDM1& dm, const QString& programKlasoru) {
    const DosyaBilgisi yerel = DosyaBoyuHesapla(QDir(programKlasoru).filePath(ProgramDosyaAdi()));
    const std::optional<SaklananDerleme> saklanan = FarkliDerleme(dm, yerel);
    if (!saklanan) return YeniDerleme::Yok;
    const qint64 boyu = saklanan->boyu;
    const QDateTime& tarihi = saklanan->tarihi;

    const QStringList satirlar{
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
        QString(),
        QStringLiteral("Diskteki dosya boyu     : %1 bytes").arg(yerel.boyu),
        QStringLiteral("Diskteki dosya tarihi   : ") + tarihMetni(yerel.tarihi),
        QString(),
        QStringLiteral("Sunucudaki dosya boyu   : %1 bytes").arg(boyu),
        QStringLiteral("Sunucudaki dosya tarihi : ") + tarihMetni(tarihi),
    };
    TfrmGuncellemeSorusu soru(satirlar);
    ui::execModal(soru);
    // Unless the dialog leaves GuncellemeYap set, the result is as if no newer build existed.
    if (!soru.GuncellemeYap) return YeniDerleme::Yok;
    const QDir klasor(programKlasoru);
    const QString guncelle = QDir::toNativeSeparators(klasor.absoluteFilePath(GuncelleDosyaAdi()));
    QString neden;
    // The folder's absolute path is passed along with the parameter. On failure, neden carries the
    // reason shown to the user.
    if (!sys::StartProgram(guncelle, kGuncelleParametre, QDir::toNativeSeparators(klasor.absolutePath()), &neden)) {
        // the user asked for the update: ending without a word would leave them guessing
        ui::ShowMessage(QStringLiteral("HATA: %1 başlatılamadı: %2").arg(guncelle, neden));
        return YeniDerleme::GuncelleyiciBaslamadi;
    }
    return YeniDerleme::GuncelleyiciBasladi;
}

bool ProgramKlasoruYazilabilir(const QString& programKlasoru) {
#ifdef TARVO_PAKET
    Q_UNUSED(programKlasoru)
    return false;
#else
    // With TARVO_PAKET every folder counts as not writable, so a packaged build only gets the
    // notice.
    return QFileInfo(programKlasoru).isWritable();
#endif
}

void YeniDerlemeBildir(TDM1& dm, const QString& programKlasoru) {
    const DosyaBilgisi yerel = DosyaBoyuHesapla(QDir(programKlasoru).filePath(ProgramDosyaAdi()));
    const std::optional<SaklananDerleme> saklanan = FarkliDerleme(dm, yerel);
    if (!saklanan) return;
    // A non-empty version gets a leading blank, so VERSION "1.2" gives "sürüm 1.2:" and an empty
    // one gives "sürüm:".
    const QString surum = saklanan->surumu.isEmpty() ? QString() : QStringLiteral(" %1").arg(saklanan->surumu);
    ui::ShowMessage(QStringLiteral("BİLGİ: TarvoAntrepo'nun yeni derlemesi var (sunucudaki sürüm%1: %2 bytes, %3). "
                                   "Program bu bilgisayara kurulu olduğundan kendini güncelleyemez; yeni derlemeyi "
                                   "sistem yöneticiniz kurar.")
                        .arg(surum, QString::number(saklanan->boyu), tarihMetni(saklanan->tarihi)));
}

int GuncellemeKontrolKlasorde(TDM1& dm, const QString& programKlasoru, bool yazilabilir) {
    if (!yazilabilir) {
        YeniDerlemeBildir(dm, programKlasoru);
        return Devam;
    }
    // The updater is refreshed before the program is compared, so an accepted update starts the
    // updater just brought in line with the stored copy. GuncelleyiciBaslamadi leaves the switch
    // and becomes GuncelleyiciBaslatilamadi.
    GuncelleUpgradeCheck(dm, programKlasoru);
    switch (YeniDerlemeKontrol(dm, programKlasoru)) {
    case YeniDerleme::Yok:
        return Devam;
    case YeniDerleme::GuncelleyiciBasladi:
        return GuncellemeBasladi;
    case YeniDerleme::GuncelleyiciBaslamadi:
        break;
    }
    return GuncelleyiciBaslatilamadi;
}

int GuncellemeKontrol(TDM1& dm) {
    const QString klasor = QCoreApplication::applicationDirPath();
    return GuncellemeKontrolKlasorde(dm, klasor, ProgramKlasoruYazilabilir(klasor));
}

} // namespace startup
