/*
 * Tests the Turkish case-insensitive text collation used with SQLite. The hand-written comparison
 * is checked against ICU and against SQLite's TURKISH_CI_AS, and then through the program's paths:
 * firm ordering, the duplicate registration check, the customs lookups and logon, and the
 * statements sent to each backend. It also covers the rewriting that adds COLLATE to known text
 * columns, index use, and the start-up rebuild of tables without the collation, including rollback
 * when a step fails. init opens a fresh temporary database and data module for every test function
 * and data row and points DM1 at it; cleanup tears them down.
 */
#include "support/TestSupport.h"

#include "acquisition/YerelVeritabani.h"
#include "common/Fonksiyonlar.h"
#include "lookup/formSecim.h"
#include "operations/AntBeyannameKayit.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "platform/db/TurkishCollation.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"
#include "schema/WarehouseTables.h"
#include "startup/Baslangic.h"
#include "startup/Kripto.h"
#include "startup/formLogon.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Text on SQLite compares and sorts as on the site's Turkish, case-insensitive SQL Server.

namespace {

// Reduces any comparison result to -1, 0 or 1, so it can be compared with the expected column.
int isaret(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Works on UTF-8 bytes with their byte counts, the form the collation functions take.
int karsilastir(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return isaret(db::compareTurkish(x.constData(), x.size(), y.constData(), y.size()));
}

// The ICU-based comparison that the table-driven one is checked against.
int icuIle(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return isaret(db::compareTurkishByIcu(x.constData(), x.size(), y.constData(), y.size()));
}

// One warehouse row with a fixed year, sequence and direction. The three values bind to :T, :F and
// :S in this order.
void islemEkle(db::Connection& c, const QString& tescil, const QString& firma = {}, const QVariant& sayim = {}) {
    c.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, TESCILNO, FIRMA, "
                             "SAYIMTUTANAKNUMARASI) VALUES (2025, 1, 0, :T, :F, :S)"),
              {tescil, firma, sayim});
}

// Every row of a table, every column, in the order of its key.
QString satirlar(db::Connection& c, const QString& tablo) {
    // ORDER BY 1 sorts by the first column. Columns are joined with '|' and rows with ';', so
    // before and after states compare as one string.
    QStringList out;
    QSqlQuery q = c.run(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(tablo), {});
    while (q.next()) {
        QStringList satir;
        for (int i = 0; i < q.record().count(); ++i)
            satir << q.value(i).toString();
        out << satir.join(u'|');
    }
    return out.join(u';');
}

// The first column of every row, in the order the statement returns them.
QStringList sutun(db::Connection& c, const QString& sql) {
    QStringList out;
    QSqlQuery q = c.run(sql, {});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The schema of the six warehouse tables, their indexes and triggers, as stored.
QString semaMetni(db::Connection& c) {
    // Ordered by type and name so the concatenation is stable. IFNULL keeps entries without stored
    // SQL, such as automatic indexes, from dropping out of the text.
    return testing::scalar(c, QStringLiteral("SELECT group_concat(type || ' ' || name || ' ' || IFNULL(sql, ''), "
                                             "char(10)) FROM (SELECT * FROM sqlite_master WHERE tbl_name LIKE "
                                             "'ANT%' ORDER BY type, name)"))
        .toString();
}

// The warehouse tables as an older build made them: text columns without a collation.
void eskiTablolar(db::Connection& c) {
    // Creates the warehouse tables and their indexes with a fresh SQLite dialect's plain table
    // builder, so their text columns get no COLLATE clause.
    const auto eski = db::Dialect::create(db::Backend::Sqlite);
    db::Command cmd(&c);
    for (const db::TableDef& t : schema::warehouseTables())
        eski->createTable(cmd, t);
    for (const auto& i : schema::warehouseIndexes())
        c.execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(i.name, i.table, i.columns.join(u',')));
}

const QStringList kTurkceSira = {"CEYHAN", "çağdaş", "ÇUKUROVA", "DENİZ", "GÜNEY", "ĞÜNEŞLİ", "HALİÇ", "ılgaz",
                                 "IŞIK",   "İSKENDERUN", "izmir", "OSMANİYE", "ÖZTÜRK", "PAMUK", "SAKARYA",
                                 "ŞAHİN",  "TOROS", "UZAY", "ÜNAL", "YILDIZ", "ZAFER"};

} // namespace

class HarmanlamaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    // Owns the data module that DM1 points to during a test.
    std::unique_ptr<TDM1> m_dm;

private slots:
    // Runs before every test function and every data row, so each starts from an untouched
    // temporary database.
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
    }
    // The data module is released before the temporary database that holds its file.
    void cleanup() {
        ui::setModalHook({});
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
    }

    void comparison_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("beklenen");
        QTest::newRow("case") << "ABC"
                              << "abc" << 0;
        QTest::newRow("dotted i") << "İSTANBUL"
                                  << "istanbul" << 0;
        QTest::newRow("dotless i") << "IŞIK"
                                   << "ışık" << 0;
        QTest::newRow("i is not I") << "ISPARTA"
                                    << "isparta" << -1;
        QTest::newRow("trailing blanks") << "24330100AN000470"
                                         << "24330100an000470  " << 0;
        QTest::newRow("only blanks") << ""
                                     << "   " << 0;
        QTest::newRow("leading blank counts") << " ABC"
                                              << "ABC" << -1;
        QTest::newRow("inner blank counts") << "A B"
                                            << "AB" << -1;
        QTest::newRow("prefix first") << "AK"
                                      << "AKDENİZ" << -1;
        QTest::newRow("C Ç D") << "CZ"
                               << "ÇA" << -1;
        QTest::newRow("Ç D") << "ÇZ"
                             << "DA" << -1;
        QTest::newRow("G Ğ H") << "GZ"
                               << "ğA" << -1;
        QTest::newRow("Ğ H") << "ĞZ"
                             << "HA" << -1;
        QTest::newRow("I İ") << "IZ"
                             << "İA" << -1;
        QTest::newRow("H I") << "HZ"
                             << "ıA" << -1;
        QTest::newRow("O Ö P") << "OZ"
                               << "öA" << -1;
        QTest::newRow("S Ş T") << "SZ"
                               << "ŞA" << -1;
        QTest::newRow("Ş T") << "şZ"
                             << "TA" << -1;
        QTest::newRow("U Ü V") << "UZ"
                               << "ÜA" << -1;
        QTest::newRow("digits before letters") << "9"
                                               << "A" << -1;
        QTest::newRow("accent counts") << "KAR"
                                       << "KÂR" << -1;
        QTest::newRow("accent without case") << "KÂR"
                                             << "kâr" << 0;
        QTest::newRow("accent after the letters") << "KÂRA"
                                                  << "KARB" << -1;
        QTest::newRow("other letters, by ICU") << "ECOLE"
                                               << "école" << -1;
        QTest::newRow("sharp s") << "STRASSE"
                                 << "Straße" << -1; // ICU: ss, with a difference of accent
        QTest::newRow("sign") << "A-1"
                              << "A-1 " << 0;
    }
    void comparison() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, beklenen);
        QCOMPARE(karsilastir(a, b), beklenen);
        // Swapping the arguments must swap the sign.
        QCOMPARE(karsilastir(b, a), -beklenen);
        QCOMPARE(icuIle(a, b), beklenen);
        // and SQLite asks the same of it
        const int sqlite = testing::scalar(m_dm->TarvoDB,
                                           QStringLiteral("SELECT CASE WHEN :A = :B COLLATE TURKISH_CI_AS THEN 0 "
                                                          "WHEN :A < :B COLLATE TURKISH_CI_AS THEN -1 ELSE 1 END"),
                                           {a, b, a, b})
                               .toInt();
        // The SQLite statement gets four values, one for each placeholder occurrence in order. Its
        // COLLATE on the right operand makes SQLite use TURKISH_CI_AS for both = and <.
        QCOMPARE(sqlite, beklenen);
    }

    // The table made from the collation gives what ICU gives, on texts of the characters it
    // knows and of others mixed in.
    void tableAgreesWithIcu() {
        // Letters and signs that the table knows. The second set adds other letters, combining
        // marks and a tab, to test the fallback.
        const QString bilinen = QStringLiteral("AaBbCcÇçDdEeFfGgĞğHhIıİiJjKkLlMmNnOoÖöPpQqRrSsŞşTtUuÜüVvWwXxYyZz"
                                               "ÂâÎîÛû0123456789 .,-&/()'\"!?:;_+*=<>@#%$[]{}|~^`\\");
        const QString diger = QStringLiteral("ÉéÄäßØæ€\u0307\u0301\t");
        // A fixed seed, so a mismatch shows up the same way on every run.
        QRandomGenerator g(24);
        // Up to eight characters each. About one in forty comes from the unknown set, and one text
        // in four gets two trailing blanks.
        const auto metin = [&] {
            QString s;
            for (int n = g.bounded(9); n > 0; --n)
                s += g.bounded(40) == 0 ? diger[g.bounded(diger.size())] : bilinen[g.bounded(bilinen.size())];
            if (g.bounded(4) == 0) s += QStringLiteral("  ");
            return s;
        };
        int farkli = 0;
        for (int i = 0; i < 200000; ++i) {
            const QString a = metin();
            // half of the pairs share a beginning, so that the later characters decide
            const QString b = g.bounded(2) ? a.left(g.bounded(a.size() + 1)) + metin() : metin();
            // Only the first four mismatches are printed; farkli counts them all.
            if (karsilastir(a, b) != icuIle(a, b)) {
                if (++farkli < 5) qWarning() << a << b << karsilastir(a, b) << icuIle(a, b);
            }
        }
        // 200000 random pairs must give the same sign with both comparisons.
        QCOMPARE(farkli, 0);
    }

    // The operation list by firm and the firm lookup: the Turkish alphabet's order.
    void namesInTurkishOrder() {
        // Reversed, with two entries swapped, so the insert order is neither the expected order
        // nor simply its reverse.
        QStringList karisik = kTurkceSira;
        std::reverse(karisik.begin(), karisik.end());
        std::swap(karisik[3], karisik[11]);
        // ADRESID values start at 101. Every address has ADRESSAHIBICINSI 0 and IPTAL 0, which
        // passes the firm lookup's filter.
        int adres = 100;
        for (const QString& ad : std::as_const(karisik)) {
            islemEkle(m_dm->TarvoDB, QStringLiteral("T") + ad, ad);
            m_dm->TarvoDB.execute(QStringLiteral("INSERT INTO ADRES (ADRESID, ADI, ADRESSAHIBICINSI, IPTAL) "
                                                 "VALUES (:I, :A, 0, 0)"),
                                  {++adres, ad});
        }
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        // The ORDER BY carries no collation of its own; the Turkish order comes from the column's
        // declared collation.
        ds.setSql(QStringLiteral("SELECT * FROM ANT_BEYANNAME ORDER BY FIRMA"));
        ds.open();
        QStringList firmalar;
        for (int r = 0; r < ds.recordCount(); ++r)
            firmalar << ds.valueAt(r, ds.fieldIndex(QStringLiteral("FIRMA"))).toString();
        QCOMPARE(firmalar, kTurkceSira);

        QStringList liste;
        // The hook reads what the lookup loaded into QryGenel when its dialog opens, then rejects
        // the dialog.
        ui::setModalHook([&](QDialog&) {
            const db::Dataset& q = m_dm->QryGenel;
            for (int r = 0; r < q.recordCount(); ++r)
                liste << q.valueAt(r, q.fieldIndex(QStringLiteral("ADI"))).toString();
            return int(QDialog::Rejected);
        });
        TabloDegerGetir(QStringLiteral("Yurt İçi Firma Seçimi"), QStringLiteral("ADRES"),
                        QStringLiteral("ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE"), QStringLiteral("ADRESID"),
                        {}, true, 0);
        // The firm lookup sorts by ADI; on SQLite, COLLATE TURKISH_CI_AS is added to it.
        QCOMPARE(liste, kTurkceSira);
    }

    // "=" as SQL Server's: the duplicate check finds the number in lower case and with blanks
    // after it, and refuses the save.
    void duplicateCheckIgnoresCaseAndTrailingBlanks_data() {
        // Trailing blanks and lower case still match; a leading blank or another digit does not.
        QTest::addColumn<QString>("tescil");
        QTest::addColumn<bool>("mukerrer");
        QTest::newRow("as stored") << "24330100AN000470" << true;
        QTest::newRow("a blank after it") << "24330100AN000470 " << true;
        QTest::newRow("lower case") << "24330100an000470" << true;
        QTest::newRow("lower case, blanks after it") << "24330100an000470   " << true;
        QTest::newRow("a blank before it") << " 24330100AN000470" << false;
        QTest::newRow("another number") << "24330100AN000471" << false;
    }
    void duplicateCheckIgnoresCaseAndTrailingBlanks() {
        QFETCH(QString, tescil);
        QFETCH(bool, mukerrer);
        // Two rows already carry the number, with sayım tutanak numbers 57 and 58. The message
        // must name 57.
        islemEkle(m_dm->TarvoDB, QStringLiteral("24330100AN000470"), QStringLiteral("A"), 57);
        islemEkle(m_dm->TarvoDB, QStringLiteral("24330100AN000470"), QStringLiteral("B"), 58);
        const QString mesaj = operations::MukerrerTescilNo(*m_dm, tescil);
        QCOMPARE(!mesaj.isEmpty(), mukerrer);
        if (mukerrer) QVERIFY2(mesaj.contains(QStringLiteral(" 57 sayım tutanak")), qPrintable(mesaj));

        // An unsaved record with the same number is appended before IlkKayit checks it.
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("DOSYAYIL"), 2025);
        ds.setValue(QStringLiteral("GIRISCIKIS"), 0);
        ds.setValue(QStringLiteral("TESCILNO"), tescil);
        // IlkKayit reports the same message as MukerrerTescilNo.
        QCOMPARE(operations::IlkKayit(*m_dm, tescil), mesaj);
        ds.cancel();
        // A duplicate leaves the two rows. Otherwise the appended record is saved, before cancel,
        // so there are three.
        QCOMPARE(testing::scalar(m_dm->TarvoDB, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")).toInt(),
                 mukerrer ? 2 : 3);
    }

    // The customs tables: a registration number, a code and a logon name are found in any
    // case, as the site's server finds them; Turkish "i" and "I" stay different letters.
    void customsTablesIgnoreCase() {
        m_dm->TarvoDB.execute(QStringLiteral("INSERT INTO DOSYALAR (TESCILNO, REJIMKODU, ANTREPOKODU) "
                                             "VALUES ('24330100AN000123', '7100', 'C3301001'), "
                                             "('24330100IM000124', '4071', 'C3301001')"));
        // Lower case and a trailing blank still find the stored number, and the stored text is
        // returned.
        const auto veri = acquisition::YerelBeyannameOku(*m_dm, QStringLiteral("24330100an000123 "));
        QVERIFY(veri.has_value());
        QCOMPARE(veri->baslik.value(QStringLiteral("TESCILNO")).toString(), QStringLiteral("24330100AN000123"));
        // small "im" is "İM" in Turkish; "ım" is "IM"
        QVERIFY(!acquisition::YerelBeyannameOku(*m_dm, QStringLiteral("24330100im000124")).has_value());
        QVERIFY(acquisition::YerelBeyannameOku(*m_dm, QStringLiteral("24330100ım000124")).has_value());

        bool bulundu = false;
        // The lower-case code finds the packaging row, and bulundu is set.
        QCOMPARE(DegerGetir(QStringLiteral("GMRAMBALAJLAR"), QStringLiteral("pk"), bulundu), QStringLiteral("Paket"));
        QVERIFY(bulundu);

        // Every user gets the permission flag and the SIFRE value that the logons below, made with
        // an empty password, pass against.
        m_dm->TarvoDB.execute(QStringLiteral("UPDATE KULLANICI SET TARVOANTREPOYETKI = 1, SIFRE = :S"),
                              {Scrypt(QString(), QStringLiteral("517294"), true)});
        // "velı", with a dotless ı, matches VELI; each of these logons must succeed.
        for (const char* ad : {"AHMET", "ahmet", "Ahmet ", "velı", "VELI"}) {
            const GirisSonucu s = GirisDenetle(*m_dm, QString::fromUtf8(ad), QString());
            QVERIFY2(s.mesaj.isEmpty(), ad);
        }
        // The last logon stores the name as it is in the table, not as it was typed.
        QCOMPARE(m_dm->KullaniciLOGON, QStringLiteral("VELI"));
        // "veli" is "VELİ" in Turkish, another name
        QCOMPARE(GirisDenetle(*m_dm, QStringLiteral("veli"), QString()).mesaj,
                 QStringLiteral("HATA: Bu isimde bir kullanıcı tanımlı değil!"));
    }

    // What the statements become: SQL Server gets them as written; SQLite gets the customs
    // tables' columns with the collation where they are compared or ordered.
    void statementsAsSent_data() {
        // The warehouse check is the same on both backends, since there the collation sits on the
        // column itself. The customs tables' columns get COLLATE wherever they are compared or
        // ordered.
        QTest::addColumn<QString>("islem");
        QTest::addColumn<QString>("sqlServer");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("duplicate check")
            << "mukerrer"
            << "SELECT ANTBEYANNAMEID,TESCILNO,TESCILTARIHI,SAYIMTUTANAKNUMARASI FROM ANT_BEYANNAME WHERE TESCILNO = ?"
            << "SELECT ANTBEYANNAMEID,TESCILNO,TESCILTARIHI,SAYIMTUTANAKNUMARASI FROM ANT_BEYANNAME WHERE TESCILNO = ?";
        QTest::newRow("customs file") << "dosya"
                                      << "SELECT * FROM DOSYALAR WHERE TESCILNO = ?"
                                      << "SELECT * FROM DOSYALAR WHERE TESCILNO COLLATE TURKISH_CI_AS = ?";
        QTest::newRow("logon") << "giris"
                               << "SELECT * FROM KULLANICI\nWHERE LOGONADI = ?"
                               << "SELECT * FROM KULLANICI\nWHERE LOGONADI COLLATE TURKISH_CI_AS = ?";
        QTest::newRow("code name") << "kod"
                                   << "SELECT * FROM GMRAMBALAJLAR WHERE KODU = ?"
                                   << "SELECT * FROM GMRAMBALAJLAR WHERE KODU COLLATE TURKISH_CI_AS = ?";
        QTest::newRow("firm lookup") << "firma"
                                     << "SELECT  ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE FROM ADRES\n"
                                        "WHERE  ADRESSAHIBICINSI = 0 AND IPTAL = 0\n ORDER BY ADI"
                                     << "SELECT  ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE FROM ADRES\n"
                                        "WHERE  ADRESSAHIBICINSI = 0 AND IPTAL = 0\n ORDER BY ADI COLLATE "
                                        "TURKISH_CI_AS";
        QTest::newRow("regime lookup")
            << "rejim"
            << "SELECT  KODU,ADI FROM REJIMKODLARI\nWHERE (IPTAL IS NULL OR IPTAL = 0) AND (KODU LIKE '71%' AND "
               "KODU <> '7171')\nORDER BY KODU"
            << "SELECT  KODU,ADI FROM REJIMKODLARI\nWHERE (IPTAL IS NULL OR IPTAL = 0) AND (KODU COLLATE "
               "TURKISH_CI_AS LIKE '71%' AND KODU COLLATE TURKISH_CI_AS <> '7171')\nORDER BY KODU COLLATE "
               "TURKISH_CI_AS";
    }
    void statementsAsSent() {
        QFETCH(QString, islem);
        QFETCH(QString, sqlServer);
        QFETCH(QString, sqlite);
        // Each backend gets its own data module on the same file, with DM1 pointed at it for the
        // lookups.
        for (const db::Backend lehce : {db::Backend::SqlServer, db::Backend::Sqlite}) {
            // the SQL Server dialect over SQLite's ODBC driver runs what SQL Server would get
            TDM1 dm;
            // The ODBC connection uses the SQLite3 driver on the same file but speaks the SQL
            // Server dialect, so it sends statements unrewritten.
            if (lehce == db::Backend::SqlServer)
                dm.TarvoDB.openOdbc(QStringLiteral("DRIVER=SQLite3;Database=") + m_tmp->path(), lehce);
            else
                dm.TarvoDB.openSqliteFile(m_tmp->path());
            DM1 = &dm;
            QStringList gonderilen;
            // Records every statement text the connection sends.
            dm.TarvoDB.statementObserver = [&](const QString& s) { gonderilen << s; };
            bool bulundu = false;
            // Any selection dialog is rejected at once, so the lookups return after their single
            // query.
            ui::setModalHook([](QDialog&) { return int(QDialog::Rejected); });
            try {
            if (islem == QLatin1String("mukerrer"))
                operations::MukerrerTescilNo(dm, QStringLiteral("24330100AN000470"));
            else if (islem == QLatin1String("dosya"))
                acquisition::YerelBeyannameOku(dm, QStringLiteral("YOK"));
            else if (islem == QLatin1String("giris"))
                GirisDenetle(dm, QStringLiteral("YOK"), QString());
            else if (islem == QLatin1String("kod"))
                DegerGetir(QStringLiteral("GMRAMBALAJLAR"), QStringLiteral("PK"), bulundu);
            else if (islem == QLatin1String("firma"))
                TabloDegerGetir(QStringLiteral("Yurt İçi Firma Seçimi"), QStringLiteral("ADRES"),
                                QStringLiteral("ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE"),
                                QStringLiteral("ADRESID"), {}, true, 0);
            else
                TabloDegerGetir(QStringLiteral("Rejim Kodu Seçimi"), QStringLiteral("REJIMKODLARI"),
                                QStringLiteral("KODU,ADI"), QStringLiteral("KODU"), {}, false, 0);
            } catch (const db::DbError& e) {
                // SQLite's ODBC driver lacks the collation of the warehouse tables' columns: the
                // statement was sent all the same
                QVERIFY2(lehce == db::Backend::SqlServer, qPrintable(e.message()));
            }
            // Restored before the comparison: a failing QCOMPARE returns at once, and dm is
            // destroyed at the end of this pass.
            ui::setModalHook({});
            dm.TarvoDB.statementObserver = nullptr;
            DM1 = m_dm.get();
            // Each operation must send exactly one statement, in the form expected for the
            // backend.
            QCOMPARE(gonderilen, QStringList{lehce == db::Backend::SqlServer ? sqlServer : sqlite});
        }
    }

    void collateColumns_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("beklenen");
        // A placeholder collation name, so the expected texts show exactly where COLLATE is
        // inserted.
        const QString C = QStringLiteral(" COLLATE X");
        // COLLATE is added after a listed column wherever it is compared, ordered, grouped, used
        // in HAVING or passed to a function. It is not added in the select list, to a SET target,
        // inside quotes or comments, to a parameter name, where a COLLATE already follows, or to a
        // name followed by "(". Tables absent from the map, such as ANT_TEMINAT, are untouched. In
        // the join, both qualified TESCILNO columns get it. Lower-case names match too.
        QTest::newRow("compared and ordered, not listed")
            << "SELECT KODU, ADI FROM GUMRUKLER WHERE KODU = :KODU ORDER BY ADI DESC, KODU"
            << "SELECT KODU, ADI FROM GUMRUKLER WHERE KODU" + C + " = :KODU ORDER BY ADI" + C + " DESC, KODU" + C;
        QTest::newRow("another table") << "SELECT KODU FROM ANT_TEMINAT WHERE KODU = 'a' ORDER BY KODU"
                                       << "SELECT KODU FROM ANT_TEMINAT WHERE KODU = 'a' ORDER BY KODU";
        QTest::newRow("qualified, joined")
            << "SELECT d.TESCILNO FROM DOSYALAR d JOIN ANT_BEYANNAME b ON b.TESCILNO = d.TESCILNO"
            << "SELECT d.TESCILNO FROM DOSYALAR d JOIN ANT_BEYANNAME b ON b.TESCILNO" + C + " = d.TESCILNO" + C;
        QTest::newRow("quoted, parameters, comments")
            << "SELECT * FROM KULLANICI WHERE 'LOGONADI' = :LOGONADI -- LOGONADI\n AND \"LOGONADI\" = 1"
            << "SELECT * FROM KULLANICI WHERE 'LOGONADI' = :LOGONADI -- LOGONADI\n AND \"LOGONADI\" = 1";
        QTest::newRow("a function's argument, an own collation")
            << "SELECT * FROM GUMRUKLER WHERE TRIM(KODU) = 'a' OR KODU COLLATE NOCASE = 'b' OR KODU(1)"
            << "SELECT * FROM GUMRUKLER WHERE TRIM(KODU" + C + ") = 'a' OR KODU COLLATE NOCASE = 'b' OR KODU(1)";
        QTest::newRow("subquery") << "SELECT ADI FROM ADRES WHERE ADI IN (SELECT ADI FROM ADRES WHERE ADI > 'M')"
                                  << "SELECT ADI FROM ADRES WHERE ADI" + C + " IN (SELECT ADI FROM ADRES WHERE ADI" +
                                         C + " > 'M')";
        QTest::newRow("update") << "UPDATE KULLANICI SET LOGONADI = :A WHERE LOGONADI = :B"
                                << "UPDATE KULLANICI SET LOGONADI = :A WHERE LOGONADI" + C + " = :B";
        QTest::newRow("catalogue") << "select 1 from sqlite_master where name = :NAME COLLATE NOCASE"
                                   << "select 1 from sqlite_master where name = :NAME COLLATE NOCASE";
        QTest::newRow("grouped, lower case") << "select adi, count(*) from gumrukler group by adi having adi > 'a'"
                                             << "select adi, count(*) from gumrukler group by adi" + C +
                                                    " having adi" + C + " > 'a'";
    }
    void collateColumns() {
        QFETCH(QString, sql);
        QFETCH(QString, beklenen);
        // Only these tables and columns are rewritten.
        const db::TextColumns kolonlar{{QStringLiteral("GUMRUKLER"), {QStringLiteral("KODU"), QStringLiteral("ADI")}},
                                       {QStringLiteral("ADRES"), {QStringLiteral("ADI")}},
                                       {QStringLiteral("KULLANICI"), {QStringLiteral("LOGONADI")}},
                                       {QStringLiteral("DOSYALAR"), {QStringLiteral("TESCILNO")}}};
        QCOMPARE(db::collateColumns(sql, kolonlar, QStringLiteral("X")), beklenen);
    }

    // The indexes still serve the look-ups by registration number, file number and parent.
    void indexesServeTheirLookups_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("indeks");
        QTest::newRow("duplicate check")
            << "SELECT ANTBEYANNAMEID FROM ANT_BEYANNAME WHERE TESCILNO = :TESCILNO" << "IX_ANT_BEYANNAME_TESCILNO";
        QTest::newRow("bulk import status")
            << "SELECT ANTBEYANNAMEID,TESCILNO FROM ANT_BEYANNAME WHERE TESCILNO = :TESCILNO"
            << "IX_ANT_BEYANNAME_TESCILNO";
        QTest::newRow("file number") << "SELECT MAX(DOSYASIRA) FROM ANT_BEYANNAME WHERE DOSYAYIL = :DOSYAYIL"
                                     << "IX_ANT_BEYANNAME_DOSYA";
        QTest::newRow("items") << "SELECT * FROM ANT_HAREKET WHERE ANTBEYANNAMEID = :ANTBEYANNAMEID"
                               << "IX_ANT_HAREKET_BEYANNAME";
    }
    void indexesServeTheirLookups() {
        QFETCH(QString, sql);
        QFETCH(QString, indeks);
        // These plans hold only when the connection has the collation registered.
        QVERIFY(m_dm->TarvoDB.hasTextCollation());
        // Fifty rows, with statistics from ANALYZE, so the planner weighs the indexes on real
        // data.
        for (int i = 0; i < 50; ++i)
            islemEkle(m_dm->TarvoDB, QStringLiteral("T%1").arg(i));
        m_dm->TarvoDB.execute(QStringLiteral("ANALYZE"));
        // Column 3 of EXPLAIN QUERY PLAN is the step's description; the single value binds to the
        // one placeholder.
        QSqlQuery q = m_dm->TarvoDB.run(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {QStringLiteral("T7")});
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        // SQLite searches an index for = only when the comparison's collation matches the indexed
        // column's. A single SEARCH step using the named index shows that the two agree.
        const QRegularExpression arama(QStringLiteral("^SEARCH \\w+ USING (COVERING )?INDEX %1 ").arg(indeks));
        QVERIFY2(plan.size() == 1 && arama.match(plan.first()).hasMatch(), qPrintable(plan.join(u'\n')));
    }

    // Start-up gives an older register's text columns the collation, rows, keys, indexes
    // and numbering intact, once.
    void startupCollatesAnOlderRegister() {
        // Starts with only the customs tables, then adds the warehouse tables without a collation.
        testing::TempDb eski(testing::TempDb::CustomsOnly);
        auto dm = eski.openDataModule();
        eskiTablolar(dm->TarvoDB);
        // A3 is deleted so the numbering stands above the highest id. A4 must then get 4, which
        // shows that sqlite_sequence survived.
        islemEkle(dm->TarvoDB, QStringLiteral("A1"), QStringLiteral("ŞAHİN"));
        islemEkle(dm->TarvoDB, QStringLiteral("A2"), QStringLiteral("ÇUKUROVA"));
        islemEkle(dm->TarvoDB, QStringLiteral("A3"), QStringLiteral("YILDIZ"));
        dm->TarvoDB.execute(QStringLiteral("DELETE FROM ANT_BEYANNAME WHERE TESCILNO = 'A3'"));
        // The item row refers to declaration 1, so deleting 1 later must fail on the foreign key.
        dm->TarvoDB.execute(QStringLiteral("INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, GTIP) VALUES (1, 'G')"));
        // Before start-up, = still compares the column in binary, so 'a1' finds nothing.
        QCOMPARE(sutun(dm->TarvoDB, QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME WHERE TESCILNO = 'a1'")),
                 QStringList());
        QVERIFY(!semaMetni(dm->TarvoDB).contains(QStringLiteral("COLLATE")));

        // Start-up rebuilds the tables so every varchar column carries COLLATE TURKISH_CI_AS, with
        // indexes, rows and numbering kept.
        startup::VeritabaniniHazirla(*dm);
        const QString sema = semaMetni(dm->TarvoDB);
        for (const db::TableDef& t : schema::warehouseTables())
            for (const db::ColumnDef& c : t.columns)
                if (c.type.startsWith(QStringLiteral("varchar")))
                    QVERIFY2(sema.contains(c.name + u' ' + c.type + QStringLiteral(" COLLATE TURKISH_CI_AS")),
                             qPrintable(t.name + u'.' + c.name));
        for (const auto& i : schema::warehouseIndexes())
            QVERIFY2(sema.contains(QStringLiteral("index ") + i.name), qPrintable(i.name));
        // Ç before Ş: the rebuilt column sorts in Turkish order.
        QCOMPARE(sutun(dm->TarvoDB, QStringLiteral("SELECT FIRMA FROM ANT_BEYANNAME ORDER BY FIRMA")),
                 (QStringList{"ÇUKUROVA", "ŞAHİN"}));
        QCOMPARE(sutun(dm->TarvoDB, QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME WHERE TESCILNO = 'a1 '")),
                 QStringList{"A1"});
        islemEkle(dm->TarvoDB, QStringLiteral("A4"));
        QCOMPARE(testing::scalar(dm->TarvoDB, QStringLiteral("SELECT MAX(ANTBEYANNAMEID) FROM ANT_BEYANNAME")).toInt(),
                 4);
        // Foreign keys are enforced again after the rebuild.
        QVERIFY_THROWS_EXCEPTION(db::DbError, dm->TarvoDB.execute(QStringLiteral(
                                                  "DELETE FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = 1")));

        // a second start changes nothing
        QStringList gonderilen;
        // A second run must not send any statement touching the TARVO_REBUILD tables, and must
        // leave the schema text as it was.
        dm->TarvoDB.statementObserver = [&](const QString& s) { gonderilen << s; };
        dm->MetinSiralamasiniKur();
        dm->TarvoDB.statementObserver = nullptr;
        QVERIFY2(gonderilen.filter(QStringLiteral("TARVO_REBUILD")).isEmpty(), qPrintable(gonderilen.join(u'\n')));
        QCOMPARE(semaMetni(dm->TarvoDB), sema);
    }

    // A fault anywhere in a table's rebuild leaves that table as it was, and a later start
    // completes it.
    void collatingRollsBackOnFault_data() {
        // Each row fails at a different step of the rebuild, matched by the start of the statement
        // text. The last one fails while rebuilding the second table.
        QTest::addColumn<QString>("hata");
        QTest::newRow("new table") << "CREATE TABLE TARVO_REBUILD_ANT_BEYANNAME";
        QTest::newRow("copy") << "INSERT INTO TARVO_REBUILD_ANT_BEYANNAME";
        QTest::newRow("drop") << "DROP TABLE ANT_BEYANNAME";
        QTest::newRow("rename") << "ALTER TABLE TARVO_REBUILD_ANT_BEYANNAME";
        QTest::newRow("numbering") << "INSERT INTO sqlite_sequence";
        QTest::newRow("index") << "CREATE INDEX IX_ANT_BEYANNAME_TESCILNO";
        QTest::newRow("a later table") << "INSERT INTO TARVO_REBUILD_ANT_HAREKET";
    }
    void collatingRollsBackOnFault() {
        QFETCH(QString, hata);
        testing::TempDb eski(testing::TempDb::CustomsOnly);
        auto dm = eski.openDataModule();
        eskiTablolar(dm->TarvoDB);
        islemEkle(dm->TarvoDB, QStringLiteral("A1"), QStringLiteral("ŞAHİN"));
        islemEkle(dm->TarvoDB, QStringLiteral("A2"), QStringLiteral("ÇUKUROVA"));
        dm->TarvoDB.execute(QStringLiteral("DELETE FROM ANT_BEYANNAME WHERE TESCILNO = 'A2'"));
        dm->TarvoDB.execute(QStringLiteral("INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, GTIP) VALUES (1, 'G')"));
        // A table's state: its schema entries, its rows and its numbering. This must be the same
        // before and after a failed rebuild.
        const auto durum = [&](const QString& tablo) {
            return QStringList{
                testing::scalar(dm->TarvoDB, QStringLiteral("SELECT group_concat(type || name || IFNULL(sql, ''), "
                                                            "char(10)) FROM (SELECT * FROM sqlite_master WHERE "
                                                            "tbl_name = :T ORDER BY name)"),
                                {tablo})
                    .toString(),
                satirlar(dm->TarvoDB, tablo),
                testing::scalar(dm->TarvoDB, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :T"),
                                {tablo})
                    .toString()};
        };
        // Only the table whose rebuild fails is compared.
        const QString tablo = hata.contains(QStringLiteral("HAREKET")) ? QStringLiteral("ANT_HAREKET")
                                                                        : QStringLiteral("ANT_BEYANNAME");
        const QStringList once = durum(tablo);
        int vuruldu = 0;
        // Throws at the first statement starting with the given text, as a failing step would.
        dm->TarvoDB.statementObserver = [&](const QString& s) {
            if (s.startsWith(hata)) {
                ++vuruldu;
                throw db::DbError(QStringLiteral("araya giren hata"), s);
            }
        };
        QVERIFY_THROWS_EXCEPTION(db::DbError, dm->MetinSiralamasiniKur());
        dm->TarvoDB.statementObserver = nullptr;
        // Exactly one statement was hit, so the rebuild did not retry after the fault.
        QCOMPARE(vuruldu, 1);
        // The failed rebuild left no transaction open.
        QVERIFY(!dm->TarvoDB.inTransaction());
        QCOMPARE(durum(tablo), once);
        // Foreign keys are back on, and legacy ALTER TABLE is off again, after the failure.
        QCOMPARE(testing::scalar(dm->TarvoDB, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        QCOMPARE(testing::scalar(dm->TarvoDB, QStringLiteral("PRAGMA legacy_alter_table")).toInt(), 0);
        // No TARVO_REBUILD table is left behind.
        QCOMPARE(testing::scalar(dm->TarvoDB, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE "
                                                             "'TARVO_REBUILD%'"))
                     .toInt(),
                 0);
        QVERIFY(!durum(tablo).first().contains(QStringLiteral("COLLATE")));

        // A later start-up completes the rebuild, with the same rows.
        startup::VeritabaniniHazirla(*dm);
        QVERIFY(durum(tablo).first().contains(QStringLiteral("COLLATE TURKISH_CI_AS")));
        QCOMPARE(durum(tablo).at(1), once.at(1));
    }

    // A connection of another tool reads the tables, and compares their text only once it
    // has the collation too.
    void otherConnections() {
        islemEkle(m_dm->TarvoDB, QStringLiteral("A1"));
        const QString ad = QStringLiteral("baska_arac");
        {
            // A plain Qt SQLite connection with its own name, without the program's collations.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ad);
            d.setDatabaseName(m_tmp->path());
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")));
            // Reading works, but comparing a column declared with TURKISH_CI_AS fails until the
            // collation is registered on this connection.
            QVERIFY(!q.exec(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE TESCILNO = 'a1'")));
            QVERIFY2(q.lastError().text().contains(QStringLiteral("no such collation sequence: TURKISH_CI_AS")),
                     qPrintable(q.lastError().text()));
            // Once the collation is registered, 'a1' matches the stored A1.
            QVERIFY(db::addSqliteCollations(d));
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE TESCILNO = 'a1'")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        // Called after the block closes, because Qt requires every QSqlDatabase and QSqlQuery on a
        // connection to be gone before it is removed.
        QSqlDatabase::removeDatabase(ad);
    }
};

TARVO_TEST_MAIN(HarmanlamaTest)
#include "test_harmanlama.moc"
