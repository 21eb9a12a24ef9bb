#pragma once

#include "platform/db/ChangeRecorder.h"

#include <QDateTime>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <string>

class TDM1;

namespace db {
class Connection;
}

namespace history {

inline const QString kGecmisTablosu = QStringLiteral("ANT_DEGISIKLIK");
inline const QString kZincirTablosu = QStringLiteral("ANT_DEGISIKLIKZINCIR");
// The lock under which every workstation moves the chain on, and the longest wait for it.
inline const QString kGecmisKilidi = QStringLiteral("TarvoAntrepo.Degisiklik");
inline constexpr int kGecmisKilitBeklemeMs = 10000;

// What a history row says was done to its row.
inline const QString kEkleme = QStringLiteral("E");
inline const QString kGuncelleme = QStringLiteral("G");
inline const QString kSilme = QStringLiteral("S");

// The command under way, named in the history rows written meanwhile; the innermost of
// nested commands names them. Lives on the stack for the length of the command.
class Komut {
public:
    explicit Komut(const QString& ad);
    ~Komut();
    Komut(const Komut&) = delete;
    Komut& operator=(const Komut&) = delete;
    // The name of the command under way; "TarvoAntrepo" outside any.
    static QString gecerli();
};

// A value as the history keeps it: text that gives the value back exactly (numbers in the
// C locale, decimals with two places, date-times as "yyyy-MM-dd HH:mm:ss", flags 1 or 0);
// a null string for null.
QString DegerMetni(const QVariant& deger);

// What one history row records (DEGISIKLIKLER): every row one transaction wrote of one
// operation, in the order written, each with every column it changed. Kept as JSON:
//   [[table, key, "E", [[column, new value], ...]],             an insert: its values
//    [table, key, "G", [[column, old value, new value], ...]],  an update: what changed
//    [table, key, "S", [[column, old value], ...]], ...]        a delete: its values
// each value as DegerMetni writes it, or null; an insert's or a delete's null values left out.
// Written by the recorder only, always alike and in ASCII (anything else as \u escapes), so
// that every server's code page keeps it as hashed.
struct AlanDegisikligi {
    QString kolon;
    QString eski; // null: none (an insert, or the value was null)
    QString yeni; // null: none (a delete, or the value is null)
    friend bool operator==(const AlanDegisikligi&, const AlanDegisikligi&) = default;
};
struct SatirDegisikligi {
    QString tablo;
    QVariant anahtar; // the row's key, a whole number, or null
    QString islem;    // kEkleme, kGuncelleme or kSilme
    QList<AlanDegisikligi> alanlar;
};
QByteArray DegisikliklerMetni(const QList<SatirDegisikligi>& satirlar);
// The item one column of an inserted or deleted row has there, to find it by.
QByteArray AlanMetni(const QString& kolon, const QString& deger);
// Reads DEGISIKLIKLER back; an empty list for a text that is not of that form.
QList<SatirDegisikligi> DegisiklikleriCoz(const QString& metin);

// One row of the history as it is hashed.
struct GecmisSatiri {
    int sira = 0;
    QDateTime zaman;
    QVariant kullaniciId;
    QString kullaniciLogon;
    QString istasyon;
    QString komut;
    QVariant antBeyannameId;
    QString degisiklikler;
};

// SHA-256, as 64 lower-case hex digits, over the hash of the row before (64 zeros before the
// first) and the row's fields in their order, each written so that no two rows read the same:
// null as one zero byte, anything else as a one byte, its length in UTF-8 bytes (four bytes,
// high first) and those bytes. Kept as text, every server and driver gives it back alike.
QString SatirOzeti(const QString& oncekiOzet, const GecmisSatiri& satir);

// Records every row written to the six warehouse tables into ANT_DEGISIKLIK: one history row
// per operation and transaction, holding each written row's changed columns with their old and
// new values, chained by their hashes. The rows are gathered as they are written and stored
// as the transaction commits, in it: the chain's head is read then (under the write's lock),
// moved on and stored, where an update also checks that no one else moved it meanwhile.
class DegisiklikKaydedici final : public db::ChangeRecorder {
public:
    DegisiklikKaydedici(const QVariant& kullaniciId, const QString& kullaniciLogon, const QString& istasyon);

    bool records(const QString& table) const override;
    QString lockName() const override { return kGecmisKilidi; }
    int lockWaitMs() const override { return kGecmisKilitBeklemeMs; }
    void record(db::Connection& c, const db::RowChange& change) override;
    void transactionCommitting(db::Connection& c) override;
    void transactionEnded(bool committed) override;

private:
    QVariant islemiBul(db::Connection& c, const db::RowChange& d, const QVariantList& degerler);

    // The rows of one operation (or of none) written in the open transaction, and the command
    // that wrote the first of them.
    struct Grup {
        QVariant antBeyannameId;
        QString komut;
        std::string satirlar; // the JSON items, comma-separated
    };

    QVariant m_kullaniciId;
    QString m_logon;
    QString m_istasyon;
    QList<Grup> m_gruplar;              // in the order their first rows were written
    QHash<int, QVariant> m_kalemIslemi; // the operation of an item, as found in this transaction
};

// After the login: the changes to the warehouse tables are recorded from now on for the
// logged-in user at this workstation.
void GecmisKaydiniBaslat(TDM1& dm);

// Start-up, before the tables are made: a history kept one row per changed column (the first
// layout) is set aside whole, as ANT_DEGISIKLIK_ESKI and ANT_DEGISIKLIKZINCIR_ESKI, and a new
// chain begins. Nothing of it is lost or re-hashed.
void EskiGecmisiAyir(db::Connection& c);

// Start-up: the chain's head row, where it is missing (following the last history row).
void ZincirBasiniHazirla(db::Connection& c);

struct DogrulamaSonucu {
    bool tamam = false;
    qint64 satirSayisi = 0;
    QString hata; // the first row that does not match, named
};

// Walks the chain: every row's hash against its content and the row before, the numbers
// without gaps, the last row against the head. Throws db::DbError.
DogrulamaSonucu GecmisiDogrula(db::Connection& c);

} // namespace history
