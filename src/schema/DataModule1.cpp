/*
 * Sets up the data module that the program's windows read the warehouse declaration tables
 * through, and also upgrades the database schema. The constructor first gives the connection
 * TarvoDB the customs product's text columns that need collation, then setupDatasets sets each
 * dataset's SQL, fields, base table, parameters and lookup fields; nothing is opened here. Lookup
 * fields turn codes into names through CodeNameCache members, and a dataset's before-open hook
 * reloads the caches it uses. The schema routines all go through the connection's dialect with
 * IMQuery and IMCommand. DosyaNoKilidiIle runs work inside a named lock transaction and commits it
 * once the work returns.
 */
#include "schema/DataModule1.h"

#include "schema/WarehouseTables.h"

#include "platform/db/DbError.h"

using db::FieldDef;

// Starts null and is not assigned anywhere in this file.
TDM1* DM1 = nullptr;

namespace {

// Builds a cache from two statements: one that reads every code and name pair, and one that
// fetches a single name by :KEY. For "GUMRUKLER" these are "SELECT KODU, ADI FROM GUMRUKLER" and
// "SELECT ADI FROM GUMRUKLER WHERE KODU = :KEY". The table name goes into the text as it is, and
// every call here passes a literal.
schema::CodeNameCache codeTable(const QString& table) {
    return schema::CodeNameCache(QStringLiteral("SELECT KODU, ADI FROM ") + table,
                                 QStringLiteral("SELECT ADI FROM ") + table + QStringLiteral(" WHERE KODU = :KEY"));
}

// The customs product's text columns that the program compares or orders: codes and names
// of the code tables (code-to-name, lookups), users' logon names, a declaration file's
// registration number and codes, the program's own upgrade row. The warehouse tables carry
// the collation in their columns' declarations.
db::TextColumns customsTextColumns() {
    // Each of these ten code tables gets the same pair, KODU and ADI.
    db::TextColumns t;
    for (const char* kod : {"GUMRUKLER", "ANTREPOLAR", "REJIMKODLARI", "TASIMAARACLARI", "GMRAMBALAJLAR",
                            "OLCUBIRIMLERI", "TEMINATTURLERI", "EKKODLAR", "BIRLIKKODLARI", "OZETBEYANTURLERI"})
        t.insert(QLatin1String(kod), {QStringLiteral("KODU"), QStringLiteral("ADI")});
    // Banks are the one code table with a third compared column, the branch.
    t.insert(QStringLiteral("BANKALAR"), {QStringLiteral("KODU"), QStringLiteral("ADI"), QStringLiteral("SUBE")});
    t.insert(QStringLiteral("ADRES"), {QStringLiteral("ADI"), QStringLiteral("VERGINO")});
    t.insert(QStringLiteral("KULLANICI"), {QStringLiteral("LOGONADI")});
    t.insert(QStringLiteral("DOSYALAR"),
             {QStringLiteral("TESCILNO"), QStringLiteral("ANTREPOKODU"), QStringLiteral("REJIMKODU")});
    t.insert(QStringLiteral("EXEUPGRADE"), {QStringLiteral("NAME")});
    return t;
}

// The field list is built once, on the first call, and then shared. AQANT_Beyanname uses all of
// it, and AQANT_BeyannameQRP copies a subset of it by name. The ...STR fields are calculated:
// setupDatasets fills them through lookup fields. The firm name widths use
// schema::kFirmaAdiGenisligi, the same constant that KolonlariGuncelle widens the table columns
// to, so the field and the column stay the same width.
const db::FieldList& beyannameFields() {
    static const db::FieldList f = {
        FieldDef::identityField(QStringLiteral("ANTBEYANNAMEID")),
        FieldDef::integer(QStringLiteral("DOSYAYIL")),
        FieldDef::integer(QStringLiteral("DOSYASIRA")),
        FieldDef::integer(QStringLiteral("GIRISCIKIS")),
        FieldDef::calcText(QStringLiteral("GIRISCIKISSTR"), 5),
        FieldDef::text(QStringLiteral("TESCILNO"), 24),
        FieldDef::dateTime(QStringLiteral("TESCILTARIHI")),
        FieldDef::text(QStringLiteral("ANTREPOKODU"), 10),
        FieldDef::integer(QStringLiteral("KAPADEDI")),
        FieldDef::text(QStringLiteral("GUMRUKKODU"), 6),
        FieldDef::calcText(QStringLiteral("GUMRUKKODUSTR"), 35),
        FieldDef::text(QStringLiteral("BEYANTURU"), 2),
        FieldDef::text(QStringLiteral("REJIMKODU"), 4),
        FieldDef::decimal(QStringLiteral("BRUTKG")),
        FieldDef::decimal(QStringLiteral("NETKG")),
        FieldDef::text(QStringLiteral("FIRMA"), schema::kFirmaAdiGenisligi),
        FieldDef::text(QStringLiteral("TASIYICIFIRMA"), schema::kFirmaAdiGenisligi),
        FieldDef::text(QStringLiteral("ANTREPOSAHIBI"), schema::kFirmaAdiGenisligi),
        FieldDef::text(QStringLiteral("CIKISTAKIARACINTIPININKODU"), 1),
        FieldDef::calcText(QStringLiteral("CIKISTAKIARACINTIPISTR"), 20),
        FieldDef::text(QStringLiteral("CIKISTAKIARACINKIMLIGI"), 35),
        FieldDef::dateTime(QStringLiteral("ESYACIKISTARIHI")),
        FieldDef::largeInt(QStringLiteral("SAYIMTUTANAKNUMARASI")),
        FieldDef::text(QStringLiteral("GUMRUKTUTANAKNO"), 20),
        FieldDef::dateTime(QStringLiteral("GUMRUKTUTANAKTARIHI")),
        FieldDef::text(QStringLiteral("KAPESYACINSI"), 30),
        FieldDef::integer(QStringLiteral("SAYIMTUTANAKKG")),
        FieldDef::text(QStringLiteral("ACIKLAMA"), 255),
        FieldDef::boolean(QStringLiteral("DEVIR")),
        FieldDef::dateTime(QStringLiteral("KAYITZAMANI")),
        FieldDef::integer(QStringLiteral("KULLANICI")),
        FieldDef::calcText(QStringLiteral("KULLANICISTR"), 30),
    };
    return f;
}

} // namespace

// Every dataset gets the address of TarvoDB, its own object name, and this module as its Qt
// parent. The code caches hold code to name pairs, and the user cache maps KULLANICIID to
// ADISOYADI.
TDM1::TDM1(QObject* parent)
    : QObject(parent), AQANT_Beyanname(&TarvoDB, QStringLiteral("AQANT_Beyanname"), this),
      AQANT_Hareket(&TarvoDB, QStringLiteral("AQANT_Hareket"), this),
      AQANT_Teminat(&TarvoDB, QStringLiteral("AQANT_Teminat"), this),
      AQANT_OzetBeyan(&TarvoDB, QStringLiteral("AQANT_OzetBeyan"), this),
      AQANT_Acma(&TarvoDB, QStringLiteral("AQANT_Acma"), this),
      AQANT_Sabitler(&TarvoDB, QStringLiteral("AQANT_Sabitler"), this),
      AQANT_BeyannameQRP(&TarvoDB, QStringLiteral("AQANT_BeyannameQRP"), this),
      QryAntDosyaNo(&TarvoDB, QStringLiteral("QryAntDosyaNo"), this),
      QryMaxAntDosyaNo(&TarvoDB, QStringLiteral("QryMaxAntDosyaNo"), this),
      DsSabitler(&TarvoDB, QStringLiteral("DsSabitler"), this), DsActivKey(&TarvoDB, QStringLiteral("DsActivKey"), this),
      DsGuncelle(&TarvoDB, QStringLiteral("DsGuncelle"), this),
      DsExeUpgrade(&TarvoDB, QStringLiteral("DsExeUpgrade"), this), IMQuery(&TarvoDB, QStringLiteral("IMQuery"), this),
      QryGenel(&TarvoDB, QStringLiteral("QryGenel"), this), QryGenel2(&TarvoDB, QStringLiteral("QryGenel2"), this),
      IMCommand(&TarvoDB), m_tasimaAraclari(codeTable(QStringLiteral("TASIMAARACLARI"))),
      m_gumrukler(codeTable(QStringLiteral("GUMRUKLER"))), m_ambalajlar(codeTable(QStringLiteral("GMRAMBALAJLAR"))),
      m_teminatTurleri(codeTable(QStringLiteral("TEMINATTURLERI"))),
      m_kullanicilar(QStringLiteral("SELECT KULLANICIID, ADISOYADI FROM KULLANICI"),
                     QStringLiteral("SELECT ADISOYADI FROM KULLANICI WHERE KULLANICIID = :KEY")) {
    // Set on the connection before any dataset is configured or opened.
    TarvoDB.setCollatedTextColumns(customsTextColumns());
    setupDatasets();
}

// Closing the connection happens here as well, so destroying the module always closes it.
TDM1::~TDM1() {
    DataModuleDestroy();
}

void TDM1::DataModuleDestroy() {
    // The connection is closed before its change recorder is detached.
    TarvoDB.close();
    TarvoDB.setChangeRecorder(nullptr);
}

// Only configures; the callers decide when each dataset opens.
void TDM1::setupDatasets() {
    // AQANT_Beyanname: names looked up once per open
    AQANT_Beyanname.setSql(QStringLiteral("SELECT * FROM ANT_BEYANNAME"));
    AQANT_Beyanname.setFields(beyannameFields());
    AQANT_Beyanname.setBaseTable(QStringLiteral("ANT_BEYANNAME"), QStringLiteral("ANTBEYANNAMEID"));
    // Reloads the three caches that this dataset's lookups read, once before each open, so names
    // added to the code tables since the last open are picked up.
    AQANT_Beyanname.setBeforeOpen([this](db::Dataset&) {
        m_tasimaAraclari.reload(TarvoDB);
        m_kullanicilar.reload(TarvoDB);
        m_gumrukler.reload(TarvoDB);
    });
    // the names are looked up per distinct code when the list opens and read from there
    static const QString giris = QStringLiteral("GİRİŞ");
    static const QString cikis = QStringLiteral("ÇIKIŞ");
    AQANT_Beyanname.setLookupField(QStringLiteral("GIRISCIKISSTR"), QStringLiteral("GIRISCIKIS"),
                                   [](const QVariant& gc) {
                                       // Example: null or 0 gives "GİRİŞ", 1 gives "ÇIKIŞ", and
                                       // any other number, such as 2, gives an empty text.
                                       const int yon = gc.isNull() ? 0 : gc.toInt(); // null reads as 0
                                       return yon == 0 ? giris : yon == 1 ? cikis : QString();
                                   });
    AQANT_Beyanname.setLookupField(QStringLiteral("CIKISTAKIARACINTIPISTR"),
                                   QStringLiteral("CIKISTAKIARACINTIPININKODU"), codeName(m_tasimaAraclari));
    AQANT_Beyanname.setLookupField(
        QStringLiteral("KULLANICISTR"), QStringLiteral("KULLANICI"), [this](const QVariant& id) {
            const int kullaniciId = id.toInt(); // null reads as 0
            // A missing or non-positive user id yields an empty name without asking the cache.
            return kullaniciId <= 0 ? QString() : m_kullanicilar.name(TarvoDB, kullaniciId);
        });
    AQANT_Beyanname.setLookupField(QStringLiteral("GUMRUKKODUSTR"), QStringLiteral("GUMRUKKODU"),
                                   codeName(m_gumrukler));

    // A detail query: it loads the lines of the one declaration named by the :ANTBEYANNAMEID
    // parameter.
    AQANT_Hareket.setSql(QStringList{QStringLiteral("SELECT * FROM ANT_HAREKET"),
                                     QStringLiteral("WHERE ANTBEYANNAMEID = :ANTBEYANNAMEID")});
    AQANT_Hareket.setFields({
        FieldDef::identityField(QStringLiteral("ANTHAREKETID")),
        FieldDef::integer(QStringLiteral("ANTBEYANNAMEID")),
        FieldDef::integer(QStringLiteral("KALEMSIRANO")),
        FieldDef::text(QStringLiteral("GTIP"), 16),
        FieldDef::text(QStringLiteral("TICARITANIMI"), 210),
        FieldDef::text(QStringLiteral("KAPCINSI"), 9),
        FieldDef::calcText(QStringLiteral("KAPCINSISTR"), 80),
        FieldDef::integer(QStringLiteral("KAPADEDI")),
        FieldDef::text(QStringLiteral("MARKA"), 30),
        FieldDef::text(QStringLiteral("KONTEYNERNO"), 255),
        FieldDef::decimal(QStringLiteral("BRUTKG")),
        FieldDef::decimal(QStringLiteral("NETKG")),
        FieldDef::decimal(QStringLiteral("MIKTAR31")),
        FieldDef::text(QStringLiteral("OLCUBIRIMI31"), 3),
        FieldDef::text(QStringLiteral("ELLECLEMEBILGILER"), 255),
        FieldDef::text(QStringLiteral("GECICICIKISBILGILER"), 255),
        FieldDef::text(QStringLiteral("DIGERBILGILER"), 255),
        FieldDef::text(QStringLiteral("ACIKLAMA"), 255),
    });
    AQANT_Hareket.setBaseTable(QStringLiteral("ANT_HAREKET"), QStringLiteral("ANTHAREKETID"));
    // Packaging type names are reloaded before each open, for KAPCINSISTR.
    AQANT_Hareket.setBeforeOpen([this](db::Dataset&) { m_ambalajlar.reload(TarvoDB); });
    AQANT_Hareket.setLookupField(QStringLiteral("KAPCINSISTR"), QStringLiteral("KAPCINSI"),
                                 codeName(m_ambalajlar));

    // The guarantees of one declaration, chosen by :ANTBEYANNAMEID.
    AQANT_Teminat.setSql(QStringList{QStringLiteral("SELECT * FROM ANT_TEMINAT"),
                                     QStringLiteral("WHERE ANTBEYANNAMEID = :ANTBEYANNAMEID")});
    AQANT_Teminat.setFields({
        FieldDef::identityField(QStringLiteral("ANTTEMINATID")),
        FieldDef::integer(QStringLiteral("ANTBEYANNAMEID")),
        FieldDef::text(QStringLiteral("TEMINATTURUKODU"), 10),
        FieldDef::calcText(QStringLiteral("TEMINATTURUSTR"), 100),
        FieldDef::decimal(QStringLiteral("TEMINATTUTARI")),
    });
    AQANT_Teminat.setBaseTable(QStringLiteral("ANT_TEMINAT"), QStringLiteral("ANTTEMINATID"));
    // Guarantee type names are reloaded before each open, for TEMINATTURUSTR.
    AQANT_Teminat.setBeforeOpen([this](db::Dataset&) { m_teminatTurleri.reload(TarvoDB); });
    AQANT_Teminat.setLookupField(QStringLiteral("TEMINATTURUSTR"), QStringLiteral("TEMINATTURUKODU"),
                                 codeName(m_teminatTurleri));

    // Keyed by a line (ANTHAREKETID) rather than by a declaration, so it holds the summary
    // declarations of one line.
    AQANT_OzetBeyan.setSql(QStringList{QStringLiteral("SELECT * FROM ANT_OZETBEYAN"),
                                       QStringLiteral("WHERE ANTHAREKETID = :ANTHAREKETID")});
    AQANT_OzetBeyan.setFields({
        FieldDef::identityField(QStringLiteral("ANTOZETBEYANID")),
        FieldDef::integer(QStringLiteral("ANTHAREKETID")),
        FieldDef::text(QStringLiteral("OZETBEYANNO"), 20),
        FieldDef::dateTime(QStringLiteral("OZETBEYANTARIHI")),
    });
    AQANT_OzetBeyan.setBaseTable(QStringLiteral("ANT_OZETBEYAN"), QStringLiteral("ANTOZETBEYANID"));

    // Also keyed by a line: it holds the openings recorded against that line.
    AQANT_Acma.setSql(
        QStringList{QStringLiteral("SELECT * FROM ANT_ACMA"), QStringLiteral("WHERE ANTHAREKETID = :ANTHAREKETID")});
    AQANT_Acma.setFields({
        FieldDef::identityField(QStringLiteral("ANTACMAID")),
        FieldDef::integer(QStringLiteral("ANTHAREKETID")),
        FieldDef::text(QStringLiteral("ACILACAKBEYANNAMENUMARASI"), 20),
        FieldDef::dateTime(QStringLiteral("ACILACAKBEYANNAMETARIHI")),
        FieldDef::integer(QStringLiteral("ACILACAKKALEMSIRANO")),
        FieldDef::text(QStringLiteral("ACILANGTIP"), 16),
        FieldDef::decimal(QStringLiteral("ACMAMIKTARI")),
        FieldDef::text(QStringLiteral("BILGININTANIMI"), 100),
    });
    AQANT_Acma.setBaseTable(QStringLiteral("ANT_ACMA"), QStringLiteral("ANTACMAID"));

    AQANT_Sabitler.setSql(QStringLiteral("SELECT * FROM ANT_SABITLER"));
    // The identity comes first, then five fields for each external service.
    db::FieldList sabit{FieldDef::identityField(QStringLiteral("ANTSABITID"))};
    // For n = 1 to 4 this adds EXTSERVISnAKTIF, EXTSERVISnADI, EXTSERVISnADRES,
    // EXTSERVISnKULLANICI and EXTSERVISnSIFRE, which is 20 fields; with the identity and the two
    // fields below, the list holds 23.
    for (int n = 1; n <= 4; ++n) {
        const QString p = QStringLiteral("EXTSERVIS%1").arg(n);
        sabit << FieldDef::boolean(p + QStringLiteral("AKTIF")) << FieldDef::text(p + QStringLiteral("ADI"), 30)
              << FieldDef::text(p + QStringLiteral("ADRES"), 255) << FieldDef::text(p + QStringLiteral("KULLANICI"), 30)
              << FieldDef::text(p + QStringLiteral("SIFRE"), 100);
    }
    sabit << FieldDef::integer(QStringLiteral("STANDARTVERIKAYNAK")) << FieldDef::text(QStringLiteral("RAPORLINK"), 255);
    AQANT_Sabitler.setFields(sabit);
    AQANT_Sabitler.setBaseTable(QStringLiteral("ANT_SABITLER"), QStringLiteral("ANTSABITID"));

    AQANT_BeyannameQRP.setSql(QStringList{QStringLiteral("SELECT * FROM ANT_BEYANNAME"),
                                          QStringLiteral("WHERE ANTBEYANNAMEID = :ANTBEYANNAMEID")});
    {
        // These names choose both which of the declaration fields the single-record dataset gets
        // and the order it gets them in.
        static const QStringList names = {
            QStringLiteral("ANTBEYANNAMEID"), QStringLiteral("DOSYAYIL"), QStringLiteral("DOSYASIRA"),
            QStringLiteral("GIRISCIKIS"), QStringLiteral("TESCILNO"), QStringLiteral("TESCILTARIHI"),
            QStringLiteral("ANTREPOKODU"), QStringLiteral("KAPADEDI"), QStringLiteral("BEYANTURU"),
            QStringLiteral("REJIMKODU"), QStringLiteral("SAYIMTUTANAKNUMARASI"), QStringLiteral("GUMRUKTUTANAKNO"),
            QStringLiteral("GUMRUKTUTANAKTARIHI"), QStringLiteral("FIRMA"),
            QStringLiteral("CIKISTAKIARACINTIPININKODU"), QStringLiteral("CIKISTAKIARACINKIMLIGI"),
            QStringLiteral("ACIKLAMA"), QStringLiteral("KAYITZAMANI"), QStringLiteral("KULLANICI"),
            QStringLiteral("GUMRUKKODU"), QStringLiteral("BRUTKG"), QStringLiteral("NETKG"),
            QStringLiteral("ESYACIKISTARIHI"), QStringLiteral("TASIYICIFIRMA"), QStringLiteral("ANTREPOSAHIBI"),
            QStringLiteral("KAPESYACINSI"), QStringLiteral("GUMRUKKODUSTR"), QStringLiteral("SAYIMTUTANAKKG")};
        db::FieldList qrp;
        // The outer loop runs over the names, so the result follows the order of the names list,
        // not the order of beyannameFields. A name with no matching field is skipped without any
        // error.
        for (const auto& n : names)
            for (const auto& f : beyannameFields())
                if (f.name == n)
                    qrp << f;
        AQANT_BeyannameQRP.setFields(qrp);
    }
    // Until a caller sets an id, the parameter holds 0.
    AQANT_BeyannameQRP.setParam(QStringLiteral("ANTBEYANNAMEID"), 0);
    AQANT_BeyannameQRP.setBaseTable(QStringLiteral("ANT_BEYANNAME"), QStringLiteral("ANTBEYANNAMEID"));
    // GUMRUKKODUSTR is this dataset's only lookup, so it is the only cache reloaded.
    AQANT_BeyannameQRP.setBeforeOpen([this](db::Dataset&) { m_gumrukler.reload(TarvoDB); });
    AQANT_BeyannameQRP.setLookupField(QStringLiteral("GUMRUKKODUSTR"), QStringLiteral("GUMRUKKODU"),
                                      codeName(m_gumrukler));

    // Returns the sequence numbers of one year that are at or above a given number, highest first.
    QryAntDosyaNo.setSql(QStringList{QStringLiteral("SELECT  DOSYASIRA FROM ANT_BEYANNAME "),
                                     QStringLiteral("WHERE DOSYAYIL = :DOSYAYIL AND DOSYASIRA >= :DOSYASIRA"),
                                     QStringLiteral("ORDER BY DOSYASIRA DESC")});
    QryAntDosyaNo.setFields({FieldDef::integer(QStringLiteral("DOSYASIRA"))});
    // Returns the highest sequence number for a year. In SQL, MAX over no rows gives NULL, so a
    // year with no declarations yields a null value, not 0.
    QryMaxAntDosyaNo.setSql(QStringList{QStringLiteral("SELECT MAX(DOSYASIRA) AS MAXDOSYASIRA"),
                                        QStringLiteral("FROM ANT_BEYANNAME"),
                                        QStringLiteral("WHERE DOSYAYIL = :DOSYAYIL")});
    {
        FieldDef max = FieldDef::integer(QStringLiteral("MAXDOSYASIRA"));
        // An aggregate, not a table column, and this query has no base table to write back to.
        max.readOnly = true;
        QryMaxAntDosyaNo.setFields({max});
    }

    DsSabitler.setSql(QStringLiteral("SELECT * FROM SABITLER"));
    DsSabitler.setFields({FieldDef::identityField(QStringLiteral("SABITID")), FieldDef::text(QStringLiteral("LOKASYONADI"), 30),
                          FieldDef::boolean(QStringLiteral("DOMAINUSERKULLANILACAK"))});
    DsSabitler.setBaseTable(QStringLiteral("SABITLER"), QStringLiteral("SABITID"));

    DsActivKey.setSql(QStringLiteral("SELECT * FROM ACTIVKEY"));
    DsActivKey.setFields({FieldDef::identityField(QStringLiteral("ACTIVKEYID")),
                          FieldDef::integer(QStringLiteral("GUNCELLEEXESIZE")),
                          FieldDef::dateTime(QStringLiteral("GUNCELLEEXEDATETIME"))});
    DsActivKey.setBaseTable(QStringLiteral("ACTIVKEY"), QStringLiteral("ACTIVKEYID"));

    // Reads the stored update file as a blob together with its time and size.
    DsGuncelle.setSql(QStringList{QStringLiteral("SELECT ACTIVKEYID,GUNCELLEEXE,"),
                                  QStringLiteral("GUNCELLEEXEDATETIME,GUNCELLEEXESIZE"), QStringLiteral("FROM ACTIVKEY")});
    DsGuncelle.setFields({FieldDef::identityField(QStringLiteral("ACTIVKEYID")), FieldDef::blob(QStringLiteral("GUNCELLEEXE")),
                          FieldDef::dateTime(QStringLiteral("GUNCELLEEXEDATETIME")),
                          FieldDef::integer(QStringLiteral("GUNCELLEEXESIZE"))});
    DsGuncelle.setBaseTable(QStringLiteral("ACTIVKEY"), QStringLiteral("ACTIVKEYID"));

    // Selects the upgrade row by its NAME parameter; EXEUPGRADE.NAME is among the collated columns
    // set up at 124.
    DsExeUpgrade.setSql(QStringList{QStringLiteral("SELECT * FROM EXEUPGRADE"), QStringLiteral("Where NAME = :NAME")});
    DsExeUpgrade.setFields({FieldDef::identityField(QStringLiteral("EXEUPGRADEID")), FieldDef::text(QStringLiteral("NAME"), 40),
                            FieldDef::blob(QStringLiteral("EXEFILE")), FieldDef::integer(QStringLiteral("EXESIZE")),
                            FieldDef::dateTime(QStringLiteral("EXEDATETIME")), FieldDef::text(QStringLiteral("VERSION"), 40)});
    DsExeUpgrade.setBaseTable(QStringLiteral("EXEUPGRADE"), QStringLiteral("EXEUPGRADEID"));
}

// The returned lambda keeps a reference to the cache, so the cache must live as long as any
// dataset that holds the lambda. Every call here passes a member of this module.
std::function<QVariant(const QVariant&)> TDM1::codeName(schema::CodeNameCache& cache) {
    // an empty code has no name and asks nothing
    return [this, &cache](const QVariant& code) {
        const QString kod = code.toString();
        return kod.isEmpty() ? QString() : cache.name(TarvoDB, kod);
    };
}

void TDM1::TabloKolonEkle(const QString& table, const QString& column, const QString& type, const QString& nullClause) {
    // This and the next three methods hand their work to the backend's dialect, with IMQuery for
    // reading and IMCommand for statements.
    TarvoDB.dialect().addColumn(IMQuery, IMCommand, table, column, type, nullClause);
}

void TDM1::TabloKolonEkleWithValues(const QString& table, const QString& column, const QString& type,
                                    const QString& nullClause, const QString& defaultValue) {
    TarvoDB.dialect().addColumnWithValues(IMQuery, IMCommand, table, column, type, nullClause, defaultValue);
}

void TDM1::TabloStringKolonGuncelle(const QString& table, const QString& column, quint16 oldWidth, quint16 newWidth,
                                    const QString& nullClause) {
    TarvoDB.dialect().widenTextColumn(IMQuery, IMCommand, table, column, oldWidth, newWidth, nullClause);
}

bool TDM1::TabloVar(const QString& table) {
    return TarvoDB.dialect().tableExists(IMQuery, table);
}

// Adds the program's own columns, filled with defaults: a version column of 1 in SABITLER, and a
// permission bit of 0 for every existing user.
void TDM1::ProgramKolonlariEkle() {
    const QString n = QStringLiteral("null");
    TabloKolonEkleWithValues(QStringLiteral("SABITLER"), QStringLiteral("TARVOANTREPOVERSION"), QStringLiteral("numeric(6,2)"), n, QStringLiteral("1"));
    TabloKolonEkleWithValues(QStringLiteral("KULLANICI"), QStringLiteral("TARVOANTREPOYETKI"), QStringLiteral("bit"), n, QStringLiteral("0"));
}

void TDM1::TablolariOlustur() {
    // Creates each warehouse table, plus the history tables that suit the current backend, only if
    // it is missing. A table that already exists is left as it is, so any new columns it needs
    // come from KolonlariGuncelle.
    for (const auto& t : schema::warehouseTables() + schema::historyTables(TarvoDB.backend()))
        if (!TabloVar(t.name))
            TarvoDB.dialect().createTable(IMCommand, t);
}

void TDM1::IndeksleriOlustur() {
    // after the upgrades: SQL Server cannot widen a column an index covers
    for (const auto& i : schema::warehouseIndexes())
        TarvoDB.dialect().createIndex(IMQuery, IMCommand, i.table, i.name, i.columns);
}

void TDM1::MetinSiralamasiniKur() {
    // Applies collation to the text columns of every warehouse table, table by table.
    for (const auto& t : schema::warehouseTables())
        TarvoDB.dialect().collateTextColumns(IMQuery, IMCommand, t.name);
}

// Brings older databases up to the current layout by adding columns and widening text columns.
// Each widening call names the old and new width, for example the TESCILNO column goes from 20 to
// 24, which matches the width of the field in beyannameFields.
void TDM1::KolonlariGuncelle() {
    const QString n = QStringLiteral("null");
    const QString B = QStringLiteral("ANT_BEYANNAME");
    TabloKolonEkle(B, QStringLiteral("GUMRUKTUTANAKNO"), QStringLiteral("varchar(20)"), n);
    TabloKolonEkle(B, QStringLiteral("GUMRUKTUTANAKTARIHI"), QStringLiteral("datetime"), n);
    TabloKolonEkle(B, QStringLiteral("GUMRUKKODU"), QStringLiteral("varchar(6)"), n);
    TabloKolonEkle(B, QStringLiteral("BRUTKG"), QStringLiteral("numeric(18,2)"), n);
    TabloKolonEkle(B, QStringLiteral("NETKG"), QStringLiteral("numeric(18,2)"), n);
    TabloKolonEkle(B, QStringLiteral("ESYACIKISTARIHI"), QStringLiteral("datetime"), n);
    TabloKolonEkle(B, QStringLiteral("TASIYICIFIRMA"), QStringLiteral("varchar(60)"), n);
    TabloKolonEkle(B, QStringLiteral("ANTREPOSAHIBI"), QStringLiteral("varchar(60)"), n);
    TabloKolonEkle(B, QStringLiteral("KAPESYACINSI"), QStringLiteral("varchar(30)"), n);
    TabloKolonEkleWithValues(B, QStringLiteral("DEVIR"), QStringLiteral("bit"), n, QStringLiteral("0"));
    TabloKolonEkle(QStringLiteral("ANT_SABITLER"), QStringLiteral("RAPORLINK"), QStringLiteral("varchar(255)"), n);
    // The summary declaration number goes from 16 to 20, the width of the OZETBEYANNO field.
    TabloStringKolonGuncelle(QStringLiteral("ANT_OZETBEYAN"), QStringLiteral("OZETBEYANNO"), 16, 20, n);
    TabloKolonEkleWithValues(QStringLiteral("SABITLER"), QStringLiteral("DOMAINUSERKULLANILACAK"), QStringLiteral("bit"), n, QStringLiteral("0"));
    TabloKolonEkleWithValues(B, QStringLiteral("SAYIMTUTANAKKG"), QStringLiteral("int"), n, QStringLiteral("0"));
    TabloStringKolonGuncelle(QStringLiteral("ANT_ACMA"), QStringLiteral("ACILACAKBEYANNAMENUMARASI"), 16, 20, n);
    TabloStringKolonGuncelle(B, QStringLiteral("TESCILNO"), 20, 24, n);
    // firm names are taken over whole from the customs product's firm register
    for (const char* kolon : {"FIRMA", "TASIYICIFIRMA", "ANTREPOSAHIBI"})
        TabloStringKolonGuncelle(B, QString::fromLatin1(kolon), 60, schema::kFirmaAdiGenisligi, n);
}

// Runs work while holding the named lock "TarvoAntrepo.DosyaNo", waiting up to waitMs to get it.
// Only a LockTimeout is caught, and it is thrown again with a Busy message for the user. That
// message says the database is busy, no file number was given and nothing was saved, and asks the
// user to try again later. If work throws, commit is never reached and the exception leaves with
// the transaction object still unfinished.
void TDM1::DosyaNoKilidiIle(const std::function<void()>& work, int waitMs) {
    std::unique_ptr<db::Transaction> t;
    try {
        t = std::make_unique<db::Transaction>(TarvoDB, QStringLiteral("TarvoAntrepo.DosyaNo"), waitMs);
    } catch (const db::LockTimeout& e) {
        // the server's own words, not the layer's sentence that says the same
        const QString sunucu = e.serverText().isEmpty() ? e.message() : e.serverText();
        throw db::LockTimeout(
            db::DbError::Kind::Busy,
            QStringLiteral("HATA: Veritabanı başka bir iş istasyonunda kayıt yapılırken meşgul; "
                           "dosya numarası verilemedi, hiçbir şey kaydedilmedi. "
                           "Lütfen biraz sonra yeniden deneyiniz. (%1)")
                .arg(sunucu),
            sunucu, e.statement());
    }
    // The work runs while the transaction, and its lock, are held; the commit comes only after the
    // work returns normally.
    work();
    t->commit();
}
