#pragma once

#include "platform/db/Dataset.h" // DbGrid.h needs it whole
#include "platform/ui/DbGrid.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDM1;

namespace history {

inline const QString GecmisBasligi = QStringLiteral("Değişiklik Geçmişi");

// What the history is listed by. Every filter left empty lets everything through.
struct GecmisFiltresi {
    QDate baslangic; // whole days, from 00:00:00 of the first to 23:59:59 of the last
    QDate bitis;
    int kullaniciId = 0;   // 0: every user
    QString dosyaNo;       // "2025/000123" or "2025/123": the operation holding that file number now,
                           // or, deleted, holding it when it was deleted
    int antBeyannameId = 0; // one operation with its items, guarantees and their rows
};

struct GecmisSorgusu {
    QString sql;                              // empty when hata is set
    QList<QPair<QString, QVariant>> degerler; // ":NAME" parameters and their values
    QString hata;                             // "HATA: ..." for a filter that cannot be searched
};

// The statement of the filter, newest row first.
GecmisSorgusu GecmisSorgusuOlustur(const GecmisFiltresi& filtre);

// Gives the dataset the history's fields, with the names of the table and of what was done
// and each row's file number, and opens it on the filter. Throws db::DbError.
void GecmisiAc(TDM1& dm, db::Dataset& ds, const GecmisFiltresi& filtre);

// The operation's file number for its history: the one it holds, or, when it is deleted,
// the one it held; empty when neither is known.
QString IslemDosyaNo(TDM1& dm, const QVariant& antBeyannameId);

// A history row's written rows in one line: "Kalem 41 eklendi; İşlem 8 güncellendi (BRUTKG:
// 1234.50 → 1300.75)", null shown as "(boş)".
QString DegisikliklerOzeti(const QString& degisiklikler);

// The names the user knows: of a warehouse table ("Kalem"), of what was done ("Güncelleme").
QString KayitAdi(const QString& tablo);
QString DegisiklikAdi(const QString& islem);

// The users to choose from: key and "LOGONADI - ADISOYADI", by logon name.
QList<QPair<int, QString>> GecmisKullanicilari(TDM1& dm);

// The list's columns, in the order shown.
const QList<ui::DbGridColumn>& GecmisKolonlari();

// The filters in force, as printed above an exported list.
QStringList GecmisFiltreMetni(TDM1& dm, const GecmisFiltresi& filtre);

} // namespace history
