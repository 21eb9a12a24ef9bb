/*
 * Turns a local time file into a TZ value and sets TZ once on Linux.
 */
#include "platform/system/LocalZone.h"

#include <QFileInfo>
#include <ctime>

namespace sys {

QByteArray localZoneSetting(const QString& localtimeFile) {
    const QFileInfo link(localtimeFile);
    if (link.isSymLink()) {
        const QString target = link.canonicalFilePath();
        const qsizetype at = target.lastIndexOf(QStringLiteral("/zoneinfo/"));
        if (at >= 0 && QFileInfo(target).isFile()) {
            // 10 is the length of "/zoneinfo/", so /usr/share/zoneinfo/Europe/Istanbul gives
            // Europe/Istanbul.
            QString name = target.mid(at + 10);
            if (name.startsWith(QStringLiteral("posix/"))) name = name.mid(6); // the same data
            if (!name.isEmpty()) return name.toLocal8Bit();
        }
    }
    return ':' + localtimeFile.toLocal8Bit();
}

void resolveLocalZone() {
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsSet("TZ")) return;
    qputenv("TZ", localZoneSetting(QStringLiteral("/etc/localtime")));
    // tzset applies the new TZ at once.
    tzset();
#endif
}

} // namespace sys
