#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing {

// The program under test (TARVO_TEST_BIN).
QString program();

struct Sonuc {
    int kod = -1;             // exit code; -1 did not start or hung, -2 crashed
    QString cikti;            // standard output
    QByteArray ciktiBaytlari; // standard output as it came (a file written there)
    QString hata;             // standard error
};

// A folder and home of its own for running the program as a process, so that no settings
// file of the machine is found.
class Ortam {
public:
    Ortam();
    QString yol(const QString& ad) const { return m_dir.filePath(ad); }
    QString kullaniciAyari() const { return yol(QStringLiteral("config/TarvoAntrepo/TarvoAntrepo.ini")); }
    // The site-wide file the program reads after the user's (TARVO_SITE_CONFIG), here rather
    // than the machine's /etc/TarvoAntrepo.
    QString siteAyari() const { return yol(QStringLiteral("site/TarvoAntrepo.ini")); }
    // Extra environment for the processes started from now on (e.g. TARVO_SIFRE).
    void ortamaEkle(const QString& ad, const QString& deger) { m_ek.insert(ad, deger); }
    QProcessEnvironment ortam() const;

    // Runs the program to its end (the event loop runs meanwhile, so that a server of the
    // test can answer).
    Sonuc calistir(const QStringList& args, const QString& exe = program()) const;

private:
    QTemporaryDir m_dir;
    QMap<QString, QString> m_ek;
};

// The messages the user saw, as the program also writes them to standard error.
QStringList mesajlar(const QString& stderrText);

// Writes a file whole or stops the test program.
void dosyaYaz(const QString& yol, const QByteArray& icerik);

} // namespace testing
