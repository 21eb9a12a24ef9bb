/*
 * Drives the item editor TfrmAntHareket the way a user would, on a temporary database built fresh
 * for each test. Each test seeds an operation with its items, summary declarations and openings
 * through the testing helpers, opens the operation, then calls AntHareketDuzenle under a
 * ModalDriver whose queued handlers act inside each modal window as it opens, nested lookup,
 * summary and opening editors included. Keys, clicks, pastes and input-method events go to the
 * real widgets, and MessageRecorder captures the message boxes and supplies their answers.
 * Afterwards the stored rows are read back with SQL and the datasets' states are checked.
 */
#include "support/IslemKayitlari.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include "lookup/formSecim.h"
#include "operations/formAntAcma.h"
#include "operations/formAntHareket.h"
#include "operations/formAntOzetBeyan.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/FieldForm.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QPushButton>

using testing::sayi;

namespace {

const QString kKalem = QStringLiteral("KALEMSIRANO");
const QString kGtip = QStringLiteral("GTIP");

// Finds the bound edit of a field by its name through the form's alanlar collection.
ui::DbEdit* alan(TfrmAntHareket& frm, const char* ad) {
    return frm.alanlar->edit(QString::fromLatin1(ad));
}

// Puts the focus into the field and types as the user does.
void yaz(TfrmAntHareket& frm, const char* ad, const QString& metin) {
    ui::DbEdit* e = alan(frm, ad);
    e->setFocus();
    // Selecting first makes the typed text replace what the field holds; the closing test relies
    // on this when SONRA replaces İLK.
    e->selectAll();
    testing::keyType(e, metin);
}

// A point ten pixels into the first column and half way down the given row, in viewport
// coordinates, for clicking that row of a grid.
QPoint hucreOrtasi(const ui::DbGrid* grid, int row) {
    return QPoint(grid->columnViewportPosition(0) + 10,
                  grid->rowViewportPosition(row) + grid->rowHeight(row) / 2);
}

// Reads one column of a stored item straight from the table, bypassing the datasets; the column
// name is pasted into the SQL, so only fixed names are passed.
QVariant kalemAlani(TDM1& dm, int hareketId, const QString& kolon) {
    return testing::scalar(dm.TarvoDB,
                           QStringLiteral("SELECT %1 FROM ANT_HAREKET WHERE ANTHAREKETID = :H").arg(kolon),
                           {hareketId});
}

int sonKalem(TDM1& dm) {
    // The highest item id, which the tests take as the item just stored.
    return testing::scalar(dm.TarvoDB, QStringLiteral("SELECT MAX(ANTHAREKETID) FROM ANT_HAREKET")).toInt();
}

} // namespace

class AntHareketTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;

    // Opens the item editor as the operation editor does; driver acts as the user.
    void duzenle(bool yeni, const std::function<void(TfrmAntHareket&)>& surucu, testing::ModalDriver& modal) {
        // The handler is queued before the call because AntHareketDuzenle returns only when the
        // editor closes; afterwards no window may have opened without a handler and none may be
        // left waiting.
        modal.then<TfrmAntHareket>(surucu);
        AntHareketDuzenle(nullptr, *m_dm, yeni);
        QCOMPARE(modal.unexpected(), 0);
        QCOMPARE(modal.pending(), 0);
    }
    // For tests that queue no nested windows and need no shared driver.
    void duzenle(bool yeni, const std::function<void(TfrmAntHareket&)>& surucu) {
        testing::ModalDriver modal;
        duzenle(yeni, surucu, modal);
    }

    // Greyed means the group is disabled and the grid's base colour differs from the
    // application's, so both the state and the look are checked.
    static bool soluk(QGroupBox* g, ui::DbGrid* grid) {
        return !g->isEnabled() &&
               grid->palette().color(QPalette::Base) != QApplication::palette().color(QPalette::Base);
    }

    static void ekranGoruntusu(QWidget& w, const char* ad) {
        // Saves a picture only when TARVO_SCREENSHOT_DIR is set; processEvents lets pending paints
        // finish before the grab.
        const QString klasor = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
        if (klasor.isEmpty()) return;
        QApplication::processEvents();
        QVERIFY(w.grab().save(klasor + u'/' + QLatin1String(ad)));
    }

private slots:
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        // DM1 points at this test's module until cleanup clears it, before the module and then the
        // database are destroyed.
        DM1 = m_dm.get();
    }
    void cleanup() {
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
    }

    void tariffCodeTakesItsDottedFormWhenLeft_data() {
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<QString>("gorunen");
        QTest::newRow("ten digits") << "8471300000"
                                    << "8471.30.00.00";
        QTest::newRow("twelve digits") << "847130000011"
                                       << "8471.30.00.00.11";
        QTest::newRow("dotted heading and subheading") << "8471.30"
                                                       << "8471.30";
        QTest::newRow("dots in other places") << "84.7130.0000"
                                              << "8471.30.00.00";
        QTest::newRow("two digits") << "84"
                                    << "";
    }
    void tariffCodeTakesItsDottedFormWhenLeft() {
        QFETCH(QString, yazilan);
        QFETCH(QString, gorunen);
        const int islem = testing::islemEkle(*m_dm, 0, QStringLiteral("25330100IM000001"));
        testing::islemiAc(*m_dm, islem);
        testing::MessageRecorder mesajlar;
        duzenle(true, [&](TfrmAntHareket& frm) {
            yaz(frm, "KALEMSIRANO", QStringLiteral("1"));
            // Tab from the line number must land on the tariff code; once that field is left, its
            // text and the dataset value agree, the value being null when the field is empty.
            QTest::keyClick(alan(frm, "KALEMSIRANO"), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), alan(frm, "GTIP"));
            QTest::keyClicks(alan(frm, "GTIP"), yazilan);
            QTest::keyClick(alan(frm, "GTIP"), Qt::Key_Tab);
            QCOMPARE(alan(frm, "GTIP")->text(), gorunen);
            QCOMPARE(m_dm->AQANT_Hareket.value(kGtip), gorunen.isEmpty() ? QVariant() : QVariant(gorunen));
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            QVERIFY(frm.isVisible());
            // An empty code refuses the save with an error, puts the focus back on the code and
            // keeps the row in insert; otherwise the save confirms, and in both cases the window
            // stays open.
            if (gorunen.isEmpty()) {
                QCOMPARE(mesajlar.texts(), QStringList{QStringLiteral("HATA: GTİP alanı boş olamaz!")});
                QCOMPARE(QApplication::focusWidget(), alan(frm, "GTIP"));
                QCOMPARE(m_dm->AQANT_Hareket.state(), db::Dataset::State::Insert);
            } else {
                QCOMPARE(mesajlar.texts(), QStringList{QStringLiteral("Bilgiler kaydedildi.")});
            }
        });
        // The refused case closes without a later save, so nothing is stored; otherwise the code
        // is stored in the dotted form the field showed.
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_HAREKET")), gorunen.isEmpty() ? 0 : 1);
        if (!gorunen.isEmpty()) QCOMPARE(kalemAlani(*m_dm, sonKalem(*m_dm), kGtip).toString(), gorunen);
    }

    // A paste longer than its field keeps what fits and says so; pasted into the middle, the
    // text around it stays. Typing past the width is simply not taken. One-line fields take
    // no control character, pasted or from an input method; line breaks and tabs become
    // blanks. The item is stored with what the fields show.
    void pastesKeepWhatFitsAndDropControlCharacters() {
        const int islem = testing::islemEkle(*m_dm, 0, QStringLiteral("25330100IM000001"));
        testing::islemiAc(*m_dm, islem);
        testing::MessageRecorder mesajlar;
        QString uzun;
        // The text is cut to exactly 297 characters so that the 210-character field leaves out 297
        // - 210 = 87.
        for (int i = 0; uzun.size() < 297; ++i)
            uzun += QStringLiteral("DİZÜSTÜ BİLGİSAYAR %1, ").arg(i);
        uzun.truncate(297);
        // Mixes NUL, ESC, DEL, the format characters U+202E and U+200B, a tab, a CR LF and U+2028;
        // the container field drops the first five and turns the tab, the CR, the LF and U+2028
        // each into a blank, giving ABCDE F  G HI, 13 characters.
        const QString tuhaf = QStringLiteral("A") + QChar(0) + QStringLiteral("B\x1b" "C\x7f" "D") + QChar(0x202E) +
                              QStringLiteral("E\tF\r\nG") + QChar(0x2028) + QStringLiteral("H") + QChar(0x200B) + u'I';
        // Pastes as a user does, through the clipboard and Ctrl+V in the widget.
        const auto yapistir = [](QWidget* w, const QString& metin) {
            QGuiApplication::clipboard()->setText(metin);
            QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        };
        duzenle(true, [&](TfrmAntHareket& frm) {
            yaz(frm, "KALEMSIRANO", QStringLiteral("1"));
            yaz(frm, "GTIP", QStringLiteral("8471300000"));

            ui::DbEdit* tanim = alan(frm, "TICARITANIMI");
            tanim->setFocus();
            yapistir(tanim, uzun);
            // Only the first 210 characters are taken, in the widget and the dataset alike, with
            // one notice giving the 210 taken and the 87 left out.
            QCOMPARE(tanim->text(), uzun.left(210));
            QCOMPARE(m_dm->AQANT_Hareket.value(QStringLiteral("TICARITANIMI")).toString(), uzun.left(210));
            QCOMPARE(mesajlar.texts(),
                     QStringList{QStringLiteral("BİLGİ: Yapıştırılan metin Ticari Tanımı alanına sığmadı. Alan en "
                                                "fazla 210 karakter alır; metnin ilk 210 karakteri alındı, kalan 87 "
                                                "karakteri alınmadı.")});
            QCOMPARE(QApplication::focusWidget(), tanim);
            // Typing into the full field is refused silently: the text stays and no second message
            // appears.
            testing::keyType(tanim, QStringLiteral("XY"));
            QCOMPARE(tanim->text(), uzun.left(210));
            QCOMPARE(mesajlar.texts().size(), 1);

            ui::DbEdit* marka = alan(frm, "MARKA");
            // MARKA takes 30: with six characters there only 24 of the 40 pasted fit, inserted at
            // the cursor between ABC and DEF, leaving the cursor at 3 + 24 = 27; the other 16 are
            // reported.
            yaz(frm, "MARKA", QStringLiteral("ABCDEF"));
            marka->setCursorPosition(3);
            yapistir(marka, QString(40, u'x'));
            QCOMPARE(marka->text(), QStringLiteral("ABC") + QString(24, u'x') + QStringLiteral("DEF"));
            QCOMPARE(marka->cursorPosition(), 27);
            QCOMPARE(mesajlar.texts().size(), 2);
            QVERIFY2(mesajlar.texts().last().contains(QStringLiteral("Marka alanına sığmadı. Alan en fazla 30 "
                                                                     "karakter alır; metnin ilk 24 karakteri "
                                                                     "alındı, kalan 16 karakteri alınmadı.")),
                     qPrintable(mesajlar.texts().last()));

            ui::DbEdit* konteyner = alan(frm, "KONTEYNERNO");
            konteyner->setFocus();
            yapistir(konteyner, tuhaf);
            QCOMPARE(konteyner->text(), QStringLiteral("ABCDE F  G HI"));
            QCOMPARE(konteyner->cursorPosition(), 13);
            // Text committed by an input method is filtered the same way: U+202D and ESC drop out
            // and only JK is added, without a message.
            QInputMethodEvent giris;
            giris.setCommitString(QStringLiteral("J") + QChar(0x202D) + QChar(0x1b) + u'K');
            QApplication::sendEvent(konteyner, &giris);
            QCOMPARE(konteyner->text(), QStringLiteral("ABCDE F  G HIJK"));
            QCOMPARE(mesajlar.texts().size(), 2); // dropped without a word

            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            QCOMPARE(mesajlar.texts().last(), QStringLiteral("Bilgiler kaydedildi."));
        });
        const int kalem = sonKalem(*m_dm);
        QCOMPARE(kalemAlani(*m_dm, kalem, QStringLiteral("TICARITANIMI")).toString(), uzun.left(210));
        QCOMPARE(kalemAlani(*m_dm, kalem, QStringLiteral("MARKA")).toString(),
                 QStringLiteral("ABC") + QString(24, u'x') + QStringLiteral("DEF"));
        QCOMPARE(kalemAlani(*m_dm, kalem, QStringLiteral("KONTEYNERNO")).toString(), QStringLiteral("ABCDE F  G HIJK"));
    }

    // Both sections greyed or not by the direction; commands only for a stored item of the
    // section's direction; the other kind never listed.
    void sectionsFollowTheDirectionAndTheItemsState_data() {
        QTest::addColumn<int>("yon");
        // yon 0 is an entry and 1 an exit; yeni opens the editor on a new row instead of on the
        // stored item.
        QTest::addColumn<bool>("yeni");
        QTest::newRow("entry, new item") << 0 << true;
        QTest::newRow("entry, stored item") << 0 << false;
        QTest::newRow("exit, new item") << 1 << true;
        QTest::newRow("exit, stored item") << 1 << false;
    }
    void sectionsFollowTheDirectionAndTheItemsState() {
        QFETCH(int, yon);
        QFETCH(bool, yeni);
        const int islem = testing::islemEkle(*m_dm, yon, QStringLiteral("25330100IM000002"));
        const int kalem = testing::kalemEkle(*m_dm, islem, 1, QStringLiteral("8471.30.00.00"));
        // both kinds stored under the item: only the direction's kind may show
        testing::ozetBeyanEkle(*m_dm, kalem, QStringLiteral("25330100EI000001"));
        testing::ozetBeyanEkle(*m_dm, kalem, QStringLiteral("25330100EI000002"));
        testing::acmaEkle(*m_dm, kalem, QStringLiteral("24330100AN000009"), 5);
        testing::islemiAc(*m_dm, islem);
        testing::kalemeGit(*m_dm, kalem);
        duzenle(yeni, [&](TfrmAntHareket& frm) {
            // Entries get summary commands and exits opening commands, each only for a stored
            // item; a new row lists nothing, and the other direction's section is greyed whatever
            // the item's state.
            const bool giris = yon == 0;
            QCOMPARE(m_dm->AQANT_Hareket.state(),
                     yeni ? db::Dataset::State::Insert : db::Dataset::State::Edit);
            QCOMPARE(QApplication::focusWidget(), alan(frm, "KALEMSIRANO"));
            QCOMPARE(alan(frm, "GTIP")->text(), yeni ? QString() : QStringLiteral("8471.30.00.00"));
            for (QPushButton* b : {frm.btnOzetBeyanYeni, frm.btnOzetBeyanGuncelle, frm.btnOzetBeyanSil})
                QCOMPARE(b->isEnabled(), giris && !yeni);
            for (QPushButton* b : {frm.btnAcmaYeni, frm.btnAcmaGuncelle, frm.btnAcmaSil})
                QCOMPARE(b->isEnabled(), !giris && !yeni);
            QCOMPARE(soluk(frm.grpOzetBeyan, frm.grdOzetBeyan), !giris);
            QCOMPARE(soluk(frm.grpAcma, frm.grdAcma), giris);
            QCOMPARE(frm.grdOzetBeyan->model()->rowCount(), giris && !yeni ? 2 : 0);
            QCOMPARE(frm.grdAcma->model()->rowCount(), !giris && !yeni ? 1 : 0);
            if (!giris && !yeni) {
                // The openings grid shows the number in column 0, the centred line-number column
                // 2, and the amount in column 4 with a decimal comma and two places, so 5 shows as
                // 5,00.
                const auto* m = frm.grdAcma->gridModel();
                QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Kalem Sıra No"));
                QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("24330100AN000009"));
                QCOMPARE(m->data(m->index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                         Qt::AlignCenter);
                QCOMPARE(m->data(m->index(0, 4)).toString(), QStringLiteral("5,00"));
            }
        });
        // Closing deactivates both detail datasets and returns the item dataset to browse; an
        // unsaved new row is not stored, so the count stays at the seeded 1.
        QVERIFY(!m_dm->AQANT_OzetBeyan.active());
        QVERIFY(!m_dm->AQANT_Acma.active());
        QCOMPARE(m_dm->AQANT_Hareket.state(), db::Dataset::State::Browse);
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_HAREKET")), 1);
    }

    // The first save of an entry's item opens its summary declarations: a new one is stored
    // under this item and listed; the openings stay greyed.
    void savingANewEntryItemOpensItsSummaryDeclarations() {
        const int islem = testing::islemEkle(*m_dm, 0, QStringLiteral("25330100IM000003"));
        const int baskaKalem = testing::kalemEkle(*m_dm, islem, 1, QStringLiteral("8471.30.00.00"));
        // This declaration belongs to another item of the same operation and must not show in the
        // new item's grid.
        testing::ozetBeyanEkle(*m_dm, baskaKalem, QStringLiteral("ESKI"));
        testing::islemiAc(*m_dm, islem);
        testing::MessageRecorder mesajlar;
        testing::ModalDriver modal;
        int kalem = 0;
        duzenle(
            true,
            [&](TfrmAntHareket& frm) {
                yaz(frm, "KALEMSIRANO", QStringLiteral("2"));
                yaz(frm, "GTIP", QStringLiteral("8703231990"));
                yaz(frm, "TICARITANIMI", QStringLiteral("binek otomobil, çift şanzıman"));
                yaz(frm, "KAPADEDI", QStringLiteral("3"));
                yaz(frm, "BRUTKG", QStringLiteral("4500,5"));
                yaz(frm, "NETKG", QStringLiteral("4200"));
                yaz(frm, "MIKTAR31", QStringLiteral("3"));
                yaz(frm, "ACIKLAMA", QStringLiteral("şasi no ile"));
                // Text is upper-cased by Turkish rules as it is typed: i becomes İ and ş becomes
                // Ş.
                QCOMPARE(alan(frm, "TICARITANIMI")->text(), QStringLiteral("BİNEK OTOMOBİL, ÇİFT ŞANZIMAN"));
                QVERIFY(!frm.btnOzetBeyanYeni->isEnabled());
                // Before the first save the summary commands are off; the save keeps the window
                // open, clears YeniHareket and leaves the stored row in edit, which turns on the
                // summary commands while the openings stay greyed.
                QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
                QCOMPARE(mesajlar.texts(), QStringList{QStringLiteral("Bilgiler kaydedildi.")});
                QVERIFY(frm.isVisible());
                QVERIFY(!frm.YeniHareket);
                QCOMPARE(m_dm->AQANT_Hareket.state(), db::Dataset::State::Edit);
                kalem = sonKalem(*m_dm);
                QVERIFY(kalem != baskaKalem);
                for (QPushButton* b : {frm.btnOzetBeyanYeni, frm.btnOzetBeyanGuncelle, frm.btnOzetBeyanSil})
                    QVERIFY(b->isEnabled());
                for (QPushButton* b : {frm.btnAcmaYeni, frm.btnAcmaGuncelle, frm.btnAcmaSil})
                    QVERIFY(!b->isEnabled());
                QVERIFY(soluk(frm.grpAcma, frm.grdAcma));
                QCOMPARE(frm.grdOzetBeyan->model()->rowCount(), 0); // not the other item's

                // The summary editor's handler is queued on the shared driver before its button is
                // clicked, since that click opens a nested modal; the lower-case number typed
                // there is listed upper-cased.
                modal.then<TfrmAntOzetBeyan>([&](TfrmAntOzetBeyan& ozet) {
                    QTest::keyClicks(ozet.alanlar->edit(QStringLiteral("OZETBEYANNO")),
                                     QStringLiteral("25330100ab000123"));
                    QTest::mouseClick(ozet.btnKaydet, Qt::LeftButton);
                    QVERIFY(!ozet.isVisible());
                });
                QTest::mouseClick(frm.btnOzetBeyanYeni, Qt::LeftButton);
                QCOMPARE(frm.grdOzetBeyan->model()->rowCount(), 1);
                QCOMPARE(
                    frm.grdOzetBeyan->gridModel()->data(frm.grdOzetBeyan->model()->index(0, 0)).toString(),
                    QStringLiteral("25330100AB000123"));
            },
            modal);
        // The new declaration went to this item only, and the other item keeps its own one.
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_OZETBEYAN"), QStringLiteral("ANTHAREKETID = :H"), {kalem}),
                 1);
        QCOMPARE(
            sayi(*m_dm, QStringLiteral("ANT_OZETBEYAN"), QStringLiteral("ANTHAREKETID = :H"), {baskaKalem}),
            1);
        QSqlQuery q = m_dm->TarvoDB.run(
            QStringLiteral(
                "SELECT ANTBEYANNAMEID, KALEMSIRANO, GTIP, TICARITANIMI, KAPADEDI, BRUTKG, NETKG, MIKTAR31, "
                "ACIKLAMA, KAPCINSI FROM ANT_HAREKET WHERE ANTHAREKETID = :H"),
            {kalem});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), islem);
        QCOMPARE(q.value(1).toInt(), 2);
        // Stored as shown: the code dotted, the decimal comma read as 4500.5, the note
        // upper-cased, and the untouched package kind null.
        QCOMPARE(q.value(2).toString(), QStringLiteral("8703.23.19.90"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("BİNEK OTOMOBİL, ÇİFT ŞANZIMAN"));
        QCOMPARE(q.value(4).toInt(), 3);
        QCOMPARE(q.value(5).toDouble(), 4500.5);
        QCOMPARE(q.value(6).toDouble(), 4200.0);
        QCOMPARE(q.value(7).toDouble(), 3.0);
        QCOMPARE(q.value(8).toString(), QStringLiteral("ŞASİ NO İLE"));
        QVERIFY(q.value(9).isNull());
    }

    // An exit's stored item: its openings are edited, opened by a double click, and deleted
    // only when the question is answered with OK.
    void anExitItemsOpeningsAreEditedAndDeleted() {
        const int islem = testing::islemEkle(*m_dm, 1, QStringLiteral("25330100IM000004"));
        const int kalem = testing::kalemEkle(*m_dm, islem, 1, QStringLiteral("8471.30.00.00"));
        testing::acmaEkle(*m_dm, kalem, QStringLiteral("24330100AN000001"), 5);
        testing::acmaEkle(*m_dm, kalem, QStringLiteral("24330100AN000002"), 7);
        testing::islemiAc(*m_dm, islem);
        testing::kalemeGit(*m_dm, kalem);
        testing::MessageRecorder mesajlar;
        testing::ModalDriver modal;
        duzenle(
            false,
            [&](TfrmAntHareket& frm) {
                QCOMPARE(frm.grdAcma->model()->rowCount(), 2);
                // A double click on the second row opens the opening editor on that row; the
                // amount typed with a decimal comma is saved by Return, which closes the editor,
                // and the grid shows 6,50 after two windows in all.
                modal.then<TfrmAntAcma>([](TfrmAntAcma& acma) {
                    QCOMPARE(acma.alanlar->text(QStringLiteral("ACILACAKBEYANNAMENUMARASI")),
                             QStringLiteral("24330100AN000002"));
                    ui::DbEdit* miktar = acma.alanlar->edit(QStringLiteral("ACMAMIKTARI"));
                    miktar->setFocus();
                    miktar->selectAll();
                    QTest::keyClicks(miktar, QStringLiteral("6,5"));
                    QTest::keyClick(miktar, Qt::Key_Return);
                    QVERIFY(!acma.isVisible());
                });
                QTest::mouseDClick(frm.grdAcma->viewport(), Qt::LeftButton, {}, hucreOrtasi(frm.grdAcma, 1));
                QCOMPARE(modal.opened().size(), 2);
                QCOMPARE(frm.grdAcma->gridModel()->data(frm.grdAcma->model()->index(1, 4)).toString(),
                         QStringLiteral("6,50"));

                // With the first opening current, the first delete question is answered no and
                // both rows stay; the second click's question is not, the current row goes, and
                // the item stays in edit.
                m_dm->AQANT_Acma.first();
                mesajlar.answer(false);
                QTest::mouseClick(frm.btnAcmaSil, Qt::LeftButton);
                QCOMPARE(frm.grdAcma->model()->rowCount(), 2);
                QTest::mouseClick(frm.btnAcmaSil, Qt::LeftButton);
                QCOMPARE(frm.grdAcma->model()->rowCount(), 1);
                QCOMPARE(mesajlar.texts(), QStringList(2, QStringLiteral("Kayıtı silmek istiyor musunuz?")));
                QCOMPARE(m_dm->AQANT_Hareket.state(), db::Dataset::State::Edit);
            },
            modal);
        // Only the second opening remains, with the amount changed through its editor.
        QSqlQuery q = m_dm->TarvoDB.run(
            QStringLiteral(
                "SELECT ACILACAKBEYANNAMENUMARASI, ACMAMIKTARI FROM ANT_ACMA WHERE ANTHAREKETID = :H"),
            {kalem});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("24330100AN000002"));
        QCOMPARE(q.value(1).toDouble(), 6.5);
        QVERIFY(!q.next());
    }

    void twoItemsWithTheSameLineNumberAreBothStored() {
        const int islem = testing::islemEkle(*m_dm, 0, QStringLiteral("25330100IM000005"));
        testing::kalemEkle(*m_dm, islem, 1, QStringLiteral("8471.30.00.00"));
        testing::islemiAc(*m_dm, islem);
        testing::MessageRecorder mesajlar;
        duzenle(true, [&](TfrmAntHareket& frm) {
            yaz(frm, "KALEMSIRANO", QStringLiteral("1"));
            yaz(frm, "GTIP", QStringLiteral("8471.41"));
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
        });
        QCOMPARE(mesajlar.texts(), QStringList{QStringLiteral("Bilgiler kaydedildi.")});
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_HAREKET"),
                      QStringLiteral("ANTBEYANNAMEID = :B AND KALEMSIRANO = 1"), {islem}),
                 2);
        QCOMPARE(m_dm->AQANT_Hareket.recordCount(), 2); // the operation editor's grid shows both
    }

    void closingDropsWhatWasNotSaved_data() {
        // Three ways of closing, the Kapat button, Escape and the window's own close, each with
        // and without a save first.
        QTest::addColumn<QString>("nasil");
        QTest::addColumn<bool>("kaydet");
        for (const char* n : {"Kapat", "Escape", "frame"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, never saved").arg(QLatin1String(n)))) << n << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, after a save").arg(QLatin1String(n)))) << n << true;
        }
    }
    void closingDropsWhatWasNotSaved() {
        QFETCH(QString, nasil);
        QFETCH(bool, kaydet);
        const int islem = testing::islemEkle(*m_dm, 0, QStringLiteral("25330100IM000006"));
        testing::islemiAc(*m_dm, islem);
        testing::MessageRecorder mesajlar;
        duzenle(true, [&](TfrmAntHareket& frm) {
            yaz(frm, "KALEMSIRANO", QStringLiteral("4"));
            yaz(frm, "GTIP", QStringLiteral("8471300000"));
            yaz(frm, "TICARITANIMI", QStringLiteral("ilk"));
            if (kaydet) QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            // Typing after the save changes only the buffer, as the dataset value SONRA shows.
            yaz(frm, "TICARITANIMI", QStringLiteral("sonra"));
            yaz(frm, "KAPADEDI", QStringLiteral("12"));
            QCOMPARE(m_dm->AQANT_Hareket.value(QStringLiteral("TICARITANIMI")).toString(),
                     QStringLiteral("SONRA"));
            if (nasil == u"Kapat")
                QTest::mouseClick(frm.btnKapat, Qt::LeftButton);
            else if (nasil == u"Escape")
                QTest::keyClick(alan(frm, "KAPADEDI"), Qt::Key_Escape);
            else
                frm.close();
            QVERIFY(!frm.isVisible());
        });
        // The only message is the save's; closing asks nothing and drops the unsaved changes, so
        // the stored row keeps İLK with no package count, and the buffer is back to İLK.
        QCOMPARE(mesajlar.texts().size(), kaydet ? 1 : 0); // no question on closing
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_HAREKET")), kaydet ? 1 : 0);
        QCOMPARE(m_dm->AQANT_Hareket.state(), db::Dataset::State::Browse);
        QCOMPARE(m_dm->AQANT_Hareket.recordCount(), kaydet ? 1 : 0);
        if (kaydet) {
            const int kalem = sonKalem(*m_dm);
            QCOMPARE(kalemAlani(*m_dm, kalem, QStringLiteral("TICARITANIMI")).toString(),
                     QStringLiteral("İLK"));
            QVERIFY(kalemAlani(*m_dm, kalem, QStringLiteral("KAPADEDI")).isNull());
            QCOMPARE(m_dm->AQANT_Hareket.value(QStringLiteral("TICARITANIMI")).toString(),
                     QStringLiteral("İLK"));
        }
    }

    // Saving from the keyboard: the line number is asked for first, with the focus on it;
    // the tariff code typed last is stored in its dotted form although its field was not left.
    void keyboardSaveAsksForTheLineNumberFirst() {
        // An exit operation; the save is started with Alt+Y from whatever widget has the focus.
        const int islem = testing::islemEkle(*m_dm, 1, QStringLiteral("25330100IM000007"));
        testing::islemiAc(*m_dm, islem);
        testing::MessageRecorder mesajlar;
        duzenle(true, [&](TfrmAntHareket& frm) {
            // a button's accelerator clicks it a moment later, as the button shows itself pressed
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::AltModifier);
            QTRY_COMPARE(mesajlar.texts(),
                         QStringList{QStringLiteral("HATA: Kalem Sıra No alanı boş olamaz!")});
            // The empty line number is reported first and gets the focus; after 7 and Tab the
            // focus is on the tariff code, and the second Alt+Y saves while the code is still
            // being edited, storing and showing it dotted.
            QCOMPARE(QApplication::focusWidget(), alan(frm, "KALEMSIRANO"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8471300000"));
            QCOMPARE(QApplication::focusWidget(), alan(frm, "GTIP"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::AltModifier);
            QTRY_COMPARE(mesajlar.texts().size(), 2);
            QCOMPARE(mesajlar.texts().last(), QStringLiteral("Bilgiler kaydedildi."));
            QCOMPARE(alan(frm, "GTIP")->text(), QStringLiteral("8471.30.00.00"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        // Exactly one item is stored, under this operation.
        QSqlQuery q = m_dm->TarvoDB.run(
            QStringLiteral("SELECT ANTBEYANNAMEID, KALEMSIRANO, GTIP FROM ANT_HAREKET"), {});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), islem);
        QCOMPARE(q.value(1).toInt(), 7);
        QCOMPARE(q.value(2).toString(), QStringLiteral("8471.30.00.00"));
        QVERIFY(!q.next());
    }

    // The package kind lookup by its button, the unit lookup by F4: their requests, and the
    // chosen code written into the field with the kind's name beside it.
    void lookupsWriteTheChosenCode() {
        // The unit table is seeded here; the package kind PK with its name Paket is found among
        // the rows the temporary database already holds.
        m_dm->TarvoDB.execute(
            QStringLiteral("INSERT INTO OLCUBIRIMLERI (KODU, ADI) VALUES ('KGM', 'Kilogram'), "
                           "('NAR', 'Adet')"));
        const int islem = testing::islemEkle(*m_dm, 0, QStringLiteral("25330100IM000008"));
        testing::islemiAc(*m_dm, islem);
        testing::ModalDriver modal;
        duzenle(
            true,
            [&](TfrmAntHareket& frm) {
                // The package kind lookup is asked for GMRAMBALAJLAR, listing KODU,ADI and
                // returning KODU with SecimTrkli set; choosing PK with OK writes the code and
                // shows the name beside it.
                modal.then<TfrmSecim>([&](TfrmSecim& secim) {
                    QCOMPARE(m_dm->SecimTablo, QStringLiteral("GMRAMBALAJLAR"));
                    QCOMPARE(m_dm->SecimListelenecek, QStringLiteral("KODU,ADI"));
                    QCOMPARE(m_dm->SecimDonecekAlan, QStringLiteral("KODU"));
                    QVERIFY(m_dm->SecimTrkli);
                    QCOMPARE(m_dm->SecimAdresTuru, 9);
                    QVERIFY(m_dm->QryGenel.locate(QStringLiteral("KODU"), QStringLiteral("PK")));
                    QTest::mouseClick(secim.btnTamam, Qt::LeftButton);
                });
                QTest::mouseClick(frm.alanlar->lookupButton(QStringLiteral("KAPCINSI")), Qt::LeftButton);
                QCOMPARE(alan(frm, "KAPCINSI")->text(), QStringLiteral("PK"));
                QCOMPARE(frm.alanlar->companion(QStringLiteral("KAPCINSI"))->text(), QStringLiteral("Paket"));

                // F4 in the unit field opens the unit lookup with SecimTrkli off; a later close
                // without a choice leaves NAR in place.
                modal.then<TfrmSecim>([&](TfrmSecim& secim) {
                    QCOMPARE(m_dm->SecimTablo, QStringLiteral("OLCUBIRIMLERI"));
                    QVERIFY(!m_dm->SecimTrkli);
                    QCOMPARE(m_dm->SecimAdresTuru, 9);
                    QVERIFY(m_dm->QryGenel.locate(QStringLiteral("KODU"), QStringLiteral("NAR")));
                    QTest::mouseClick(secim.btnTamam, Qt::LeftButton);
                });
                alan(frm, "OLCUBIRIMI31")->setFocus();
                QTest::keyClick(alan(frm, "OLCUBIRIMI31"), Qt::Key_F4);
                QCOMPARE(alan(frm, "OLCUBIRIMI31")->text(), QStringLiteral("NAR"));

                modal.then<TfrmSecim>(
                    [](TfrmSecim& secim) { QTest::mouseClick(secim.btnKapat, Qt::LeftButton); });
                QTest::keyClick(alan(frm, "OLCUBIRIMI31"), Qt::Key_F4);
                QCOMPARE(alan(frm, "OLCUBIRIMI31")->text(), QStringLiteral("NAR")); // nothing chosen
            },
            modal);
        // Window titles in opening order: the item editor, then one package lookup and two unit
        // lookups.
        QCOMPARE(modal.opened(),
                 (QStringList{QStringLiteral("Antrepo Hareket Giriş & Güncelleme"),
                              QStringLiteral("Kap Cinsi Seçimi"), QStringLiteral("Ölçü Birimleri Seçimi"),
                              QStringLiteral("Ölçü Birimleri Seçimi")}));
    }

    // A store the database refuses is shown; the item stays unsaved in the open editor and
    // is stored by a later save.
    void aRefusedStoreKeepsTheItemToSaveAgain() {
        const int islem = testing::islemEkle(*m_dm, 0, QStringLiteral("25330100IM000009"));
        testing::islemiAc(*m_dm, islem);
        // The trigger refuses every item insert, so the first save fails and shows the database's
        // text as its one message.
        m_dm->TarvoDB.execute(QStringLiteral("CREATE TRIGGER kalem_kilit BEFORE INSERT ON ANT_HAREKET "
                                             "BEGIN SELECT RAISE(ABORT, 'kalem kilitli'); END"));
        testing::MessageRecorder mesajlar;
        duzenle(true, [&](TfrmAntHareket& frm) {
            yaz(frm, "KALEMSIRANO", QStringLiteral("1"));
            yaz(frm, "GTIP", QStringLiteral("8471300000"));
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            QCOMPARE(mesajlar.texts().size(), 1);
            QVERIFY2(mesajlar.texts().first().contains(QStringLiteral("kalem kilitli")),
                     qPrintable(mesajlar.texts().first()));
            // The window stays open with the row still new and in insert and the summary commands
            // off; once the trigger is gone the same row saves and they turn on.
            QVERIFY(frm.isVisible());
            QVERIFY(frm.YeniHareket);
            QVERIFY(!frm.btnOzetBeyanYeni->isEnabled());
            QCOMPARE(m_dm->AQANT_Hareket.state(), db::Dataset::State::Insert);
            m_dm->TarvoDB.execute(QStringLiteral("DROP TRIGGER kalem_kilit"));
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            QCOMPARE(mesajlar.texts().last(), QStringLiteral("Bilgiler kaydedildi."));
            QVERIFY(frm.btnOzetBeyanYeni->isEnabled());
        });
        // Only one row was stored across both saves.
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_HAREKET"), QStringLiteral("GTIP = '8471.30.00.00'")), 1);
    }

    // The two looks of the window, for the README.
    void screenshots() {
        if (qEnvironmentVariableIsEmpty("TARVO_SCREENSHOT_DIR")) QSKIP("TARVO_SCREENSHOT_DIR not set");
        for (int yon : {0, 1}) {
            // The direction is appended to the registration number so that the two operations
            // differ.
            const int islem = testing::islemEkle(*m_dm, yon, QStringLiteral("25330100IM00001%1").arg(yon));
            const int kalem = testing::kalemEkle(*m_dm, islem, 1, QStringLiteral("8471.30.00.00.00"));
            m_dm->TarvoDB.execute(
                QStringLiteral("UPDATE ANT_HAREKET SET TICARITANIMI = 'DİZÜSTÜ BİLGİSAYAR', KAPCINSI = 'CT', "
                               "KAPADEDI = 40, MARKA = 'TRV', KONTEYNERNO = 'MSKU1234565', BRUTKG = 820.5, "
                               "NETKG = 760, MIKTAR31 = 400, OLCUBIRIMI31 = 'NAR' WHERE ANTHAREKETID = :H"),
                {kalem});
            // The entry gets a dated summary declaration and the exit two openings with date,
            // tariff code and description, so each picture shows its own section filled.
            if (yon == 0) {
                testing::ozetBeyanEkle(*m_dm, kalem, QStringLiteral("25330100EI000123"));
                m_dm->TarvoDB.execute(
                    QStringLiteral("UPDATE ANT_OZETBEYAN SET OZETBEYANTARIHI = '2025-01-03T00:00:00'"));
            } else {
                testing::acmaEkle(*m_dm, kalem, QStringLiteral("24330100AN000417"), 150);
                testing::acmaEkle(*m_dm, kalem, QStringLiteral("24330100AN000502"), 250);
                m_dm->TarvoDB.execute(
                    QStringLiteral("UPDATE ANT_ACMA SET ACILACAKBEYANNAMETARIHI = '2024-10-03T00:00:00', "
                                   "ACILANGTIP = '8471.30.00.00.00', BILGININTANIMI = 'KISMİ AÇMA'"));
            }
            testing::islemiAc(*m_dm, islem);
            testing::kalemeGit(*m_dm, kalem);
            duzenle(false, [&](TfrmAntHareket& frm) {
                ekranGoruntusu(frm, yon == 0 ? "kalem-giris.png" : "kalem-cikis.png");
            });
        }
    }
};

TARVO_TEST_MAIN(AntHareketTest)
#include "test_anthareket.moc"
