/*
 * Tests the platform logon calls in sys, with UserCanLogin checked against a fake PAM stack.
 * PamOrtami writes a pam_matrix password file and a service file into a temporary folder. dene
 * then starts this executable again as a child with pam_wrapper preloaded, and the child runs a
 * single UserCanLogin and prints its verdict for dene to parse into a Sonuc. The PamOrtami is
 * built once, on the first userCanLogin row, and every later row reuses its files. The remaining
 * slots call PamServiceName, GetCurrentLoginUserName and AccountNameWithoutDomain directly in the
 * parent.
 */
#include "support/TestSupport.h"

#include "platform/system/Logon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <dlfcn.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

// pam_wrapper must be preloaded before the process starts, so each check runs in a child:
// this same executable, started with kChild and the environment set up below. The child
// authenticates against a pam_matrix password file through the service "tarvotest".

namespace {

// Marker argument that main checks with qstrcmp to switch into the child path; dene always passes
// it first.
const char* const kChild = "--pam-child";
// Service name used both as the file name under the service folder and as the TARVO_PAM_SERVICE
// value handed to the child; pamServiceName shows the logon code reads that variable.
const QString kServis = QStringLiteral("tarvotest");

// The child's whole work: one UserCanLogin, the answer on stdout ("1"/"0", then the text).
int pamCocuk(char** argv) {
    // Stays empty when the login succeeds, and the parent expects exactly an empty message in that
    // case.
    QString hata;
    const bool ok = sys::UserCanLogin(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]),
                                      QString::fromUtf8(argv[4]), &hata);
    // The message follows the flag with no trailing newline, so dene can split at the first
    // newline and keep the rest as is. For example, a refusal prints "0\n" followed by the PAM
    // text.
    std::printf("%d\n%s", ok ? 1 : 0, hata.toUtf8().constData());
    // Returns 0 even when the login is refused; only a crash, a timeout or a nonzero code counts
    // as a failed child in dene.
    return 0;
}

// pam_wrapper lives beside the system's libpam (same multiarch folder).
QString pamKutuphaneKlasoru() {
    Dl_info info{};
    // dladdr maps the address of pam_start back to the file of the loaded libpam. If it cannot,
    // the empty result makes the later paths start at the root, and the existence checks in
    // PamOrtami decide readiness.
    if (!dladdr(reinterpret_cast<void*>(&pam_start), &info) || !info.dli_fname) return {};
    // Keeps only the folder: a libpam file inside some library folder yields that folder.
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// Verdict and message from one child run; the defaults mean a refusal with no text.
struct Sonuc {
    bool ok = false;
    QString hata;
};

// Owns the temporary folder holding passdb and the service files; they exist exactly as long as
// this object does.
class PamOrtami {
public:
    PamOrtami() {
        const QString lib = pamKutuphaneKlasoru();
        m_wrapper = lib + QStringLiteral("/libpam_wrapper.so");
        const QString matrix = lib + QStringLiteral("/pam_wrapper/pam_matrix.so");
        // All three must hold: a usable temporary folder plus both libraries on disk. If any is
        // missing, nothing is written and hazir() reports false.
        m_hazir = m_dir.isValid() && QFileInfo::exists(m_wrapper) && QFileInfo::exists(matrix);
        if (!m_hazir) return;
        const QString passdb = m_dir.filePath(QStringLiteral("passdb"));
        // user:password:allowed service; only the domain form of AHMET exists
        yaz(passdb, "AHMET@TARVO.LOCAL:Dogru.Sifre1:tarvotest\n"
                    "veli:Gizli-ş2:tarvotest\n"
                    "AYSE:baska:baskaservis\n");
        QDir(m_dir.path()).mkpath(QStringLiteral("servisler"));
        // One line serves both the auth and account stacks, both of them pam_matrix on the same
        // passdb. Having the account phase check the allowed service is what lets the AYSE row be
        // refused after a correct password.
        const QByteArray satir = QStringLiteral("required %1 passdb=%2\n").arg(matrix, passdb).toLocal8Bit();
        // The file is named after the service, and PAM_WRAPPER_SERVICE_DIR points the wrapper at
        // this folder to find it.
        yaz(m_dir.filePath(QStringLiteral("servisler/") + kServis), "auth " + satir + "account " + satir);
    }

    bool hazir() const { return m_hazir; }

    // Runs one login attempt in a child process and returns its parsed verdict; on any child
    // failure it returns a refusal carrying a placeholder text.
    Sonuc dene(const QString& domain, const QString& user, const QString& password) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString preload = env.value(QStringLiteral("LD_PRELOAD"));
        // Prepends the wrapper and keeps any existing preload after a colon, so "X" becomes
        // "<wrapper>:X"; an empty value gives just the wrapper.
        env.insert(QStringLiteral("LD_PRELOAD"), preload.isEmpty() ? m_wrapper : m_wrapper + u':' + preload);
        // Turns pam_wrapper on for the child.
        env.insert(QStringLiteral("PAM_WRAPPER"), QStringLiteral("1"));
        env.insert(QStringLiteral("PAM_WRAPPER_SERVICE_DIR"), m_dir.filePath(QStringLiteral("servisler")));
        env.insert(QStringLiteral("TARVO_PAM_SERVICE"), kServis);
        // sanitizer builds: the wrapper comes before the sanitizer runtime, and deep binding
        // would hide the sanitizer's interceptors from the modules (Debian's 1.1.4 reads the
        // switch under the name UID_WRAPPER_DISABLE_DEEPBIND)
        env.insert(QStringLiteral("PAM_WRAPPER_DISABLE_DEEPBIND"), QStringLiteral("1"));
        env.insert(QStringLiteral("UID_WRAPPER_DISABLE_DEEPBIND"), QStringLiteral("1"));
        // Appends to any existing ASAN_OPTIONS rather than replacing them.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));

        QProcess p;
        p.setProcessEnvironment(env);
        // The three values travel as separate argv items. An empty domain still counts as an
        // argument, which keeps argc at 5 for the check in main.
        p.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kChild), domain, user, password});
        // A timeout of 30 s, a crash or a nonzero exit logs the child's stderr. The placeholder
        // returned then matches no expected PAM text, so the row fails.
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning("child failed: %s", p.readAllStandardError().constData());
            return {false, QStringLiteral("<child failed>")};
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // With no newline, nl is -1: left(-1) gives the whole output and mid(0) gives it again,
        // and the verdict is false unless the output is exactly "1".
        const qsizetype nl = out.indexOf(u'\n');
        // For example, output "1\n" gives ok true and an empty message, as a success row expects.
        return {out.left(nl) == u"1", out.mid(nl + 1)};
    }

private:
    // Any open failure or short write ends the whole test run through qFatal, since later rows
    // would depend on the file.
    static void yaz(const QString& path, const QByteArray& text) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    QTemporaryDir m_dir;
    QString m_wrapper;
    bool m_hazir = false;
};

// The expected failure text for a PAM code, taken from the installed libpam through pam_strerror
// with a null handle, so the check follows that library's wording.
QString pamMetni(int code) {
    return QString::fromLocal8Bit(pam_strerror(nullptr, code));
}

} // namespace

class LogonPamTest : public QObject {
    Q_OBJECT
private slots:
    void userCanLogin_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code"); // the PAM result whose text is expected on failure

        // The non-ASCII password also checks that UTF-8 survives the trip through argv. The
        // wrong-password row differs only in the case of the first letter.
        QTest::newRow("right password") << ""
                                        << "veli"
                                        << "Gizli-ş2" << true << PAM_SUCCESS;
        QTest::newRow("wrong password") << ""
                                        << "veli"
                                        << "gizli-ş2" << false << PAM_AUTH_ERR;
        QTest::newRow("empty password") << ""
                                        << "veli"
                                        << "" << false << PAM_AUTH_ERR;
        QTest::newRow("domain user as user@domain") << "TARVO.LOCAL"
                                                    << "AHMET"
                                                    << "Dogru.Sifre1" << true << PAM_SUCCESS;
        QTest::newRow("domain user, wrong password") << "TARVO.LOCAL"
                                                     << "AHMET"
                                                     << "Dogru.Sifre2" << false << PAM_AUTH_ERR;
        // Without a domain the bare name AHMET is looked up, and it has no entry in passdb.
        QTest::newRow("domain user without domain") << ""
                                                    << "AHMET"
                                                    << "Dogru.Sifre1" << false << PAM_AUTH_ERR;
        QTest::newRow("other domain") << "BASKA"
                                      << "AHMET"
                                      << "Dogru.Sifre1" << false << PAM_AUTH_ERR;
        // the password is right, the account check refuses
        QTest::newRow("account not allowed") << ""
                                             << "AYSE"
                                             << "baska" << false << PAM_PERM_DENIED;
    }

    void userCanLogin() {
        QFETCH(QString, domain);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(int, code);
        // Function-local static, so it is built on the first row and its temporary folder lasts
        // until the program exits.
        static const PamOrtami ortam;
        QVERIFY2(ortam.hazir(), "libpam-wrapper is missing: run scripts/deps.sh");

        const Sonuc s = ortam.dene(domain, user, password);
        QCOMPARE(s.ok, ok);
        // On success the message must be empty; on failure it must equal pam_strerror's text for
        // the row's code.
        QCOMPARE(s.hata, ok ? QString() : pamMetni(code));
        // Keeps a failure from passing with an empty message if pam_strerror itself returned empty
        // text.
        if (!ok) QVERIFY(!s.hata.isEmpty());
    }

    void pamServiceName() {
        // With the variable unset the default name is expected; the variable is unset again at the
        // end so later slots see the default.
        qunsetenv("TARVO_PAM_SERVICE");
        QCOMPARE(sys::PamServiceName(), QStringLiteral("tarvoantrepo"));
        qputenv("TARVO_PAM_SERVICE", "site-login");
        QCOMPARE(sys::PamServiceName(), QStringLiteral("site-login"));
        qunsetenv("TARVO_PAM_SERVICE");
    }

    void currentLoginUserName() {
        const passwd* pw = getpwuid(geteuid());
        QVERIFY(pw);
        // Compared with the passwd entry of the effective uid, cut to 99 characters.
        QCOMPARE(sys::GetCurrentLoginUserName(), QString::fromLocal8Bit(pw->pw_name).left(99));
        QVERIFY(!sys::GetCurrentLoginUserName().isEmpty());
    }

    // Both the backslash form and the @ form must lose their domain; a plain or empty name comes
    // back unchanged.
    void accountNameWithoutDomain_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "ahmet"
                               << "ahmet";
        QTest::newRow("winbind") << "TARVO\\ahmet"
                                 << "ahmet";
        QTest::newRow("sssd") << "ahmet@tarvo.local"
                              << "ahmet";
        QTest::newRow("empty") << ""
                               << "";
    }

    void accountNameWithoutDomain() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(sys::AccountNameWithoutDomain(name), expected);
    }
};

int main(int argc, char** argv) {
    // Checked before any test or Qt setup, so the child does nothing but the PAM call. argc 5
    // means the program, kChild and the three values.
    if (argc == 5 && qstrcmp(argv[1], kChild) == 0) return pamCocuk(argv);
    testing::initTestEnvironment();
    QApplication app(argc, argv);
    ui::setUpApplication();
    LogonPamTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_logon_pam.moc"
