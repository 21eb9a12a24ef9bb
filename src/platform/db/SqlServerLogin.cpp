/*
 * Builds the ODBC connection string for a SqlServerLogin. The server setting is split into host,
 * instance and port, and each value is then quoted by one of two rules: FreeTDS's rule when the
 * driver is FreeTDS, the ODBC standard's otherwise. Any value that cannot be written under the
 * chosen rule throws UnusableLoginValue naming that setting. The order of the parts matters:
 * DRIVER comes first, and with FreeTDS the bare TDS_Version and ClientCharset parts come last.
 */
#include "platform/db/SqlServerLogin.h"

#include <QStringList>

namespace db {

ServerAddress parseServerAddress(const QString& server) {
    ServerAddress a;
    QString rest = server.trimmed();
    // The port is taken after the last comma, so "h\\i,1500" gives port 1500 and leaves "h\\i".
    // "a,b,1433" gives host "a,b".
    const qsizetype comma = rest.lastIndexOf(u',');
    if (comma >= 0) {
        const QString port = rest.mid(comma + 1).trimmed();
        bool number = false;
        // An empty port, as in "host,", fails toInt and throws like a non-number.
        a.port = port.toInt(&number);
        if (!number || a.port < 1 || a.port > 65535)
            throw UnusableLoginValue(UnusableLoginValue::Server,
                                     QStringLiteral("port \"%1\" 1 ile 65535 arasında bir sayı değil").arg(port));
        rest = rest.left(comma).trimmed();
    }
    // The first backslash splits, so in "h\\a\\b" the instance is "a\\b".
    const qsizetype slash = rest.indexOf(u'\\');
    if (slash >= 0) {
        a.instance = rest.mid(slash + 1).trimmed();
        rest = rest.left(slash).trimmed();
        if (a.instance.isEmpty())
            throw UnusableLoginValue(UnusableLoginValue::Server, QStringLiteral("\"\\\" ardından örnek adı yok"));
    }
    // A setting such as ",1433" or "\\inst" leaves no host and throws.
    a.host = rest;
    if (a.host.isEmpty())
        throw UnusableLoginValue(UnusableLoginValue::Server, QStringLiteral("sunucu adı yok"));
    return a;
}

// An empty name counts as FreeTDS because odbcConnectionString then writes FreeTDS as the driver.
bool isFreeTds(const QString& odbcDriver) {
    return odbcDriver.isEmpty() || odbcDriver.contains(QStringLiteral("FreeTDS"), Qt::CaseInsensitive) ||
           odbcDriver.contains(QStringLiteral("libtdsodbc"), Qt::CaseInsensitive);
}

QString freeTdsValue(const QString& value, bool* carried) {
    *carried = !value.contains(QStringLiteral("};"));
    // a bare value runs to the first ';' and one that begins with '{' is read as braced
    if (!value.contains(u';') && !value.startsWith(u'{'))
        return value;
    // Only the caller checks carried; the braced text is returned even when it cannot be carried.
    // For example, "a;b" gives "{a;b}" and "{x" gives "{{x}".
    return u'{' + value + u'}';
}

// An empty value stays bare. "p}w" gives "{p}}w}", and " p" is braced because of its leading
// blank.
QString standardOdbcValue(const QString& value) {
    const bool edges = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && !edges)
        return value;
    QString v = value;
    v.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + v + u'}';
}

QString odbcConnectionString(const SqlServerLogin& login) {
    const bool freeTds = isFreeTds(login.odbcDriver);
    const QString driver = login.odbcDriver.isEmpty() ? QStringLiteral("FreeTDS") : login.odbcDriver;
    // the driver manager reads the driver's name up to the first '}'
    if (driver.contains(u'}'))
        throw UnusableLoginValue(UnusableLoginValue::Driver, QStringLiteral("sürücü adında \"}\" olamaz"));
    // The server is parsed after the driver check, so a bad driver name is reported first.
    const ServerAddress address = parseServerAddress(login.server);

    QStringList parts;
    // Every quoted part goes through this lambda, so the quoting rule is chosen once, by freeTds.
    // The field tells the caller which setting could not be written.
    auto add = [&](const char* key, const QString& value, UnusableLoginValue::Field field) {
        if (!freeTds) {
            parts << QLatin1String(key) + u'=' + standardOdbcValue(value);
            return;
        }
        bool carried = true;
        const QString written = freeTdsValue(value, &carried);
        if (!carried)
            throw UnusableLoginValue(field, QStringLiteral("FreeTDS sürücüsü \"};\" (kapanan süslü ayraç ve hemen "
                                                           "ardından noktalı virgül) içeren bir değeri sunucuya "
                                                           "iletemez"));
        parts << QLatin1String(key) + u'=' + written;
    };

    parts << QStringLiteral("DRIVER={%1}").arg(driver);
    if (freeTds) {
        // FreeTDS takes the instance from the server's name and the port apart
        add("SERVER", address.instance.isEmpty() ? address.host : address.host + u'\\' + address.instance,
            UnusableLoginValue::Server);
        // With an instance and no port, PORT is left out so that FreeTDS finds the instance. For
        // example, "srv\\SQLEXPRESS" gives only SERVER=srv\SQLEXPRESS.
        if (address.port)
            parts << QStringLiteral("PORT=%1").arg(address.port);
        else if (address.instance.isEmpty())
            parts << QStringLiteral("PORT=%1").arg(kSqlServerDefaultPort);
    } else {
        // The standard form is rebuilt from the parsed parts, so " srv , 1500 " becomes
        // "srv,1500".
        QString server = address.host;
        if (!address.instance.isEmpty()) server += u'\\' + address.instance;
        if (address.port) server += u',' + QString::number(address.port);
        add("SERVER", server, UnusableLoginValue::Server);
    }
    if (!login.database.isEmpty())
        add("DATABASE", login.database, UnusableLoginValue::Database);
    // With integrated security, UID and PWD are not written at all, whatever they hold.
    if (login.integratedSecurity) {
        parts << QStringLiteral("Trusted_Connection=Yes");
    } else {
        add("UID", login.user, UnusableLoginValue::User);
        add("PWD", login.password, UnusableLoginValue::Password);
    }
    if (!login.workstation.isEmpty())
        add("WSID", login.workstation, UnusableLoginValue::Workstation);
    // last, bare: FreeTDS 1.3 misreads a braced value that ends the string
    if (freeTds)
        parts << QStringLiteral("TDS_Version=%1").arg(QLatin1String(kFreeTdsProtocolVersion))
              << QStringLiteral("ClientCharset=UTF-8");
    // Parts are joined without a trailing ';'.
    return parts.join(u';');
}

} // namespace db
