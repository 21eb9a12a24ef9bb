/*
 * Drives the main list window through QtTest against a fresh temporary database for every test
 * function and data row. init pins the clock to 2024-04-04 12:00 and opens the data module; each
 * test seeds ANT_BEYANNAME rows with islem, then pencereyiAc builds and activates TfrmMain, whose
 * grid already holds the first query's rows. Tests act only through the real widgets (typed keys,
 * radio clicks, F-keys and named actions) and read back the grid's Tescil No column, the recorded
 * messages, the dataset state or table row counts. A MessageRecorder answers and collects every
 * message box, so most tests end by asserting that none appeared.
 */
#include "support/TestSupport.h"

#include "operations/ListeSorgusu.h"
#include "operations/formMain.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/WindowPlacement.h"
#include "schema/DataModule1.h"

#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace {

// Index of "Tescil No" among the grid's 14 columns, as windowAsBuilt checks; liste reads this
// column to name each row.
const int kTescilKolonu = 6;

// Parses the fixed "yyyy-MM-dd HH:mm:ss" form used by every seed; text in any other form gives an
// invalid QDateTime.
QDateTime zaman(const char* text) {
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Runs a query expected to yield one value, such as COUNT(*), and reads it as int.
int say(db::Connection& c, const QString& sql) {
    return testing::scalar(c, sql).toInt();
}

// Matches the action's text exactly, & mnemonic included, so "Antrepo &Giriş / Çıkış Raporu..."
// must be asked for with its ampersand; returns the first match in findChildren order, or nullptr
// when no action has that text.
QAction* eylem(QWidget* w, const QString& text) {
    for (QAction* a : w->findChildren<QAction*>())
        if (a->text() == text) return a;
    return nullptr;
}

} // namespace

// Each private slot is one test; the three members below are rebuilt by init and destroyed by
// cleanup around every test function and every data row.
class FormMainTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;
    // Built only in pencereyiAc, so tests seed rows first and the window's first query already
    // sees them.
    std::unique_ptr<TfrmMain> m_w;

    // Seeds, row counts, the trigger and the statement observer all go through this connection of
    // the open data module.
    db::Connection& db() { return m_dm->TarvoDB; }

    // Inserts one ANT_BEYANNAME row and returns satirEkle's result, which deleteOperation uses as
    // the row's ANTBEYANNAMEID. The defaults make an entry (GIRISCIKIS 0) of file year 2024
    // recorded at 2024-03-20 10:00, inside the 2024-03-05..2024-04-04 range the window first
    // shows; keys in more override these or add columns.
    int islem(const QString& tescil, const QVariantMap& more = {}) {
        QVariantMap v{{QStringLiteral("TESCILNO"), tescil},
                      {QStringLiteral("DOSYAYIL"), 2024},
                      {QStringLiteral("GIRISCIKIS"), 0},
                      {QStringLiteral("KAYITZAMANI"), zaman("2024-03-20 10:00:00")}};
        // Later keys win, so passing KAYITZAMANI replaces the default time rather than adding a
        // second value.
        for (auto it = more.begin(); it != more.end(); ++it)
            v[it.key()] = it.value();
        return testing::satirEkle(db(), QStringLiteral("ANT_BEYANNAME"), v);
    }

    // Waits until the window is active so the key and mouse clicks that follow reach its widgets.
    void pencereyiAc() {
        m_w = std::make_unique<TfrmMain>(*m_dm);
        m_w->show();
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

    // the registration numbers the grid shows, top to bottom
    QStringList liste() const {
        QStringList out;
        auto* model = m_w->grid->gridModel();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, kTescilKolonu).data().toString();
        return out;
    }
    // Sorted copy for tests that check which rows appear, not their order; liste keeps the grid's
    // order for the sort tests.
    QStringList sirali() const {
        QStringList l = liste();
        l.sort();
        return l;
    }

    // Clears first, then types key by key so the text passes through the edit's own input handling
    // as a user's would; typing alone runs no list query, as choicesQueryAtOnceTypingDoesNot
    // checks.
    void yaz(QLineEdit* e, const QString& text) {
        e->clear();
        QTest::keyClicks(e, text);
    }
    // F7 is sent to the grid; like a click on btnSorgula it runs the list query exactly once.
    void f7() { QTest::keyClick(m_w->grid, Qt::Key_F7); }
    // on the round mark, which any width of the button leaves in place
    void sec(ui::RadioGroup* rg, int i) {
        // Choosing a different index runs the list query at once; clicking the index already
        // chosen does nothing.
        QTest::mouseClick(rg->button(i), Qt::LeftButton, {}, QPoint(6, rg->button(i)->height() / 2));
    }

private slots:
    void init() {
        // A fixed now of 2024-04-04 12:00 makes the default range 2024-03-05..2024-04-04 whatever
        // day the tests run.
        sys::Clock::setFixed(zaman("2024-04-04 12:00:00"));
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
    }
    void cleanup() {
        // Reverse of creation: the window, built on *m_dm, goes before the data module, and the
        // module before the temporary database it was opened from.
        m_w.reset();
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
        sys::Clock::reset();
    }

    void windowAsBuilt() {
        // Created before the window so any message raised while it is built is caught; the final
        // check requires there was none.
        testing::MessageRecorder rec;
        pencereyiAc();
        TfrmMain& w = *m_w;
        QCOMPARE(w.windowTitle(), QStringLiteral("TarvoAntrepo"));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QStringList sayfalar;
        for (int i = 0; i < w.lstSayfalar->count(); ++i)
            sayfalar << w.lstSayfalar->item(i)->text();
        QCOMPARE(sayfalar, (QStringList{"Antrepo", "Stok Durumu", "Raporlar", "Tablolar", "Destek"}));
        QCOMPARE(w.sbPanel[0]->text(), QStringLiteral("Velkora TarvoAntrepo"));
        QCOMPARE(w.sbPanel[1]->text(), QStringLiteral("Uyarlama: 1.0 Derleme: 28"));
        QCOMPARE(w.sbPanel[2]->text(), QString());

        QCOMPARE(w.rgTarihTipi->title(), QStringLiteral(" Tarih Tipi "));
        QCOMPARE(w.rgTarihTipi->button(w.rgTarihTipi->itemIndex())->text(), QStringLiteral("Kayıt Zamanı"));
        QCOMPARE(w.rgHareketYonu->button(w.rgHareketYonu->itemIndex())->text(), QStringLiteral("Tümü"));
        QCOMPARE(w.rgSiralama->button(w.rgSiralama->itemIndex())->text(), QStringLiteral("Dosya Yıl + Sıra"));
        QCOMPARE(w.rgSiralamaYonu->button(w.rgSiralamaYonu->itemIndex())->text(),
                 QStringLiteral("Büyükten Küçüğe"));
        QCOMPARE(w.dtBitis->date(), QDate(2024, 4, 4));
        // Thirty days before 2024-04-04: back to March 4 is 31 days, so March 5.
        QCOMPARE(w.dtBaslangic->date(), QDate(2024, 3, 5));
        for (auto* e :
             {w.edAntrepoKodu, w.edRejimKodu, w.edTescilNo, w.edSayimTutanakNo, w.edGumrukTutanakNo})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(w.btnSorgula->text(), QStringLiteral("[F7] Sorgula"));
        QCOMPARE(w.btnYeni->text(), QStringLiteral("Yeni Antrepo İşlem"));
        QCOMPARE(w.btnGuncelle->text(), QStringLiteral("Güncelle"));

        const QStringList basliklar = {"G./Ç.",
                                       "Dosya Yıl",
                                       "Dosya Sıra",
                                       "Firma",
                                       "B.T.",
                                       "Rejim Kodu",
                                       "Tescil No",
                                       "Tescil Tarihi",
                                       "Antrepo Kodu",
                                       "Sayım Tutanak Numarası",
                                       "Gümrük Tutanak No",
                                       "Güm.Tutanak Tarihi",
                                       "Plaka",
                                       "Kayıt Zamanı"};
        // One design width per column in header order; -1 marks columns whose width is not
        // checked.
        const QList<int> genislikler = {40, 50, -1, 160, -1, 64, 64, 96, 80, 120, 106, 96, 120, 64};
        auto* model = w.grid->gridModel();
        QCOMPARE(model->columnCount(), basliklar.size());
        for (int c = 0; c < basliklar.size(); ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), basliklar[c]);
            // the widths of the 8-point design font in the desktop's, never narrower than designed
            if (genislikler[c] > 0)
                QVERIFY(w.grid->columnWidth(c) >= ui::designPixels(genislikler[c], w.grid->font()));
        }
        // Texts compare exactly, so "Yeni Antrepo İşlem..." and "&Yeni Antrepo İşlem" must both
        // exist as separate actions.
        for (const char* t :
             {"Sabitler...", "Program Hakkında...", "Yeni Antrepo İşlem...", "Antrepo İşlem Sil",
              "Toplu Beyanname Getir (Yerel Veritabanından)..", "Antrepo &Giriş / Çıkış Raporu...", "Tazele",
              "&Yeni Antrepo İşlem", "Güncelle", "Sabitler", "Çıkış"})
            QVERIFY2(eylem(&w, QString::fromUtf8(t)), t);
        // commandsCallTheirWindows shows this key opening a new record.
        QCOMPARE(eylem(&w, QStringLiteral("Yeni Antrepo İşlem..."))->shortcut(), QKeySequence(Qt::Key_F6));
        QVERIFY(rec.entries().isEmpty());
    }

    void firstQueryCoversTheLast30DaysOfRecordTime() {
        // These four rows bracket both ends of the default range by one second.
        islem(QStringLiteral("ONCE"), {{"KAYITZAMANI", zaman("2024-03-04 23:59:59")}});
        islem(QStringLiteral("ILK GUN"), {{"KAYITZAMANI", zaman("2024-03-05 00:00:00")}});
        islem(QStringLiteral("SON AN"), {{"KAYITZAMANI", zaman("2024-04-04 23:59:59")}});
        islem(QStringLiteral("SONRA"), {{"KAYITZAMANI", zaman("2024-04-05 00:00:00")}});
        // In range by TESCILTARIHI only; it stays out because the default date type filters on
        // KAYITZAMANI.
        islem(QStringLiteral("TESCIL ICINDE"), {{"KAYITZAMANI", zaman("2023-01-01 10:00:00")},
                                                {"TESCILTARIHI", zaman("2024-03-20 00:00:00")}});
        testing::MessageRecorder rec;
        pencereyiAc();
        // The range runs from 00:00:00 of the start day to 23:59:59 of the end day, so only the
        // two rows inside those bounds show.
        QCOMPARE(sirali(), (QStringList{"ILK GUN", "SON AN"}));
        QVERIFY(rec.entries().isEmpty());
    }

    // The patterns behave as SQL LIKE: % and _ are wildcards, and text without them must match the
    // whole value.
    void identifierFilters_data() {
        QTest::addColumn<QString>("tescil");
        QTest::addColumn<QString>("sayim");
        QTest::addColumn<QString>("gumruk");
        QTest::addColumn<QStringList>("beklenen");
        // Only TESCILNO is searched: "24330100IM000999" has count number 123 yet stays out, and
        // both matches are dated 2020 and 2021, far outside the range the window shows.
        QTest::newRow("contains 123") << "%123%"
                                      << ""
                                      << "" << QStringList{"12345", "24330100IM000123"};
        // No row is exactly "1234" and no % is added around it, so "12345" does not match.
        QTest::newRow("no wildcard added") << "1234"
                                           << ""
                                           << "" << QStringList{};
        // _ stands for any one character, so "_2345" finds "12345".
        QTest::newRow("typed underscore") << "_2345"
                                          << ""
                                          << "" << QStringList{"12345"};
        // A lone blank is searched as typed rather than dropped as empty, and finds only the row
        // whose TESCILNO is a blank.
        QTest::newRow("one blank") << " "
                                   << ""
                                   << "" << QStringList{" "};
        QTest::newRow("single quote") << "O'NEIL"
                                      << ""
                                      << "" << QStringList{"O'NEIL"};
        QTest::newRow("count number") << ""
                                      << "57"
                                      << "" << QStringList{"24330100IM000123"};
        QTest::newRow("customs report") << ""
                                        << ""
                                        << "GT-1" << QStringList{"24330100IM000123", "O'NEIL"};
        QTest::newRow("customs report with quote") << ""
                                                   << ""
                                                   << "GT'3" << QStringList{"24330100IM000999"};
        // The customs report number takes patterns too: GT-1, GT-2 and GT-1 again match, GT'3 does
        // not.
        QTest::newRow("customs report pattern")
            << ""
            << ""
            << "GT-%" << QStringList{"12345", "24330100IM000123", "O'NEIL"};
        // Filters combine with AND: of the two "%123%" rows only "24330100IM000123" carries GT-1,
        // and only "12345" carries count 58.
        QTest::newRow("registration and customs") << "%123%"
                                                  << ""
                                                  << "GT-1" << QStringList{"24330100IM000123"};
        QTest::newRow("registration and count") << "%123%"
                                                << "58"
                                                << "" << QStringList{"12345"};
        QTest::newRow("all three") << "%"
                                   << "57"
                                   << "GT-1" << QStringList{"24330100IM000123"};
        // Count 58 belongs to "12345", which carries GT-2, so no row meets all three.
        QTest::newRow("all three, no match") << "%"
                                             << "58"
                                             << "GT-1" << QStringList{};
    }
    void identifierFilters() {
        QFETCH(QString, tescil);
        QFETCH(QString, sayim);
        QFETCH(QString, gumruk);
        // dates far outside the range shown, both directions, other warehouse codes
        islem(QStringLiteral("24330100IM000123"), {{"KAYITZAMANI", zaman("2020-01-01 10:00:00")},
                                                   {"SAYIMTUTANAKNUMARASI", 57},
                                                   {"GUMRUKTUTANAKNO", "GT-1"}});
        islem(QStringLiteral("12345"), {{"KAYITZAMANI", zaman("2021-06-01 10:00:00")},
                                        {"GIRISCIKIS", 1},
                                        {"SAYIMTUTANAKNUMARASI", 58},
                                        {"GUMRUKTUTANAKNO", "GT-2"}});
        // Recorded at the default time inside the range, unlike the first two.
        islem(QStringLiteral("24330100IM000999"),
              {{"SAYIMTUTANAKNUMARASI", 123}, {"GUMRUKTUTANAKNO", "GT'3"}});
        islem(QStringLiteral(" "), {{"GIRISCIKIS", 1}});
        islem(QStringLiteral("O'NEIL"), {{"GUMRUKTUTANAKNO", "GT-1"}, {"ANTREPOKODU", "A1"}});
        testing::MessageRecorder rec;
        pencereyiAc();
        // range filters that would exclude everything
        yaz(m_w->edAntrepoKodu, QStringLiteral("ZZ"));
        // Index 2 shows exits only; the choice queries at once, and with code ZZ already typed
        // nothing matches, so the range filters are in force before the identifiers are typed.
        sec(m_w->rgHareketYonu, 2);
        QCOMPARE(liste(), QStringList{});

        yaz(m_w->edTescilNo, tescil);
        yaz(m_w->edSayimTutanakNo, sayim);
        yaz(m_w->edGumrukTutanakNo, gumruk);
        // The expected rows ignore ZZ, exits-only and the dates, so a set identifier filter
        // replaces the range filters rather than adding to them.
        f7();
        QTEST(sirali(), "beklenen");
        QVERIFY(rec.entries().isEmpty());
    }

    // tarihTipi picks the filtered date column (0 KAYITZAMANI, 1 TESCILTARIHI, 2
    // GUMRUKTUTANAKTARIHI) and yon the direction (0 all, 1 GIRISCIKIS 0, 2 GIRISCIKIS 1), as the
    // rows below show.
    void rangeFilters_data() {
        QTest::addColumn<int>("tarihTipi");
        QTest::addColumn<QDate>("baslangic");
        QTest::addColumn<QDate>("bitis");
        QTest::addColumn<int>("yon");
        QTest::addColumn<QString>("antrepo");
        QTest::addColumn<QString>("rejim");
        QTest::addColumn<QStringList>("beklenen");
        const QDate b(2024, 3, 5), e(2024, 4, 4);
        // R3 is also an exit but recorded one second before the range.
        QTest::newRow("exits") << 0 << b << e << 2 << ""
                               << "" << QStringList{"R2", "R5"};
        QTest::newRow("entries") << 0 << b << e << 1 << ""
                                 << "" << QStringList{"R1", "R6"};
        QTest::newRow("exits of A1") << 0 << b << e << 2 << "A1"
                                     << "" << QStringList{"R2"};
        QTest::newRow("regime") << 0 << b << e << 0 << ""
                                << "4000" << QStringList{"R1", "R5"};
        QTest::newRow("code and regime") << 0 << b << e << 0 << "A1"
                                         << "4000" << QStringList{"R1"};
        QTest::newRow("code with quote") << 0 << b << e << 0 << "B'2"
                                         << "" << QStringList{"R5"};
        // Typed in lower case, "iz" still finds the row stored as "İZ" with a dotted capital İ.
        QTest::newRow("typed code upper-cased") << 0 << b << e << 0 << "iz"
                                                << "" << QStringList{"R6"};
        // A one-day range covers that whole day, and R3 shows although its record time lies
        // outside the default range, since only the chosen column is filtered.
        QTest::newRow("registration date") << 1 << QDate(2023, 1, 10) << QDate(2023, 1, 10) << 0 << ""
                                           << "" << QStringList{"R1", "R3"}; // R3 at noon of that day
        // R5 falls on the last second of the end day.
        QTest::newRow("customs report date") << 2 << QDate(2023, 1, 1) << QDate(2023, 1, 31) << 0 << ""
                                             << "" << QStringList{"R5"};
        // A start after the end gives an empty grid and no message.
        QTest::newRow("start after end") << 0 << e << b << 0 << ""
                                         << "" << QStringList{};
    }
    void rangeFilters() {
        QFETCH(int, tarihTipi);
        QFETCH(QDate, baslangic);
        QFETCH(QDate, bitis);
        QFETCH(int, yon);
        QFETCH(QString, antrepo);
        QFETCH(QString, rejim);
        // R3 and R4 fall one second outside the default range on either side; R5 and R6 keep the
        // default record time.
        islem(QStringLiteral("R1"), {{"KAYITZAMANI", zaman("2024-03-05 00:00:00")},
                                     {"ANTREPOKODU", "A1"},
                                     {"REJIMKODU", "4000"},
                                     {"TESCILTARIHI", zaman("2023-01-10 00:00:00")}});
        islem(QStringLiteral("R2"), {{"KAYITZAMANI", zaman("2024-04-04 23:59:59")},
                                     {"GIRISCIKIS", 1},
                                     {"ANTREPOKODU", "A1"},
                                     {"REJIMKODU", "1000"}});
        islem(QStringLiteral("R3"), {{"KAYITZAMANI", zaman("2024-03-04 23:59:59")},
                                     {"GIRISCIKIS", 1},
                                     {"ANTREPOKODU", "A1"},
                                     {"TESCILTARIHI", zaman("2023-01-10 12:00:00")}});
        islem(QStringLiteral("R4"), {{"KAYITZAMANI", zaman("2024-04-05 00:00:00")}});
        islem(QStringLiteral("R5"), {{"GIRISCIKIS", 1},
                                     {"ANTREPOKODU", "B'2"},
                                     {"REJIMKODU", "4000"},
                                     {"GUMRUKTUTANAKTARIHI", zaman("2023-01-31 23:59:59")}});
        islem(QStringLiteral("R6"), {{"ANTREPOKODU", QStringLiteral("İZ")}});
        testing::MessageRecorder rec;
        pencereyiAc();
        // The default view, which each data row then narrows.
        QCOMPARE(sirali(), (QStringList{"R1", "R2", "R5", "R6"}));

        // Index 0 is each group's default, so it is left alone.
        if (tarihTipi != 0) sec(m_w->rgTarihTipi, tarihTipi);
        if (yon != 0) sec(m_w->rgHareketYonu, yon);
        // Dates and texts change nothing until the single F7 below runs the query with all of
        // them.
        m_w->dtBaslangic->setDate(baslangic);
        m_w->dtBitis->setDate(bitis);
        yaz(m_w->edAntrepoKodu, antrepo);
        yaz(m_w->edRejimKodu, rejim);
        f7();
        QTEST(sirali(), "beklenen");
        // The dataset stays open after the query, even when it returns no rows.
        QVERIFY(m_dm->AQANT_Beyanname.active());
        QVERIFY(rec.entries().isEmpty());
    }

    // Text that is not a whole number: letters, a comma fraction, or more words after a number.
    void countNumberThatIsNotWholeLeavesTheList_data() {
        QTest::addColumn<QString>("sayim");
        QTest::newRow("letters") << "5a";
        QTest::newRow("fraction") << "57,5";
        QTest::newRow("sql") << "57 OR 1=1";
    }
    void countNumberThatIsNotWholeLeavesTheList() {
        QFETCH(QString, sayim);
        islem(QStringLiteral("A"), {{"SAYIMTUTANAKNUMARASI", 57}});
        islem(QStringLiteral("B"), {{"SAYIMTUTANAKNUMARASI", 58}});
        testing::MessageRecorder rec;
        pencereyiAc();
        // Moves to the second row so the test can show a rejected query leaves both contents and
        // position as they were.
        m_dm->AQANT_Beyanname.last();
        yaz(m_w->edSayimTutanakNo, sayim);
        f7();
        // Exactly one message, an error; afterwards the old list and current row 1 remain.
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY2(rec.texts().first().startsWith(QStringLiteral("HATA: Sayım Tutanak Numarası")),
                 qPrintable(rec.texts().first()));
        QCOMPARE(sirali(), (QStringList{"A", "B"}));
        QCOMPARE(m_dm->AQANT_Beyanname.row(), 1);
    }

    void choicesQueryAtOnceTypingDoesNot() {
        testing::MessageRecorder rec;
        pencereyiAc();
        int sorgular = 0;
        // Counts only statements that start like the list query in listQueryText; other statements
        // the window runs are ignored.
        db().statementObserver = [&](const QString& sql) {
            sorgular += sql.startsWith(QStringLiteral("SELECT * FROM ANT_BEYANNAME\nWHERE"));
        };
        for (auto* e : {m_w->edAntrepoKodu, m_w->edRejimKodu, m_w->edTescilNo, m_w->edSayimTutanakNo,
                        m_w->edGumrukTutanakNo})
            QTest::keyClicks(e, QStringLiteral("1"));
        m_w->dtBaslangic->setDate(QDate(2024, 1, 1));
        m_w->dtBitis->setDate(QDate(2024, 1, 2));
        // Typing into five edits and setting both dates ran no list query.
        QCOMPARE(sorgular, 0);
        int beklenen = 0;
        // For each group in turn, a new index queries once and repeating it does not.
        for (auto* rg : {m_w->rgTarihTipi, m_w->rgHareketYonu, m_w->rgSiralama, m_w->rgSiralamaYonu}) {
            sec(rg, 1);
            QCOMPARE(sorgular, ++beklenen);
            sec(rg, 1); // the same choice again is no new choice
            QCOMPARE(sorgular, beklenen);
        }
        QTest::mouseClick(m_w->btnSorgula, Qt::LeftButton);
        f7();
        // The button and F7 each ran the query once more.
        QCOMPARE(sorgular, beklenen + 2);
        // Cleared before returning because the observer refers to the local counter, which ends
        // with this function.
        db().statementObserver = {};
    }

    // Index 0 sorts by DOSYAYIL then DOSYASIRA, 1 by SAYIMTUTANAKNUMARASI, 3 by TESCILTARIHI; yon
    // 0 is the default descending, 1 ascending.
    void sortKeyFollowsTheChosenDirection_data() {
        QTest::addColumn<int>("siralama");
        QTest::addColumn<int>("yon");
        QTest::addColumn<QStringList>("beklenen");
        QTest::newRow("file number, newest first") << 0 << 0 << QStringList{"24/2", "24/1", "23/2", "23/1"};
        QTest::newRow("file number, oldest first") << 0 << 1 << QStringList{"23/1", "23/2", "24/1", "24/2"};
        // Counts 50, 40, 30, 10 give 23/2, 24/1, 23/1, 24/2.
        QTest::newRow("count number, descending") << 1 << 0 << QStringList{"23/2", "24/1", "23/1", "24/2"};
        // Registration dates 2023-01-01, 2023-05-01, 2023-09-01, 2024-02-01 in rising order.
        QTest::newRow("registration date, ascending")
            << 3 << 1 << QStringList{"24/2", "23/1", "24/1", "23/2"};
    }
    void sortKeyFollowsTheChosenDirection() {
        QFETCH(int, siralama);
        QFETCH(int, yon);
        // Inserted out of order, and each key orders the four rows differently, so no case can
        // pass by insertion order.
        islem(QStringLiteral("23/1"), {{"DOSYAYIL", 2023},
                                       {"DOSYASIRA", 1},
                                       {"SAYIMTUTANAKNUMARASI", 30},
                                       {"TESCILTARIHI", zaman("2023-05-01 00:00:00")}});
        islem(QStringLiteral("24/2"), {{"DOSYAYIL", 2024},
                                       {"DOSYASIRA", 2},
                                       {"SAYIMTUTANAKNUMARASI", 10},
                                       {"TESCILTARIHI", zaman("2023-01-01 00:00:00")}});
        islem(QStringLiteral("23/2"), {{"DOSYAYIL", 2023},
                                       {"DOSYASIRA", 2},
                                       {"SAYIMTUTANAKNUMARASI", 50},
                                       {"TESCILTARIHI", zaman("2024-02-01 00:00:00")}});
        islem(QStringLiteral("24/1"), {{"DOSYAYIL", 2024},
                                       {"DOSYASIRA", 1},
                                       {"SAYIMTUTANAKNUMARASI", 40},
                                       {"TESCILTARIHI", zaman("2023-09-01 00:00:00")}});
        testing::MessageRecorder rec;
        pencereyiAc();
        if (siralama != 0) sec(m_w->rgSiralama, siralama);
        if (yon != 0) sec(m_w->rgSiralamaYonu, yon);
        // liste, not sirali, because the order is what is tested.
        QTEST(liste(), "beklenen");
    }

    // Builds the query without a window: the record-time range widened to whole days, direction
    // and code as conditions, the code bound as a named parameter rather than spliced into the
    // text.
    void listQueryText() {
        operations::ListeFiltresi f;
        f.baslangic = QDate(2024, 3, 5);
        f.bitis = QDate(2024, 4, 4);
        f.yon = operations::HareketYonu::Cikis;
        f.antrepoKodu = QStringLiteral("A1");
        auto s = operations::ListeSorgusu(f);
        QCOMPARE(s.sql, QStringLiteral(
                            "SELECT * FROM ANT_BEYANNAME\nWHERE\n"
                            "KAYITZAMANI BETWEEN {ts '2024-03-05 00:00:00'} AND {ts '2024-04-04 23:59:59'}"
                            " AND GIRISCIKIS = 1 AND ANTREPOKODU = :ANTREPOKODU\n"
                            "ORDER BY DOSYAYIL DESC,DOSYASIRA DESC"));
        QCOMPARE(s.degerler.size(), 1);
        QCOMPARE(s.degerler[0].second, QVariant(QStringLiteral("A1")));

        // With a count number set, the third line holds only that condition: the time range and
        // code are dropped, A1 is no longer bound, and 57 is bound as a qlonglong.
        f.sayimTutanakNo = QStringLiteral("57");
        s = operations::ListeSorgusu(f);
        QCOMPARE(s.sql.split(u'\n').at(2), QStringLiteral(" SAYIMTUTANAKNUMARASI = :SAYIMTUTANAKNUMARASI"));
        QCOMPARE(s.degerler.size(), 1);
        QCOMPARE(s.degerler[0].second, QVariant(qlonglong(57)));
    }

    // AntBeyannameAc receives true for a new record and false for editing the current one.
    void commandsCallTheirWindows() {
        islem(QStringLiteral("A"));
        testing::MessageRecorder rec;
        pencereyiAc();
        QList<bool> acilanlar;
        // Replaced by a recorder, so no real dialog opens.
        m_w->AntBeyannameAc = [&](bool yeni) { acilanlar << yeni; };
        QTest::keyClick(m_w->grid, Qt::Key_F6);
        QTest::mouseClick(m_w->btnYeni, Qt::LeftButton);
        QTest::mouseClick(m_w->btnGuncelle, Qt::LeftButton);
        m_w->grid->setFocus();
        QTest::keyClick(m_w->grid, Qt::Key_F2);
        // Column 1 of row 0; a double click at its centre on the viewport edits that row.
        const QRect satir = m_w->grid->visualRect(m_w->grid->gridModel()->index(0, 1));
        QTest::mouseDClick(m_w->grid->viewport(), Qt::LeftButton, {}, satir.center());
        eylem(m_w.get(), QStringLiteral("Güncelle"))->trigger();
        QCOMPARE(acilanlar, (QList<bool>{true, true, false, false, false, false}));

        // an empty list: nothing to edit
        acilanlar.clear();
        // Exits only, and row A is an entry (GIRISCIKIS 0), so the grid empties.
        sec(m_w->rgHareketYonu, 2);
        QCOMPARE(m_dm->AQANT_Beyanname.recordCount(), 0);
        QTest::mouseClick(m_w->btnGuncelle, Qt::LeftButton);
        QTest::keyClick(m_w->grid, Qt::Key_F2);
        // With no current record, update and delete do nothing, not even ask.
        eylem(m_w.get(), QStringLiteral("Antrepo İşlem Sil"))->trigger();
        QVERIFY(acilanlar.isEmpty());
        QVERIFY(rec.entries().isEmpty());

        // windows of later builds: a notice
        eylem(m_w.get(), QStringLiteral("Program Hakkında..."))->trigger();
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(rec.texts().first().startsWith(QStringLiteral("BİLGİ: ")));
        int sabitler = 0;
        // Both Sabitler actions reach the same callback.
        m_w->AntSabitlerAc = [&] { ++sabitler; };
        eylem(m_w.get(), QStringLiteral("Sabitler..."))->trigger();
        eylem(m_w.get(), QStringLiteral("Sabitler"))->trigger();
        QCOMPARE(sabitler, 2);
    }

    // Each close asks the same OK/Cancel question, and the recorder's answer decides.
    void closeQuestion() {
        testing::MessageRecorder rec;
        pencereyiAc();
        QVERIFY(m_dm->AQANT_Beyanname.active());
        // Cancel keeps the window shown and its dataset open.
        rec.answer(false);
        QVERIFY(!m_w->close());
        QVERIFY(m_w->isVisible());
        QVERIFY(m_dm->AQANT_Beyanname.active());
        rec.answer(true);
        // OK through the Çıkış action hides the window and closes the dataset.
        eylem(m_w.get(), QStringLiteral("Çıkış"))->trigger();
        QVERIFY(!m_w->isVisible());
        QVERIFY(!m_dm->AQANT_Beyanname.active());
        QCOMPARE(rec.texts(),
                 (QStringList(2, QStringLiteral("TarvoAntrepo uygulamasını kapatmak istiyor musunuz?"))));
        QCOMPARE(rec.entries().first().kind, ui::MessageKind::OkCancel);
    }

    // evet answers the question, bozuk installs a trigger that refuses one deletion, silinir says
    // whether SILINECEK's rows should be gone.
    void deleteOperation_data() {
        QTest::addColumn<bool>("evet");
        QTest::addColumn<bool>("bozuk");
        QTest::addColumn<bool>("silinir");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("deleted") << true << false << true << "BİLGİ: Antrepo işlemi silindi.";
        QTest::newRow("answered no") << false << false << false << "";
        // The error text carries the trigger's own message after "HATA: ".
        QTest::newRow("an opening refuses")
            << true << true << false << "HATA: Açma satırı kilitli - Antrepo işlemi silinemedi!";
    }
    void deleteOperation() {
        QFETCH(bool, evet);
        QFETCH(bool, bozuk);
        QFETCH(bool, silinir);
        QFETCH(QString, mesaj);
        // Both rows share year 2024, so with the default descending sort SILINECEK (DOSYASIRA 2)
        // lists first.
        const int diger = islem(QStringLiteral("DIGER"), {{"DOSYASIRA", 1}});
        const int id = islem(QStringLiteral("SILINECEK"), {{"DOSYASIRA", 2}});
        int sonAcma = 0;
        // Each record gets 2 ANT_HAREKET rows, each with 2 ANT_OZETBEYAN and 2 ANT_ACMA rows, plus
        // one ANT_TEMINAT: counts 1, 2, 1, 4, 4 in satirlar's order.
        for (int b : {id, diger}) {
            for (int k = 1; k <= 2; ++k) {
                const int h = testing::satirEkle(db(), QStringLiteral("ANT_HAREKET"),
                                                 {{"ANTBEYANNAMEID", b}, {"KALEMSIRANO", k}});
                for (int n = 0; n < 2; ++n) {
                    testing::satirEkle(db(), QStringLiteral("ANT_OZETBEYAN"),
                                       {{"ANTHAREKETID", h}, {"OZETBEYANNO", "OB"}});
                    const int a = testing::satirEkle(db(), QStringLiteral("ANT_ACMA"),
                                                     {{"ANTHAREKETID", h}, {"ACMAMIKTARI", 1}});
                    // Overwritten on each pass, so it ends as the id of the last ANT_ACMA row
                    // inserted for SILINECEK.
                    if (b == id) sonAcma = a;
                }
            }
            testing::satirEkle(db(), QStringLiteral("ANT_TEMINAT"),
                               {{"ANTBEYANNAMEID", b}, {"TEMINATTUTARI", 100}});
        }
        if (bozuk) // the second item's last opening, after the first item's rows are gone
            db().execute(
                QStringLiteral("CREATE TRIGGER KILIT BEFORE DELETE ON ANT_ACMA WHEN OLD.ANTACMAID = %1 "
                               "BEGIN SELECT RAISE(ABORT, 'Açma satırı kilitli'); END")
                    .arg(sonAcma));
        // Row counts for one record: the record, its movements, its guarantees, then summary
        // declarations and openings reached through its movements.
        auto satirlar = [&](int b) {
            const QString h =
                QStringLiteral("(SELECT ANTHAREKETID FROM ANT_HAREKET WHERE ANTBEYANNAMEID = %1)").arg(b);
            return QList<int>{
                say(db(),
                    QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = %1").arg(b)),
                say(db(),
                    QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET WHERE ANTBEYANNAMEID = %1").arg(b)),
                say(db(),
                    QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT WHERE ANTBEYANNAMEID = %1").arg(b)),
                say(db(), QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN WHERE ANTHAREKETID IN ") + h),
                say(db(), QStringLiteral("SELECT COUNT(*) FROM ANT_ACMA WHERE ANTHAREKETID IN ") + h)};
        };
        const QList<int> tam = {1, 2, 1, 4, 4};
        QCOMPARE(satirlar(id), tam);

        testing::MessageRecorder rec;
        pencereyiAc();
        QCOMPARE(liste(), (QStringList{"SILINECEK", "DIGER"}));
        // Clicking row 0 makes SILINECEK the current record, which the delete action works on.
        QTest::mouseClick(m_w->grid->viewport(), Qt::LeftButton, {},
                          m_w->grid->visualRect(m_w->grid->gridModel()->index(0, 1)).center());
        QCOMPARE(m_dm->AQANT_Beyanname.value(QStringLiteral("ANTBEYANNAMEID")).toInt(), id);
        rec.answer(evet);
        eylem(m_w.get(), QStringLiteral("Antrepo İşlem Sil"))->trigger();

        QCOMPARE(rec.entries().first().kind, ui::MessageKind::YesNo);
        QStringList beklenen{QStringLiteral("Antrepo işlem kaydını silmek istiyor musunuz?")};
        if (!mesaj.isEmpty()) beklenen << mesaj;
        QCOMPARE(rec.texts(), beklenen);
        // All or nothing: when the trigger aborts, the whole delete is undone and every SILINECEK
        // row remains.
        QCOMPARE(satirlar(id), (silinir ? QList<int>{0, 0, 0, 0, 0} : tam));
        // Rows of the other record stay whatever the outcome.
        QCOMPARE(satirlar(diger), tam);
        QCOMPARE(liste(), (silinir ? QStringList{"DIGER"} : QStringList{"SILINECEK", "DIGER"}));
        // No transaction is left open after either outcome.
        QVERIFY(!db().inTransaction());
    }
};

TARVO_TEST_MAIN(FormMainTest)
#include "test_formmain.moc"
