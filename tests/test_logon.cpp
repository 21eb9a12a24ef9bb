/*
 * Tests the logon dialog TfrmLogon against a temporary database. Before each case, init opens a
 * fresh data module and points the global DM1 at it. It also gives the users ADMIN, AHMET and VELI
 * an empty scrambled password and replaces the system logon check and the current system user name
 * with fakes; cleanup removes all of this again. Most cases show the dialog directly, type into it
 * and check the recorded messages, focus, visibility, TryCount and the data module's logon fields.
 * Two cases go through ui::setModalHook instead, so the dialog is opened by the start-up code
 * itself.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"
#include "startup/Kripto.h"
#include "startup/formLogon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Expected message texts; tests compare them exactly with what the recorder captured, so any
// change in the dialog's wording must be made here too.
const QString kHatali = QStringLiteral("HATA: Hatalı şifre girişi!");
const QString kBos = QStringLiteral("HATA: Kullanıcı adı boş geçilemez!");
const QString kTanimsiz = QStringLiteral("HATA: Bu isimde bir kullanıcı tanımlı değil!");
const QString kDoldu = QStringLiteral("HATA: Kullanıcı adı ve şifre deneme hakkınız dolmuştur...");

// QTest::keyClicks narrows characters to Latin-1 and cannot type "ı" or "İ": each
// character goes as a key press of its own carrying the character as its text.
void yaz(QWidget* w, const QString& text) {
    // Each character is sent with Key_unknown and the character as its text, so the line edit
    // inserts exactly that character. This is how the dotless "ı" reaches the dialog in the
    // password and user name tests.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// sifre is plain and stored scrambled, as the customs product keeps it.
void kullaniciAyarla(TDM1& dm, const QString& logon, const QString& sifre, bool yetki = true,
                     bool windows = false, const QString& alan = {}) {
    // The helper updates the row by LOGONADI and never inserts, so the logon name must already
    // exist in the database. The row-count check turns an unknown name into a failure; a failed
    // QCOMPARE here returns only from this helper, and the calling test goes on after the failure
    // is recorded.
    const int n = dm.TarvoDB.execute(
        QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = :Y, WINDOWSYETKILENDIRME = :W, "
                       "DOMAINADI = :D WHERE LOGONADI = :L"),
        {Scrypt(sifre, QStringLiteral("517294"), true), yetki ? 1 : 0, windows ? 1 : 0, alan, logon});
    QCOMPARE(n, 1);
}

// Returns -1 when there is no such row, so comparing it with KullaniciId fails for an unknown name
// instead of matching the 0 that a failed logon leaves.
int kullaniciId(TDM1& dm, const QString& logon) {
    QSqlQuery q =
        dm.TarvoDB.run(QStringLiteral("SELECT KULLANICIID FROM KULLANICI WHERE LOGONADI = :L"), {logon});
    return q.next() ? q.value(0).toInt() : -1;
}

// Gives the object name of the dialog's focused child, or an empty string when nothing in it has
// focus; tests compare the result with "EdKullanici" or "EdSifre".
QString odak(const TfrmLogon& f) {
    const QWidget* w = f.focusWidget();
    return w ? w->objectName() : QString();
}

} // namespace

class LogonTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_db;
    // Owned by the test case; the global DM1 points at it from init until cleanup.
    std::unique_ptr<TDM1> m_dm;
    // Collects the texts of messages shown during one case; each case starts with an empty
    // recorder.
    std::unique_ptr<testing::MessageRecorder> m_mesajlar;

    // Answers of the operating system's logon, and what it was asked.
    struct SistemCagrisi {
        // Domain, user name and password exactly as the dialog passed them to the fake system
        // logon.
        QString alan, kullanici, sifre;
    };
    // Cleared in init. Cases for users who are not domain users expect it to stay empty.
    QList<SistemCagrisi> m_sistemCagrilari;

private slots:
    // The order matters: the database first, then the data module opened from it, then the global
    // DM1 and the message recorder. The fake system logon accepts one fixed password for any
    // domain and user, and otherwise writes its error text through hata. The loop then sets each
    // seeded user to an empty password, with the right granted and no domain logon.
    void init() {
        m_db = std::make_unique<testing::TempDb>();
        m_dm = m_db->openDataModule();
        // The dialog shows this value in LblLokasyon, as the first test checks.
        m_dm->LOKASYONADI = QStringLiteral("MERSİN SERBEST BÖLGE");
        DM1 = m_dm.get();
        m_mesajlar = std::make_unique<testing::MessageRecorder>();
        m_sistemCagrilari.clear();
        TfrmLogon::setUserCanLogin(
            [this](const QString& d, const QString& u, const QString& p, QString* hata) {
                m_sistemCagrilari.append({d, u, p});
                if (p == QStringLiteral("Alan.2024")) return true;
                if (hata) *hata = QStringLiteral("Kullanıcı adı veya parola yanlış.");
                return false;
            });
        TfrmLogon::setCurrentUserName([] { return QStringLiteral("WINDOWSKULLANICISI"); });
        for (const char* u : {"ADMIN", "AHMET", "VELI"})
            kullaniciAyarla(*m_dm, QString::fromLatin1(u), QString());
    }

    // The hooks are cleared first, so no lambda that captures this or a test's locals outlives the
    // case. DM1 is set to null before the data module is destroyed, so the global never dangles,
    // and the database goes last.
    void cleanup() {
        ui::setModalHook({});
        TfrmLogon::setUserCanLogin({});
        TfrmLogon::setCurrentUserName({});
        m_mesajlar.reset();
        DM1 = nullptr;
        m_dm.reset();
        m_db.reset();
    }

    void dialogShowsItsTextsAndConvertsOnlyTheUserName() {
        TfrmLogon f(*m_dm);
        QCOMPARE(f.windowTitle(), QStringLiteral("Velkora Tarvo Peltra Kullanıcı Girişi"));
        QVERIFY(f.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(f.LblBaslik->text(), QStringLiteral(" Velkora TarvoAntrepo Kullanıcı Girişi"));
        QCOMPARE(f.LblLokasyon->text(), QStringLiteral("MERSİN SERBEST BÖLGE"));
        QCOMPARE(f.BtnTamam->text(), QStringLiteral("&Tamam"));
        QCOMPARE(f.BtnVazgec->text(), QStringLiteral("&Vazgeç"));
        QVERIFY(f.BtnTamam->isDefault());
        QCOMPARE(f.EdSifre->echoMode(), QLineEdit::Password);
        QCOMPARE(f.TryCount, quint8(0));
        f.show();
        yaz(f.EdKullanici, QStringLiteral("ahmet çığ"));
        yaz(f.EdSifre, QStringLiteral("ahmet çığ"));
        QCOMPARE(f.EdKullanici->text(), QStringLiteral("AHMET ÇIĞ"));
        QCOMPARE(f.EdSifre->text(), QStringLiteral("ahmet çığ"));
        QVERIFY(m_mesajlar->entries().isEmpty());
    }

    // The row value selects how the dialog is left in the if chain below: 0 is the Vazgeç button,
    // 1 is Escape in the password field, and anything else closes the window.
    void leavingWithoutLoginLeavesLogonOKFalse_data() {
        QTest::addColumn<int>("yol");
        QTest::newRow("Vazgeç") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("window closed") << 2;
    }
    // Valid credentials are typed but never submitted. Every way out must therefore give Rejected,
    // leave LogonOK false and TryCount at 0, and show no message.
    void leavingWithoutLoginLeavesLogonOKFalse() {
        QFETCH(int, yol);
        kullaniciAyarla(*m_dm, QStringLiteral("AHMET"), QStringLiteral("PAROLA"));
        TfrmLogon f(*m_dm);
        f.show();
        QTest::keyClicks(f.EdKullanici, QStringLiteral("ahmet"));
        QTest::keyClicks(f.EdSifre, QStringLiteral("parola"));
        if (yol == 0)
            QTest::mouseClick(f.BtnVazgec, Qt::LeftButton);
        else if (yol == 1)
            QTest::keyClick(f.EdSifre, Qt::Key_Escape);
        else
            f.close();
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QVERIFY(!m_dm->LogonOK);
        QCOMPARE(f.TryCount, quint8(0));
        QVERIFY(m_mesajlar->entries().isEmpty());
    }

    // Every press counts; the sixth ends the dialog and so the program.
    void sixthPressEndsTheProgram_data() {
        QTest::addColumn<QString>("kullanici");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("mesaj");
        const auto row = [](const char* name, const char* kullanici, bool enter, const QString& mesaj) {
            QTest::newRow(name) << QString::fromUtf8(kullanici) << enter << mesaj;
        };
        row("wrong password, Enter", "ahmet", true, kHatali);
        row("empty user name, button", "", false, kBos);
        row("blank user name, Enter", "   ", true, kBos);
    }
    // The hook presses six times without calling exec and returns f.result() as the modal result.
    // Presses one to five each add the row's message and leave the dialog open; the sixth adds
    // kDoldu and closes it. BaslangicSirasi then reports GirisYapilmadi after opening the dialog
    // exactly once.
    void sixthPressEndsTheProgram() {
        QFETCH(QString, kullanici);
        QFETCH(bool, enter);
        QFETCH(QString, mesaj);
        kullaniciAyarla(*m_dm, QStringLiteral("AHMET"), QStringLiteral("PAROLA"));
        int acilis = 0;
        QStringList hala; // dialog still open after each press
        // The lambda captures by reference; it is cleared in cleanup, before acilis and hala leave
        // scope.
        ui::setModalHook([&](QDialog& d) {
            ++acilis;
            auto& f = dynamic_cast<TfrmLogon&>(d);
            f.show();
            QTest::keyClicks(f.EdKullanici, kullanici);
            QTest::keyClicks(f.EdSifre, QStringLiteral("yanlis"));
            for (int i = 0; i < 6; ++i) {
                if (enter)
                    QTest::keyClick(f.EdSifre, Qt::Key_Return);
                else
                    QTest::mouseClick(f.BtnTamam, Qt::LeftButton);
                // Visibility is recorded after each press, so the list shows exactly which press
                // closed the dialog.
                hala << (f.isVisible() ? QStringLiteral("açık") : QStringLiteral("kapalı"));
            }
            return f.result();
        });
        // The start-up code opens its own Sqlite connection to the temporary database file by its
        // path. For that it gets a separate TDM1, and DM1 is pointed at it while m_dm stays alive.
        startup::BaglantiAyarlari ayar;
        ayar.surucu = db::Backend::Sqlite;
        ayar.SunucuAdi = m_db->path();
        startup::Adimlar adimlar;
        // The logon step calls GirisEkrani with no command-line arguments, so both fields start
        // empty.
        adimlar.giris = [](TDM1& dm) { GirisEkrani(dm, {}); };
        TDM1 dm;
        DM1 = &dm;
        QCOMPARE(startup::BaslangicSirasi(dm, ayar, adimlar), int(startup::GirisYapilmadi));
        QCOMPARE(acilis, 1);
        QVERIFY(!dm.LogonOK);
        QCOMPARE(m_mesajlar->texts(), (QStringList{mesaj, mesaj, mesaj, mesaj, mesaj, kDoldu}));
        QCOMPARE(hala, (QStringList{"açık", "açık", "açık", "açık", "açık", "kapalı"}));
    }

    // Each row gives the typed user name and password, whether the right flag is set, the single
    // expected message and the widget that should then have focus. User name failures send focus
    // to EdKullanici and password failures to EdSifre. The password is checked before the right,
    // so a user without the right who types a wrong password gets kHatali.
    void rejectedPressKeepsTheDialogOpen_data() {
        QTest::addColumn<QString>("kullanici");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<bool>("yetki");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<QString>("odak");
        const auto row = [](const char* name, const char* kullanici, const char* sifre, bool yetki,
                            const QString& mesaj, const char* odak) {
            QTest::newRow(name) << QString::fromUtf8(kullanici) << QString::fromUtf8(sifre) << yetki << mesaj
                                << QString::fromUtf8(odak);
        };
        const QString yetkisiz =
            QStringLiteral("HATA: AHMET Kullanıcısı TarvoAntrepo uygulamasını kullanmaya yetkili değildir!");
        row("empty", "", "parola", true, kBos, "EdKullanici");
        row("only blanks", "  ", "parola", true, kBos, "EdKullanici");
        row("unknown", "yok", "parola", true, kTanimsiz, "EdKullanici");
        // passed on as typed; "=" ignores the blank, as on the site's SQL Server
        row("trailing blank not trimmed", "ahmet ", "parol", true, kHatali, "EdSifre");
        row("wrong password", "ahmet", "parol", true, kHatali, "EdSifre");
        row("no right, wrong password first", "ahmet", "parol", false, kHatali, "EdSifre");
        row("no right, right password", "ahmet", "parola", false, yetkisiz, "EdKullanici");
    }
    // One press of Tamam must leave the dialog open with TryCount 1 and no logon state. It must
    // also close DsKullanici again and never call the system logon, since AHMET is not a domain
    // user here.
    void rejectedPressKeepsTheDialogOpen() {
        QFETCH(QString, kullanici);
        QFETCH(QString, sifre);
        QFETCH(bool, yetki);
        QFETCH(QString, mesaj);
        QFETCH(QString, odak);
        kullaniciAyarla(*m_dm, QStringLiteral("AHMET"), QStringLiteral("PAROLA"), yetki);
        TfrmLogon f(*m_dm);
        f.show();
        QTest::keyClicks(f.EdKullanici, kullanici);
        QTest::keyClicks(f.EdSifre, sifre);
        QTest::mouseClick(f.BtnTamam, Qt::LeftButton);
        QCOMPARE(m_mesajlar->texts(), QStringList{mesaj});
        QCOMPARE(::odak(f), odak);
        QVERIFY(f.isVisible());
        QVERIFY(!f.DsKullanici.active());
        QCOMPARE(f.TryCount, quint8(1));
        QVERIFY(!m_dm->LogonOK);
        QCOMPARE(m_dm->KullaniciId, 0);
        QVERIFY(m_sistemCagrilari.isEmpty());
    }

    // The typed password is upper-cased the Turkish way before the comparison.
    void passwordComparison_data() {
        QTest::addColumn<QString>("logon");
        QTest::addColumn<QString>("kayitli");
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<bool>("girer");
        const auto row = [](const char* name, const char* logon, const char* kayitli, const char* yazilan,
                            bool girer) {
            QTest::newRow(name) << QString::fromUtf8(logon) << QString::fromUtf8(kayitli)
                                << QString::fromUtf8(yazilan) << girer;
        };
        row("lower case typed", "AHMET", "GIZLI7", "gızlı7", true);
        row("same case typed", "AHMET", "ABC-12", "ABC-12", true);
        row("mixed case typed", "ADMIN", "ABC-12", "aBc-12", true);
        row("dotted i matches İ", "AHMET", "KİLİT", "kilit", true);
        row("dotted i does not match I", "AHMET", "KILIT", "kilit", false);
        row("stored lower case never matches", "AHMET", "abc", "abc", false);
        row("empty stored, empty typed", "VELI", "", "", true);
        row("empty stored, typed", "VELI", "", "x", false);
        // Eleven characters typed for eleven stored; the next row drops the last one and must
        // fail.
        row("longest password", "AHMET", "ABCDEFGHJKL", "abcdefghjkl", true);
        row("one character short", "AHMET", "ABCDEFGHJKL", "abcdefghjk", false);
    }
    void passwordComparison() {
        QFETCH(QString, logon);
        QFETCH(QString, kayitli);
        QFETCH(QString, yazilan);
        QFETCH(bool, girer);
        kullaniciAyarla(*m_dm, logon, kayitli);
        TfrmLogon f(*m_dm);
        f.show();
        yaz(f.EdKullanici, logon.toLower().replace(u'i', u'ı'));
        QCOMPARE(f.EdKullanici->text(), logon);
        yaz(f.EdSifre, yazilan);
        QTest::keyClick(f.EdSifre, Qt::Key_Return);
        QCOMPARE(m_mesajlar->texts(), girer ? QStringList() : QStringList{kHatali});
        QCOMPARE(m_dm->LogonOK, girer);
        QCOMPARE(f.isVisible(), !girer);
        QCOMPARE(f.result(), int(girer ? QDialog::Accepted : QDialog::Rejected));
        QVERIFY(!f.DsKullanici.active());
        if (girer) {
            QCOMPARE(m_dm->KullaniciId, kullaniciId(*m_dm, logon));
            QCOMPARE(m_dm->KullaniciLOGON, logon);
            // The expected names are those of the temporary database's seeded rows; of the three
            // users, only ADMIN is checked to be SuperKullanici.
            QCOMPARE(m_dm->KullaniciADI, QString(logon == QStringLiteral("ADMIN")   ? "Sistem Yöneticisi"
                                                 : logon == QStringLiteral("AHMET") ? "Ahmet Yılmaz"
                                                                                    : "Veli Demir"));
            QCOMPARE(m_dm->SuperKullanici, logon == QStringLiteral("ADMIN"));
        } else {
            QCOMPARE(::odak(f), QStringLiteral("EdSifre"));
            QCOMPARE(m_dm->KullaniciId, 0);
        }
    }

    // A domain user is checked by the system only; SIFRE plays no part.
    void domainUser_data() {
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<bool>("yetki");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("domain password") << "Alan.2024" << true << QString();
        QTest::newRow("stored password is not enough")
            << "eski" << true
            << QStringLiteral("HATA: Kullanıcı adı veya parola yanlış. (Windows Etki Alanı: TARVO.LOCAL)");
        QTest::newRow("domain password, no right")
            << "Alan.2024" << false
            << QStringLiteral(
                   "HATA: AHMET Kullanıcısı TarvoAntrepo uygulamasını kullanmaya yetkili değildir!");
    }
    // The system logon is called exactly once, even for the user without the right, so it runs
    // before the right is checked. After a failed system logon, focus goes to EdSifre; after a
    // missing right, it goes to EdKullanici.
    void domainUser() {
        QFETCH(QString, yazilan);
        QFETCH(bool, yetki);
        QFETCH(QString, mesaj);
        kullaniciAyarla(*m_dm, QStringLiteral("AHMET"), QStringLiteral("ESKI"), yetki, true,
                        QStringLiteral("TARVO.LOCAL"));
        TfrmLogon f(*m_dm);
        f.show();
        QTest::keyClicks(f.EdKullanici, QStringLiteral("ahmet"));
        QTest::keyClicks(f.EdSifre, yazilan);
        QTest::mouseClick(f.BtnTamam, Qt::LeftButton);
        QCOMPARE(m_sistemCagrilari.size(), 1);
        QCOMPARE(m_sistemCagrilari[0].alan, QStringLiteral("TARVO.LOCAL"));
        QCOMPARE(m_sistemCagrilari[0].kullanici, QStringLiteral("AHMET"));
        QCOMPARE(m_sistemCagrilari[0].sifre, yazilan); // not upper-cased
        QCOMPARE(m_mesajlar->texts(), mesaj.isEmpty() ? QStringList() : QStringList{mesaj});
        QCOMPARE(m_dm->LogonOK, mesaj.isEmpty());
        QCOMPARE(f.isVisible(), !mesaj.isEmpty());
        if (!mesaj.isEmpty())
            QCOMPARE(::odak(f), QString(yetki ? "EdSifre" : "EdKullanici"));
        else
            QCOMPARE(m_dm->KullaniciId, kullaniciId(*m_dm, QStringLiteral("AHMET")));
    }

    // Rows give the DOMAINUSERKULLANILACAK flag, the system user name, the command-line arguments,
    // the expected field text, whether the field is locked, and the expected focus. The name is
    // proposed only when the flag is set and the name is not empty, and a first argument replaces
    // it. ADMIN is left unlocked, and "kemal" keeps its case because it was set rather than typed.
    void proposedWindowsUserName_data() {
        QTest::addColumn<bool>("kullanilacak");
        QTest::addColumn<QString>("windowsAdi");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("alanMetni");
        QTest::addColumn<bool>("kilitli");
        QTest::addColumn<QString>("odak");
        const QString ed = QStringLiteral("EdKullanici");
        const QString es = QStringLiteral("EdSifre");
        QTest::newRow("not used") << false << "AHMET" << QStringList() << "" << false << ed;
        QTest::newRow("normal user is locked") << true << "AHMET" << QStringList() << "AHMET" << true << es;
        QTest::newRow("super user may change it")
            << true << "ADMIN" << QStringList() << "ADMIN" << false << es;
        QTest::newRow("unknown name is locked, case kept")
            << true << "kemal" << QStringList() << "kemal" << true << es;
        QTest::newRow("no Windows name") << true << "" << QStringList() << "" << false << ed;
        QTest::newRow("command line overrides the name")
            << true << "AHMET" << QStringList{"VELI"} << "VELI" << true << es;
    }
    // A locked field is read-only, cannot be reached with Tab, and has its Base colour set to the
    // dialog's ToolTipBase. Ctrl+Alt+U unlocks it and moves focus there only if it was locked.
    // Typing "x" at the end afterwards appends an upper-cased "X".
    void proposedWindowsUserName() {
        QFETCH(bool, kullanilacak);
        QFETCH(QString, windowsAdi);
        QFETCH(QStringList, args);
        QFETCH(QString, alanMetni);
        QFETCH(bool, kilitli);
        QFETCH(QString, odak);
        m_dm->DOMAINUSERKULLANILACAK = kullanilacak;
        // windowsAdi is captured by reference; it outlives the dialog, and cleanup clears the
        // hook.
        TfrmLogon::setCurrentUserName([&] { return windowsAdi; });
        TfrmLogon f(*m_dm, args);
        f.show();
        // Waiting until the window is active makes the focus checks read real application focus,
        // as the comparison with QApplication::focusWidget confirms.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(f.EdKullanici->text(), alanMetni);
        QCOMPARE(f.EdKullanici->isReadOnly(), kilitli);
        QCOMPARE(bool(f.EdKullanici->focusPolicy() & Qt::TabFocus), !kilitli);
        const QColor zemin = f.EdKullanici->palette().color(QPalette::Base);
        QCOMPARE(zemin == f.palette().color(QPalette::ToolTipBase), kilitli);
        QCOMPARE(::odak(f), odak);
        QCOMPARE(QApplication::focusWidget(), f.focusWidget());

        // Sent to the dialog itself rather than to a field, so the shortcut works whichever child
        // has focus.
        QTest::keyClick(&f, Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
        // unlocked (or never locked): editable, normal colour, Tab reaches it
        QVERIFY(!f.EdKullanici->isReadOnly());
        QVERIFY(f.EdKullanici->focusPolicy() & Qt::TabFocus);
        QCOMPARE(f.EdKullanici->palette().color(QPalette::Base), f.EdSifre->palette().color(QPalette::Base));
        QCOMPARE(::odak(f), kilitli ? QStringLiteral("EdKullanici") : odak); // otherwise it does nothing
        QCOMPARE(f.EdKullanici->text(), alanMetni);
        QTest::keyClick(f.EdKullanici, Qt::Key_End);
        QTest::keyClicks(f.EdKullanici, QStringLiteral("x"));
        QCOMPARE(f.EdKullanici->text(), alanMetni + u'X');
        QVERIFY(m_mesajlar->entries().isEmpty());
    }

    // "kemal" is locked into the field, and Enter gives kTanimsiz. After unlocking, "veli" becomes
    // "VELİ", which names no user, so the field is cleared and "velı" is typed instead to get
    // "VELI". The second Enter logs in with VELI's empty password and adds no message.
    void lockedUnknownWindowsNameIsRejectedUntilUnlocked() {
        m_dm->DOMAINUSERKULLANILACAK = true;
        TfrmLogon::setCurrentUserName([] { return QStringLiteral("kemal"); });
        TfrmLogon f(*m_dm);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClicks(f.EdKullanici, QStringLiteral("x")); // read-only: nothing happens
        QTest::keyClick(f.EdSifre, Qt::Key_Return);
        QCOMPARE(m_mesajlar->texts(), QStringList{kTanimsiz});
        QTest::keyClick(&f, Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
        f.EdKullanici->selectAll();
        QTest::keyClicks(f.EdKullanici, QStringLiteral("veli"));
        QCOMPARE(f.EdKullanici->text(), QStringLiteral("VELİ")); // dotted İ: not the user VELI
        f.EdKullanici->clear();
        yaz(f.EdKullanici, QStringLiteral("velı"));
        QTest::keyClick(f.EdSifre, Qt::Key_Return);
        QCOMPARE(m_mesajlar->texts(), QStringList{kTanimsiz});
        QVERIFY(m_dm->LogonOK);
        QCOMPARE(m_dm->KullaniciLOGON, QStringLiteral("VELI"));
    }

    // Through the start-up entry and a real modal loop, as the program opens it.
    void commandLineLogin_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("girer");
        QTest::addColumn<QStringList>("mesajlar");
        QTest::newRow("user and password") << QStringList{"AHMET", "parola"} << true << QStringList();
        QTest::newRow("only the user waits") << QStringList{"AHMET"} << false << QStringList();
        QTest::newRow("empty password waits") << QStringList{"AHMET", ""} << false << QStringList();
        QTest::newRow("wrong password stays open")
            << QStringList{"AHMET", "yanlis"} << false << QStringList{kHatali};
    }
    // The hook copies both fields before exec, so it shows what the command line put there. With a
    // user and a non-empty password the dialog logs in by itself and is accepted before Timer1
    // fires. In every other row it is still open at the timeout, and the test rejects it.
    void commandLineLogin() {
        QFETCH(QStringList, args);
        QFETCH(bool, girer);
        QFETCH(QStringList, mesajlar);
        kullaniciAyarla(*m_dm, QStringLiteral("AHMET"), QStringLiteral("PAROLA"));
        QString kullaniciAlani, sifreAlani;
        int tryCount = -1, sonuc = -1;
        bool bekledi = false, korumaDoldu = false;
        ui::setModalHook([&](QDialog& d) {
            auto& f = dynamic_cast<TfrmLogon&>(d);
            kullaniciAlani = f.EdKullanici->text();
            sifreAlani = f.EdSifre->text();
            // Nobody presses a key. A dialog still open when its own one-shot timer has run
            // waits for the user; the test then closes it.
            connect(f.Timer1, &QTimer::timeout, &f, [&f, &bekledi] {
                // After an accept the dialog is hidden, so a late timeout leaves bekledi false.
                if (!f.isVisible()) return;
                bekledi = true;
                f.reject();
            });
            // only a guard against a hang, never reached when the dialog works
            QTimer::singleShot(60000, &f, [&f, &korumaDoldu] {
                korumaDoldu = true;
                f.reject();
            });
            // exec runs a real nested event loop; the hook hands its result back to GirisEkrani as
            // the modal result.
            sonuc = f.exec();
            tryCount = f.TryCount;
            return sonuc;
        });
        GirisEkrani(*m_dm, args);
        QVERIFY(!korumaDoldu);
        // args.value returns an empty string for a missing index, so rows with fewer arguments
        // expect empty fields.
        QCOMPARE(kullaniciAlani, args.value(0));
        QCOMPARE(sifreAlani, args.value(1));
        QCOMPARE(m_dm->LogonOK, girer);
        QCOMPARE(m_mesajlar->texts(), mesajlar);
        // logged in: closed by itself, accepted, before its timer ran out
        QCOMPARE(sonuc, girer ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(bekledi, !girer);
        // Every recorded message and every successful login counts as one try. The wrong password
        // gives one message and tryCount 1; the successful row gives no message plus one, also 1;
        // the waiting rows give 0.
        QCOMPARE(tryCount, mesajlar.size() + (girer ? 1 : 0));
        if (girer)
            QCOMPARE(m_dm->KullaniciLOGON, QStringLiteral("AHMET"));
    }
};

TARVO_TEST_MAIN(LogonTest)
#include "test_logon.moc"
