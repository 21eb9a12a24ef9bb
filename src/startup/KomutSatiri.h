#pragma once

#include "startup/Komutlar.h"

#include <QString>
#include <QStringList>

namespace startup {

// What the command line asks for.
struct KomutSatiri {
    QString config;               // --config FILE; empty: the usual places
    QStringList giris;            // the login's user name and password, when given
    bool yardim = false;          // -h / --help
    QString hata;                 // what could not be understood; empty when everything was
    const Komut* komut = nullptr; // an unattended command, one of Komutlar()
    KomutArgumanlari komutArgumanlari;
};

// args: the program's arguments without the program's own name. Everything after "--" is
// taken as it stands, so a user name or password may begin with '-'. The option of a
// registered command takes the values it names, then its own options are known too.
KomutSatiri KomutSatiriniOku(const QStringList& args);

// The options, in Turkish, for --help.
QString KomutSatiriYardimi();

} // namespace startup
