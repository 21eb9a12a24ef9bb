// The history as the user makes and reads it: every command that writes the register
// leaves its rows under its own name, the operation editor's "Geçmiş", the main window's
// "Değişiklik Geçmişi" page and the export of the history.
#include "support/BeyannameDosyasi.h"
#include "support/ExportReaders.h"
#include "support/GecmisKayitlari.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "support/WebServisi.h"

#include "acquisition/AktarimKomutlari.h"
#include "acquisition/formTopluBeyannameGetir.h"
#include "acquisition/formVeriGetir.h"
#include "history/DegisiklikKaydi.h"
#include "history/GecmisListesi.h"
#include "history/formGecmis.h"
#include "lookup/formAntSabitler.h"
#include "operations/AltPencereler.h"
#include "operations/AntrepoIslemSil.h"
#include "operations/formAntAcma.h"
#include "operations/formAntAltKayit.h"
#include "operations/formAntBeyanname.h"
#include "operations/formAntHareket.h"
#include "operations/formAntOzetBeyan.h"
#include "operations/formAntTeminat.h"
#include "operations/formMain.h"
#include "platform/db/Connection.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/FieldForm.h"
#include "reports/DisaAktarmaKomutu.h"
#include "schema/DataModule1.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextStream>

using testing::gecmis;
using testing::satirlar;
using testing::say;

namespace {

// Builds a timestamp on the given day of March 2024, at 10:00 by default. The dates decide which
// source files each import picks up: mart(3) and mart(4) fall inside the bulk window's 1–5 March
// query, but mart(10), mart(20) and mart(25) do not.
QDateTime mart(int gun, int saat = 10) {
    return QDateTime(QDate(2024, 3, gun), QTime(saat, 0));
}

// Types into a field of a field table as the user does: into it, over what it shows.
void yaz(ui::FieldForm* alanlar, const QString& ad, const QString& metin) {
    // Focuses the field first, as a click would, then selects its whole text, so the typed keys
    // replace the shown value instead of being added to it. For example, typing "1300,75" over
    // "1234,50" leaves 1300,75 and not a joined string.
    alanlar->focusField(ad);
    alanlar->edit(ad)->selectAll();
    testing::keyType(alanlar->edit(ad), metin);
}

// Presses the left mouse button on the widget, as the user does, instead of calling click()
// directly.
void tikla(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

void ekranGoruntusu(QWidget& w, const QString& ad) {
    // Screenshots are written only when TARVO_SCREENSHOT_DIR is set. With it empty the helper
    // returns at once, so normal runs write no files.
    const QString klasor = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
    if (klasor.isEmpty()) return;
    // Lets pending paint events and a short wait pass before grab(), so the image shows the widget
    // as it was last laid out.
    QApplication::processEvents();
    QTest::qWait(100);
    QVERIFY(w.grab().save(QDir(klasor).filePath(ad)));
}

} // namespace

// Each test slot runs against a fresh temporary database and data module, created in init and torn
// down in cleanup. The helpers drive the editors through queued modal drivers, the way the main
// window opens them.
class DegisiklikGecmisiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    // Built on the temporary database in init, and also published through the global DM1 for code
    // that reaches the data module that way.
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<testing::MessageRecorder> m_mesajlar;

    db::Connection& c() { return m_dm->TarvoDB; }
    // Runs a single-value query through say. It serves both for COUNT(*) checks and for looking up
    // one id by a register number.
    int id(const QString& sql) { return say(c(), sql); }

    // Logs in as the admin user. The history rows then carry KULLANICIID 1 and logon ADMIN, as the
    // weight-edit test expects.
    void girisYap() { testing::adminGirisi(*m_dm); }

    // The operation as the main list shows it, current.
    void listede(int islem) { testing::listedeBul(*m_dm, islem); }

    // The operation editor as the main window opens it, its child windows wired as there; the
    // test has queued the drivers of the editor and of the windows it opens, in that order.
    void editorAc(bool yeni) {
        // The callback wires the editor the way the main window does: it attaches the child
        // windows and lets "<< B.Getir" open the fetch window on this data module. The call
        // returns once the editor's modal session ends.
        AntBeyannameDuzenle(nullptr, *m_dm, yeni, [this](TfrmAntBeyanname& frm) {
            AltPencereleriBagla(frm, *m_dm);
            frm.VeriGetir = [this](QWidget* parent, const QString& tescilNo, bool yeniIslem) {
                return acquisition::VeriGetirAc(parent, *m_dm, tescilNo, yeniIslem);
            };
        });
    }

    // A stored operation with an item, two summary declarations and an opening on it and a
    // guarantee, written before the recording began.
    int islemEkle(const QString& tescilNo, int dosyaSira) {
        // Rows are inserted directly with satirEkle, before login, so they are the starting state
        // and not part of the recorded changes. DOSYASIRA 57 with DOSYAYIL 2024 shows as file
        // "2024/000057". BRUTKG 1234.5 appears in the history as "1234.50".
        const int islem = testing::satirEkle(c(), QStringLiteral("ANT_BEYANNAME"),
                                             {{QStringLiteral("DOSYAYIL"), 2024},
                                              {QStringLiteral("DOSYASIRA"), dosyaSira},
                                              {QStringLiteral("GIRISCIKIS"), 0},
                                              {QStringLiteral("TESCILNO"), tescilNo},
                                              {QStringLiteral("TESCILTARIHI"), mart(2)},
                                              {QStringLiteral("ANTREPOKODU"), QStringLiteral("A01")},
                                              {QStringLiteral("BEYANTURU"), QStringLiteral("AN")},
                                              {QStringLiteral("REJIMKODU"), QStringLiteral("7100")},
                                              {QStringLiteral("BRUTKG"), 1234.5},
                                              {QStringLiteral("KULLANICI"), 2}});
        const int kalem = testing::satirEkle(c(), QStringLiteral("ANT_HAREKET"),
                                             {{QStringLiteral("ANTBEYANNAMEID"), islem},
                                              {QStringLiteral("KALEMSIRANO"), 1},
                                              {QStringLiteral("GTIP"), QStringLiteral("8471.30.00.00")},
                                              {QStringLiteral("BRUTKG"), 100.5}});
        // The item gets two summary declarations, OB-1 and OB-2, plus one opening. Deleting the
        // item therefore yields two "Özet Beyan" rows, one "Açma" row and then the "Kalem" row.
        for (int o = 1; o <= 2; ++o)
            testing::satirEkle(c(), QStringLiteral("ANT_OZETBEYAN"),
                               {{QStringLiteral("ANTHAREKETID"), kalem},
                                {QStringLiteral("OZETBEYANNO"), QStringLiteral("OB-%1").arg(o)}});
        testing::satirEkle(c(), QStringLiteral("ANT_ACMA"),
                           {{QStringLiteral("ANTHAREKETID"), kalem},
                            {QStringLiteral("ACILACAKBEYANNAMENUMARASI"), QStringLiteral("ACILAN-1")},
                            {QStringLiteral("ACMAMIKTARI"), 1.5}});
        testing::satirEkle(c(), QStringLiteral("ANT_TEMINAT"),
                           {{QStringLiteral("ANTBEYANNAMEID"), islem},
                            {QStringLiteral("TEMINATTURUKODU"), QStringLiteral("NK")},
                            {QStringLiteral("TEMINATTUTARI"), 1000}});
        return islem;
    }

private slots:
    // The clock is fixed at 2 January 2025, 09:30, which is the program's day. The history page
    // shows this day as its default end date.
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        m_mesajlar = std::make_unique<testing::MessageRecorder>();
        sys::Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(9, 30)));
    }
    // Teardown runs in reverse order of setup. The modal hook set by a test is cleared so it
    // cannot catch the next test's dialogs. DM1 is reset before the data module is destroyed so
    // the global never points at freed memory. Finally the clock is unfixed.
    void cleanup() {
        ui::setModalHook({});
        m_mesajlar.reset();
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
        sys::Clock::setFixed({});
    }

    // The gross weight changed in the operation editor and saved: one history row with the old
    // and the new weight, the user and the editor's name.
    void aWeightEditInTheEditor() {
        // Sequence 57 is the file number the later title checks read as "2024/000057".
        const int islem = islemEkle(QStringLiteral("T1"), 57);
        girisYap();
        listede(islem);
        testing::ModalDriver modal;
        // The driver runs when the editor's modal window opens. "1300,75" uses a decimal comma,
        // and the stored value is recorded as "1300.75".
        modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) {
            yaz(frm.alanlar, QStringLiteral("BRUTKG"), QStringLiteral("1300,75"));
            tikla(frm.btnKaydet);
        });
        editorAc(false);
        // Zero unexpected means no modal window opened beyond the queued editor.
        QCOMPARE(modal.unexpected(), 0);
        QCOMPARE(m_mesajlar->texts(), QStringList{QStringLiteral("Antrepo bilgileri kaydedildi")});
        // The assertion expects exactly one row, with its columns joined by "|". The operation id
        // appears twice because the changed table is ANT_BEYANNAME itself: the key and the owning
        // operation are the same row. ISLEM is G for an update, and KOMUT is the editor's title.
        QCOMPARE(gecmis(c(), QStringLiteral("TABLO, ANAHTAR, ANTBEYANNAMEID, ISLEM, KOLON, ESKIDEGER, YENIDEGER, "
                                            "KULLANICIID, KULLANICILOGON, KOMUT")),
                 QVariantList{QStringLiteral("ANT_BEYANNAME|%1|%1|G|BRUTKG|1234.50|1300.75|1|ADMIN|Antrepo Giriş & "
                                             "Güncelleme")
                                  .arg(islem)});
    }

    // Every command that writes the register, driven as the user drives it, leaves rows under
    // its own name; played back from the start, the history gives the tables as they are.
    void everyWritingCommandRecords() {
        // The fake service holds one customs declaration. The UPDATE points external service 1 at
        // the fake service's address, so the WS1 fetch further down reaches it.
        testing::WebServisi servis;
        testing::gumrukBeyannamesiEkle(servis.gumruk(), QStringLiteral("25330100AN000123"), 2, 1, 1);
        c().execute(QStringLiteral("UPDATE ANT_SABITLER SET STANDARTVERIKAYNAK = 0, EXTSERVIS1AKTIF = 1, "
                                   "EXTSERVIS1ADI = 'Merkez', EXTSERVIS1ADRES = :A, EXTSERVIS1KULLANICI = 'u', "
                                   "EXTSERVIS1SIFRE = 'p'"),
                    {servis.adres()});
        // Adds a source file with two items (1 and 2), one opening, one summary declaration and
        // one guarantee. Its file number is the day it is dated.
        const auto dosya = [&](const QString& no, int gun) {
            testing::dosyaEkle(c(), {.tescilNo = no,
                                     .tescilTarihi = mart(gun),
                                     .kalemSiraNolari = {1, 2},
                                     .acmaSayisi = 1,
                                     .ozetBeyanSayisi = 1,
                                     .teminatSayisi = 1,
                                     .dosyaNo = gun});
        };
        dosya(QStringLiteral("F1"), 20);                                   // the editor's fetch
        dosya(QStringLiteral("B1"), 3), dosya(QStringLiteral("B2"), 4);   // the bulk import window
        dosya(QStringLiteral("I1"), 10), dosya(QStringLiteral("I2"), 11); // --import
        dosya(QStringLiteral("C1"), 25);                                   // --fetch
        // This snapshot is taken before login, so nothing is recorded yet. At the end, replaying
        // every history row over this snapshot must rebuild the current tables.
        const testing::TabloMetinleri once = testing::antrepoTablolari(c());
        girisYap();
        m_dm->AQANT_Beyanname.open();

        // Runs one command; its new rows must name it (or, for what the editor does after a
        // fetch, the editor: ek) and hold each TABLE/ACTION of beklenen.
        int sonSira = 0;
        // Runs one step and then reads the distinct "KOMUT TABLE/ACTION" strings of every row
        // newer than the last SIRA seen. Each expected entry must appear under komut, and every
        // new row must start with komut or with ek. For example, the first step must produce
        // "Antrepo Giriş & Güncelleme ANT_BEYANNAME/E". sonSira is advanced before the checks, so
        // each later step is judged only on its own rows.
        const auto adim = [&](const QString& komut, const QStringList& beklenen, const std::function<void()>& is,
                              const QString& ek = {}) {
            is();
            const QVariantList yeni = gecmis(c(), QStringLiteral("DISTINCT KOMUT || ' ' || TABLO || '/' || ISLEM"),
                                             QStringLiteral("SIRA > %1").arg(sonSira));
            QStringList bulunan;
            for (const QVariant& v : yeni)
                bulunan << v.toString();
            sonSira = testing::sonSira(c());
            for (const QString& b : beklenen)
                QVERIFY2(bulunan.contains(komut + u' ' + b), qPrintable(komut + u' ' + b + QStringLiteral(" yok: ") +
                                                                        bulunan.join(QStringLiteral(", "))));
            for (const QString& b : bulunan)
                QVERIFY2(b.startsWith(komut + u' ') || (!ek.isEmpty() && b.startsWith(ek + u' ')),
                         qPrintable(komut + QStringLiteral(": ") + b));
        };

        // a new operation typed by hand, then its weight changed
        const QString editorAdi = QStringLiteral("Antrepo Giriş & Güncelleme");
        // In these steps E marks a new row, G an update and S a delete.
        adim(editorAdi, {"ANT_BEYANNAME/E"}, [&] {
            testing::ModalDriver modal;
            modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) {
                yaz(frm.alanlar, QStringLiteral("TESCILNO"), QStringLiteral("25330100AN000777"));
                // Dates are typed in the dd.MM.yyyy form.
                yaz(frm.alanlar, QStringLiteral("TESCILTARIHI"), QStringLiteral("02.01.2025"));
                yaz(frm.alanlar, QStringLiteral("ANTREPOKODU"), QStringLiteral("A01"));
                tikla(frm.btnKaydet);
            });
            editorAc(true);
            QCOMPARE(modal.unexpected(), 0);
        });
        // Looks up the hand-typed operation by its register number. The following steps reopen it
        // from the list.
        const int elle = id(QStringLiteral("SELECT ANTBEYANNAMEID FROM ANT_BEYANNAME WHERE TESCILNO = '25330100AN000777'"));
        QVERIFY(elle > 0);
        adim(editorAdi, {"ANT_BEYANNAME/G"}, [&] {
            listede(elle);
            testing::ModalDriver modal;
            modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) {
                yaz(frm.alanlar, QStringLiteral("BRUTKG"), QStringLiteral("1500"));
                tikla(frm.btnKaydet);
            });
            editorAc(false);
        });
        // the item, guarantee, summary declaration and opening editors, from the operation editor
        adim(QStringLiteral("Antrepo Hareket Giriş & Güncelleme"), {"ANT_HAREKET/E"}, [&] {
            listede(elle);
            testing::ModalDriver modal;
            modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) { tikla(frm.btnYeniSatir); });
            modal.then<TfrmAntHareket>([](TfrmAntHareket& frm) {
                yaz(frm.alanlar, QStringLiteral("KALEMSIRANO"), QStringLiteral("1"));
                yaz(frm.alanlar, QStringLiteral("GTIP"), QStringLiteral("8471300000"));
                yaz(frm.alanlar, QStringLiteral("BRUTKG"), QStringLiteral("10,5"));
                tikla(frm.btnKaydet);
            });
            editorAc(false);
            QCOMPARE(modal.unexpected(), 0);
        });
        QString ozetAdi, acmaAdi;
        // The new summary declaration is reached through the current item: "Satır Güncelle" opens
        // the item editor, and its "new" button opens the shared sub-record window.
        adim(QStringLiteral("Özet Beyan Giriş & Güncelleme"), {"ANT_OZETBEYAN/E"}, [&] {
            listede(elle);
            testing::ModalDriver modal;
            modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) { tikla(frm.btnSatirGuncelle); });
            modal.then<TfrmAntHareket>([](TfrmAntHareket& frm) { tikla(frm.btnOzetBeyanYeni); });
            modal.then<TfrmAntAltKayit>([&](TfrmAntAltKayit& frm) {
                ozetAdi = frm.windowTitle();
                yaz(frm.alanlar, QStringLiteral("OZETBEYANNO"), QStringLiteral("OB-9"));
                tikla(frm.btnKaydet);
            });
            editorAc(false);
            QCOMPARE(modal.unexpected(), 0);
        });
        // The sub-record window's title is the command name its rows carry.
        QCOMPARE(ozetAdi, QStringLiteral("Özet Beyan Giriş & Güncelleme"));
        adim(QStringLiteral("Teminat Giriş & Güncelleme"), {"ANT_TEMINAT/E"}, [&] {
            listede(elle);
            testing::ModalDriver modal;
            modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) { tikla(frm.btnTeminatYeni); });
            modal.then<TfrmAntAltKayit>([](TfrmAntAltKayit& frm) {
                yaz(frm.alanlar, QStringLiteral("TEMINATTURUKODU"), QStringLiteral("NK"));
                yaz(frm.alanlar, QStringLiteral("TEMINATTUTARI"), QStringLiteral("250"));
                tikla(frm.btnKaydet);
            });
            editorAc(false);
            QCOMPARE(modal.unexpected(), 0);
        });
        // openings belong to the items of exits; the editor is opened on the item as the item
        // editor opens it
        adim(QStringLiteral("TCGB Açma Giriş & Güncelleme"), {"ANT_ACMA/E"}, [&] {
            // Opens the opening editor as the item editor would. The item query is parameterised
            // to the hand-typed operation, and the opening query to that operation's first item.
            // Both queries are closed again after the editor returns.
            m_dm->AQANT_Hareket.close();
            m_dm->AQANT_Hareket.setParam(QStringLiteral("ANTBEYANNAMEID"), elle);
            m_dm->AQANT_Hareket.open();
            m_dm->AQANT_Acma.close();
            m_dm->AQANT_Acma.setParam(QStringLiteral("ANTHAREKETID"),
                                      m_dm->AQANT_Hareket.value(QStringLiteral("ANTHAREKETID")));
            m_dm->AQANT_Acma.open();
            testing::ModalDriver modal;
            modal.then<TfrmAntAltKayit>([&](TfrmAntAltKayit& frm) {
                acmaAdi = frm.windowTitle();
                yaz(frm.alanlar, QStringLiteral("ACILACAKBEYANNAMENUMARASI"), QStringLiteral("24330100AN000001"));
                yaz(frm.alanlar, QStringLiteral("ACMAMIKTARI"), QStringLiteral("1"));
                tikla(frm.btnKaydet);
            });
            AntAcmaDuzenle(nullptr, *m_dm, true);
            m_dm->AQANT_Acma.close();
            m_dm->AQANT_Hareket.close();
        });
        // deletes: a summary declaration in the item editor, a guarantee and the item in the
        // operation editor
        adim(QStringLiteral("Özet Beyan Sil"), {"ANT_OZETBEYAN/S"}, [&] {
            listede(elle);
            testing::ModalDriver modal;
            modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) { tikla(frm.btnSatirGuncelle); });
            modal.then<TfrmAntHareket>([](TfrmAntHareket& frm) { tikla(frm.btnOzetBeyanSil); });
            editorAc(false);
        });
        adim(QStringLiteral("Teminat Sil"), {"ANT_TEMINAT/S"}, [&] {
            listede(elle);
            testing::ModalDriver modal;
            modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) { tikla(frm.btnTeminatSil); });
            editorAc(false);
        });
        // Deleting the item also deletes its opening under the same command. The summary
        // declaration added above was already deleted, so no ANT_OZETBEYAN row is expected here.
        adim(QStringLiteral("Kalem Sil"), {"ANT_ACMA/S", "ANT_HAREKET/S"}, [&] {
            listede(elle);
            testing::ModalDriver modal;
            modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) { tikla(frm.btnSatirSil); });
            editorAc(false);
        });
        // the fetch from the customs database and from the web service, through "<< B.Getir"
        adim(QStringLiteral("Veri Getirme"), {"ANT_BEYANNAME/E", "ANT_HAREKET/E", "ANT_ACMA/E", "ANT_OZETBEYAN/E",
                                              "ANT_TEMINAT/E"},
             [&] {
                 // Register number F1 is fetched from the customs database into a new operation.
                 // The editor's own save after the fetch may write rows under the editor's name,
                 // which is allowed through ek.
                 m_dm->AQANT_Beyanname.open();
                 testing::ModalDriver modal;
                 modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) {
                     yaz(frm.alanlar, QStringLiteral("TESCILNO"), QStringLiteral("F1"));
                     tikla(frm.btnBGetir);
                 });
                 modal.then<acquisition::TfrmVeriGetir>([](acquisition::TfrmVeriGetir& frm) { tikla(frm.btnGetir); });
                 editorAc(true);
                 QCOMPARE(modal.unexpected(), 0);
             },
             editorAdi); // which files the operation under its declaration's year
        // The fetch must leave exactly one DOSYAYIL update: from 2025, the fixed clock's year, to
        // 2024, the year of F1's March 2024 declaration.
        QCOMPARE(gecmis(c(), QStringLiteral("KOMUT || ' ' || KOLON || ' ' || ESKIDEGER || ' ' || YENIDEGER"),
                        QStringLiteral("ISLEM = 'G' AND KOLON = 'DOSYAYIL'")),
                 QVariantList{QStringLiteral("Antrepo Giriş & Güncelleme DOSYAYIL 2025 2024")});
        // F1 was added with two items, and both must have arrived.
        QCOMPARE(id(QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET h JOIN ANT_BEYANNAME b ON b.ANTBEYANNAMEID = "
                                   "h.ANTBEYANNAMEID WHERE b.TESCILNO = 'F1'")),
                 2);
        adim(QStringLiteral("Veri Getirme"), {"ANT_BEYANNAME/E", "ANT_HAREKET/E", "ANT_OZETBEYAN/E", "ANT_TEMINAT/E"},
             [&] {
                 m_dm->AQANT_Beyanname.open();
                 testing::ModalDriver modal;
                 modal.then<TfrmAntBeyanname>([](TfrmAntBeyanname& frm) {
                     yaz(frm.alanlar, QStringLiteral("TESCILNO"), QStringLiteral("25330100AN000123"));
                     tikla(frm.btnBGetir);
                 });
                 modal.then<acquisition::TfrmVeriGetir>([](acquisition::TfrmVeriGetir& frm) {
                     // Clicks near the left edge of the WS1 radio button, on its indicator rather
                     // than its label, and then checks that the group reports WS1 as selected
                     // before fetching.
                     QRadioButton* ws1 = frm.rgKaynak->button(acquisition::TfrmVeriGetir::WS1);
                     QTest::mouseClick(ws1, Qt::LeftButton, {}, QPoint(ws1->height() / 2, ws1->height() / 2));
                     QCOMPARE(frm.rgKaynak->itemIndex(), int(acquisition::TfrmVeriGetir::WS1));
                     tikla(frm.btnGetir);
                 });
                 editorAc(true);
             },
             editorAdi);
        // The web-service fetch must create exactly one operation for that register number.
        QCOMPARE(id(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE TESCILNO = '25330100AN000123'")), 1);
        // the bulk import, from its window and unattended
        adim(QStringLiteral("Toplu Beyanname Getir"), {"ANT_BEYANNAME/E", "ANT_HAREKET/E", "ANT_TEMINAT/E"}, [&] {
            testing::ModalDriver modal;
            modal.then<acquisition::TfrmTopluBeyannameGetir>([](acquisition::TfrmTopluBeyannameGetir& frm) {
                // The range 1–5 March covers only B1 (day 3) and B2 (day 4). F1, I1, I2 and C1 are
                // dated outside it.
                frm.dtBaslangic->setDate(QDate(2024, 3, 1));
                frm.dtBitis->setDate(QDate(2024, 3, 5));
                tikla(frm.btnSorgula);
                tikla(frm.btnOlustur);
            });
            acquisition::TopluBeyannameGetirAc(nullptr, *m_dm);
        });
        QCOMPARE(id(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE TESCILNO IN ('B1', 'B2')")), 2);
        // The unattended import takes the 10–11 March files, I1 and I2, under the chosen regime
        // filter. Its rows are named "--import", and 0 is its success result. Its output goes to a
        // string that the test ignores.
        adim(QStringLiteral("--import"), {"ANT_BEYANNAME/E", "ANT_HAREKET/E", "ANT_ACMA/E"}, [&] {
            acquisition::TopluFiltre f;
            f.baslangic = QDate(2024, 3, 10);
            f.bitis = QDate(2024, 3, 11);
            f.rejim = acquisition::RejimSecimi::R71XX_XX71;
            QString cikti;
            QTextStream out(&cikti);
            QCOMPARE(acquisition::TopluIceAktar(*m_dm, f, out), 0);
        });
        // The unattended single fetch of C1 records its rows under "--fetch".
        adim(QStringLiteral("--fetch"), {"ANT_BEYANNAME/E", "ANT_HAREKET/E"}, [&] {
            QString cikti;
            QTextStream out(&cikti);
            QCOMPARE(acquisition::TekBeyannameGetir(*m_dm, QStringLiteral("C1"), 0, out), 0);
        });
        // Changing the report link in the constants window records an update to ANT_SABITLER.
        adim(QStringLiteral("Sabitler"), {"ANT_SABITLER/G"}, [&] {
            testing::ModalDriver modal;
            modal.then<TfrmAntSabitler>([](TfrmAntSabitler& frm) {
                frm.edtRaporLink->setFocus();
                frm.edtRaporLink->selectAll();
                testing::keyType(frm.edtRaporLink, QStringLiteral("http://rapor.local/"));
                tikla(frm.btnKaydet);
            });
            AntSabitlerDuzenle(nullptr);
        });
        // "Antrepo İşlem Sil" on the fetched operation
        adim(QStringLiteral("Antrepo İşlem Sil"), {"ANT_BEYANNAME/S", "ANT_HAREKET/S", "ANT_ACMA/S",
                                                   "ANT_OZETBEYAN/S", "ANT_TEMINAT/S"},
             [&] {
                 // Deleting the fetched operation F1 must record a delete in each of the five
                 // tables under the one command name.
                 listede(id(QStringLiteral("SELECT ANTBEYANNAMEID FROM ANT_BEYANNAME WHERE TESCILNO = 'F1'")));
                 QVERIFY(operations::AntrepoIslemSil(*m_dm));
             });

        // No message shown during the whole run may carry "HATA".
        QVERIFY2(!m_mesajlar->texts().join(u'\n').contains(QStringLiteral("HATA")),
                 qPrintable(m_mesajlar->texts().join(u'\n')));
        QStringList farklar;
        // Replaying the history from the pre-login snapshot must give the tables exactly as they
        // are now. Any differences listed in farklar must be empty.
        QCOMPARE(testing::gecmistenKur(c(), once, 0, &farklar), testing::antrepoTablolari(c()));
        QCOMPARE(farklar, QStringList());
        // The history's own check must pass. The number of rows it counts must equal the last SIRA
        // the steps read.
        const history::DogrulamaSonucu d = history::GecmisiDogrula(c());
        QVERIFY2(d.tamam, qPrintable(d.hata));
        QCOMPARE(d.satirSayisi, qint64(sonSira));
    }

    // F8 in the editor lists the operation's history, newest first, with its items' and
    // their rows'; another operation's rows are not among them. After the operation is deleted
    // its history still reads whole, and its export is the list as shown.
    void theEditorsHistory() {
        const int islem = islemEkle(QStringLiteral("T1"), 57);
        // A second operation is edited directly on the dataset. Its row gives the editor's history
        // list something it must leave out.
        const int baska = islemEkle(QStringLiteral("T2"), 58);
        const int kalem = id(QStringLiteral("SELECT ANTHAREKETID FROM ANT_HAREKET WHERE ANTBEYANNAMEID = %1").arg(islem));
        girisYap();
        listede(baska);
        m_dm->AQANT_Beyanname.edit();
        m_dm->AQANT_Beyanname.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral("BAŞKA"));
        m_dm->AQANT_Beyanname.post();
        listede(islem);
        // Answers yes to the confirmation that the item delete asks for.
        m_mesajlar->answer(true);
        testing::ModalDriver modal;
        // A single editor session performs a save of BRUTKG and ACIKLAMA, an item delete and a
        // NETKG save, and then opens the history with F8. This gives three entries, listed newest
        // first.
        modal.then<TfrmAntBeyanname>([&](TfrmAntBeyanname& frm) {
            yaz(frm.alanlar, QStringLiteral("BRUTKG"), QStringLiteral("1300"));
            yaz(frm.alanlar, QStringLiteral("ACIKLAMA"), QStringLiteral("TARTIM FARKI"));
            tikla(frm.btnKaydet);
            tikla(frm.btnSatirSil);
            yaz(frm.alanlar, QStringLiteral("NETKG"), QStringLiteral("1200"));
            tikla(frm.btnKaydet);
            QTest::keyClick(frm.alanlar->edit(QStringLiteral("NETKG")), Qt::Key_F8);
        });
        QStringList gorulen;
        QString baslik;
        // Collects each entry's summary text and checks that the grid shows one row per record of
        // the dataset.
        modal.then<TfrmIslemGecmisi>([&](TfrmIslemGecmisi& frm) {
            baslik = frm.windowTitle();
            db::Dataset& ds = frm.dsGecmis;
            for (int r = 0; r < ds.recordCount(); ++r)
                gorulen << ds.valueAt(r, ds.fieldIndex(QStringLiteral("DEGISIKLIKLERSTR"))).toString();
            QCOMPARE(frm.grid->gridModel()->rowCount(), ds.recordCount());
            // under the list, the current row's columns: the newest save's one
            const auto alanlar = [&] {
                QStringList out;
                for (int r = 0; r < frm.tblAlanlar->rowCount(); ++r) {
                    QStringList h;
                    for (int k = 0; k < frm.tblAlanlar->columnCount(); ++k)
                        h << frm.tblAlanlar->item(r, k)->text();
                    out << h.join(u'|');
                }
                return out;
            };
            QCOMPARE(alanlar(), QStringList{QStringLiteral("İşlem|%1|Güncelleme|NETKG||1200.00").arg(islem)});
            // the item's delete: every value of each of its rows, children first
            QTest::keyClick(frm.grid, Qt::Key_Down);
            const QStringList silinen = alanlar();
            QVERIFY2(silinen.size() > 10, qPrintable(silinen.join(u'\n')));
            QVERIFY(silinen.first().startsWith(QStringLiteral("Özet Beyan|")));
            QVERIFY(silinen.last().startsWith(QStringLiteral("Kalem|")));
            QVERIFY(silinen.contains(QStringLiteral("Kalem|%1|Silme|GTIP|8471.30.00.00|").arg(kalem)));
            // Returns to the newest entry and checks that the grid carries a Ctrl+E action.
            QTest::keyClick(frm.grid, Qt::Key_Up);
            bool ctrlE = false;
            for (QAction* a : frm.grid->actions())
                ctrlE = ctrlE || a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_E);
            QVERIFY(ctrlE);
            frm.resize(1300, 560);
            ekranGoruntusu(frm, QStringLiteral("gecmis-islem.png"));
        });
        editorAc(false);
        QCOMPARE(modal.unexpected(), 0);
        // Zero pending means both queued drivers ran.
        QCOMPARE(modal.pending(), 0);
        // The title joins DOSYAYIL with DOSYASIRA padded to six digits: 2024 and 57 become
        // "2024/000057".
        QCOMPARE(baslik, QStringLiteral("Değişiklik Geçmişi - Dosya 2024/000057"));
        // newest first: the second save, the item's delete (its rows before it), the first save
        QCOMPARE(gorulen.size(), 3);
        // A column that was empty before the save shows "(boş)" as its old value.
        QCOMPARE(gorulen[0], QStringLiteral("İşlem %1 güncellendi (NETKG: (boş) → 1200.00)").arg(islem));
        // Row ids of the summary declarations and the opening vary, so they are matched as \d+.
        // Only the item's id is fixed.
        QVERIFY2(QRegularExpression(QStringLiteral("^Özet Beyan \\d+ silindi; Özet Beyan \\d+ silindi; Açma \\d+ "
                                                   "silindi; Kalem %1 silindi$")
                                        .arg(kalem))
                     .match(gorulen[1])
                     .hasMatch(),
                 qPrintable(gorulen[1]));
        QCOMPARE(gorulen[2],
                 QStringLiteral("İşlem %1 güncellendi (BRUTKG: 1234.50 → 1300.00, ACIKLAMA: (boş) → TARTIM FARKI)")
                     .arg(islem));

        // deleted, the operation's history reads the same, and more
        listede(islem);
        // After the operation is deleted, its history is opened directly. The hook reads the
        // dialog's rows and title and returns 0 without showing the dialog.
        QVERIFY(operations::AntrepoIslemSil(*m_dm));
        int satir = 0;
        ui::setModalHook([&](QDialog& d) {
            auto& frm = dynamic_cast<TfrmIslemGecmisi&>(d);
            satir = frm.dsGecmis.recordCount();
            baslik = frm.windowTitle();
            return 0;
        });
        IslemGecmisiGoster(nullptr, *m_dm, islem);
        QCOMPARE(baslik, QStringLiteral("Değişiklik Geçmişi - Dosya 2024/000057"));
        // Every row linked to the operation is listed. This is more than the three shown before,
        // because the delete adds its own rows.
        QCOMPARE(satir, say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIK WHERE ANTBEYANNAMEID = %1").arg(islem)));
        QVERIFY(satir > gorulen.size());
    }

    // The page lists by date range, user and file number, a deleted operation's number too,
    // newest first; "Dışa Aktar…" and --export write the list as shown.
    void theHistoryPage() {
        const int islem = islemEkle(QStringLiteral("T1"), 57);
        const int baska = islemEkle(QStringLiteral("T2"), 58);
        // ADMIN changes the first operation, AHMET the second; the first is then deleted
        girisYap();
        // The history::Komut lives until the lambda returns, spanning the edit and the post.
        const auto editorde = [&](int id, const QString& alan, const QVariant& deger) {
            const history::Komut komut(QStringLiteral("Antrepo Giriş & Güncelleme"));
            listede(id);
            m_dm->AQANT_Beyanname.edit();
            m_dm->AQANT_Beyanname.setValue(alan, deger);
            m_dm->AQANT_Beyanname.post();
        };
        editorde(islem, QStringLiteral("BRUTKG"), 1300);
        // Switches the session to AHMET and restarts the history recording before AHMET's edit.
        // girisYap then returns to ADMIN for the delete.
        m_dm->KullaniciId = id(QStringLiteral("SELECT KULLANICIID FROM KULLANICI WHERE LOGONADI = 'AHMET'"));
        m_dm->KullaniciLOGON = QStringLiteral("AHMET");
        history::GecmisKaydiniBaslat(*m_dm);
        editorde(baska, QStringLiteral("ACIKLAMA"), QStringLiteral("AHMET'İN NOTU"));
        girisYap();
        listede(islem);
        QVERIFY(operations::AntrepoIslemSil(*m_dm));
        // The total number of rows is the count every unfiltered listing below must match.
        const int hepsi = say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIK"));
        // This is the real date, not the fixed clock: the rows were stamped by the server, so the
        // filters span yesterday to today.
        const QDate bugun = QDate::currentDate();

        TfrmMain w(*m_dm);
        w.showNormal();
        w.resize(1500, 760);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.lstSayfalar->setCurrentItem(
            w.lstSayfalar->findItems(QStringLiteral("Değişiklik Geçmişi"), Qt::MatchExactly).value(0));
        QCOMPARE(w.sayfalar->currentWidget(), w.gecmis);
        TGecmisPaneli& p = *w.gecmis;
        // The default end date is the fixed clock's day, 2 January 2025.
        QCOMPARE(p.dtBitis->date(), QDate(2025, 1, 2)); // the program's day
        // the rows were written by the server's clock, today
        p.dtBitis->setDate(bugun);
        p.dtBaslangic->setDate(bugun.addDays(-1));
        QTest::keyClick(p.grid, Qt::Key_F7);
        QCOMPARE(p.dsGecmis.recordCount(), hepsi);
        QCOMPARE(p.lblSatir->text(), QStringLiteral("Satır: %1").arg(hepsi));
        // newest first
        QVERIFY2(p.dsGecmis.value(QStringLiteral("DEGISIKLIKLERSTR")).toString().endsWith(
                     QStringLiteral("; İşlem %1 silindi").arg(islem)),
                 qPrintable(p.dsGecmis.value(QStringLiteral("DEGISIKLIKLERSTR")).toString()));
        QCOMPARE(p.cbKullanici->itemText(0), QStringLiteral("Tümü"));

        // by user: AHMET's one change
        const int ahmet = p.cbKullanici->findText(QStringLiteral("AHMET"), Qt::MatchStartsWith);
        QVERIFY(ahmet > 0);
        p.cbKullanici->setCurrentIndex(ahmet);
        emit p.cbKullanici->activated(ahmet);
        QCOMPARE(p.dsGecmis.recordCount(), 1);
        QCOMPARE(p.tblAlanlar->rowCount(), 1);
        // Column 3 of the field table is the column name, and column 5 is the new value.
        QCOMPARE(p.tblAlanlar->item(0, 3)->text(), QStringLiteral("ACIKLAMA"));
        QCOMPARE(p.tblAlanlar->item(0, 5)->text(), QStringLiteral("AHMET'İN NOTU"));
        QCOMPARE(p.dsGecmis.value(QStringLiteral("DOSYANOSTR")).toString(), QStringLiteral("2024/000058"));
        // Resetting to "Tümü" emits no signal. The next query, started by Return, applies it
        // together with the file number.
        p.cbKullanici->setCurrentIndex(0);

        // by file number: the deleted operation's, with every row it had
        p.edDosyaNo->setText(QStringLiteral("2024/000057"));
        QTest::keyClick(p.edDosyaNo, Qt::Key_Return);
        // Filtering by the deleted operation's number returns every row except AHMET's change on
        // 2024/000058.
        QCOMPARE(p.dsGecmis.recordCount(), hepsi - 1);
        QCOMPARE(p.dsGecmis.value(QStringLiteral("DOSYANOSTR")).toString(), QStringLiteral("2024/000057"));
        // A bare "57" is not in year/sequence form. The page reports the error and leaves the list
        // as it was.
        p.edDosyaNo->setText(QStringLiteral("57"));
        QTest::keyClick(p.grid, Qt::Key_F7);
        QCOMPARE(m_mesajlar->texts().last(),
                 QStringLiteral("HATA: Dosya No yıl/sıra biçiminde yazılır (örneğin 2025/000123): \"57\""));
        QCOMPARE(p.dsGecmis.recordCount(), hepsi - 1); // the list stays as it was
        p.edDosyaNo->clear();

        // by date: a range without the rows
        p.dtBaslangic->setDate(bugun.addDays(-10));
        p.dtBitis->setDate(bugun.addDays(-2));
        QTest::keyClick(p.grid, Qt::Key_F7);
        QCOMPARE(p.dsGecmis.recordCount(), 0);
        p.dtBaslangic->setDate(bugun.addDays(-1));
        p.dtBitis->setDate(bugun);
        QTest::keyClick(p.grid, Qt::Key_F7);
        QCOMPARE(p.dsGecmis.recordCount(), hepsi);

        // the export of the page, and --export history, write the rows shown
        bool ctrlE = false;
        // The grid must offer an action titled "Dışa Aktar…" on Ctrl+E.
        for (QAction* a : p.grid->actions())
            ctrlE = ctrlE || (a->text() == QStringLiteral("Dışa Aktar…") &&
                              a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_E));
        QVERIFY(ctrlE);
        // The export is written to a CSV file in the temporary folder, over the same date range as
        // the page. 0 is the success result.
        const QString dosya = QDir(m_tmp->dir()).filePath(QStringLiteral("gecmis.csv"));
        reports::DisaAktarmaSecenekleri s;
        s.liste = reports::DisaAktarilanListe::Gecmis;
        s.dosya = dosya;
        s.baslangic = bugun.addDays(-1);
        s.bitis = bugun;
        QString cikti;
        QTextStream out(&cikti);
        QCOMPARE(reports::ListeDisaAktar(*m_dm, s, out), 0);
        const QList<QStringList> csv = testing::readCsv(dosya);
        QStringList basliklar;
        for (const ui::DbGridColumn& k : history::GecmisKolonlari())
            basliklar << k.title;
        // The header row sits just above the last hepsi rows. For example, with 12 rows the header
        // is at index size−13. The last row is the oldest entry, ADMIN's BRUTKG change, because
        // the list is newest first.
        QVERIFY(csv.size() > hepsi);
        QCOMPARE(csv.at(csv.size() - hepsi - 1), basliklar);
        QCOMPARE(csv.last().at(basliklar.indexOf(QStringLiteral("Değişiklikler"))),
                 QStringLiteral("İşlem %1 güncellendi (BRUTKG: 1234.50 → 1300.00)").arg(islem));
        QCOMPARE(csv.last().at(basliklar.indexOf(QStringLiteral("Kullanıcı"))), QStringLiteral("ADMIN"));

        // Takes the screenshot of the main window showing the history page.
        ekranGoruntusu(w, QStringLiteral("gecmis-sayfasi.png"));
    }
};

TARVO_TEST_MAIN(DegisiklikGecmisiTest)
#include "test_degisiklik_gecmisi.moc"
