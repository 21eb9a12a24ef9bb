/*
 * Checks whether a Kerberos credential is usable. On Windows it always reports ready. Elsewhere it
 * asks GSSAPI for a default initiator credential, releases it at once on success, and on failure
 * joins the status texts into the detail.
 */
#include "platform/system/Kerberos.h"

#include <QStringList>

#ifndef Q_OS_WIN
#include <gssapi/gssapi.h>
#include <gssapi/gssapi_krb5.h>
#endif

namespace sys {

#ifdef Q_OS_WIN

KerberosCredential kerberosCredential() {
    return {true, {}};
}

#else

namespace {

QString statusText(OM_uint32 code, int type) {
    QStringList parts;
    OM_uint32 context = 0;
    // One code can yield several messages. context holds the position between calls and returns to
    // zero after the last one.
    do {
        OM_uint32 minor = 0;
        gss_buffer_desc text = GSS_C_EMPTY_BUFFER;
        if (GSS_ERROR(gss_display_status(&minor, code, type, GSS_C_NO_OID, &context, &text)))
            break;
        parts << QString::fromLocal8Bit(static_cast<const char*>(text.value), qsizetype(text.length));
        gss_release_buffer(&minor, &text);
    } while (context != 0);
    return parts.join(QStringLiteral("; "));
}

} // namespace

KerberosCredential kerberosCredential() {
    OM_uint32 minor = 0;
    gss_cred_id_t credential = GSS_C_NO_CREDENTIAL;
    gss_OID_set_desc kerberos{1, const_cast<gss_OID>(gss_mech_krb5)};
    const OM_uint32 major = gss_acquire_cred(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, &kerberos, GSS_C_INITIATE,
                                             &credential, nullptr, nullptr);
    if (!GSS_ERROR(major)) {
        OM_uint32 ignored = 0;
        gss_release_cred(&ignored, &credential);
        return {true, {}};
    }
    // The major status text comes first, then the mechanism's text after a colon.
    QString detail = statusText(major, GSS_C_GSS_CODE);
    const QString mechanism = statusText(minor, GSS_C_MECH_CODE);
    if (!mechanism.isEmpty()) detail += QStringLiteral(": ") + mechanism;
    return {false, detail};
}

#endif

} // namespace sys
