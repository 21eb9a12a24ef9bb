#pragma once

#include <QString>
#include <QStringList>

namespace startup {

// What the command line asks for.
struct KomutSatiri {
    QString config;      // --config FILE; empty: the usual places
    QStringList giris;   // the login's user name and password, when given
    bool yardim = false; // -h / --help
    QString hata;        // what could not be understood; empty when everything was
};

// args: the program's arguments without the program's own name. Everything after "--" is
// taken as it stands, so a user name or password may begin with '-'.
KomutSatiri KomutSatiriniOku(const QStringList& args);

// The options, in Turkish, for --help.
QString KomutSatiriYardimi();

} // namespace startup
