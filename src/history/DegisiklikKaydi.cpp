#include "history/DegisiklikKaydi.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/RowStore.h"
#include "platform/db/Rows.h"
#include "schema/DataModule1.h"

#include <QCryptographicHash>
#include <QSet>
#include <QStringList>
#include <QSysInfo>
#include <QtEndian>

namespace history {

namespace {

QStringList& komutlar() {
    static QStringList k;
    return k;
}

const QSet<QString>& antrepoTablolari() {
    static const QSet<QString> t{QStringLiteral("ANT_BEYANNAME"), QStringLiteral("ANT_HAREKET"),
                                 QStringLiteral("ANT_TEMINAT"),   QStringLiteral("ANT_OZETBEYAN"),
                                 QStringLiteral("ANT_ACMA"),      QStringLiteral("ANT_SABITLER")};
    return t;
}

const QString kGecmisKolonlari = QStringLiteral(
    "INSERT INTO ANT_DEGISIKLIK (ZAMAN, KULLANICIID, KULLANICILOGON, ISTASYON, KOMUT, TABLO, ISLEM, ANAHTAR, "
    "ANTBEYANNAMEID, SIRA, KOLON, ESKIDEGER, YENIDEGER, OZET) ");

// The insert of n history rows of one written row: the values they share bound once, then five
// per row (SQLite).
QString ekleme(int n) {
    QStringList satirlar;
    for (int i = 0; i < n; ++i)
        satirlar << QStringLiteral("(:SIRA, :KOLON, :ESKIDEGER, :YENIDEGER, :OZET)");
    return kGecmisKolonlari +
           QStringLiteral("SELECT :ZAMAN, :KULLANICIID, :KULLANICILOGON, :ISTASYON, :KOMUT, :TABLO, :ISLEM, "
                          ":ANAHTAR, :ANTBEYANNAMEID, column1, column2, column3, column4, column5 FROM (VALUES ") +
           satirlar.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY column1"); // numbered as chained
}

// One history row, every value bound (SQL Server 2005 has no row lists).
const QString kTekSatir = kGecmisKolonlari +
                          QStringLiteral("VALUES (:ZAMAN, :KULLANICIID, :KULLANICILOGON, :ISTASYON, :KOMUT, :TABLO, "
                                         ":ISLEM, :ANAHTAR, :ANTBEYANNAMEID, :SIRA, :KOLON, :ESKIDEGER, "
                                         ":YENIDEGER, :OZET)");

// Null text is bound as null, empty text as empty.
QVariant bagla(const QString& s) {
    return s.isNull() ? QVariant() : QVariant(s);
}

QVariant bagla(const QVariant& v) {
    return db::isNullValue(v) ? QVariant() : v;
}

// Text of a column read back: null stays null, anything else is text, empty included.
QString metinOku(const QVariant& v) {
    if (db::isNullValue(v)) return {};
    const QString s = v.toString();
    return s.isNull() ? QString(QStringLiteral("")) : s;
}

QDateTime zamanOku(const QVariant& v) {
    if (db::isNullValue(v)) return {};
    if (v.typeId() == QMetaType::QString) return db::parseDateTimeText(v.toString());
    return v.toDateTime();
}

QVariant tamSayi(const QVariant& v) {
    return db::isNullValue(v) ? QVariant() : QVariant(v.toLongLong());
}

void alanEkle(QByteArray& out, const QString& s) {
    if (s.isNull()) {
        out.append('\0');
        return;
    }
    const QByteArray u = s.toUtf8();
    char bas[5] = {1};
    qToBigEndian(quint32(u.size()), bas + 1);
    out.append(bas, 5);
    out.append(u);
}

QString zamanMetni(const QDateTime& dt) {
    return dt.isValid() ? DegerMetni(dt) : QString();
}

} // namespace

Komut::Komut(const QString& ad) {
    komutlar().append(ad);
}

Komut::~Komut() {
    komutlar().removeLast();
}

QString Komut::gecerli() {
    return komutlar().isEmpty() ? QStringLiteral("TarvoAntrepo") : komutlar().last();
}

QString DegerMetni(const QVariant& v) {
    if (db::isNullValue(v)) return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'f', 2);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(v.toLongLong());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        QString s = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.time().msec() != 0) s += QStringLiteral(".%1").arg(dt.time().msec(), 3, 10, QLatin1Char('0'));
        return s;
    }
    case QMetaType::QDate:
        return DegerMetni(v.toDate().startOfDay());
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    default: {
        const QString s = v.toString();
        return s.isNull() ? QString(QStringLiteral("")) : s;
    }
    }
}

namespace {

// The encoding of the fields from ZAMAN to ANTBEYANNAMEID: the same for every history row of
// one written row.
QByteArray ortakAlanlar(const GecmisSatiri& s) {
    QByteArray out;
    alanEkle(out, zamanMetni(s.zaman));
    alanEkle(out, DegerMetni(s.kullaniciId));
    alanEkle(out, s.kullaniciLogon);
    alanEkle(out, s.istasyon);
    alanEkle(out, s.komut);
    alanEkle(out, s.tablo);
    alanEkle(out, s.islem);
    alanEkle(out, DegerMetni(s.anahtar));
    alanEkle(out, DegerMetni(s.antBeyannameId));
    return out;
}

QString ozetHesapla(const QString& onceki, int sira, const QByteArray& ortak, const QString& kolon,
                    const QString& eski, const QString& yeni) {
    QByteArray veri = onceki.isEmpty() ? QByteArray(64, '0') : onceki.toLatin1();
    veri.reserve(veri.size() + ortak.size() + 64 + kolon.size() + 3 * (eski.size() + yeni.size()));
    alanEkle(veri, QString::number(sira));
    veri.append(ortak);
    alanEkle(veri, kolon);
    alanEkle(veri, eski);
    alanEkle(veri, yeni);
    return QString::fromLatin1(QCryptographicHash::hash(veri, QCryptographicHash::Sha256).toHex());
}

} // namespace

QString SatirOzeti(const QString& oncekiOzet, const GecmisSatiri& s) {
    return ozetHesapla(oncekiOzet, s.sira, ortakAlanlar(s), s.kolon, s.eskiDeger, s.yeniDeger);
}

DegisiklikKaydedici::DegisiklikKaydedici(const QVariant& kullaniciId, const QString& kullaniciLogon,
                                         const QString& istasyon)
    : m_kullaniciId(kullaniciId), m_logon(kullaniciLogon), m_istasyon(istasyon) {}

bool DegisiklikKaydedici::records(const QString& table) const {
    return antrepoTablolari().contains(table);
}

void DegisiklikKaydedici::transactionEnded(bool) {
    m_basOkundu = false;
    m_kalemIslemi.clear();
}

// Called only after a write of the transaction: on SQLite that write holds the database's
// lock, on SQL Server the recorder's lock was taken before it. The clock is read with it,
// once per transaction.
void DegisiklikKaydedici::basiOku(db::Connection& c) {
    db::Rows r(c, QStringLiteral("SELECT ZINCIRID, SONSIRA, SONOZET, ") + c.dialect().currentDateTime() +
                      QStringLiteral(" FROM ANT_DEGISIKLIKZINCIR ORDER BY ZINCIRID"));
    if (!r.next())
        throw db::DbError(QStringLiteral("Değişiklik geçmişinin zincir başı (ANT_DEGISIKLIKZINCIR) bulunamadı; "
                                         "hiçbir şey kaydedilmedi."));
    m_basId = r.value(0);
    m_sira = r.value(1).toInt();
    m_ozet = metinOku(r.value(2));
    QDateTime zaman = zamanOku(r.value(3));
    m_zaman = zaman.addMSecs(-zaman.time().msec()); // whole seconds: every server keeps them exactly
    m_basOkundu = true;
}

QVariant DegisiklikKaydedici::islemiBul(db::Connection& c, const db::RowChange& d, const QVariantList& degerler) {
    const auto deger = [&](const QString& kolon) {
        const qsizetype i = d.columns.indexOf(kolon);
        return i < 0 ? QVariant() : tamSayi(degerler.value(i));
    };
    if (d.table == QLatin1String("ANT_BEYANNAME")) return tamSayi(d.key);
    if (d.table == QLatin1String("ANT_HAREKET")) {
        const QVariant islem = deger(QStringLiteral("ANTBEYANNAMEID"));
        m_kalemIslemi.insert(d.key.toInt(), islem);
        return islem;
    }
    if (d.table == QLatin1String("ANT_TEMINAT")) return deger(QStringLiteral("ANTBEYANNAMEID"));
    if (d.table == QLatin1String("ANT_OZETBEYAN") || d.table == QLatin1String("ANT_ACMA")) {
        const QVariant kalem = deger(QStringLiteral("ANTHAREKETID"));
        if (kalem.isNull()) return {};
        const auto it = m_kalemIslemi.constFind(kalem.toInt());
        if (it != m_kalemIslemi.cend()) return *it;
        const QVariant islem = tamSayi(c.scalar(
            QStringLiteral("SELECT ANTBEYANNAMEID FROM ANT_HAREKET WHERE ANTHAREKETID = :ID"), {kalem}));
        m_kalemIslemi.insert(kalem.toInt(), islem);
        return islem;
    }
    return {};
}

void DegisiklikKaydedici::record(db::Connection& c, const db::RowChange& d) {
    if (!c.inTransaction())
        throw db::DbError(QStringLiteral("Değişiklik geçmişi yalnız bir işlem (transaction) içinde yazılır."));
    if (!m_basOkundu) basiOku(c);

    GecmisSatiri s;
    s.zaman = m_zaman;
    s.kullaniciId = m_kullaniciId;
    s.kullaniciLogon = m_logon;
    s.istasyon = m_istasyon;
    s.komut = Komut::gecerli();
    s.tablo = d.table;
    s.islem = d.kind == db::ChangeKind::Insert ? kEkleme : d.kind == db::ChangeKind::Update ? kGuncelleme : kSilme;
    s.anahtar = tamSayi(d.key);
    s.antBeyannameId = islemiBul(c, d, d.kind == db::ChangeKind::Delete ? d.before : d.after);

    // what every history row of this row shares, encoded and made values once
    const QByteArray ortak = ortakAlanlar(s);
    const QVariantList ortakDegerler{c.dialect().toServer(s.zaman), bagla(s.kullaniciId), bagla(s.kullaniciLogon), bagla(s.istasyon),
                                     bagla(s.komut), s.tablo, s.islem, bagla(s.anahtar), bagla(s.antBeyannameId)};
    const int basSira = m_sira;
    const QString basOzet = m_ozet;
    QVariantList degerler; // five per history row: its number, column, old and new value, hash
    const auto yaz = [&](const QString& kolon, const QString& eski, const QString& yeni) {
        const int sira = m_sira + 1;
        const QString ozet = ozetHesapla(m_ozet, sira, ortak, kolon, eski, yeni);
        degerler << sira << bagla(kolon) << bagla(eski) << bagla(yeni) << ozet;
        m_sira = sira;
        m_ozet = ozet;
    };
    // On SQLite a row's columns go in a few statements of 32, 16, ... 1 rows, so that a handful
    // of texts stays prepared.
    const auto gonder = [&] {
        if (c.backend() != db::Backend::Sqlite) {
            for (qsizetype i = 0; i < degerler.size(); i += 5)
                c.execute(kTekSatir, ortakDegerler + degerler.mid(i, 5));
            return;
        }
        for (int bas = 0, kalan = int(degerler.size() / 5); kalan > 0;) {
            int n = 32;
            while (n > kalan)
                n /= 2;
            auto it = m_eklemeler.constFind(n);
            if (it == m_eklemeler.cend()) it = m_eklemeler.insert(n, ekleme(n));
            c.execute(*it, ortakDegerler + degerler.mid(bas * 5, n * 5));
            bas += n;
            kalan -= n;
        }
    };
    try {
        int yazilan = 0;
        for (qsizetype i = 0; i < d.columns.size(); ++i) {
            if (d.columns[i].compare(d.keyColumn, Qt::CaseInsensitive) == 0) continue;
            const QString eski = d.kind == db::ChangeKind::Insert ? QString() : DegerMetni(d.before.value(i));
            const QString yeni = d.kind == db::ChangeKind::Delete ? QString() : DegerMetni(d.after.value(i));
            if (eski == yeni && eski.isNull() == yeni.isNull()) continue;
            yaz(d.columns[i], eski, yeni);
            ++yazilan;
        }
        // a row inserted or deleted without a value still leaves its trace
        if (yazilan == 0 && d.kind != db::ChangeKind::Update) {
            yaz({}, {}, {});
            ++yazilan;
        }
        gonder();
        if (yazilan == 0) return;
        const int n = c.execute(
            QStringLiteral("UPDATE ANT_DEGISIKLIKZINCIR SET SONSIRA = :SIRA, SONOZET = :OZET WHERE ZINCIRID = :ID "
                           "AND SONSIRA = :ESKISIRA"),
            {m_sira, bagla(m_ozet), m_basId, basSira});
        if (n != 1)
            throw db::DbError(QStringLiteral("Değişiklik geçmişinin zinciri başka bir iş istasyonunca ilerletilmiş; "
                                             "hiçbir şey kaydedilmedi, lütfen yeniden deneyiniz."));
    } catch (...) {
        // the transaction rolls back: what it wrote of the chain goes with it
        m_sira = basSira;
        m_ozet = basOzet;
        throw;
    }
}

void GecmisKaydiniBaslat(TDM1& dm) {
    dm.TarvoDB.setChangeRecorder(nullptr);
    dm.Degisiklikler = std::make_unique<DegisiklikKaydedici>(dm.KullaniciId, dm.KullaniciLOGON,
                                                             QSysInfo::machineHostName());
    dm.TarvoDB.setChangeRecorder(dm.Degisiklikler.get());
}

void ZincirBasiniHazirla(db::Connection& c) {
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIKZINCIR")).toInt() > 0) return;
    QVariant sira = 0;
    QVariant ozet;
    {
        db::Rows r(c, QStringLiteral("SELECT SIRA, OZET FROM ANT_DEGISIKLIK WHERE SIRA = (SELECT MAX(SIRA) FROM "
                                     "ANT_DEGISIKLIK)"));
        if (r.next()) {
            sira = r.value(0);
            ozet = r.value(1);
        }
    }
    c.execute(QStringLiteral("INSERT INTO ANT_DEGISIKLIKZINCIR (SONSIRA, SONOZET) VALUES (:SIRA, :OZET)"),
              {sira, bagla(ozet)});
}

DogrulamaSonucu GecmisiDogrula(db::Connection& c) {
    DogrulamaSonucu sonuc;
    QVariant basSira, basOzet;
    bool basVar = false;
    {
        db::Rows r(c, QStringLiteral("SELECT SONSIRA, SONOZET FROM ANT_DEGISIKLIKZINCIR ORDER BY ZINCIRID"));
        if (r.next()) {
            basVar = true;
            basSira = r.value(0);
            basOzet = r.value(1);
        }
    }
    const auto hata = [&](const QString& metin) {
        sonuc.tamam = false;
        sonuc.hata = metin;
        return sonuc;
    };
    db::Rows r(c, QStringLiteral("SELECT DEGISIKLIKID, SIRA, ZAMAN, KULLANICIID, KULLANICILOGON, ISTASYON, KOMUT, "
                                 "TABLO, ISLEM, ANAHTAR, ANTBEYANNAMEID, KOLON, ESKIDEGER, YENIDEGER, OZET FROM "
                                 "ANT_DEGISIKLIK ORDER BY DEGISIKLIKID"));
    QString onceki;
    int beklenen = 1;
    while (r.next()) {
        GecmisSatiri s;
        const QVariant id = r.value(0);
        s.sira = r.value(1).toInt();
        s.zaman = zamanOku(r.value(2));
        s.kullaniciId = tamSayi(r.value(3));
        s.kullaniciLogon = metinOku(r.value(4));
        s.istasyon = metinOku(r.value(5));
        s.komut = metinOku(r.value(6));
        s.tablo = metinOku(r.value(7));
        s.islem = metinOku(r.value(8));
        s.anahtar = tamSayi(r.value(9));
        s.antBeyannameId = tamSayi(r.value(10));
        s.kolon = metinOku(r.value(11));
        s.eskiDeger = metinOku(r.value(12));
        s.yeniDeger = metinOku(r.value(13));
        const QString ozet = metinOku(r.value(14));
        if (s.sira != beklenen) {
            if (s.sira > beklenen)
                return hata(QStringLiteral("HATA: Değişiklik geçmişinin %1. satırı eksik (silinmiş); ardından gelen "
                                           "satır: %2. satır, DEGISIKLIKID %3.")
                                .arg(beklenen)
                                .arg(s.sira)
                                .arg(id.toString()));
            return hata(QStringLiteral("HATA: Değişiklik geçmişinin %1. satırı (DEGISIKLIKID %2) sırasında değil; "
                                       "beklenen sıra %3.")
                            .arg(s.sira)
                            .arg(id.toString())
                            .arg(beklenen));
        }
        if (SatirOzeti(onceki, s) != ozet)
            return hata(QStringLiteral("HATA: Değişiklik geçmişinin %1. satırı (DEGISIKLIKID %2) özetiyle uyuşmuyor: "
                                       "içeriği ya da bir önceki satırla bağı değiştirilmiş.")
                            .arg(s.sira)
                            .arg(id.toString()));
        onceki = ozet;
        ++beklenen;
        ++sonuc.satirSayisi;
    }
    const int son = beklenen - 1;
    if (!basVar)
        return hata(QStringLiteral("HATA: Değişiklik geçmişinin zincir başı (ANT_DEGISIKLIKZINCIR) yok."));
    if (basSira.toInt() > son)
        return hata(QStringLiteral("HATA: Değişiklik geçmişinin %1. satırı eksik (silinmiş); zincir başı %2. satırı "
                                   "gösteriyor.")
                        .arg(son + 1)
                        .arg(basSira.toInt()));
    const QString bas = metinOku(basOzet);
    if (basSira.toInt() != son || bas != onceki)
        return hata(QStringLiteral("HATA: Değişiklik geçmişinin son satırı (%1. satır) zincir başıyla uyuşmuyor.")
                        .arg(son));
    sonuc.tamam = true;
    return sonuc;
}

} // namespace history
