#pragma once

#include "TarvoWSServisi.h"
#include "platform/db/Connection.h"

#include <QTemporaryDir>
#include <memory>

namespace testing {

// The declaration service of the tools, in this process on a free port of 127.0.0.1, answering
// from a customs database of its own. The service user is "u" with password "p" unless the
// settings say otherwise. The test's event loop serves it: a synchronous call of the client
// runs that loop while it waits.
class WebServisi {
public:
    explicit WebServisi(tarvows::Ayarlar ayarlar = varsayilan());
    static tarvows::Ayarlar varsayilan();

    db::Connection& gumruk() { return m_gumruk; } // the customs database, to fill
    tarvows::Sunucu& sunucu() { return *m_sunucu; }
    QString adres() const { return m_sunucu->tabanAdres(); }
    const QList<tarvows::Istek>& istekler() const { return m_sunucu->istekler(); }
    QString klasor() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    db::Connection m_gumruk;
    std::unique_ptr<tarvows::Sunucu> m_sunucu;
};

// A customs declaration file with `kalem` items (inserted out of order), each item opening one
// earlier declaration, `ozet` summary declarations and `teminat` guarantees. Values follow the
// item number i: GTIP "84713000000i", description "Dizüstü bilgisayar i", gross 100.5 i, net
// 90.25 i, quantity 10 i in "C62", marks "MARKA i", container "KONT i", package kind "CT",
// packages kapAdedi; opening of "24330100AN00000i" item i, 5 i, "açma i"; summary declaration j
// "25330100OB00000j" of 2025-03-0j; guarantee j "NK" then "BM", 1000 j. The file: registered
// 2025-03-14 10:30 at "330100", warehouse "C3301001", 12 packages, "AN" "7100", consignee
// "Alıcı Tekstil A.Ş.", vehicle "3" "34 ABC 123", gross 1500.25, net 1400.5.
void gumrukBeyannamesiEkle(db::Connection& c, const QString& tescilNo, int kalem, int ozet, int teminat,
                           const QVariant& kapAdedi = 3);

// A service's answer (HataKodu "00", for Ayarlar::sabitYanit) holding a small declaration
// registered 2025-03-14, with one item ("8471300000", 10 packages) and one guarantee, whose
// TescilNo is the given text, or that has no TescilNo when it is null.
QByteArray beyannameYaniti(const QVariant& tescilNo);

// A self-signed certificate for 127.0.0.1 and its key, made with openssl in dir; false when
// openssl is not there.
bool sertifikaYap(const QString& dir, QString* sertifika, QString* anahtar);

} // namespace testing
