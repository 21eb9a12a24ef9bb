#pragma once

#include "platform/soap/Value.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <memory>

namespace db {
class Connection;
}

// A small declaration service answering the ITarvoWS contract from a customs database, for
// trying the program's web sources and for its tests.
namespace tarvows {

struct Ayarlar {
    QString veritabani; // the customs database (SQLite file)
    // Fixed service user and password; with an empty user the customs users (KULLANICI) log
    // on with their passwords, as at the customs product.
    QString kullanici;
    QString sifre;
    bool multiRef = false; // objects and arrays as multi-reference elements instead of inline
    bool sessiz = false;   // accept and read every request, never answer (time-out tests)
    QByteArray sabitYanit; // when set, the body of every answer, whatever was asked (HTTP 200)
    QString sertifika;     // PEM certificate and private key: both given, HTTPS only
    QString anahtar;
};

// One request as it arrived.
struct Istek {
    QByteArray yontem;                      // "POST"
    QByteArray yol;                         // the path as sent, e.g. "/soap/ITarvoWS"
    QMap<QByteArray, QByteArray> basliklar; // names in lower case
    QByteArray govde;
};

struct Yanit {
    int durum = 200;
    QByteArray tur; // Content-Type
    QByteArray govde;
};

// The answer to one request, without the network: GetBeyannameWithTescilNo is answered from
// the database (HataKodu "00", "01" not found, "02" wrong user or password); the other
// operations with a SOAP fault. The path must be /soap/ITarvoWS (repeated slashes allowed).
Yanit Yanitla(db::Connection& veritabani, const Ayarlar& ayarlar, const Istek& istek);

// The TBeyanname of the first DOSYALAR file with that registration number, with its items,
// openings, summary declarations and guarantees; a null value when there is none.
soap::Value BeyannameOku(db::Connection& veritabani, const QString& tescilNo);

class Sunucu : public QTcpServer {
    Q_OBJECT
public:
    explicit Sunucu(Ayarlar ayarlar, QObject* parent = nullptr);
    ~Sunucu() override;

    // Opens the database and the certificate, then listens. False with the reason in *hata.
    bool baslat(const QHostAddress& adres, quint16 port, QString* hata);
    // The base address to enter as a source's address, e.g. "http://127.0.0.1:8080".
    QString tabanAdres() const;
    const QList<Istek>& istekler() const { return m_istekler; }
    const Ayarlar& ayarlar() const { return m_ayarlar; }

signals:
    void istekGeldi();

protected:
    void incomingConnection(qintptr tanitici) override;

private:
    friend class Baglanti;
    void kaydet(const Istek& istek);

    Ayarlar m_ayarlar;
    std::unique_ptr<db::Connection> m_db;
    QList<Istek> m_istekler;
    struct Tls;
    std::unique_ptr<Tls> m_tls;
};

} // namespace tarvows
