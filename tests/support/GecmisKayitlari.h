#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TDM1;

namespace db {
class Connection;
}

namespace testing {

// ADMIN logged in: from now on the changes are recorded.
void adminGirisi(TDM1& dm);

// The operation as the main list shows it, current (a failed check when it is not there).
void listedeBul(TDM1& dm, int antBeyannameId);

// Every row of the six warehouse tables, each value written as the history writes it (typed by
// its column): "TABLE#KEY" -> column -> text; null values left out.
using TabloMetinleri = QMap<QString, QMap<QString, QString>>;
TabloMetinleri antrepoTablolari(db::Connection& c);

// The tables as the history tells them: `oncesi` with every history row from the one after
// sirasindan applied in chain order. Where a row's old value is not what the replay holds at
// that point, a line saying so goes into farklar.
TabloMetinleri gecmistenKur(db::Connection& c, TabloMetinleri oncesi, int sirasindan, QStringList* farklar);

// The history in chain order, one line per changed column of each row written: the columns
// asked for, joined by "|", NULL written as NULL. Besides the table's own columns, each line
// has TABLO, ANAHTAR and ISLEM of its row written and KOLON, ESKIDEGER and YENIDEGER of its
// column (SQLite only).
QVariantList gecmis(db::Connection& c, const QString& kolonlar, const QString& kosul = {});
// The statement behind it, for reading the values typed.
QString gecmisSorgusu(const QString& kolonlar, const QString& kosul = {});

// The chain's last row number (0 before the first).
int sonSira(db::Connection& c);

} // namespace testing
