/*
 * Tests a ui::FieldForm bound to a db::Dataset over the single row of a SQLite table in a fresh
 * temporary folder. init builds the table, the dataset with its calculated companion field and a
 * fixed clock, and showForm puts the form and a trailing button in an active window. Each test
 * then types, clicks or tabs and checks the dataset value, the text shown, the messages recorded
 * and where focus lands. cleanup drops the window before the dataset, the dataset before the
 * connection, and the connection before the folder that holds its file.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/FieldForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using db::FieldDef;
using ui::FieldRow;
using ui::InputKind;

namespace {

// Key filter for KODU: QChar::toUpper turns 'i' into a dotless 'I', so 'i' is mapped to U+0130 by
// hand; typing "xi" stores "Xİ".
QChar buyuk(QChar c) {
    return c == u'i' ? QChar(0x130) : c.toUpper();
}

} // namespace

class FieldFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Connection> m_db;
    std::unique_ptr<db::Dataset> m_ds;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through the Qt parent; it dies with the window and is only nulled in
    // cleanup.
    ui::FieldForm* m_form = nullptr;
    // Times the KODU lookup hook ran, by button or F4; zeroed in init.
    int m_lookups = 0;
    // Times the KODU leave hook ran; zeroed in init.
    int m_leaves = 0;

    // Ten rows whose order is the order of fieldNames(); typedValues relies on TARIH, ADET and
    // KILO each being followed by an edit field (ADET, KILO, NUMARA). CINSI limits typing to 4
    // characters though its column and FieldDef allow 8.
    QList<FieldRow> rows() {
        return {
            {.caption = QStringLiteral("Sıra"), .field = QStringLiteral("ID"), .kind = InputKind::ReadOnly},
            {.caption = QStringLiteral("Yön"),
             .field = QStringLiteral("YON"),
             .kind = InputKind::Choice,
             .choices = {QStringLiteral("Giriş"), QStringLiteral("Çıkış")}},
            {.caption = QStringLiteral("Kodu"),
             .field = QStringLiteral("KODU"),
             .keyFilter = buyuk,
             .lookup = [this] { ++m_lookups; },
             .companion = QStringLiteral("KODUSTR"),
             .onLeave = [this] { ++m_leaves; }},
            {.caption = QStringLiteral("Cinsi"), .field = QStringLiteral("CINSI"), .maxTyped = 4},
            {.caption = QStringLiteral("Tarih"),
             .field = QStringLiteral("TARIH"),
             .kind = InputKind::Date,
             .todayButton = true},
            {.caption = QStringLiteral("Adet"),
             .field = QStringLiteral("ADET"),
             .kind = InputKind::Integer,
             .newColumn = true},
            {.caption = QStringLiteral("Kilo"), .field = QStringLiteral("KILO"), .kind = InputKind::Decimal},
            {.caption = QStringLiteral("Numara"),
             .field = QStringLiteral("NUMARA"),
             .kind = InputKind::Integer},
            {.caption = QStringLiteral("Devir"), .field = QStringLiteral("DEVIR"), .kind = InputKind::Check},
            {.caption = QStringLiteral("Zaman"),
             .field = QStringLiteral("ZAMAN"),
             .kind = InputKind::ReadOnly},
        };
    }

    // The button after the form gives focus a widget outside it, so Tab can leave the last typed
    // field.
    void showForm() {
        m_window = std::make_unique<QWidget>();
        auto* l = new QVBoxLayout(m_window.get());
        m_form = new ui::FieldForm(m_ds.get(), rows(), m_window.get());
        l->addWidget(m_form);
        l->addWidget(new QPushButton(QStringLiteral("Son"), m_window.get()));
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

private slots:
    // A new database file per test, so every test starts from the same stored row, whatever the
    // one before it posted.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<db::Connection>();
        m_db->openSqliteFile(m_dir->filePath(QStringLiteral("f.db")), true);
        m_db->execute(QStringLiteral("CREATE TABLE KAYIT (ID INTEGER PRIMARY KEY AUTOINCREMENT, YON int, "
                                     "KODU varchar(6), CINSI varchar(8), TARIH datetime, ADET int, "
                                     "KILO numeric(18,2), NUMARA int, DEVIR bit, ZAMAN datetime)"));
        // TARIH is left NULL here; commitEditsRefusesWhatIsStillWaiting expects it still null
        // after a refused date, and KILO 10.5 is what the "not a number" row expects to remain.
        m_db->execute(QStringLiteral("INSERT INTO KAYIT (YON, KODU, CINSI, ADET, KILO, NUMARA, DEVIR, ZAMAN) "
                                     "VALUES (0, 'AB', 'KOLİ', 3, 10.5, 7, 0, :Z)"),
                      {QDateTime(QDate(2026, 1, 5), QTime(9, 30))});
        m_ds = std::make_unique<db::Dataset>(m_db.get(), QStringLiteral("Kayit"));
        m_ds->setSql(QStringLiteral("SELECT * FROM KAYIT"));
        m_ds->setFields(
            {FieldDef::identityField(QStringLiteral("ID")), FieldDef::integer(QStringLiteral("YON")),
             FieldDef::text(QStringLiteral("KODU"), 6), FieldDef::calcText(QStringLiteral("KODUSTR"), 20),
             FieldDef::text(QStringLiteral("CINSI"), 8), FieldDef::dateTime(QStringLiteral("TARIH")),
             FieldDef::integer(QStringLiteral("ADET")), FieldDef::decimal(QStringLiteral("KILO")),
             FieldDef::integer(QStringLiteral("NUMARA")), FieldDef::boolean(QStringLiteral("DEVIR")),
             FieldDef::dateTime(QStringLiteral("ZAMAN"))});
        m_ds->setBaseTable(QStringLiteral("KAYIT"), QStringLiteral("ID"));
        // KODUSTR is recomputed from KODU, so the companion reads "ad:AB" at first and "ad:Xİ"
        // after typing.
        m_ds->setOnCalcFields([](db::Dataset& ds) {
            ds.setCalcValue(QStringLiteral("KODUSTR"),
                            QStringLiteral("ad:") + ds.value(QStringLiteral("KODU")).toString());
        });
        m_ds->open();
        m_lookups = m_leaves = 0;
        // Fixed at 2025-01-02 14:20, so the today button must store 2025-01-02 00:00, dropping the
        // time of day.
        sys::Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(14, 20)));
    }
    void cleanup() {
        sys::Clock::reset();
        m_window.reset();
        m_form = nullptr;
        m_ds.reset();
        m_db.reset();
        m_dir.reset();
    }

    // Controls by name, the read-only look, and Tab through the typed fields only.
    void buildsRowsAndTabsPastReadOnlyFields() {
        showForm();
        QCOMPARE(m_form->fieldNames().size(), 10);
        QCOMPARE(m_form->label(QStringLiteral("KODU"))->text(), QStringLiteral("Kodu"));
        QCOMPARE(m_form->choice(QStringLiteral("YON"))->title(), QStringLiteral("Yön"));
        QCOMPARE(m_form->check(QStringLiteral("DEVIR"))->text(), QStringLiteral("Devir"));
        // A read-only date-time field shows its seconds.
        QCOMPARE(m_form->text(QStringLiteral("ZAMAN")), QStringLiteral("05.01.2026 09:30:00"));
        // a date field shows the day only, whatever time of day the row holds
        m_ds->edit();
        m_ds->setValue(QStringLiteral("TARIH"), QDateTime(QDate(2026, 1, 5), QTime(13, 43, 1)));
        QCOMPARE(m_form->text(QStringLiteral("TARIH")), QStringLiteral("05.01.2026"));
        m_ds->cancel();
        QCOMPARE(m_form->companion(QStringLiteral("KODU"))->text(), QStringLiteral("ad:AB"));
        QCOMPARE(m_form->lookupButton(QStringLiteral("KODU"))->text(), QStringLiteral("<"));
        QCOMPARE(m_form->todayButton(QStringLiteral("TARIH"))->toolTip(),
                 QStringLiteral("Günün tarihini aktar (Ctrl+G)"));
        // A row without a lookup has no button, and an unknown field name gives null rather than
        // failing.
        QVERIFY(!m_form->lookupButton(QStringLiteral("CINSI")));
        QVERIFY(!m_form->edit(QStringLiteral("NOPE")));

        for (const char* f : {"ID", "ZAMAN"}) {
            ui::DbEdit* e = m_form->edit(QString::fromLatin1(f));
            QVERIFY(e->isReadOnly());
            QCOMPARE(e->focusPolicy(), Qt::ClickFocus);
            QCOMPARE(e->palette().color(QPalette::Base), e->palette().color(QPalette::ToolTipBase));
        }
        QVERIFY(m_form->palette().color(QPalette::Base) != m_form->palette().color(QPalette::ToolTipBase));
        QVERIFY(m_form->companion(QStringLiteral("KODU"))->isReadOnly());
        QVERIFY(!m_form->edit(QStringLiteral("KODU"))->isReadOnly());

        // Focus on a choice lands on its first button; seven Tabs from there must skip the
        // read-only companion, the lookup and today buttons, and the read-only ZAMAN.
        m_form->focusField(QStringLiteral("YON"));
        QCOMPARE(QApplication::focusWidget(), m_form->choice(QStringLiteral("YON"))->button(0));
        const QList<QWidget*> expected = {
            m_form->edit(QStringLiteral("KODU")),  m_form->edit(QStringLiteral("CINSI")),
            m_form->edit(QStringLiteral("TARIH")), m_form->edit(QStringLiteral("ADET")),
            m_form->edit(QStringLiteral("KILO")),  m_form->edit(QStringLiteral("NUMARA")),
            m_form->check(QStringLiteral("DEVIR"))};
        QList<QWidget*> seen;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        QCOMPARE(seen, expected);
    }

    // Typing into the row: the key filter, the typed limit, the choice and the check box,
    // the lookup by button and F4, today's date, and the hook run when the field is left.
    void typesChoosesAndRunsTheButtons() {
        showForm();
        ui::DbEdit* kodu = m_form->edit(QStringLiteral("KODU"));
        m_form->focusField(QStringLiteral("KODU"));
        // Each key is written to the dataset at once, without leaving the field.
        QTest::keyClicks(kodu, QStringLiteral("xi"));
        QCOMPARE(m_ds->value(QStringLiteral("KODU")).toString(), QStringLiteral("Xİ"));
        QCOMPARE(m_form->companion(QStringLiteral("KODU"))->text(), QStringLiteral("ad:Xİ"));
        // F4 and the button both run the lookup (2), and neither leaves the field, so the leave
        // hook stays at 0 until Tab.
        QTest::keyClick(kodu, Qt::Key_F4);
        m_form->lookupButton(QStringLiteral("KODU"))->click();
        QCOMPARE(m_lookups, 2);
        QCOMPARE(m_leaves, 0);
        QTest::keyClick(kodu, Qt::Key_Tab);
        QCOMPARE(m_leaves, 1);

        ui::DbEdit* cinsi = m_form->edit(QStringLiteral("CINSI"));
        // Selecting all first makes the typing replace "KOLİ"; only "KUTU" gets in, the limit
        // dropping the second half.
        cinsi->selectAll();
        QTest::keyClicks(cinsi, QStringLiteral("KUTUKUTU"));
        QCOMPARE(cinsi->text(), QStringLiteral("KUTU"));
        QCOMPARE(m_ds->value(QStringLiteral("CINSI")).toString(), QStringLiteral("KUTU"));

        // The second choice stores its index, 1; the check box stores true.
        m_form->choice(QStringLiteral("YON"))->button(1)->click();
        QCOMPARE(m_ds->value(QStringLiteral("YON")), QVariant(1));
        m_form->check(QStringLiteral("DEVIR"))->click();
        QCOMPARE(m_ds->value(QStringLiteral("DEVIR")), QVariant(true));

        m_form->todayButton(QStringLiteral("TARIH"))->click();
        QCOMPARE(m_ds->value(QStringLiteral("TARIH")).toDateTime(),
                 QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
        QCOMPARE(m_form->text(QStringLiteral("TARIH")), QStringLiteral("02.01.2025"));

        // After posting, SQLite's concatenation renders the stored check as 1.
        m_ds->post();
        QCOMPARE(
            testing::scalar(*m_db, QStringLiteral("SELECT KODU || '/' || CINSI || '/' || YON || '/' || DEVIR "
                                                  "FROM KAYIT")),
            QVariant(QStringLiteral("Xİ/KUTU/1/1")));
    }

    // An accepted value keeps its typed form ("5.1.2026" is not rewritten as "05.01.2026"); a
    // refused one leaves the row at what it held before: null for TARIH, 10.5 for KILO.
    void typedValues_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QVariant>("stored"); // what the row holds afterwards
        QTest::addColumn<QString>("shown");   // and what the field shows
        const auto gun = [](int y, int m, int d, QTime t = QTime(0, 0)) {
            return QVariant(QDateTime(QDate(y, m, d), t));
        };
        QTest::newRow("date with zeros")
            << "TARIH"
            << "05.01.2026" << false << gun(2026, 1, 5) << QStringLiteral("05.01.2026");
        QTest::newRow("date without zeros")
            << "TARIH"
            << "5.1.2026" << false << gun(2026, 1, 5) << QStringLiteral("5.1.2026");
        QTest::newRow("date and time")
            << "TARIH"
            << "5.1.2026 8:05" << false << gun(2026, 1, 5, QTime(8, 5)) << QStringLiteral("5.1.2026 8:05");
        QTest::newRow("no such day") << "TARIH"
                                     << "31.02.2026" << true << QVariant() << QStringLiteral("31.02.2026");
        QTest::newRow("two-digit year") << "TARIH"
                                        << "5.1.26" << true << QVariant() << QStringLiteral("5.1.26");
        QTest::newRow("year first") << "TARIH"
                                    << "2026-01-05" << true << QVariant() << QStringLiteral("2026-01-05");
        QTest::newRow("whole number") << "ADET"
                                      << "12" << false << QVariant(12) << QStringLiteral("12");
        QTest::newRow("decimal comma")
            << "KILO"
            << "1.250,50" << false << QVariant(1250.5) << QStringLiteral("1.250,50");
        QTest::newRow("decimal point") << "KILO"
                                       << "12.5" << false << QVariant(12.5) << QStringLiteral("12.5");
        QTest::newRow("not a number") << "KILO"
                                      << "on iki" << true << QVariant(10.5) << QStringLiteral("on iki");
        // what read as a number while it was typed stays; the rest is refused
        QTest::newRow("letters after a number") << "ADET"
                                                << "12x" << true << QVariant(12) << QStringLiteral("12x");
        // The int limit is 2147483647: the prefix "999999999" still reads and stays stored, and
        // the tenth digit is the first one refused.
        QTest::newRow("beyond int") << "NUMARA"
                                    << "99999999999" << true << QVariant(999999999)
                                    << QStringLiteral("99999999999");
    }
    // A value that reads is stored; one that does not is refused with a message naming the
    // field when it is left, the field keeps the text to be mended, and the focus comes back.
    void typedValues() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        testing::MessageRecorder rec;
        showForm();
        ui::DbEdit* e = m_form->edit(field);
        m_form->focusField(field);
        QTest::keyClicks(e, typed);
        QTest::keyClick(e, Qt::Key_Tab);
        QCOMPARE(m_ds->value(field), stored);
        QCOMPARE(e->text(), shown);
        // A refusal gives exactly one message, starting with HATA: and the quoted text, that names
        // the field's caption; focus comes back after the message, hence the retrying compare.
        if (refused) {
            QCOMPARE(rec.texts().size(), 1);
            const QString m = rec.texts().first();
            QVERIFY2(m.startsWith(QStringLiteral("HATA: '") + typed + u'\''), qPrintable(m));
            QVERIFY2(m.contains(m_form->row(field)->caption), qPrintable(m));
            QTRY_COMPARE(QApplication::focusWidget(), e);
        } else {
            QVERIFY2(rec.texts().isEmpty(), qPrintable(rec.texts().join(u'|')));
            // On success Tab moves to the edit of the next field name in row order.
            QCOMPARE(QApplication::focusWidget(),
                     m_form->edit(m_form->fieldNames().at(m_form->fieldNames().indexOf(field) + 1)));
        }
        // The expected value goes through a SQLite bind too, so both sides are compared as SQLite
        // stores and returns them, a null for a null.
        m_ds->post();
        QCOMPARE(testing::scalar(*m_db, QStringLiteral("SELECT %1 FROM KAYIT").arg(field)),
                 testing::scalar(*m_db, QStringLiteral("SELECT :V"), {stored}));
    }

    // A half-typed date is refused before the row is used, also when the focus never left
    // the field (a save by a shortcut key).
    void commitEditsRefusesWhatIsStillWaiting() {
        // With nothing typed, commitEdits has nothing to refuse and returns true.
        testing::MessageRecorder rec;
        showForm();
        QVERIFY(m_form->commitEdits());
        ui::DbEdit* tarih = m_form->edit(QStringLiteral("TARIH"));
        m_form->focusField(QStringLiteral("TARIH"));
        // "5.1.20" is held as pending text; nothing is refused or written while the focus stays in
        // the field.
        QTest::keyClicks(tarih, QStringLiteral("5.1.20"));
        QVERIFY(tarih->hasPendingText());
        QVERIFY(rec.texts().isEmpty());
        // commitEdits refuses the pending text without a Tab, reports once naming "Tarih", and
        // keeps focus in the field.
        QVERIFY(!m_form->commitEdits());
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(rec.texts().first().contains(QStringLiteral("Tarih")));
        QCOMPARE(QApplication::focusWidget(), tarih);
        // the text stays to be mended, and is refused again until it is
        QVERIFY(tarih->hasPendingText());
        QCOMPARE(tarih->text(), QStringLiteral("5.1.20"));
        QCOMPARE(tarih->selectedText(), QStringLiteral("5.1.20"));
        QVERIFY(m_ds->value(QStringLiteral("TARIH")).isNull());
        // Each further commit refuses again and adds one more message until the text reads as a
        // date.
        QVERIFY(!m_form->commitEdits());
        QCOMPARE(rec.texts().size(), 2);
        QTest::keyClicks(tarih, QStringLiteral("5.1.2026"));
        QVERIFY(m_form->commitEdits());
        QCOMPARE(m_ds->value(QStringLiteral("TARIH")).toDateTime().date(), QDate(2026, 1, 5));
    }
};

TARVO_TEST_MAIN(FieldFormTest)
#include "test_fieldform.moc"
