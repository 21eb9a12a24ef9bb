#include "platform/system/Sha256.h"

#include <openssl/evp.h>

namespace sys {

QByteArray sha256Hex(QByteArrayView data) {
    // fetched once: a fetch per call costs more than hashing a few kilobytes
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!md || !EVP_Digest(data.data(), size_t(data.size()), digest, &n, md, nullptr))
        qFatal("SHA-256 is not available from libcrypto");
    return QByteArray::fromRawData(reinterpret_cast<const char*>(digest), int(n)).toHex();
}

} // namespace sys
