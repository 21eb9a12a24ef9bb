/*
 * Records changes to six warehouse tables as a hash-chained history, and checks that chain. For
 * each row change inside a transaction, the connection calls record. record turns the change into
 * a JSON item and groups it with others of the same declaration and the same current command from
 * the Komut stack. At commit, transactionCommitting writes each group as one ANT_DEGISIKLIK row.
 * Each such row is numbered on from the last and hashed over the previous row's hash and its own
 * fields; on SQL Server the chain head is then advanced. One text form for values is shared by the
 * JSON writers and DegerMetni, so GecmisiDogrula can recompute every hash from the stored text.
 */
#include "history/DegisiklikKaydi.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/RowStore.h"
#include "platform/db/Rows.h"
#include "platform/system/Sha256.h"
#include "schema/DataModule1.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>
#include <QSysInfo>
#include <QtEndian>
#include <charconv>
#include <string>

namespace history {

namespace {

// Stack of command names pushed by live Komut objects; the innermost one names the command that
// new history rows are grouped under.
QStringList& komutlar() {
    static QStringList k;
    return k;
}

// Only changes to these six tables are recorded; names are compared exactly, case included.
const QSet<QString>& antrepoTablolari() {
    static const QSet<QString> t{QStringLiteral("ANT_BEYANNAME"), QStringLiteral("ANT_HAREKET"),
                                 QStringLiteral("ANT_TEMINAT"),   QStringLiteral("ANT_OZETBEYAN"),
                                 QStringLiteral("ANT_ACMA"),      QStringLiteral("ANT_SABITLER")};
    return t;
}

const QString kGecmisEkle = QStringLiteral(
    "INSERT INTO ANT_DEGISIKLIK (SIRA, ZAMAN, KULLANICIID, KULLANICILOGON, ISTASYON, KOMUT, ANTBEYANNAMEID, "
    "DEGISIKLIKLER, OZET) VALUES (:SIRA, :ZAMAN, :KULLANICIID, :KULLANICILOGON, :ISTASYON, :KOMUT, "
    ":ANTBEYANNAMEID, :DEGISIKLIKLER, :OZET)");

// Null text is bound as null, empty text as empty.
QVariant bagla(const QString& s) {
    return s.isNull() ? QVariant() : QVariant(s);
}

QVariant bagla(const QVariant& v) {
    return db::isNullValue(v) ? QVariant() : v;
}

// A value that is not null as text, empty included.
QString metinDegeri(const QVariant& v) {
    const QString s = v.toString();
    return s.isNull() ? QString(QStringLiteral("")) : s;
}

// Text of a column read back: null stays null, anything else is text, empty included.
QString metinOku(const QVariant& v) {
    return db::isNullValue(v) ? QString() : metinDegeri(v);
}

// A time column read back as text is parsed; otherwise the driver's date-time is used. Null gives
// an invalid time, which zamanMetni turns into a null field.
QDateTime zamanOku(const QVariant& v) {
    if (db::isNullValue(v)) return {};
    if (v.typeId() == QMetaType::QString) return db::parseDateTimeText(v.toString());
    return v.toDateTime();
}

// Integer ids are brought to one 64-bit type, with null kept as null, so a value read back renders
// the same DegerMetni text as the value that was written.
QVariant tamSayi(const QVariant& v) {
    return db::isNullValue(v) ? QVariant() : QVariant(v.toLongLong());
}

// Length-prefixed field: a marker byte 1, the length as four big-endian bytes, then the bytes, so
// "ab" becomes 01 00 00 00 02 'a' 'b'. The prefix keeps fields from running together, so "ab","c"
// and "a","bc" hash differently.
void baytlarEkle(QByteArray& out, QByteArrayView utf8) {
    char bas[5] = {1};
    qToBigEndian(quint32(utf8.size()), bas + 1);
    out.append(bas, 5);
    out.append(utf8);
}

// A null field is the single byte 0, unlike an empty one (01 00 00 00 00), so null and empty
// values give different hashes.
void alanEkle(QByteArray& out, const QString& s) {
    if (s.isNull()) {
        out.append('\0');
        return;
    }
    baytlarEkle(out, s.toUtf8());
}

QString zamanMetni(const QDateTime& dt) {
    return dt.isValid() ? DegerMetni(dt) : QString();
}

} // namespace

// Pushes ad for this object's lifetime. Komut objects must end in reverse order of creation,
// because the destructor pops the last name whatever it is.
Komut::Komut(const QString& ad) {
    komutlar().append(ad);
}

Komut::~Komut() {
    komutlar().removeLast();
}

QString Komut::gecerli() {
    // Falls back to a fixed name when no Komut is alive.
    return komutlar().isEmpty() ? QStringLiteral("TarvoAntrepo") : komutlar().last();
}

namespace {

// The history's text is built in a std::string: its appends are inline, and this runs for
// every value of every row written.
using Metin = std::string;

// 32 bytes hold the decimal text of any 64-bit integer, sign included.
template <typename T> void sayiEkle(Metin& out, T deger) {
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, deger);
    out.append(b, r.ptr);
}

// Writes only the last two decimal digits: 7 gives "07" and 123 gives "23".
void ikiHane(Metin& out, int n) {
    out += char('0' + n / 10 % 10);
    out += char('0' + n % 10);
}

// The value's text where it is not text of its own (numbers, flags, dates, bytes), in ASCII;
// false for text, which the caller writes.
bool sayiMetni(Metin& out, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        out += v.toBool() ? '1' : '0';
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        // two places, rounded as printf does, the same in every locale
        char b[400];
        // Fixed notation of the largest double needs over 300 digits, hence the size of the
        // buffer.
        const auto r = std::to_chars(b, b + sizeof b, v.toDouble(), std::chars_format::fixed, 2);
        out.append(b, r.ptr);
        return true;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sayiEkle(out, v.toLongLong());
        return true;
    // Unsigned 64-bit values keep their own conversion, so values above the signed range are not
    // read through toLongLong.
    case QMetaType::ULongLong:
        sayiEkle(out, v.toULongLong());
        return true;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // A date alone counts as midnight: 5 March 2024 reads "2024-03-05 00:00:00".
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        int y = 0, a = 0, g = 0;
        dt.date().getDate(&y, &a, &g);
        const QTime t = dt.time();
        char b[16];
        const auto r = std::to_chars(b, b + sizeof b, y);
        // The year is padded with leading zeros to four digits: year 812 gives "0812".
        for (auto n = r.ptr - b; n < 4; ++n)
            out += '0';
        out.append(b, r.ptr);
        out += '-';
        ikiHane(out, a);
        out += '-';
        ikiHane(out, g);
        out += ' ';
        ikiHane(out, t.hour());
        out += ':';
        ikiHane(out, t.minute());
        out += ':';
        ikiHane(out, t.second());
        // Milliseconds appear only when they are not zero, as three digits: 45 ms gives ".045",
        // that is 0 from 45/100 and then "45".
        if (t.msec() != 0) {
            out += '.';
            out += char('0' + t.msec() / 100);
            ikiHane(out, t.msec());
        }
        return true;
    }
    case QMetaType::QByteArray: {
        // Bytes are written as lowercase hex, two characters per byte.
        const QByteArray hex = v.toByteArray().toHex();
        out.append(hex.constData(), size_t(hex.size()));
        return true;
    }
    // QString and every other type go back to the caller, which writes their text.
    default:
        return false;
    }
}

// A JSON string of the text, in ASCII.
void jsonMetni(Metin& out, QStringView s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u >= 0x20 && u < 0x7f) {
            if (u == '"' || u == '\\') out += '\\';
            out += char(u);
        } else {
            const char e[6] = {'\\', 'u', hex[u >> 12], hex[(u >> 8) & 15], hex[(u >> 4) & 15], hex[u & 15]};
            out.append(e, 6);
        }
    }
    out += '"';
}

// A value as one JSON item: null, or its DegerMetni as a string.
void jsonDegeri(Metin& out, const QVariant& v) {
    if (db::isNullValue(v)) {
        out += "null";
        return;
    }
    // The opening quote is written before the type is known. For text it is cut off again at bas,
    // because jsonMetni writes its own quotes. Number, date and hex texts contain no quote or
    // backslash, so 12.5 becomes "12.50" with no escaping.
    const size_t bas = out.size();
    out += '"';
    if (sayiMetni(out, v)) {
        out += '"';
        return;
    }
    out.resize(bas);
    // A QString is read in place; any other type goes through metinDegeri.
    if (v.typeId() == QMetaType::QString)
        jsonMetni(out, *static_cast<const QString*>(v.constData()));
    else
        jsonMetni(out, metinDegeri(v));
}

void jsonMetniYaDaNull(Metin& out, const QString& s) {
    if (s.isNull())
        out += "null";
    else
        jsonMetni(out, s);
}

// The start of one written row's item, up to its columns' list: [table,key,"E",[
void satirBasi(Metin& out, const QString& tablo, const QVariant& anahtar, const QString& islem) {
    out += '[';
    jsonMetni(out, tablo);
    out += ',';
    // The key is written as a bare JSON integer, or as null when the row has none.
    if (db::isNullValue(anahtar))
        out += "null";
    else
        sayiEkle(out, anahtar.toLongLong());
    out += ',';
    jsonMetni(out, islem);
    out += ",[";
}

// One column's item, its values already JSON: [column,value] of an inserted or deleted row,
// [column,old,new] of an updated one (yeni given).
void alanYaz(Metin& out, QStringView kolon, std::string_view deger, std::string_view yeni = {}) {
    out += '[';
    jsonMetni(out, kolon);
    out += ',';
    out += deger;
    // An empty yeni selects the two-item form; a written JSON value is never empty, since it is at
    // least null or a pair of quotes.
    if (!yeni.empty()) {
        out += ',';
        out += yeni;
    }
    out += ']';
}

QString jsonMetinOku(const QJsonValue& v) {
    // JSON null reads as a null string, a string as its text, and any other JSON type as empty
    // text.
    return v.isNull() ? QString() : v.toString(QStringLiteral(""));
}

} // namespace

QString DegerMetni(const QVariant& v) {
    // Null gives a null string; numbers, flags, dates and bytes give their ASCII form; text gives
    // a non-null string, empty included. jsonDegeri quotes this same text, so a value and its
    // stored text agree.
    if (db::isNullValue(v)) return {};
    Metin b;
    if (sayiMetni(b, v)) return QString::fromLatin1(b.data(), qsizetype(b.size()));
    return metinDegeri(v);
}

// Writes the same item layout as record, from values already in text. An update's field becomes
// [column,old,new], an insert's [column,new], and any other operation's [column,old].
QByteArray DegisikliklerMetni(const QList<SatirDegisikligi>& satirlar) {
    Metin out = "[";
    for (const SatirDegisikligi& s : satirlar) {
        // out holds only "[" until the first row is written, so a size above 1 means a separator
        // is needed.
        if (out.size() > 1) out += ',';
        satirBasi(out, s.tablo, s.anahtar, s.islem);
        bool ilk = true;
        Metin eski, yeni;
        for (const AlanDegisikligi& a : s.alanlar) {
            if (!std::exchange(ilk, false)) out += ',';
            eski.clear();
            yeni.clear();
            jsonMetniYaDaNull(eski, a.eski);
            jsonMetniYaDaNull(yeni, a.yeni);
            if (s.islem == kGuncelleme)
                alanYaz(out, a.kolon, eski, yeni);
            else
                alanYaz(out, a.kolon, s.islem == kEkleme ? yeni : eski);
        }
        out += "]]";
    }
    out += ']';
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray AlanMetni(const QString& kolon, const QString& deger) {
    Metin d, out;
    jsonMetniYaDaNull(d, deger);
    alanYaz(out, kolon, d);
    return QByteArray(out.data(), qsizetype(out.size()));
}

QList<SatirDegisikligi> DegisiklikleriCoz(const QString& metin) {
    QList<SatirDegisikligi> out;
    // Text that is not a JSON array gives an empty document array, and so an empty list.
    const QJsonDocument d = QJsonDocument::fromJson(metin.toUtf8());
    for (const QJsonValue& sv : d.array()) {
        const QJsonArray s = sv.toArray();
        // A malformed row or field throws away everything parsed so far, giving an empty list
        // rather than a partial one.
        if (s.size() != 4 || !s.at(3).isArray()) return {};
        SatirDegisikligi satir;
        satir.tablo = s.at(0).toString();
        // A key that is not a JSON number leaves anahtar as it was constructed.
        if (s.at(1).isDouble()) satir.anahtar = qint64(s.at(1).toDouble());
        satir.islem = s.at(2).toString();
        // an insert keeps its new values, a delete its old ones, an update both
        const bool ekleme = satir.islem == kEkleme, silme = satir.islem == kSilme;
        for (const QJsonValue& av : s.at(3).toArray()) {
            const QJsonArray a = av.toArray();
            if (a.size() != (ekleme || silme ? 2 : 3)) return {};
            const QString deger = jsonMetinOku(a.at(1));
            if (ekleme)
                satir.alanlar.append({a.at(0).toString(), QString(), deger});
            else if (silme)
                satir.alanlar.append({a.at(0).toString(), deger, QString()});
            else
                satir.alanlar.append({a.at(0).toString(), deger, jsonMetinOku(a.at(2))});
        }
        out.append(satir);
    }
    return out;
}

namespace {

QString ozetHesapla(const QString& onceki, const GecmisSatiri& s, QByteArrayView degisiklikler) {
    // The first row chains to 64 '0' characters in place of a previous hash; each later row starts
    // from the previous row's hex hash. The fields follow in a fixed order, each length-prefixed.
    // SatirOzeti recomputes them in the same order, so changing that order or any field's text
    // makes the stored hashes fail to verify.
    QByteArray veri = onceki.isEmpty() ? QByteArray(64, '0') : onceki.toLatin1();
    veri.reserve(veri.size() + 256 + degisiklikler.size());
    alanEkle(veri, QString::number(s.sira));
    alanEkle(veri, zamanMetni(s.zaman));
    alanEkle(veri, DegerMetni(s.kullaniciId));
    alanEkle(veri, s.kullaniciLogon);
    alanEkle(veri, s.istasyon);
    alanEkle(veri, s.komut);
    alanEkle(veri, DegerMetni(s.antBeyannameId));
    baytlarEkle(veri, degisiklikler);
    return QString::fromLatin1(sys::sha256Hex(veri));
}

} // namespace

QString SatirOzeti(const QString& oncekiOzet, const GecmisSatiri& s) {
    // The stored change text is ASCII JSON, so its UTF-8 bytes equal the Latin-1 bytes that were
    // hashed at commit.
    return ozetHesapla(oncekiOzet, s, s.degisiklikler.toUtf8());
}

DegisiklikKaydedici::DegisiklikKaydedici(const QVariant& kullaniciId, const QString& kullaniciLogon,
                                         const QString& istasyon)
    : m_kullaniciId(kullaniciId), m_logon(kullaniciLogon), m_istasyon(istasyon) {}

bool DegisiklikKaydedici::records(const QString& table) const {
    return antrepoTablolari().contains(table);
}

void DegisiklikKaydedici::transactionEnded(bool) {
    // committed, it is stored; rolled back, it goes with the rows it told of
    m_gruplar.clear();
    m_kalemIslemi.clear();
}

QVariant DegisiklikKaydedici::islemiBul(db::Connection& c, const db::RowChange& d, const QVariantList& degerler) {
    // Columns are looked up by exact name; a missing column gives null, as does a null value.
    const auto deger = [&](const QString& kolon) {
        const qsizetype i = d.columns.indexOf(kolon);
        return i < 0 ? QVariant() : tamSayi(degerler.value(i));
    };
    // A declaration row belongs to itself.
    if (d.table == QLatin1String("ANT_BEYANNAME")) return tamSayi(d.key);
    if (d.table == QLatin1String("ANT_HAREKET")) {
        const QVariant islem = deger(QStringLiteral("ANTBEYANNAMEID"));
        // The answer is kept under the movement's key, so later ANT_OZETBEYAN or ANT_ACMA rows of
        // this movement in the same transaction need no query; transactionEnded drops this cache.
        m_kalemIslemi.insert(d.key.toInt(), islem);
        return islem;
    }
    if (d.table == QLatin1String("ANT_TEMINAT")) return deger(QStringLiteral("ANTBEYANNAMEID"));
    if (d.table == QLatin1String("ANT_OZETBEYAN") || d.table == QLatin1String("ANT_ACMA")) {
        const QVariant kalem = deger(QStringLiteral("ANTHAREKETID"));
        if (kalem.isNull()) return {};
        const auto it = m_kalemIslemi.constFind(kalem.toInt());
        if (it != m_kalemIslemi.cend()) return *it;
        // A movement not seen yet in this transaction is read from ANT_HAREKET on the same
        // connection, and the answer is cached, null included.
        const QVariant islem = tamSayi(c.scalar(
            QStringLiteral("SELECT ANTBEYANNAMEID FROM ANT_HAREKET WHERE ANTHAREKETID = :ID"), {kalem}));
        m_kalemIslemi.insert(kalem.toInt(), islem);
        return islem;
    }
    // Rows of any other table have no declaration and group under a null id.
    return {};
}

void DegisiklikKaydedici::record(db::Connection& c, const db::RowChange& d) {
    if (!c.inTransaction())
        throw db::DbError(QStringLiteral("Değişiklik geçmişi yalnız bir işlem (transaction) içinde yazılır."));
    const QString islem =
        d.kind == db::ChangeKind::Insert ? kEkleme : d.kind == db::ChangeKind::Update ? kGuncelleme : kSilme;
    // the row's item, as JSON, straight from the values: an insert's new values, a delete's
    // old ones, an update's changed columns with both
    Metin satir;
    // The reserve estimates 48 bytes of heading and 40 per column; the string grows beyond it when
    // needed.
    satir.reserve(48 + 40 * size_t(d.columns.size()));
    satirBasi(satir, d.table, tamSayi(d.key), islem);
    const size_t bos = satir.size();
    Metin eski, yeni;
    for (qsizetype i = 0; i < d.columns.size(); ++i) {
        // The key column is skipped because the key already stands in the row's heading.
        if (d.columns[i].compare(d.keyColumn, Qt::CaseInsensitive) == 0) continue;
        eski.clear();
        yeni.clear();
        if (d.kind == db::ChangeKind::Update) {
            // Old and new values are compared as written JSON text, not as values: 1.001 and 1.004
            // both read "1.00" and count as unchanged, and an int 5 matches a 64-bit 5.
            jsonDegeri(eski, d.before.value(i));
            jsonDegeri(yeni, d.after.value(i));
            if (eski == yeni) continue;
        } else {
            // An insert needs an after value for every column, and a delete a before value.
            const QVariant& deger = d.kind == db::ChangeKind::Insert ? d.after.at(i) : d.before.at(i);
            if (db::isNullValue(deger)) continue; // null before an insert and after a delete alike
            jsonDegeri(eski, deger);
        }
        // bos marks the end of the heading, so commas go only between fields.
        if (satir.size() > bos) satir += ',';
        alanYaz(satir, d.columns[i], eski, yeni);
    }
    // an update that changed nothing leaves no trace; an insert or delete always does
    if (satir.size() == bos && d.kind == db::ChangeKind::Update) return;
    satir += "]]";

    // The declaration is found from the values that exist for the kind: the old ones for a delete,
    // the new ones otherwise.
    const QVariant islemId = islemiBul(c, d, d.kind == db::ChangeKind::Delete ? d.before : d.after);
    const QString komut = Komut::gecerli();
    Grup* grup = nullptr;
    // Rows of the same declaration under the same command share one group, and so one history row;
    // groups keep the order of their first row.
    for (Grup& g : m_gruplar)
        if (g.antBeyannameId == islemId && g.komut == komut) grup = &g;
    if (!grup) {
        m_gruplar.append({islemId, komut, {}});
        // The pointer is taken after the append, so it refers to the list's current storage.
        grup = &m_gruplar.last();
    } else {
        grup->satirlar += ',';
    }
    grup->satirlar += satir;
}

// Called with the transaction's writes done: on SQLite they hold the database's lock, on SQL
// Server the recorder's lock was taken before the first. The chain's head and the clock are
// read now, once per transaction.
void DegisiklikKaydedici::transactionCommitting(db::Connection& c) {
    // A transaction that recorded nothing reads no head and writes no history row.
    if (m_gruplar.isEmpty()) return;
    // SQLite's head is the last row itself, its tail kept by the table's own sequence (see
    // GecmisiDogrula): a head row of its own would be one more page written by every commit.
    const bool basSatiri = c.backend() != db::Backend::Sqlite;
    QVariant basId;
    int basSira = 0;
    QString ozet;
    GecmisSatiri s;
    {
        // The server's clock is read in the same statement as the head, so every row of this
        // transaction gets one time. On SQLite an empty history makes the subqueries give null,
        // which reads as number 0 and a null hash, so the first row chains to the seed.
        db::Rows r(c, basSatiri ? QStringLiteral("SELECT ZINCIRID, SONSIRA, SONOZET, ") + c.dialect().currentDateTime() +
                                      QStringLiteral(" FROM ANT_DEGISIKLIKZINCIR ORDER BY ZINCIRID")
                                : QStringLiteral("SELECT 0, (SELECT SIRA FROM ANT_DEGISIKLIK ORDER BY DEGISIKLIKID DESC "
                                                 "LIMIT 1), (SELECT OZET FROM ANT_DEGISIKLIK ORDER BY DEGISIKLIKID DESC "
                                                 "LIMIT 1), ") +
                                      c.dialect().currentDateTime());
        // Only the head-row query can return no row.
        if (!r.next())
            throw db::DbError(QStringLiteral("Değişiklik geçmişinin zincir başı (ANT_DEGISIKLIKZINCIR) bulunamadı; "
                                             "hiçbir şey kaydedilmedi."));
        basId = r.value(0);
        basSira = r.value(1).toInt();
        ozet = metinOku(r.value(2));
        const QDateTime zaman = zamanOku(r.value(3));
        s.zaman = zaman.addMSecs(-zaman.time().msec()); // whole seconds: every server keeps them exactly
    }
    s.sira = basSira;
    s.kullaniciId = m_kullaniciId;
    s.kullaniciLogon = m_logon;
    s.istasyon = m_istasyon;
    // The truncated time is converted once, for binding; the hash uses s.zaman itself, which must
    // read back as the same text.
    const QVariant zaman = c.dialect().toServer(s.zaman);
    for (const Grup& g : std::as_const(m_gruplar)) {
        // Rows are numbered on from the head: with a head of 41 and two groups, they get 42 and
        // 43, each hashed on the one before.
        ++s.sira;
        s.komut = g.komut;
        s.antBeyannameId = g.antBeyannameId;
        Metin degisiklikler;
        degisiklikler.reserve(g.satirlar.size() + 2);
        degisiklikler += '[';
        degisiklikler += g.satirlar;
        degisiklikler += ']';
        ozet = ozetHesapla(ozet, s, QByteArrayView(degisiklikler.data(), qsizetype(degisiklikler.size())));
        c.execute(kGecmisEkle,
                  {s.sira, zaman, bagla(s.kullaniciId), bagla(s.kullaniciLogon), bagla(s.istasyon), bagla(s.komut),
                   bagla(s.antBeyannameId), QString::fromLatin1(degisiklikler.data(), qsizetype(degisiklikler.size())),
                   ozet});
    }
    if (basSatiri) {
        // Advances the head only if it still shows the number read above. If another station
        // committed in between, no row matches and n is 0.
        const int n = c.execute(
            QStringLiteral("UPDATE ANT_DEGISIKLIKZINCIR SET SONSIRA = :SIRA, SONOZET = :OZET WHERE ZINCIRID = :ID "
                           "AND SONSIRA = :ESKISIRA"),
            {s.sira, bagla(ozet), basId, basSira});
        if (n != 1)
            throw db::DbError(QStringLiteral("Değişiklik geçmişinin zinciri başka bir iş istasyonunca ilerletilmiş; "
                                             "hiçbir şey kaydedilmedi, lütfen yeniden deneyiniz."));
    }
    // written into the transaction: a commit that fails and is tried again must not write them twice
    m_gruplar.clear();
}

void GecmisKaydiniBaslat(TDM1& dm) {
    // The connection is detached first because the assignment below destroys the previous
    // recorder, and the connection must not keep a pointer to a freed one.
    dm.TarvoDB.setChangeRecorder(nullptr);
    // The station is the machine's host name; the user id and logon are taken from dm at this
    // call.
    dm.Degisiklikler = std::make_unique<DegisiklikKaydedici>(dm.KullaniciId, dm.KullaniciLOGON,
                                                             QSysInfo::machineHostName());
    dm.TarvoDB.setChangeRecorder(dm.Degisiklikler.get());
}

void EskiGecmisiAyir(db::Connection& c) {
    // Old-format history is recognised by its KOLON column; without that column nothing is
    // renamed, so later calls do nothing.
    if (c.backend() == db::Backend::Sqlite) {
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('ANT_DEGISIKLIK') WHERE name = 'KOLON'"))
                .toInt() == 0)
            return;
        // Both renames and the index drops run inside one transaction.
        db::Transaction t(c);
        c.execute(QStringLiteral("ALTER TABLE ANT_DEGISIKLIK RENAME TO ANT_DEGISIKLIK_ESKI"));
        c.execute(QStringLiteral("ALTER TABLE ANT_DEGISIKLIKZINCIR RENAME TO ANT_DEGISIKLIKZINCIR_ESKI"));
        // the new table's indexes take these names
        c.execute(QStringLiteral("DROP INDEX IF EXISTS IX_ANT_DEGISIKLIK_BEYANNAME"));
        c.execute(QStringLiteral("DROP INDEX IF EXISTS IX_ANT_DEGISIKLIK_ZAMAN"));
        t.commit();
        return;
    }
    // the primary keys' names are the schema's, so they move aside too
    c.execute(QStringLiteral(
        "if exists (select 1 from syscolumns where name = 'KOLON' and id = object_id('ANT_DEGISIKLIK')) begin "
        "exec sp_rename 'ANT_DEGISIKLIK', 'ANT_DEGISIKLIK_ESKI'; "
        "exec sp_rename 'PK_ANT_DEGISIKLIK', 'PK_ANT_DEGISIKLIK_ESKI'; "
        "exec sp_rename 'ANT_DEGISIKLIKZINCIR', 'ANT_DEGISIKLIKZINCIR_ESKI'; "
        "exec sp_rename 'PK_ANT_DEGISIKLIKZINCIR', 'PK_ANT_DEGISIKLIKZINCIR_ESKI' end"));
}

// SQLite keeps no head row. Elsewhere a head is created once, while the chain table is empty. It
// continues from the history row with the highest number, or starts at 0 with a null hash when
// there is none.
void ZincirBasiniHazirla(db::Connection& c) {
    if (c.backend() == db::Backend::Sqlite) return;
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
    // The tail: SQL Server's head row holds the last row's number and hash; on SQLite every row's
    // key is its number (keys are never given twice, and a rolled-back insert takes its key
    // back), and the table's sequence holds the last key ever stored.
    const bool basSatiri = c.backend() != db::Backend::Sqlite;
    QVariant basSira, basOzet;
    bool basVar = false;
    {
        // On SQLite the COALESCE query returns a row even when the table has no sequence entry,
        // giving 0.
        db::Rows r(c, basSatiri ? QStringLiteral("SELECT SONSIRA, SONOZET FROM ANT_DEGISIKLIKZINCIR ORDER BY ZINCIRID")
                                : QStringLiteral("SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = "
                                                 "'ANT_DEGISIKLIK'), 0)"));
        if (r.next()) {
            basVar = true;
            basSira = r.value(0);
            if (basSatiri) basOzet = r.value(1);
        }
    }
    // Stores the message and returns the result so far, so satirSayisi counts the rows verified
    // before the failure.
    const auto hata = [&](const QString& metin) {
        sonuc.tamam = false;
        sonuc.hata = metin;
        return sonuc;
    };
    db::Rows r(c, QStringLiteral("SELECT DEGISIKLIKID, SIRA, ZAMAN, KULLANICIID, KULLANICILOGON, ISTASYON, KOMUT, "
                                 "ANTBEYANNAMEID, DEGISIKLIKLER, OZET FROM "
                                 "ANT_DEGISIKLIK ORDER BY DEGISIKLIKID"));
    QString onceki;
    // Numbers must run 1, 2, 3 in key order; the first break ends the check.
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
        s.antBeyannameId = tamSayi(r.value(7));
        s.degisiklikler = metinOku(r.value(8));
        const QString ozet = metinOku(r.value(9));
        // A number above the expected one means rows were removed: rows 1 to 4 followed by 6
        // report row 5 missing. A lower number means a repeated or misplaced one.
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
        // On SQLite the key and the number must also match.
        if (!basSatiri && id.toLongLong() != s.sira)
            return hata(QStringLiteral("HATA: Değişiklik geçmişinin %1. satırının numarası (DEGISIKLIKID %2) sırasıyla "
                                       "uyuşmuyor: önceki satırlar silinmiş.")
                            .arg(s.sira)
                            .arg(id.toString()));
        // Each hash is recomputed from the row's own fields and the previous row's stored hash.
        // Editing a row fails its own check; replacing its hash as well fails the next row's
        // check.
        if (SatirOzeti(onceki, s) != ozet)
            return hata(QStringLiteral("HATA: Değişiklik geçmişinin %1. satırı (DEGISIKLIKID %2) özetiyle uyuşmuyor: "
                                       "içeriği ya da bir önceki satırla bağı değiştirilmiş.")
                            .arg(s.sira)
                            .arg(id.toString()));
        onceki = ozet;
        ++beklenen;
        ++sonuc.satirSayisi;
    }
    // son is the last verified number, and 0 for an empty history.
    const int son = beklenen - 1;
    if (!basVar)
        return hata(QStringLiteral("HATA: Değişiklik geçmişinin zincir başı (ANT_DEGISIKLIKZINCIR) yok."));
    // A head ahead of the last row means rows were removed from the end: five rows on SQLite with
    // sequence 6 report row 6 missing.
    if (basSira.toInt() > son)
        return hata(QStringLiteral("HATA: Değişiklik geçmişinin %1. satırı eksik (silinmiş); zincir başı %2. satırı "
                                   "gösteriyor.")
                        .arg(son + 1)
                        .arg(basSira.toInt()));
    const QString bas = metinOku(basOzet);
    // A head behind the last row is a mismatch, and so, on SQL Server, is a head hash that differs
    // from the last row's. An empty history passes with a head at 0 and a null hash.
    if (basSira.toInt() != son || (basSatiri && bas != onceki))
        return hata(QStringLiteral("HATA: Değişiklik geçmişinin son satırı (%1. satır) zincir başıyla uyuşmuyor.")
                        .arg(son));
    sonuc.tamam = true;
    return sonuc;
}

} // namespace history
