#pragma once

#include "platform/db/DbError.h"

#include <QString>

namespace db {

// Where and as whom a SQL Server connection logs in, each value as the settings give it.
// The ODBC connection string is made from these, never from a text parsed again.
struct SqlServerLogin {
    QString server;      // "host", "host,port", "host\\instance" or "host\\instance,port"
    QString database;    // empty: the login's default database
    QString user;        // ignored with integrated security
    QString password;    // ignored with integrated security
    bool integratedSecurity = false;
    QString workstation; // the client's name as the server records it
    QString odbcDriver;  // the ODBC driver's name; FreeTDS when empty
};

// The server setting taken apart. Port 0: none written.
struct ServerAddress {
    QString host;
    QString instance;
    int port = 0;
};

// A value of the login that cannot reach the server as written: which one, and why (Turkish).
class UnusableLoginValue : public DbError {
public:
    enum Field { Server, Database, User, Password, Workstation, Driver };
    UnusableLoginValue(Field field, const QString& reason) : DbError(reason), m_field(field) {}
    Field field() const { return m_field; }

private:
    Field m_field;
};

// "host", "host,port", "host\\instance", "host\\instance,port"; blanks around the parts are
// dropped. Throws UnusableLoginValue (Server) for a missing host or a port that is not 1 to 65535.
ServerAddress parseServerAddress(const QString& server);

// Whether the driver named is FreeTDS (the name registered with the driver manager, or the
// path of its library).
bool isFreeTds(const QString& odbcDriver);

// The TDS version FreeTDS is told to speak: 7.4, which SQL Server 2005 and later answer with
// the highest they know. Named, so that FreeTDS never guesses and never falls back to the
// TDS 5.0 login, which carries the password unscrambled.
inline constexpr const char* kFreeTdsProtocolVersion = "7.4";

// The port of a default instance: FreeTDS 1.3 has none of its own unless a TDS version is
// configured in freetds.conf.
inline constexpr int kSqlServerDefaultPort = 1433;

// A value as FreeTDS 1.3 reads it from a connection string: bare up to the first ';', or
// braced from '{' up to the first "};" with nothing undone inside. Braces only where a value
// needs them; a value holding "};" cannot be carried at all (carried is set false).
QString freeTdsValue(const QString& value, bool* carried);

// A value by the ODBC standard's rule (Microsoft's drivers): braced when it holds ';', '{', '}'
// or blanks at its ends, a '}' inside written twice.
QString standardOdbcValue(const QString& value);

// The ODBC connection string of the login for its driver. Throws UnusableLoginValue.
QString odbcConnectionString(const SqlServerLogin& login);

} // namespace db
