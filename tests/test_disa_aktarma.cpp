/*
 * Tests the table exporter's CSV, XLSX and PDF output, and the main window's export action end to
 * end. Each test writes into one temporary directory owned by the test object. init checks that
 * the directory exists, and cleanup empties it and clears the modal hook, so tests that list the
 * directory start from nothing. Format tests feed an in-memory TableSource and read the result
 * back through helper readers; this file parses the XLSX sheet and style parts itself with
 * QXmlStreamReader. Window tests build a temporary database, point DM1 at its data module, answer
 * the file dialog through the modal hook, and check the recorded messages and the written file.
 */
#include "support/ExportReaders.h"
#include "support/TestSupport.h"

#include "operations/formMain.h"
#include "platform/export/GridExport.h"
#include "platform/export/TableExport.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QXmlStreamReader>

#include <csignal>
#include <sys/resource.h>

using exporter::CellType;
using exporter::Format;
using exporter::Outcome;

namespace {

// Parses text of the fixed shape "yyyy-MM-dd HH:mm:ss" into a QDateTime; text of any other shape
// gives an invalid QDateTime.
QDateTime zaman(const char* text) {
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A list held in memory: the texts a reader should see, typed as the grid types them.
class Liste : public exporter::TableSource {
public:
    QList<exporter::Column> cols;
    QList<QVariantList> rows;
    QList<exporter::Column> columns() const override { return cols; }
    int rowCount() const override { return int(rows.size()); }
    // Rows are indexed without bounds checks, so every row must hold one value per column. A
    // default QVariant stands for an empty cell.
    QVariant value(int row, int column) const override { return rows[row][column]; }
};

// Five columns, one for each CellType used, and three rows of edge cases: a semicolon and quotes
// inside text, an embedded newline, a negative decimal, a midnight time and a non-midnight time, a
// text starting with '=', a leading space, and null cells in the third row.
Liste ornekListe() {
    Liste l;
    l.cols = {{QStringLiteral("Tescil No"), CellType::Text},
              {QStringLiteral("Kalem Sıra"), CellType::Integer},
              {QStringLiteral("Kalan Miktar"), CellType::Decimal},
              {QStringLiteral("Giriş Tarihi"), CellType::DateTime},
              {QStringLiteral("Ticari Tanımı"), CellType::Text}};
    const QVariant bos;
    l.rows = {
        {QStringLiteral("24330100AN000101"), 1LL, 2399.95, QVariant(zaman("2024-01-10 00:00:00")),
         QStringLiteral("ŞEKER; BEYAZ \"KAMIŞ\"")},
        {QStringLiteral("24330100AN000102"), 12LL, -2.5, QVariant(zaman("2024-03-20 10:15:00")),
         QStringLiteral("İKİ\nSATIR")},
        {QStringLiteral("=1+2"), bos, 1234567.8, bos, QStringLiteral(" önde boşluk")},
    };
    return l;
}

// Title, two subtitle lines and the print time. The PDF test expects the time as "Yazdırma Tarihi:
// 04.04.2024 12:30:00" on every page.
exporter::Heading baslik() {
    return {QStringLiteral("Antrepo Stok Durumu"),
            {QStringLiteral("Stok Tarihi: 04.04.2024"), QStringLiteral("Antrepo Kodu: C3301001")},
            zaman("2024-04-04 12:30:00")};
}

// A long list: enough rows for several PDF pages and the progress bar.
Liste uzunListe(int n) {
    Liste l;
    l.cols = {{QStringLiteral("Sıra"), CellType::Integer},
              {QStringLiteral("Tescil No"), CellType::Text},
              {QStringLiteral("Miktar"), CellType::Decimal}};
    for (int i = 1; i <= n; ++i)
        l.rows << QVariantList{qint64(i), QStringLiteral("24330100AN%1").arg(i, 6, 10, QLatin1Char('0')),
                               i * 1.25};
    return l;
}

// Returns an empty string when the file cannot be opened, so a missing file compares like an empty
// one. The bytes are decoded as UTF-8.
QString oku(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Truncates any existing file. The QVERIFY records a failure if the file cannot be opened for
// writing.
void yazDosya(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The cells of an XLSX sheet by reference ("C2"), with their type and style.
struct Hucre {
    QString tur; // t attribute: empty for a number
    // The cellXfs index from the s attribute; it is 0 when the attribute is absent, since toInt of
    // an empty value gives 0.
    int stil = 0;
    QString deger;
};

// Walks the sheet XML once. Each c element starts an entry under its r reference, and the next v
// or t element fills that entry's value, so numbers and inline strings both land in deger. A cell
// with neither keeps an empty value. A later c element with the same reference replaces the
// earlier entry.
QMap<QString, Hucre> hucreler(const QByteArray& sheet) {
    QMap<QString, Hucre> out;
    QXmlStreamReader x(sheet);
    QString ref;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            out[ref] = {x.attributes().value(QLatin1String("t")).toString(),
                        x.attributes().value(QLatin1String("s")).toInt(),
                        {}};
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            out[ref].deger = x.readElementText();
        }
    }
    return out;
}

// Per cell style (cellXfs index): the number format's code and whether its font is bold.
struct Stil {
    QString bicim;
    bool kalin = false;
};

// Resolves each cellXfs entry to a number format code and a bold flag. Custom numFmt entries
// override or extend the built-in table. Each font inside fonts pushes a flag that a b child turns
// on. Each xf inside cellXfs is appended in order, so the list index matches a cell's s attribute.
QList<Stil> stiller(const QByteArray& styles) {
    // the built-in formats the library refers to by number
    QHash<int, QString> formats = {{0, QStringLiteral("General")},
                                   {1, QStringLiteral("0")},
                                   {2, QStringLiteral("0.00")},
                                   {3, QStringLiteral("#,##0")},
                                   {4, QStringLiteral("#,##0.00")}};
    QList<bool> bold;
    QList<Stil> out;
    QXmlStreamReader x(styles);
    QString section;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) {
            // Leaving fonts or cellXfs clears the section, so xf elements in other sections, such
            // as cellStyleXfs, are not collected.
            if (x.isEndElement() &&
                (x.name() == QLatin1String("fonts") || x.name() == QLatin1String("cellXfs")))
                section.clear();
            continue;
        }
        const auto a = x.attributes();
        if (x.name() == QLatin1String("numFmt"))
            formats[a.value(QLatin1String("numFmtId")).toInt()] =
                a.value(QLatin1String("formatCode")).toString();
        else if (x.name() == QLatin1String("fonts") || x.name() == QLatin1String("cellXfs"))
            section = x.name().toString();
        else if (section == QLatin1String("fonts") && x.name() == QLatin1String("font"))
            bold << false;
        else if (section == QLatin1String("fonts") && x.name() == QLatin1String("b"))
            bold.last() = true;
        else if (section == QLatin1String("cellXfs") && x.name() == QLatin1String("xf"))
            out << Stil{formats.value(a.value(QLatin1String("numFmtId")).toInt(), QStringLiteral("?")),
                        bold.value(a.value(QLatin1String("fontId")).toInt())};
    }
    return out;
}

// Lists every entry, hidden ones included, without . and .., so a stray leftover file from an
// exporter shows up in the listing comparisons.
QStringList klasor(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class DisaAktarmaTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString yol(const QString& name) const { return m_dir.filePath(name); }

    // The file dialogs that open choose path, as the user would; counted when asked.
    static void dosyaSec(const QString& path, int* sayac = nullptr) {
        // While the hook is installed, every modal dialog passes through it. The counter counts
        // each dialog, and any dialog that is not a QFileDialog is rejected. The path is captured
        // by value; the counter pointer must outlive the hook, which cleanup clears.
        ui::setModalHook([path, sayac](QDialog& d) {
            if (sayac) ++*sayac;
            auto* fd = qobject_cast<QFileDialog*>(&d);
            if (!fd) return int(QDialog::Rejected);
            fd->selectFile(path);
            return int(QDialog::Accepted);
        });
    }

private slots:
    // Runs before each test. The directory is created once with the test object and shared by all
    // tests.
    void init() { QVERIFY(m_dir.isValid()); }
    // Removes everything a test left, folders recursively, so directory-listing checks in the next
    // test see only what that test creates. Clearing the hook stops one test's file choice from
    // answering a later dialog.
    void cleanup() {
        for (const QString& f : klasor(m_dir.path()))
            QDir(m_dir.filePath(f)).exists() ? void(QDir(m_dir.filePath(f)).removeRecursively())
                                             : void(QFile::remove(m_dir.filePath(f)));
        ui::setModalHook({});
    }

    // CSV output is expected to carry a UTF-8 BOM, semicolon separators, and decimal commas with
    // two places and no thousands separator. 2399.95 becomes "2399,95", -2.5 becomes "-2,50" and
    // 1234567.8 becomes "1234567,80". A date whose time is midnight is written without the time.
    void csvReadsBackAsShown() {
        const Liste l = ornekListe();
        const QString path = yol(QStringLiteral("stok.csv"));
        QVERIFY(exporter::writeTable(Format::Csv, path, l, baslik()).written());
        bool bom = false;
        const QList<QStringList> rows = testing::readCsv(path, &bom);
        QVERIFY(bom);
        const QList<QStringList> beklenen = {
            {"Tescil No", "Kalem Sıra", "Kalan Miktar", "Giriş Tarihi", "Ticari Tanımı"},
            {"24330100AN000101", "1", "2399,95", "10.01.2024", "ŞEKER; BEYAZ \"KAMIŞ\""},
            {"24330100AN000102", "12", "-2,50", "20.03.2024 10:15:00", "İKİ\nSATIR"},
            // a text a spreadsheet would run as a formula stays text
            {"'=1+2", "", "1234567,80", "", " önde boşluk"},
        };
        // The reader undoes quoting before this comparison. The raw-text check below shows that
        // the field holding a semicolon is wrapped in quotes, with each inner quote doubled.
        QCOMPARE(rows, beklenen);
        // Windows line ends between records
        QVERIFY(oku(path).contains(QStringLiteral("10.01.2024;\"ŞEKER; BEYAZ \"\"KAMIŞ\"\"\"\r\n")));
    }

    // Reads the package back as a map from part names to bytes, and resolves each cell's style
    // index through styles.xml, so the checks see the format and font a spreadsheet would apply.
    void xlsxHasTypedCellsAndAFrozenBoldHeader() {
        const QString path = yol(QStringLiteral("stok.xlsx"));
        QVERIFY(exporter::writeTable(Format::Xlsx, path, ornekListe(), baslik()).written());
        const QMap<QString, QByteArray> zip = testing::readZip(path);
        QVERIFY2(zip.contains(QStringLiteral("xl/worksheets/sheet1.xml")), qPrintable(zip.keys().join(u',')));
        const QByteArray sheet = zip.value(QStringLiteral("xl/worksheets/sheet1.xml"));
        const QMap<QString, Hucre> c = hucreler(sheet);
        const QList<Stil> s = stiller(zip.value(QStringLiteral("xl/styles.xml")));

        // the header: captions in bold
        const QStringList basliklar = {"Tescil No", "Kalem Sıra", "Kalan Miktar", "Giriş Tarihi",
                                       "Ticari Tanımı"};
        for (int i = 0; i < basliklar.size(); ++i) {
            // Builds A1 to E1 from the column index; i = 2 gives C1.
            const Hucre h = c.value(QString(QChar(u'A' + i)) + u'1');
            QCOMPARE(h.deger, basliklar[i]);
            QVERIFY(s.value(h.stil).kalin);
        }
        // numbers are numbers, with exactly the decimal shown
        struct Beklenen {
            const char* ref;
            const char* deger;
            const char* bicim;
        };
        // Date values are serial day numbers counted the spreadsheet way. 2024-01-10 is 45301. For
        // 2024-03-20 10:15, 615/1440 of a day, 0.427083…, is added to 45371, giving
        // 45371.427083333336.
        for (const Beklenen& b : {Beklenen{"B2", "1", "0"}, Beklenen{"C2", "2399.95", "#,##0.00"},
                                  Beklenen{"C3", "-2.5", "#,##0.00"}, Beklenen{"C4", "1234567.8", "#,##0.00"},
                                  // dates are day numbers with a date format
                                  Beklenen{"D2", "45301", "dd.mm.yyyy"},
                                  Beklenen{"D3", "45371.427083333336", "dd.mm.yyyy hh:mm:ss"}}) {
            const Hucre h = c.value(QLatin1String(b.ref));
            // An absent type attribute and "n" both mean a number.
            QVERIFY2(h.tur.isEmpty() || h.tur == QLatin1String("n"), b.ref);
            QCOMPARE(h.deger.toDouble(), QString::fromLatin1(b.deger).toDouble());
            QCOMPARE(s.value(h.stil).bicim, QString::fromLatin1(b.bicim));
        }
        QCOMPARE(c.value(QStringLiteral("C2")).deger, QStringLiteral("2399.95"));
        // texts are texts, a formula-like one too; empty cells are left out
        QVERIFY(!c.value(QStringLiteral("A4")).tur.isEmpty());
        QCOMPARE(c.value(QStringLiteral("A4")).deger, QStringLiteral("=1+2"));
        // The null values in the third row produce no c element at all.
        QVERIFY(!c.contains(QStringLiteral("B4")));
        QVERIFY(!c.contains(QStringLiteral("D4")));

        const QString xml = QString::fromUtf8(sheet);
        // On failure, the message shows the first 800 characters of the sheet XML.
        QVERIFY2(xml.contains(QStringLiteral("ySplit=\"1\"")) &&
                     xml.contains(QStringLiteral("state=\"frozen\"")),
                 qPrintable(xml.left(800)));
        // fitted widths: the long description column is wider than the item number's
        QRegularExpression col(QStringLiteral("<col min=\"(\\d+)\" max=\"\\d+\" width=\"([\\d.]+)\""));
        // Widths are keyed by each col element's min attribute; five keys means one entry per
        // column.
        QHash<int, double> widths;
        for (auto it = col.globalMatch(xml); it.hasNext();) {
            const auto m = it.next();
            widths[m.captured(1).toInt()] = m.captured(2).toDouble();
        }
        QCOMPARE(widths.size(), 5);
        QVERIFY(widths[5] > widths[2]);
        // The heading title must also reach the document properties part.
        QVERIFY(zip.value(QStringLiteral("docProps/core.xml")).contains("Antrepo Stok Durumu"));
    }

    // The 150 rows must spread over at least three pages. Every page needs the heading title, both
    // subtitle lines, the print time, the column captions and a "Sayfa i / n" page count.
    void pdfRepeatsTheHeaderOnEveryPage() {
        const Liste l = uzunListe(150);
        const QString path = yol(QStringLiteral("liste.pdf"));
        QVERIFY(exporter::writeTable(Format::Pdf, path, l, baslik()).written());
        const QStringList pages = testing::pdfPages(path);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        for (int i = 0; i < pages.size(); ++i) {
            const QString& p = pages[i];
            for (const char* t : {"Antrepo Stok Durumu", "Stok Tarihi: 04.04.2024", "Antrepo Kodu: C3301001",
                                  "Yazdırma Tarihi: 04.04.2024 12:30:00", "Sıra", "Tescil No", "Miktar"})
                QVERIFY2(p.contains(QString::fromUtf8(t)),
                         qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(QString::fromUtf8(t))));
            QVERIFY(p.contains(QStringLiteral("Sayfa %1 / %2").arg(i + 1).arg(pages.size())));
        }
        QVERIFY(pages.first().contains(QStringLiteral("24330100AN000001")));
        QVERIFY(pages.last().contains(QStringLiteral("24330100AN000150")));
        // Row 150's amount, 150 * 1.25 = 187.5, is shown with a decimal comma and two places.
        QVERIFY(pages.last().contains(QStringLiteral("187,50")));
        // every row once
        QCOMPARE(pages.join(QString()).count(QStringLiteral("24330100AN")), 150);

        // Relies on the pdfinfo tool being installed and on PATH. Its "Page size" line gives the
        // width first, then the height.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished());
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                .match(QString::fromUtf8(info.readAllStandardOutput()));
        QVERIFY(m.hasMatch());
        QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble()); // landscape
    }

    void anEmptyListStillHasItsHeader_data() {
        QTest::addColumn<QString>("tur");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("pdf") << "pdf";
    }
    void anEmptyListStillHasItsHeader() {
        QFETCH(QString, tur);
        // formatOfPath's result is dereferenced, so each data row's suffix must be one it
        // recognizes. suffixOf then gives the suffix used for the file name.
        const Format format = *exporter::formatOfPath(QStringLiteral("x.") + tur);
        Liste l = ornekListe();
        l.rows.clear();
        const QString path = yol(QStringLiteral("bos.") + exporter::suffixOf(format));
        QVERIFY(exporter::writeTable(format, path, l, baslik()).written());
        switch (format) {
        case Format::Csv:
            // The header record alone.
            QCOMPARE(testing::readCsv(path).size(), 1);
            break;
        case Format::Xlsx:
            // The five header cells and no data cells.
            QCOMPARE(
                hucreler(testing::readZip(path).value(QStringLiteral("xl/worksheets/sheet1.xml"))).size(), 5);
            break;
        case Format::Pdf:
            // A single page, with the last column caption on it.
            QCOMPARE(testing::pdfPages(path).size(), 1);
            QVERIFY(testing::pdfPages(path).first().contains(QStringLiteral("Ticari Tanımı")));
            break;
        }
    }

    // Each row gives a path below the temporary directory and the text the error message must end
    // with.
    void aFileThatCannotBeWrittenLeavesNothing_data() {
        QTest::addColumn<QString>("altYol");
        QTest::addColumn<QString>("neden");
        // the folder is a regular file: no user, root included, can write under it
        QTest::newRow("under a file") << "dosya.txt/liste.csv"
                                      << "dosya.txt bir klasör değil.";
        QTest::newRow("deeper under a file") << "dosya.txt/alt/liste.xlsx"
                                             << "dosya.txt bir klasör değil.";
        QTest::newRow("missing folder") << "yok/liste.pdf"
                                        << "yok klasörü yok.";
        // klasor.csv is created as a directory, so no file by that name can be written.
        QTest::newRow("name of a folder") << "klasor.csv"
                                          << "bu ad bir klasörün.";
    }
    // Both obstacles are made for every row, which is why the final listing must hold exactly
    // dosya.txt and klasor.csv. The status must be Failed, and the error must name the native form
    // of the full path. No file may appear at the path, and dosya.txt must keep its one byte.
    void aFileThatCannotBeWrittenLeavesNothing() {
        QFETCH(QString, altYol);
        QFETCH(QString, neden);
        yazDosya(yol(QStringLiteral("dosya.txt")), "x");
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("klasor.csv")));
        const QString path = yol(altYol);
        const Outcome o = exporter::writeTable(*exporter::formatOfPath(path), path, ornekListe(), baslik());
        QCOMPARE(o.status, Outcome::Status::Failed);
        QVERIFY2(o.error.endsWith(neden), qPrintable(o.error));
        QVERIFY2(o.error.contains(QDir::toNativeSeparators(path)), qPrintable(o.error));
        QVERIFY(!QFileInfo(path).isFile());
        QCOMPARE(klasor(m_dir.path()), (QStringList{"dosya.txt", "klasor.csv"}));
        QCOMPARE(oku(yol(QStringLiteral("dosya.txt"))), QStringLiteral("x"));
    }

    void aWriteThatFailsHalfWayKeepsTheOldFile_data() {
        QTest::addColumn<QString>("tur");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("pdf") << "pdf";
    }
    // The old file holds the four bytes "eski". A write that fails part way must leave those bytes
    // and add no other entry to the directory.
    void aWriteThatFailsHalfWayKeepsTheOldFile() {
        QFETCH(QString, tur);
        const Format format = *exporter::formatOfPath(QStringLiteral("x.") + tur);
        const QString path = yol(QStringLiteral("liste.") + exporter::suffixOf(format));
        yazDosya(path, "eski");
        // the system refuses every byte past 16 KB, as a full disk would
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit eski{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &eski), 0);
        rlimit sinir = eski;
        // Only the soft limit is lowered and the hard limit stays, so the old limit can be
        // restored afterwards.
        sinir.rlim_cur = 16 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &sinir), 0);
        const Outcome o = exporter::writeTable(format, path, uzunListe(5000), baslik());
        // The limit is restored before any comparison, because a failing QCOMPARE returns from the
        // test and would otherwise leave later tests unable to write past 16 KB.
        setrlimit(RLIMIT_FSIZE, &eski);
        QCOMPARE(o.status, Outcome::Status::Failed);
        QVERIFY(!o.error.isEmpty());
        QCOMPARE(oku(path), QStringLiteral("eski"));
        QCOMPARE(klasor(m_dir.path()), QStringList{QFileInfo(path).fileName()});
    }

    void progressRunsToTheEndAndCanStop_data() {
        QTest::addColumn<QString>("tur");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("pdf") << "pdf";
    }
    // The callback receives the rows done and the total, and returns whether to continue. On the
    // first run it must be called more than twice, never go backwards, start at 0 and end at the
    // total, which may exceed the row count.
    void progressRunsToTheEndAndCanStop() {
        QFETCH(QString, tur);
        const Format format = *exporter::formatOfPath(QStringLiteral("x.") + tur);
        const Liste l = uzunListe(3000);
        const QString path = yol(QStringLiteral("liste.") + exporter::suffixOf(format));
        QList<int> seen;
        int total = 0;
        QVERIFY(exporter::writeTable(format, path, l, baslik(), [&](int done, int t) {
                    seen << done;
                    total = t;
                    return true;
                }).written());
        QVERIFY(seen.size() > 2);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.first(), 0);
        QCOMPARE(seen.last(), total);
        QVERIFY(total >= l.rowCount());

        // stopped half way: the finished file from before stays, nothing else appears
        const QByteArray onceki = oku(path).toUtf8();
        // The callback continues while done is below half the total. With a total of 5000, the
        // first call with done at 2500 or more stops the write.
        const Outcome o = exporter::writeTable(format, path, uzunListe(5000), baslik(),
                                               [](int done, int t) { return done < t / 2; });
        QCOMPARE(o.status, Outcome::Status::Cancelled);
        QCOMPARE(oku(path).toUtf8(), onceki);
        QCOMPARE(klasor(m_dir.path()), QStringList{QFileInfo(path).fileName()});
    }

    // The operation list as the main window shows it, through its pop-up menu and Ctrl+E.
    void mainListExportsTheRowsShown_data() {
        // True presses Ctrl+E on the grid; false triggers the action from the pop-up menu.
        QTest::addColumn<bool>("kisayol");
        QTest::newRow("pop-up menu") << false;
        QTest::newRow("Ctrl+E") << true;
    }
    // Fixes the clock, then inserts two rows the window shows and one 2023 row it does not show.
    void mainListExportsTheRowsShown() {
        QFETCH(bool, kisayol);
        sys::Clock::setFixed(zaman("2024-04-04 12:00:00"));
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        // DM1 points at this test's data module until the end of the test.
        DM1 = dm.get();
        db::Connection& c = dm->TarvoDB;
        const QString ekle = QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, TESCILNO, TESCILTARIHI, FIRMA, "
            "ANTREPOKODU, KAYITZAMANI) VALUES (:Y, :S, :G, :T, :TT, :F, :A, :K)");
        // The FIRMA value holds a semicolon and quotes, so CSV quoting is also exercised through
        // the window.
        c.execute(ekle, {2024, 7, 0, "24330100AN000007", zaman("2024-03-01 00:00:00"), "FİRMA; \"A\"", "C1",
                         zaman("2024-03-20 10:00:00")});
        c.execute(ekle, {2024, 8, 1, "24330100IM000008", zaman("2024-03-02 00:00:00"), "ÇUKUROVA", "C2",
                         zaman("2024-03-21 11:30:00")});
        c.execute(ekle, {2023, 99, 0, "ESKI", zaman("2023-03-02 00:00:00"), "ESKİ", "C2",
                         zaman("2023-03-21 11:30:00")}); // outside the range: not shown, not written
        testing::MessageRecorder rec;
        {
            // The window lives in its own scope, so it is destroyed before DM1 is cleared and the
            // data module goes away.
            TfrmMain w(*dm);
            w.show();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QCOMPARE(w.grid->gridModel()->rowCount(), 2);
            const QString path = yol(QStringLiteral("islemler.csv"));
            int dialogs = 0;
            // Exactly one dialog, the file chooser, may open. The expected message has the BİLGİ
            // prefix, the row count and the path.
            dosyaSec(path, &dialogs);
            w.grid->setFocus();
            if (kisayol) {
                QTest::keyClick(w.grid, Qt::Key_E, Qt::ControlModifier);
            } else {
                QCOMPARE(w.actDisaAktar->text(), QStringLiteral("Dışa Aktar…"));
                QVERIFY(w.popup->actions().contains(w.actDisaAktar));
                w.actDisaAktar->trigger();
            }
            QCOMPARE(dialogs, 1);
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("BİLGİ: 2 satır dışa aktarıldı: ") + path});

            const QList<QStringList> rows = testing::readCsv(path);
            auto* model = w.grid->gridModel();
            // The file must hold one header record plus one record per row of the grid model. Each
            // header and cell is compared with the model's caption or display text, so the export
            // writes what the grid shows.
            QCOMPARE(rows.size(), model->rowCount() + 1);
            for (int col = 0; col < model->columnCount(); ++col) {
                QCOMPARE(rows[0][col], model->headerData(col, Qt::Horizontal).toString());
                for (int r = 0; r < model->rowCount(); ++r)
                    QCOMPARE(rows[r + 1][col], model->index(r, col).data().toString());
            }
            QCOMPARE(rows[1][6], QStringLiteral("24330100IM000008")); // newest first, as shown
        }
        DM1 = nullptr;
        sys::Clock::reset();
    }

    // The list handed to a customs officer: every registration number and every firm name whole
    // in its PDF, names as long as the register keeps them wrapping in their column, not cut.
    void mainListPdfHoldsWholeNumbersAndNames() {
        sys::Clock::setFixed(zaman("2024-04-04 12:00:00"));
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        db::Dataset& ds = dm->AQANT_Beyanname;
        // The FIRMA field width comes from the dataset's field definition, so the names fill
        // exactly what the register keeps.
        const int uzunluk = ds.fields().at(ds.fieldIndex(QStringLiteral("FIRMA"))).width;
        const QStringList kelimeler = {"ANADOLU", "TEKSTİL", "SANAYİ",  "VE",      "TİCARET",
                                       "ANONİM",  "ŞİRKETİ", "MERSİN",  "SERBEST", "BÖLGE",
                                       "ŞUBESİ",  "İTHALAT", "İHRACAT", "LOJİSTİK"};
        QStringList tescilNolari, firmalar;
        for (int i = 0; i < 30; ++i) {
            QString firma;
            // Starts at word i so that each name differs. Words are appended until the text
            // reaches the width, then it is cut to the width and trimmed. The check below requires
            // the first name to keep the full width after trimming.
            for (int k = i; firma.size() < uzunluk; ++k)
                firma += kelimeler[k % kelimeler.size()] + u' ';
            firma = firma.left(uzunluk).trimmed();
            const QString tur = QStringList{"AN", "IM", "EX", "TR"}[i % 4];
            // i = 0 gives 24330100AN000100, and i = 5 gives 24330105IM000105.
            const QString tescilNo =
                QStringLiteral("2433010%1%2%3").arg(i % 10).arg(tur).arg(i + 100, 6, 10, QLatin1Char('0'));
            testing::satirEkle(dm->TarvoDB, QStringLiteral("ANT_BEYANNAME"),
                               {{"DOSYAYIL", 2024},
                                {"DOSYASIRA", i + 1},
                                {"GIRISCIKIS", i % 2},
                                {"TESCILNO", tescilNo},
                                {"TESCILTARIHI", zaman("2024-03-01 09:30:00")},
                                {"FIRMA", firma},
                                {"BEYANTURU", tur},
                                {"REJIMKODU", "4071"},
                                {"ANTREPOKODU", "C3301001"},
                                {"SAYIMTUTANAKNUMARASI", 2024000000LL + i},
                                {"GUMRUKTUTANAKNO", "2024/08215"},
                                {"GUMRUKTUTANAKTARIHI", zaman("2024-03-02 14:00:00")},
                                {"CIKISTAKIARACINKIMLIGI", "ONE HARMONY V.123W"},
                                {"KAYITZAMANI", zaman("2024-03-20 10:00:00")}});
            tescilNolari << tescilNo;
            firmalar << firma;
        }
        QCOMPARE(firmalar.first().size(), uzunluk);
        testing::MessageRecorder rec;
        {
            TfrmMain w(*dm);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.grid->gridModel()->rowCount(), 30);
            const QString path = yol(QStringLiteral("islemler.pdf"));
            dosyaSec(path);
            w.actDisaAktar->trigger();
            // The hook is cleared at once, so no later dialog is answered with this path.
            ui::setModalHook({});
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("BİLGİ: 30 satır dışa aktarıldı: ") + path});

            const QString cizilen = testing::pdfDrawnText(path);
            const QString metin = cizilen.simplified(); // a wrapped name is one again
            // No ellipsis may be drawn anywhere, so no cell text was shortened.
            QVERIFY2(!cizilen.contains(u'…'), qPrintable(cizilen));
            for (const QString& t : std::as_const(tescilNolari))
                QVERIFY2(cizilen.contains(t), qPrintable(t)); // never broken, not even across lines
            for (const QString& f : std::as_const(firmalar))
                QVERIFY2(metin.contains(f), qPrintable(f));
            // the page is the customs officer's A4, landscape
            QVERIFY(testing::pdfPages(path).first().contains(QStringLiteral("Antrepo İşlemleri")));
        }
        DM1 = nullptr;
        sys::Clock::reset();
    }

    // Writes dosya.txt as a plain file and asks for a PDF beneath it, so the export fails. The
    // messages are compared after the window is gone.
    void mainListReportsAFileItCannotWrite() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        yazDosya(yol(QStringLiteral("dosya.txt")), "x");
        const QString path = yol(QStringLiteral("dosya.txt/islemler.pdf"));
        testing::MessageRecorder rec;
        {
            TfrmMain w(*dm);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            dosyaSec(path);
            w.actDisaAktar->trigger();
        }
        DM1 = nullptr;
        // The HATA message quotes the chosen path and names dosya.txt as the part of that path
        // that is not a folder.
        QCOMPARE(rec.texts(),
                 QStringList{QStringLiteral(
                                 "HATA: Liste dışa aktarılamadı. %1 dosyası yazılamadı: %2 bir klasör değil.")
                                 .arg(path, yol(QStringLiteral("dosya.txt")))});
        // Nothing is written at the path, and the directory keeps only dosya.txt.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(klasor(m_dir.path()), QStringList{QStringLiteral("dosya.txt")});
    }
};

TARVO_TEST_MAIN(DisaAktarmaTest)
#include "test_disa_aktarma.moc"
