// The grid over a large dataset against the same grid over a small one, in this run: a grid
// that reads only the rows it shows costs about the same for both.
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Jumps to the last row, paints, pages up 50 times, paints again; median in ms.
double gridMs(db::Connection& c, int rows, int runs) {
    c.execute(QStringLiteral("DELETE FROM DENEME"));
    c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :N) "
                             "INSERT INTO DENEME (AD, SAYI) SELECT 'x', i FROM n"),
              {rows});
    db::Dataset ds(&c, QStringLiteral("Deneme"));
    ds.setSql(QStringLiteral("SELECT * FROM DENEME ORDER BY ID"));
    ds.open();
    ui::DbGrid grid;
    grid.setColumns({{QStringLiteral("AD"), QStringLiteral("Adı"), 70}, {QStringLiteral("SAYI"), QStringLiteral("Sayı"), 50}});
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
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int large = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int small = 1000;
    const int runs = 5;
    QTemporaryDir dir;
    db::Connection c;
    c.openSqliteFile(dir.filePath(QStringLiteral("grid.db")), true);
    c.execute(QStringLiteral("CREATE TABLE DENEME (ID INTEGER PRIMARY KEY AUTOINCREMENT, AD varchar(5), SAYI int)"));
    const double base = gridMs(c, small, runs);
    const double big = gridMs(c, large, runs);
    std::printf("grid, last row + 50 x PageUp + 2 paints (median of %d runs)\n", runs);
    std::printf("%7d rows: %8.1f ms (baseline)\n", small, base);
    std::printf("%7d rows: %8.1f ms   ratio %.2fx (goal: close to 1x; the rows are read only where shown)\n",
                large, big, big / base);
    return 0;
}
