#include "operations/AntBeyannameKayit.h"

#include "common/Fonksiyonlar.h"
#include "platform/system/Clock.h"
#include "schema/DataModule1.h"

namespace operations {

namespace {

bool tarihVar(const QVariant& v) {
    return !v.isNull() && v.toDateTime().isValid() && v.toDateTime().date() != QDate(1899, 12, 30);
}

} // namespace

QString MukerrerTescilNo(TDM1& dm, const QString& tescilNo) {
    db::Dataset& q = dm.QryGenel2;
    q.close();
    q.setSql(QStringLiteral("SELECT ANTBEYANNAMEID,TESCILNO,TESCILTARIHI,SAYIMTUTANAKNUMARASI FROM ANT_BEYANNAME "
                            "WHERE TESCILNO = :TESCILNO"));
    q.setParam(QStringLiteral("TESCILNO"), tescilNo);
    q.open();
    QString mesaj;
    if (!q.isEmpty()) {
        q.first();
        const QVariant sayim = q.value(QStringLiteral("SAYIMTUTANAKNUMARASI"));
        mesaj = QStringLiteral("HATA: Kaydedilmek istenen antrepo işleme ait ") + tescilNo +
                QStringLiteral(" tescil nolu beyanname daha önceden ") + (sayim.isNull() ? QString() : sayim.toString()) +
                QStringLiteral(" sayım tutanak numarası ile kaydedilmiştir! Yeniden kayıt yapılamaz.");
    }
    q.close();
    return mesaj;
}

QString IlkKayit(TDM1& dm, const QString& tescilNo) {
    db::Dataset& ds = dm.AQANT_Beyanname;
    QString mesaj;
    dm.DosyaNoKilidiIle([&] {
        mesaj = MukerrerTescilNo(dm, tescilNo);
        if (!mesaj.isEmpty())
            return; // nothing written; the commit ends an empty transaction
        const QVariant tescil = ds.value(QStringLiteral("TESCILTARIHI"));
        const QDateTime tarih = tarihVar(tescil) ? tescil.toDateTime() : sys::Clock::now();
        ds.setValue(QStringLiteral("DOSYAYIL"), tarih.date().year());
        ds.setValue(QStringLiteral("DOSYASIRA"), int(AntDosyaNoVer(tarih)));
        ds.setValue(QStringLiteral("KAYITZAMANI"), sys::Clock::now());
        ds.post();
    });
    return mesaj;
}

int DosyaYiliniDuzelt(TDM1& dm) {
    db::Dataset& ds = dm.AQANT_Beyanname;
    const QVariant tescil = ds.value(QStringLiteral("TESCILTARIHI"));
    if (!tarihVar(tescil))
        return 0;
    const int yil = tescil.toDateTime().date().year();
    if (yil == ds.value(QStringLiteral("DOSYAYIL")).toInt())
        return 0;
    const bool duzenleniyor = ds.state() != db::Dataset::State::Browse;
    dm.DosyaNoKilidiIle([&] {
        if (ds.state() == db::Dataset::State::Browse)
            ds.edit();
        ds.setValue(QStringLiteral("DOSYAYIL"), yil);
        ds.setValue(QStringLiteral("DOSYASIRA"), int(AntDosyaNoVer(tescil.toDateTime())));
        ds.post();
    });
    if (duzenleniyor)
        ds.edit();
    return yil;
}

} // namespace operations
