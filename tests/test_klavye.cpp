// The keyboard as the clerks use it all day: Enter on a focused button presses that button,
// Enter in a filter queries and on a list row opens it, Tab leaves every grid, arrows choose
// in radio groups, the stock page has its key, F4 and a registration-number filter, every
// command button its accelerator, and date fields a key for today.
#include "support/IslemKayitlari.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include "acquisition/formTopluBeyannameGetir.h"
#include "acquisition/formVeriGetir.h"
#include "diagnostics/formHakkinda.h"
#include "lookup/formSecim.h"
#include "operations/AltPencereler.h"
#include "operations/formAntAcma.h"
#include "operations/formAntBeyanname.h"
#include "operations/formAntHareket.h"
#include "operations/formAntOzetBeyan.h"
#include "operations/formAntTeminat.h"
#include "operations/formMain.h"
#include "platform/db/Dataset.h"
#include "platform/system/Clock.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/FieldForm.h"
#include "platform/ui/Keyboard.h"
#include "reports/formStokDurumu.h"
#include "schema/DataModule1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <algorithm>

using testing::sayi;

namespace {

QWidget* odak() {
    return QApplication::focusWidget();
}

void tus(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    testing::pressKey(k, m);
}

// Tab (or Shift+Tab) as the user does until the widget has the focus; false when it never does.
bool tablaGit(QWidget* hedef, Qt::Key yon = Qt::Key_Tab) {
    for (int i = 0; i < 80 && odak() != hedef; ++i) {
        if (!odak()) return false;
        QTest::keyClick(odak(), yon);
    }
    return odak() == hedef;
}

QPushButton* dugme(QWidget& pencere, const QString& yazi) {
    for (QPushButton* b : pencere.findChildren<QPushButton*>())
        if (b->text() == yazi) return b;
    return nullptr;
}

void goster(QWidget& w) {
    testing::showActive(w);
}

// The accelerator letter of a caption ("Ka&ydet": y), lower-cased; null when it has none.
QChar harfi(const QString& yazi) {
    for (int i = 0; i + 1 < yazi.size(); ++i) {
        if (yazi[i] != u'&') continue;
        if (yazi[i + 1] == u'&') {
            ++i;
            continue;
        }
        return yazi[i + 1].toLower();
    }
    return {};
}

} // namespace

class KlavyeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;
    int m_islem = 0;
    int m_kalem = 0;

    // The main window with its list fetched; the editor hook only counts what it was asked.
    std::unique_ptr<TfrmMain> anaPencere(QList<bool>* acilan) {
        auto w = std::make_unique<TfrmMain>(*m_dm);
        w->AntBeyannameAc = [acilan](bool yeni) { acilan->append(yeni); };
        w->dtBaslangic->setDate(QDate(2024, 1, 1));
        goster(*w);
        return w;
    }

    // As the item editor holds the stored item: its operation and its lists open.
    void kalemiAc() {
        testing::islemiAc(*m_dm, m_islem);
        testing::kalemeGit(*m_dm, m_kalem);
        for (db::Dataset* ds : {&m_dm->AQANT_OzetBeyan, &m_dm->AQANT_Acma}) {
            ds->close();
            ds->setParam(QStringLiteral("ANTHAREKETID"), m_kalem);
            ds->open();
        }
    }

    QStringList listedekiTescilNolari(TfrmMain& w) {
        QStringList out;
        const db::Dataset& ds = m_dm->AQANT_Beyanname;
        for (int r = 0; ds.active() && r < ds.recordCount(); ++r)
            out << ds.valueAt(r, ds.fieldIndex(QStringLiteral("TESCILNO"))).toString();
        Q_UNUSED(w);
        out.sort();
        return out;
    }

private slots:
    void init() {
        sys::Clock::setFixed(QDateTime(QDate(2025, 2, 10), QTime(11, 5)));
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        m_dm->KullaniciId = 2;
        m_islem = testing::islemEkle(*m_dm, 0, QStringLiteral("25330100AN000001"));
        m_kalem = testing::kalemEkle(*m_dm, m_islem, 1, QStringLiteral("8471.30"));
        testing::islemEkle(*m_dm, 1, QStringLiteral("25330100IM000002"));
        m_dm->TarvoDB.execute(QStringLiteral("UPDATE ANT_BEYANNAME SET KAYITZAMANI = :Z"),
                              {QDateTime(QDate(2025, 2, 3), QTime(9, 0))});
    }
    void cleanup() {
        sys::Clock::reset();
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
    }

    // Each editor: fields typed, Tab to "&Kapat", Enter: the window closes and nothing is
    // stored, as Space and Esc do. Enter in a field is still the default button's.
    void enterOnCloseStoresNothing_data() {
        QTest::addColumn<QString>("pencere");
        QTest::addColumn<QString>("tablo");
        QTest::addColumn<QStringList>("yazilanlar"); // FIELD=text, into a window just opened
        QTest::newRow("operation editor")
            << "islem"
            << "ANT_BEYANNAME"
            << QStringList{"TESCILNO=25330100AN000009", "TESCILTARIHI=03.02.2025", "ANTREPOKODU=A3301"};
        QTest::newRow("item editor") << "kalem"
                                     << "ANT_HAREKET" << QStringList{"KALEMSIRANO=2", "GTIP=8471"};
        QTest::newRow("guarantee") << "teminat"
                                   << "ANT_TEMINAT" << QStringList{"TEMINATTURUKODU=BM"};
        QTest::newRow("summary declaration") << "ozet"
                                             << "ANT_OZETBEYAN" << QStringList{"OZETBEYANNO=X1"};
        QTest::newRow("opening") << "acma"
                                 << "ANT_ACMA"
                                 << QStringList{"ACILACAKBEYANNAMENUMARASI=25330100AN000001",
                                                "ACMAMIKTARI=1"};
    }
    void enterOnCloseStoresNothing() {
        QFETCH(QString, pencere);
        QFETCH(QString, tablo);
        QFETCH(QStringList, yazilanlar);
        if (pencere == u"islem") {
            m_dm->AQANT_Beyanname.open();
        } else {
            kalemiAc();
        }
        const int once = sayi(*m_dm, tablo);
        testing::MessageRecorder mesajlar;
        testing::ModalDriver modal;
        bool kapandi = false;
        modal.then<QDialog>([&](QDialog& d) {
            auto* form = d.findChild<ui::FieldForm*>();
            QVERIFY(form);
            for (const QString& y : std::as_const(yazilanlar)) {
                form->focusField(y.section(u'=', 0, 0));
                testing::keyType(odak(), y.section(u'=', 1));
            }
            QPushButton* kapat = dugme(d, QStringLiteral("&Kapat"));
            QVERIFY(kapat);
            QVERIFY(tablaGit(kapat));
            tus(Qt::Key_Return);
            kapandi = !d.isVisible();
            QCOMPARE(d.result(), int(QDialog::Rejected));
        });
        if (pencere == u"islem") AntBeyannameDuzenle(nullptr, *m_dm, true);
        if (pencere == u"kalem") AntHareketDuzenle(nullptr, *m_dm, true);
        if (pencere == u"teminat") AntTeminatDuzenle(nullptr, *m_dm, true);
        if (pencere == u"ozet") AntOzetBeyanDuzenle(nullptr, *m_dm, true);
        if (pencere == u"acma") AntAcmaDuzenle(nullptr, *m_dm, true);
        QCOMPARE(modal.pending(), 0);
        QVERIFY(kapandi);
        QCOMPARE(sayi(*m_dm, tablo), once);
        QCOMPARE(mesajlar.texts(), QStringList{});
    }

    void enterInAFieldStillSaves() {
        testing::islemiAc(*m_dm, m_islem);
        testing::MessageRecorder mesajlar;
        testing::ModalDriver modal;
        modal.then<TfrmAntTeminat>([&](TfrmAntTeminat& d) {
            QCOMPARE(odak(), d.alanlar->control(QStringLiteral("TEMINATTURUKODU")));
            testing::keyType(odak(), QStringLiteral("BM"));
            tus(Qt::Key_Return);
            QVERIFY(!d.isVisible());
        });
        AntTeminatDuzenle(nullptr, *m_dm, true);
        QCOMPARE(sayi(*m_dm, QStringLiteral("ANT_TEMINAT")), 1);
    }

    // Enter in any filter of the list queries; Enter on a row opens it; Tab and Shift+Tab
    // leave the grid at once; an arrow in a radio group chooses, and the choice queries.
    void mainListByKeyboard() {
        testing::MessageRecorder mesajlar;
        QList<bool> acilan;
        auto w = anaPencere(&acilan);
        QCOMPARE(listedekiTescilNolari(*w), (QStringList{"25330100AN000001", "25330100IM000002"}));

        w->edTescilNo->setFocus();
        testing::keyType(w->edTescilNo, QStringLiteral("%IM%"));
        tus(Qt::Key_Return);
        QCOMPARE(listedekiTescilNolari(*w), QStringList{"25330100IM000002"});
        w->edTescilNo->clear();
        w->dtBaslangic->setFocus(Qt::TabFocusReason);
        testing::keyType(w->dtBaslangic, QStringLiteral("4.2.2025"));
        tus(Qt::Key_Return);
        QCOMPARE(w->dtBaslangic->date(), QDate(2025, 2, 4));
        QCOMPARE(listedekiTescilNolari(*w), QStringList{});
        w->dtBaslangic->selectAll();
        testing::keyType(w->dtBaslangic, QStringLiteral("3.2.2025"));
        tus(Qt::Key_Return);
        QCOMPARE(listedekiTescilNolari(*w), (QStringList{"25330100AN000001", "25330100IM000002"}));
        QCOMPARE(acilan, QList<bool>{}); // Enter in a filter opens nothing

        // the radio groups: an arrow chooses the next item, and the list follows
        QRadioButton* tumu = w->rgHareketYonu->button(0);
        tumu->setFocus(Qt::TabFocusReason);
        tus(Qt::Key_Right);
        QCOMPARE(w->rgHareketYonu->itemIndex(), 1);
        QCOMPARE(odak(), w->rgHareketYonu->button(1));
        QCOMPARE(listedekiTescilNolari(*w), QStringList{"25330100AN000001"});
        tus(Qt::Key_Down);
        QCOMPARE(w->rgHareketYonu->itemIndex(), 2);
        QCOMPARE(listedekiTescilNolari(*w), QStringList{"25330100IM000002"});
        tus(Qt::Key_Down); // round to the first
        QCOMPARE(w->rgHareketYonu->itemIndex(), 0);
        tus(Qt::Key_Up);
        QCOMPARE(w->rgHareketYonu->itemIndex(), 2);
        tus(Qt::Key_Left);
        QCOMPARE(w->rgHareketYonu->itemIndex(), 1);
        w->rgHareketYonu->button(0)->click();

        // the grid: Enter opens the current row; Tab and Shift+Tab leave it
        w->grid->setFocus(Qt::TabFocusReason);
        tus(Qt::Key_Down);
        tus(Qt::Key_Return);
        QCOMPARE(acilan, QList<bool>{false});
        tus(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(acilan, (QList<bool>{false, false}));
        tus(Qt::Key_Tab);
        QVERIFY(odak() != w->grid);
        QCOMPARE(odak(), static_cast<QWidget*>(w->btnYeni));
        tus(Qt::Key_Backtab);
        QCOMPARE(odak(), static_cast<QWidget*>(w->grid));
        tus(Qt::Key_Backtab);
        QVERIFY(odak() != w->grid);
        QVERIFY(w->sayfalar->currentWidget()->isAncestorOf(odak()));

        // Enter on a focused button presses it, in the main window as in a dialog
        w->btnYeni->setFocus(Qt::TabFocusReason);
        tus(Qt::Key_Return);
        QCOMPARE(acilan, (QList<bool>{false, false, true}));
        QCOMPARE(mesajlar.texts(), QStringList{});
    }

    // The filters' Tab order follows the screen: the start date before the end date, and Tab
    // leaves a date field in one press.
    void filtersTabInScreenOrder() {
        QList<bool> acilan;
        auto w = anaPencere(&acilan);
        w->rgHareketYonu->button(0)->setFocus(Qt::TabFocusReason);
        QVERIFY(tablaGit(w->dtBaslangic));
        tus(Qt::Key_Tab);
        QCOMPARE(odak(), static_cast<QWidget*>(w->dtBitis));
        tus(Qt::Key_Tab);
        QCOMPARE(odak(), static_cast<QWidget*>(w->edAntrepoKodu));
        tus(Qt::Key_Tab);
        QCOMPARE(odak(), static_cast<QWidget*>(w->edRejimKodu));
        tus(Qt::Key_Tab);
        QCOMPARE(odak(), static_cast<QWidget*>(w->edTescilNo));

        // the bulk import's dates the same way
        acquisition::TfrmTopluBeyannameGetir toplu(*m_dm);
        goster(toplu);
        toplu.dtBaslangic->setFocus(Qt::TabFocusReason);
        tus(Qt::Key_Tab);
        QCOMPARE(odak(), static_cast<QWidget*>(toplu.dtBitis));
        tus(Qt::Key_Tab);
        QCOMPARE(odak(), static_cast<QWidget*>(toplu.edAntrepoKodu));
    }

    // "Stok Durumu" from the menu and by its key; F4 in its code and firm fields opens their
    // lookups; its registration-number filter takes Enter.
    void stockPageByKeyboard() {
        testing::MessageRecorder mesajlar;
        QList<bool> acilan;
        auto w = anaPencere(&acilan);
        QVERIFY(w->actStokDurumu);
        QCOMPARE(w->actStokDurumu->shortcut(), QKeySequence(Qt::Key_F8));
        QMenu* raporlar = nullptr;
        for (QAction* a : w->menuBar()->actions())
            if (a->text() == u"Raporlar") raporlar = a->menu();
        QVERIFY(raporlar && raporlar->actions().contains(w->actStokDurumu));

        w->grid->setFocus();
        tus(Qt::Key_F8);
        QCOMPARE(w->sayfalar->currentWidget(), static_cast<QWidget*>(w->stok));
        QCOMPARE(w->lstSayfalar->currentRow(), 1);
        QCOMPARE(odak(), static_cast<QWidget*>(w->stok->dtStokTarihi));
        QTRY_COMPARE(w->stok->dsStok.recordCount(), 1);

        testing::ModalDriver modal;
        modal.then<TfrmSecim>(
            [](TfrmSecim& s) { QCOMPARE(s.windowTitle(), QStringLiteral("Antrepo Seçimi")); });
        modal.then<TfrmSecim>(
            [](TfrmSecim& s) { QCOMPARE(s.windowTitle(), QStringLiteral("Yurt İçi Firma Seçimi")); });
        w->stok->edAntrepoKodu->setFocus(Qt::TabFocusReason);
        tus(Qt::Key_F4);
        w->stok->edFirma->setFocus(Qt::TabFocusReason);
        tus(Qt::Key_F4);
        QCOMPARE(modal.opened(), (QStringList{"Antrepo Seçimi", "Yurt İçi Firma Seçimi"}));
        QCOMPARE(modal.unexpected(), 0);

        // a second entry; the filter lists one declaration's items
        const int ikinci = testing::islemEkle(*m_dm, 0, QStringLiteral("25330100AN000003"));
        testing::kalemEkle(*m_dm, ikinci, 1, QStringLiteral("8471.41"));
        w->stok->edTescilNo->setFocus(Qt::TabFocusReason);
        testing::keyType(odak(), QStringLiteral("25330100an000003"));
        QCOMPARE(w->stok->edTescilNo->text(), QStringLiteral("25330100AN000003"));
        tus(Qt::Key_Return);
        QCOMPARE(w->stok->dsStok.recordCount(), 1);
        QCOMPARE(w->stok->dsStok.value(QStringLiteral("TESCILNO")).toString(),
                 QStringLiteral("25330100AN000003"));
        // a part of the number finds it too
        w->stok->edTescilNo->clear();
        testing::keyType(odak(), QStringLiteral("an00000"));
        tus(Qt::Key_Return);
        QCOMPARE(w->stok->dsStok.recordCount(), 2);
        w->stok->edTescilNo->clear();
        testing::keyType(odak(), QStringLiteral("0003"));
        tus(Qt::Key_Return);
        QCOMPARE(w->stok->dsStok.recordCount(), 1);
        w->stok->edTescilNo->clear();
        tus(Qt::Key_Return);
        QCOMPARE(w->stok->dsStok.recordCount(), 2);
        QCOMPARE(mesajlar.texts(), QStringList{});
        // with TARVO_EKRAN_PNG_DIR set, the page is saved there to be looked at
        const QString klasor = qEnvironmentVariable("TARVO_EKRAN_PNG_DIR");
        if (!klasor.isEmpty()) QVERIFY(w->grab().save(QDir(klasor).filePath(QStringLiteral("stok-klavye.png"))));
    }

    // In the operation editor: arrows choose the direction; Enter on an item or a guarantee
    // row opens it without saving the operation.
    void operationEditorByKeyboard() {
        testing::MessageRecorder mesajlar;
        m_dm->AQANT_Beyanname.open();
        TfrmAntBeyanname yeni(*m_dm);
        yeni.YeniAntBeyanname = true;
        yeni.FormShow();
        goster(yeni);
        // the two items side by side: Down and Up choose as well as Right and Left do
        ui::DbRadioGroup* yon = yeni.alanlar->choice(QStringLiteral("GIRISCIKIS"));
        yon->button(0)->setFocus(Qt::TabFocusReason);
        tus(Qt::Key_Down);
        QCOMPARE(m_dm->AQANT_Beyanname.value(QStringLiteral("GIRISCIKIS")).toInt(), 1);
        QCOMPARE(odak(), static_cast<QWidget*>(yon->button(1)));
        QCOMPARE(m_dm->AQANT_Beyanname.value(QStringLiteral("BEYANTURU")).toString(), QStringLiteral("IM"));
        tus(Qt::Key_Up);
        QCOMPARE(m_dm->AQANT_Beyanname.value(QStringLiteral("GIRISCIKIS")).toInt(), 0);
        tus(Qt::Key_Right);
        QCOMPARE(m_dm->AQANT_Beyanname.value(QStringLiteral("GIRISCIKIS")).toInt(), 1);
        tus(Qt::Key_Left);
        QCOMPARE(m_dm->AQANT_Beyanname.value(QStringLiteral("GIRISCIKIS")).toInt(), 0);
        yeni.reject();

        testing::teminatEkle(*m_dm, m_islem, QStringLiteral("BM"), 10);
        m_dm->AQANT_Beyanname.close();
        m_dm->AQANT_Beyanname.open();
        QVERIFY(m_dm->AQANT_Beyanname.locate(QStringLiteral("ANTBEYANNAMEID"), m_islem));
        TfrmAntBeyanname frm(*m_dm);
        QStringList acilan;
        frm.HareketAc = [&](bool y) {
            acilan << (y ? QStringLiteral("yeni kalem") : QStringLiteral("kalem"));
        };
        frm.TeminatAc = [&](bool y) {
            acilan << (y ? QStringLiteral("yeni teminat") : QStringLiteral("teminat"));
        };
        frm.FormShow();
        goster(frm);
        frm.grdHareket->setFocus(Qt::TabFocusReason);
        tus(Qt::Key_Return);
        frm.grdTeminat->setFocus(Qt::TabFocusReason);
        tus(Qt::Key_Return);
        QCOMPARE(acilan, (QStringList{"kalem", "teminat"}));
        QVERIFY(frm.isVisible());
        QCOMPARE(mesajlar.texts(), QStringList{}); // no "Antrepo bilgileri kaydedildi"
        // Tab leaves the item grid for its commands
        frm.grdHareket->setFocus(Qt::TabFocusReason);
        tus(Qt::Key_Tab);
        QCOMPARE(odak(), static_cast<QWidget*>(frm.btnYeniSatir));
    }

    // The key for today in every date field: the editors' (with a "<" button or without) and
    // the filters'; the "<" button's hint names it.
    void todayKeyInDateFields() {
        QCOMPARE(ui::todayHint(), QStringLiteral("Günün tarihini aktar (Ctrl+G)"));
        testing::MessageRecorder mesajlar;
        m_dm->AQANT_Beyanname.open();
        TfrmAntBeyanname frm(*m_dm);
        frm.YeniAntBeyanname = true;
        frm.FormShow();
        goster(frm);
        for (const char* alan : {"TESCILTARIHI", "ESYACIKISTARIHI", "GUMRUKTUTANAKTARIHI"}) {
            const QString a = QLatin1String(alan);
            QCOMPARE(frm.alanlar->todayButton(a)->toolTip(), ui::todayHint());
            frm.alanlar->focusField(a);
            tus(Qt::Key_G, Qt::ControlModifier);
            QCOMPARE(frm.alanlar->text(a), QStringLiteral("10.02.2025"));
            QCOMPARE(m_dm->AQANT_Beyanname.value(a).toDateTime(), QDateTime(QDate(2025, 2, 10), QTime(0, 0)));
        }
        frm.reject();

        kalemiAc();
        testing::ModalDriver modal;
        modal.then<TfrmAntOzetBeyan>([&](TfrmAntOzetBeyan& d) {
            QVERIFY(!d.alanlar->todayButton(QStringLiteral("OZETBEYANTARIHI"))); // no button, the key still
            testing::keyType(odak(), QStringLiteral("X1"));
            tus(Qt::Key_Tab);
            tus(Qt::Key_G, Qt::ControlModifier);
            QCOMPARE(d.alanlar->text(QStringLiteral("OZETBEYANTARIHI")), QStringLiteral("10.02.2025"));
            tus(Qt::Key_Return);
        });
        AntOzetBeyanDuzenle(nullptr, *m_dm, true);
        QCOMPARE(testing::scalar(m_dm->TarvoDB, QStringLiteral("SELECT OZETBEYANTARIHI FROM ANT_OZETBEYAN"))
                     .toDateTime()
                     .date(),
                 QDate(2025, 2, 10));

        ui::DateEdit filtre(QDate(2024, 1, 1));
        goster(filtre);
        QCOMPARE(filtre.toolTip(), ui::todayHint());
        QTest::keyClick(&filtre, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(filtre.date(), QDate(2025, 2, 10));
        QCOMPARE(filtre.text(), QStringLiteral("10.02.2025"));
        QCOMPARE(mesajlar.texts(), QStringList{});
    }

    // Every command button of the windows a clerk uses carries an accelerator (or its function
    // key in its caption), and no two of one window share a letter. In the item editor the
    // letters of the two sections are the same, since only one is ever enabled: Alt+E opens
    // the summary declaration of an entry's item.
    void acceleratorsOnEveryCommandButton() {
        kalemiAc();
        const auto denetle = [](QWidget& w, const QStringList& harfler = {}) {
            QStringList hatalar;
            QHash<QChar, QString> kullanilan;
            for (const QString& h : harfler)
                kullanilan.insert(harfi(h), h);
            for (QPushButton* b : w.findChildren<QPushButton*>()) {
                // a small button beside a field that Tab passes by is the mouse's ("<": F4)
                if (!b->isVisibleTo(&w) || !b->isEnabled() || b->focusPolicy() == Qt::NoFocus) continue;
                const QString t = b->text();
                if (!std::any_of(t.begin(), t.end(), [](QChar c) { return c.isLetter(); })) continue;
                if (t.contains(QLatin1String("[F"))) continue; // "[F7] Sorgula": its key stands in it
                const QChar h = harfi(t);
                if (h.isNull()) {
                    hatalar << QStringLiteral("no accelerator: ") + t;
                } else if (kullanilan.contains(h)) {
                    hatalar << QStringLiteral("'%1' twice: %2, %3").arg(h).arg(kullanilan.value(h), t);
                } else {
                    kullanilan.insert(h, t);
                }
            }
            return hatalar;
        };
        {
            QList<bool> acilan;
            auto w = anaPencere(&acilan);
            QStringList menuler;
            for (QAction* a : w->menuBar()->actions())
                menuler << a->text();
            for (int sayfa = 0; sayfa < w->sayfalar->count(); ++sayfa) {
                w->lstSayfalar->setCurrentRow(sayfa);
                QCOMPARE(denetle(*w, menuler), QStringList{});
            }
        }
        TfrmAntBeyanname islem(*m_dm);
        islem.FormShow();
        goster(islem);
        QCOMPARE(denetle(islem), QStringList{});
        islem.reject();

        kalemiAc();
        testing::ModalDriver modal;
        modal.then<TfrmAntHareket>([&](TfrmAntHareket& d) {
            QCOMPARE(denetle(d), QStringList{});
            QVERIFY(d.btnOzetBeyanYeni->isEnabled());
            QVERIFY(!d.btnAcmaYeni->isEnabled());
            QCOMPARE(d.btnOzetBeyanYeni->text(), d.btnAcmaYeni->text());
            tus(Qt::Key_E, Qt::AltModifier); // clicks a moment later
            QTRY_COMPARE(modal.opened().size(), 2);
        });
        modal.then<TfrmAntOzetBeyan>([&](TfrmAntOzetBeyan& d) { QCOMPARE(denetle(d), QStringList{}); });
        AntHareketDuzenle(nullptr, *m_dm, false);
        QCOMPARE(modal.opened(),
                 (QStringList{"Antrepo Hareket Giriş & Güncelleme", "Özet Beyan Giriş & Güncelleme"}));

        for (auto* d : std::initializer_list<QDialog*>{
                 new TfrmAntTeminat(nullptr, *m_dm, false), new TfrmAntAcma(nullptr, *m_dm, false),
                 new TfrmStokDurumu(*m_dm), new acquisition::TfrmTopluBeyannameGetir(*m_dm),
                 new TfrmHakkinda(nullptr), new acquisition::TfrmVeriGetir(*m_dm)}) {
            std::unique_ptr<QDialog> sahip(d);
            d->show();
            QVERIFY2(denetle(*d).isEmpty(), qPrintable(d->windowTitle() + QStringLiteral(": ") +
                                                       denetle(*d).join(QStringLiteral("; "))));
        }
    }
};

TARVO_TEST_MAIN(KlavyeTest)
#include "test_klavye.moc"
