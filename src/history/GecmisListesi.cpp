/*
 * Builds the history list. A filter becomes one SELECT on ANT_DEGISIKLIK with named parameters,
 * newest row first. GecmisiAc opens a read-only dataset on that SELECT and adds two computed
 * columns per row: the summary of DEGISIKLIKLER in one line, and the file number. The file number
 * comes from ANT_BEYANNAME or, once the operation is deleted, from its own history. The
 * file-number filter finds deleted operations by matching the JSON items with LIKE, so its
 * patterns are built with the same DegerMetni and AlanMetni the recorder writes with. The user
 * choices, the grid's columns and the filter text for an export are also made here.
 */
#include "history/GecmisListesi.h"

#include "common/Fonksiyonlar.h"
#include "history/DegisiklikKaydi.h"
#include "platform/db/DbError.h"
#include "platform/db/Rows.h"
#include "schema/DataModule1.h"

#include <QRegularExpression>

using db::FieldDef;

namespace history {

namespace {

// Built once and shared by every dataset opened with GecmisiAc. DOSYANOSTR and DEGISIKLIKLERSTR
// are calculated, filled per row by the lookups GecmisiAc sets.
const db::FieldList& gecmisAlanlari() {
    static const db::FieldList f = {
        FieldDef::identityField(QStringLiteral("DEGISIKLIKID")),
        FieldDef::integer(QStringLiteral("SIRA")),
        FieldDef::dateTime(QStringLiteral("ZAMAN")),
        FieldDef::integer(QStringLiteral("KULLANICIID")),
        FieldDef::text(QStringLiteral("KULLANICILOGON"), 100),
        FieldDef::text(QStringLiteral("ISTASYON"), 100),
        FieldDef::text(QStringLiteral("KOMUT"), 100),
        FieldDef::integer(QStringLiteral("ANTBEYANNAMEID")),
        FieldDef::calcText(QStringLiteral("DOSYANOSTR"), 16),
        FieldDef::text(QStringLiteral("DEGISIKLIKLER"), 0),
        FieldDef::calcText(QStringLiteral("DEGISIKLIKLERSTR"), 0),
    };
    return f;
}

} // namespace

QString KayitAdi(const QString& tablo) {
    static const QHash<QString, QString> adlar{
        {QStringLiteral("ANT_BEYANNAME"), QStringLiteral("İşlem")},
        {QStringLiteral("ANT_HAREKET"), QStringLiteral("Kalem")},
        {QStringLiteral("ANT_TEMINAT"), QStringLiteral("Teminat")},
        {QStringLiteral("ANT_OZETBEYAN"), QStringLiteral("Özet Beyan")},
        {QStringLiteral("ANT_ACMA"), QStringLiteral("Açma")},
        {QStringLiteral("ANT_SABITLER"), QStringLiteral("Sabitler")},
    };
    // A table not among these six is shown by its own name.
    return adlar.value(tablo, tablo);
}

QString DegisiklikAdi(const QString& islem) {
    if (islem == kEkleme) return QStringLiteral("Ekleme");
    if (islem == kGuncelleme) return QStringLiteral("Güncelleme");
    if (islem == kSilme) return QStringLiteral("Silme");
    // A code other than the three is shown as it stands.
    return islem;
}

namespace {

// A LIKE pattern that finds the text anywhere, with '!' as the escape ('[' is a wildcard on
// SQL Server).
QString icerenDesen(const QString& metin) {
    QString d = metin;
    // '!' is doubled first, so the escapes added in the loop below are not escaped again; for
    // example "a_b" becomes "%a!_b%".
    d.replace(u'!', QStringLiteral("!!"));
    for (const char* c : {"%", "_", "["})
        d.replace(QLatin1String(c), u'!' + QLatin1String(c));
    return u'%' + d + u'%';
}

// "2025/000123" or "2025/123": the year and the sequence.
bool dosyaNoOku(const QString& metin, int* yil, int* sira) {
    // Spaces are allowed around the number and the slash; the year is exactly four digits and the
    // sequence one to six, so "2025/000123" gives 2025 and 123.
    static const QRegularExpression bicim(QStringLiteral("^\\s*(\\d{4})\\s*/\\s*(\\d{1,6})\\s*$"));
    const auto m = bicim.match(metin);
    if (!m.hasMatch()) return false;
    *yil = m.captured(1).toInt();
    *sira = m.captured(2).toInt();
    return true;
}

} // namespace

GecmisSorgusu GecmisSorgusuOlustur(const GecmisFiltresi& f) {
    GecmisSorgusu s;
    QStringList kosul;
    // The dates filter only when both are valid; a single valid date is ignored.
    if (f.baslangic.isValid() && f.bitis.isValid())
        kosul << SQLDateBetweenTwoDates(QStringLiteral("ZAMAN"), f.baslangic.startOfDay(), f.bitis.startOfDay());
    // 0 stands for no filter, so a user or operation whose key is 0 cannot be chosen.
    if (f.kullaniciId != 0) {
        kosul << QStringLiteral("KULLANICIID = :KULLANICIID");
        s.degerler.append({QStringLiteral("KULLANICIID"), f.kullaniciId});
    }
    if (f.antBeyannameId != 0) {
        kosul << QStringLiteral("ANTBEYANNAMEID = :ANTBEYANNAMEID");
        s.degerler.append({QStringLiteral("ANTBEYANNAMEID"), f.antBeyannameId});
    }
    if (!f.dosyaNo.trimmed().isEmpty()) {
        int yil = 0, sira = 0;
        // A malformed number returns with sql left empty and hata set; the parameters already
        // added stay in degerler.
        if (!dosyaNoOku(f.dosyaNo, &yil, &sira)) {
            s.hata = QStringLiteral("HATA: Dosya No yıl/sıra biçiminde yazılır (örneğin 2025/000123): \"%1\"")
                         .arg(f.dosyaNo);
            return s;
        }
        // the operation holding the number now, or a deleted one that held it when it went (its
        // history's insert or delete holds the column's item as it had it)
        kosul << QStringLiteral(
            "ANTBEYANNAMEID IN (SELECT ANTBEYANNAMEID FROM ANT_BEYANNAME WHERE DOSYAYIL = :DOSYAYIL AND "
            "DOSYASIRA = :DOSYASIRA UNION SELECT ANTBEYANNAMEID FROM ANT_DEGISIKLIK WHERE DEGISIKLIKLER LIKE "
            ":YILDESENI ESCAPE '!' AND DEGISIKLIKLER LIKE :SIRADESENI ESCAPE '!')");
        // The year and the sequence are two separate LIKEs on the same text, so a history row
        // matches when it holds both items anywhere, not necessarily in the same written row.
        s.degerler.append({QStringLiteral("DOSYAYIL"), yil});
        s.degerler.append({QStringLiteral("DOSYASIRA"), sira});
        // The item is written exactly as the recorder writes it, so the pattern matches the stored
        // text byte for byte; fromLatin1 is enough because that text is kept in ASCII.
        const auto desen = [](const QString& kolon, int deger) {
            return icerenDesen(QString::fromLatin1(AlanMetni(kolon, DegerMetni(deger))));
        };
        s.degerler.append({QStringLiteral("YILDESENI"), desen(QStringLiteral("DOSYAYIL"), yil)});
        s.degerler.append({QStringLiteral("SIRADESENI"), desen(QStringLiteral("DOSYASIRA"), sira)});
    }
    // Conditions are joined with AND; with none, the whole history is listed.
    QStringList satirlar{QStringLiteral("SELECT * FROM ANT_DEGISIKLIK")};
    if (!kosul.isEmpty()) satirlar << QStringLiteral("WHERE ") + kosul.join(QStringLiteral(" AND "));
    satirlar << QStringLiteral("ORDER BY DEGISIKLIKID DESC");
    s.sql = satirlar.join(u'\n');
    return s;
}

QString IslemDosyaNo(TDM1& dm, const QVariant& id) {
    // A history row with no operation has no file number.
    if (db::isNullValue(id)) return {};
    {
        db::Rows r(dm.TarvoDB,
                   QStringLiteral("SELECT DOSYAYIL, DOSYASIRA FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = :ID"), {id});
        // An operation that still exists answers from its own row, even when its year is null,
        // without looking in the history.
        if (r.next())
            return db::isNullValue(r.value(0)) ? QString()
                                                : FormatDosyaNo(r.value(0).toInt(), r.value(1).toInt());
    }
    // deleted: the last values its history holds
    db::Rows r(dm.TarvoDB,
               QStringLiteral("SELECT DEGISIKLIKLER FROM ANT_DEGISIKLIK WHERE ANTBEYANNAMEID = :ID ORDER BY "
                              "DEGISIKLIKID DESC"),
               {id});
    // Null means not found yet; an empty non-null string means found but null, which ends the
    // search for that column and then yields no number.
    QString yil, sira;
    // History rows are read newest first and, within each, written rows from last to first, so the
    // first value met for a column is its latest. An update carries only the columns it changed,
    // so older rows are read until both columns are found.
    while ((yil.isNull() || sira.isNull()) && r.next()) {
        const QList<SatirDegisikligi> satirlar = DegisiklikleriCoz(r.value(0).toString());
        for (auto s = satirlar.crbegin(); s != satirlar.crend(); ++s) {
            if (s->tablo != QLatin1String("ANT_BEYANNAME")) continue;
            for (const AlanDegisikligi& a : s->alanlar) {
                QString* hedef = a.kolon == QLatin1String("DOSYAYIL")    ? &yil
                                 : a.kolon == QLatin1String("DOSYASIRA") ? &sira
                                                                         : nullptr;
                if (!hedef || !hedef->isNull()) continue;
                // A delete keeps the values the row had; an insert or update keeps what the row
                // was set to.
                const QString& deger = s->islem == kSilme ? a.eski : a.yeni;
                *hedef = deger.isNull() ? QStringLiteral("") : deger;
            }
        }
    }
    // For example, yil "2025" and sira "123" are formatted together, while a column found null or
    // never found gives an empty result.
    if (yil.isEmpty() || sira.isEmpty()) return {};
    return FormatDosyaNo(yil.toInt(), sira.toInt());
}

QString DegisikliklerOzeti(const QString& degisiklikler) {
    // A missing old or new value of an update is shown as "(boş)".
    const auto goster = [](const QString& d) { return d.isNull() ? QStringLiteral("(boş)") : d; };
    QStringList parcalar;
    for (const SatirDegisikligi& s : DegisiklikleriCoz(degisiklikler)) {
        QString p = KayitAdi(s.tablo);
        // A written row with a null key is named by its table alone.
        if (!s.anahtar.isNull()) p += u' ' + s.anahtar.toString();
        if (s.islem == kEkleme) {
            p += QStringLiteral(" eklendi");
        } else if (s.islem == kSilme) {
            p += QStringLiteral(" silindi");
        } else {
            QStringList alanlar;
            for (const AlanDegisikligi& a : s.alanlar)
                alanlar << a.kolon + QStringLiteral(": ") + goster(a.eski) + QStringLiteral(" → ") + goster(a.yeni);
            p += QStringLiteral(" güncellendi (") + alanlar.join(QStringLiteral(", ")) + u')';
        }
        parcalar << p;
    }
    return parcalar.join(QStringLiteral("; "));
}

void GecmisiAc(TDM1& dm, db::Dataset& ds, const GecmisFiltresi& f) {
    const GecmisSorgusu s = GecmisSorgusuOlustur(f);
    // A filter that cannot be searched throws before the dataset is closed, so an open list stays
    // as it was.
    if (!s.hata.isEmpty()) throw db::DbError(s.hata);
    ds.close();
    ds.setConnection(&dm.TarvoDB);
    ds.setFields(gecmisAlanlari());
    ds.setBaseTable({}, {}); // read only
    ds.setLookupField(QStringLiteral("DEGISIKLIKLERSTR"), QStringLiteral("DEGISIKLIKLER"),
                      [](const QVariant& d) { return DegisikliklerOzeti(d.toString()); });
    // The lookup captures dm by reference and runs up to two queries per row, so dm must outlive
    // the dataset.
    ds.setLookupField(QStringLiteral("DOSYANOSTR"), QStringLiteral("ANTBEYANNAMEID"),
                      [&dm](const QVariant& id) { return IslemDosyaNo(dm, id); });
    ds.setSql(s.sql);
    // Parameters are set after the SQL that names them.
    for (const auto& [ad, deger] : s.degerler)
        ds.setParam(ad, deger);
    ds.open();
}

QList<QPair<int, QString>> GecmisKullanicilari(TDM1& dm) {
    QList<QPair<int, QString>> out;
    db::Rows r(dm.TarvoDB,
               QStringLiteral("SELECT KULLANICIID, LOGONADI, ADISOYADI FROM KULLANICI ORDER BY LOGONADI"));
    while (r.next()) {
        QString ad = r.value(1).toString();
        // The full name is added only when it is present; otherwise the logon name stands alone.
        if (!r.value(2).toString().isEmpty()) ad += QStringLiteral(" - ") + r.value(2).toString();
        out.append({r.value(0).toInt(), ad});
    }
    return out;
}

const QList<ui::DbGridColumn>& GecmisKolonlari() {
    static const QList<ui::DbGridColumn> kolonlar = {
        {QStringLiteral("ZAMAN"), QStringLiteral("Zaman"), 140},
        {QStringLiteral("KULLANICILOGON"), QStringLiteral("Kullanıcı"), 80},
        {QStringLiteral("ISTASYON"), QStringLiteral("İş İstasyonu"), 100},
        {QStringLiteral("KOMUT"), QStringLiteral("Komut"), 230},
        {QStringLiteral("DOSYANOSTR"), QStringLiteral("Dosya No"), 90},
        {QStringLiteral("SIRA"), QStringLiteral("Sıra"), 60},
        {QStringLiteral("DEGISIKLIKLERSTR"), QStringLiteral("Değişiklikler"), 500},
    };
    return kolonlar;
}

QStringList GecmisFiltreMetni(TDM1& dm, const GecmisFiltresi& f) {
    QStringList t;
    if (f.baslangic.isValid() && f.bitis.isValid())
        t << QStringLiteral("Tarih: %1 - %2")
                 .arg(f.baslangic.toString(QStringLiteral("dd.MM.yyyy")), f.bitis.toString(QStringLiteral("dd.MM.yyyy")));
    if (f.kullaniciId != 0) {
        const QVariant logon = dm.TarvoDB.scalar(
            QStringLiteral("SELECT LOGONADI FROM KULLANICI WHERE KULLANICIID = :ID"), {f.kullaniciId});
        // A key no longer found in KULLANICI is printed as the number itself.
        t << QStringLiteral("Kullanıcı: %1").arg(logon.isNull() ? QString::number(f.kullaniciId) : logon.toString());
    }
    if (!f.dosyaNo.trimmed().isEmpty()) t << QStringLiteral("Dosya No: %1").arg(f.dosyaNo.trimmed());
    // The operation filter prints under the same label as a typed number, showing the file number
    // the list itself shows.
    if (f.antBeyannameId != 0) t << QStringLiteral("Dosya No: %1").arg(IslemDosyaNo(dm, f.antBeyannameId));
    return t;
}

} // namespace history
