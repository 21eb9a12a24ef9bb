/*
 * Runs the program under test as a child process inside a temporary folder that stands in for its
 * home, configuration, runtime and site folders, and collects its exit code and output. Ortam
 * creates the folders once; ortam() derives each run's environment from the system one, pointing
 * those variables into the folder, and calistir waits for the process in a local event loop, so
 * objects on this thread keep answering while it runs.
 */
#include "support/Program.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

namespace testing {

QString program() {
    return qEnvironmentVariable("TARVO_TEST_BIN");
}

Ortam::Ortam() {
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    QDir(m_dir.path()).mkpath(QStringLiteral("config/TarvoAntrepo"));
    QDir(m_dir.path()).mkpath(QStringLiteral("run"));
    QDir(m_dir.path()).mkpath(QStringLiteral("site"));
    // The runtime folder is limited to its owner, as the XDG base directory rules ask of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(yol(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment Ortam::ortam() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), yol(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), yol(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), yol(QStringLiteral("run")));
    env.insert(QStringLiteral("TARVO_SITE_CONFIG"), siteAyari());
    // A TARVO_SIFRE from the caller's environment is removed; it reaches the program only through
    // ortamaEkle, whose entries are applied last and so override every variable set above.
    env.remove(QStringLiteral("TARVO_SIFRE"));
    for (auto it = m_ek.begin(); it != m_ek.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

Sonuc Ortam::calistir(const QStringList& args, const QString& exe) const {
    QProcess p;
    p.setProcessEnvironment(ortam());
    p.setWorkingDirectory(m_dir.path());
    Sonuc s;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // a guard against a hang, not a measure: a run that ends returns at once
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    p.start(exe, args);
    if (!p.waitForStarted()) return s;
    // The loop runs only while the process is still running; a process that already finished would
    // otherwise leave the loop waiting for the timer.
    if (p.state() != QProcess::NotRunning) loop.exec();
    // Still running here means the timer ended the loop: the process is killed and kod keeps
    // Sonuc's default of -1.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.kod = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    s.ciktiBaytlari = p.readAllStandardOutput();
    s.cikti = QString::fromUtf8(s.ciktiBaytlari);
    s.hata = QString::fromUtf8(p.readAllStandardError());
    return s;
}

QStringList mesajlar(const QString& stderrText) {
    QStringList out;
    for (const QString& line : stderrText.split(u'\n'))
        if (line.startsWith(QStringLiteral("TarvoAntrepo mesaj: "))) out << line.mid(20);
    return out;
}

void dosyaYaz(const QString& yol, const QByteArray& icerik) {
    QFile f(yol);
    // A short write fails like a failed open, and qFatal ends the whole test process.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(icerik) != icerik.size())
        qFatal("cannot write %s", qPrintable(yol));
}

} // namespace testing
