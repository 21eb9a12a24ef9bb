#include "acquisition/WebKaynagi.h"

// Interim: the web-service client replaces this definition.
acquisition::WebCevabi acquisition::WebdenBeyannameIste(TDM1&, const QString&, const QString&,
                                                        const QString&) {
    throw WebHatasi(QStringLiteral("Web servis istemcisi bu derlemede yok."));
}
