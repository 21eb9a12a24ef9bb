/*
 * Drives the declaration windows by keyboard alone: F6 in the main window, then an exit saved with
 * two items, their openings and a guarantee, and finally the list and the database rows are
 * checked. ModalDriver::then queues a handler for the next modal window of a type, and handlers
 * queued inside a handler cover the windows opened from that window. Each handler must be queued
 * before the key that opens its window. The helpers press keys on whatever widget has the focus,
 * so the test follows focus as a user would. init gives each test a fresh database, DM1, user id 2
 * and a fixed clock, and cleanup undoes these.
 */
#include "support/IslemKayitlari.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include "operations/AltPencereler.h"
#include "operations/formAntAcma.h"
#include "operations/formAntBeyanname.h"
#include "operations/formAntHareket.h"
#include "operations/formAntTeminat.h"
#include "operations/formMain.h"
#include "platform/db/Dataset.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/FieldForm.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QWidget* odak() {
    return QApplication::focusWidget();
}

// A key as the user presses it; after a window closes the keyboard comes back to the one
// below it a moment later.
void tus(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    // Waits until some widget holds the focus, because after a modal closes the focus returns a
    // moment later and keyClick would have no target.
    QTRY_VERIFY(odak());
    QTest::keyClick(odak(), k, m);
}

// Field after field in Tab order (a button between two fields is passed by with Tab): the
// text is typed into each and Tab goes on.
void sirayla(ui::FieldForm* form, const QList<std::pair<const char*, QString>>& alanlar) {
    for (const auto& [alan, metin] : alanlar) {
        QWidget* w = form->control(QLatin1String(alan));
        // At most two Tab presses pass over buttons, and a longer run of buttons makes the next
        // check fail.
        for (int i = 0; i < 2 && qobject_cast<QPushButton*>(odak()); ++i)
            tus(Qt::Key_Tab);
        // Checks the Tab order: the focus must be on the named field before anything is typed.
        QCOMPARE(odak(), w);
        testing::keyType(odak(), metin);
        tus(Qt::Key_Tab);
    }
}

// Tab (or Shift+Tab) until the button has the focus, as a user does, then Space presses it.
void tablaBas(QPushButton* b, Qt::Key yon = Qt::Key_Tab) {
    // The limit of 60 presses turns a button that can never be reached into a failed check instead
    // of an endless loop.
    for (int i = 0; i < 60 && odak() != b; ++i)
        tus(yon);
    QCOMPARE(odak(), b);
    tus(Qt::Key_Space);
}

QString satir(TDM1& dm, const QString& sql) {
    QSqlQuery q = dm.TarvoDB.run(sql, {});
    QStringList satirlar;
    while (q.next()) {
        QStringList s;
        // Every column becomes a string, joined by '|', and rows are joined by newlines. Empty
        // values show as nothing between the bars, as in the first item row expected below.
        for (int i = 0; i < q.record().count(); ++i)
            s << q.value(i).toString();
        satirlar << s.join(u'|');
    }
    return satirlar.join(u'\n');
}

} // namespace

class CikisKlavyeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TempDb> m_tmp;
    // Declared after m_tmp, and cleanup resets it first, so the module is gone before its database
    // is removed.
    std::unique_ptr<TDM1> m_dm;

    // An opening typed into its dialog, Enter saves it.
    void acmaYaz(testing::ModalDriver& modal, const QString& no, const QString& tarih, const QString& kalem,
                 const QString& miktar, const QString& tanim) {
        // The handler runs when the next TfrmAntAcma opens. The caller opens it afterwards with
        // tablaBas on the item's button.
        modal.then<TfrmAntAcma>([=](TfrmAntAcma& frm) {
            sirayla(frm.alanlar, {{"ACILACAKBEYANNAMENUMARASI", no},
                                  {"ACILACAKBEYANNAMETARIHI", tarih},
                                  {"ACILACAKKALEMSIRANO", kalem},
                                  {"ACMAMIKTARI", miktar}});
            // After the four fields, Tab must land on BILGININTANIMI itself, which is typed
            // without a further Tab.
            QCOMPARE(odak(), frm.alanlar->control(QStringLiteral("BILGININTANIMI")));
            testing::keyType(odak(), tanim);
            tus(Qt::Key_Return);
            // Return both saves the opening and closes its dialog.
            QVERIFY(!frm.isVisible());
        });
    }

private slots:
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        // Saved as the KULLANICI column, which is expected to read 2 below.
        m_dm->KullaniciId = 2;
        // A fixed clock makes the time-based values repeat on every run.
        sys::Clock::setFixed(QDateTime(QDate(2025, 2, 10), QTime(11, 5)));
    }
    void cleanup() {
        // Undone in reverse order of init.
        sys::Clock::reset();
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
    }

    // F6 in the main window; the exit's fields, saved with Alt+Y; two items through Alt+A,
    // the first of them asking for its line number first, each with its openings; a
    // guarantee; the operation saved again and closed. The list and the tables hold it as typed.
    void recordsAnExitByKeyboardAlone() {
        testing::MessageRecorder mesajlar;
        testing::ModalDriver modal;
        TfrmMain main(*m_dm);
        // The hook opens the declaration window and binds its sub-windows, so Alt+A and the
        // guarantee button there have dialogs to open.
        main.AntBeyannameAc = [&](bool yeni) {
            AntBeyannameDuzenle(&main, *m_dm, yeni,
                                [&](TfrmAntBeyanname& f) { AltPencereleriBagla(f, *m_dm); });
        };
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));

        // Queued before F6 so it is waiting when the declaration window opens.
        modal.then<TfrmAntBeyanname>([&](TfrmAntBeyanname& islem) {
            QTRY_VERIFY(islem.isActiveWindow());
            ui::FieldForm* f = islem.alanlar;
            QCOMPARE(odak(), f->control(QStringLiteral("TESCILNO")));
            // The focus starts on TESCILNO, and Backtab reaches the second radio button of
            // GIRISCIKIS.
            tus(Qt::Key_Backtab);                                                 // back to the direction
            QCOMPARE(odak(), f->choice(QStringLiteral("GIRISCIKIS"))->button(1)); // "Antrepo Çıkış"
            tus(Qt::Key_Space);
            // Space selects "Çıkış", and the dataset field takes 1 at once, before any save.
            QCOMPARE(m_dm->AQANT_Beyanname.value(QStringLiteral("GIRISCIKIS")).toInt(), 1);
            tus(Qt::Key_Tab);
            // The values are typed as a user would: lower-case codes, "7.2.2025" without leading
            // zeros, and "1500,75" with a decimal comma. The database checks later show them as
            // "EX", 2025-02-07 and 1500.75.
            sirayla(f, {{"TESCILNO", QStringLiteral("25330100ex000042")},
                        {"TESCILTARIHI", QStringLiteral("7.2.2025")},
                        {"ANTREPOKODU", QStringLiteral("a01")},
                        {"GUMRUKKODU", QStringLiteral("330100")},
                        {"KAPADEDI", QStringLiteral("60")},
                        {"BRUTKG", QStringLiteral("1500,75")},
                        {"NETKG", QStringLiteral("1400")},
                        {"KAPESYACINSI", QStringLiteral("karton")},
                        {"REJIMKODU", QStringLiteral("4071")}});
            // BEYANTURU is never typed but reads "IM", and the customs code shows its office name
            // beside it.
            QCOMPARE(f->text(QStringLiteral("BEYANTURU")), QStringLiteral("IM"));
            QCOMPARE(f->companion(QStringLiteral("GUMRUKKODU"))->text(),
                     QStringLiteral("Mersin Gümrük Müdürlüğü"));
            // Alt+Y saves the declaration, which must happen before items can be added.
            tus(Qt::Key_Y, Qt::AltModifier);
            QTRY_COMPARE(mesajlar.texts(), QStringList{QStringLiteral("Antrepo bilgileri kaydedildi")});

            // first item: the line number is asked for first
            modal.then<TfrmAntHareket>([&](TfrmAntHareket& kalem) {
                QTRY_VERIFY(kalem.isActiveWindow());
                // Saving with no line number gives an error message and puts the focus back on
                // KALEMSIRANO.
                tus(Qt::Key_Y, Qt::AltModifier);
                QTRY_COMPARE(mesajlar.texts().size(), 2);
                QCOMPARE(mesajlar.texts().last(), QStringLiteral("HATA: Kalem Sıra No alanı boş olamaz!"));
                QCOMPARE(odak(), kalem.alanlar->control(QStringLiteral("KALEMSIRANO")));
                sirayla(kalem.alanlar, {{"KALEMSIRANO", QStringLiteral("1")},
                                        {"GTIP", QStringLiteral("8471300000")},
                                        {"TICARITANIMI", QStringLiteral("dizüstü bilgisayar")},
                                        {"KAPCINSI", QStringLiteral("ct")},
                                        {"KAPADEDI", QStringLiteral("40")}});
                // The ten typed digits are shown grouped as "8471.30.00.00".
                QCOMPARE(kalem.alanlar->text(QStringLiteral("GTIP")), QStringLiteral("8471.30.00.00"));
                QCOMPARE(kalem.alanlar->companion(QStringLiteral("KAPCINSI"))->text(),
                         QStringLiteral("Karton"));
                tus(Qt::Key_Y, Qt::AltModifier);
                QTRY_COMPARE(mesajlar.texts().size(), 3);
                QCOMPARE(mesajlar.texts().last(), QStringLiteral("Bilgiler kaydedildi."));
                // Each acmaYaz queues its handler, and the following tablaBas opens the dialog it
                // fills.
                acmaYaz(modal, QStringLiteral("24330100an000417"), QStringLiteral("03.10.2024"),
                        QStringLiteral("2"), QStringLiteral("25"), QStringLiteral("kısmi"));
                tablaBas(kalem.btnAcmaYeni);
                acmaYaz(modal, QStringLiteral("24330100an000502"), QStringLiteral("4.11.2024"),
                        QStringLiteral("1"), QStringLiteral("15,5"), QStringLiteral("tamamı"));
                tablaBas(kalem.btnAcmaYeni);
                QCOMPARE(kalem.grdAcma->model()->rowCount(), 2);
                // Escape closes the item window, and focus returns to the declaration window.
                tus(Qt::Key_Escape);
            });
            tus(Qt::Key_A, Qt::AltModifier);
            // Four modals so far: the declaration, this item and its two openings.
            QTRY_COMPARE(modal.opened().size(), 4);
            QTRY_COMPARE(islem.grdHareket->model()->rowCount(), 1);

            // second item, saved with Enter
            modal.then<TfrmAntHareket>([&](TfrmAntHareket& kalem) {
                QTRY_VERIFY(kalem.isActiveWindow());
                // The short code "8528.52" is kept as typed, unlike the ten-digit code of the
                // first item.
                sirayla(kalem.alanlar, {{"KALEMSIRANO", QStringLiteral("2")},
                                        {"GTIP", QStringLiteral("8528.52")},
                                        {"TICARITANIMI", QStringLiteral("monitör")},
                                        {"KAPCINSI", QStringLiteral("pk")},
                                        {"KAPADEDI", QStringLiteral("20")},
                                        {"MARKA", QStringLiteral("trv")},
                                        {"KONTEYNERNO", QStringLiteral("msku1234565")},
                                        {"BRUTKG", QStringLiteral("300,5")},
                                        {"NETKG", QStringLiteral("280")},
                                        {"MIKTAR31", QStringLiteral("20")},
                                        {"OLCUBIRIMI31", QStringLiteral("nar")}});
                tus(Qt::Key_Return);
                QTRY_COMPARE(mesajlar.texts().size(), 4);
                QCOMPARE(mesajlar.texts().last(), QStringLiteral("Bilgiler kaydedildi."));
                // An empty description is saved as an empty BILGININTANIMI, ending the third
                // opening row with "|".
                acmaYaz(modal, QStringLiteral("24330100an000600"), QStringLiteral("5.12.2024"),
                        QStringLiteral("3"), QStringLiteral("20"), QString());
                tablaBas(kalem.btnAcmaYeni);
                tus(Qt::Key_Escape);
            });
            tus(Qt::Key_A, Qt::AltModifier);
            // Six modals: two more, the second item and its one opening.
            QTRY_COMPARE(modal.opened().size(), 6);
            QTRY_COMPARE(islem.grdHareket->model()->rowCount(), 2);

            modal.then<TfrmAntTeminat>([&](TfrmAntTeminat& teminat) {
                // After the type code, Tab must go straight to TEMINATTUTARI.
                sirayla(teminat.alanlar, {{"TEMINATTURUKODU", QStringLiteral("BM")}});
                QCOMPARE(odak(), teminat.alanlar->control(QStringLiteral("TEMINATTUTARI")));
                testing::keyType(odak(), QStringLiteral("125000"));
                tus(Qt::Key_Return);
                QVERIFY(!teminat.isVisible());
            });
            // backwards: forwards Tab would go round the cells of the item grid
            tablaBas(islem.btnTeminatYeni, Qt::Key_Backtab);
            QCOMPARE(islem.grdTeminat->model()->rowCount(), 1);

            // Jumps to ACIKLAMA directly instead of tabbing through the grids.
            islem.alanlar->focusField(QStringLiteral("ACIKLAMA"));
            testing::keyType(odak(), QStringLiteral("iki kalem"));
            // The second save of the declaration gives the fifth message.
            tus(Qt::Key_Y, Qt::AltModifier);
            QTRY_COMPARE(mesajlar.texts().size(), 5);
            QCOMPARE(mesajlar.texts().last(), QStringLiteral("Antrepo bilgileri kaydedildi"));
            tus(Qt::Key_Escape);
            QVERIFY(!islem.isVisible());
        });
        // The queued handlers run while the windows opened by F6 are open. The checks below run
        // after all of them have closed.
        QTest::keyClick(&main, Qt::Key_F6);
        // No modal opened without a handler, and every queued handler was used.
        QCOMPARE(modal.unexpected(), 0);
        QCOMPARE(modal.pending(), 0);
        // The seven titles are in the order the windows opened.
        QCOMPARE(modal.opened(),
                 (QStringList{"Antrepo Giriş & Güncelleme", "Antrepo Hareket Giriş & Güncelleme",
                              "TCGB Açma Giriş & Güncelleme", "TCGB Açma Giriş & Güncelleme",
                              "Antrepo Hareket Giriş & Güncelleme", "TCGB Açma Giriş & Güncelleme",
                              "Teminat Giriş & Güncelleme"}));

        // in the list
        db::Dataset& liste = m_dm->AQANT_Beyanname;
        // After the window closes, the list is back in Browse, and the main grid's current row
        // follows the dataset row.
        QCOMPARE(liste.state(), db::Dataset::State::Browse);
        QCOMPARE(liste.value(QStringLiteral("TESCILNO")).toString(), QStringLiteral("25330100EX000042"));
        QCOMPARE(main.grid->currentIndex().row(), liste.row());

        // in the tables, as typed
        QCOMPARE(satir(*m_dm, QStringLiteral("SELECT GIRISCIKIS, TESCILNO, date(TESCILTARIHI), ANTREPOKODU, "
                                             "GUMRUKKODU, KAPADEDI, BRUTKG, NETKG, KAPESYACINSI, REJIMKODU, "
                                             "BEYANTURU, ACIKLAMA, DOSYAYIL, KULLANICI FROM ANT_BEYANNAME")),
                 QStringLiteral("1|25330100EX000042|2025-02-07|A01|330100|60|1500.75|1400|KARTON|4071|IM|"
                                "İKİ KALEM|2025|2"));
        // Rows are ordered by line number. The first item's untyped fields come out empty.
        QCOMPARE(satir(*m_dm,
                       QStringLiteral("SELECT h.KALEMSIRANO, h.GTIP, h.TICARITANIMI, h.KAPCINSI, h.KAPADEDI, "
                                      "h.MARKA, h.KONTEYNERNO, h.BRUTKG, h.NETKG, h.MIKTAR31, h.OLCUBIRIMI31 "
                                      "FROM ANT_HAREKET h JOIN ANT_BEYANNAME b "
                                      "ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID ORDER BY h.KALEMSIRANO")),
                 QStringLiteral("1|8471.30.00.00|DİZÜSTÜ BİLGİSAYAR|CT|40||||||\n"
                                "2|8528.52|MONİTÖR|PK|20|TRV|MSKU1234565|300.5|280|20|NAR"));
        // The rows are in the order the openings were saved. "kısmi" follows the Turkish rule as
        // "KISMİ", and both "03.10.2024" and "4.11.2024" are read as dates.
        QCOMPARE(satir(*m_dm, QStringLiteral(
                                  "SELECT h.KALEMSIRANO, a.ACILACAKBEYANNAMENUMARASI, "
                                  "date(a.ACILACAKBEYANNAMETARIHI), a.ACILACAKKALEMSIRANO, a.ACMAMIKTARI, "
                                  "a.BILGININTANIMI FROM ANT_ACMA a JOIN ANT_HAREKET h "
                                  "ON h.ANTHAREKETID = a.ANTHAREKETID ORDER BY a.ANTACMAID")),
                 QStringLiteral("1|24330100AN000417|2024-10-03|2|25|KISMİ\n"
                                "1|24330100AN000502|2024-11-04|1|15.5|TAMAMI\n"
                                "2|24330100AN000600|2024-12-05|3|20|"));
        QCOMPARE(
            satir(*m_dm, QStringLiteral("SELECT t.TEMINATTURUKODU, t.TEMINATTUTARI FROM ANT_TEMINAT t JOIN "
                                        "ANT_BEYANNAME b ON b.ANTBEYANNAMEID = t.ANTBEYANNAMEID")),
            QStringLiteral("BM|125000"));
        // The exit writes no rows to ANT_OZETBEYAN.
        QCOMPARE(testing::sayi(*m_dm, QStringLiteral("ANT_OZETBEYAN")), 0);
    }
};

TARVO_TEST_MAIN(CikisKlavyeTest)
#include "test_cikis_klavye.moc"
