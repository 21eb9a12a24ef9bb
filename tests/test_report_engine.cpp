/*
 * Tests the report engine: how report::prepare lays bands and memos out over pages, how values
 * become display text, how paintPage fits text into a fixed box, and how the preview dialog
 * navigates, zooms, saves and prints. Rows feeds plain values and squareReport builds a 100 mm
 * square report with header, detail and footer. texts() flattens a prepared page into the order
 * its items were placed, which most checks compare against. Modal dialogs are answered through
 * ui::setModalHook, and testing::MessageRecorder captures the messages the user would see.
 */
#include "support/TestSupport.h"

#include "platform/report/Preview.h"
#include "platform/ui/Modal.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <sys/stat.h>

using report::Band;
using report::Item;

namespace {

// Rows of plain values, one column "N".
class Rows : public report::DataSource {
public:
    // The column name is ignored; value() returns the entry at the selected row, and before any
    // select() the row is -1, so QList::value gives an invalid QVariant.
    explicit Rows(QVariantList v) : m_values(std::move(v)) {}
    int rowCount() const override { return int(m_values.size()); }
    void select(int row) override { m_row = row; }
    QVariant value(const QString&) const override { return m_values.value(m_row); }

private:
    QVariantList m_values;
    int m_row = -1;
};

// Every item gets the same font family and a 10 pt size, so wrapping and shrinking are measured
// against a known size; width 0 is left for the engine to interpret.
Item text(const QString& t, double top = 0, double left = 0, double width = 0) {
    Item it;
    it.text = t;
    it.top = top;
    it.left = left;
    it.width = width;
    it.font = QFont(QStringLiteral("Liberation Sans"));
    it.font.setPointSizeF(10);
    return it;
}

// 100 x 100 mm, 10 mm margins: 80 mm of room.
report::Report squareReport(Rows* rows) {
    // The room is split as header 10 mm, each detail row 30 mm and footer 20 mm.
    report::Report r;
    r.pageSize = QPageSize(QSizeF(100, 100), QPageSize::Millimeter);
    r.margins = QMarginsF(10, 10, 10, 10);
    r.pageHeader.height = 10;
    r.pageHeader.items = {text(QStringLiteral("HEADER"))};
    r.detail.height = 30;
    Item f = text({});
    f.kind = Item::Kind::Field;
    f.field = QStringLiteral("N");
    r.detail.items = {f};
    r.pageFooter.height = 20;
    r.pageFooter.items = {text(QStringLiteral("FOOTER"))};
    r.data = rows;
    return r;
}

// Items come out in the order the engine placed them on the page, so comparisons check order as
// well as content.
QStringList texts(const report::Page& p) {
    QStringList t;
    for (const auto& i : p.items)
        t << i.item.text;
    return t;
}

// Horizontal and vertical extent of the dark pixels.
QRect ink(const QImage& img) {
    // Each dark pixel is united into the rectangle; an image with no pixel below gray 128 yields a
    // null QRect.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

class ReportEngineTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function, so a hook installed by one test cannot answer
    // dialogs in the next.
    void cleanup() { ui::setModalHook({}); }

    void bandsFlowOverPages() {
        Rows rows({1, 2, 3, 4, 5});
        const auto p = report::prepare(squareReport(&rows));
        // Page 1 takes header 10 + rows 1 and 2 at 30 each = 70 mm, and a third row would need 100
        // > 80. Page 2 has no header and holds rows 3 and 4 (60 mm). Row 5 and the footer fill 50
        // mm on page 3.
        QCOMPARE(p.pages.size(), 3);
        QCOMPARE(texts(p.pages[0]), (QStringList{"HEADER", "1", "2"}));
        QCOMPARE(texts(p.pages[1]), (QStringList{"3", "4"}));
        // the last row leaves no room for the footer on its page, so it moves on with it
        QCOMPARE(texts(p.pages[2]), (QStringList{"5", "FOOTER"}));
        const auto& footer = p.pages[2].items.last();
        // The page is 100 mm, with a 10 mm bottom margin and a 20 mm footer, so the footer starts
        // at 100 − 10 − 20 = 70.
        QCOMPARE(footer.rectMm.top(), 70.0); // at the foot of the page
        // No page header on later pages: the first row sits right at the 10 mm top margin.
        QCOMPARE(p.pages[1].items.first().rectMm.top(), 10.0);
    }

    void headerAndFooterPrintWithoutRows() {
        Rows rows({});
        const auto p = report::prepare(squareReport(&rows));
        // An empty data source still yields exactly one page carrying header and footer.
        QCOMPARE(p.pages.size(), 1);
        QCOMPARE(texts(p.pages[0]), (QStringList{"HEADER", "FOOTER"}));
    }

    void aBandThatMayShrinkKeepsTheFooterOnItsPage_data() {
        QTest::addColumn<bool>("mayShrink");
        QTest::addColumn<int>("pages");
        QTest::newRow("may shrink") << true << 1;
        QTest::newRow("fixed") << false << 2;
    }
    void aBandThatMayShrinkKeepsTheFooterOnItsPage() {
        QFETCH(bool, mayShrink);
        QFETCH(int, pages);
        Rows rows({1});
        report::Report r = squareReport(&rows);
        // With a fixed band the footer is pushed to a second page; if the band may shrink it gives
        // up 10 mm and the footer stays on page 1 at 70 mm.
        r.detail.height = 60; // 10 + 60 + 20 > 80
        Item memo = text(QStringLiteral("one line of notes"), 40, 0, 70);
        memo.kind = Item::Kind::Memo;
        memo.name = QStringLiteral("notes");
        memo.height = 20;
        r.detail.items << memo;
        r.detail.mayShrink = mayShrink;
        const auto p = report::prepare(r);
        QCOMPARE(p.pages.size(), pages);
        if (mayShrink) {
            // the memo box ends where the footer begins
            for (const auto& i : p.pages[0].items)
                if (i.item.name == QLatin1String("notes")) QCOMPARE(i.rectMm.top() + i.item.height, 70.0);
        }
    }

    // A memo that continues: what fits its box even in the smallest font stays there (shrunk);
    // a longer text keeps its font, fills the box, closes with the mark, and the rest goes
    // on pages after the last under the continuation header, the footer staying with the
    // row. Every word is printed once, in order, and the reader is told.
    void aMemoThatContinues_data() {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("leastPages");
        // 80 words are expected to fit once shrunk, giving exactly one page; the longer texts are
        // given only a lower bound, since the number of pages depends on font metrics.
        QTest::newRow("fits when shrunk") << 80 << 1;
        QTest::newRow("goes on") << 300 << 2;
        QTest::newRow("goes on and on") << 1500 << 4;
    }
    void aMemoThatContinues() {
        QFETCH(int, words);
        QFETCH(int, leastPages);
        Rows rows({1});
        report::Report r = squareReport(&rows);
        r.detail.height = 60; // 10 + 60 + 20 > 80: the band may give up its lower part
        r.detail.mayShrink = true;
        // Distinct words w1, w2, … let the final comparison catch any word lost, repeated or out
        // of order.
        QStringList sozler;
        for (int i = 1; i <= words; ++i)
            sozler << QStringLiteral("w%1").arg(i);
        // The memo sits 5 mm in from the left margin and 20 mm into the band, so on the page its
        // left edge is 10 + 5 = 15 mm.
        Item memo = text(sozler.join(u' '), 20, 5, 70);
        memo.kind = Item::Kind::Memo;
        memo.name = QStringLiteral("notes");
        memo.height = 40;
        memo.shrinkToFit = true;
        memo.continues = true;
        memo.continuedMark = QStringLiteral("(more)");
        memo.continuedNotice = QStringLiteral("notes go on; %1 pages");
        r.detail.items << memo;
        r.continuationHeader.height = 12;
        r.continuationHeader.items = {text(QStringLiteral("GOES ON"))};
        const auto p = report::prepare(r);
        const int pages = int(p.pages.size());
        // One page is required exactly when the text should fit; otherwise any count at or above
        // the bound passes, and the count is shown on failure.
        QVERIFY2(leastPages == 1 ? pages == 1 : pages >= leastPages, qPrintable(QString::number(pages)));
        // The footer is the last item of the first page, staying with the row even when the memo
        // goes on.
        QCOMPARE(texts(p.pages[0]).last(), QStringLiteral("FOOTER"));
        QStringList printed;
        for (int i = 0; i < p.pages.size(); ++i) {
            const QStringList t = texts(p.pages[i]);
            if (i > 0) {
                QCOMPARE(t.first(), QStringLiteral("GOES ON"));
                QVERIFY(!t.contains(QStringLiteral("FOOTER")));
            }
            for (const auto& placed : p.pages[i].items) {
                if (placed.item.name != QLatin1String("notes")) continue;
                // inside the page's margins, in the memo's place across the page
                QCOMPARE(placed.rectMm.left(), 15.0);
                // The memo must end no lower than 100 − 10 = 90 mm, the bottom margin; 1e-6
                // absorbs rounding.
                QVERIFY(placed.rectMm.top() + placed.item.height <= 90.0 + 1e-6);
                // On continuation pages the memo starts below the top margin plus the continuation
                // header: 10 + 12 = 22 mm.
                if (i > 0) QCOMPARE(placed.rectMm.top(), 22.0);
                QString t = placed.item.text;
                const bool more = i < p.pages.size() - 1;
                QCOMPARE(t.endsWith(QStringLiteral("\n(more)")), more);
                if (more) {
                    // Seven characters: the newline plus the six of "(more)".
                    t.chop(7);
                    QVERIFY(!placed.item.shrinkToFit); // the own font when it goes on
                }
                // Splitting on any whitespace ignores the line breaks that wrapping may introduce.
                printed << t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            }
        }
        QCOMPARE(printed, sozler);
        // The notice's %1 is filled with the total page count, and no notice is given when
        // everything fits on one page.
        QCOMPARE(p.notices, pages > 1 ? QStringList{QStringLiteral("notes go on; %1 pages").arg(pages)}
                                      : QStringList{});
    }

    void hookRunsOnACopyWithItsRow() {
        Rows rows({7, 8});
        report::Report r = squareReport(&rows);
        r.detail.items << text(QStringLiteral("design"));
        r.detail.items.last().name = QStringLiteral("computed");
        QList<int> seen;
        r.detail.beforePrint = [&](Band& b, int row) {
            seen << row;
            b.item(QStringLiteral("computed"))->text = QStringLiteral("row %1").arg(row);
        };
        const auto p = report::prepare(r);
        QCOMPARE(seen, (QList<int>{0, 1}));
        QStringList all;
        for (const auto& page : p.pages)
            all << texts(page);
        // Per row, the field value is followed by the hook's computed text; header and footer
        // frame the two rows on one page.
        QCOMPARE(all, (QStringList{"HEADER", "7", "row 0", "8", "row 1", "FOOTER"}));
        QCOMPARE(r.detail.item(QStringLiteral("computed"))->text, QStringLiteral("design"));
    }

    void displayTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        // Expected forms: day without a leading zero and two-digit month, the time shown only when
        // not midnight, a decimal comma with no grouping and trailing zeros dropped, large
        // integers shown in full, and a null value as empty text.
        QTest::newRow("date") << QVariant(QDateTime(QDate(2025, 3, 1), QTime(0, 0))) << "1.03.2025";
        QTest::newRow("date and time")
            << QVariant(QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9))) << "1.03.2025 14:05:09";
        QTest::newRow("decimal") << QVariant(1250.50) << "1250,5";
        QTest::newRow("whole decimal") << QVariant(1250.0) << "1250";
        QTest::newRow("large decimal") << QVariant(12345678.9) << "12345678,9";
        QTest::newRow("integer") << QVariant(12345) << "12345";
        QTest::newRow("big integer") << QVariant(qlonglong(9876543210LL)) << "9876543210";
        QTest::newRow("text") << QVariant(QStringLiteral("A B")) << "A B";
        QTest::newRow("null") << QVariant() << "";
    }
    void displayTexts() {
        QFETCH(QVariant, value);
        QTEST(report::displayText(value), "shown");
    }

    void aFixedBoxShrinksOrCutsALongText() {
        QImage shrunk, cut;
        for (bool shrink : {true, false}) {
            report::Page page;
            // Twenty wide letters in a 20 mm box cannot fit at 10 pt, forcing either a shrink or a
            // cut.
            Item it = text(QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), 0, 0, 20);
            it.shrinkToFit = shrink;
            page.items.append({it, QRectF(10, 10, 20, 0)});
            QImage img(400, 200, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            // 254 dpi / 25.4 mm per inch = 10 px/mm, so the box spans x = 100 to 300 px.
            report::paintPage(p, page, 254); // 10 pixels per mm
            p.end();
            (shrink ? shrunk : cut) = img;
        }
        const QRect s = ink(shrunk);
        const QRect c = ink(cut);
        QVERIFY(s.right() <= 300 && c.right() <= 300); // nothing past the box's right edge
        QVERIFY(s.left() >= 100 && c.left() >= 100);
        QVERIFY2(s.height() < c.height(), "the shrunk text is smaller");
        // Over 150 of the box's 200 px carry ink, so the shrunk text still spans most of the box.
        QVERIFY(s.width() > 150); // and still fills most of the box
    }

    void previewNavigatesZoomsAndSaves() {
        Rows rows({1, 2, 3, 4, 5});
        report::Report r = squareReport(&rows);
        r.title = QStringLiteral("Deneme");
        // Landscape turns the 100 × 140 mm page into 140 × 100, leaving the same 80 mm of height
        // as squareReport and so the same three pages.
        r.pageSize = QPageSize(QSizeF(100, 140), QPageSize::Millimeter);
        r.orientation = QPageLayout::Landscape;
        r.zoom = 140;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("deneme.pdf"));
        int shown = 0;
        // Dialogs other than the preview return 0.
        ui::setModalHook([&](QDialog& d) {
            auto* v = qobject_cast<report::PreviewDialog*>(&d);
            if (!v) return 0;
            ++shown;
            // modal windows of the preview itself: save and print
            ui::setModalHook([&](QDialog& inner) -> int {
                if (auto* f = qobject_cast<QFileDialog*>(&inner)) {
                    // QVERIFY and QCOMPARE return from the enclosing function on failure, so they
                    // are wrapped in a void lambda inside hooks that must return an int.
                    [&] {
                        QVERIFY(f->selectedNameFilter().contains(QStringLiteral("*.pdf")));
                        QCOMPARE(f->defaultSuffix(), QStringLiteral("pdf"));
                    }();
                    f->selectFile(pdf);
                    return QDialog::Accepted;
                }
                if (auto* pd = qobject_cast<QPrintDialog*>(&inner)) {
                    [&] { QCOMPARE(pd->printer()->pageLayout().orientation(), QPageLayout::Landscape); }();
                    return QDialog::Rejected;
                }
                return 0;
            });
            [&] {
                QVERIFY(v->windowState() & Qt::WindowMaximized);
                QCOMPARE(v->zoom(), 140);
                QCOMPARE(v->pageCount(), 3);
                QCOMPARE(v->currentPage(), 0);
                v->nextPage();
                v->nextPage();
                v->nextPage(); // stays on the last
                QCOMPARE(v->currentPage(), 2);
                v->priorPage();
                QCOMPARE(v->currentPage(), 1);
                v->setZoom(1000);
                // Zoom above the upper limit is clamped to 500.
                QCOMPARE(v->zoom(), 500);
                v->setZoom(50);
                // a landscape page at 50 % of 96 dpi
                const QImage img = v->renderedPage();
                QVERIFY(img.width() > img.height());
                // The inner hook selects the PDF path for the save and rejects the print dialog
                // after checking that the printer received landscape orientation.
                v->saveReport();
                v->printReport();
            }();
            return 0;
        });
        testing::MessageRecorder messages;
        // Runs the preview modally; the outer hook drives it entirely, so the call returns without
        // user input.
        report::preview(r, nullptr);
        QCOMPARE(shown, 1);
        // the save says where it went
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("BİLGİ: Dosya kaydedildi: ") + QDir::toNativeSeparators(pdf)});
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A PDF file begins with the bytes "%PDF-".
        QVERIFY(f.read(5) == "%PDF-");
    }

    void saveToImagesAndErrors() {
        Rows rows({1, 2, 3, 4, 5});
        report::PreviewDialog v(report::prepare(squareReport(&rows)), 100, false);
        QTemporaryDir dir;
        // Saving to an image writes one file per page: the first under the given name, later ones
        // with -2 and -3 inserted before the extension.
        QVERIFY(v.saveTo(dir.filePath(QStringLiteral("sayfa.png"))));
        for (const char* name : {"sayfa.png", "sayfa-2.png", "sayfa-3.png"})
            QVERIFY2(QImage(dir.filePath(QLatin1String(name))).width() > 0, name);
        testing::MessageRecorder messages;
        // The target's subdirectory does not exist in the fresh temporary directory, so the save
        // fails and exactly one error message is reported.
        QVERIFY(!v.saveTo(dir.filePath(QStringLiteral("yok/x.pdf"))));
        QCOMPARE(messages.entries().size(), 1);
        QVERIFY(messages.texts().first().startsWith(QStringLiteral("HATA: ")));
    }

    // A name that stands for a pipe or a device is refused and left as it was, and no page is
    // written under the other names: the PDF is written beside its name and renamed over it,
    // the pages would go into the device.
    void saveToWhatIsNotARegularFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("taken"); // by a FIFO, or a link to a device
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("said");
        QTest::newRow("PDF over a FIFO") << "rapor.pdf" << "rapor.pdf" << true
                                         << "HATA: PDF dosyası yazılamadı: %1 (bu ad adlandırılmış bir boru "
                                            "(FIFO), olağan bir dosya değil)";
        QTest::newRow("second page to a device")
            << "sayfa.png" << "sayfa-2.png" << false
            << "HATA: Dosya kaydedilemedi: %1 (bu ad bir aygıt, olağan bir dosya değil)";
    }
    void saveToWhatIsNotARegularFile() {
        QFETCH(QString, name);
        QFETCH(QString, taken);
        QFETCH(bool, fifo);
        QFETCH(QString, said);
        Rows rows({1, 2, 3, 4, 5});
        report::PreviewDialog v(report::prepare(squareReport(&rows)), 100, false);
        QTemporaryDir dir;
        const QString path = dir.filePath(taken);
        if (fifo)
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        struct stat before {};
        // lstat does not follow links, so the recorded inode and mode are those of the FIFO or
        // link itself.
        QVERIFY(::lstat(QFile::encodeName(path).constData(), &before) == 0);
        testing::MessageRecorder messages;
        QVERIFY(!v.saveTo(dir.filePath(name)));
        // The expected message names the entry that was refused, not the name passed to saveTo.
        QCOMPARE(messages.texts(), QStringList{said.arg(path)});
        struct stat after {};
        QVERIFY(::lstat(QFile::encodeName(path).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        // QDir::System makes FIFOs and links to devices show up in the listing; only the pre-made
        // entry may remain, with no leftover temporary PDF and no first-page image.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{taken});
    }
};

TARVO_TEST_MAIN(ReportEngineTest)
#include "test_report_engine.moc"
