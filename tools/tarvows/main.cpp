// tarvows: a declaration service answering the ITarvoWS contract from a customs database.
// See tools/tarvows/README.md.

#include "TarvoWSServisi.h"
#include "platform/system/LocalZone.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[]) {
    sys::resolveLocalZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvows"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "ITarvoWS beyanname web servisi: beyannameleri bir gümrük veritabanından (SQLite) verir."));
    parser.addHelpOption();
    const QCommandLineOption veritabani(QStringLiteral("veritabani"),
                                        QStringLiteral("Gümrük veritabanı (varsayılan demo/tarvo-demo.db)."),
                                        QStringLiteral("DOSYA"), QStringLiteral("demo/tarvo-demo.db"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Dinlenecek port (varsayılan 8080; 0: boş bir port)."),
                                  QStringLiteral("N"), QStringLiteral("8080"));
    const QCommandLineOption dinle(
        QStringLiteral("dinle"),
        QStringLiteral("Dinlenecek adres (varsayılan 127.0.0.1; her yerden: 0.0.0.0)."),
        QStringLiteral("ADRES"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption sertifika(QStringLiteral("sertifika"),
                                       QStringLiteral("HTTPS için PEM sertifika dosyası."),
                                       QStringLiteral("DOSYA"));
    const QCommandLineOption anahtar(QStringLiteral("anahtar"),
                                     QStringLiteral("HTTPS için PEM özel anahtar dosyası."),
                                     QStringLiteral("DOSYA"));
    const QCommandLineOption kullanici(
        QStringLiteral("kullanici"),
        QStringLiteral(
            "Sabit servis kullanıcısı (verilmezse gümrük veritabanının kullanıcıları ve şifreleri)."),
        QStringLiteral("AD"));
    const QCommandLineOption sifre(QStringLiteral("sifre"),
                                   QStringLiteral("Sabit servis kullanıcısının şifresi."),
                                   QStringLiteral("SIFRE"));
    const QCommandLineOption multiref(
        QStringLiteral("multiref"),
        QStringLiteral("Nesneleri ve dizileri çoklu başvuru (href/id) öğeleri olarak yaz."));
    const QCommandLineOption sessiz(
        QStringLiteral("sessiz"),
        QStringLiteral("Bağlantıyı kabul et, isteği oku, hiç yanıt verme (deneme için)."));
    const QCommandLineOption yanit(
        QStringLiteral("yanit"),
        QStringLiteral("Her isteğe bu dosyadaki SOAP belgesiyle yanıt ver (deneme için)."),
        QStringLiteral("DOSYA"));
    parser.addOptions(
        {veritabani, port, dinle, sertifika, anahtar, kullanici, sifre, multiref, sessiz, yanit});
    // process() handles --help itself and stops the program on unknown options or missing option
    // values, so everything below sees only options it declared.
    parser.process(app);

    // Prints the message with a "HATA: " prefix to stderr and returns 2, so each check can end
    // main with `return hata(...)` and every usage or start-up failure exits with the same code.
    const auto hata = [](const QString& metin) {
        std::fputs(qPrintable(QStringLiteral("HATA: ") + metin + u'\n'), stderr);
        return 2;
    };
    // The tool takes no positional arguments; everything must be passed as an option.
    if (!parser.positionalArguments().isEmpty())
        return hata(QStringLiteral("Beklenmeyen bağımsız değişken."));
    // toUInt rejects text that is not a number and negative values; 0 is accepted and, per the
    // option text, asks for a free port.
    bool portSayi = false;
    const uint portNo = parser.value(port).toUInt(&portSayi);
    // The range check must come before the later quint16 cast, which would otherwise wrap
    // silently: 70000 would become 70000 − 65536 = 4464.
    if (!portSayi || portNo > 65535)
        return hata(QStringLiteral("--port 0 ile 65535 arasında bir sayı olmalı."));
    // Only a literal IP address parses; a host name such as "localhost" yields a null address and
    // is refused.
    const QHostAddress adres(parser.value(dinle));
    if (adres.isNull()) return hata(QStringLiteral("--dinle bir IP adresi olmalı."));
    // Comparing the two isSet results with != is an exclusive or: exactly one of the pair given is
    // an error, while both or neither pass.
    if (parser.isSet(sertifika) != parser.isSet(anahtar))
        return hata(QStringLiteral("HTTPS için --sertifika ile --anahtar birlikte verilmeli."));
    // When neither is given, kullanici stays empty, and the customs database users log on with
    // their own passwords.
    if (parser.isSet(kullanici) != parser.isSet(sifre))
        return hata(QStringLiteral("--kullanici ile --sifre birlikte verilmeli."));

    tarvows::Ayarlar ayarlar;
    ayarlar.veritabani = parser.value(veritabani);
    ayarlar.kullanici = parser.value(kullanici);
    ayarlar.sifre = parser.value(sifre);
    ayarlar.multiRef = parser.isSet(multiref);
    ayarlar.sessiz = parser.isSet(sessiz);
    ayarlar.sertifika = parser.value(sertifika);
    ayarlar.anahtar = parser.value(anahtar);
    // The whole file is read once at start-up and sent back unchanged as the body of every answer.
    if (parser.isSet(yanit)) {
        QFile f(parser.value(yanit));
        if (!f.open(QIODevice::ReadOnly))
            return hata(QStringLiteral("Yanıt dosyası okunamadı: ") + f.fileName());
        ayarlar.sabitYanit = f.readAll();
    }

    tarvows::Sunucu sunucu(ayarlar);
    QString neden;
    // The server can still fail here, for example on the database, the certificate or a port
    // already in use; its reason is reported the same way as the option errors.
    if (!sunucu.baslat(adres, quint16(portNo), &neden)) return hata(neden);
    std::fputs(qPrintable(QStringLiteral("TarvoWS dinliyor: %1\n").arg(sunucu.tabanAdres())), stdout);
    // Flushing lets a script or test reading piped stdout see the address line at once, before the
    // event loop blocks.
    std::fflush(stdout);
    // From here, connections arrive through Sunucu::incomingConnection inside the Qt event loop,
    // which runs until the application quits.
    return app.exec();
}
