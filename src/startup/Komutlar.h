#pragma once

#include "startup/Baglanti.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;
class TDM1;

namespace startup {

// What an unattended command was given: the values right after its option, and its own
// options with their values.
struct KomutArgumanlari {
    QStringList degerler;
    QMap<QString, QString> secenekler; // "--regime" -> "71XX"
    QString secenek(const QString& ad, const QString& varsayilan = {}) const {
        return secenekler.value(ad, varsayilan);
    }
};

// A command run without a window, for scheduled jobs and scripts: the usual start-up without
// the update question, a login from the command line, then the work.
struct Komut {
    QString secenek;         // "--import"
    QStringList degerAdlari; // the values that follow the option, as the help names them
    QStringList secenekler;  // its own options, each taking a value
    QString kullanim;        // the rest of the usage line, e.g. "[--warehouse KOD]"
    QString aciklama;        // one line for the help
    // What is wrong with the arguments, empty when nothing; checked before anything starts.
    std::function<QString(const KomutArgumanlari&)> denetle;
    // The work after the login: one result line per item on out, every message through
    // ui::ShowMessage (standard error). Returns KomutTamam or KomutBasarisiz; an exception
    // ends the command as failed with its text.
    std::function<int(TDM1&, const KomutArgumanlari&, QTextStream& out)> calistir;
    // A command on the database file itself (--restore) runs this instead: no start-up, no
    // login (it needs the file to itself, and whoever may write the file may replace it);
    // given the settings once they are read and name a database.
    std::function<int(const BaglantiAyarlari&, const KomutArgumanlari&, QTextStream& out)> dosyada;
};

enum KomutCikisi : int { KomutTamam = 0, KomutBasarisiz = 1, KomutKullanimHatasi = 2 };

// The environment variable that may carry the password, so that it stays out of the
// process list.
inline constexpr char kSifreDegiskeni[] = "TARVO_SIFRE";

// A date given on the command line, written YYYY-MM-DD; invalid for anything else.
QDate KomutTarihi(const QString& s);

void KomutEkle(const Komut& komut);
const QList<Komut>& Komutlar();
const Komut* KomutBul(const QString& secenek);
void KomutlariTemizle(); // tests

// Runs a command after start-up (no update question) and the login of giris: the user name,
// then the password or, with the user name alone, TARVO_SIFRE. Returns the exit code: the
// command's, KomutKullanimHatasi without a login, or start-up's code when that ends it.
// A command on the database file (dosyada) gets only the settings' checks of start-up.
int KomutCalistir(TDM1& dm, const BaglantiAyarlari& ayarlar, const Komut& komut, const KomutArgumanlari& args,
                  const QStringList& giris, QTextStream& out);

} // namespace startup
