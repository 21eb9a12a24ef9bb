#include "startup/KomutSatiri.h"

namespace startup {

namespace {

struct Secenek {
    QString uzun;   // "--config"
    QString kisa;   // "-h"; may be empty
    QString deger;  // the value's name when the option takes one
    QString aciklama;
};

const QList<Secenek>& secenekler() {
    static const QList<Secenek> s{
        {QStringLiteral("--config"), {}, QStringLiteral("DOSYA"),
         QStringLiteral("Bağlantı ayarları dosyası. Verilmezse programın yanındaki TarvoAntrepo.ini, o da "
                        "yoksa ~/.config/TarvoAntrepo/TarvoAntrepo.ini okunur.")},
        {QStringLiteral("--help"), QStringLiteral("-h"), {}, QStringLiteral("Bu yardımı gösterir ve çıkar.")},
    };
    return s;
}

} // namespace

KomutSatiri KomutSatiriniOku(const QStringList& args) {
    KomutSatiri k;
    bool secenekBitti = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (secenekBitti || a == QStringLiteral("-") || !a.startsWith(u'-')) {
            k.giris << a;
            continue;
        }
        if (a == QStringLiteral("--")) {
            secenekBitti = true;
        } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h") || a == QStringLiteral("-?")) {
            k.yardim = true;
        } else if (a == QStringLiteral("--config")) {
            if (i + 1 >= args.size()) {
                k.hata = QStringLiteral("--config seçeneği bir dosya adı ister.");
                return k;
            }
            k.config = args.at(++i);
        } else if (a.startsWith(QStringLiteral("--config="))) {
            k.config = a.mid(9);
        } else {
            k.hata = QStringLiteral("Bilinmeyen seçenek: %1. \"-\" ile başlayan bir kullanıcı adı ya da şifre "
                                    "\"--\" ardından yazılır.")
                         .arg(a);
            return k;
        }
    }
    if (k.giris.size() > 2) {
        k.hata = QStringLiteral("Fazla argüman: %1. Yalnız kullanıcı adı ve şifre verilebilir.").arg(k.giris.at(2));
        k.giris = k.giris.mid(0, 2);
    }
    return k;
}

QString KomutSatiriYardimi() {
    QString t = QStringLiteral("Kullanım: TarvoAntrepo [seçenekler] [--] [kullanıcı [şifre]]\n\n"
                               "Gümrüklü antrepo kayıt programı.\n\nSeçenekler:\n");
    for (const auto& s : secenekler()) {
        QString ad = s.kisa.isEmpty() ? s.uzun : s.kisa + QStringLiteral(", ") + s.uzun;
        if (!s.deger.isEmpty())
            ad += u' ' + s.deger;
        t += QStringLiteral("  %1  %2\n").arg(ad.leftJustified(20), s.aciklama);
    }
    t += QStringLiteral("\nArgümanlar:\n"
                        "  %1  Giriş için kullanıcı adı.\n"
                        "  %2  Giriş için şifre. İkisi de verilirse giriş tuşa basılmadan yapılır.\n\n"
                        "\"-\" ile başlayan bir kullanıcı adı ya da şifre \"--\" ardından yazılır:\n"
                        "  TarvoAntrepo -- -ALI -gizli\n\n"
                        "Çıkış kodları: 0 program kapatıldı; 2 sunucu ayarlanmamış; 3 veritabanına bağlanılamadı;\n"
                        "4 veritabanı hazırlanırken hata; 5 giriş yapılmadı; 6 güncelleme başlatıldı;\n"
                        "7 ayar dosyasında hata; 8 güncelleme programı başlatılamadı; 9 komut satırında hata.\n")
             .arg(QStringLiteral("kullanıcı").leftJustified(20), QStringLiteral("şifre").leftJustified(20));
    return t;
}

} // namespace startup
