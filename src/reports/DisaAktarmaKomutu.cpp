/*
 * Defines the --export command. denetle validates the arguments and calistir turns them into
 * DisaAktarmaSecenekleri. ListeDisaAktar then opens the dataset for the stock, history or
 * operations list. yaz writes that dataset through a grid model to a file or to standard output
 * and returns KomutTamam or KomutBasarisiz.
 */
#include "reports/DisaAktarmaKomutu.h"

#include "history/GecmisListesi.h"
#include "operations/ListeSorgusu.h"
#include "platform/export/GridExport.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Messages.h"
#include "reports/StokDurumu.h"
#include "schema/DataModule1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace reports {

namespace {

const QString kBicim = QStringLiteral("--format");
const QString kDosya = QStringLiteral("--output");
const QString kBaslangic = QStringLiteral("--from");
const QString kBitis = QStringLiteral("--to");
const QString kStokTarihi = QStringLiteral("--as-of");
const QString kStandartCikti = QStringLiteral("-"); // --output -

// Matches the text against each format's suffix; any other text, empty included, gives nullopt.
std::optional<exporter::Format> bicimOku(const QString& s) {
    for (const exporter::Format f : {exporter::Format::Csv, exporter::Format::Xlsx, exporter::Format::Pdf})
        if (s == exporter::suffixOf(f)) return f;
    return std::nullopt;
}

// The rows of the dataset under the given columns, written as the grids write theirs.
int yaz(const DisaAktarmaSecenekleri& s, db::Dataset& ds, const QList<ui::DbGridColumn>& kolonlar,
        const exporter::Heading& baslik, QTextStream& out) {
    // The model and the GridSource live only for this call; the dataset belongs to the caller.
    ui::DbGridModel model;
    model.setColumns(kolonlar);
    model.setDataset(&ds);
    const exporter::GridSource kaynak(model);
    if (s.dosya == kStandartCikti) {
        // the list is the output: the result line would be in it, so it is said on standard error
        out.flush();
        QFile cikti;
        // DontCloseHandle keeps the process's stdout open when the QFile is destroyed.
        if (!cikti.open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            ui::ShowMessage(QStringLiteral("HATA: Standart çıktı açılamadı: ") + cikti.errorString());
            return startup::KomutBasarisiz;
        }
        exporter::Outcome o = exporter::writeTable(s.bicim, cikti, kaynak, baslik);
        // A write that succeeds but then fails to flush, as on a closed pipe, is reported as a
        // failure.
        if (o.written() && !cikti.flush()) o = {exporter::Outcome::Status::Failed, cikti.errorString()};
        if (!o.written()) {
            ui::ShowMessage(QStringLiteral("HATA: Liste standart çıktıya yazılamadı: ") + o.error);
            return startup::KomutBasarisiz;
        }
        ui::ShowMessage(QStringLiteral("BİLGİ: %1 satır standart çıktıya yazıldı.").arg(kaynak.rowCount()));
        return startup::KomutTamam;
    }
    const exporter::Outcome o = exporter::writeTable(s.bicim, s.dosya, kaynak, baslik);
    if (!o.written()) {
        ui::ShowMessage(QStringLiteral("HATA: Liste dışa aktarılamadı. ") + o.error);
        return startup::KomutBasarisiz;
    }
    // One result line: the absolute path in native separators, a tab, then the row count.
    out << QDir::toNativeSeparators(QFileInfo(s.dosya).absoluteFilePath()) << '\t' << kaynak.rowCount()
        << Qt::endl;
    return startup::KomutTamam;
}

} // namespace

int ListeDisaAktar(TDM1& dm, const DisaAktarmaSecenekleri& s, QTextStream& out) {
    if (s.liste == DisaAktarilanListe::Stok) {
        StokFiltresi f;
        // Without a valid --as-of, the stock is taken as of today.
        f.stokTarihi = s.stokTarihi.isValid() ? s.stokTarihi : sys::Clock::today();
        db::Dataset ds(&dm.TarvoDB, QStringLiteral("StokDurumu"));
        StokAc(ds, f);
        return yaz(s, ds, StokKolonlari(), {StokBasligi, FiltreMetni(f, StokKolonlari()), sys::Clock::now()},
                   out);
    }

    if (s.liste == DisaAktarilanListe::Gecmis) {
        // the page's range when it opens: the last 30 days
        history::GecmisFiltresi f;
        f.bitis = s.bitis.isValid() ? s.bitis : sys::Clock::today();
        // With only --to given, the start is 30 days before it; with neither, the 30 days end
        // today.
        f.baslangic = s.baslangic.isValid() ? s.baslangic : f.bitis.addDays(-30);
        db::Dataset ds(&dm.TarvoDB, QStringLiteral("DsGecmis"));
        history::GecmisiAc(dm, ds, f);
        return yaz(s, ds, history::GecmisKolonlari(),
                   {history::GecmisBasligi, history::GecmisFiltreMetni(dm, f), sys::Clock::now()}, out);
    }

    // Starts from the page's default filter for today; only the dates given on the command line
    // replace its dates.
    operations::ListeFiltresi f = operations::VarsayilanListeFiltresi(sys::Clock::today());
    if (s.baslangic.isValid()) f.baslangic = s.baslangic;
    if (s.bitis.isValid()) f.bitis = s.bitis;
    const operations::ListeSorgusuSonucu sorgu = operations::ListeSorgusu(f);
    if (!sorgu.hata.isEmpty()) {
        ui::ShowMessage(sorgu.hata);
        return startup::KomutBasarisiz;
    }
    // the main window's dataset, which also names each row's direction
    db::Dataset& ds = dm.AQANT_Beyanname;
    // Closed before the SQL and parameters change; open() below runs the new query.
    ds.close();
    ds.setSql(sorgu.sql);
    for (const auto& [ad, deger] : sorgu.degerler)
        ds.setParam(ad, deger);
    ds.open();
    return yaz(s, ds, operations::ListeKolonlari(),
               {QStringLiteral("Antrepo İşlemleri"), operations::ListeFiltreMetni(f), sys::Clock::now()},
               out);
}

startup::Komut DisaAktarmaKomutu() {
    startup::Komut k;
    k.secenek = QStringLiteral("--export");
    k.degerAdlari = {QStringLiteral("list|stock|history")};
    k.secenekler = {kBicim, kDosya, kBaslangic, kBitis, kStokTarihi};
    k.kullanim =
        QStringLiteral("--format csv|xlsx|pdf --output DOSYA|- [--from TARİH --to TARİH] [--as-of TARİH]");
    k.aciklama = QStringLiteral(
        "İşlem listesini (açılış süzgeçleri, verilen tarih aralığıyla), stok durumunu (verilen günün) "
        "ya da değişiklik geçmişini (verilen tarih aralığının; verilmezse son 30 gün) dosyaya (- ile "
        "standart çıktıya) yazar; tarihler YYYY-AA-GG.");
    // An empty string accepts the arguments; any other string is the message that rejects them.
    k.denetle = [](const startup::KomutArgumanlari& a) -> QString {
        const QString liste = a.degerler.value(0);
        if (liste != QStringLiteral("list") && liste != QStringLiteral("stock") && liste != QStringLiteral("history"))
            return QStringLiteral("--export ardından list, stock ya da history yazılır: %1").arg(liste);
        if (!bicimOku(a.secenek(kBicim)))
            return QStringLiteral("--format csv, xlsx ya da pdf olur: %1").arg(a.secenek(kBicim));
        if (a.secenek(kDosya).isEmpty()) return QStringLiteral("--export için --output DOSYA gerekir.");
        // Only the date options actually given are checked.
        for (const QString& s : {kBaslangic, kBitis, kStokTarihi})
            if (a.secenekler.contains(s) && !startup::KomutTarihi(a.secenek(s)).isValid())
                return QStringLiteral("%1 tarihi YYYY-AA-GG biçiminde yazılır: %2").arg(s, a.secenek(s));
        const bool stok = liste == QStringLiteral("stock");
        if (stok && (a.secenekler.contains(kBaslangic) || a.secenekler.contains(kBitis)))
            return QStringLiteral("--from ve --to yalnız list ya da history ile verilir.");
        if (!stok && a.secenekler.contains(kStokTarihi))
            return QStringLiteral("--as-of yalnız stock ile verilir.");
        // A start later than the end is rejected only when both are given; equal dates pass.
        if (a.secenekler.contains(kBaslangic) && a.secenekler.contains(kBitis) &&
            startup::KomutTarihi(a.secenek(kBaslangic)) > startup::KomutTarihi(a.secenek(kBitis)))
            return QStringLiteral("--from tarihi --to tarihinden sonra olamaz.");
        return {};
    };
    k.calistir = [](TDM1& dm, const startup::KomutArgumanlari& a, QTextStream& out) {
        DisaAktarmaSecenekleri s;
        const QString liste = a.degerler.value(0);
        // Anything other than stock or history falls back to the operations list.
        s.liste = liste == QStringLiteral("stock")     ? DisaAktarilanListe::Stok
                  : liste == QStringLiteral("history") ? DisaAktarilanListe::Gecmis
                                                       : DisaAktarilanListe::Islemler;
        // Dereferencing here relies on denetle having rejected every format bicimOku does not
        // know.
        s.bicim = *bicimOku(a.secenek(kBicim));
        s.dosya = a.secenek(kDosya);
        s.baslangic = startup::KomutTarihi(a.secenek(kBaslangic));
        s.bitis = startup::KomutTarihi(a.secenek(kBitis));
        s.stokTarihi = startup::KomutTarihi(a.secenek(kStokTarihi));
        return ListeDisaAktar(dm, s, out);
    };
    return k;
}

} // namespace reports
