#pragma once

#include <QByteArray>
#include <QString>

namespace sys {

// The TZ setting that names the zone a local time file (/etc/localtime) holds: the zone's
// name where the file is a link into the zone database, else the file itself (":" + path).
QByteArray localZoneSetting(const QString& localtimeFile);

// With TZ unset, as on a desktop, the C library looks at /etc/localtime again for every
// local date-time it makes, which a list of date-times pays once per value. Naming that zone
// in TZ keeps the same zone and has it read once. Leaves a set TZ (even an empty one) alone.
// Called first thing in main, before any thread starts.
void resolveLocalZone();

} // namespace sys
