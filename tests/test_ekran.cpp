// The windows on an office screen: 1366x768 with a taskbar, a window manager framing them, the
// desktop's default font (scripts/with-screen.sh). Offscreen there is no such screen: skipped.
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include "acquisition/formTopluBeyannameGetir.h"
#include "acquisition/formVeriGetir.h"
#include "common/Fonksiyonlar.h"
#include "diagnostics/formHakkinda.h"
#include "fixture/DemoData.h"
#include "lookup/formAntSabitler.h"
#include "lookup/formSecim.h"
#include "operations/AltPencereler.h"
#include "operations/formAntAcma.h"
#include "operations/formAntBeyanname.h"
#include "operations/formAntHareket.h"
#include "operations/formAntTeminat.h"
#include "operations/formMain.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Modal.h"
#include "reports/StokDurumu.h"
#include "reports/formStokDurumu.h"
#include "schema/DataModule1.h"
#include "startup/formLogon.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QWindow>

namespace {

QDateTime zaman(const char* text) {
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What the restarted sessions of the test do (TARVO_EKRAN_OTURUM), and how they find each other.
const char* const kOturum = "TARVO_EKRAN_OTURUM";
constexpr int kSutunFarki = 120;     // the user drags "Firma" this much wider
const QSize kAnaPencere(1300, 600);  // and makes the main window this size
const QSize kDuzenleyici(1001, 601); // and the operation editor this one
const QString kTarihSaat = QStringLiteral("00.00.0000 00:00:00");

QString yeri(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect ekranAlani(const QWidget& w) {
    return w.screen()->availableGeometry();
}

// Waits until the window manager has framed the window and it has settled where it ends up.
bool cerceveli(QWidget& w) {
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    if (w.windowFlags() & Qt::FramelessWindowHint) return true; // the login draws its own
    // the window system's own frame, asked afresh: the widget's copy may lag behind
    const bool ok = QTest::qWaitFor([&] { return !w.windowHandle()->frameMargins().isNull(); });
    QTest::qWait(200); // a maximised or placed window settles
    return ok;
}

// The button's caption fits the room the style gives it.
bool yazisiSigar(const QAbstractButton& b) {
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    const QRect oda = b.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &b);
    QString yazi = b.text();
    yazi.remove(u'&'); // the accelerator's mark is not drawn
    return b.fontMetrics().horizontalAdvance(yazi) <= oda.width();
}

// The buttons of the window that are not where the user can press them whole: off the work
// area, cut by what holds them, or narrower than their text.
QStringList disaridakiDugmeler(QWidget& pencere) {
    QStringList sorunlar;
    const QRect alan = ekranAlani(pencere);
    const QRect cerceve = pencere.windowHandle()->frameGeometry();
    if (!alan.contains(cerceve))
        sorunlar << QStringLiteral("pencere %1 çalışma alanında değil: %2")
                        .arg(pencere.windowTitle(), yeri(cerceve));
    for (QAbstractButton* b : pencere.findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->window() != &pencere) continue;
        const QString ad = b->text().isEmpty() ? b->toolTip() : b->text();
        const QRect yer(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (!alan.contains(yer))
            sorunlar << QStringLiteral("\"%1\" ekranın dışında: %2").arg(ad, yeri(yer));
        else if (b->visibleRegion().boundingRect() != b->rect())
            sorunlar << QStringLiteral("\"%1\" kesik").arg(ad);
        else if (qobject_cast<QPushButton*>(b) && !yazisiSigar(*b))
            sorunlar << QStringLiteral("\"%1\" yazısından dar").arg(ad);
    }
    return sorunlar;
}

// The titles the header cuts short: the label's room, as the style lays it out, is narrower
// than the title's text.
QStringList kesikBasliklar(const ui::DbGrid& g) {
    QStringList kesik;
    const QHeaderView* h = g.horizontalHeader();
    const QFontMetrics fm(h->font());
    for (int c = 0; c < h->count(); ++c) {
        QStyleOptionHeader opt;
        opt.initFrom(h);
        opt.rect = QRect(0, 0, h->sectionSize(c), h->height());
        opt.section = c;
        opt.orientation = Qt::Horizontal;
        opt.text = g.model()->headerData(c, Qt::Horizontal).toString();
        opt.textAlignment = h->defaultAlignment();
        if (h->isSortIndicatorShown()) opt.sortIndicator = QStyleOptionHeader::SortDown;
        const QRect etiket = h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h);
        if (fm.horizontalAdvance(opt.text) > etiket.width())
            kesik << QStringLiteral("%1/%2 (%3 < %4)")
                         .arg(g.objectName(), opt.text)
                         .arg(etiket.width())
                         .arg(fm.horizontalAdvance(opt.text));
    }
    return kesik;
}

// The values of a column the grid cuts short: the delegate needs more than the column has.
// Every row is looked at, and the widest value of the kind as well.
QStringList kesikDegerler(ui::DbGrid& g, const QString& alan, const QString& ornek) {
    QStringList kesik;
    int c = -1;
    for (int i = 0; i < g.gridModel()->columns().size(); ++i)
        if (g.gridModel()->columns()[i].field == alan) c = i;
    if (c < 0) return {QStringLiteral("%1 kolonu yok: %2").arg(g.objectName(), alan)};
    QStyleOptionViewItem opt;
    opt.font = g.font();
    opt.fontMetrics = g.fontMetrics();
    opt.features = QStyleOptionViewItem::HasDisplay;
    const int oda = g.columnWidth(c) - (g.showGrid() ? 1 : 0);
    const auto bak = [&](const QString& metin, int gereken) {
        if (gereken > oda)
            kesik << QStringLiteral("%1/%2: %3 (%4 < %5)")
                         .arg(g.objectName(), alan, metin)
                         .arg(oda)
                         .arg(gereken);
    };
    for (int r = 0; r < g.model()->rowCount(); ++r) {
        const QModelIndex i = g.model()->index(r, c);
        bak(i.data().toString(), g.itemDelegate()->sizeHint(opt, i).width());
    }
    const QStyleOptionViewItem ornekOpt = [&] {
        QStyleOptionViewItem o = opt;
        o.text = ornek;
        return o;
    }();
    bak(ornek, g.style()->sizeFromContents(QStyle::CT_ItemViewItem, &ornekOpt, QSize(), &g).width());
    return kesik;
}

// True for an empty list of faults; the faults are told otherwise.
bool sorunsuz(const QStringList& sorunlar) {
    for (const QString& s : sorunlar)
        qWarning("%s", qPrintable(s));
    return sorunlar.isEmpty();
}

void resim(const char* ad) {
    const QString klasor = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
    if (klasor.isEmpty()) return;
    QTest::qWait(300);
    QVERIFY(
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(klasor).filePath(QString::fromLatin1(ad))));
}

} // namespace

class EkranTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_demo;
    std::unique_ptr<TDM1> m_dm;

    int say(const QString& sql) { return testing::scalar(m_dm->TarvoDB, sql).toInt(); }

    // The main window as the program shows it, its editor wired as the program wires it.
    std::unique_ptr<TfrmMain> anaPencere() {
        auto w = std::make_unique<TfrmMain>(*m_dm);
        TfrmMain* p = w.get();
        w->AntBeyannameAc = [this, p](bool yeni) {
            AntBeyannameDuzenle(p, *m_dm, yeni,
                                [this](TfrmAntBeyanname& frm) { AltPencereleriBagla(frm, *m_dm); });
        };
        w->Goster();
        if (!cerceveli(*w)) return nullptr;
        return w;
    }

    // The exit with the most items that has guarantees: every section of the editors is full.
    std::pair<int, QString> doluIslem() {
        const int id = say(QStringLiteral(
            "SELECT b.ANTBEYANNAMEID FROM ANT_BEYANNAME b WHERE b.GIRISCIKIS = 1 AND EXISTS "
            "(SELECT 1 FROM ANT_TEMINAT t WHERE t.ANTBEYANNAMEID = b.ANTBEYANNAMEID) ORDER BY "
            "(SELECT COUNT(*) FROM ANT_HAREKET h WHERE h.ANTBEYANNAMEID = b.ANTBEYANNAMEID) DESC, "
            "b.ANTBEYANNAMEID LIMIT 1"));
        return {id, testing::scalar(
                        m_dm->TarvoDB,
                        QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = :I"), {id})
                        .toString()};
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real screen: scripts/with-screen.sh");
        QVERIFY(m_demo.isValid());
        const QString yol = m_demo.filePath(QStringLiteral("demo.db"));
        fixture::createDemoDatabase(yol, QDate(2025, 3, 14));
        sys::Clock::setFixed(zaman("2025-03-14 10:00:00"));
        m_dm = std::make_unique<TDM1>();
        m_dm->Uyarlama = QStringLiteral("1.0");
        m_dm->Derleme = QStringLiteral("28");
        m_dm->TarvoDB.openSqliteFile(yol);
        DM1 = m_dm.get();
        m_dm->KullaniciId = say(QStringLiteral("SELECT KULLANICIID FROM KULLANICI WHERE LOGONADI = 'ADMIN'"));
        const QRect alan = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(alan.width() <= 1366 && alan.height() <= 768, qPrintable(yeri(alan)));
    }

    void cleanupTestCase() {
        DM1 = nullptr;
        m_dm.reset();
        sys::Clock::reset();
    }

    // The main window opens maximised with every button on the screen and every title and
    // registration number whole; so does its stock page.
    void mainWindowAndStockPageFit() {
        if (qEnvironmentVariableIsSet(kOturum)) QSKIP("a restarted session");
        testing::MessageRecorder rec;
        auto w = anaPencere();
        QVERIFY(w);
        QVERIFY(w->isMaximized());
        QVERIFY(w->grid->gridModel()->rowCount() > 0);
        QVERIFY(sorunsuz(disaridakiDugmeler(*w)));
        QVERIFY(sorunsuz(kesikBasliklar(*w->grid)));
        QVERIFY(sorunsuz(kesikDegerler(*w->grid, QStringLiteral("TESCILNO"), TescilNoOrnegi)));
        QVERIFY(sorunsuz(kesikDegerler(*w->grid, QStringLiteral("TESCILTARIHI"), kTarihSaat)));
        resim("main-window.png");

        w->lstSayfalar->setCurrentRow(1);
        TStokDurumuPaneli& stok = *w->stok;
        QTRY_VERIFY(stok.dsStok.active() && stok.dsStok.recordCount() > 0);
        QVERIFY(sorunsuz(disaridakiDugmeler(*w)));
        // the warehouse code filter holds a whole code
        stok.edAntrepoKodu->setText(QStringLiteral("C3301001"));
        QVERIFY(stok.edAntrepoKodu->fontMetrics().horizontalAdvance(stok.edAntrepoKodu->text()) <
                stok.edAntrepoKodu->contentsRect().width());
        stok.edAntrepoKodu->clear();
        for (ui::DbGrid* g : {stok.grdStok, stok.grdEslesmeyen})
            QVERIFY(sorunsuz(kesikBasliklar(*g)));
        QVERIFY(sorunsuz(kesikDegerler(*stok.grdStok, QStringLiteral("TESCILNO"), TescilNoOrnegi)));
        QVERIFY(sorunsuz(kesikDegerler(*stok.grdStok, QStringLiteral("DOSYANO"), DosyaNoOrnegi)));
        QVERIFY(sorunsuz(
            kesikDegerler(*stok.grdEslesmeyen, QStringLiteral("ACILACAKBEYANNAMENUMARASI"), TescilNoOrnegi)));
        // the picture shows an over-opened row among the others
        for (int r = 0; r < stok.dsStok.recordCount(); ++r)
            if (stok.dsStok.valueAt(r, stok.dsStok.fieldIndex(QStringLiteral("DURUM"))).toString() ==
                reports::DurumFazlaAcma) {
                stok.grdStok->scrollTo(stok.grdStok->model()->index(qMax(0, r - 6), 0),
                                       QAbstractItemView::PositionAtTop);
                break;
            }
        resim("stok-durumu.png");
        QVERIFY(rec.texts().isEmpty());
        w->close();
    }

    // The operation editor over the main window, and the item editor over it: every button on
    // the screen, every column of the items beside the guarantees, titles and numbers whole.
    void editorsFit() {
        if (qEnvironmentVariableIsSet(kOturum)) QSKIP("a restarted session");
        testing::MessageRecorder rec;
        auto w = anaPencere();
        QVERIFY(w);
        const auto [id, tescilNo] = doluIslem();
        QVERIFY(id > 0);
        testing::ModalDriver drv;
        drv.then<TfrmAntBeyanname>([&](TfrmAntBeyanname& e) {
            QVERIFY(cerceveli(e));
            QVERIFY(e.grdHareket->gridModel()->rowCount() >= 2);
            QVERIFY(sorunsuz(disaridakiDugmeler(e)));
            QCOMPARE(e.grdHareket->horizontalScrollBar()->maximum(), 0); // "Net KG" in sight
            for (ui::DbGrid* g : {e.grdHareket, e.grdTeminat})
                QVERIFY(sorunsuz(kesikBasliklar(*g)));
            QVERIFY(sorunsuz(kesikDegerler(*e.grdHareket, QStringLiteral("GTIP"), GtipOrnegi)));
            resim("editor-islem.png");
            e.grdHareket->selectRow(0);
            e.btnSatirGuncelle->click();
            e.btnTeminatGuncelle->click();
        });
        drv.then<TfrmAntHareket>([&](TfrmAntHareket& k) {
            QVERIFY(cerceveli(k));
            QVERIFY(sorunsuz(disaridakiDugmeler(k)));
            for (ui::DbGrid* g : {k.grdOzetBeyan, k.grdAcma})
                QVERIFY(sorunsuz(kesikBasliklar(*g)));
            QVERIFY(k.grdAcma->gridModel()->rowCount() > 0);
            QVERIFY(sorunsuz(
                kesikDegerler(*k.grdAcma, QStringLiteral("ACILACAKBEYANNAMENUMARASI"), TescilNoOrnegi)));
            k.btnAcmaGuncelle->click();
        });
        // the small editors over them
        const auto kucuk = [](TfrmAntAltKayit& d) {
            QVERIFY(cerceveli(d));
            QVERIFY(sorunsuz(disaridakiDugmeler(d)));
        };
        drv.then<TfrmAntAcma>(kucuk);
        drv.then<TfrmAntTeminat>(kucuk);
        w->IslemAc(id, tescilNo);
        QCOMPARE(drv.opened(), (QStringList{QStringLiteral("Antrepo Giriş & Güncelleme"),
                                            QStringLiteral("Antrepo Hareket Giriş & Güncelleme"),
                                            QStringLiteral("TCGB Açma Giriş & Güncelleme"),
                                            QStringLiteral("Teminat Giriş & Güncelleme")}));
        QCOMPARE(drv.unexpected(), 0);
        QVERIFY(rec.texts().isEmpty());
        w->close();
    }

    // The other windows, each opened as its command opens it: every button on the screen.
    void everyWindowFits() {
        if (qEnvironmentVariableIsSet(kOturum)) QSKIP("a restarted session");
        testing::MessageRecorder rec;
        auto w = anaPencere();
        QVERIFY(w);
        QStringList acilan, sorunlar;
        ui::setModalHook([&](QDialog& d) {
            acilan << d.windowTitle();
            d.show();
            if (!cerceveli(d)) sorunlar << QStringLiteral("%1 açılmadı").arg(d.windowTitle());
            sorunlar << disaridakiDugmeler(d);
            d.close();
            return int(QDialog::Rejected);
        });
        GirisEkrani(*m_dm, {});
        AntSabitlerDuzenle(w.get());
        HakkindaGoster(w.get());
        acquisition::TopluBeyannameGetirAc(w.get(), *m_dm);
        acquisition::VeriGetirAc(w.get(), *m_dm, QString(), true);
        StokDurumuGoster(*m_dm, w.get(), {});
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // the widest of the lookups: the firms, their addresses beside them
        TabloDegerGetir(QStringLiteral("Yurt İçi Firma Seçimi"), QStringLiteral("ADRES"),
                        QStringLiteral("ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE"),
                        QStringLiteral("ADRESID"), QString(), true, 0);
        ui::setModalHook({});
        QCOMPARE(acilan.size(), 7);
        QVERIFY(sorunsuz(sorunlar));
        w->close();
    }

    // A size and a column width the user gives come back when the program starts again: the
    // test runs itself twice, the second time reading what the first left in their folder.
    void sizesAndWidthsComeBackAfterARestart() {
        if (qEnvironmentVariableIsSet(kOturum)) QSKIP("a restarted session");
        QTemporaryDir ayarlar;
        for (const char* oturum : {"1", "2"}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kOturum), QString::fromLatin1(oturum));
            env.insert(QStringLiteral("TARVO_TEST_CONFIG_HOME"), ayarlar.path());
            env.remove(QStringLiteral("TARVO_SCREENSHOT_DIR"));
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("restartedSession")});
            QVERIFY(p.waitForFinished(120000));
            const QString cikti = QString::fromLocal8Bit(p.readAll());
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(cikti));
            QVERIFY2(cikti.contains(QLatin1String("PASS   : EkranTest::restartedSession()")),
                     qPrintable(cikti));
        }
        // kept in the folder the test gave, as a settings file of the program
        QVERIFY(QFileInfo::exists(
            QDir(ayarlar.path())
                .filePath(QCoreApplication::applicationName() + QStringLiteral("/Pencereler.ini"))));
    }

    // One session of the above: the first sets, the second finds.
    void restartedSession() {
        const QByteArray oturum = qgetenv(kOturum);
        if (oturum.isEmpty()) QSKIP("run by sizesAndWidthsComeBackAfterARestart");
        const bool ilk = oturum == "1";
        testing::MessageRecorder rec;
        auto w = anaPencere();
        QVERIFY(w);
        QHeaderView* h = w->grid->horizontalHeader();
        const int firma = 3;
        QCOMPARE(w->grid->gridModel()->columns()[firma].field, QStringLiteral("FIRMA"));
        const int tasarim = w->grid->designedWidth(firma);
        if (ilk) {
            QVERIFY(w->isMaximized());
            QCOMPARE(h->sectionSize(firma), tasarim);
            // the user drags the border of "Firma" to the right, and makes the window smaller
            const int y = h->height() / 2;
            const int kenar = h->sectionViewportPosition(firma) + h->sectionSize(firma) - 1;
            QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(kenar, y));
            for (int dx = 10; dx <= kSutunFarki; dx += 10)
                QTest::mouseMove(h->viewport(), QPoint(kenar + dx, y));
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(kenar + kSutunFarki, y));
            QCOMPARE(h->sectionSize(firma), tasarim + kSutunFarki);
            w->showNormal();
            QTRY_VERIFY(!w->isMaximized());
            w->resize(kAnaPencere);
            QTRY_COMPARE(w->size(), kAnaPencere);
        } else {
            QVERIFY(!w->isMaximized());
            QCOMPARE(w->size(), kAnaPencere);
            QVERIFY(ekranAlani(*w).contains(w->windowHandle()->frameGeometry()));
            QCOMPARE(h->sectionSize(firma), tasarim + kSutunFarki);
        }

        testing::ModalDriver drv;
        drv.then<TfrmAntBeyanname>([&](TfrmAntBeyanname& e) {
            QVERIFY(cerceveli(e));
            if (ilk) {
                QVERIFY(e.size() != kDuzenleyici);
                e.resize(kDuzenleyici);
                QTRY_COMPARE(e.size(), kDuzenleyici);
            } else {
                QCOMPARE(e.size(), kDuzenleyici);
            }
        });
        w->YeniAntrepoIslem();
        QCOMPARE(drv.unexpected(), 0);
        QCOMPARE(drv.pending(), 0);
        w->close(); // the close question is answered OK
        QVERIFY(!w->isVisible());
    }
};

TARVO_TEST_MAIN(EkranTest)
#include "test_ekran.moc"
