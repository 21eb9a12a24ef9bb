#pragma once

#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

class QPainter;
class QPrinter;

namespace db {
class Dataset;
}

// A small banded report engine: a page layout made of bands whose items are placed in
// millimetres, prepared into pages and painted to a PDF file, a printer or the preview.
namespace report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

enum class Align { Left, Center, Right };

// One printed item, placed in millimetres from its band's top-left corner.
struct Item {
    enum class Kind {
        Label, // fixed or computed text: `text`
        Field, // a data column's display text: `field`
        Memo,  // lines of `text` (separated by '\n'), or `field`, wrapped at word boundaries in a box
        HLine, // horizontal rule from (left, top), `width` long
        VLine, // vertical rule from (left, top), `height` long
        Frame  // rectangle (left, top, width, height)
    };
    Kind kind = Kind::Label;
    QString name;
    double left = 0;
    double top = 0;
    double width = 0;    // 0: a text sizes itself to its content
    double height = 0;   // 0: one line of the item's font
    double maxWidth = 0; // a self-sizing text stops here (0: no limit)
    QFont font;
    Align align = Align::Left;
    QString text;
    QString field;
    // A text wider (a memo: taller) than its box is drawn in a smaller font rather than cut.
    bool shrinkToFit = false;
    double minShrink = 0.5; // the smallest a shrinking text gets, of its font size
    // A memo whose text does not fit its box even in the smallest font prints in its own font
    // what fits, closed by continuedMark on a line of its own, and the rest continues on pages
    // after the report's last, each under the report's continuation header. Nothing is cut.
    bool continues = false;
    QString continuedMark;
    // What the reader is told when the text continues (PreparedReport::notices); %1 is the
    // number of pages of the report.
    QString continuedNotice;
    double lineWidth = 0.25; // rules and frames, millimetres
};

// The rows a report runs over; select() makes a row current before its band is prepared.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual void select(int row) = 0;
    virtual QVariant value(const QString& field) const = 0;
};

// The rows of an open dataset (none while it is closed); select moves its current row.
class DatasetSource : public DataSource {
public:
    explicit DatasetSource(db::Dataset& ds) : m_ds(ds) {}
    int rowCount() const override;
    void select(int row) override;
    QVariant value(const QString& field) const override;

private:
    db::Dataset& m_ds;
};

struct Band {
    enum class Kind { PageHeader, Detail, PageFooter };
    Kind kind = Kind::Detail;
    double height = 0; // millimetres
    QList<Item> items;
    // On a page short of room the band may end early: its blank lower part and the unused
    // part of its memo boxes give way to what follows (memo text shrinks to the room left).
    bool mayShrink = false;
    // Runs on a copy of the band, with its row current, before the band is laid out.
    std::function<void(Band& band, int row)> beforePrint;

    Item* item(const QString& name);
    const Item* item(const QString& name) const;
};

// One report layout: page, margins and up to three bands. The page header prints on the
// first page, one detail band per row, the page footer at the foot of the last page.
struct Report {
    QString title;
    QString fileName; // what a save proposes, without the type; empty: the title
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // millimetres
    Band pageHeader{Band::Kind::PageHeader, 0, {}, false, {}};
    Band detail{Band::Kind::Detail, 0, {}, false, {}};
    Band pageFooter{Band::Kind::PageFooter, 0, {}, false, {}};
    // At the top of each page that continues a memo's text (see Item::continues).
    Band continuationHeader{Band::Kind::PageHeader, 0, {}, false, {}};
    DataSource* data = nullptr;
    // preview
    int zoom = 100; // percent
    bool fitToWindow = false;

    QSizeF pageSizeMm() const; // oriented
    QPageLayout pageLayout() const;
};

// An item ready to paint: position on the page, text resolved.
struct PlacedItem {
    Item item;
    QRectF rectMm; // left/top on the page; zero width or height as in the item
};

struct Page {
    QList<PlacedItem> items;
};

struct PreparedReport {
    QString title;
    QString fileName;
    QSizeF pageSizeMm;
    QPageLayout pageLayout;
    QList<Page> pages;
    QStringList notices; // what the reader must be told about the pages (a text that continues)
};

// Display text of a value: dates in the short date format (with the time when it has
// one), whole numbers in digits, decimals as plain decimal text, all in the default locale.
QString displayText(const QVariant& value);
// 1250.5 as "1250,5" under a Turkish locale: no grouping, no trailing zeros.
QString plainDecimal(double value);

// Runs the bands over the data and places them on pages. Hooks run here.
PreparedReport prepare(const Report& report);

// Paints one page on a device whose origin is the paper's top-left corner.
void paintPage(QPainter& painter, const Page& page, double dpi);

// Writes the pages to a PDF file with vector text and embedded fonts. Throws ReportError.
void writePdf(const PreparedReport& prepared, const QString& path);
// Prints on a printer already set up (page layout, copies...). Throws ReportError.
void print(const PreparedReport& prepared, QPrinter& printer);

} // namespace report
