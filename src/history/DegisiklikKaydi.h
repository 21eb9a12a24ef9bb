#pragma once

#include "platform/db/ChangeRecorder.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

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

// One row of the history as it is hashed.
struct GecmisSatiri {
    int sira = 0;
    QDateTime zaman;
    QVariant kullaniciId;
    QString kullaniciLogon;
    QString istasyon;
    QString komut;
    QString tablo;
    QString islem;
    QVariant anahtar;
    QVariant antBeyannameId;
    QString kolon;
    QString eskiDeger;
    QString yeniDeger;
};

// SHA-256, as 64 lower-case hex digits, over the hash of the row before (64 zeros before the
// first) and the row's fields in their order, each written so that no two rows read the same:
// null as one zero byte, anything else as a one byte, its length in UTF-8 bytes (four bytes,
// high first) and those bytes. Kept as text, every server and driver gives it back alike.
QString SatirOzeti(const QString& oncekiOzet, const GecmisSatiri& satir);

// Records every row written to the six warehouse tables into ANT_DEGISIKLIK, one history
// row per changed column, chained by their hashes, in the transaction of the write. The
// chain's head is read once per transaction (under the write's lock) and moved on with each
// row written; the head row's update also checks that no one else moved it meanwhile.
class DegisiklikKaydedici final : public db::ChangeRecorder {
public:
    DegisiklikKaydedici(const QVariant& kullaniciId, const QString& kullaniciLogon, const QString& istasyon);

    bool records(const QString& table) const override;
    QString lockName() const override { return kGecmisKilidi; }
    int lockWaitMs() const override { return kGecmisKilitBeklemeMs; }
    void record(db::Connection& c, const db::RowChange& change) override;
    void transactionEnded(bool committed) override;

private:
    QVariant islemiBul(db::Connection& c, const db::RowChange& d, const QVariantList& degerler);
    void basiOku(db::Connection& c);

    QVariant m_kullaniciId;
    QString m_logon;
    QString m_istasyon;
    // the chain's head in the open transaction
    bool m_basOkundu = false;
    QVariant m_basId;
    int m_sira = 0;
    QString m_ozet;
    QDateTime m_zaman;
    QHash<int, QVariant> m_kalemIslemi; // the operation of an item, as found in this transaction
    QHash<int, QString> m_eklemeler;     // the insert of so many rows
};

// After the login: the changes to the warehouse tables are recorded from now on for the
// logged-in user at this workstation.
void GecmisKaydiniBaslat(TDM1& dm);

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
