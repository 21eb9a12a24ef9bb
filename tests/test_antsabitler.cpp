/*
 * Tests the constants editor TfrmAntSabitler by letting a modal hook drive it as a user would,
 * then reading ANT_SABITLER directly to see what was stored. Each test gets a fresh temporary
 * database and data module in init, published through the global DM1, and cleanup removes the hook
 * before tearing them down. duzenle installs a hook through ui::setModalHook that is handed the
 * dialog, runs a driver lambda on it, closes it if it is still open and returns its result;
 * AntSabitlerDuzenle is then called so that its dialog reaches the hook. The cases cover an empty
 * table, leaving without saving, saving, a refused write, focus order and captions.
 */
#include "support/TestSupport.h"

#include "lookup/formAntSabitler.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>

namespace {

// Returns the single value a query yields; the tests use it for row counts.
QVariant tekDeger(db::Connection& c, const QString& sql) {
    return testing::scalar(c, sql);
}

// Reads the row with the lowest ANTSABITID into a column-name map, or an empty map when the table
// has no rows, so comparing before and after snapshots also catches a row being added or removed.
QVariantMap ilkSatir(db::Connection& c) {
    // Ordering by the key keeps "first" stable once a test inserts a second row.
    QSqlQuery q = c.run(QStringLiteral("SELECT * FROM ANT_SABITLER ORDER BY ANTSABITID"), {});
    QVariantMap m;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            m.insert(q.record().fieldName(i), q.value(i));
    return m;
}

} // namespace

class AntSabitlerTest : public QObject {
    Q_OBJECT
private:
    // Owns the temporary database; it must outlive m_dm, which is opened on it.
    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;

    // Opens the editor as the main window does; the driver acts as the user would.
    // Returns whether the dialog was shown.
    bool duzenle(const std::function<void(TfrmAntSabitler&)>& surucu) {
        // Set only inside the hook, so a false return means AntSabitlerDuzenle never asked for a
        // modal dialog.
        bool goruldu = false;
        ui::setModalHook([&](QDialog& d) {
            // A reference dynamic_cast throws std::bad_cast if some other dialog arrives, so the
            // test fails instead of driving the wrong form.
            auto& frm = dynamic_cast<TfrmAntSabitler&>(d);
            goruldu = true;
            // Showing and activating the form lets keyboard focus and Tab navigation behave as on
            // screen.
            frm.show();
            frm.activateWindow();
            surucu(frm);
            // A failing QTest macro returns from the driver lambda early, which can leave the form
            // open; closing it here still ends the dialog in that case.
            if (frm.isVisible()) // the driver left it open: close by the frame
                frm.close();
            return frm.result();
        });
        // The hook's return value is the result AntSabitlerDuzenle receives for its dialog.
        AntSabitlerDuzenle();
        return goruldu;
    }

private slots:
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        // The form code reaches the data module through the global DM1, so it must point at this
        // test's instance.
        DM1 = m_dm.get();
    }
    void cleanup() {
        // The hook captures duzenle's locals by reference, so it must not stay installed past the
        // test.
        ui::setModalHook({});
        // DM1 is cleared before the data module is destroyed, and the data module before the
        // database, so no pointer is left dangling.
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
    }

    // With the table emptied, opening the editor and leaving with Kapat still leaves exactly one
    // row holding the defaults.
    void emptyTableGetsItsRowEvenWhenClosed() {
        m_dm->TarvoDB.execute(QStringLiteral("DELETE FROM ANT_SABITLER"));
        QVERIFY(duzenle([](TfrmAntSabitler& frm) {
            // A fresh row starts on the first priority choice, matching STANDARTVERIKAYNAK 0
            // below.
            QCOMPARE(frm.rgOncelik->itemIndex(), 0);
            QTest::mouseClick(frm.btnKapat, Qt::LeftButton);
        }));
        QCOMPARE(tekDeger(m_dm->TarvoDB, QStringLiteral("SELECT COUNT(*) FROM ANT_SABITLER")).toInt(), 1);
        const QVariantMap r = ilkSatir(m_dm->TarvoDB);
        QCOMPARE(r.value(QStringLiteral("STANDARTVERIKAYNAK")).toInt(), 0);
        // Service columns are built from a number and a suffix, e.g. n = 2 gives EXTSERVIS2AKTIF
        // and EXTSERVIS2ADI.
        for (int n = 1; n <= 4; ++n) {
            const QString p = QStringLiteral("EXTSERVIS%1").arg(n);
            QCOMPARE(r.value(p + QStringLiteral("AKTIF")), QVariant(0));
            for (const char* ek : {"ADI", "ADRES", "KULLANICI", "SIFRE"})
                QVERIFY2(r.value(p + QLatin1String(ek)).isNull(), qPrintable(p + QLatin1String(ek)));
        }
        QVERIFY(r.value(QStringLiteral("RAPORLINK")).isNull());
        // The editor leaves AQANT_Sabitler closed whichever way it is left.
        QVERIFY(!m_dm->AQANT_Sabitler.active());
    }

    // Three ways out of the editor, none of them through Ka&ydet.
    void leavingWithoutSavingStoresNothing_data() {
        QTest::addColumn<int>("tus"); // 0: close by the frame; -1: Tab to "&Kapat", Enter
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("frame") << 0;
        QTest::newRow("Enter on Kapat") << -1;
    }
    void leavingWithoutSavingStoresNothing() {
        QFETCH(int, tus);
        // Snapshot taken before any edit; the whole row is compared afterwards.
        const QVariantMap once = ilkSatir(m_dm->TarvoDB);
        QVERIFY(duzenle([&](TfrmAntSabitler& frm) {
            frm.edtAdi[1]->setFocus();
            QTest::keyClicks(frm.edtAdi[1], QStringLiteral("Merkez WS"));
            QTest::mouseClick(frm.chkAktif[1], Qt::LeftButton);
            QTest::mouseClick(frm.rgOncelik->button(2), Qt::LeftButton);
            // Index 1 edits the second service, and this check proves the typing did reach the
            // dataset buffer, so the later comparison shows a pending edit being dropped rather
            // than never made.
            QCOMPARE(m_dm->AQANT_Sabitler.value(QStringLiteral("EXTSERVIS2ADI")).toString(),
                     QStringLiteral("Merkez WS"));
            if (tus == -1) {
                // Enter presses the button Tab brought the focus to, not the default "Ka&ydet"
                QVERIFY(QTest::qWaitForWindowActive(&frm));
                frm.edtAdi[1]->setFocus();
                // At most 40 Tabs, so a broken tab chain fails the comparison below instead of
                // looping forever.
                for (int i = 0; i < 40 && QApplication::focusWidget() != frm.btnKapat; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // The cast gives both arguments the same pointer type, as QCOMPARE requires.
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frm.btnKapat));
                QTest::keyClick(frm.btnKapat, Qt::Key_Return);
            } else if (tus) {
                // Only the Escape row reaches this branch; the key is sent to the focused edit
                // box.
                QTest::keyClick(frm.edtAdi[1], Qt::Key(tus));
            } else {
                frm.close();
            }
            // Each way out must close the dialog inside the driver, not leave it for duzenle to
            // close.
            QVERIFY(!frm.isVisible());
        }));
        QCOMPARE(ilkSatir(m_dm->TarvoDB), once);
        QVERIFY(!m_dm->AQANT_Sabitler.active());
    }

    void savingStoresWhatTheUserEntered() {
        // Forty characters against a 30-character column, so the stored name must equal
        // uzun.left(30).
        const QString uzun = QString(40, u'x');
        QVERIFY(duzenle([&](TfrmAntSabitler& frm) {
            // Boxes 0 and 2 are ticked, so EXTSERVIS1AKTIF and EXTSERVIS3AKTIF become 1 while
            // EXTSERVIS2AKTIF stays 0.
            QTest::mouseClick(frm.chkAktif[0], Qt::LeftButton);
            QTest::mouseClick(frm.chkAktif[2], Qt::LeftButton);
            QTest::keyClicks(frm.edtAdi[2], uzun); // the box takes the column's 30 characters
            QTest::keyClicks(frm.edtAdres[2], QStringLiteral("http://ws.example/TarvoWS.dll/soap/ITarvoWS"));
            QTest::keyClicks(frm.edtKullanici[2], QStringLiteral("antrepo"));
            // Blanks at both ends are stored as typed; passwords are not trimmed.
            QTest::keyClicks(frm.edtSifre[2], QStringLiteral("  gizli 1 "));
            QTest::keyClicks(frm.edtSifre[1], QStringLiteral("   ")); // blanks only: still a password
            // The radio button index is the stored value: button 3 gives STANDARTVERIKAYNAK 3.
            QTest::mouseClick(frm.rgOncelik->button(3), Qt::LeftButton);
            QTest::keyClicks(frm.edtRaporLink, QStringLiteral("http://rapor/giris?kullanici="));
            // A screenshot of the filled form is written into the temporary folder; the test fails
            // if it cannot be saved.
            QVERIFY(frm.grab().save(QDir(m_tmp->dir()).filePath(QStringLiteral("antsabitler.png"))));
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            QVERIFY(!frm.isVisible());
            // Ka&ydet closes the dialog with QDialog::Accepted.
            QCOMPARE(frm.result(), int(QDialog::Accepted));
        }));
        const QVariantMap r = ilkSatir(m_dm->TarvoDB);
        QCOMPARE(r.value(QStringLiteral("STANDARTVERIKAYNAK")).toInt(), 3);
        QCOMPARE(r.value(QStringLiteral("EXTSERVIS1AKTIF")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("EXTSERVIS2AKTIF")).toInt(), 0);
        QCOMPARE(r.value(QStringLiteral("EXTSERVIS3AKTIF")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("EXTSERVIS3ADI")).toString(), uzun.left(30));
        QCOMPARE(r.value(QStringLiteral("EXTSERVIS3ADRES")).toString(),
                 QStringLiteral("http://ws.example/TarvoWS.dll/soap/ITarvoWS"));
        QCOMPARE(r.value(QStringLiteral("EXTSERVIS3KULLANICI")).toString(), QStringLiteral("antrepo"));
        QCOMPARE(r.value(QStringLiteral("EXTSERVIS3SIFRE")).toString(), QStringLiteral("  gizli 1 "));
        QCOMPARE(r.value(QStringLiteral("EXTSERVIS2SIFRE")).toString(), QStringLiteral("   "));
        QCOMPARE(r.value(QStringLiteral("RAPORLINK")).toString(),
                 QStringLiteral("http://rapor/giris?kullanici="));
        QVERIFY(!m_dm->AQANT_Sabitler.active());
    }

    // Enter in the link box triggers the default button, saving only the row with the lowest
    // ANTSABITID.
    void enterSavesAndTheEditorShowsTheStoredRow() {
        m_dm->TarvoDB.execute(
            QStringLiteral("UPDATE ANT_SABITLER SET STANDARTVERIKAYNAK = 4, EXTSERVIS4AKTIF = 1, "
                           "EXTSERVIS4SIFRE = ' eski', RAPORLINK = 'http://r/?id='"));
        // a second row is neither shown nor changed
        m_dm->TarvoDB.execute(
            QStringLiteral("INSERT INTO ANT_SABITLER (STANDARTVERIKAYNAK, RAPORLINK) VALUES (1, 'ikinci')"));
        QVERIFY(duzenle([](TfrmAntSabitler& frm) {
            // The radio group reflects STANDARTVERIKAYNAK 4 set by the update above.
            QCOMPARE(frm.rgOncelik->itemIndex(), 4);
            QVERIFY(frm.chkAktif[3]->isChecked());
            QVERIFY(!frm.chkAktif[0]->isChecked());
            // The leading blank of the stored password survives loading, and the text is masked.
            QCOMPARE(frm.edtSifre[3]->text(), QStringLiteral(" eski"));
            QCOMPARE(frm.edtSifre[3]->echoMode(), QLineEdit::Password);
            QCOMPARE(frm.edtRaporLink->text(), QStringLiteral("http://r/?id="));
            // Field widths follow the column sizes: 255 for the link and address, 100 for the
            // password, 30 for the user name.
            QCOMPARE(frm.edtRaporLink->fieldWidth(), 255);
            QCOMPARE(frm.edtSifre[0]->fieldWidth(), 100);
            QCOMPARE(frm.edtAdres[0]->fieldWidth(), 255);
            QCOMPARE(frm.edtKullanici[0]->fieldWidth(), 30);
            frm.edtRaporLink->setFocus();
            // Selecting everything first makes the typed text replace the old link instead of
            // joining it.
            frm.edtRaporLink->selectAll();
            QTest::keyClicks(frm.edtRaporLink, QStringLiteral("http://yeni/?id="));
            QTest::keyClick(frm.edtRaporLink, Qt::Key_Return);
            QVERIFY(!frm.isVisible());
        }));
        QSqlQuery q = m_dm->TarvoDB.run(
            QStringLiteral("SELECT RAPORLINK, STANDARTVERIKAYNAK FROM ANT_SABITLER ORDER BY ANTSABITID"), {});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("http://yeni/?id="));
        // Fields the user did not touch keep their stored values.
        QCOMPARE(q.value(1).toInt(), 4);
        // The second row is still there, with its values untouched.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ikinci"));
        QCOMPARE(q.value(1).toInt(), 1);
    }

    void refusedWriteKeepsTheDialogAndTheEdits() {
        // The trigger aborts every UPDATE on the table with its own message, so saving must fail.
        m_dm->TarvoDB.execute(QStringLiteral("CREATE TRIGGER sabit_kilit BEFORE UPDATE ON ANT_SABITLER "
                                             "BEGIN SELECT RAISE(ABORT, 'ayarlar kilitli'); END"));
        const QVariantMap once = ilkSatir(m_dm->TarvoDB);
        testing::MessageRecorder messages;
        QVERIFY(duzenle([&](TfrmAntSabitler& frm) {
            QTest::keyClicks(frm.edtAdi[0], QStringLiteral("Birinci"));
            QTest::mouseClick(frm.btnKaydet, Qt::LeftButton);
            // Exactly one message is shown, and it carries the database's error text.
            QCOMPARE(messages.entries().size(), 1);
            QVERIFY2(messages.texts().first().contains(QStringLiteral("ayarlar kilitli")),
                     qPrintable(messages.texts().first()));
            // After the refusal the dialog stays open with the typed value, and the dataset
            // remains in Edit so the user can still leave or retry.
            QVERIFY(frm.isVisible());
            QCOMPARE(frm.edtAdi[0]->text(), QStringLiteral("Birinci"));
            QCOMPARE(m_dm->AQANT_Sabitler.state(), db::Dataset::State::Edit);
            // Leaving with Kapat then discards the edit, so the row equals the snapshot.
            QTest::mouseClick(frm.btnKapat, Qt::LeftButton);
        }));
        QCOMPARE(ilkSatir(m_dm->TarvoDB), once);
    }

    // Focus runs through the four services, each as box, name, address, user and password, then
    // one stop for the priority group and finally the link box.
    void tabOrderRunsThroughTheSourcesThenChoiceThenLink() {
        QVERIFY(duzenle([](TfrmAntSabitler& frm) {
            QList<QWidget*> beklenen;
            for (int i = 0; i < 4; ++i)
                beklenen << frm.chkAktif[i] << frm.edtAdi[i] << frm.edtAdres[i] << frm.edtKullanici[i]
                         << frm.edtSifre[i];
            // Only button 0 of the group is expected, so the group counts as a single Tab stop.
            beklenen << frm.rgOncelik->button(0) << frm.edtRaporLink;
            QApplication::setActiveWindow(&frm);
            // Focus changes and key events are only delivered reliably to the active window.
            QVERIFY(QTest::qWaitForWindowActive(&frm));
            frm.chkAktif[0]->setFocus();
            // Records the focus after each Tab; with 4 × 5 service widgets plus 2, that is 22
            // entries.
            QList<QWidget*> gercek{QApplication::focusWidget()};
            for (int i = 1; i < beklenen.size(); ++i) {
                // Fails at once if focus is lost, instead of sending a key to a null widget.
                QVERIFY(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                gercek << QApplication::focusWidget();
            }
            QCOMPARE(gercek, beklenen);
        }));
    }

    // Collects every label, button text and the group title into one list, then checks the fixed
    // captions appear and the four column headings appear once per service.
    void captionsAsTheUserReadsThem() {
        QVERIFY(duzenle([](TfrmAntSabitler& frm) {
            QCOMPARE(frm.windowTitle(), QStringLiteral("Sabitler"));
            QStringList metinler;
            for (auto* l : frm.findChildren<QLabel*>())
                metinler << l->text();
            for (auto* b : frm.findChildren<QAbstractButton*>())
                metinler << b->text();
            metinler << frm.rgOncelik->title();
            QStringList beklenen{QStringLiteral("Beyanname bilgileri getirme işlmeleri için dış kaynaklar"),
                                 QStringLiteral("Rapor Sunucu Bağlantısı (Link)"),
                                 QStringLiteral("Dış Kaynak Öncelik"),
                                 QStringLiteral("Yerel veritabanı"),
                                 QStringLiteral("Ka&ydet"),
                                 QStringLiteral("&Kapat")};
            for (int n = 1; n <= 4; ++n)
                beklenen << QStringLiteral("Dış Kaynak %1 Aktif").arg(n)
                         << QStringLiteral("Dış Kaynak %1 WS").arg(n);
            for (const auto& t : beklenen)
                QVERIFY2(metinler.contains(t), qPrintable(t));
            for (const char* t : {"Kaynak Adı", "Kaynak Adres", "Kullanıcı Adı", "Şifre"})
                QCOMPARE(metinler.count(QString::fromUtf8(t)), 4);
            // Ka&ydet being the default button is what makes Enter in a field save.
            QVERIFY(frm.btnKaydet->isDefault());
            // The caption of button 3 names service 3, tying each button index to its service
            // number.
            QCOMPARE(frm.rgOncelik->button(3)->text(), QStringLiteral("Dış Kaynak 3 WS"));
        }));
    }
};

// The test class is declared in this source file, so its moc output is included right after it.
TARVO_TEST_MAIN(AntSabitlerTest)
#include "test_antsabitler.moc"
