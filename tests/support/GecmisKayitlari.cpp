#include "support/GecmisKayitlari.h"

#include "history/DegisiklikKaydi.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Rows.h"
#include "schema/WarehouseTables.h"
#include "support/BeyannameDosyasi.h"

namespace testing {

namespace {

QVariant tipli(const QString& tip, const QVariant& v) {
    if (v.isNull()) return {};
    if (tip.startsWith(QLatin1String("numeric"))) return v.toDouble();
    if (tip == QLatin1String("bit")) return v.toBool();
    if (tip == QLatin1String("datetime"))
        return v.typeId() == QMetaType::QString ? QVariant(db::parseDateTimeText(v.toString())) : v;
    if (tip == QLatin1String("int") || tip == QLatin1String("bigint")) return v.toLongLong();
    return v.toString();
}

} // namespace

TabloMetinleri antrepoTablolari(db::Connection& c) {
    TabloMetinleri out;
    for (const db::TableDef& t : schema::warehouseTables()) {
        QStringList kolonlar;
        for (const db::ColumnDef& k : t.columns)
            kolonlar << k.name;
        db::Rows r(c, QStringLiteral("SELECT %1 FROM %2").arg(kolonlar.join(u','), t.name));
        while (r.next()) {
            QMap<QString, QString> satir;
            QString anahtar;
            for (int i = 0; i < t.columns.size(); ++i) {
                const QString metin = history::DegerMetni(tipli(t.columns[i].type, r.value(i)));
                if (t.columns[i].identity)
                    anahtar = metin;
                else if (!metin.isNull())
                    satir.insert(t.columns[i].name, metin);
            }
            out.insert(t.name + u'#' + anahtar, satir);
        }
    }
    return out;
}

TabloMetinleri gecmistenKur(db::Connection& c, TabloMetinleri tablolar, int sirasindan, QStringList* farklar) {
    db::Rows r(c, QStringLiteral("SELECT SIRA, TABLO, ANAHTAR, ISLEM, KOLON, ESKIDEGER, YENIDEGER FROM "
                                 "ANT_DEGISIKLIK WHERE SIRA > :S ORDER BY SIRA"),
               {sirasindan});
    const auto metin = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    while (r.next()) {
        const QString sira = r.value(0).toString();
        const QString satir = r.value(1).toString() + u'#' + r.value(2).toString();
        const QString islem = r.value(3).toString();
        const QString kolon = metin(r.value(4));
        const QString eski = metin(r.value(5));
        const QString yeni = metin(r.value(6));
        const bool var = tablolar.contains(satir);
        if (islem == history::kEkleme) {
            if (var && kolon.isNull()) farklar->append(sira + QStringLiteral(": eklenen satır zaten var: ") + satir);
            QMap<QString, QString>& s = tablolar[satir];
            if (!kolon.isNull()) s.insert(kolon, yeni);
            continue;
        }
        if (!var) {
            // the other columns of a row deleted a moment ago
            if (islem != history::kSilme) farklar->append(sira + QStringLiteral(": satır yok: ") + satir);
            continue;
        }
        QMap<QString, QString>& s = tablolar[satir];
        if (!kolon.isNull() && s.value(kolon) != eski)
            farklar->append(QStringLiteral("%1: %2.%3 eski değeri '%4', kayıtta '%5'")
                                .arg(sira, satir, kolon, eski, s.value(kolon)));
        if (islem == history::kSilme) {
            // every value of the row goes with it; the next rows of the same delete find it gone
            QMap<QString, QString> kalan = s;
            kalan.remove(kolon);
            tablolar.remove(satir);
            db::Rows ayni(c, QStringLiteral("SELECT KOLON, ESKIDEGER FROM ANT_DEGISIKLIK WHERE SIRA > :S AND "
                                            "ISLEM = 'S' AND TABLO || '#' || ANAHTAR = :K ORDER BY SIRA"),
                          {r.value(0), satir});
            while (ayni.next()) {
                if (kalan.value(ayni.value(0).toString()) != metin(ayni.value(1)))
                    farklar->append(QStringLiteral("%1: silinen %2.%3 değeri tutmuyor").arg(sira, satir,
                                                                                          ayni.value(0).toString()));
                kalan.remove(ayni.value(0).toString());
            }
            if (!kalan.isEmpty())
                farklar->append(QStringLiteral("%1: silinen %2 satırının %3 değeri geçmişte yok")
                                    .arg(sira, satir, kalan.keys().join(u',')));
            continue;
        }
        if (yeni.isNull())
            s.remove(kolon);
        else
            s.insert(kolon, yeni);
    }
    return tablolar;
}

QVariantList gecmis(db::Connection& c, const QString& kolonlar, const QString& kosul) {
    return satirlar(c, QStringLiteral("SELECT %1 FROM ANT_DEGISIKLIK %2 ORDER BY SIRA")
                           .arg(kolonlar, kosul.isEmpty() ? QString() : QStringLiteral("WHERE ") + kosul));
}

int sonSira(db::Connection& c) {
    return c.scalar(QStringLiteral("SELECT COALESCE(MAX(SIRA), 0) FROM ANT_DEGISIKLIK")).toInt();
}

} // namespace testing
