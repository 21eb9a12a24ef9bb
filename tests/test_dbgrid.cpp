/*
 * Tests the data-aware widgets bound to one db::Dataset. For DbGrid it checks titles, cell text,
 * alignment and column widths, how user widths are kept, and how the grid's selection follows the
 * navigator and the dataset's row. It also checks the double-click and key signals, and that a
 * large result is read only where shown. The DbEdit, DbMemo, DbCheckBox and DbRadioGroup editors
 * are tested as well. init rebuilds a four-row SQLite table and an open dataset before every test,
 * and cleanup destroys them in reverse order, so each test starts from the same rows. The expected
 * texts use dotted dates and comma decimals.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/WindowPlacement.h"

#include <QHeaderView>

#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using db::FieldDef;

// Each private slot is a QtTest case; init and cleanup run around every one of them.
class DbGridTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Destroyed by cleanup after the dataset that points to it.
    std::unique_ptr<db::Connection> m_db;
    // Holds a raw pointer to m_db, so it must be reset first.
    std::unique_ptr<db::Dataset> m_ds;

    // Inserts one row; the seven values bind in order to the placeholders, from AD through NOTLAR.
    void satir(const QVariantList& v) {
        m_db->execute(QStringLiteral("INSERT INTO DENEME (AD, SAYI, TUTAR, TARIH, AKTIF, TUR, NOTLAR) "
                                     "VALUES (:A, :S, :T, :D, :K, :U, :N)"),
                      v);
    }

    // Four columns given as field, title, design width and alignment; TUTAR has no width of its
    // own, and only TARIH has its alignment set.
    static QList<ui::DbGridColumn> kolonlar() {
        return {{QStringLiteral("AD"), QStringLiteral("Adı"), 70},
                {QStringLiteral("SAYI"), QStringLiteral("Sayı"), 50},
                {QStringLiteral("TUTAR"), QStringLiteral("Tutar")},
                {QStringLiteral("TARIH"), QStringLiteral("Tarih"), 130, Qt::AlignHCenter}};
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<db::Connection>();
        m_db->openSqliteFile(m_dir->filePath(QStringLiteral("g.db")), true);
        m_db->execute(
            QStringLiteral("CREATE TABLE DENEME (ID INTEGER PRIMARY KEY AUTOINCREMENT, AD varchar(5), "
                           "SAYI int, TUTAR numeric(18,2), TARIH datetime, AKTIF bit, TUR int, "
                           "NOTLAR varchar(10))"));
        // A time of midnight, which the grid shows as the date alone.
        satir({"Ali", 7, 1234.5, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), true, 1, "bir"});
        satir({"Veli", -3, 0.25, QDateTime(QDate(2024, 3, 5), QTime(10, 30)), false, 2, QVariant()});
        // A row that is NULL everywhere but ID, for the empty-cell and editor checks.
        satir({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        // TUR 0 here is a valid radio index, unlike the NULL of row 3.
        satir({"Ayşe", 12, 10, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), true, 0, "dört"});
        m_ds = std::make_unique<db::Dataset>(m_db.get(), QStringLiteral("Deneme"));
        m_ds->setSql(QStringLiteral("SELECT * FROM DENEME ORDER BY ID"));
        m_ds->setFields(
            {FieldDef::identityField(QStringLiteral("ID")), FieldDef::text(QStringLiteral("AD"), 5),
             FieldDef::integer(QStringLiteral("SAYI")), FieldDef::decimal(QStringLiteral("TUTAR")),
             FieldDef::dateTime(QStringLiteral("TARIH")), FieldDef::boolean(QStringLiteral("AKTIF")),
             FieldDef::integer(QStringLiteral("TUR")), FieldDef::text(QStringLiteral("NOTLAR"), 10)});
        m_ds->setBaseTable(QStringLiteral("DENEME"), QStringLiteral("ID"));
        m_ds->open();
    }
    // Reverse order of creation: the dataset before its connection, and the connection before its
    // directory.
    void cleanup() {
        m_ds.reset();
        m_db.reset();
        m_dir.reset();
    }

    // Checks titles, widths, cell text and alignment, then an edit and a close.
    void titlesWidthsAndCells() {
        ui::DbGrid grid;
        grid.setColumns(kolonlar());
        grid.setDataset(m_ds.get());
        grid.resize(500, 300);
        grid.show();
        auto* m = grid.gridModel();
        // Four rows, and only the four configured columns out of the dataset's eight fields.
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(m->columnCount(), 4);
        QStringList titles;
        for (int c = 0; c < 4; ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Adı", "Sayı", "Tutar", "Tarih"}));
        // widths in the pixels of the 8-point design font, in the grid's; the last one stretches
        QCOMPARE(grid.columnWidth(0), ui::designPixels(70, grid.font()));
        QVERIFY(grid.columnWidth(3) >= ui::designPixels(130, grid.font()));
        // 1234.5 shows with a dot grouping thousands and two decimals, 10 shows as 10,00, midnight
        // shows the date alone, and NULLs show as empty text.
        const QList<QStringList> cells = {{"Ali", "7", "1.234,50", "05.03.2024"},
                                          {"Veli", "-3", "0,25", "05.03.2024 10:30:00"},
                                          {"", "", "", ""},
                                          {"Ayşe", "12", "10,00", "31.12.2023 23:59:59"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(m->index(r, c).data().toString(), cells[r][c]);
        // Text aligns left and numbers right unless a column sets its own alignment, as TARIH
        // does.
        auto align = [&](int c) { return m->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>(); };
        QVERIFY(align(0) & Qt::AlignLeft);
        QVERIFY(align(1) & Qt::AlignRight);
        QVERIFY(align(3) & Qt::AlignHCenter);

        // an edit of the current row shows at once; closing empties the grid
        m_ds->moveTo(1);
        m_ds->edit();
        m_ds->setValue(QStringLiteral("AD"), QStringLiteral("Can"));
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("Can"));
        m_ds->cancel();
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("Veli"));
        m_ds->close();
        QCOMPARE(m->rowCount(), 0);
    }

    // A column is as wide as its design width in the grid's font, never narrower than its title
    // nor than its sample (a date column's is a date and time); the last column takes the
    // room left. A width the user gives stays through a new query and comes back in a new grid
    // of the same window; the last column's is never kept.
    void widthsFollowTheFontTheTitleTheKindAndTheUser() {
        // A sample string for the SAYI column, wider than its design width.
        const QString ornek = QStringLiteral("00000000AN000000");
        // The widths of columns 1 to 3 are kept small so that the title, the sample and the
        // date-time text decide them.
        const QList<ui::DbGridColumn> kolonlar = {
            {QStringLiteral("AD"), QStringLiteral("Adı"), 70},
            {QStringLiteral("NOTLAR"), QStringLiteral("Uzun Bir Kolon Başlığı"), 10},
            {QStringLiteral("SAYI"), QStringLiteral("No"), 10, {}, ornek},
            {QStringLiteral("TARIH"), QStringLiteral("T"), 10},
            {QStringLiteral("TUR"), QStringLiteral("Tür"), 40}};
        // Builds a window with the given object name, holding a grid that always has the same
        // object name; a saved width comes back only in a window of the same name.
        const auto pencere = [&](const QString& ad) {
            auto w = std::make_unique<QWidget>();
            w->setObjectName(ad);
            auto* grid = new ui::DbGrid(w.get());
            grid->setObjectName(QStringLiteral("grdDeneme"));
            grid->setColumns(kolonlar);
            grid->setDataset(m_ds.get());
            auto* l = new QVBoxLayout(w.get());
            l->addWidget(grid);
            w->resize(1100, 300);
            w->show();
            return w;
        };
        const auto gridOf = [](const std::unique_ptr<QWidget>& w) { return w->findChild<ui::DbGrid*>(); };

        auto w = pencere(QStringLiteral("Pencere1"));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        ui::DbGrid* g = gridOf(w);
        const int tasarim70 = ui::designPixels(70, g->font());
        const QFontMetrics fm(g->font());
        const QFontMetrics fh(g->horizontalHeader()->font());
        // The cell and header margins that the style adds around the text.
        const int hucreKenari = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        const int baslikKenari = 2 * g->style()->pixelMetric(QStyle::PM_HeaderMargin);
        QCOMPARE(g->columnWidth(0), tasarim70);
        QVERIFY(g->columnWidth(1) >= fh.horizontalAdvance(kolonlar[1].title) + baslikKenari);
        QVERIFY(g->columnWidth(2) >= fm.horizontalAdvance(ornek) + hucreKenari);
        QVERIFY(g->columnWidth(3) >=
                fm.horizontalAdvance(QStringLiteral("31.12.2023 23:59:59")) + hucreKenari);
        // The columns together fill the viewport exactly, because the last one takes what is left.
        int toplam = 0;
        for (int c = 0; c < kolonlar.size(); ++c)
            toplam += g->columnWidth(c);
        QCOMPARE(toplam, g->viewport()->width());

        // the design width follows the font: twice the letters, twice the pixels
        QFont buyuk = g->font();
        // The same font at twice the pixel size should give about twice the design scale, within a
        // quarter.
        buyuk.setPixelSize(2 * QFontInfo(g->font()).pixelSize());
        QVERIFY(qAbs(ui::designScale(buyuk) - 2 * ui::designScale(g->font())) <
                0.25 * ui::designScale(buyuk));

        // the user widens the first column and the last one: the first stays, the last stretches
        g->horizontalHeader()->resizeSection(0, 211);
        g->horizontalHeader()->resizeSection(4, 500);
        // A new query keeps the user's width.
        m_ds->close();
        m_ds->open();
        QCOMPARE(g->columnWidth(0), 211);
        w.reset();
        // A new window with the same name gets 211 back, keeps column 1 at its designed width, and
        // does not restore the last column's 500.
        auto ayni = pencere(QStringLiteral("Pencere1"));
        QVERIFY(QTest::qWaitForWindowExposed(ayni.get()));
        QCOMPARE(gridOf(ayni)->columnWidth(0), 211);
        QCOMPARE(gridOf(ayni)->columnWidth(1), gridOf(ayni)->designedWidth(1));
        QVERIFY(gridOf(ayni)->columnWidth(4) < 500);
        // A window with another name starts from the design width.
        auto baska = pencere(QStringLiteral("Pencere2"));
        QVERIFY(QTest::qWaitForWindowExposed(baska.get()));
        QCOMPARE(gridOf(baska)->columnWidth(0), tasarim70);
        baska.reset();
        ayni.reset();

        // each user of the program keeps their own
        const auto kullanici = [&](const QString& ad) {
            ui::setSettingsUser(ad);
            auto k = pencere(QStringLiteral("Pencere1"));
            if (!QTest::qWaitForWindowExposed(k.get())) qWarning("not shown");
            return k;
        };
        // A named user starts at the design width, not at the 211 saved for the empty user.
        auto ahmet = kullanici(QStringLiteral("TARVO\\AHMET"));
        QCOMPARE(gridOf(ahmet)->columnWidth(0), tasarim70);
        gridOf(ahmet)->horizontalHeader()->resizeSection(0, 150);
        ahmet.reset();
        // Each user gets their own width back: 211 for the empty user, 150 for the named one.
        QCOMPARE(gridOf(kullanici(QString()))->columnWidth(0), 211);
        QCOMPARE(gridOf(kullanici(QStringLiteral("TARVO\\AHMET")))->columnWidth(0), 150);
        // Restores the empty user so later tests start from the default settings.
        ui::setSettingsUser(QString());
    }

    void selectionAndDatasetFollowEachOther() {
        // Collects the messages the widgets report, so the test can count them.
        testing::MessageRecorder rec;
        ui::DbGrid grid;
        grid.setColumns(kolonlar());
        grid.setDataset(m_ds.get());
        ui::DbNavigator nav;
        nav.setDataset(m_ds.get());
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Gives the selected row only when exactly one row is selected and it is also the current
        // one, otherwise -1.
        auto selectedRow = [&] {
            const auto rows = grid.selectionModel()->selectedRows();
            return rows.size() == 1 && grid.currentIndex().row() == rows.first().row() ? rows.first().row()
                                                                                       : -1;
        };
        QCOMPARE(selectedRow(), 0);
        m_ds->moveTo(2);
        QCOMPARE(selectedRow(), 2);
        // A click on any cell of row 1 moves the dataset to row 1.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.gridModel()->index(1, 2)).center());
        QCOMPARE(m_ds->row(), 1);
        QCOMPARE(selectedRow(), 1);
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(m_ds->row(), 2);

        // On row 2, First is enabled; on the last row Next is disabled, and on the first row Prior
        // is.
        QVERIFY(nav.button(ui::DbNavigator::First)->isEnabled());
        QTest::mouseClick(nav.button(ui::DbNavigator::Last), Qt::LeftButton);
        QCOMPARE(m_ds->row(), 3);
        QCOMPARE(selectedRow(), 3);
        QVERIFY(!nav.button(ui::DbNavigator::Next)->isEnabled());
        QTest::mouseClick(nav.button(ui::DbNavigator::Prior), Qt::LeftButton);
        QCOMPARE(m_ds->row(), 2);
        QTest::mouseClick(nav.button(ui::DbNavigator::First), Qt::LeftButton);
        QCOMPARE(selectedRow(), 0);
        QVERIFY(!nav.button(ui::DbNavigator::Prior)->isEnabled());

        // a pending edit that cannot be posted keeps the grid on the edited row
        m_ds->edit();
        m_ds->setValue(QStringLiteral("SAYI"), 1);
        // Changes row 0 behind the dataset's back, so posting the pending edit will fail.
        m_db->execute(QStringLiteral("UPDATE DENEME SET SAYI = 99 WHERE ID = 1"));
        // Clicking row 3 tries to post, reports one message and leaves both the dataset and the
        // selection on row 0.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.gridModel()->index(3, 0)).center());
        QCOMPARE(rec.texts().size(), 1);
        QCOMPARE(m_ds->row(), 0);
        // The selection may settle only after queued events, hence the retrying compare.
        QTRY_COMPARE(selectedRow(), 0);
        m_ds->cancel();
    }

    // Checks the double-click signal and which keys are passed on as key commands.
    void doubleClickAndKeyCommands() {
        ui::DbGrid grid;
        grid.setColumns(kolonlar());
        grid.setDataset(m_ds.get());
        grid.resize(500, 300);
        grid.show();
        QSignalSpy dbl(&grid, &ui::DbGrid::rowDoubleClicked);
        QSignalSpy keys(&grid, &ui::DbGrid::keyCommand);
        // The double-click gives row 2 and also moves there, so the Down key below lands on row 3.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                           grid.visualRect(grid.gridModel()->index(2, 1)).center());
        QCOMPARE(dbl.size(), 1);
        QCOMPARE(dbl.first().first().toInt(), 2);
        QTest::keyClick(&grid, Qt::Key_Down);
        QTest::keyClick(&grid, Qt::Key_F2);
        QTest::keyClick(&grid, Qt::Key_Return, Qt::ShiftModifier);
        // Down only navigates; just F2 and Shift+Return are emitted as key commands.
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys[0].first().value<QKeyCombination>(), QKeyCombination(Qt::Key_F2));
        QCOMPARE(keys[1].first().value<QKeyCombination>(),
                 QKeyCombination(Qt::ShiftModifier, Qt::Key_Return));
        QCOMPARE(m_ds->row(), 3);
    }

    void manyRowsAreReadOnlyWhereShown() {
        // 99996 rows more on top of the four from init make 100000.
        m_db->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99996) "
                           "INSERT INTO DENEME (AD, SAYI) SELECT 'x', i FROM n"));
        // Opens again so the dataset sees the new rows.
        m_ds->open();
        QCOMPARE(m_ds->recordCount(), 100000);
        ui::DbGrid grid;
        grid.setColumns(kolonlar());
        grid.setDataset(m_ds.get());
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // how fast this is against a small table: bench/bench_dbgrid
        m_ds->last();
        grid.grab();
        // Fifty page-ups from row 99999 must still leave the current row above 99000.
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(&grid, Qt::Key_PageUp);
        grid.grab();
        QVERIFY(m_ds->row() < 99999 && m_ds->row() > 99000);
        // The top-left cell shows a row far down in the result, and its text is read correctly.
        const QModelIndex shown = grid.indexAt(QPoint(5, 5));
        QVERIFY(shown.row() > 99000);
        QCOMPARE(shown.data().toString(), QStringLiteral("x"));
    }

    void editShowsAndWritesItsField() {
        testing::MessageRecorder rec;
        ui::DbEdit ad(m_ds.get(), QStringLiteral("AD"));
        ui::DbEdit sayi(m_ds.get(), QStringLiteral("SAYI"));
        ui::DbEdit tarih(m_ds.get(), QStringLiteral("TARIH"));
        QCOMPARE(ad.text(), QStringLiteral("Ali"));
        // The length limit comes from the text field's size of 5.
        QCOMPARE(ad.maxLength(), 5);
        QCOMPARE(tarih.text(), QStringLiteral("05.03.2024"));
        m_ds->next();
        QCOMPARE(ad.text(), QStringLiteral("Veli"));
        QCOMPARE(sayi.text(), QStringLiteral("-3"));

        ad.selectAll();
        // Typing puts the dataset into Edit; the sixth character is cut off by the length limit,
        // leaving five.
        QTest::keyClicks(&ad, QStringLiteral("Deniz1")); // one more than fits
        QCOMPARE(m_ds->state(), db::Dataset::State::Edit);
        QCOMPARE(m_ds->value(QStringLiteral("AD")).toString(), QStringLiteral("Deniz"));
        ad.selectAll();
        // Emptying the edit stores NULL, not an empty string.
        QTest::keyClick(&ad, Qt::Key_Delete);
        QVERIFY(m_ds->value(QStringLiteral("AD")).isNull());

        tarih.selectAll();
        QTest::keyClicks(&tarih, QStringLiteral("01.02.2024 08:15"));
        QCOMPARE(m_ds->value(QStringLiteral("TARIH")).toDateTime(),
                 QDateTime(QDate(2024, 2, 1), QTime(8, 15)));

        // a value the field refuses is reported and the edit shows the row's value again
        sayi.selectAll();
        // The x is refused while typing, so SAYI holds 4 and nothing is reported yet.
        QTest::keyClicks(&sayi, QStringLiteral("4x"));
        QCOMPARE(m_ds->value(QStringLiteral("SAYI")).toInt(), 4);
        QVERIFY(rec.entries().isEmpty());
        // Return reports one message naming SAYI, and the edit shows the row's value 4 again.
        QTest::keyClick(&sayi, Qt::Key_Return);
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(rec.texts().first().contains(QStringLiteral("SAYI")));
        QCOMPARE(sayi.text(), QStringLiteral("4"));
        m_ds->post();
        QCOMPARE(m_ds->value(QStringLiteral("SAYI")).toInt(), 4);
        // The identity field's link is not modifiable.
        QVERIFY(!ui::DbEdit(m_ds.get(), QStringLiteral("ID")).link().modifiable());
    }

    void memoCheckBoxAndRadioGroup() {
        testing::MessageRecorder rec;
        ui::DbMemo notlar(m_ds.get(), QStringLiteral("NOTLAR"));
        ui::DbCheckBox aktif(QStringLiteral("Aktif"));
        aktif.bind(m_ds.get(), QStringLiteral("AKTIF"));
        ui::DbRadioGroup tur(QStringLiteral("Tür"),
                             {QStringLiteral("Sıfır"), QStringLiteral("Bir"), QStringLiteral("İki")});
        tur.bind(m_ds.get(), QStringLiteral("TUR"));
        QCOMPARE(notlar.toPlainText(), QStringLiteral("bir"));
        QVERIFY(aktif.isChecked());
        // TUR 1 selects the second button.
        QCOMPARE(tur.itemIndex(), 1);
        // For NULL values the memo is empty, the box unchecked and no button selected.
        m_ds->moveTo(2); // nulls
        QCOMPARE(notlar.toPlainText(), QString());
        QVERIFY(!aktif.isChecked());
        QCOMPARE(tur.itemIndex(), -1);

        m_ds->moveTo(1);
        // Row 1 has AKTIF false; the click puts the dataset into Edit and stores true.
        aktif.click();
        QCOMPARE(m_ds->state(), db::Dataset::State::Edit);
        QCOMPARE(m_ds->value(QStringLiteral("AKTIF")), QVariant(true));
        tur.button(0)->click();
        QCOMPARE(m_ds->value(QStringLiteral("TUR")), QVariant(0));

        // Row 1's NOTLAR is NULL; ten characters fill the field's size exactly.
        notlar.moveCursor(QTextCursor::End);
        QTest::keyClicks(&notlar, QStringLiteral("on harfli!"));
        QCOMPARE(m_ds->value(QStringLiteral("NOTLAR")).toString(), QStringLiteral("on harfli!"));
        QVERIFY(rec.entries().isEmpty());
        // The eleventh character is refused with one message, and the memo keeps its text.
        QTest::keyClicks(&notlar, QStringLiteral("?")); // one too many
        QCOMPARE(rec.texts().size(), 1);
        QCOMPARE(notlar.toPlainText(), QStringLiteral("on harfli!"));
        // After a post and a refresh, the memo text, radio choice and check state all read back
        // from the table.
        m_ds->post();
        m_ds->refresh();
        QCOMPARE(m_ds->value(QStringLiteral("NOTLAR")).toString(), QStringLiteral("on harfli!"));
        QCOMPARE(m_ds->value(QStringLiteral("TUR")), QVariant(0));
        QVERIFY(aktif.isChecked());
    }
};

TARVO_TEST_MAIN(DbGridTest)
#include "test_dbgrid.moc"
