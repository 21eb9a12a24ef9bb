#pragma once

#include "platform/db/Dialect.h"
#include "platform/db/SqlServerLogin.h"

#include <QString>
#include <QStringList>

namespace startup {

// The connection settings of the configuration file, section [Baglanti].
struct BaglantiAyarlari {
    QString dosya;        // the configuration file these came from (or would have)
    db::Backend surucu = db::Backend::Sqlite;
    QString SunucuAdi;    // SQLite: the database file
    QString DatabaseAdi;
    QString DatabaseKullanici;
    QString DatabaseSifre;
    QString OdbcSurucu;   // SQL Server: the ODBC driver's name (default FreeTDS)
    int WebZamanAsimi = 60; // seconds a web service is given to answer (1 to 3600)
    QString hata;         // what is wrong with the file (file name and line); empty when it was read
};

// The site-wide settings file an installed program reads after the user's own:
// /etc/TarvoAntrepo/TarvoAntrepo.ini, or TARVO_SITE_CONFIG when set (tests, a second
// installation); none on Windows.
QString siteConfigFile();

// Where the configuration is looked for, first match wins: --config FILE, then
// TarvoAntrepo.ini beside the program, then the user's configuration folder, then the
// site-wide file. When none exists, findConfigFile names the user's.
QStringList configCandidates(const QString& explicitPath);
QString findConfigFile(const QString& explicitPath);

// Reads the [Baglanti] section. A value is the text after the first '=' exactly as written,
// only the blanks at its two ends dropped; nothing in it is a comment, a list or an escape.
// "Key.base64=" carries a value that is given base64-encoded (blanks at its ends, line breaks).
// Keys and the section name are compared without regard to case; lines starting with ';' or
// '#' are comments. A missing file gives empty settings. A line that is not key=value, an
// unknown or repeated key, text that is not UTF-8, or a WebZamanAsimi that is not a whole
// number of seconds from 1 to 3600 fills hata instead. A relative SQLite path is taken
// relative to the file's folder.
BaglantiAyarlari readConfig(const QString& file);

// The ADO-style connection string that start-up assigns to the connection.
QString BaglantiCumlesi(const QString& SunucuAdi, const QString& DatabaseAdi, const QString& DatabaseKullanici,
                        const QString& DatabaseSifre);

// The same settings as SQL Server's login, value by value: the login "windowsdomainuser"
// (exactly so) selects integrated security and drops user and password; the workstation is
// always ZOVARUDID.
db::SqlServerLogin SqlServerGirisi(const QString& SunucuAdi, const QString& DatabaseAdi,
                                   const QString& DatabaseKullanici, const QString& DatabaseSifre,
                                   const QString& OdbcSurucu);

// The name of the setting a login value comes from ("DatabaseSifre"...).
QString AyarAdi(db::UnusableLoginValue::Field field);

} // namespace startup
