#pragma once

#include <QString>

// The vendor's contact data, the same on the main window's "Destek" page and in the about box.
namespace satici {

inline const QString Firma = QStringLiteral("Velkora Yazılım ve Danışmanlık Ltd. Şti.");
inline const QString Adres = QStringLiteral("Limanyolu Cad. No: 12 Kat: 3, 33100 Akdeniz / Mersin");
inline const QString TelefonFaks = QStringLiteral("Tel: +90 324 000 00 00   Faks: +90 324 000 00 01");
inline const QString Web = QStringLiteral("www.velkora.com.tr");
inline const QString DestekEPosta = QStringLiteral("destek@velkora.com.tr");
inline const QString SatisEPosta = QStringLiteral("satis@velkora.com.tr");

} // namespace satici
