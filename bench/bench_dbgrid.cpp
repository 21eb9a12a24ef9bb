// The grid over a large dataset against the same grid over a small one, in this run: a grid
// that reads only the rows it shows costs about the same for both, and so does a post of one
// row, which neither copies the result nor reads it again.
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/system/LocalZone.h"
#include "platform/ui/DbGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Times {
    double scroll;
    double post;
};

// Jumps to the last row, paints, pages up 50 times, paints again; then posts a change of the
// current row 20 times and paints. Medians in ms.
Times gridMs(db::Connection& c, int rows, int runs) {
    c.execute(QStringLiteral("DELETE FROM DENEME"));
    c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :N) "
                             "INSERT INTO DENEME (AD, SAYI) SELECT 'x', i FROM n"),
              {rows});
    db::Dataset ds(&c, QStringLiteral("Deneme"));
    ds.setSql(QStringLiteral("SELECT * FROM DENEME ORDER BY ID"));
    ds.setBaseTable(QStringLiteral("DENEME"), QStringLiteral("ID"));
    ds.open();
    ui::DbGrid grid;
    grid.setColumns({{QStringLiteral("AD"), QStringLiteral("Adı"), 70},
                     {QStringLiteral("SAYI"), QStringLiteral("Sayı"), 50}});
    grid.setDataset(&ds);
    grid.resize(500, 300);
    grid.show();
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        ds.first();
        QElapsedTimer e;
        e.start();
        ds.last();
        grid.grab();
        for (int i = 0; i < 50; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
            QApplication::sendEvent(&grid, &press);
        }
        grid.grab();
        t.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::vector<double> p;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer e;
        e.start();
        for (int i = 0; i < 20; ++i) {
            ds.edit();
            ds.setValue(QStringLiteral("SAYI"), r * 100 + i);
            ds.post();
        }
        grid.grab();
        p.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    std::sort(p.begin(), p.end());
    return {t[t.size() / 2], p[p.size() / 2]};
}

} // namespace

int main(int argc, char** argv) {
    sys::resolveLocalZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int large = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int small = 1000;
    const int runs = 5;
    QTemporaryDir dir;
    db::Connection c;
    c.openSqliteFile(dir.filePath(QStringLiteral("grid.db")), true);
    c.execute(QStringLiteral(
        "CREATE TABLE DENEME (ID INTEGER PRIMARY KEY AUTOINCREMENT, AD varchar(5), SAYI int)"));
    const Times base = gridMs(c, small, runs);
    const Times big = gridMs(c, large, runs);
    std::printf("grid, last row + 50 x PageUp + 2 paints (median of %d runs)\n", runs);
    std::printf("%7d rows: %8.1f ms (baseline)\n", small, base.scroll);
    std::printf("%7d rows: %8.1f ms   ratio %.2fx (goal: close to 1x; the rows are read only where shown)\n",
                large, big.scroll, big.scroll / base.scroll);
    std::printf("20 posts of the current row + 1 paint, grid shown (median of %d runs)\n", runs);
    std::printf("%7d rows: %8.1f ms (baseline)\n", small, base.post);
    std::printf("%7d rows: %8.1f ms   ratio %.2fx (goal: close to 1x; a post touches its row only)\n", large,
                big.post, big.post / base.post);
    return 0;
}
