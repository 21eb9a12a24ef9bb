/*
 * Runs the history check from the command line. The chain is walked inside a transaction that
 * holds the history's lock, so no workstation can move the chain on during the walk. The result is
 * written as one line, and the return value is the command's exit code.
 */
#include "history/GecmisKomutu.h"

#include "history/DegisiklikKaydi.h"
#include "schema/DataModule1.h"

#include <QTextStream>

namespace history {

int GecmisDogrulamaSonucu(TDM1& dm, QTextStream& out) {
    DogrulamaSonucu sonuc;
    {
        // no workstation adds a row while the chain is walked; nothing is written
        db::Transaction t(dm.TarvoDB, kGecmisKilidi, kGecmisKilitBeklemeMs);
        sonuc = GecmisiDogrula(dm.TarvoDB);
    }
    // The transaction's scope has closed by this point, so the lock is held only while the chain
    // is walked and not while the result is written.
    if (!sonuc.tamam) {
        out << sonuc.hata << Qt::endl;
        return startup::KomutBasarisiz;
    }
    out << QStringLiteral("OK ") << sonuc.satirSayisi << Qt::endl;
    return startup::KomutTamam;
}

startup::Komut GecmisDogrulamaKomutu() {
    startup::Komut k;
    k.secenek = QStringLiteral("--verify-history");
    k.aciklama = QStringLiteral(
        "Değişiklik geçmişinin zincirini baştan sona denetler: her satırın özetini içeriğiyle ve bir "
        "önceki satırla karşılaştırır; \"OK\" ve satır sayısını ya da uyuşmayan ilk satırı yazar.");
    k.calistir = [](TDM1& dm, const startup::KomutArgumanlari&, QTextStream& out) {
        return GecmisDogrulamaSonucu(dm, out);
    };
    return k;
}

} // namespace history
