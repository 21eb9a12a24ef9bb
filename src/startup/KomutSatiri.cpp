/*
 * Turns the argument list into a KomutSatiri in one pass from left to right, stopping at the first
 * thing it cannot understand and leaving the reason in hata. Words that are not options fill
 * giris. --config, help and a registered command's option are known anywhere before "--", while a
 * command's own options are known only after the command itself. KomutSatiriYardimi builds the
 * --help text from the option table here and the commands registered when it is called.
 */
#include "startup/KomutSatiri.h"

namespace startup {

namespace {

// Used only for the help text; KomutSatiriniOku recognises its options by its own comparisons.
struct Secenek {
    QString uzun;  // "--config"
    QString kisa;  // "-h"; may be empty
    QString deger; // the value's name when the option takes one
    QString aciklama;
};

// Built once, on first call, so the site file's name is taken when help is first asked for.
const QList<Secenek>& secenekler() {
    static const QList<Secenek> s{
        {QStringLiteral("--config"),
         {},
         QStringLiteral("DOSYA"),
         QStringLiteral("Bağlantı ayarları dosyası. Verilmezse programın yanındaki TarvoAntrepo.ini, o da "
                        "yoksa ~/.config/TarvoAntrepo/TarvoAntrepo.ini, o da yoksa sitenin ortak dosyası "
                        "%1 okunur.")
             .arg(siteConfigFile())},
        {QStringLiteral("--help"), QStringLiteral("-h"), {}, QStringLiteral("Bu yardımı gösterir ve çıkar.")},
    };
    return s;
}

} // namespace

KomutSatiri KomutSatiriniOku(const QStringList& args) {
    KomutSatiri k;
    bool secenekBitti = false;
    // "--opt value" or "--opt=value"; false (and hata set) when the value is missing
    const auto degerAl = [&](qsizetype& i, const QString& ad, QString& deger) {
        const QString& a = args.at(i);
        if (a.size() > ad.size()) {
            deger = a.mid(ad.size() + 1);
            return true;
        }
        if (i + 1 >= args.size()) {
            k.hata = ad == QStringLiteral("--config")
                         ? QStringLiteral("--config seçeneği bir dosya adı ister.")
                         : QStringLiteral("%1 seçeneği bir değer ister.").arg(ad);
            return false;
        }
        deger = args.at(++i);
        return true;
    };
    const auto secenekAdi = [](const QString& a) { return a.section(u'=', 0, 0); };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // A lone "-" and anything not starting with '-' are positional, and after "--" every
        // argument is, so "-- -ALI" gives the user name "-ALI".
        if (secenekBitti || a == QStringLiteral("-") || !a.startsWith(u'-')) {
            k.giris << a;
            continue;
        }
        const QString ad = secenekAdi(a);
        if (a == QStringLiteral("--")) {
            secenekBitti = true;
        } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h") || a == QStringLiteral("-?")) {
            k.yardim = true;
        } else if (ad == QStringLiteral("--config")) {
            if (!degerAl(i, ad, k.config)) return k;
        } else if (const Komut* komut = KomutBul(a)) {
            if (k.komut) {
                k.hata = QStringLiteral("%1 ile %2 birlikte verilemez.").arg(k.komut->secenek, a);
                return k;
            }
            k.komut = komut;
            // The command takes as many following arguments as it names values, verbatim even when
            // they begin with '-'. If too few are left, hata lists the value names.
            for (qsizetype n = 0; n < komut->degerAdlari.size(); ++n) {
                if (i + 1 >= args.size()) {
                    k.hata = QStringLiteral("%1 seçeneği %2 ister.").arg(a, komut->degerAdlari.join(u' '));
                    return k;
                }
                k.komutArgumanlari.degerler << args.at(++i);
            }
        } else if (k.komut && k.komut->secenekler.contains(ad)) {
            QString deger;
            if (!degerAl(i, ad, deger)) return k;
            if (k.komutArgumanlari.secenekler.contains(ad)) {
                k.hata = QStringLiteral("%1 seçeneği iki kez verilmiş.").arg(ad);
                return k;
            }
            k.komutArgumanlari.secenekler.insert(ad, deger);
        } else {
            k.hata =
                QStringLiteral("Bilinmeyen seçenek: %1. \"-\" ile başlayan bir kullanıcı adı ya da şifre "
                               "\"--\" ardından yazılır.")
                    .arg(a);
            return k;
        }
    }
    // Only user name and password are positional. A third word is named in hata, and giris is cut
    // back to the first two.
    if (k.giris.size() > 2) {
        k.hata = QStringLiteral("Fazla argüman: %1. Yalnız kullanıcı adı ve şifre verilebilir.")
                     .arg(k.giris.at(2));
        k.giris = k.giris.mid(0, 2);
        return k;
    }
    // Skipped when help was asked. A dosyada command takes no login, and any other needs at least
    // a user name. Last, the command's denetle check supplies hata.
    if (k.komut && !k.yardim) {
        if (k.komut->dosyada && !k.giris.isEmpty())
            k.hata = QStringLiteral("%1 kullanıcı adı ve şifre almaz.").arg(k.komut->secenek);
        else if (k.giris.isEmpty() && !k.komut->dosyada)
            k.hata = QStringLiteral("%1 için kullanıcı adı gerekir.").arg(k.komut->secenek);
        else if (k.komut->denetle)
            k.hata = k.komut->denetle(k.komutArgumanlari);
    }
    return k;
}

QString KomutSatiriYardimi() {
    QString t = QStringLiteral("Kullanım: TarvoAntrepo [seçenekler] [--] [kullanıcı [şifre]]\n\n"
                               "Gümrüklü antrepo kayıt programı.\n\nSeçenekler:\n");
    for (const auto& s : secenekler()) {
        QString ad = s.kisa.isEmpty() ? s.uzun : s.kisa + QStringLiteral(", ") + s.uzun;
        if (!s.deger.isEmpty()) ad += u' ' + s.deger;
        // Names are padded to 20 characters so the descriptions line up in a column.
        t += QStringLiteral("  %1  %2\n").arg(ad.leftJustified(20), s.aciklama);
    }
    // The exit codes listed here are the Cikis values and have to change with them.
    t += QStringLiteral(
             "\nArgümanlar:\n"
             "  %1  Giriş için kullanıcı adı.\n"
             "  %2  Giriş için şifre. İkisi de verilirse giriş tuşa basılmadan yapılır.\n\n"
             "\"-\" ile başlayan bir kullanıcı adı ya da şifre \"--\" ardından yazılır:\n"
             "  TarvoAntrepo -- -ALI -gizli\n\n"
             "Çıkış kodları: 0 program kapatıldı; 2 sunucu ayarlanmamış; 3 veritabanına bağlanılamadı;\n"
             "4 veritabanı hazırlanırken hata; 5 giriş yapılmadı; 6 güncelleme başlatıldı;\n"
             "7 ayar dosyasında hata; 8 güncelleme programı başlatılamadı; 9 komut satırında hata.\n")
             .arg(QStringLiteral("kullanıcı").leftJustified(20), QStringLiteral("şifre").leftJustified(20));
    if (Komutlar().isEmpty()) return t;
    t += QStringLiteral("\nPencere açmadan çalışan komutlar (zamanlanmış işler ve betikler için):\n");
    for (const Komut& k : Komutlar()) {
        QString satir = QStringLiteral("  TarvoAntrepo [--config DOSYA] ") + k.secenek;
        for (const QString& d : k.degerAdlari)
            satir += u' ' + d;
        if (!k.kullanim.isEmpty()) satir += u' ' + k.kullanim;
        // Commands without dosyada log in, so their line ends with the user name and optional
        // password.
        if (!k.dosyada) satir += QStringLiteral(" kullanıcı [şifre]");
        t += satir + QStringLiteral("\n      ") + k.aciklama + u'\n';
    }
    t += QStringLiteral(
             "\nKomutlar pencere açmaz; her kalem için standart çıktıya bir satır, mesajları standart\n"
             "hataya yazar. Şifre verilmezse %1 ortam değişkeninden okunur. Çıkış kodları: 0 tamam;\n"
             "1 reddedilen ya da başarısız bir kalem var; 2 kullanım hatası; ötekiler yukarıdaki gibi.\n")
             .arg(QLatin1String(kSifreDegiskeni));
    return t;
}

} // namespace startup
