/*
 * Keeps the registry of unattended commands and runs one of them. A command with dosyada works on
 * the settings file alone, after the same settings checks as start-up. Any other command goes
 * through BaslangicSirasi with a login built from the command line and no update step, then runs
 * calistir on the opened database. Exceptions from the work become a message and KomutBasarisiz.
 */
#include "startup/Komutlar.h"

#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"
#include "startup/formLogon.h"

#include <QRegularExpression>
#include <QTextStream>
#include <exception>

namespace startup {

namespace {

// A function-local static, built on first use. KomutBul hands out pointers into it, which stay
// valid only while nothing is added or cleared.
QList<Komut>& kayit() {
    static QList<Komut> k;
    return k;
}

} // namespace

QDate KomutTarihi(const QString& s) {
    static const QRegularExpression bicim(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern admits only the four-two-two digit form. fromString then gives an invalid QDate
    // for an impossible day such as month 13, just as for a mismatch.
    return bicim.match(s).hasMatch() ? QDate::fromString(s, Qt::ISODate) : QDate();
}

void KomutEkle(const Komut& komut) {
    kayit().append(komut);
}

const QList<Komut>& Komutlar() {
    return kayit();
}

const Komut* KomutBul(const QString& secenek) {
    for (const Komut& k : kayit())
        if (k.secenek == secenek) return &k;
    return nullptr;
}

void KomutlariTemizle() {
    kayit().clear();
}

namespace {

// The command's work; an exception ends it as failed with its text.
int isiYap(const std::function<int()>& is, QTextStream& out) {
    try {
        const int sonuc = is();
        // Flushed on every path, so lines already written come out before any error message.
        out.flush();
        return sonuc;
    } catch (const db::DbError& e) {
        out.flush();
        ui::ShowMessage(QStringLiteral("HATA: ") + e.message());
    } catch (const std::exception& e) {
        out.flush();
        ui::ShowMessage(QStringLiteral("HATA: ") + QString::fromUtf8(e.what()));
    }
    return KomutBasarisiz;
}

} // namespace

int KomutCalistir(TDM1& dm, const BaglantiAyarlari& ayarlar, const Komut& komut, const KomutArgumanlari& args,
                  const QStringList& giris, QTextStream& out) {
    if (komut.dosyada) {
        const int ayar = AyarlariDenetle(ayarlar);
        if (ayar != Devam) return ayar;
        return isiYap([&] { return komut.dosyada(ayarlar, args, out); }, out);
    }
    QString kullanici = giris.value(0);
    QString sifre = giris.value(1);
    // One word is the user name, with the password taken from the environment variable when it is
    // set. Two words are used as given, and any other count is a usage error.
    if (giris.size() == 1 && qEnvironmentVariableIsSet(kSifreDegiskeni))
        sifre = qEnvironmentVariable(kSifreDegiskeni);
    else if (giris.size() != 2) {
        ui::ShowMessage(
            QStringLiteral("HATA: %1 için kullanıcı adı ve şifre gerekir (şifre %2 ortam değişkeninden "
                           "de verilebilir).")
                .arg(komut.secenek, QLatin1String(kSifreDegiskeni)));
        return KomutKullanimHatasi;
    }

    Adimlar adimlar; // no update question: an unattended run never starts the updater
    adimlar.giris = [&](TDM1& d) {
        const GirisSonucu sonuc = GirisDenetle(d, kullanici, sifre);
        if (!sonuc.mesaj.isEmpty()) ui::ShowMessage(sonuc.mesaj);
    };
    const int baslangic = BaslangicSirasi(dm, ayarlar, adimlar);
    if (baslangic != Devam) return baslangic;

    return isiYap([&] { return komut.calistir(dm, args, out); }, out);
}

} // namespace startup
