/*
 * Locates and reads the program's INI-style configuration and turns its connection settings into a
 * SQL Server login. findConfigFile walks configCandidates, and readConfig parses only the
 * [Baglanti] section into BaglantiAyarlari. readConfig stops at the first error and records it,
 * with file and line, in hata. BaglantiCumlesi and SqlServerGirisi build the two forms of login
 * under one rule for integrated security. AyarAdi names the setting behind a rejected login value.
 */
#include "startup/Baglanti.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringDecoder>

namespace startup {

// TARVO_SITE_CONFIG overrides everything. Without it, Windows has no site-wide file and other
// systems use the fixed path under /etc.
QString siteConfigFile() {
    const QString env = qEnvironmentVariable("TARVO_SITE_CONFIG");
    if (!env.isEmpty()) return env;
#ifdef Q_OS_WIN
    return {};
#else
    return QStringLiteral("/etc/TarvoAntrepo/TarvoAntrepo.ini");
#endif
}

// An explicit path is the only candidate, so another file never stands in for it. Otherwise the
// order is the program folder, then the user's config folder when the platform reports one, then
// the site file when there is one; the first existing file wins.
QStringList configCandidates(const QString& explicitPath) {
    if (!explicitPath.isEmpty())
        return {explicitPath};
    QStringList out;
    out << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TarvoAntrepo.ini"));
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!userDir.isEmpty())
        out << QDir(userDir).filePath(QStringLiteral("TarvoAntrepo/TarvoAntrepo.ini"));
    if (const QString site = siteConfigFile(); !site.isEmpty())
        out << site;
    return out;
}

QString findConfigFile(const QString& explicitPath) {
    const QStringList c = configCandidates(explicitPath);
    for (const auto& f : c)
        if (QFileInfo(f).isFile())
            return f;
    // none: the user's own, the file a user would write
    return explicitPath.isEmpty() ? c.value(1, c.value(0)) : explicitPath;
}

namespace {

// The keys of [Baglanti] as the documentation spells them.
const QStringList& anahtarlar() {
    static const QStringList k{QStringLiteral("Surucu"),        QStringLiteral("SunucuAdi"),
                               QStringLiteral("DatabaseAdi"),   QStringLiteral("DatabaseKullanici"),
                               QStringLiteral("DatabaseSifre"), QStringLiteral("OdbcSurucu"),
                               QStringLiteral("WebZamanAsimi")};
    return k;
}

QString yerinde(const QString& file, int satir, const QString& ne) {
    return QStringLiteral("%1, satır %2: %3").arg(QDir::toNativeSeparators(file), QString::number(satir), ne);
}

} // namespace

BaglantiAyarlari readConfig(const QString& file) {
    BaglantiAyarlari a;
    a.dosya = file;
    const QFileInfo fi(file);
    // A missing file is not an error: the defaults come back with hata empty.
    if (!fi.exists())
        return a;
    QFile f(file);
    if (fi.isDir() || !f.open(QIODevice::ReadOnly)) {
        a.hata = QStringLiteral("%1 okunamadı: %2")
                     .arg(QDir::toNativeSeparators(file), fi.isDir() ? QStringLiteral("bir klasör") : f.errorString());
        return a;
    }
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    const QList<QByteArray> satirlar = bytes.split('\n');
    QHash<QString, int> okunan; // key -> line it was read from
    QHash<QString, QString> degerler;
    bool bolumde = false;
    for (qsizetype i = 0; i < satirlar.size(); ++i) {
        const int no = int(i + 1);
        // Each line gets a fresh stateless decoder, so invalid UTF-8 is reported at the line that
        // holds it, and reading ends there.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString satir = utf8(satirlar.at(i));
        if (utf8.hasError()) {
            a.hata = yerinde(file, no, QStringLiteral("metin UTF-8 değil; dosyayı UTF-8 olarak kaydediniz"));
            return a;
        }
        satir = satir.trimmed(); // also the '\r' of Windows line ends
        if (satir.isEmpty() || satir.startsWith(u';') || satir.startsWith(u'#'))
            continue;
        // Any bracketed line switches section. Only [Baglanti], in any case and with inner spaces
        // allowed, turns reading on, so keys in other sections are skipped unchecked.
        if (satir.startsWith(u'[') && satir.endsWith(u']')) {
            bolumde = satir.mid(1, satir.size() - 2).trimmed().compare(QStringLiteral("Baglanti"),
                                                                        Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!bolumde)
            continue;
        // The key ends at the first '=', so a value may itself contain '='. A line with no '=', or
        // starting with one, is an error.
        const qsizetype esit = satir.indexOf(u'=');
        QString anahtar = esit > 0 ? satir.left(esit).trimmed() : QString();
        if (anahtar.isEmpty()) {
            a.hata = yerinde(file, no, QStringLiteral("satır \"anahtar=değer\" biçiminde değil"));
            return a;
        }
        QString deger = satir.mid(esit + 1).trimmed();
        const QString b64 = QStringLiteral(".base64");
        // A key with the .base64 suffix, such as DatabaseSifre.base64, sets DatabaseSifre from the
        // decoded text. The suffix is matched in any case.
        const bool kodlu = anahtar.endsWith(b64, Qt::CaseInsensitive);
        if (kodlu)
            anahtar.chop(b64.size());
        QString ad;
        // Matches keys in any case but stores them under the documented spelling, so surucu and
        // SURUCU both land under Surucu.
        for (const auto& k : anahtarlar())
            if (k.compare(anahtar, Qt::CaseInsensitive) == 0)
                ad = k;
        if (ad.isEmpty()) {
            a.hata = yerinde(file, no, QStringLiteral("bilinmeyen anahtar \"%1\"").arg(anahtar));
            return a;
        }
        // The suffix is already stripped, so DatabaseSifre and DatabaseSifre.base64 count as the
        // same key and the second is refused, naming the first one's line.
        if (okunan.contains(ad)) {
            a.hata = yerinde(file, no, QStringLiteral("%1 ikinci kez yazılmış (ilki satır %2)").arg(ad).arg(okunan.value(ad)));
            return a;
        }
        if (kodlu) {
            // The decoded bytes must be strict base64, valid UTF-8 and free of NUL. Any failure
            // reports the key with its suffix.
            const auto cozulen =
                QByteArray::fromBase64Encoding(deger.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            deger = cozulen ? d(*cozulen) : QString();
            if (!cozulen || d.hasError() || deger.contains(QChar(0))) {
                a.hata = yerinde(file, no, QStringLiteral("%1 geçerli bir base64 metni değil").arg(ad + b64));
                return a;
            }
        }
        okunan.insert(ad, no);
        degerler.insert(ad, deger);
    }

    // An absent or empty value means sqlite, and sqlserver, in any case, selects SQL Server.
    // Anything else fails at the line it came from; that line always exists, since an empty value
    // never reaches that branch.
    const QString surucu = degerler.value(QStringLiteral("Surucu")).toLower();
    if (surucu == QStringLiteral("sqlserver")) {
        a.surucu = db::Backend::SqlServer;
    } else if (surucu.isEmpty() || surucu == QStringLiteral("sqlite")) {
        a.surucu = db::Backend::Sqlite;
    } else {
        a.hata = yerinde(file, okunan.value(QStringLiteral("Surucu")),
                         QStringLiteral("Surucu \"sqlite\" ya da \"sqlserver\" olmalı"));
        return a;
    }
    if (okunan.contains(QStringLiteral("WebZamanAsimi"))) {
        bool sayi = false;
        const int saniye = degerler.value(QStringLiteral("WebZamanAsimi")).toInt(&sayi);
        // Checked only when the key is present: 0, 3601 or text is an error. Without the key, the
        // struct's own default stands.
        if (!sayi || saniye < 1 || saniye > 3600) {
            a.hata = yerinde(file, okunan.value(QStringLiteral("WebZamanAsimi")),
                             QStringLiteral("WebZamanAsimi 1 ile 3600 arasında bir saniye sayısı olmalı"));
            return a;
        }
        a.WebZamanAsimi = saniye;
    }
    a.SunucuAdi = degerler.value(QStringLiteral("SunucuAdi"));
    a.DatabaseAdi = degerler.value(QStringLiteral("DatabaseAdi"));
    a.DatabaseKullanici = degerler.value(QStringLiteral("DatabaseKullanici"));
    a.DatabaseSifre = degerler.value(QStringLiteral("DatabaseSifre"));
    a.OdbcSurucu = degerler.value(QStringLiteral("OdbcSurucu"));
    // For SQLite, SunucuAdi is a file path, and a relative one is resolved against the
    // configuration file's folder, not the working directory. For example, data/tarvo.db in
    // /etc/TarvoAntrepo/TarvoAntrepo.ini becomes /etc/TarvoAntrepo/data/tarvo.db.
    if (a.surucu == db::Backend::Sqlite && !a.SunucuAdi.isEmpty() && QFileInfo(a.SunucuAdi).isRelative())
        a.SunucuAdi = fi.absoluteDir().filePath(a.SunucuAdi);
    return a;
}

namespace {
// A DatabaseKullanici equal to this word selects Windows integrated security in both login
// builders below.
const QString kEntegreGuvenlik = QStringLiteral("windowsdomainuser");
const QString kIstasyon = QStringLiteral("ZOVARUDID");
} // namespace

QString BaglantiCumlesi(const QString& SunucuAdi, const QString& DatabaseAdi, const QString& DatabaseKullanici,
                        const QString& DatabaseSifre) {
    const QString tail = QStringLiteral(";Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
                                        "Workstation ID=") +
                         kIstasyon +
                         QStringLiteral(";Use Encryption for Data=False;"
                                        "Tag with column collation when possible=False");
    // Integrated security leaves User ID and Password empty and ignores DatabaseSifre. Otherwise
    // the password goes inside double quotes.
    if (DatabaseKullanici == kEntegreGuvenlik)
        return QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Password=;Persist Security Info=True;"
                              "User ID=;Initial Catalog=") +
               DatabaseAdi + QStringLiteral(";Data Source=") + SunucuAdi + tail;
    return QStringLiteral("Provider=SQLOLEDB.1;Password=\"") + DatabaseSifre +
           QStringLiteral("\";Persist Security Info=True;User ID=") + DatabaseKullanici +
           QStringLiteral(";Initial Catalog=") + DatabaseAdi + QStringLiteral(";Data Source=") + SunucuAdi + tail;
}

db::SqlServerLogin SqlServerGirisi(const QString& SunucuAdi, const QString& DatabaseAdi,
                                   const QString& DatabaseKullanici, const QString& DatabaseSifre,
                                   const QString& OdbcSurucu) {
    db::SqlServerLogin g;
    g.server = SunucuAdi;
    g.database = DatabaseAdi;
    g.integratedSecurity = DatabaseKullanici == kEntegreGuvenlik;
    if (!g.integratedSecurity) {
        g.user = DatabaseKullanici;
        g.password = DatabaseSifre;
    }
    g.workstation = kIstasyon;
    g.odbcDriver = OdbcSurucu;
    return g;
}

// Gives the configuration key that a rejected login value came from. Workstation has no key
// because its value is fixed in kIstasyon, so its connection keyword is returned instead. A value
// outside the enumeration yields an empty string.
QString AyarAdi(db::UnusableLoginValue::Field field) {
    switch (field) {
    case db::UnusableLoginValue::Server: return QStringLiteral("SunucuAdi");
    case db::UnusableLoginValue::Database: return QStringLiteral("DatabaseAdi");
    case db::UnusableLoginValue::User: return QStringLiteral("DatabaseKullanici");
    case db::UnusableLoginValue::Password: return QStringLiteral("DatabaseSifre");
    case db::UnusableLoginValue::Workstation: return QStringLiteral("Workstation ID");
    case db::UnusableLoginValue::Driver: return QStringLiteral("OdbcSurucu");
    }
    return {};
}

} // namespace startup
