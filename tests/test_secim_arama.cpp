/*
 * Builds a SQLite table of awkward values (Turkish dotted and dotless I, combining marks, a
 * character outside the basic plane, empty and blank text, a NULL) and opens it as a dataset. For
 * every search text, both match modes and every start row, it compares where TabloKonumlan leaves
 * the cursor with where kuralaGore says it should be. kuralaGore reads values through valueAt and
 * only reads the current row, so it must run after moveTo and before TabloKonumlan moves the
 * cursor.
 */
#include "support/TestSupport.h"

#include "common/Fonksiyonlar.h"
#include "lookup/formSecim.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QRandomGenerator>

// The lookup's search lands on the row the rule names, whatever the values hold: it is
// checked against the rule written out plainly, row by row.

namespace {

// The rule: the first row from the start (or after the current row, once round) whose value,
// Turkish upper-cased, holds the text anywhere or at its beginning; else the current row.
int kuralaGore(const db::Dataset& q, int alan, const QString& metin, bool ilk, bool icinde) {
    // In contains mode an empty text matches no row, while startsWith with an empty text matches
    // every row, so an empty text in prefix mode lands on the start row itself.
    const auto uyar = [&](int r) {
        const QString d = TurkceKelimeBuyut(q.valueAt(r, alan).toString());
        return icinde ? !metin.isEmpty() && d.contains(metin) : d.startsWith(metin);
    };
    const int n = q.recordCount();
    // With 23 rows and the cursor on row 22 (not ilk), 22 + 1 >= 23 starts the search at 0; on row
    // 5 it starts at 6, and the second loop then covers rows 0 to 5, the current row last.
    const int bas = ilk || q.row() + 1 >= n ? 0 : q.row() + 1;
    for (int r = bas; r < n; ++r)
        if (uyar(r)) return r;
    for (int r = 0; r < bas; ++r)
        if (uyar(r)) return r;
    // When no row matches, the cursor is expected to stay where it was.
    return q.row();
}

} // namespace

class SecimAramaTest : public QObject {
    Q_OBJECT
private slots:
    void searchLandsWhereTheRuleSays() {
        QTemporaryDir dir;
        db::Connection c;
        c.openSqliteFile(dir.filePath(QStringLiteral("t.db")), true);
        c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, ADI varchar(100))"));
        const QStringList degerler = {
            QStringLiteral("istanbul liman"), QStringLiteral("İSTANBUL LİMAN"), QStringLiteral("ısparta"),
            QStringLiteral("IŞIK"), QStringLiteral("çağ"), QStringLiteral("ÇAĞ"), QStringLiteral("öz şükrü"),
            QStringLiteral("üçgen"), QStringLiteral("â î û"), QStringLiteral("école"), QStringLiteral("Straße"),
            QStringLiteral("𝔸 çift birimli"), QStringLiteral("ab\u0307c"), QStringLiteral(""), QStringLiteral(" "),
            QStringLiteral("a\tb"), QStringLiteral("x"), QStringLiteral("MERSİN"), QStringLiteral("mersin"),
            QStringLiteral("Mersin"), QStringLiteral("ıi"), QStringLiteral("iı")};
        for (const QString& d : degerler)
            c.execute(QStringLiteral("INSERT INTO T (ADI) VALUES (:A)"), {d});
        // A NULL row checks how a missing value is searched, next to the empty and blank strings
        // above.
        c.execute(QStringLiteral("INSERT INTO T (ADI) VALUES (NULL)"));
        db::Dataset q(&c);
        q.setSql(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        q.open();
        const int alan = q.fieldIndex(QStringLiteral("ADI"));

        QStringList metinler = {QString(), QStringLiteral("İ"), QStringLiteral("I"), QStringLiteral("İSTANBUL"),
                                QStringLiteral("ISPARTA"), QStringLiteral("ÇAĞ"), QStringLiteral("Ş"),
                                QStringLiteral("ÜÇ"), QStringLiteral("Â"), QStringLiteral("A"), QStringLiteral("É"),
                                QStringLiteral("ß"), QStringLiteral("𝔸"), QStringLiteral("\u0307"),
                                QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\b"),
                                QStringLiteral("MERSİN"), QStringLiteral("mersin"), QStringLiteral("Iİ")};
        int denenen = 0;
        for (const QString& metin : std::as_const(metinler))
            for (const bool icinde : {false, true})
                for (const bool ilk : {true, false})
                    for (int satir = 0; satir < q.recordCount(); ++satir) {
                        // The cursor is placed first because the rule's start point comes from
                        // q.row().
                        q.moveTo(satir);
                        const int beklenen = kuralaGore(q, alan, metin, ilk, icinde);
                        // the last letter comes as typed, apart from the text before it
                        const QChar son = metin.isEmpty() ? QChar() : metin.back();
                        // The text is split into everything before the last character and the last
                        // character alone, so "MERSİN" goes in as "MERSİ" plus 'N'. "𝔸" is a
                        // surrogate pair, so its prefix is a lone high surrogate and the last
                        // character is the low one.
                        TabloKonumlan(q, QStringLiteral("ADI"), metin.isEmpty() ? metin : metin.chopped(1), son, {},
                                      {}, {}, ilk, icinde);
                        QVERIFY2(q.row() == beklenen, qPrintable(QStringLiteral("%1 %2 %3 from %4: %5, not %6")
                                                                     .arg(metin)
                                                                     .arg(icinde)
                                                                     .arg(ilk)
                                                                     .arg(satir)
                                                                     .arg(q.row())
                                                                     .arg(beklenen)));
                        ++denenen;
                    }
        // There are 20 texts × 2 modes × 2 start choices × 23 rows = 1840 checks, so this fails if
        // the table or the loops come out empty.
        QVERIFY(denenen > 1000);
    }
};

TARVO_TEST_MAIN(SecimAramaTest)
#include "test_secim_arama.moc"
