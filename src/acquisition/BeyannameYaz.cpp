/*
 * Writes one BeyannameVerisi into the warehouse tables. The header goes through the operation
 * dataset; items, openings, summary declarations and guarantees go through direct INSERT
 * statements. A SatirYazici per child table converts each value with kolonDegeri, builds and
 * caches one INSERT per set of column names, and wraps each insert in a db::RecordedWrite.
 * BeyannameYazici holds four such writers, each bound to its parent key column. yaz drives them in
 * a fixed order: header, then for each item the item row, its openings and the summary
 * declarations, then the guarantees. Each parent key is read back before its children are
 * inserted.
 */
#include "acquisition/BeyannameVerisi.h"

#include "platform/db/ChangeRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Decimal.h"
#include "platform/db/Dialect.h"
#include "schema/DataModule1.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace acquisition {

namespace {

// A value as the column takes it; NULL stays NULL. The same rules as the data-aware datasets:
// text longer than the column is refused rather than cut, decimals keep two places and must
// fit numeric(18,2).
QVariant kolonDegeri(const db::FieldDef& f, const QVariant& v) {
    // An invalid or null value becomes a null QVariant whatever the column's type, so NULL is
    // stored as NULL.
    if (!v.isValid() || v.isNull()) return {};
    switch (f.type) {
    case db::FieldType::Text: {
        const QString s = v.toString();
        // A width of 0 or less means no limit. Length counts QString units: with width 10, a
        // 12-character text throws instead of being cut.
        if (f.width > 0 && s.size() > f.width)
            throw db::DbError(
                QStringLiteral("%1 alanı en fazla %2 karakter alabilir; gelen metin %3 karakter: %4")
                    .arg(f.name)
                    .arg(f.width)
                    .arg(s.size())
                    .arg(s));
        return s;
    }
    case db::FieldType::Integer:
    case db::FieldType::LargeInt: {
        // a fraction is cut toward zero (2.9 packages are 2), never rounded up
        const bool kesirli = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
        bool ok = false;
        // Non-floating values try an exact integer conversion first. Doubles and floats skip it
        // and go straight to truncation.
        qlonglong n = kesirli ? 0 : v.toLongLong(&ok);
        if (!ok) {
            // Fallback path. A double 2.9 becomes 2 and -2.9 becomes -2. Text "12.0" fails
            // toLongLong, truncates to 12 and equals its double, so it is accepted. Text "12.5"
            // truncates to 12, differs from 12.5 and is refused.
            const double d = std::trunc(v.toDouble(&ok));
            // The 9.0e18 bound keeps the cast below the qlonglong maximum of about 9.22e18. NaN
            // and infinity are refused.
            ok = ok && std::isfinite(d) && std::abs(d) < 9.0e18 && (kesirli || d == v.toDouble());
            if (ok) n = qlonglong(d);
        }
        // Integer columns must also fit in int32, while LargeInt columns take the full 64-bit
        // range.
        if (!ok || (f.type == db::FieldType::Integer &&
                    (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())))
            throw db::DbError(
                QStringLiteral("%1 alanı için geçersiz tam sayı: %2").arg(f.name, v.toString()));
        return f.type == db::FieldType::Integer ? QVariant(int(n)) : QVariant(n);
    }
    case db::FieldType::Decimal:
        return db::decimalValue(f, v);
    case db::FieldType::DateTime: {
        // Text is parsed by parseDateTimeText; other values go through toDateTime.
        QDateTime dt =
            v.typeId() == QMetaType::QString ? db::parseDateTimeText(v.toString()) : v.toDateTime();
        // A QDate that did not yield a valid date-time becomes midnight of that day.
        if (!dt.isValid() && v.typeId() == QMetaType::QDate) dt = v.toDate().startOfDay();
        if (!dt.isValid())
            throw db::DbError(QStringLiteral("%1 alanı için geçersiz tarih: %2").arg(f.name, v.toString()));
        return dt;
    }
    case db::FieldType::Boolean:
        return v.toBool();
    case db::FieldType::Blob:
        return v.toByteArray();
    }
    // Reached only for a field type not listed above; the value then passes through unchanged.
    return v;
}

// Inserts rows into one warehouse table. The column names come from the program's mapping;
// one that the table's field list lacks is refused before it reaches a statement. The
// statement of a set of columns is built once; the connection keeps it prepared.
class SatirYazici {
public:
    // Keeps references to the connection and the definition dataset, so both must outlive the
    // writer. ustKolon is the parent key column and is always bound first.
    SatirYazici(db::Connection& c, const db::Dataset& tanim, const QString& ustKolon)
        : m_c(c), m_tanim(tanim), m_ustKolon(ustKolon) {}

    // Stores one row under the parent key; returns the new row's key when asked.
    QVariant ekle(const QVariant& ustAnahtar, const QVariantMap& alanlar, bool anahtarOku) {
        const Bicim& b = bicim(alanlar);
        QVariantList degerler;
        degerler.reserve(b.alanlar.size() + 1);
        // The parent key goes first, matching the parent column at the head of kolonlar.
        degerler << ustAnahtar;
        qsizetype i = 0;
        // QVariantMap iterates in key order, the same order bicim used, so b.alanlar[i] lines up
        // with each non-parent key. A parent column present in the map is skipped, and ustAnahtar
        // is used instead.
        for (auto it = alanlar.cbegin(); it != alanlar.cend(); ++it)
            if (it.key() != m_ustKolon) degerler << kolonDegeri(*b.alanlar[i++], it.value());
        db::RecordedWrite yazma(m_c, m_tanim.baseTable());
        m_c.execute(b.sql, degerler);
        // Rows that need no key and are not recorded skip the key read. Openings, summary
        // declarations and guarantees pass false.
        if (!anahtarOku && !yazma.recorded()) return {};
        const QVariant yeni = m_c.lastInsertedKey();
        // A missing key is an error even when only the recording needed it, and the statement is
        // attached to the error.
        if (yeni.isNull())
            throw db::DbError(QStringLiteral("%1: yeni kaydın numarası okunamadı").arg(m_tanim.baseTable()),
                              b.sql);
        // The recorded change carries the table, key field, new key, the columns in statement
        // order and the bound values.
        if (yazma.recorded())
            yazma.done({m_tanim.baseTable(), m_tanim.keyField(), yeni, db::ChangeKind::Insert, b.kolonlar, {},
                        degerler});
        return yeni;
    }

private:
    // The statement of one set of columns (the map's keys, in their order).
    struct Bicim {
        QStringList anahtarlar;
        // Points into the definition dataset's field list. The pointers stay valid only while that
        // list is not rebuilt.
        QList<const db::FieldDef*> alanlar; // without the parent column
        QStringList kolonlar;               // as written, the parent column first
        QString sql;
    };

    // Linear search over cached statements. Because QVariantMap keys are sorted, the same set of
    // names matches whatever order they were inserted in.
    const Bicim& bicim(const QVariantMap& alanlar) {
        for (const Bicim& b : m_bicimler)
            if (b.anahtarlar.size() == alanlar.size() &&
                std::equal(b.anahtarlar.cbegin(), b.anahtarlar.cend(), alanlar.keyBegin()))
                return b;
        Bicim b;
        QStringList kolonlar{m_ustKolon};
        for (auto it = alanlar.cbegin(); it != alanlar.cend(); ++it) {
            b.anahtarlar << it.key();
            if (it.key() == m_ustKolon) continue;
            const int i = m_tanim.fieldIndex(it.key());
            const db::FieldDef* f = i < 0 ? nullptr : &m_tanim.fields().at(i);
            // Unknown, calculated or identity columns are refused before any SQL is built. Since
            // nothing is cached for a refused set of names, the same refusal repeats on every
            // call.
            if (!f || f->calculated || f->identity)
                throw db::DbError(QStringLiteral("%1 tablosunda yazılabilir %2 alanı yok")
                                      .arg(m_tanim.baseTable(), it.key()));
            kolonlar << f->name;
            b.alanlar << f;
        }
        QStringList isaretler;
        // Placeholders are numbered from :P0. For example, three data columns under ANTBEYANNAMEID
        // give ":P0, :P1, :P2, :P3".
        for (int i = 0; i < kolonlar.size(); ++i)
            isaretler << QStringLiteral(":P%1").arg(i);
        b.kolonlar = kolonlar;
        b.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(m_tanim.baseTable(), kolonlar.join(QStringLiteral(", ")),
                         isaretler.join(QStringLiteral(", ")));
        m_bicimler.push_back(std::move(b));
        // The returned reference stays valid because the deque does not move existing elements
        // when new ones are appended at its end.
        return m_bicimler.back();
    }

    db::Connection& m_c;
    const db::Dataset& m_tanim;
    QString m_ustKolon;
    std::deque<Bicim> m_bicimler; // stays where it is as more are added
};

} // namespace

// Item and guarantee rows hang on the operation's ANTBEYANNAMEID; openings and summary
// declarations hang on the item's ANTHAREKETID.
struct BeyannameYazici::Ic {
    explicit Ic(TDM1& dm)
        : kalem(dm.TarvoDB, dm.AQANT_Hareket, QStringLiteral("ANTBEYANNAMEID")),
          acma(dm.TarvoDB, dm.AQANT_Acma, QStringLiteral("ANTHAREKETID")),
          ozet(dm.TarvoDB, dm.AQANT_OzetBeyan, QStringLiteral("ANTHAREKETID")),
          teminat(dm.TarvoDB, dm.AQANT_Teminat, QStringLiteral("ANTBEYANNAMEID")) {}
    SatirYazici kalem, acma, ozet, teminat;
};

BeyannameYazici::BeyannameYazici(TDM1& dm) : m(std::make_unique<Ic>(dm)) {}
BeyannameYazici::~BeyannameYazici() = default;

void BeyannameYazici::yaz(db::Dataset& islem, const BeyannameVerisi& veri) {
    // An operation already in insert or edit is written as it is; one in browse state is put into
    // edit first.
    if (islem.state() == db::Dataset::State::Browse) islem.edit();
    for (auto it = veri.baslik.cbegin(); it != veri.baslik.cend(); ++it)
        islem.setValue(it.key(), it.value());
    // The post stores the header so its key exists. The second edit leaves the dataset in edit for
    // the caller.
    islem.post();
    islem.edit();
    const QVariant islemId = islem.value(QStringLiteral("ANTBEYANNAMEID"));
    // Without the operation's key no child row could reference it, so writing stops before any
    // child is inserted.
    if (islemId.isNull()) throw db::DbError(QStringLiteral("Antrepo işlem kaydının numarası okunamadı"));

    for (const KalemVerisi& kalem : veri.kalemler) {
        // The item's key is requested (true) because its openings and summary declarations need it
        // as their parent.
        const QVariant kalemId = m->kalem.ekle(islemId, kalem.alanlar, true);
        for (const QVariantMap& acma : kalem.acmalar)
            m->acma.ekle(kalemId, acma, false);
        // Every summary declaration is repeated under each item: 3 items and 2 summary
        // declarations give 6 rows.
        for (const QVariantMap& ozet : veri.ozetBeyanlar)
            m->ozet.ekle(kalemId, ozet, false);
    }
    for (const QVariantMap& teminat : veri.teminatlar)
        m->teminat.ekle(islemId, teminat, false);
}

// A temporary writer, so its cached statements are dropped when this call returns. The bulk import
// keeps one BeyannameYazici instead.
void BeyannameYaz(TDM1& dm, db::Dataset& islem, const BeyannameVerisi& veri) {
    BeyannameYazici(dm).yaz(islem, veri);
}

void BeyannameYaz(TDM1& dm, const BeyannameVerisi& veri) {
    BeyannameYaz(dm, dm.AQANT_Beyanname, veri);
}

} // namespace acquisition
