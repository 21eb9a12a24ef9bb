#pragma once

#include <QString>

namespace sys {

// Whether the process can log in through Kerberos now, as the ODBC driver's GSSAPI would: a
// ticket in the user's credential cache (kinit), or a client keytab the Kerberos library takes
// one from (KRB5_CLIENT_KTNAME). When not, detail is the library's reason. Windows logs in
// through SSPI with the session's own credentials: always ready there.
struct KerberosCredential {
    bool ready = false;
    QString detail;
};
KerberosCredential kerberosCredential();

} // namespace sys
