/*
 * Tests the three dialogs that add or change a row under a customs operation or one of its items:
 * a guarantee, a summary declaration and an opening. Before each test, init builds a fresh
 * temporary database with two operations and makes the second operation and its second item
 * current, so a row stored under the first ones would show. A test opens a dialog through its
 * opener while a ModalDriver runs a lambda that acts as the user on the shown dialog. After the
 * opener returns, the test checks recorded messages, focus, the dataset state and the stored rows.
 * tur and kayitlar map the names "teminat", "ozet" and "acma" to the table, parent key, opener and
 * dataset.
 */
#include "support/IslemKayitlari.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include "lookup/formSecim.h"
#include "operations/formAntAcma.h"
#include "operations/formAntOzetBeyan.h"
#include "operations/formAntTeminat.h"
#include "platform/db/Dataset.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/FieldForm.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>

using testing::sayi;

namespace {

// One of the three dialogs: its table, parent key and opener.
struct Tur {
    // Table the dialog stores into, checked by counting its rows after the dialog closes.
    QString tablo;
    // Parent key column in that table, compared against the current operation or item id.
    QString ustAnahtar;
    // Opener called with a parent widget, the data module and whether a new row is wanted.
    void (*ac)(QWidget*, TDM1&, bool);
};

// Any name other than "teminat" or "ozet" gives the opening. The guarantee hangs on the operation
// by ANTBEYANNAMEID; the other two hang on the item by ANTHAREKETID.
Tur tur(const QString& ad) {
    if (ad == u"teminat")
        return {QStringLiteral("ANT_TEMINAT"), QStringLiteral("ANTBEYANNAMEID"), AntTeminatDuzenle};
    if (ad == u"ozet")
        return {QStringLiteral("ANT_OZETBEYAN"), QStringLiteral("ANTHAREKETID"), AntOzetBeyanDuzenle};
    return {QStringLiteral("ANT_ACMA"), QStringLiteral("ANTHAREKETID"), AntAcmaDuzenle};
}

// Returns the opener's dataset for the name, with the same fallback to the opening.
db::Dataset& kayitlar(TDM1& dm, const QString& ad) {
    if (ad == u"teminat") return dm.AQANT_Teminat;
    if (ad == u"ozet") return dm.AQANT_OzetBeyan;
    return dm.AQANT_Acma;
}

// A stored value as the test writes it: empty for NULL, dates as yyyy-MM-dd.
QString metin(const QString& kolon, const QVariant& v) {
    if (v.isNull()) return {};
    // Date columns are found by their TARIHI suffix and the time part is dropped; a stored
    // 2025-01-05 midnight becomes "2025-01-05".
    if (kolon.endsWith(QLatin1String("TARIHI"))) return v.toDateTime().date().toString(Qt::ISODate);
    return v.toString();
}

// An opening whose check before the store answers as told and counts its calls.
class SinananAcma : public TfrmAntAcma {
public:
    // Built directly so that the overriding check is the one the dialog calls.
    SinananAcma(TDM1& dm, bool cevap) : TfrmAntAcma(nullptr, dm, true), m_cevap(cevap) {}
    // Counts calls so a test can show that the check did not run while a required field was still
    // empty.
    int cagri = 0;

protected:
    // Replaces the real check with a fixed answer; true lets the store go on and false refuses it.
    bool kaydetmedenOnce() override {
        ++cagri;
        return m_cevap;
    }

private:
    bool m_cevap;
};

} // namespace

class AntAltKayitTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TempDb> m_tmp;
    // Opened from the temporary database; cleanup resets it before that database.
    std::unique_ptr<TDM1> m_dm;
    int m_islem = 0; // the current operation, the second of two
    int m_kalem = 0; // the current item, the second of its operation

    // Opens a dialog of the kind as its opener does; surucu acts as the user.
    void duzenle(const QString& ad, bool yeni, const std::function<void(TfrmAntAltKayit&)>& surucu) {
        // Queues the handler for the next TfrmAntAltKayit shown modally, because the opener blocks
        // until its dialog closes.
        testing::ModalDriver modal;
        modal.then<TfrmAntAltKayit>(surucu);
        tur(ad).ac(nullptr, *m_dm, yeni);
        // No modal dialog outside the queue may have appeared.
        QCOMPARE(modal.unexpected(), 0);
        // The queued handler must have been used; a dialog that never opened fails here.
        QCOMPARE(modal.pending(), 0);
    }

    static void ekranGoruntusu(QWidget& w, const QString& ad) {
        // Screenshots are taken only when this variable names a folder; otherwise nothing happens.
        const QString klasor = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
        if (klasor.isEmpty()) return;
        // Lets pending layout and paint events run before the widget is grabbed.
        QApplication::processEvents();
        QVERIFY(w.grab().save(klasor + u'/' + ad));
    }

    // The entry item the openings name: 10 KGM of item 1 of the first operation.
    void acilacakKalem() {
        // Changes every item of the first operation, which has only its one item from init. The
        // over-opening question texts quote the 10 KGM set here.
        m_dm->TarvoDB.execute(
            QStringLiteral("UPDATE ANT_HAREKET SET MIKTAR31 = 10, OLCUBIRIMI31 = 'KGM' "
                           "WHERE ANTBEYANNAMEID = (SELECT ANTBEYANNAMEID FROM ANT_BEYANNAME "
                           "WHERE TESCILNO = '25330100IM000001')"));
    }

private slots:
    void init() {
        // Each test gets its own empty database, so rows from one test never reach another.
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        // The global DM1 points at this module for code that reads it; cleanup sets it back to
        // null.
        DM1 = m_dm.get();
        // the openers' current rows are not the first ones
        const int ilk = testing::islemEkle(*m_dm, 0, QStringLiteral("25330100IM000001"));
        testing::kalemEkle(*m_dm, ilk, 1, QStringLiteral("8471.30"));
        // The second operation becomes the current parent for guarantees.
        m_islem = testing::islemEkle(*m_dm, 1, QStringLiteral("25330100IM000002"));
        testing::kalemEkle(*m_dm, m_islem, 1, QStringLiteral("8471.30"));
        // The second item of that operation becomes the current parent for summary declarations
        // and openings.
        m_kalem = testing::kalemEkle(*m_dm, m_islem, 2, QStringLiteral("8471.41"));
        // Moves the openers' datasets onto the second operation and item.
        testing::islemiAc(*m_dm, m_islem);
        testing::kalemeGit(*m_dm, m_kalem);
        // Only the two item-level datasets are bound to the current item here and opened.
        for (db::Dataset* ds : {&m_dm->AQANT_OzetBeyan, &m_dm->AQANT_Acma}) {
            ds->setParam(QStringLiteral("ANTHAREKETID"), m_kalem);
            ds->open();
        }
    }
    void cleanup() {
        // layout fixes the clock; resetting it keeps later tests on real time.
        sys::Clock::reset();
        DM1 = nullptr;
        // The data module is dropped before the temporary database it was opened from.
        m_dm.reset();
        m_tmp.reset();
    }

    // The required fields in their order, each with its message and the focus put on it;
    // a row that passes is stored at once under the opener's current row and the dialog ends.
    void requiredFieldsInTheirOrder_data() {
        QTest::addColumn<QString>("ad");
        // A value may itself hold '=', since only the first one splits the field name from the
        // text.
        QTest::addColumn<QStringList>("yazilanlar"); // FIELD=text, typed in this order
        QTest::addColumn<QString>("mesaj");          // empty: stored
        QTest::addColumn<QString>("odak");
        QTest::addColumn<QStringList>("saklanan"); // COLUMN=value; an empty value is NULL
        // Guarantee type message, expected both for a missing type and for one made only of
        // spaces.
        const QString turYok = QStringLiteral("HATA: Teminat Türü seçilmemiş. Kayıt yapılamaz.");
        const QString noYok = QStringLiteral("HATA: Beyanname No alanı boş olamaz!");
        const QString miktarYok = QStringLiteral("HATA: Açma Miktarı alanı boş olamaz!");
        // An amount alone fails on the type, and the focus goes to the type field.
        QTest::newRow("guarantee: amount without type") << "teminat" << QStringList{"TEMINATTUTARI=150,75"}
                                                        << turYok << "TEMINATTURUKODU" << QStringList{};
        // Spaces typed into the type count as no type.
        QTest::newRow("guarantee: blank type")
            << "teminat" << QStringList{"TEMINATTURUKODU=  ", "TEMINATTUTARI=150"} << turYok
            << "TEMINATTURUKODU" << QStringList{};
        // The type is stored exactly as typed, in lower case; an amount left empty is stored as
        // NULL.
        QTest::newRow("guarantee: type as typed, no amount")
            << "teminat" << QStringList{"TEMINATTURUKODU=nk"} << ""
            << "" << QStringList{"TEMINATTURUKODU=nk", "TEMINATTUTARI="};
        // The decimal comma is read as a number: "1250,50" is stored as 1250.5.
        QTest::newRow("guarantee: type and amount")
            << "teminat" << QStringList{"TEMINATTURUKODU=BM", "TEMINATTUTARI=1250,50"} << ""
            << "" << QStringList{"TEMINATTURUKODU=BM", "TEMINATTUTARI=1250.5"};
        // A date alone fails on the number, so the number is the required field.
        QTest::newRow("summary declaration: date without number")
            << "ozet" << QStringList{"OZETBEYANTARIHI=05.01.2025"} << "HATA: Özet Beyan No alanı boş olamaz!"
            << "OZETBEYANNO" << QStringList{};
        // The number is stored in upper case and the empty date as NULL.
        QTest::newRow("summary declaration: number without date")
            << "ozet" << QStringList{"OZETBEYANNO=25330100ab000001"} << ""
            << "" << QStringList{"OZETBEYANNO=25330100AB000001", "OZETBEYANTARIHI="};
        // "5.1.2025" is read day first and stored as 2025-01-05.
        QTest::newRow("summary declaration: number and date")
            << "ozet" << QStringList{"OZETBEYANNO=X1", "OZETBEYANTARIHI=5.1.2025"} << ""
            << "" << QStringList{"OZETBEYANNO=X1", "OZETBEYANTARIHI=2025-01-05"};
        // With nothing typed, the number message comes first.
        QTest::newRow("opening: nothing")
            << "acma" << QStringList{} << noYok << "ACILACAKBEYANNAMENUMARASI" << QStringList{};
        QTest::newRow("opening: quantity without number") << "acma" << QStringList{"ACMAMIKTARI=5"} << noYok
                                                          << "ACILACAKBEYANNAMENUMARASI" << QStringList{};
        // With the number and item given, the quantity is checked next, which shows the number
        // comes before the quantity.
        QTest::newRow("opening: number without quantity")
            << "acma" << QStringList{"ACILACAKBEYANNAMENUMARASI=24330100AN000001", "ACILACAKKALEMSIRANO=3"}
            << miktarYok << "ACMAMIKTARI" << QStringList{};
        // The description is upper-cased by Turkish rules ("kısmi açma" becomes "KISMİ AÇMA"), and
        // ACILANGTIP, never typed, stays NULL.
        QTest::newRow("opening: every field")
            << "acma"
            << QStringList{"ACILACAKBEYANNAMENUMARASI=24330100an000001", "ACILACAKBEYANNAMETARIHI=03.10.2024",
                           "ACILACAKKALEMSIRANO=3", "ACMAMIKTARI=12,5", "BILGININTANIMI=kısmi açma"}
            << ""
            << ""
            << QStringList{"ACILACAKBEYANNAMENUMARASI=24330100AN000001",
                           "ACILACAKBEYANNAMETARIHI=2024-10-03",
                           "ACILACAKKALEMSIRANO=3",
                           "ACMAMIKTARI=12.5",
                           "BILGININTANIMI=KISMİ AÇMA",
                           "ACILANGTIP="};
    }
    void requiredFieldsInTheirOrder() {
        QFETCH(QString, ad);
        QFETCH(QStringList, yazilanlar);
        QFETCH(QString, mesaj);
        QFETCH(QString, odak);
        QFETCH(QStringList, saklanan);
        const Tur t = tur(ad);
        testing::MessageRecorder mesajlar;
        // A new row is asked for, so the dialog must start in Insert.
        duzenle(ad, true, [&](TfrmAntAltKayit& frm) {
            QCOMPARE(frm.kayitlar().state(), db::Dataset::State::Insert);
            for (const QString& y : std::as_const(yazilanlar)) {
                // The text before '=' names the field; its edit must exist, and its name is
                // printed if it does not.
                const QString alan = y.section(u'=', 0, 0);
                ui::DbEdit* e = frm.alanlar->edit(alan);
                QVERIFY2(e, qPrintable(alan));
                // Focus first, so that the typed keys reach this edit.
                e->setFocus();
                testing::keyType(e, y.section(u'=', 1));
            }
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            if (mesaj.isEmpty()) {
                QVERIFY(mesajlar.texts().isEmpty());
                // A passing row closes the dialog as accepted without any message.
                QVERIFY(!frm.isVisible());
                QCOMPARE(frm.result(), int(QDialog::Accepted));
            } else {
                // Exactly one message, the one for the first missing field.
                QCOMPARE(mesajlar.texts(), QStringList{mesaj});
                QVERIFY(frm.isVisible());
                // The focus is put on the control of the field that failed.
                QCOMPARE(QApplication::focusWidget(), frm.alanlar->control(odak));
                // The row stays in Insert, so the user can complete it and save again.
                QCOMPARE(frm.kayitlar().state(), db::Dataset::State::Insert);
            }
        });
        // Counted after the opener has returned; a row that failed while the dialog was still open
        // left nothing stored.
        QCOMPARE(sayi(*m_dm, t.tablo), mesaj.isEmpty() ? 1 : 0);
        // Whichever way the dialog ended, the opener's dataset is back in Browse.
        QCOMPARE(kayitlar(*m_dm, ad).state(), db::Dataset::State::Browse);
        if (!mesaj.isEmpty()) return;
        // At most one row can exist in the table, so the first row is the stored one.
        QSqlQuery q = m_dm->TarvoDB.run(QStringLiteral("SELECT * FROM ") + t.tablo, {});
        QVERIFY(q.next());
        // A guarantee must carry the second operation's id; the other two must carry the second
        // item's id.
        QCOMPARE(q.value(t.ustAnahtar).toInt(), t.ustAnahtar == u"ANTBEYANNAMEID" ? m_islem : m_kalem);
        for (const QString& s : std::as_const(saklanan)) {
            const QString kolon = s.section(u'=', 0, 0);
            // Stored values are compared through metin, so NULL matches an empty expectation.
            QCOMPARE(metin(kolon, q.value(kolon)), s.section(u'=', 1));
        }
        QCOMPARE(kayitlar(*m_dm, ad).recordCount(), 1); // the opener's grid shows it
    }

    // Every dialog is crossed with every way of closing it, nine rows in all.
    void closingRightAfterOpeningLeavesNoRow_data() {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("nasil");
        for (const char* ad : {"teminat", "ozet", "acma"})
            for (const char* nasil : {"Kapat", "Escape", "frame"})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(ad), QLatin1String(nasil))))
                    << ad << nasil;
    }
    void closingRightAfterOpeningLeavesNoRow() {
        QFETCH(QString, ad);
        QFETCH(QString, nasil);
        testing::MessageRecorder mesajlar;
        duzenle(ad, true, [&](TfrmAntAltKayit& frm) {
            // Closes by the Kapat button, by Escape on the focused widget, or by close() as the
            // window frame does.
            if (nasil == u"Kapat")
                QTest::mouseClick(frm.btnKapat, Qt::LeftButton);
            else if (nasil == u"Escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                frm.close();
            QVERIFY(!frm.isVisible());
        });
        QVERIFY(mesajlar.texts().isEmpty());
        // The insert started when the dialog opened is dropped and nothing is stored.
        QCOMPARE(sayi(*m_dm, tur(ad).tablo), 0);
        QCOMPARE(kayitlar(*m_dm, ad).state(), db::Dataset::State::Browse);
        // The opener's grid shows no leftover unsaved row.
        QCOMPARE(kayitlar(*m_dm, ad).recordCount(), 0);
    }

    // "Güncelle": the current row in place; Enter saves it, a close drops the edit.
    void anExistingRowIsChangedInPlace() {
        // Two guarantees exist, and the second is made current, so the dialog must edit that row
        // and not the first one.
        testing::teminatEkle(*m_dm, m_islem, QStringLiteral("NK"), 100);
        const int ikinci = testing::teminatEkle(*m_dm, m_islem, QStringLiteral("BM"), 200);
        m_dm->AQANT_Teminat.refresh();
        QVERIFY(m_dm->AQANT_Teminat.locate(QStringLiteral("ANTTEMINATID"), ikinci));
        // The first pass leaves with Escape and must keep 200; the second pass saves with Return
        // and stores 275.25.
        for (bool kaydet : {false, true}) {
            duzenle(QStringLiteral("teminat"), false, [&](TfrmAntAltKayit& frm) {
                QCOMPARE(frm.kayitlar().state(), db::Dataset::State::Edit);
                // The stored code is shown with its name from the guarantee types beside it.
                QCOMPARE(frm.alanlar->text(QStringLiteral("TEMINATTURUKODU")), QStringLiteral("BM"));
                QCOMPARE(frm.alanlar->companion(QStringLiteral("TEMINATTURUKODU"))->text(),
                         QStringLiteral("Banka teminat mektubu"));
                ui::DbEdit* tutar = frm.alanlar->edit(QStringLiteral("TEMINATTUTARI"));
                // The amount is shown with two decimals and a comma.
                QCOMPARE(tutar->text(), QStringLiteral("200,00"));
                tutar->setFocus();
                // Selecting all first makes the typed text replace the old amount instead of
                // adding to it.
                tutar->selectAll();
                QTest::keyClicks(tutar, QStringLiteral("275,25"));
                // Return saves because Kaydet is the default button; Escape closes and drops the
                // edit.
                QTest::keyClick(tutar, kaydet ? Qt::Key_Return : Qt::Key_Escape);
                QVERIFY(!frm.isVisible());
            });
            const QVariant t = testing::scalar(
                m_dm->TarvoDB,
                QStringLiteral("SELECT TEMINATTUTARI FROM ANT_TEMINAT WHERE ANTTEMINATID = :T"), {ikinci});
            QCOMPARE(t.toDouble(), kaydet ? 275.25 : 200.0);
        }
        // Editing never adds a row; there are still only the two guarantees.
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_TEMINAT")), 2);
        // After the loop, the opener's dataset shows the value that was saved.
        QCOMPARE(m_dm->AQANT_Teminat.value(QStringLiteral("TEMINATTUTARI")).toDouble(), 275.25);
    }

    // The "<" beside the guarantee type: the request, and the chosen code with its name.
    void guaranteeTypeLookup() {
        testing::ModalDriver modal;
        // The lookup opens a second modal from within the first, so its handler is queued before
        // the "<" button is clicked.
        modal.then<TfrmAntTeminat>([&](TfrmAntTeminat& frm) {
            ui::DbEdit* kod = frm.alanlar->edit(QStringLiteral("TEMINATTURUKODU"));
            // The typed "B" is handed to the lookup as its starting value.
            QTest::keyClicks(kod, QStringLiteral("B"));
            modal.then<TfrmSecim>([&](TfrmSecim& secim) {
                // Settings the lookup request leaves on the data module: table, listed columns,
                // returned column, start value, a flag and a type number.
                QCOMPARE(m_dm->SecimTablo, QStringLiteral("TEMINATTURLERI"));
                QCOMPARE(m_dm->SecimListelenecek, QStringLiteral("KODU,ADI"));
                QCOMPARE(m_dm->SecimDonecekAlan, QStringLiteral("KODU"));
                QCOMPARE(m_dm->SecimSonucu, QStringLiteral("B"));
                QVERIFY(!m_dm->SecimTrkli);
                QCOMPARE(m_dm->SecimAdresTuru, 9);
                // Moves the lookup's query to BM, so OK returns that code.
                QVERIFY(m_dm->QryGenel.locate(QStringLiteral("KODU"), QStringLiteral("BM")));
                QTest::mouseClick(secim.btnTamam, Qt::LeftButton);
            });
            QTest::mouseClick(frm.alanlar->lookupButton(QStringLiteral("TEMINATTURUKODU")), Qt::LeftButton);
            QCOMPARE(kod->text(), QStringLiteral("BM"));
            QCOMPARE(frm.alanlar->companion(QStringLiteral("TEMINATTURUKODU"))->text(),
                     QStringLiteral("Banka teminat mektubu"));
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
        });
        // The opener is called directly, as duzenle does, but with both handlers queued.
        AntTeminatDuzenle(nullptr, *m_dm, true);
        // Both dialogs were shown, in this order, identified by their titles.
        QCOMPARE(modal.opened(), (QStringList{QStringLiteral("Teminat Giriş & Güncelleme"),
                                              QStringLiteral("Teminat Türü Seçimi")}));
        // The code chosen in the lookup is the one stored.
        QCOMPARE(testing::scalar(m_dm->TarvoDB, QStringLiteral("SELECT TEMINATTURUKODU FROM ANT_TEMINAT"))
                     .toString(),
                 QStringLiteral("BM"));
    }

    // The opening's check before the store runs only once the required fields are given, and
    // a refusal stores nothing and keeps the dialog.
    void openingIsCheckedJustBeforeItsStore_data() {
        QTest::addColumn<bool>("cevap");
        QTest::newRow("goes on") << true;
        QTest::newRow("refused") << false;
    }
    void openingIsCheckedJustBeforeItsStore() {
        QFETCH(bool, cevap);
        testing::MessageRecorder mesajlar;
        // Built here and shown with AltKayitAc, so the refusal comes from SinananAcma.
        SinananAcma frm(*m_dm, cevap);
        testing::ModalDriver modal;
        // The handler works on frm from the enclosing scope, not on its own parameter.
        modal.then<TfrmAntAcma>([&](TfrmAntAcma&) {
            ui::DbEdit* no = frm.alanlar->edit(QStringLiteral("ACILACAKBEYANNAMENUMARASI"));
            QTest::keyClicks(no, QStringLiteral("24330100AN000001"));
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            // With the quantity missing, the required-field message stops the save before the
            // check.
            QCOMPARE(frm.cagri, 0); // the quantity is missing
            QTest::keyClicks(frm.alanlar->edit(QStringLiteral("ACMAMIKTARI")), QStringLiteral("4"));
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            // Once every required field is given, the check runs exactly once.
            QCOMPARE(frm.cagri, 1);
            // A true answer stores and hides the dialog; false keeps it open.
            QCOMPARE(frm.isVisible(), !cevap);
        });
        AltKayitAc(frm);
        // The only message is the earlier quantity message; a refusal shows none of its own.
        QCOMPARE(mesajlar.texts(), QStringList{QStringLiteral("HATA: Açma Miktarı alanı boş olamaz!")});
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_ACMA")), cevap ? 1 : 0);
    }

    // An opening that takes more than remains of its entry item is asked about first (10 came
    // in, 6 are opened by an earlier exit): OK stores it, Cancel keeps the dialog with the focus
    // on the quantity. Enough remaining, or an item the register does not hold, is stored
    // without a question.
    void overOpeningIsAsked_data() {
        // Remaining is 10 KGM in, minus 6 opened by acmaEkle, which leaves 4.
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("miktar");
        QTest::addColumn<QStringList>("sorular");
        QTest::addColumn<bool>("cevap");
        // Amounts in the question are shown with two decimals and a comma, with the unit from the
        // entry item.
        const QString soru = QStringLiteral(
            "25330100IM000001 beyannamesinin 1. kaleminde kalan miktar 4,00 KGM; açma miktarı 4,01 KGM. "
            "Açma, kalan miktarı aşıyor. Yine de kaydedilsin mi?");
        // 4,01 is more than the 4 left, so the question is asked; OK stores the row.
        QTest::newRow("over, OK") << "25330100IM000001"
                                  << "4,01" << QStringList{soru} << true;
        // Cancel on the same question stores nothing.
        QTest::newRow("over, Cancel") << "25330100IM000001"
                                      << "4,01" << QStringList{soru} << false;
        // Exactly the remaining 4 is allowed, so no question.
        QTest::newRow("what remains") << "25330100IM000001"
                                      << "4" << QStringList{} << true;
        // A declaration the register does not hold is never weighed, so even 500 is stored without
        // a question.
        QTest::newRow("unknown declaration") << "22330100IM000009"
                                             << "500" << QStringList{} << true;
    }
    void overOpeningIsAsked() {
        QFETCH(QString, no);
        QFETCH(QString, miktar);
        QFETCH(QStringList, sorular);
        QFETCH(bool, cevap);
        acilacakKalem();
        // The earlier exit that uses 6 of the entry item; it is also the one ANT_ACMA row before
        // the dialog.
        testing::acmaEkle(*m_dm, m_kalem, QStringLiteral("25330100IM000001"), 6);
        testing::MessageRecorder mesajlar;
        // Sets the reply given to the question, OK for true and Cancel for false.
        mesajlar.answer(cevap);
        duzenle(QStringLiteral("acma"), true, [&](TfrmAntAltKayit& frm) {
            QTest::keyClicks(frm.alanlar->edit(QStringLiteral("ACILACAKBEYANNAMENUMARASI")), no);
            QTest::keyClicks(frm.alanlar->edit(QStringLiteral("ACILACAKKALEMSIRANO")), QStringLiteral("1"));
            QTest::keyClicks(frm.alanlar->edit(QStringLiteral("ACMAMIKTARI")), miktar);
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            QCOMPARE(mesajlar.texts(), sorular);
            QCOMPARE(frm.isVisible(), !cevap);
            if (cevap) return;
            // After Cancel the focus goes to the quantity and the row stays in Insert.
            QCOMPARE(QApplication::focusWidget(), frm.alanlar->control(QStringLiteral("ACMAMIKTARI")));
            QCOMPARE(frm.kayitlar().state(), db::Dataset::State::Insert);
            // Closes the kept dialog so the opener returns.
            QTest::mouseClick(frm.btnKapat, Qt::LeftButton);
        });
        // The earlier row, plus one when the opening was stored.
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_ACMA")), cevap ? 2 : 1);
    }

    // Changing a stored opening weighs it against what the other openings leave.
    void anEditedOpeningDoesNotCountItself() {
        acilacakKalem();
        // The only opening, 6 of the entry item's 10; it is made current below so the dialog edits
        // it.
        const int acma = testing::acmaEkle(*m_dm, m_kalem, QStringLiteral("25330100IM000001"), 6);
        m_dm->AQANT_Acma.refresh();
        QVERIFY(m_dm->AQANT_Acma.locate(QStringLiteral("ANTACMAID"), acma));
        testing::MessageRecorder mesajlar;
        mesajlar.answer(false);
        // Other openings leave the full 10, so 10 passes without a question and 10,5 asks. If the
        // row counted itself, 4 would remain and 10 would ask too.
        for (const char* yeni : {"10", "10,5"}) {
            duzenle(QStringLiteral("acma"), false, [&](TfrmAntAltKayit& frm) {
                ui::DbEdit* e = frm.alanlar->edit(QStringLiteral("ACMAMIKTARI"));
                e->setFocus();
                e->selectAll();
                QTest::keyClicks(e, QLatin1String(yeni));
                QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
                // The question is answered with Cancel, so the dialog stays open; Kapat drops that
                // edit.
                if (frm.isVisible()) QTest::mouseClick(frm.btnKapat, Qt::LeftButton);
            });
        }
        // Only the 10,5 attempt asks, and the remaining amount it states is 10,00.
        QCOMPARE(mesajlar.texts(),
                 QStringList{QStringLiteral("25330100IM000001 beyannamesinin 1. kaleminde kalan miktar 10,00 "
                                            "KGM; açma miktarı 10,50 KGM. Açma, kalan miktarı aşıyor. Yine "
                                            "de kaydedilsin mi?")});
        // The first edit was saved and the refused one was not.
        QCOMPARE(
            testing::scalar(m_dm->TarvoDB, QStringLiteral("SELECT ACMAMIKTARI FROM ANT_ACMA")).toDouble(),
            10.0);
    }

    // A store the database refuses is shown; the dialog stays with the row unsaved.
    void aRefusedStoreKeepsTheDialog() {
        // This SQLite trigger makes every insert into ANT_OZETBEYAN fail with its own text.
        m_dm->TarvoDB.execute(QStringLiteral("CREATE TRIGGER ozet_kilit BEFORE INSERT ON ANT_OZETBEYAN "
                                             "BEGIN SELECT RAISE(ABORT, 'ozet kilitli'); END"));
        testing::MessageRecorder mesajlar;
        duzenle(QStringLiteral("ozet"), true, [&](TfrmAntAltKayit& frm) {
            QTest::keyClicks(frm.alanlar->edit(QStringLiteral("OZETBEYANNO")), QStringLiteral("X1"));
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            // The database's message is shown once and holds the trigger's text.
            QCOMPARE(mesajlar.texts().size(), 1);
            QVERIFY2(mesajlar.texts().first().contains(QStringLiteral("ozet kilitli")),
                     qPrintable(mesajlar.texts().first()));
            QVERIFY(frm.isVisible());
            QCOMPARE(frm.kayitlar().state(), db::Dataset::State::Insert);
            // The typed number is kept, so the user can retry or close.
            QCOMPARE(frm.alanlar->text(QStringLiteral("OZETBEYANNO")), QStringLiteral("X1"));
        });
        // The failed insert stored nothing, and the dataset is in Browse after the dialog closes.
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_OZETBEYAN")), 0);
        QCOMPARE(m_dm->AQANT_OzetBeyan.state(), db::Dataset::State::Browse);
    }

    // A row is never added below a parent that is not stored yet.
    void noRowBelowAnUnsavedParent() {
        // Leaves the operation dataset on a new, unsaved row, so the guarantee would have no
        // stored parent.
        m_dm->AQANT_Beyanname.cancel();
        m_dm->AQANT_Beyanname.append();
        testing::MessageRecorder mesajlar;
        testing::ModalDriver modal;
        // The opener must refuse before showing any dialog; it shows a single error message
        // instead.
        AntTeminatDuzenle(nullptr, *m_dm, true);
        QCOMPARE(modal.opened(), QStringList{});
        QCOMPARE(mesajlar.texts().size(), 1);
        QVERIFY(mesajlar.texts().first().startsWith(QStringLiteral("HATA: ")));
        // The guarantee dataset is left untouched, in Browse.
        QCOMPARE(m_dm->AQANT_Teminat.state(), db::Dataset::State::Browse);
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_TEMINAT")), 0);
    }

    // Captions, the fields in their Tab order, the opening's date button, a fixed size.
    void layout_data() {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<QString>("grup");
        QTest::addColumn<QStringList>("etiketler");
        QTest::newRow("guarantee") << "teminat"
                                   << "Teminat Giriş & Güncelleme"
                                   << " Teminat Bilgileri " << QStringList{"Teminat Türü", "Tutar"};
        QTest::newRow("summary declaration")
            << "ozet"
            << "Özet Beyan Giriş & Güncelleme"
            << " Özet Beyan Bilgileri " << QStringList{"Özet Beyan No", "Özet Beyan Tarihi"};
        QTest::newRow("opening") << "acma"
                                 << "TCGB Açma Giriş & Güncelleme"
                                 << " Açma Bilgileri "
                                 << QStringList{"Açılan Beyanname Tescil No",
                                                "Açılan Beyanname Tescil Tarihi", "Açılan Kalem Sıra No",
                                                "Açma Miktarı", "Açıklama (Bilginin Tanımı)"};
    }
    void layout() {
        QFETCH(QString, ad);
        QFETCH(QString, baslik);
        QFETCH(QString, grup);
        QFETCH(QStringList, etiketler);
        // A fixed clock makes the today button's date known: 14.03.2025.
        sys::Clock::setFixed(QDateTime(QDate(2025, 3, 14), QTime(10, 0)));
        duzenle(ad, true, [&](TfrmAntAltKayit& frm) {
            QCOMPARE(frm.windowTitle(), baslik);
            QCOMPARE(frm.grpBilgiler->title(), grup);
            // Equal minimum and maximum sizes mean the dialog cannot be resized.
            QCOMPARE(frm.minimumSize(), frm.maximumSize());
            // As the default button, Kaydet receives Enter.
            QVERIFY(frm.btnKaydet->isDefault());
            QStringList gorulen;
            // The first field in fieldNames has the focus when the dialog opens.
            QWidget* w = frm.alanlar->control(frm.alanlar->fieldNames().first());
            QCOMPARE(QApplication::focusWidget(), w);
            // Tab moves from field to field in fieldNames order; each field's label is collected
            // along the way.
            for (const QString& alan : frm.alanlar->fieldNames()) {
                gorulen << frm.alanlar->label(alan)->text();
                QCOMPARE(QApplication::focusWidget(), frm.alanlar->control(alan));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QCOMPARE(gorulen, etiketler);
            // One Tab past the last field lands on Kaydet.
            QCOMPARE(QApplication::focusWidget(), frm.btnKaydet);
            if (ad == u"acma") {
                const QString tarih = QStringLiteral("ACILACAKBEYANNAMETARIHI");
                QCOMPARE(frm.alanlar->todayButton(tarih)->toolTip(),
                         QStringLiteral("Günün tarihini aktar (Ctrl+G)"));
                QTest::mouseClick(frm.alanlar->todayButton(tarih), Qt::LeftButton);
                // The button writes today's date in dd.MM.yyyy form.
                QCOMPARE(frm.alanlar->text(tarih), QStringLiteral("14.03.2025"));
            }
        });
    }

    // The three dialogs for the README.
    void screenshots() {
        // Skipped unless a folder is given, since the test only produces images.
        if (qEnvironmentVariableIsEmpty("TARVO_SCREENSHOT_DIR")) QSKIP("TARVO_SCREENSHOT_DIR not set");
        // One row of each kind, filled with readable sample values.
        testing::teminatEkle(*m_dm, m_islem, QStringLiteral("BM"), 125000);
        testing::ozetBeyanEkle(*m_dm, m_kalem, QStringLiteral("25330100EI000123"));
        m_dm->TarvoDB.execute(
            QStringLiteral("UPDATE ANT_OZETBEYAN SET OZETBEYANTARIHI = '2025-01-03T00:00:00'"));
        testing::acmaEkle(*m_dm, m_kalem, QStringLiteral("24330100AN000417"), 150);
        m_dm->TarvoDB.execute(
            QStringLiteral("UPDATE ANT_ACMA SET ACILACAKBEYANNAMETARIHI = '2024-10-03T00:00:00', "
                           "BILGININTANIMI = 'KISMİ AÇMA'"));
        for (const char* ad : {"teminat", "ozet", "acma"}) {
            // Refreshed so the opener's dataset holds the inserted row, which the dialog then
            // opens for editing.
            kayitlar(*m_dm, QLatin1String(ad)).refresh();
            duzenle(QLatin1String(ad), false, [&](TfrmAntAltKayit& frm) {
                // The summary declaration's file is named ozet-beyan.png; the others use their own
                // name.
                ekranGoruntusu(frm, ad == QLatin1String("ozet")
                                        ? QStringLiteral("ozet-beyan.png")
                                        : QStringLiteral("%1.png").arg(QLatin1String(ad)));
            });
        }
    }
};

TARVO_TEST_MAIN(AntAltKayitTest)
#include "test_antaltkayit.moc"
