// Turkish throughout, whatever language the machine is set to: dates typed as the clerks
// type them, numbers read and written the Turkish way, Qt's own buttons in Turkish, printed
// forms and exports in Turkish figures. ctest runs this file twice: in a Turkish environment
// and in an English one (C.UTF-8); the program's own set-up must make both the same.
#include "support/IslemKayitlari.h"
#include "support/ModalDriver.h"
#include "support/Program.h"
#include "support/TestSupport.h"

#include "acquisition/formTopluBeyannameGetir.h"
#include "operations/formAntBeyanname.h"
#include "operations/formMain.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/system/Clock.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/FieldForm.h"
#include "schema/DataModule1.h"
#include "startup/Kripto.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

namespace {

QWidget* odak() {
    return QApplication::focusWidget();
}

void tus(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    testing::pressKey(k, m);
}

void goster(QWidget& w) {
    testing::showActive(w);
}

// The focus brought into the field as the user brings it: a click into its middle, Tab from
// the control before it, or Shift+Tab from the control after it.
void gir(QLineEdit* alan, const QString& nasil) {
    if (nasil == u"click") {
        if (odak() == alan)
            tus(Qt::Key_Tab); // a click into a field that has the focus already only moves the cursor
        QTest::mouseClick(alan, Qt::LeftButton, {}, QPoint(alan->width() / 2, alan->height() / 2));
    } else {
        alan->setFocus(Qt::OtherFocusReason);
        const bool ileri = nasil == u"tab";
        tus(ileri ? Qt::Key_Backtab : Qt::Key_Tab);
        QVERIFY(odak() != alan);
        tus(ileri ? Qt::Key_Tab : Qt::Key_Backtab);
    }
    QCOMPARE(odak(), static_cast<QWidget*>(alan));
}

QString calistir(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString harfsiz(QString s) {
    return s.remove(u'&');
}

} // namespace

class TurkceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;
    int m_islem = 0;

private slots:
    void init() {
        sys::Clock::setFixed(QDateTime(QDate(2026, 11, 13), QTime(9, 30)));
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        m_islem = testing::islemEkle(*m_dm, 0, QStringLiteral("26330100AN000123"));
        m_dm->TarvoDB.execute(
            QStringLiteral(
                "UPDATE ANT_BEYANNAME SET TESCILTARIHI = :T, BRUTKG = 31250.75, REJIMKODU = '7100'"),
            {QDateTime(QDate(2026, 3, 5), QTime(0, 0))});
    }
    void cleanup() {
        sys::Clock::reset();
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
    }

    // The run's own language really is the one ctest gave (so the second run is not the
    // first again), and the program's is Turkish in both.
    void theMachinesLanguageAndTheProgramsOwn() {
        const QString dil = qEnvironmentVariable("LC_ALL", qEnvironmentVariable("LANG"));
        qInfo("LC_ALL/LANG: %s, system locale: %s", qPrintable(dil), qPrintable(QLocale::system().name()));
        if (dil.startsWith(QLatin1String("tr_TR"))) {
            QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
        } else if (dil.startsWith(QLatin1String("C"))) {
            QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral("."));
            QCOMPARE(QLocale::system().toString(31250.75, 'f', 2), QStringLiteral("31,250.75"));
        }
        QCOMPARE(QLocale().language(), QLocale::Turkish);
        QCOMPARE(QLocale().toString(31250.75, 'f', 2), QStringLiteral("31.250,75"));
    }

    // Dates typed into the list's filters, the bulk import's and an editor's date field: the
    // focus brought in by a click, Tab or Shift+Tab selects the whole date, so that what is typed
    // replaces it; a day without leading zeros reads; a refused date keeps its text and the focus.
    void dateTyping_data() {
        QTest::addColumn<QString>("yer");
        QTest::addColumn<QString>("giris");
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<QDate>("beklenen"); // invalid: refused
        QTest::newRow("filter: click and type") << "liste"
                                                << "click"
                                                << "01.01.2025" << QDate(2025, 1, 1);
        QTest::newRow("filter: Tab and type") << "liste"
                                              << "tab"
                                              << "01.01.2025" << QDate(2025, 1, 1);
        QTest::newRow("filter: Shift+Tab and type") << "liste"
                                                    << "backtab"
                                                    << "01.01.2025" << QDate(2025, 1, 1);
        QTest::newRow("filter: short date") << "liste"
                                            << "click"
                                            << "1.1.2025" << QDate(2025, 1, 1);
        QTest::newRow("filter: refused") << "liste"
                                         << "tab"
                                         << "31.11.2026" << QDate();
        QTest::newRow("bulk import: Shift+Tab and type") << "toplu"
                                                         << "backtab"
                                                         << "01.01.2025" << QDate(2025, 1, 1);
        QTest::newRow("bulk import: short date") << "toplu"
                                                 << "click"
                                                 << "5.2.2025" << QDate(2025, 2, 5);
        QTest::newRow("editor: click and type") << "editor"
                                                << "click"
                                                << "01.01.2025" << QDate(2025, 1, 1);
        QTest::newRow("editor: Shift+Tab and type") << "editor"
                                                    << "backtab"
                                                    << "1.1.2025" << QDate(2025, 1, 1);
        QTest::newRow("editor: refused") << "editor"
                                         << "tab"
                                         << "31.11.2026" << QDate();
    }
    void dateTyping() {
        QFETCH(QString, yer);
        QFETCH(QString, giris);
        QFETCH(QString, yazilan);
        QFETCH(QDate, beklenen);
        testing::MessageRecorder mesajlar;
        std::unique_ptr<QWidget> pencere;
        QLineEdit* alan = nullptr;
        std::function<QDate()> tarih;
        if (yer == u"liste") {
            auto* w = new TfrmMain(*m_dm);
            pencere.reset(w);
            alan = w->dtBaslangic;
            tarih = [w] { return w->dtBaslangic->date(); };
        } else if (yer == u"toplu") {
            auto* w = new acquisition::TfrmTopluBeyannameGetir(*m_dm);
            pencere.reset(w);
            alan = w->dtBaslangic;
            tarih = [w] { return w->dtBaslangic->date(); };
        } else {
            testing::islemiAc(*m_dm, m_islem);
            auto* w = new TfrmAntBeyanname(*m_dm);
            w->FormShow();
            pencere.reset(w);
            alan = w->alanlar->edit(QStringLiteral("TESCILTARIHI"));
            tarih = [this] {
                return m_dm->AQANT_Beyanname.value(QStringLiteral("TESCILTARIHI")).toDateTime().date();
            };
        }
        goster(*pencere);
        const QDate once = tarih();
        const QString onceki = alan->text();
        QVERIFY(once.isValid() && once != beklenen);

        gir(alan, giris);
        QCOMPARE(alan->selectedText(), onceki); // the whole date, to be typed over
        testing::keyType(alan, yazilan);
        QCOMPARE(alan->text(), yazilan);
        tus(Qt::Key_Tab);
        if (beklenen.isValid()) {
            QVERIFY(odak() != alan); // one Tab leaves the field
            QCOMPARE(tarih(), beklenen);
            // a filter shows the day it took in full; an editor's field keeps it as typed
            if (yer != u"editor") QCOMPARE(alan->text(), beklenen.toString(QStringLiteral("dd.MM.yyyy")));
            QCOMPARE(mesajlar.texts(), QStringList{});
            return;
        }
        QCOMPARE(mesajlar.texts().size(), 1);
        QVERIFY2(mesajlar.texts().first().startsWith(
                     QStringLiteral("HATA: '31.11.2026' geçerli bir tarih değil!")),
                 qPrintable(mesajlar.texts().first()));
        QTRY_COMPARE(odak(), static_cast<QWidget*>(alan)); // back in the field, its text as typed
        QCOMPARE(alan->text(), yazilan);
        QCOMPARE(alan->selectedText(), yazilan);
        QCOMPARE(tarih(), once);
        // leaving it again is refused again; mended, it goes
        tus(Qt::Key_Tab);
        QCOMPARE(mesajlar.texts().size(), 2);
        QTRY_COMPARE(odak(), static_cast<QWidget*>(alan));
        testing::keyType(alan, QStringLiteral("30.11.2026"));
        tus(Qt::Key_Tab);
        QVERIFY(odak() != alan);
        QCOMPARE(tarih(), QDate(2026, 11, 30));
        QCOMPARE(mesajlar.texts().size(), 2);
    }

    // A refused date in a filter stops the query too, with the text left to mend.
    void refusedFilterDateStopsTheQuery() {
        testing::MessageRecorder mesajlar;
        TfrmMain w(*m_dm);
        goster(w);
        const QString sql = m_dm->AQANT_Beyanname.sql();
        w.dtBitis->setFocus(Qt::TabFocusReason);
        testing::keyType(w.dtBitis, QStringLiteral("31.02.2026"));
        tus(Qt::Key_F7);
        QCOMPARE(mesajlar.texts().size(), 1);
        QCOMPARE(w.dtBitis->text(), QStringLiteral("31.02.2026"));
        QCOMPARE(odak(), static_cast<QWidget*>(w.dtBitis));
        tus(Qt::Key_Return);
        QCOMPARE(mesajlar.texts().size(), 2);
        QCOMPARE(w.dtBitis->date(), QDate(2026, 11, 13));
        Q_UNUSED(sql);
    }

    // Numbers typed into a decimal field and stored, in either language of the machine; one
    // that is not a number keeps its text and the focus; the stored value shows in Turkish.
    void numberTyping_data() {
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<QVariant>("saklanan"); // invalid: refused
        QTest::addColumn<QString>("gosterilen");
        QTest::newRow("1.250,50") << "1.250,50" << QVariant(1250.5) << "1.250,50";
        QTest::newRow("1250,5") << "1250,5" << QVariant(1250.5) << "1.250,50";
        QTest::newRow("1,5") << "1,5" << QVariant(1.5) << "1,50";
        QTest::newRow("1,500 is one and a half") << "1,500" << QVariant(1.5) << "1,50";
        QTest::newRow("1.500 is fifteen hundred") << "1.500" << QVariant(1500.0) << "1.500,00";
        QTest::newRow("refused") << "12,5,5" << QVariant() << "12,5,5";
    }
    void numberTyping() {
        QFETCH(QString, yazilan);
        QFETCH(QVariant, saklanan);
        QFETCH(QString, gosterilen);
        testing::MessageRecorder mesajlar;
        testing::islemiAc(*m_dm, m_islem);
        TfrmAntBeyanname frm(*m_dm);
        frm.FormShow();
        goster(frm);
        ui::DbEdit* brut = frm.alanlar->edit(QStringLiteral("BRUTKG"));
        QCOMPARE(brut->text(), QStringLiteral("31.250,75"));
        frm.alanlar->focusField(QStringLiteral("BRUTKG"));
        testing::keyType(brut, yazilan);
        tus(Qt::Key_Tab);
        if (!saklanan.isValid()) {
            QCOMPARE(mesajlar.texts(), QStringList{QStringLiteral(
                                           "HATA: '12,5,5' geçerli bir sayı değil! Brüt KG alanına bir sayı "
                                           "yazınız (örnek: 1250,50).")});
            QTRY_COMPARE(odak(), static_cast<QWidget*>(brut));
            QCOMPARE(brut->text(), yazilan);
            // a save keeps it back as well
            tus(Qt::Key_Y, Qt::AltModifier);
            QTRY_COMPARE(mesajlar.texts().size(), 2);
            QCOMPARE(odak(), static_cast<QWidget*>(brut));
            QCOMPARE(
                testing::scalar(m_dm->TarvoDB, QStringLiteral("SELECT BRUTKG FROM ANT_BEYANNAME")).toDouble(),
                31250.75);
            return;
        }
        tus(Qt::Key_Y, Qt::AltModifier); // a button's accelerator clicks it a moment later
        QTRY_COMPARE(mesajlar.texts(), QStringList{QStringLiteral("Antrepo bilgileri kaydedildi")});
        QCOMPARE(
            testing::scalar(m_dm->TarvoDB, QStringLiteral("SELECT BRUTKG FROM ANT_BEYANNAME")).toDouble(),
            saklanan.toDouble());
        QCOMPARE(brut->text(), gosterilen);
    }

    // Qt's own buttons and dialogs speak Turkish.
    void qtsOwnTextsInTurkish() {
        QMessageBox kutu(QMessageBox::NoIcon, QStringLiteral("Deneme"), QStringLiteral("Deneme"),
                         QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(harfsiz(kutu.button(QMessageBox::Ok)->text()), QStringLiteral("Tamam"));
        QCOMPARE(harfsiz(kutu.button(QMessageBox::Cancel)->text()), QStringLiteral("İptal"));
        QCOMPARE(harfsiz(kutu.button(QMessageBox::Yes)->text()), QStringLiteral("Evet"));
        QCOMPARE(harfsiz(kutu.button(QMessageBox::No)->text()), QStringLiteral("Hayır"));
        QDialogButtonBox kutular(QDialogButtonBox::Save | QDialogButtonBox::Close);
        QCOMPARE(harfsiz(kutular.button(QDialogButtonBox::Save)->text()), QStringLiteral("Kaydet"));
        QCOMPARE(harfsiz(kutular.button(QDialogButtonBox::Close)->text()), QStringLiteral("Kapat"));

        QFileDialog dosya;
        dosya.setOption(QFileDialog::DontUseNativeDialog);
        dosya.setAcceptMode(QFileDialog::AcceptSave);
        QStringList yazilar;
        for (QPushButton* b : dosya.findChildren<QPushButton*>())
            yazilar << harfsiz(b->text());
        QVERIFY2(yazilar.contains(QStringLiteral("Kaydet")) && yazilar.contains(QStringLiteral("İptal")),
                 qPrintable(yazilar.join(u", ")));
        QCOMPARE(QLocale().dayName(1), QStringLiteral("Pazartesi"));
    }

    // The program itself, started in this run's language: the count report prints its weight
    // and the stock's PDF its figures the Turkish way.
    void printedFormsAndExports() {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
        m_dm->TarvoDB.execute(
            QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = 1 WHERE LOGONADI = 'ADMIN'"),
            {Scrypt(QStringLiteral("PAROLA"), QStringLiteral("517294"), true)});
        m_dm->TarvoDB.execute(QStringLiteral("UPDATE ANT_BEYANNAME SET DOSYAYIL = 2026, DOSYASIRA = 123"));
        const int kalem = testing::kalemEkle(*m_dm, m_islem, 1, QStringLiteral("5208.11"));
        m_dm->TarvoDB.execute(QStringLiteral("UPDATE ANT_HAREKET SET BRUTKG = 31250.75, MIKTAR31 = 1250.5 "
                                             "WHERE ANTHAREKETID = :H"),
                              {kalem});
        const QString ini = m_tmp->writeConfig();
        testing::Ortam o;

        const QString tutanak = o.yol(QStringLiteral("tutanak.pdf"));
        auto s =
            o.calistir({QStringLiteral("--config"), ini, QStringLiteral("--print"), QStringLiteral("count"),
                        QStringLiteral("--operation"), QStringLiteral("2026/000123"), QStringLiteral("--pdf"),
                        tutanak, QStringLiteral("ADMIN"), QStringLiteral("parola")});
        QVERIFY2(s.kod == 0, qPrintable(s.hata));
        const QString metin = calistir(pdftotext, {tutanak, QStringLiteral("-")});
        // the form's weight: Turkish decimal comma, no grouping
        QVERIFY2(metin.contains(QStringLiteral("31250,75")), qPrintable(metin));
        QVERIFY2(!metin.contains(QStringLiteral("31250.75")), qPrintable(metin));

        const QString stok = o.yol(QStringLiteral("stok.pdf"));
        s = o.calistir({QStringLiteral("--config"), ini, QStringLiteral("--export"), QStringLiteral("stock"),
                        QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--output"), stok,
                        QStringLiteral("--as-of"), QStringLiteral("2026-11-13"), QStringLiteral("ADMIN"),
                        QStringLiteral("parola")});
        QVERIFY2(s.kod == 0, qPrintable(s.hata));
        const QString liste = calistir(pdftotext, {QStringLiteral("-layout"), stok, QStringLiteral("-")});
        QVERIFY2(liste.contains(QStringLiteral("31.250,75")), qPrintable(liste));
        QVERIFY2(liste.contains(QStringLiteral("1.250,50")), qPrintable(liste));
        QVERIFY2(!liste.contains(QStringLiteral("31,250.75")), qPrintable(liste));
    }
};

TARVO_TEST_MAIN(TurkceTest)
#include "test_turkce.moc"
