#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sys {

// SHA-256 of the bytes, as 64 lower-case hex digits. The same digest as QCryptographicHash's,
// from OpenSSL's libcrypto, which uses the processor's SHA instructions: Qt's own code runs at
// about a tenth of its speed, and the change history hashes every byte it stores.
QByteArray sha256Hex(QByteArrayView data);

} // namespace sys
