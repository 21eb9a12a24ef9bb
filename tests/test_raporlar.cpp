/*
 * Tests the report contents and the print, preview and PDF commands. Text helpers such as
 * GirisSayimIcerigi, CikisSayimIcerigi, KapKiloMetni and BeyannameEkle are fed RaporSatiri values
 * directly. The database tests open a TempDb data module, point the global DM1 at it and insert
 * rows through islemEkle, kalemEkle and acmaEkle. A modal hook then catches each dialog the
 * commands would show and inspects or answers it. PDF output is read back with the poppler
 * command-line tools, and those tests are skipped when the tools are absent.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/report/Preview.h"
#include "platform/ui/Modal.h"
#include "reports/RaporIcerigi.h"
#include "reports/formRaporlar.h"
#include "schema/DataModule1.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <tuple>

using reports::BeyannameListesi;
using reports::RaporSatiri;

namespace {

// Midnight of the given day, matching the dates stored in the tables.
QDateTime gun(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// An invalid QVariant, used wherever a column is to stay NULL or a value is absent.
const QVariant kNull;

// One operation; the columns the forms print, overridable per test.
int islemEkle(db::Connection& c, int girisCikis, QVariantMap degerler = {}) {
    // Default values for one operation. DOSYAYIL 2025 with DOSYASIRA 57 gives the number
    // 2025-000057 in the proposed file names, and BEYANTURU follows the direction.
    QVariantMap v{{"DOSYAYIL", 2025},
                  {"DOSYASIRA", 57},
                  {"GIRISCIKIS", girisCikis},
                  {"TESCILNO", "25330100AN000123"},
                  {"TESCILTARIHI", gun(2025, 3, 10)},
                  {"ANTREPOKODU", "C3301"},
                  {"KAPADEDI", 12},
                  {"GUMRUKKODU", "330100"},
                  {"BEYANTURU", girisCikis == 0 ? "AN" : "IM"},
                  {"BRUTKG", 1300.0},
                  {"NETKG", 1250.5},
                  {"FIRMA", "DENİZ TEKSTİL SANAYİ A.Ş."},
                  {"TASIYICIFIRMA", "YILDIZ ULUSLARARASI NAKLİYAT VE TİCARET LTD. ŞTİ."},
                  {"ANTREPOSAHIBI", "MERSİN ANTREPOCULUK A.Ş."},
                  {"CIKISTAKIARACINKIMLIGI", "33 ABC 123"},
                  {"ESYACIKISTARIHI", gun(2025, 3, 12)},
                  {"SAYIMTUTANAKNUMARASI", 4711},
                  {"GUMRUKTUTANAKTARIHI", gun(2025, 3, 13)},
                  {"KAPESYACINSI", "KOLİ"},
                  {"SAYIMTUTANAKKG", 1},
                  {"ACIKLAMA", "HASARSIZ TESLİM ALINDI"}};
    // Keys in degerler replace or add columns, so {{"DOSYASIRA", 1}} changes only that one.
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        v[it.key()] = it.value();
    // Returns the new operation's id, which callers use as ANTBEYANNAMEID.
    return testing::satirEkle(c, QStringLiteral("ANT_BEYANNAME"), v);
}

int kalemEkle(db::Connection& c, int islem, int sira) {
    c.execute(
        QStringLiteral(
            "INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, KALEMSIRANO, GTIP) VALUES (:A, :S, '6109100010')"),
        {islem, sira});
    // The item just inserted is taken as the one with the highest ANTHAREKETID.
    return testing::scalar(c, QStringLiteral("SELECT MAX(ANTHAREKETID) FROM ANT_HAREKET")).toInt();
}

void acmaEkle(db::Connection& c, int kalem, const QVariant& numara, const QVariant& tarih) {
    c.execute(QStringLiteral(
                  "INSERT INTO ANT_ACMA (ANTHAREKETID, ACILACAKBEYANNAMENUMARASI, ACILACAKBEYANNAMETARIHI) "
                  "VALUES (:K, :N, :T)"),
              {kalem, numara, tarih});
}

// Each fragment found after the one before, blanks and line breaks between them ignored.
bool okumaSirasinda(const QString& metin, const QStringList& parcalar, QString* eksik) {
    QString duz = metin;
    // Collapses each run of blanks and line breaks to one space. For example, "tescil
    // sayılı\nantrepo" becomes "tescil sayılı antrepo", so fragments written with single spaces
    // still match layout output.
    duz.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    qsizetype at = 0;
    for (const QString& p : parcalar) {
        // The search starts where the previous fragment ended, so a fragment that appears only
        // earlier counts as missing.
        const qsizetype i = duz.indexOf(p, at);
        if (i < 0) {
            *eksik = p;
            return false;
        }
        at = i + p.size();
    }
    return true;
}

QString calistir(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Returns an empty string on a timeout of 60 s, a nonzero exit or a program that cannot start;
    // callers read an empty result as no usable output.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// All non-empty item texts on one prepared page, in page order.
QStringList metinler(const report::Page& page) {
    QStringList t;
    for (const auto& placed : page.items)
        if (!placed.item.text.isEmpty()) t << placed.item.text;
    return t;
}

} // namespace

class RaporlarTest : public QObject {
    Q_OBJECT

private slots:
    // Removes the modal hook and DM1 after each slot, so no hook that captures a finished slot's
    // locals is called later.
    void cleanup() {
        ui::setModalHook({});
        DM1 = nullptr;
    }

    // ---- computed texts

    void agirlikVeIfade_data() {
        QTest::addColumn<QVariant>("tur");
        QTest::addColumn<QVariant>("net");
        QTest::addColumn<QVariant>("brut");
        QTest::addColumn<QString>("deger");
        QTest::addColumn<QString>("ifade");
        // Type 1 selects the net weight, and any other value, null included, selects the gross
        // weight. Weights use a decimal comma with no grouping and no trailing zeros, so 1250.50
        // prints as "1250,5".
        const QString netI = QStringLiteral("KG net ağırlığındaki");
        const QString brutI = QStringLiteral("KG brüt ağırlığındaki");
        QTest::newRow("net 1250.50") << QVariant(1) << QVariant(1250.50) << QVariant(1300.0) << "1250,5"
                                     << netI;
        QTest::newRow("gross") << QVariant(0) << QVariant(1250.50) << QVariant(1300.0) << "1300" << brutI;
        QTest::newRow("no grouping") << QVariant(0) << kNull << QVariant(1234567.25) << "1234567,25" << brutI;
        QTest::newRow("other value is gross")
            << QVariant(7) << QVariant(1.0) << QVariant(2.5) << "2,5" << brutI;
        QTest::newRow("null type is gross") << kNull << QVariant(1.0) << QVariant(2.5) << "2,5" << brutI;
        // No net weight gives an empty value, while the phrase still names the net weight.
        QTest::newRow("no weight") << QVariant(1) << kNull << QVariant(2.0) << "" << netI;
        QTest::newRow("decimal as text")
            << QVariant(1) << QVariant(QStringLiteral("1250.50")) << kNull << "1250,5" << netI;
    }
    void agirlikVeIfade() {
        QFETCH(QVariant, tur);
        QFETCH(QVariant, net);
        QFETCH(QVariant, brut);
        RaporSatiri s;
        s.sayimTutanakKg = tur;
        s.netKg = net;
        s.brutKg = brut;
        const auto giris = reports::GirisSayimIcerigi(s);
        QTEST(giris.agirlikDegeri, "deger");
        QTEST(giris.agirlikIfadesi, "ifade");
        // The exit content is expected to produce the same weight text as the entry content.
        const auto cikis = reports::CikisSayimIcerigi(s, {});
        QTEST(cikis.agirlikDegeri, "deger");
        QTEST(cikis.agirlikIfadesi, "ifade");
    }

    void kapKilo_data() {
        QTest::addColumn<QVariant>("tur");
        QTest::addColumn<QVariant>("kap");
        QTest::addColumn<QVariant>("net");
        QTest::addColumn<QVariant>("brut");
        QTest::addColumn<QString>("metin");
        // The text is "<packages> / <weight> KG". Nothing stored gives " /  KG" with two blanks,
        // and type 2 gives " / " with no weight and no unit.
        QTest::newRow("gross") << QVariant(0) << QVariant(12) << QVariant(1200.0) << QVariant(1250.50)
                               << "12 / 1250,5 KG";
        QTest::newRow("net") << QVariant(1) << QVariant(12) << QVariant(1200.25) << QVariant(1250.50)
                             << "12 / 1200,25 KG";
        QTest::newRow("nothing stored, gross") << QVariant(0) << kNull << kNull << kNull << " /  KG";
        QTest::newRow("nothing stored, net") << QVariant(1) << kNull << kNull << kNull << " /  KG";
        QTest::newRow("zero packages") << QVariant(0) << QVariant(0) << kNull << QVariant(5.0) << "0 / 5 KG";
        QTest::newRow("other type") << QVariant(2) << QVariant(12) << QVariant(1.0) << QVariant(2.0) << " / ";
        QTest::newRow("null type counts as gross")
            << kNull << QVariant(3) << QVariant(1.0) << QVariant(2.0) << "3 / 2 KG";
    }
    void kapKilo() {
        QFETCH(QVariant, tur);
        QFETCH(QVariant, kap);
        QFETCH(QVariant, net);
        QFETCH(QVariant, brut);
        RaporSatiri s{tur, kap, net, brut, {}};
        QTEST(reports::KapKiloMetni(s), "metin");
    }

    void beyannameListesi() {
        BeyannameListesi l;
        reports::BeyannameEkle(l, QStringLiteral("A1"), gun(2025, 3, 1));
        reports::BeyannameEkle(l, QString(), gun(2025, 3, 2));            // empty number ignored
        reports::BeyannameEkle(l, QStringLiteral("A1"), gun(2025, 3, 3)); // repeated: first one kept
        reports::BeyannameEkle(l, QStringLiteral("a1"), {});              // case differs: listed again
        // The empty number is dropped, the repeated "A1" keeps its first date, and "a1" differs by
        // case and is added.
        QCOMPARE(l.size(), 2);
        QCOMPARE(l[0].numara, QStringLiteral("A1"));
        QCOMPARE(l[0].tarih, gun(2025, 3, 1));
        QCOMPARE(l[1].numara, QStringLiteral("a1"));
    }

    void cikisCumlesiVeNotlar_data() {
        QTest::addColumn<BeyannameListesi>("liste");
        QTest::addColumn<QVariant>("aciklama");
        QTest::addColumn<QString>("tarih");
        QTest::addColumn<QString>("numara");
        QTest::addColumn<QStringList>("notlar");
        // With no openings, dotted placeholders fill the date and number, and the notes hold one
        // empty entry.
        QTest::newRow("no openings") << BeyannameListesi{} << kNull << ".. / .. / ...."
                                     << ". . . . . . . . ." << QStringList{QString()};
        QTest::newRow("one declaration")
            << BeyannameListesi{{"A", gun(2025, 3, 1)}} << QVariant("NOT") << "1.03.2025"
            << "A" << QStringList{"NOT"};
        // The first declaration fills the sentence. The others follow in a second note as numbers
        // joined by ", ", then " - " and a date when one of them has one; dates have no leading
        // zero on the day, as in "5.03.2025".
        QTest::newRow("A, B without date, C")
            << BeyannameListesi{{"A", gun(2025, 3, 1)}, {"B", {}}, {"C", gun(2025, 3, 5)}} << QVariant("")
            << "1.03.2025"
            << "A" << QStringList{"", "ANTREPO GİRİŞ BEYANNAMELERİ: B, C - 5.03.2025"};
        QTest::newRow("first without date")
            << BeyannameListesi{{"A", {}}, {"B", gun(2024, 12, 31)}} << QVariant("X") << ".. / .. / ...."
            << "A" << QStringList{"X", "ANTREPO GİRİŞ BEYANNAMELERİ: B - 31.12.2024"};
        // 30.12.1899 counts as no date, so the dotted placeholder appears and B gets no date.
        QTest::newRow("zero date of 1899")
            << BeyannameListesi{{"A", gun(1899, 12, 30)}, {"B", gun(1899, 12, 30)}} << kNull
            << ".. / .. / ...."
            << "A" << QStringList{"", "ANTREPO GİRİŞ BEYANNAMELERİ: B"};
    }
    void cikisCumlesiVeNotlar() {
        QFETCH(BeyannameListesi, liste);
        QFETCH(QVariant, aciklama);
        RaporSatiri s;
        s.aciklama = aciklama;
        const auto c = reports::CikisSayimIcerigi(s, liste);
        QTEST(c.beyanTarihi, "tarih");
        QTEST(c.beyanNumarasi, "numara");
        QTEST(c.notlar, "notlar");
    }

    void girisNotu() {
        RaporSatiri s;
        // With no description the notes still hold exactly one empty entry.
        QCOMPARE(reports::GirisSayimIcerigi(s).notlar, QStringList{QString()});
        s.aciklama = QStringLiteral("KOLİLER SAĞLAM");
        QCOMPARE(reports::GirisSayimIcerigi(s).notlar, QStringList{QStringLiteral("KOLİLER SAĞLAM")});
    }

    // ---- gathering from the openings

    void beyannamelerAcmalardanToplanir() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        auto& c = dm->TarvoDB;
        const int islem = islemEkle(c, 1);
        const int k1 = kalemEkle(c, islem, 1);
        const int k2 = kalemEkle(c, islem, 2);
        const int k3 = kalemEkle(c, islem, 3);
        acmaEkle(c, k1, "25330100AN000001", gun(2025, 3, 1));
        acmaEkle(c, k1, "", gun(2025, 3, 2));    // empty number: ignored
        acmaEkle(c, k1, kNull, gun(2025, 3, 2)); // no number: ignored
        acmaEkle(c, k3, "25330100AN000002", kNull);
        acmaEkle(c, k3, "25330100AN000001", gun(2025, 2, 1)); // repeated: ignored
        acmaEkle(c, k3, "25330100an000001", gun(2025, 3, 5)); // differs in case: listed
        Q_UNUSED(k2);
        dm->AQANT_Hareket.setParam(QStringLiteral("ANTBEYANNAMEID"), islem);
        dm->AQANT_Hareket.open();
        // Row 1 is the second item (k2), so returning to it after the walk can be checked.
        dm->AQANT_Hareket.moveTo(1);
        QList<int> gosterilen; // rows the item grid was told about
        // Records every row the item list reports while BeyannameleriTopla walks the items.
        connect(&dm->AQANT_Hareket, &db::Dataset::rowChanged, this,
                [&] { gosterilen << dm->AQANT_Hareket.row(); });

        const BeyannameListesi l = reports::BeyannameleriTopla(dm->AQANT_Hareket, dm->AQANT_Acma);

        // Three numbers in first-seen order: the empty, NULL and repeated numbers are dropped,
        // while the lowercase variant is kept.
        QCOMPARE(l.size(), 3);
        QCOMPARE(l[0].numara, QStringLiteral("25330100AN000001"));
        QCOMPARE(l[0].tarih, gun(2025, 3, 1));
        QCOMPARE(l[1].numara, QStringLiteral("25330100AN000002"));
        QVERIFY(!reports::TarihVar(l[1].tarih));
        QCOMPARE(l[2].numara, QStringLiteral("25330100an000001"));
        // the item list is back on the same item, its display updates resumed
        QCOMPARE(dm->AQANT_Hareket.row(), 1);
        QCOMPARE(dm->AQANT_Hareket.value(QStringLiteral("ANTHAREKETID")).toInt(), k2);
        QVERIFY(!dm->AQANT_Hareket.controlsDisabled());
        QVERIFY(!dm->AQANT_Acma.active());
        for (int r : gosterilen) // the walk itself was not shown
            QCOMPARE(r, 1);
    }

    // ---- the print commands

    void yonDisiIslemHicbirSeyYapmaz() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        // Direction 2 is neither entry nor exit. The count report does nothing at all, while the
        // label is still saved and previewed once.
        const int islem = islemEkle(dm->TarvoDB, 2);
        dm->AQANT_Beyanname.open();
        QVERIFY(dm->AQANT_Beyanname.locate(QStringLiteral("ANTBEYANNAMEID"), islem));
        int kayit = 0, pencere = 0;
        // Counts each dialog instead of showing it; returning 0 stands for the dialog's result.
        ui::setModalHook([&](QDialog&) { return ++pencere, 0; });
        testing::MessageRecorder messages;

        reports::SayimTutanagiKomutu(nullptr, *dm, [&] { return ++kayit, true; });
        QCOMPARE(kayit, 0);
        QCOMPARE(pencere, 0);
        QVERIFY(!dm->AQANT_BeyannameQRP.active());

        // the label does not depend on the direction
        reports::EtiketKomutu(nullptr, *dm, [&] { return ++kayit, true; });
        QCOMPARE(kayit, 1);
        QCOMPARE(pencere, 1);
        QVERIFY(messages.entries().isEmpty());
    }

    void onizlemeYonunKatmaniniGosterir_data() {
        QTest::addColumn<int>("girisCikis");
        QTest::addColumn<bool>("etiket");
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<QSizeF>("sayfa");
        QTest::newRow("entry") << 0 << false << "Eşya Giriş Tarihi:" << QSizeF(210, 148);
        QTest::newRow("exit") << 1 << false << "Eşya Çıkış Tarihi:" << QSizeF(210, 148);
        QTest::newRow("label") << 1 << true << "ANT.BEY.NO:" << QSizeF(279.4, 215.9);
    }
    void onizlemeYonunKatmaniniGosterir() {
        QFETCH(int, girisCikis);
        QFETCH(bool, etiket);
        QFETCH(QString, baslik);
        QFETCH(QSizeF, sayfa);
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        // A second operation in the table, so veriAcik proves the report loaded islem and not
        // merely the first row.
        islemEkle(dm->TarvoDB, 0, {{"DOSYASIRA", 1}, {"TESCILNO", "X1"}});
        const int islem = islemEkle(dm->TarvoDB, girisCikis);
        const int kalem = kalemEkle(dm->TarvoDB, islem, 1);
        acmaEkle(dm->TarvoDB, kalem, "25330100AN000001", gun(2025, 3, 1));
        dm->AQANT_Beyanname.open();
        QVERIFY(dm->AQANT_Beyanname.locate(QStringLiteral("ANTBEYANNAMEID"), islem));
        // Puts the record into edit so that kaydet has something to post; kaydet re-enters edit
        // after posting.
        dm->AQANT_Beyanname.edit();
        dm->AQANT_Hareket.setParam(QStringLiteral("ANTBEYANNAMEID"), islem);
        dm->AQANT_Hareket.open();

        struct Goruldu {
            int sayfa = -1, zoom = 0;
            bool sigdir = false, maksimum = false, veriAcik = false;
            QSizeF boyut;
            QStringList metin;
        } g;
        // Reads the preview while it would be showing, when the report data must still be open on
        // islem.
        ui::setModalHook([&](QDialog& d) {
            auto* p = qobject_cast<report::PreviewDialog*>(&d);
            if (!p) return 0;
            g.sayfa = p->pageCount();
            g.zoom = p->zoom();
            g.sigdir = p->fitsToWindow();
            g.maksimum = p->windowState() & Qt::WindowMaximized;
            g.boyut = p->prepared().pageSizeMm;
            g.metin = metinler(p->prepared().pages.value(0));
            g.veriAcik = dm->AQANT_BeyannameQRP.active() &&
                         dm->AQANT_BeyannameQRP.value(QStringLiteral("ANTBEYANNAMEID")).toInt() == islem;
            // a picture of the preview for the documentation, on request
            const QString png = qEnvironmentVariable("TARVO_RAPOR_PNG_DIR");
            if (!png.isEmpty() && etiket) {
                p->setWindowState(Qt::WindowNoState);
                p->resize(1100, 760);
                p->show();
                QTest::qWait(50);
                p->grab().save(QDir(png).filePath(QStringLiteral("onizleme-etiket.png")));
                p->hide();
            }
            return 0;
        });
        int kayit = 0;
        auto kaydet = [&] {
            ++kayit;
            dm->AQANT_Beyanname.post();
            dm->AQANT_Beyanname.edit();
            return true;
        };
        testing::MessageRecorder messages;
        if (etiket)
            reports::EtiketKomutu(nullptr, *dm, kaydet);
        else
            reports::SayimTutanagiKomutu(nullptr, *dm, kaydet);

        QCOMPARE(kayit, 1);
        QCOMPARE(g.sayfa, 1);
        // Zoom 140 and a maximised window in every case; fit-to-window only for the label.
        QCOMPARE(g.zoom, 140);
        QCOMPARE(g.sigdir, etiket);
        QVERIFY(g.maksimum);
        QVERIFY(g.veriAcik);
        // Page sizes are compared in tenths of a millimetre, e.g. 279.4 and 279.4 both round to
        // 2794.
        QCOMPARE(qRound(g.boyut.width() * 10), qRound(sayfa.width() * 10));
        QCOMPARE(qRound(g.boyut.height() * 10), qRound(sayfa.height() * 10));
        QVERIFY2(g.metin.contains(baslik), qPrintable(g.metin.join(u'|')));
        if (etiket) {
            QVERIFY(g.metin.contains(QStringLiteral("12 / 1250,5 KG")));
            QVERIFY(g.metin.contains(QStringLiteral("33 ABC 123")));
        } else {
            QVERIFY(g.metin.contains(QStringLiteral("1250,5")));
            QVERIFY(g.metin.contains(QStringLiteral("KG net ağırlığındaki")));
            // In the count report "KG" appears only inside the phrase, never as an item of its
            // own.
            QVERIFY(!g.metin.contains(QStringLiteral("KG")));
        }
        if (girisCikis == 1 && !etiket) QVERIFY(g.metin.contains(QStringLiteral("25330100AN000001")));
        // Once the preview closes, the report data is closed while the item list stays open.
        QVERIFY(!dm->AQANT_BeyannameQRP.active());
        QVERIFY(dm->AQANT_Hareket.active());
        QVERIFY(messages.entries().isEmpty());
    }

    void kayitBasarisizsaYazdirilmaz() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        islemEkle(dm->TarvoDB, 0);
        dm->AQANT_Beyanname.open();
        int pencere = 0;
        ui::setModalHook([&](QDialog&) { return ++pencere, 0; });
        // Each save fails, so neither command may open a dialog or the report data.
        reports::SayimTutanagiKomutu(nullptr, *dm, [] { return false; });
        reports::EtiketKomutu(nullptr, *dm, [] { return false; });
        QCOMPARE(pencere, 0);
        QVERIFY(!dm->AQANT_BeyannameQRP.active());
    }

    void silinmisIslemBaslikVeImzaBloguylaAcilir() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        QStringList metin;
        int sayfa = 0;
        ui::setModalHook([&](QDialog& d) {
            auto* p = qobject_cast<report::PreviewDialog*>(&d);
            // This hook assumes that the only dialog shown is the preview.
            sayfa = p->pageCount();
            metin = metinler(p->prepared().pages.value(0));
            return 0;
        });
        // Operation 999 does not exist, yet the preview still shows one page with the heading and
        // signature block and no notes section.
        reports::RaporOnizle(nullptr, *dm, 999, reports::Katman::GirisSayimTutanagi);
        QCOMPARE(sayfa, 1);
        QVERIFY(metin.contains(QStringLiteral("SAYIM TUTANAĞI")));
        QVERIFY(metin.contains(QStringLiteral("Adı Soyadı / İmza")));
        QVERIFY(!metin.contains(QStringLiteral("Notlar:")));
    }

    void onizlemeHatasindaKapKapanir() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        const int islem = islemEkle(dm->TarvoDB, 0);
        dm->AQANT_Beyanname.open();
        QVERIFY(dm->AQANT_Beyanname.locate(QStringLiteral("ANTBEYANNAMEID"), islem));
        // Becomes null once the container is deleted, which shows it did not outlive the failed
        // preview.
        QPointer<QObject> kap;
        bool onizlemedeVardi = false;
        QWidget editor;
        ui::setModalHook([&](QDialog&) -> int {
            // the container is owned by the editor while the preview is up
            kap = editor.findChild<TfrmRaporlar*>();
            onizlemedeVardi = !kap.isNull();
            // The preview's exception must end with the container deleted, the report data closed
            // and its text shown as the only message.
            throw db::DbError(QStringLiteral("Yazıcı hatası"));
        });
        testing::MessageRecorder messages;
        reports::SayimTutanagiKomutu(&editor, *dm, [] { return true; });
        QVERIFY(onizlemedeVardi);
        QVERIFY(kap.isNull());
        QVERIFY(!dm->AQANT_BeyannameQRP.active());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Yazıcı hatası")});
    }

    void acmaOkunamazsaYazdirmaBiter() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        const int islem = islemEkle(dm->TarvoDB, 1);
        kalemEkle(dm->TarvoDB, islem, 1);
        kalemEkle(dm->TarvoDB, islem, 2);
        dm->AQANT_Beyanname.open();
        QVERIFY(dm->AQANT_Beyanname.locate(QStringLiteral("ANTBEYANNAMEID"), islem));
        dm->AQANT_Hareket.setParam(QStringLiteral("ANTBEYANNAMEID"), islem);
        dm->AQANT_Hareket.open();
        dm->AQANT_Hareket.moveTo(1);
        // With ANT_ACMA gone, reading the openings fails. The command shows no dialog, reports one
        // message naming the table, and still puts the item list back on row 1 with its display
        // updates resumed.
        dm->TarvoDB.execute(QStringLiteral("DROP TABLE ANT_ACMA"));
        int pencere = 0;
        ui::setModalHook([&](QDialog&) { return ++pencere, 0; });
        testing::MessageRecorder messages;

        reports::SayimTutanagiKomutu(nullptr, *dm, [] { return true; });

        QCOMPARE(pencere, 0);
        QCOMPARE(messages.entries().size(), 1);
        QVERIFY2(messages.texts().first().contains(QStringLiteral("ANT_ACMA")),
                 qPrintable(messages.texts().first()));
        QVERIFY(!dm->AQANT_BeyannameQRP.active());
        QCOMPARE(dm->AQANT_Hareket.row(), 1);
        QVERIFY(!dm->AQANT_Hareket.controlsDisabled());
    }

    void etiketPlakasizGiristeBaslikKalir() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        // An entry operation with no vehicle plate, printed straight from the container without a
        // command.
        const int islem = islemEkle(dm->TarvoDB, 0, {{"CIKISTAKIARACINKIMLIGI", kNull}});
        dm->AQANT_BeyannameQRP.setParam(QStringLiteral("ANTBEYANNAMEID"), islem);
        dm->AQANT_BeyannameQRP.open();
        TfrmRaporlar kap(*dm);
        // Prepares the label pages directly from the report object, with no preview dialog.
        const auto hazir = report::prepare(kap.QRepEtiket);
        QCOMPARE(hazir.pages.size(), 1);
        QCOMPARE(hazir.pageLayout.orientation(), QPageLayout::Landscape);
        bool baslik = false, plaka = false;
        for (const auto& i : hazir.pages[0].items) {
            if (i.item.text == QStringLiteral("PLAKA                   :")) baslik = true;
            // The plate field's item must be present, but its printed text must be empty.
            if (i.item.field == QStringLiteral("CIKISTAKIARACINKIMLIGI")) {
                plaka = true;
                QCOMPARE(i.item.text, QString());
            }
        }
        QVERIFY(baslik && plaka);
        // the design text is never printed
        QVERIFY(!metinler(hazir.pages[0]).contains(QStringLiteral("KAP/KİLO")));
        // Closed here because this slot opened it itself.
        dm->AQANT_BeyannameQRP.close();
    }

    void dosyaNumarasiylaIslemBulunur() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        const int islem = islemEkle(dm->TarvoDB, 0, {{"DOSYAYIL", 2024}, {"DOSYASIRA", 57}});
        // The number is year "/" sequence, with or without zero padding. Another year, another
        // separator or any text after the number gives 0.
        QCOMPARE(reports::IslemBul(*dm, QStringLiteral("2024/000057")), islem);
        QCOMPARE(reports::IslemBul(*dm, QStringLiteral("2024/57")), islem);
        QCOMPARE(reports::IslemBul(*dm, QStringLiteral("2025/000057")), 0);
        QCOMPARE(reports::IslemBul(*dm, QStringLiteral("2024-000057")), 0);
        QCOMPARE(reports::IslemBul(*dm, QStringLiteral("2024/57' OR 1=1 --")), 0);
    }

    // ---- the forms as PDF

    void formlarPdfOlarak_data() {
        // boyut is the page size pdfinfo prints in points: 595 x 420 for the count reports and 792
        // x 612 for the label. cumle lists fragments in reading order, with the signature block
        // last.
        QTest::addColumn<int>("girisCikis");
        QTest::addColumn<bool>("etiket");
        QTest::addColumn<QString>("dosya");
        QTest::addColumn<QString>("boyut");
        QTest::addColumn<QStringList>("cumle");
        const QStringList imza = {"Taşıyıcı /", "Antrepo Sahibi", "Varsa Gözetim Memuru /",
                                  "Yetkilendirilmiş"};
        QTest::newRow("entry") << 0 << false << "sayim-giris"
                               << "595 x 420"
                               << (QStringList{"SAYIM TUTANAĞI",
                                               "Eşya Giriş Tarihi:",
                                               "12.03.2025",
                                               "Sayı:",
                                               "4711",
                                               "Mersin Gümrük Müdürlüğü",
                                               "'nün",
                                               "10.03.2025",
                                               "tarihli",
                                               "25330100AN000123",
                                               "tescil sayılı",
                                               "antrepo beyannamesi / beyannameleri kapsamı",
                                               "12",
                                               "kaptan oluşan",
                                               "1250,5",
                                               "KG net ağırlığındaki",
                                               "KOLİ",
                                               "cinsi eşya",
                                               "C3301",
                                               "kodlu antrepoya boşaltıldı.",
                                               "13.03.2025",
                                               "tarihinde",
                                               "iş bu tutanak ilgililerce imza altına alındı.",
                                               "Notlar:",
                                               "1)",
                                               "HASARSIZ TESLİM ALINDI"} +
                                   imza);
        QTest::newRow("exit") << 1 << false << "sayim-cikis"
                              << "595 x 420"
                              << (QStringList{
                                      "SAYIM TUTANAĞI",
                                      "Eşya Çıkış Tarihi:",
                                      "12.03.2025",
                                      "Sayı:",
                                      "4711",
                                      "Mersin Gümrük Müdürlüğü",
                                      "'nün",
                                      "1.03.2025",
                                      "tarihli",
                                      "25330100AN000001",
                                      "tescil sayılı antrepo",
                                      "beyannamesi / beyannameleri ile antrepoya alınan",
                                      "12",
                                      "kaptan oluşan",
                                      "1250,5",
                                      "KG net ağırlığındaki",
                                      "KOLİ",
                                      "cinsi eşya",
                                      "C3301",
                                      "kodlu antrepodan",
                                      "10.03.2025",
                                      "tarihli",
                                      "25330100AN000123",
                                      "tescil sayılı gümrük beyannamesi/beyannameleri kapsamında çıkarıldı.",
                                      "13.03.2025",
                                      "tarihinde",
                                      "iş bu tutanak ilgililerce imza altına alındı.",
                                      "Notlar:",
                                      "HASARSIZ TESLİM ALINDI",
                                      "ANTREPO GİRİŞ BEYANNAMELERİ: 25330100AN000002 - 5.03.2025"} +
                                  imza);
        QTest::newRow("label") << 0 << true << "etiket"
                               << "792 x 612" << QStringList{"FİRMA :",          "DENİZ TEKSTİL SANAYİ A.Ş.",
                                                             "ANT.BEY.NO:",      "25330100AN000123",
                                                             "ANT.BEY.TARİHİ :", "10.03.2025",
                                                             "PLAKA :",          "33 ABC 123",
                                                             "KAP / KİLO :",     "12 / 1250,5 KG",
                                                             "DEFTER SIRA NO:",  "4711"};
    }
    void formlarPdfOlarak() {
        QFETCH(int, girisCikis);
        QFETCH(bool, etiket);
        QFETCH(QString, dosya);
        QFETCH(QString, boyut);
        QFETCH(QStringList, cumle);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        auto& c = dm->TarvoDB;
        const int islem = islemEkle(c, girisCikis);
        const int k1 = kalemEkle(c, islem, 1);
        const int k2 = kalemEkle(c, islem, 2);
        acmaEkle(c, k1, "25330100AN000001", gun(2025, 3, 1));
        acmaEkle(c, k2, "25330100AN000002", gun(2025, 3, 5));
        // k2 repeats AN000001, which is listed only once. The exit report therefore names AN000001
        // with 1.03.2025 and puts AN000002 in its notes.
        acmaEkle(c, k2, "25330100AN000001", gun(2025, 3, 1));

        const QString pdf = tmp.dir() + u'/' + dosya + QStringLiteral(".pdf");
        reports::RaporPdfYaz(*dm, islem,
                             etiket ? reports::RaporTuru::Etiket : reports::RaporTuru::SayimTutanagi, pdf);
        // unattended: nothing left open behind
        QVERIFY(!dm->AQANT_BeyannameQRP.active());
        QVERIFY(!dm->AQANT_Hareket.active());

        const QString info = calistir(QStringLiteral("pdfinfo"), {pdf});
        // Exactly one page; the size check relies on pdfinfo's own spacing after "Page size:".
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("Page size:       ") + boyut), qPrintable(info));
        // every font embedded (the "emb" column of pdffonts)
        const QStringList fonts =
            calistir(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        for (const QString& f : fonts)
            QVERIFY2(f.contains(QRegularExpression(
                         QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))),
                     qPrintable(f));

        // Layout mode keeps the page positions; okumaSirasinda ignores the spacing this adds.
        const QString text = calistir(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QString eksik;
        QVERIFY2(okumaSirasinda(text, cumle, &eksik), qPrintable(eksik + QStringLiteral("\n") + text));

        // renderings for the documentation, on request
        const QString png = qEnvironmentVariable("TARVO_RAPOR_PNG_DIR");
        // With the variable set, the PDF is rendered to a PNG at 110 dpi.
        if (!png.isEmpty())
            calistir(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                      QStringLiteral("-singlefile"), pdf, QDir(png).filePath(dosya)});
    }

    void uzunNotlarBirSayfadaKalir() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        auto& c = dm->TarvoDB;
        // A description of 18 × 14 = 252 characters and 12 openings on 1 to 12 January; the last
        // number, AN000011, must still fit on a single page.
        const int islem =
            islemEkle(c, 1, {{"ACIKLAMA", QString(QStringLiteral("UZUN AÇIKLAMA ")).repeated(18)}});
        const int k = kalemEkle(c, islem, 1);
        for (int i = 0; i < 12; ++i)
            acmaEkle(c, k, QStringLiteral("25330100AN%1").arg(i, 6, 10, QLatin1Char('0')),
                     gun(2025, 1, 1 + i));
        const QString pdf = tmp.dir() + QStringLiteral("/uzun.pdf");
        reports::RaporPdfYaz(*dm, islem, reports::RaporTuru::SayimTutanagi, pdf);
        const QString info = calistir(QStringLiteral("pdfinfo"), {pdf});
        // An empty result, from a missing pdfinfo among other causes, skips the rest of the slot.
        if (info.isEmpty()) QSKIP("pdfinfo (poppler-utils) is not installed");
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        const QString text = calistir(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("25330100AN000011")), qPrintable(text));
    }

    // Firm names as long as the columns hold print whole: the carrier and the warehouse owner
    // in the count reports' signature block, the consignee on the label.
    void enUzunFirmaAdlariButunBasilir() {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
        // Appends " ŞUBE1", " ŞUBE2" and so on until the name has at least 150 characters, cuts it
        // to 150, then trims a trailing blank left by the cut.
        const auto ad = [](const QString& bas) {
            QString s = bas;
            for (int i = 1; s.size() < 150; ++i)
                s += QStringLiteral(" ŞUBE%1").arg(i);
            return s.left(150).trimmed();
        };
        const QString alici = ad(QStringLiteral("AKDENİZ GIDA"));
        const QString tasiyici = ad(QStringLiteral("KUZEY NAKLİYAT"));
        const QString sahip = ad(QStringLiteral("MERSİN ANTREPOCULUK"));
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        for (const auto& [girisCikis, tur, beklenen] :
             {std::tuple{0, reports::RaporTuru::SayimTutanagi, QStringList{tasiyici, sahip}},
              {1, reports::RaporTuru::SayimTutanagi, QStringList{tasiyici, sahip}},
              {0, reports::RaporTuru::Etiket, QStringList{alici}}}) {
            // A different DOSYASIRA for each of the three operations inserted into the same
            // database.
            const int islem = islemEkle(dm->TarvoDB, girisCikis,
                                        {{"DOSYASIRA", 100 + girisCikis + 2 * int(tur)},
                                         {"FIRMA", alici},
                                         {"TASIYICIFIRMA", tasiyici},
                                         {"ANTREPOSAHIBI", sahip}});
            const QString pdf = tmp.dir() + QStringLiteral("/uzun-%1-%2.pdf").arg(girisCikis).arg(int(tur));
            reports::RaporPdfYaz(*dm, islem, tur, pdf);
            // Raw mode and simplified() turn a name wrapped over several lines back into
            // single-spaced text, so the whole name can be matched.
            const QString metin = calistir(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")}).simplified();
            for (const QString& b : beklenen)
                QVERIFY2(metin.contains(b), qPrintable(b + QStringLiteral("\n") + metin));
        }
    }

    // Notes that do not fit the sheet go on on the next one, and the preview says so above
    // the page; a minute that fits says nothing.
    void notlarSigmazsaOnizlemeSoyler_data() {
        QTest::addColumn<int>("beyanname");
        QTest::addColumn<int>("sayfa");
        // Twelve openings fit on the sheet, while sixty run onto a second page.
        QTest::newRow("fits") << 12 << 1;
        QTest::newRow("goes on") << 60 << 2;
    }
    void notlarSigmazsaOnizlemeSoyler() {
        QFETCH(int, beyanname);
        QFETCH(int, sayfa);
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        auto& c = dm->TarvoDB;
        const int islem = islemEkle(c, 1);
        const int k = kalemEkle(c, islem, 1);
        for (int i = 0; i < beyanname; ++i)
            acmaEkle(c, k, QStringLiteral("25330100AN%1").arg(i, 6, 10, QLatin1Char('0')), gun(2025, 1, 1).addDays(i));
        QString bildirim;
        bool gorunur = false;
        int sayfalar = 0;
        ui::setModalHook([&](QDialog& d) {
            auto* p = qobject_cast<report::PreviewDialog*>(&d);
            if (!p) return 0;
            sayfalar = p->pageCount();
            p->setWindowState(Qt::WindowNoState);
            p->resize(1100, 760);
            // The dialog is shown, because isVisible on the notice label is true only while its
            // window is showing.
            p->show();
            if (auto* l = p->findChild<QLabel*>(QStringLiteral("noticeLabel"))) {
                bildirim = l->text();
                gorunur = l->isVisible();
            }
            const QString png = qEnvironmentVariable("TARVO_RAPOR_PNG_DIR");
            if (!png.isEmpty() && sayfa > 1) {
                QTest::qWait(50);
                p->grab().save(QDir(png).filePath(QStringLiteral("onizleme-notlar-devam.png")));
            }
            p->hide();
            return 0;
        });
        testing::MessageRecorder messages;
        reports::RaporOnizle(nullptr, *dm, islem, reports::Katman::CikisSayimTutanagi);
        QCOMPARE(sayfalar, sayfa);
        if (sayfa == 1) {
            QVERIFY(bildirim.isEmpty());
        } else {
            // The notice must be NotlarDevamEdiyor filled with 2 and must be visible.
            QCOMPARE(bildirim, reports::NotlarDevamEdiyor.arg(2));
            QVERIFY(gorunur);
        }
        QVERIFY(messages.entries().isEmpty());
    }

    void pdfHatalari() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        // Direction 5 belongs to neither entry nor exit.
        const int yonsuz = islemEkle(dm->TarvoDB, 5);
        const QString pdf = tmp.dir() + QStringLiteral("/x.pdf");
        // A missing operation, a count report for an operation with no direction, and an output
        // folder that does not exist each throw ReportError.
        QVERIFY_THROWS_EXCEPTION(report::ReportError,
                                 reports::RaporPdfYaz(*dm, 999, reports::RaporTuru::Etiket, pdf));
        QVERIFY_THROWS_EXCEPTION(report::ReportError,
                                 reports::RaporPdfYaz(*dm, yonsuz, reports::RaporTuru::SayimTutanagi, pdf));
        // The failed count report leaves no file behind.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY_THROWS_EXCEPTION(report::ReportError,
                                 reports::RaporPdfYaz(*dm, yonsuz, reports::RaporTuru::Etiket,
                                                      tmp.dir() + QStringLiteral("/yok/x.pdf")));
        QVERIFY(!dm->AQANT_BeyannameQRP.active());
    }

    // The preview's save proposes the form and the operation's number, in the folder a save
    // last went to, and says where it saved: yesterday's minute is not overwritten by today's.
    void kaydetDosyaAdiOnerir_data() {
        QTest::addColumn<int>("girisCikis");
        QTest::addColumn<int>("katman");
        QTest::addColumn<QString>("ad");
        QTest::newRow("entry count report")
            << 0 << int(reports::Katman::GirisSayimTutanagi) << "Giriş Sayım Tutanağı 2025-000057.pdf";
        QTest::newRow("exit count report")
            << 1 << int(reports::Katman::CikisSayimTutanagi) << "Çıkış Sayım Tutanağı 2025-000057.pdf";
        QTest::newRow("label") << 0 << int(reports::Katman::Etiket) << "Etiket 2025-000057.pdf";
    }
    void kaydetDosyaAdiOnerir() {
        QFETCH(int, girisCikis);
        QFETCH(int, katman);
        QFETCH(QString, ad);
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        const int islem = islemEkle(dm->TarvoDB, girisCikis);
        QTemporaryDir klasor;
        QStringList onerilen, klasorler;
        // The outer hook catches the preview and replaces itself with a hook for the file dialog,
        // then calls saveReport. The inner hook records the proposed name and folder, selects the
        // target and accepts.
        const auto onizle = [&](const QString& kaydedilecek) {
            ui::setModalHook([&](QDialog& d) -> int {
                auto* p = qobject_cast<report::PreviewDialog*>(&d);
                if (!p) return 0;
                ui::setModalHook([&](QDialog& ic) -> int {
                    auto* f = qobject_cast<QFileDialog*>(&ic);
                    if (!f) return 0;
                    onerilen << QFileInfo(f->selectedFiles().value(0)).fileName();
                    klasorler << f->directory().absolutePath();
                    f->selectFile(kaydedilecek);
                    return QDialog::Accepted;
                });
                p->saveReport();
                return 0;
            });
            reports::RaporOnizle(nullptr, *dm, islem, reports::Katman(katman));
        };
        testing::MessageRecorder mesajlar;
        const QString ilk = klasor.filePath(ad);
        onizle(ilk);
        // The proposal is exactly the form's name and the operation number, e.g. "Etiket
        // 2025-000057.pdf".
        QCOMPARE(onerilen, QStringList{ad});
        QVERIFY(QFileInfo::exists(ilk));
        // One information message naming the saved path in native separators.
        QCOMPARE(mesajlar.texts(),
                 QStringList{QStringLiteral("BİLGİ: Dosya kaydedildi: ") + QDir::toNativeSeparators(ilk)});
        // the next save proposes the folder of this one
        onizle(klasor.filePath(QStringLiteral("ikinci.pdf")));
        // The second dialog opens in the folder of the first save.
        QCOMPARE(klasorler.value(1), QDir(klasor.path()).absolutePath());
        QVERIFY(QFileInfo::exists(klasor.filePath(QStringLiteral("ikinci.pdf"))));
        QCOMPARE(mesajlar.texts().size(), 2);
    }
};

TARVO_TEST_MAIN(RaporlarTest)
#include "test_raporlar.moc"
