// The firm lookup ("Yurt İçi Firma Seçimi") over a large address register, against a plain
// QSqlQuery fetch of the same rows (the statement the lookup sends, every value read once),
// both measured in this run: opening the dialog (its list, columns and first paint), a typed
// letter's search and a "S&onraki", each with the repaint that follows.
//
//   bench_secim [firms]    the register's size (default 200000)
#include "Olcum.h"
#include "fixture/CustomsTables.h"
#include "lookup/formSecim.h"
#include "platform/db/Connection.h"
#include "platform/system/LocalZone.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::loadAverage;
using bench::medianMs;

// A broker's register: firm names of two to five words in capitals, some in small letters,
// beginning with every letter of the alphabet; a tenth are other kinds of address.
void firmalariEkle(db::Connection& c, int adet) {
    const QStringList basta = {
        "AKDENİZ", "ANADOLU", "BAŞKENT", "BOĞAZİÇİ", "CEYHAN",  "ÇUKUROVA", "ÇAĞDAŞ", "DOĞU",   "DENİZ",
        "EGE",     "ERCİYES", "FIRAT",   "GÜNEY",    "GÖKSU",   "ĞÜNEŞLİ", "HALİÇ",  "IŞIK",   "ILGAZ",
        "İSKENDERUN", "İZMİR", "JANTAŞ", "KARADENİZ", "KUZEY",  "LİMAN",    "MERSİN", "MARMARA", "NİL",
        "ORTADOĞU", "ÖZTÜRK", "ÖNCÜ",   "PAMUK",    "RİZE",    "SAKARYA",  "ŞAHİN",  "ŞEKER",  "TOROS",
        "TRAKYA",  "UZAY",    "ÜNAL",    "ÜSTÜN",    "VAN",     "YILDIZ",   "YEŞİL",  "ZAFER",  "Zirve"};
    const QStringList orta = {"GIDA",   "TARIM",    "TEKSTİL", "KİMYA",  "LOJİSTİK", "NAKLİYAT", "ÇELİK",
                              "DEMİR",  "PLASTİK",  "MAKİNA",  "ENERJİ", "OTOMOTİV", "İNŞAAT",  "ORMAN",
                              "ÜRÜNLERİ", "SANAYİ", "ve",      "DIŞ",    "TİCARET",  "İTHALAT", "İHRACAT"};
    const QStringList son = {"A.Ş.", "LTD. ŞTİ.", "TİC. A.Ş.", "SAN. VE TİC. LTD. ŞTİ.", "KOLL. ŞTİ."};
    const QStringList iller = {"MERSİN / AKDENİZ", "ADANA / SEYHAN", "İSTANBUL / KADIKÖY", "İZMİR / KONAK",
                               "HATAY / İSKENDERUN", "ANKARA / ÇANKAYA", "BURSA / NİLÜFER"};
    QRandomGenerator g(24);
    c.beginTrans();
    for (int i = 1; i <= adet; ++i) {
        QStringList ad{basta[g.bounded(basta.size())]};
        for (int k = g.bounded(1, 4); k > 0; --k)
            ad << orta[g.bounded(orta.size())];
        ad << son[g.bounded(son.size())];
        QString adi = ad.join(u' ');
        if (g.bounded(20) == 0) adi = adi.toLower();
        c.execute(QStringLiteral("INSERT INTO ADRES (ADRESID, ADI, VERGINO, CADDE, POSTAKODU, ILILCE, "
                                 "ADRESSAHIBICINSI, IPTAL) VALUES (:I, :A, :V, :C, :P, :L, :S, 0)"),
                  {i, adi, QString::number(1000000000LL + g.bounded(900000000)),
                   QStringLiteral("Atatürk Cad. No: %1").arg(g.bounded(1, 300)),
                   QString::number(g.bounded(1000, 81999)), iller[g.bounded(iller.size())],
                   g.bounded(10) == 0 ? 6 : 0});
    }
    c.commitTrans();
}

void tus(QWidget* w, const QString& harf) {
    QKeyEvent basma(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, harf);
    QApplication::sendEvent(w, &basma);
    QKeyEvent birakma(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, harf);
    QApplication::sendEvent(w, &birakma);
    QApplication::processEvents(); // the repaint the move asks for
}

} // namespace

int main(int argc, char** argv) {
    sys::resolveLocalZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int adet = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 200000;
    const int runs = 5;

    QTemporaryDir dir;
    const QString yol = dir.filePath(QStringLiteral("secim.db"));
    {
        db::Connection c;
        c.openSqliteFile(yol, true);
        fixture::createCustomsTables(c);
        fixture::seedBasics(c);
        firmalariEkle(c, adet);
    }
    TDM1 dm;
    DM1 = &dm;
    dm.TarvoDB.openSqliteFile(yol);
    dm.SecimEkranBaslik = QStringLiteral("Yurt İçi Firma Seçimi");
    dm.SecimTablo = QStringLiteral("ADRES");
    dm.SecimListelenecek = QStringLiteral("ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE");
    dm.SecimDonecekAlan = QStringLiteral("ADRESID");
    dm.SecimTrkli = true;
    dm.SecimAdresTuru = 0;

    // the statement as the lookup sends it
    QString gonderilen;
    {
        dm.TarvoDB.statementObserver = [&](const QString& s) {
            if (gonderilen.isEmpty()) gonderilen = s;
        };
        TfrmSecim frm;
        frm.FormShow();
        dm.TarvoDB.statementObserver = nullptr;
    }
    long checksum = 0;
    const auto duzOkuma = [&](const QString& sql) {
        return medianMs(runs, [&] {
            QSqlQuery q(dm.TarvoDB.database());
            q.setForwardOnly(true);
            q.exec(sql);
            const int cols = q.record().count();
            while (q.next())
                for (int i = 0; i < cols; ++i)
                    checksum += q.value(i).isNull() ? 0 : 1;
        });
    };
    const double duzMs = duzOkuma(gonderilen);
    const double ikiliMs = duzOkuma(SecimSorgusu(dm.SecimTablo, dm.SecimListelenecek, true, 0).join(u'\n'));

    const double acmaMs = medianMs(runs, [&] {
        TfrmSecim frm;
        frm.resize(685, 518);
        frm.FormShow();
        frm.show();
        checksum += frm.grab().width();
        frm.hide();
    });

    TfrmSecim frm;
    frm.resize(685, 518);
    frm.FormShow();
    frm.show();
    QApplication::processEvents();
    const int satir = dm.QryGenel.recordCount();
    // the worst typed letters: the name of the last row, so that each search runs to its end
    const QString son = dm.QryGenel.valueAt(satir - 1, dm.QryGenel.fieldIndex(QStringLiteral("ADI"))).toString();
    const QString yazilan = son.left(3);
    std::vector<double> harfler;
    for (int r = 0; r < runs; ++r) {
        frm.edtKelime->clear();
        for (const QChar h : yazilan) {
            QElapsedTimer e;
            e.start();
            tus(frm.edtKelime, QString(h));
            harfler.push_back(double(e.nsecsElapsed()) / 1e6);
        }
    }
    std::sort(harfler.begin(), harfler.end());
    const double harfMs = harfler[harfler.size() / 2];
    const double harfEnKotu = harfler.back();
    // the worst "S&onraki": the name of the last row only, so that each one goes round the list
    frm.edtKelime->setText(son);
    frm.btnArastir->click();
    const double sonrakiMs = medianMs(runs * 2, [&] {
        frm.btnSonraki->click();
        QApplication::processEvents();
    });
    // matching anywhere in the names (the check box), for information
    frm.chkIcinde->setChecked(true);
    frm.edtKelime->setText(QStringLiteral("LOJİSTİK"));
    const double icindeMs = medianMs(runs * 2, [&] {
        frm.btnSonraki->click();
        QApplication::processEvents();
    });
    frm.hide();
    std::fprintf(stderr, "(checksum %ld, last row %s)\n", checksum, qPrintable(son));

    std::printf("firm lookup over %d addresses (%d listed), median of %d runs, load average %s\n", adet, satir,
                runs, loadAverage().constData());
    std::printf("plain QSqlQuery fetch of the lookup's statement (baseline): %8.1f ms\n", duzMs);
    std::printf("  the same ordered by bytes (the statement before collation):  %8.1f ms\n", ikiliMs);
    std::printf("open (list, columns, first paint):                         %8.1f ms\n", acmaMs);
    std::printf("typed letter, search from the top and repaint (median):      %8.2f ms (worst %.2f ms)\n",
                harfMs, harfEnKotu);
    std::printf("S&onraki going round the whole list and repaint:            %8.2f ms\n", sonrakiMs);
    std::printf("S&onraki matching anywhere in the names (for information):  %8.2f ms\n", icindeMs);
    std::printf("ratio open / plain fetch:          %6.3fx  (goal <= 1.0x)\n", acmaMs / duzMs);
    std::printf("ratio typed letter / plain fetch:  %6.3fx  (goal <= 0.02x)\n", harfMs / duzMs);
    std::printf("ratio S&onraki / plain fetch:      %6.3fx  (goal <= 0.02x)\n", sonrakiMs / duzMs);
    DM1 = nullptr;
    return 0;
}
