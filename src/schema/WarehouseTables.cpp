/*
 * Builds the definitions that the schema routines create tables and indexes from: the six
 * warehouse tables with their columns and foreign keys, the change-history tables, whose set
 * depends on the backend, and the search indexes. The warehouse list and the index list are each
 * built on the first call into a function-local static and handed out by const reference after
 * that. The history list is built again on every call because it differs by backend. Three small
 * helpers spell the column definitions, so each table reads as a list of names and types.
 */
#include "schema/WarehouseTables.h"

namespace schema {

namespace {

// Defines the int column that each table lists first, named ...ID. It is the only helper that sets
// the third field of db::ColumnDef.
db::ColumnDef id(const char* n) { return {QString::fromLatin1(n), QStringLiteral("int"), true}; }
db::ColumnDef col(const char* n, const char* type) { return {QString::fromLatin1(n), QString::fromLatin1(type), false}; }
// Its width follows kFirmaAdiGenisligi, so with 150 the type reads varchar(150). Changing the
// constant changes all three firm columns of ANT_BEYANNAME at once.
db::ColumnDef firma(const char* n) {
    return {QString::fromLatin1(n), QStringLiteral("varchar(%1)").arg(kFirmaAdiGenisligi), false};
}

// Each table is appended after the table its foreign keys point at: ANT_BEYANNAME before
// ANT_HAREKET, and ANT_HAREKET before ANT_OZETBEYAN and ANT_ACMA. A new child table goes after its
// parent.
QList<db::TableDef> build() {
    QList<db::TableDef> t;
    t.append({QStringLiteral("ANT_BEYANNAME"),
              {id("ANTBEYANNAMEID"),
               col("DOSYAYIL", "int"),
               col("DOSYASIRA", "int"),
               col("GIRISCIKIS", "int"),
               col("TESCILNO", "varchar(24)"),
               col("TESCILTARIHI", "datetime"),
               col("ANTREPOKODU", "varchar(10)"),
               col("KAPADEDI", "int"),
               col("GUMRUKKODU", "varchar(6)"),
               col("BEYANTURU", "varchar(2)"),
               col("REJIMKODU", "varchar(4)"),
               col("BRUTKG", "numeric(18,2)"),
               col("NETKG", "numeric(18,2)"),
               col("ESYACIKISTARIHI", "datetime"),
               col("SAYIMTUTANAKNUMARASI", "bigint"),
               col("GUMRUKTUTANAKNO", "varchar(20)"),
               col("GUMRUKTUTANAKTARIHI", "datetime"),
               firma("FIRMA"),
               firma("TASIYICIFIRMA"),
               firma("ANTREPOSAHIBI"),
               col("CIKISTAKIARACINTIPININKODU", "varchar(1)"),
               col("CIKISTAKIARACINKIMLIGI", "varchar(35)"),
               col("KAPESYACINSI", "varchar(30)"),
               col("SAYIMTUTANAKKG", "int"),
               col("ACIKLAMA", "varchar(255)"),
               col("DEVIR", "bit"),
               col("KAYITZAMANI", "datetime"),
               col("KULLANICI", "int")},
              {}});
    t.append({QStringLiteral("ANT_TEMINAT"),
              {id("ANTTEMINATID"), col("ANTBEYANNAMEID", "int"), col("TEMINATTURUKODU", "varchar(10)"),
               col("TEMINATTUTARI", "numeric(18,2)")},
              {}});
    // The one foreign key gives, in order, the constraint name, the local column, the parent table
    // and the parent column.
    t.append({QStringLiteral("ANT_HAREKET"),
              {id("ANTHAREKETID"),
               col("ANTBEYANNAMEID", "int"),
               col("KALEMSIRANO", "int"),
               col("GTIP", "varchar(16)"),
               col("TICARITANIMI", "varchar(210)"),
               col("KAPCINSI", "varchar(9)"),
               col("KAPADEDI", "int"),
               col("MARKA", "varchar(30)"),
               col("KONTEYNERNO", "varchar(255)"),
               col("BRUTKG", "numeric(18,2)"),
               col("NETKG", "numeric(18,2)"),
               col("MIKTAR31", "numeric(18,2)"),
               col("OLCUBIRIMI31", "varchar(3)"),
               col("ELLECLEMEBILGILER", "varchar(255)"),
               col("GECICICIKISBILGILER", "varchar(255)"),
               col("DIGERBILGILER", "varchar(255)"),
               col("ACIKLAMA", "varchar(255)")},
              {{QStringLiteral("FK_ANT_HARE_REFERENCE_ANT_BEYA"), QStringLiteral("ANTBEYANNAMEID"),
                QStringLiteral("ANT_BEYANNAME"), QStringLiteral("ANTBEYANNAMEID")}}});
    // ANT_OZETBEYAN, and ANT_ACMA below it, hang off an item, not off the declaration: their key
    // points at ANT_HAREKET.ANTHAREKETID.
    t.append({QStringLiteral("ANT_OZETBEYAN"),
              {id("ANTOZETBEYANID"), col("ANTHAREKETID", "int"), col("OZETBEYANNO", "varchar(20)"),
               col("OZETBEYANTARIHI", "datetime")},
              {{QStringLiteral("FK_ANT_OZET_REFERENCE_ANT_HARE"), QStringLiteral("ANTHAREKETID"),
                QStringLiteral("ANT_HAREKET"), QStringLiteral("ANTHAREKETID")}}});
    t.append({QStringLiteral("ANT_ACMA"),
              {id("ANTACMAID"), col("ANTHAREKETID", "int"), col("ACILACAKBEYANNAMENUMARASI", "varchar(20)"),
               col("ACILACAKBEYANNAMETARIHI", "datetime"), col("ACILACAKKALEMSIRANO", "int"),
               col("ACILANGTIP", "varchar(16)"), col("ACMAMIKTARI", "numeric(18,2)"),
               col("BILGININTANIMI", "varchar(100)")},
              {{QStringLiteral("FK_ANT_ACMA_REFERENCE_ANT_HARE"), QStringLiteral("ANTHAREKETID"),
                QStringLiteral("ANT_HAREKET"), QStringLiteral("ANTHAREKETID")}}});
    db::TableDef sabit{QStringLiteral("ANT_SABITLER"), {id("ANTSABITID")}, {}};
    // Adds five columns for each of the four external services. For example, n = 2 yields
    // EXTSERVIS2AKTIF, EXTSERVIS2ADI, EXTSERVIS2ADRES, EXTSERVIS2KULLANICI and EXTSERVIS2SIFRE.
    // With the key and the two columns after the loop, the table has 23 columns.
    for (int n = 1; n <= 4; ++n) {
        const QString p = QStringLiteral("EXTSERVIS%1").arg(n);
        sabit.columns.append({p + QStringLiteral("AKTIF"), QStringLiteral("bit"), false});
        sabit.columns.append({p + QStringLiteral("ADI"), QStringLiteral("varchar(30)"), false});
        sabit.columns.append({p + QStringLiteral("ADRES"), QStringLiteral("varchar(255)"), false});
        sabit.columns.append({p + QStringLiteral("KULLANICI"), QStringLiteral("varchar(30)"), false});
        sabit.columns.append({p + QStringLiteral("SIFRE"), QStringLiteral("varchar(100)"), false});
    }
    sabit.columns.append(col("STANDARTVERIKAYNAK", "int"));
    sabit.columns.append(col("RAPORLINK", "varchar(255)"));
    t.append(sabit);
    return t;
}

} // namespace

// C++ initialises the function-local static once, even when several threads arrive together. The
// returned reference stays valid until the process exits.
const QList<db::TableDef>& warehouseTables() {
    static const QList<db::TableDef> tables = build();
    return tables;
}

QList<db::TableDef> historyTables(db::Backend backend) {
    QList<db::TableDef> tables{
        {QStringLiteral("ANT_DEGISIKLIK"),
         {id("DEGISIKLIKID"),
          col("SIRA", "int"),
          col("ZAMAN", "datetime"),
          col("KULLANICIID", "int"),
          col("KULLANICILOGON", "nvarchar(100)"),
          col("ISTASYON", "nvarchar(100)"),
          col("KOMUT", "nvarchar(100)"),
          col("ANTBEYANNAMEID", "int"),
          col("DEGISIKLIKLER", "text"),
          col("OZET", "varchar(64)")},
         {}},
    };
    // On SQLite the chain's head is kept in the table's sequence, so the separate head table is
    // added only for the other backends.
    if (backend != db::Backend::Sqlite)
        tables.append({QStringLiteral("ANT_DEGISIKLIKZINCIR"),
                       {id("ZINCIRID"), col("SONSIRA", "int"), col("SONOZET", "varchar(64)")},
                       {}});
    return tables;
}

// Defines eight indexes. IX_ANT_BEYANNAME_DOSYA is composite, DOSYAYIL then DOSYASIRA, so it also
// serves searches by year alone. ANT_DEGISIKLIK exists on every backend, so its two indexes fit
// whatever historyTables returned. ANT_DEGISIKLIKZINCIR gets none.
const QList<IndexDef>& warehouseIndexes() {
    static const QList<IndexDef> indexes{
        {QStringLiteral("ANT_BEYANNAME"), QStringLiteral("IX_ANT_BEYANNAME_TESCILNO"), {QStringLiteral("TESCILNO")}},
        {QStringLiteral("ANT_BEYANNAME"), QStringLiteral("IX_ANT_BEYANNAME_DOSYA"),
         {QStringLiteral("DOSYAYIL"), QStringLiteral("DOSYASIRA")}},
        {QStringLiteral("ANT_TEMINAT"), QStringLiteral("IX_ANT_TEMINAT_BEYANNAME"), {QStringLiteral("ANTBEYANNAMEID")}},
        {QStringLiteral("ANT_HAREKET"), QStringLiteral("IX_ANT_HAREKET_BEYANNAME"), {QStringLiteral("ANTBEYANNAMEID")}},
        {QStringLiteral("ANT_OZETBEYAN"), QStringLiteral("IX_ANT_OZETBEYAN_HAREKET"), {QStringLiteral("ANTHAREKETID")}},
        {QStringLiteral("ANT_ACMA"), QStringLiteral("IX_ANT_ACMA_HAREKET"), {QStringLiteral("ANTHAREKETID")}},
        {QStringLiteral("ANT_DEGISIKLIK"), QStringLiteral("IX_ANT_DEGISIKLIK_BEYANNAME"), {QStringLiteral("ANTBEYANNAMEID")}},
        {QStringLiteral("ANT_DEGISIKLIK"), QStringLiteral("IX_ANT_DEGISIKLIK_ZAMAN"), {QStringLiteral("ZAMAN")}},
    };
    return indexes;
}

} // namespace schema
