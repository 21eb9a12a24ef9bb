#include "operations/AntBeyannameKayit.h"

#include "common/Fonksiyonlar.h"
#include "platform/db/DbError.h"
#include "platform/db/Rows.h"
#include "platform/system/Clock.h"
#include "schema/DataModule1.h"

namespace operations {

namespace {

bool tarihVar(const QVariant& v) {
    return !v.isNull() && v.toDateTime().isValid() && v.toDateTime().date() != QDate(1899, 12, 30);
}

using Degerler = QList<QPair<int, QVariant>>;

// Every data field of the row as it is shown (the edit buffer while editing).
Degerler satirDegerleri(const db::Dataset& ds) {
    Degerler out;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const db::FieldDef& f = ds.fields().at(i);
        if (!f.calculated && !f.identity && !f.readOnly)
            out.append({i, ds.value(i)});
    }
    return out;
}

// Writes back into the buffer the values that differ from it.
void geriYaz(db::Dataset& ds, const Degerler& degerler) {
    for (const auto& [i, v] : degerler)
        if (ds.value(i) != v)
            ds.setValue(i, v);
}

} // namespace

QString MukerrerTescilNo(TDM1& dm, const QString& tescilNo) {
    db::Rows q(
        dm.TarvoDB,
        QStringLiteral("SELECT ANTBEYANNAMEID,TESCILNO,TESCILTARIHI,SAYIMTUTANAKNUMARASI FROM ANT_BEYANNAME "
                       "WHERE TESCILNO = :TESCILNO"),
        {tescilNo});
    if (!q.next()) return {};
    const QVariant sayim = q.value(3);
    return QStringLiteral("HATA: Kaydedilmek istenen antrepo işleme ait ") + tescilNo +
           QStringLiteral(" tescil nolu beyanname daha önceden ") +
           (sayim.isNull() ? QString() : sayim.toString()) +
           QStringLiteral(" sayım tutanak numarası ile kaydedilmiştir! Yeniden kayıt yapılamaz.");
}

QString IlkKayit(TDM1& dm, const QString& tescilNo) {
    db::Dataset& ds = dm.AQANT_Beyanname;
    QString mesaj;
    Degerler girilen;
    try {
        dm.DosyaNoKilidiIle([&] {
            mesaj = MukerrerTescilNo(dm, tescilNo);
            if (!mesaj.isEmpty())
                return; // nothing written; the commit ends an empty transaction
            const QVariant tescil = ds.value(QStringLiteral("TESCILTARIHI"));
            const QDateTime tarih = tarihVar(tescil) ? tescil.toDateTime() : sys::Clock::now();
            ds.setValue(QStringLiteral("DOSYAYIL"), tarih.date().year());
            ds.setValue(QStringLiteral("DOSYASIRA"), int(AntDosyaNoVer(tarih)));
            ds.setValue(QStringLiteral("KAYITZAMANI"), sys::Clock::now());
            girilen = satirDegerleri(ds);
            ds.post();
        });
    } catch (...) {
        // Posted but not committed: the rollback took the row away. The user's values come
        // back as the unsaved new row, to be corrected and saved again.
        if (ds.state() == db::Dataset::State::Browse && !girilen.isEmpty()) {
            ds.append();
            geriYaz(ds, girilen);
        }
        throw;
    }
    return mesaj;
}

int DosyaYiliniDuzelt(TDM1& dm) {
    db::Dataset& ds = dm.AQANT_Beyanname;
    // a row not stored yet is filed under its registration year by its first save
    if (ds.state() == db::Dataset::State::Insert)
        return 0;
    const QVariant tescil = ds.value(QStringLiteral("TESCILTARIHI"));
    if (!tarihVar(tescil))
        return 0;
    const int yil = tescil.toDateTime().date().year();
    if (yil == ds.value(QStringLiteral("DOSYAYIL")).toInt())
        return 0;
    const bool duzenleniyor = ds.state() != db::Dataset::State::Browse;
    const Degerler onceki = satirDegerleri(ds);
    try {
        dm.DosyaNoKilidiIle([&] {
            if (ds.state() == db::Dataset::State::Browse)
                ds.edit();
            ds.setValue(QStringLiteral("DOSYAYIL"), yil);
            ds.setValue(QStringLiteral("DOSYASIRA"), int(AntDosyaNoVer(tescil.toDateTime())));
            ds.post();
        });
    } catch (...) {
        // The row keeps the number it is stored under: a number allocated here but left in
        // the buffer would later be stored without the lock. The user's edits stay.
        try {
            if (!duzenleniyor) {
                ds.cancel();
            } else {
                if (ds.state() == db::Dataset::State::Browse)
                    ds.edit(); // posted, then rolled back to the stored values
                geriYaz(ds, onceki);
            }
        } catch (const db::DbError&) {
            // the first failure is the one to report
        }
        throw;
    }
    if (duzenleniyor)
        ds.edit();
    return yil;
}

} // namespace operations
