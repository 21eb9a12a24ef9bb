/*
 * Turns a report's bands and data rows into pages of placed items measured in millimetres, then
 * paints those pages on any device by scaling millimetres by that device's dots per inch.
 * Paginator walks the data once. The page header goes at the top of the first page, and one detail
 * band for each row follows, with new pages as they are needed. The page footer sits at the bottom
 * of the last page, and memo text held back from its box continues on pages after that. Text is
 * measured during layout on a 1200 dpi image, so the breaks do not depend on the screen. The same
 * paintPage serves the preview, writePdf and print.
 */
#include "platform/report/Report.h"

#include "platform/db/Dataset.h"
#include "platform/system/Files.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kMmPerInch = 25.4;
// Layout is measured at the PDF's resolution so that the pages do not depend on the screen.
constexpr int kLayoutDpi = 1200;

// A 1 x 1 image set to 1200 dpi, which is 1200 / 0.0254 = 47244 dots per metre. It is built once
// and shared by every layout measurement.
const QPaintDevice* layoutDevice() {
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = int(std::lround(kLayoutDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return &img;
}

bool isText(const Item& it) {
    return it.kind == Item::Kind::Label || it.kind == Item::Kind::Field || it.kind == Item::Kind::Memo;
}

// Converts the font's line height on the device to millimetres. For example, 60 pixels at 1200 dpi
// is 60 * 25.4 / 1200 = 1.27 mm.
double lineHeightMm(const QFont& font, const QPaintDevice* device, double dpi) {
    return QFontMetricsF(font, device).height() * kMmPerInch / dpi;
}

// Height a memo's text needs at its width, in millimetres.
double memoTextHeightMm(const Item& it, const QFont& font, const QPaintDevice* device, double dpi) {
    if (it.text.isEmpty()) return 0;
    const double k = dpi / kMmPerInch;
    const QFontMetricsF fm(font, device);
    // The box is the memo's width in device pixels with a practically unlimited height, so only
    // wrapping limits the measured height.
    const QRectF r = fm.boundingRect(QRectF(0, 0, it.width * k, 1e9),
                                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, it.text);
    return r.height() / k;
}

QFont scaled(const QFont& font, double factor) {
    QFont f = font;
    f.setPointSizeF(font.pointSizeF() * factor);
    return f;
}

// The font a text is drawn in on this device: smaller when it must shrink to fit.
QFont fittedFont(const Item& it, const QPaintDevice* device, double dpi) {
    // Text that may not shrink, or has nothing to draw, keeps the design font.
    if (!it.shrinkToFit || it.text.isEmpty()) return it.font;
    const double k = dpi / kMmPerInch;
    if (it.kind == Item::Kind::Memo) {
        if (it.height <= 0) return it.font;
        // Steps down by 0.05 from full size until the wrapped text fits the box height or
        // minShrink is reached. The final max keeps the factor from going below minShrink; for
        // example, with a minShrink of 0.72 the last step from 0.75 gives 0.70, which is raised to
        // 0.72.
        double factor = 1.0;
        while (factor > it.minShrink &&
               memoTextHeightMm(it, scaled(it.font, factor), device, dpi) > it.height)
            factor -= 0.05;
        return scaled(it.font, std::max(factor, it.minShrink));
    }
    // A single line is measured against its width, or against maxWidth when it has no width of its
    // own.
    const double room = it.width > 0 ? it.width : it.maxWidth;
    if (room <= 0) return it.font;
    const double need = QFontMetricsF(it.font, device).horizontalAdvance(it.text) / k;
    if (need <= room) return it.font;
    // The font is scaled to the room it has, less 1 percent. For example, 40 mm of room for 50 mm
    // of text gives 0.792; with a minShrink of 0.85 the factor is 0.85, and the overflow is
    // clipped when painted.
    return scaled(it.font, std::max(room / need * 0.99, it.minShrink));
}

double itemBottomMm(const Item& it) {
    switch (it.kind) {
    case Item::Kind::Label:
    case Item::Kind::Field:
        // A label or field without a height takes one line of its font.
        return it.top + (it.height > 0 ? it.height : lineHeightMm(it.font, layoutDevice(), kLayoutDpi));
    case Item::Kind::Memo:
        // A memo ends at the shorter of its box and its text, so a short text lets the band end
        // sooner.
        return it.top + std::min(it.height, memoTextHeightMm(it, it.font, layoutDevice(), kLayoutDpi));
    case Item::Kind::HLine:
        // A horizontal line has no height of its own.
        return it.top;
    case Item::Kind::VLine:
    case Item::Kind::Frame:
        return it.top + it.height;
    }
    return it.top;
}

// The least height the band can end at: every item but the memo boxes whole, each memo
// box keeping at least its first line.
double leastHeightMm(const Band& band) {
    double h = 0;
    for (const Item& it : band.items) {
        // A memo needs only its top plus one line, or its box if that is shorter.
        if (it.kind == Item::Kind::Memo)
            h = std::max(h, it.top + std::min(it.height, lineHeightMm(it.font, layoutDevice(), kLayoutDpi)));
        else
            h = std::max(h, itemBottomMm(it));
    }
    return h;
}

// A memo's text split where it stops fitting a height in the memo's own font.
struct Split {
    QString kept; // closed by the memo's mark when something is left over
    QString rest;
};

// The longest beginning of the text, ended where a wrapped line ends, that fits the height
// with the mark on a line of its own; and the rest. At least one line is kept, so that a
// text always moves on.
Split splitMemo(const Item& it, double height) {
    // Millimetres are converted to layout pixels, 1200 / 25.4 = 47.2 per millimetre.
    const double k = kLayoutDpi / kMmPerInch;
    QString laid = it.text;
    laid.replace(u'\n', QChar::LineSeparator); // the same length: positions carry over
    QTextLayout layout(laid, it.font, layoutDevice());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    // The end position, in the text, of each wrapped line.
    QList<qsizetype> ends;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(it.width * k);
        ends << line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Trailing spaces are cut before the mark, which goes on its own line; with no mark the kept
    // text stands alone.
    const auto upTo = [&](qsizetype end) {
        QString kept = it.text.left(end);
        while (!kept.isEmpty() && kept.back().isSpace())
            kept.chop(1);
        return it.continuedMark.isEmpty() ? kept : kept + u'\n' + it.continuedMark;
    };
    // Measures a copy of the memo holding the candidate text, in the memo's own font, with a small
    // tolerance for rounding.
    const auto fits = [&](const QString& text) {
        Item probe = it;
        probe.text = text;
        return memoTextHeightMm(probe, it.font, layoutDevice(), kLayoutDpi) <= height + 1e-6;
    };
    // One line is always kept even when it overflows. Each further line is added only while the
    // kept text plus the mark still fits; for example, with 5 lines where 3 lines and the mark
    // fit, lines ends at 3.
    qsizetype lines = 1;
    while (lines < ends.size() && fits(upTo(ends[lines]))) ++lines;
    Split s;
    // Empty text lays out no lines, so the fallback takes the whole text.
    const qsizetype end = ends.value(lines - 1, it.text.size());
    s.rest = it.text.mid(end);
    // Leading spaces are dropped, so the continued text does not start with a blank.
    while (!s.rest.isEmpty() && s.rest.front().isSpace())
        s.rest.remove(0, 1);
    // When nothing is left over, the whole text is kept without a mark.
    s.kept = s.rest.isEmpty() ? it.text : upTo(end);
    return s;
}

// Cuts the band to the given height: memo boxes end there, their text shrinking to fit.
void cutBand(Band& band, double height) {
    // For example, a band cut to 25 mm turns a memo at top 5 with height 30 into height 20 and
    // lets it shrink.
    band.height = height;
    for (Item& it : band.items) {
        if (it.kind != Item::Kind::Memo || it.top + it.height <= height) continue;
        it.height = height - it.top;
        it.shrinkToFit = true;
    }
}

class Paginator {
public:
    // For example, an A4 page with a 10 mm bottom margin has its bottom limit at 297 - 10 = 287
    // mm.
    explicit Paginator(const Report& r) : m_report(r) {
        const QSizeF size = r.pageSizeMm();
        m_top = r.margins.top();
        m_bottom = size.height() - r.margins.bottom();
        m_left = r.margins.left();
        m_pages.append(Page{});
        m_y = m_top;
    }

    QList<Page> run() {
        DataSource* data = m_report.data;
        const int rows = data ? data->rowCount() : 0;
        // A footer counts when it has a height or any item; without one no room is kept for it.
        const bool hasFooter = m_report.pageFooter.height > 0 || !m_report.pageFooter.items.isEmpty();
        const double footerHeight = hasFooter ? m_report.pageFooter.height : 0;

        if (m_report.pageHeader.height > 0 || !m_report.pageHeader.items.isEmpty()) {
            // The header shows the first row's fields. With no rows it is prepared for row -1, so
            // its fields are empty.
            if (data && rows > 0) data->select(0);
            Band header = prepared(m_report.pageHeader, rows > 0 ? 0 : -1);
            holdBack(header, rows > 0 ? 0 : -1);
            place(header, m_report.pageHeader.height);
        }
        bool detailOnPage = false;
        for (int row = 0; row < rows; ++row) {
            data->select(row);
            Band band = prepared(m_report.detail, row);
            // the last row leaves room for the footer when it can
            const double limit = row == rows - 1 ? m_bottom - footerHeight : m_bottom;
            // A new page is started only when the band fits neither above the footer nor above the
            // page bottom, and the page already holds a detail band.
            if (!fits(band, limit) && !fits(band, m_bottom) && detailOnPage) {
                newPage();
                detailOnPage = false;
            }
            // fits may cut the band. A band that fits nowhere, even on a fresh page, is placed as
            // it is, so each row is placed exactly once.
            if (!fits(band, limit)) fits(band, m_bottom);
            // Memo text that cannot fit is split off before the band is placed.
            holdBack(band, row);
            place(band, band.height);
            detailOnPage = true;
        }
        if (hasFooter) {
            if (data && rows > 0) data->select(rows - 1);
            const double footerTop = m_bottom - footerHeight;
            // If the detail bands went past the footer's top, the footer goes alone onto a new
            // page.
            if (m_y > footerTop + 1e-6) newPage();
            // The footer is always drawn at the bottom of the page.
            m_y = footerTop;
            Band footer = prepared(m_report.pageFooter, rows > 0 ? rows - 1 : -1);
            holdBack(footer, rows > 0 ? rows - 1 : -1);
            place(footer, footerHeight);
        }
        // what did not fit its box follows the last page, the footer staying where it is
        for (const Rest& r : std::as_const(m_rest))
            continueText(r);
        // The notices are filled in only after every continuation page exists, so %1 receives the
        // final page count; for example, 3 pages plus 2 continuation pages give 5.
        for (const Rest& r : std::as_const(m_rest))
            if (!r.item.continuedNotice.isEmpty())
                m_notices << r.item.continuedNotice.arg(m_pages.size());
        return m_pages;
    }

    QStringList notices() const { return m_notices; }

private:
    // The text of a memo that continues, left over from its box.
    struct Rest {
        Item item;
        QString text;
        // The row whose values the continuation header shows.
        int row;
    };

    // A memo that continues and does not fit its box even in the smallest font keeps what
    // fits in its own font; the rest waits for the pages after the last.
    void holdBack(Band& band, int row) {
        for (Item& it : band.items) {
            // Only continuing memos with text and a box height are considered.
            if (it.kind != Item::Kind::Memo || !it.continues || it.text.isEmpty() || it.height <= 0) continue;
            // When the text fits at the smallest allowed font, shrinking is enough and nothing is
            // held back.
            if (memoTextHeightMm(it, scaled(it.font, it.minShrink), layoutDevice(), kLayoutDpi) <=
                it.height + 1e-6)
                continue;
            const Split s = splitMemo(it, it.height);
            if (s.rest.isEmpty()) continue;
            it.text = s.kept;
            // The kept part fits in the design font, so it is drawn at full size.
            it.shrinkToFit = false;
            m_rest.append({it, s.rest, row});
        }
    }

    // Pages of one memo's leftover text: the continuation header, then the text in the
    // memo's place across the page, on as many pages as it takes.
    void continueText(const Rest& rest) {
        const Band& header = m_report.continuationHeader;
        QString text = rest.text;
        while (!text.isEmpty()) {
            // Each piece of leftover text starts on a new page.
            newPage();
            if (header.height > 0 || !header.items.isEmpty()) {
                // The header is prepared with the memo's own row selected, so its fields match
                // that row.
                if (m_report.data && rest.row >= 0) m_report.data->select(rest.row);
                place(prepared(header, rest.row), header.height);
            }
            Item it = rest.item;
            // The memo starts at the current position below the header and takes the rest of the
            // page.
            it.top = 0;
            it.height = std::max(0.0, m_bottom - m_y);
            it.text = text;
            text.clear();
            // The text is split only when it overflows. splitMemo keeps at least one line each
            // time, so the loop always ends.
            if (memoTextHeightMm(it, it.font, layoutDevice(), kLayoutDpi) > it.height + 1e-6) {
                const Split s = splitMemo(it, it.height);
                it.text = s.kept;
                text = s.rest;
            }
            Band band;
            band.items = {it};
            place(band, it.height);
        }
    }

    // Whether the band fits above limit, cutting a band that may shrink when that makes it fit.
    bool fits(Band& band, double limit) const {
        // The small tolerance keeps rounding in the sums of heights from breaking a band that fits
        // exactly.
        if (m_y + band.height <= limit + 1e-6) return true;
        // A band that may shrink still needs room for every non-memo item and the first line of
        // each memo.
        if (!band.mayShrink || m_y + leastHeightMm(band) > limit + 1e-6) return false;
        // Cutting changes the band itself, so a later call sees the shorter band.
        cutBand(band, limit - m_y);
        return true;
    }

    Band prepared(const Band& design, int row) {
        // Works on a copy, so the design stays the same for every row.
        Band band = design;
        // The callback may change the band for this row; row is -1 when there is no data.
        if (band.beforePrint) band.beforePrint(band, row);
        for (Item& it : band.items) {
            if (it.field.isEmpty() || (it.kind != Item::Kind::Field && it.kind != Item::Kind::Memo)) continue;
            // Field and memo items bound to a field take the current row's value as text, or empty
            // text when there is no row.
            it.text = row >= 0 && m_report.data ? displayText(m_report.data->value(it.field)) : QString();
        }
        return band;
    }

    void place(const Band& band, double height) {
        Page& page = m_pages.last();
        for (const Item& it : band.items)
            page.items.append({it, QRectF(m_left + it.left, m_y + it.top, it.width, it.height)});
        m_y += height;
    }

    void newPage() {
        m_pages.append(Page{});
        m_y = m_top;
    }

    const Report& m_report;
    QList<Page> m_pages;
    QList<Rest> m_rest;
    QStringList m_notices;
    double m_top = 0;
    double m_bottom = 0;
    double m_left = 0;
    double m_y = 0;
};

void paintText(QPainter& p, const PlacedItem& placed, double dpi) {
    const Item& it = placed.item;
    const double k = dpi / kMmPerInch;
    const QPaintDevice* device = p.device();
    // The font is fitted again on the target device, so shrinking follows that device's metrics.
    const QFont font = fittedFont(it, device, dpi);
    p.setFont(font);
    const QFontMetricsF fm(font, device);
    Qt::Alignment h = it.align == Align::Center  ? Qt::AlignHCenter
                      : it.align == Align::Right ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    const double x = placed.rectMm.left() * k;
    const double y = placed.rectMm.top() * k;
    if (it.kind == Item::Kind::Memo) {
        // A memo wraps inside its box and is clipped to it, so an overlong text does not run past
        // the box.
        const QRectF box(x, y, it.width * k, it.height * k);
        p.save();
        p.setClipRect(box);
        p.drawText(box, int(h | Qt::AlignTop | Qt::TextWordWrap), it.text);
        p.restore();
        return;
    }
    // An item without a height takes one line of its font.
    const double lineHeight = it.height > 0 ? it.height * k : fm.height();
    double width = it.width * k;
    bool clip = width > 0;
    // Without a width, the text takes its natural width and is clipped only when it exceeds
    // maxWidth.
    if (width <= 0) {
        width = fm.horizontalAdvance(it.text);
        if (it.maxWidth > 0 && width > it.maxWidth * k) {
            width = it.maxWidth * k;
            clip = true;
        }
    }
    const QRectF box(x, y, width, lineHeight);
    if (clip) {
        p.save();
        // The clip reaches down by the font's descent, so low letters are not cut off at the
        // line's bottom.
        p.setClipRect(box.adjusted(0, 0, 0, fm.descent()));
    }
    p.drawText(box, int(h | Qt::AlignTop | Qt::TextSingleLine), it.text);
    if (clip) p.restore();
}

} // namespace

int DatasetSource::rowCount() const {
    // An inactive dataset counts as having no rows.
    return m_ds.active() ? m_ds.recordCount() : 0;
}

void DatasetSource::select(int row) {
    m_ds.moveTo(row);
}

QVariant DatasetSource::value(const QString& field) const {
    // An inactive dataset gives null values.
    return m_ds.active() ? m_ds.value(field) : QVariant();
}

Item* Band::item(const QString& name) {
    for (Item& it : items)
        if (it.name == name) return &it;
    return nullptr;
}

const Item* Band::item(const QString& name) const {
    // Shares the search with the non-const overload; the result is handed back as a const pointer.
    return const_cast<Band*>(this)->item(name);
}

QSizeF Report::pageSizeMm() const {
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    // A landscape page swaps the sides, so A4's 210 x 297 becomes 297 x 210.
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QPageLayout Report::pageLayout() const {
    return QPageLayout(pageSize, orientation, margins, QPageLayout::Millimeter);
}

QString plainDecimal(double value) {
    QLocale loc;
    loc.setNumberOptions(loc.numberOptions() | QLocale::OmitGroupSeparator);
    // -0.0 compares equal to 0, and assigning 0 replaces it with +0.
    if (value == 0) value = 0; // no "-0"
    // Uses the default locale without grouping and with as many digits as the value needs, so
    // 1234.5 has no group separator.
    return loc.toString(value, 'f', QLocale::FloatingPointShortest);
}

QString displayText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = value.toDateTime();
        const QLocale loc;
        QString s = loc.toString(dt.date(), QLocale::ShortFormat);
        // A midnight value shows as a date only.
        if (dt.time() != QTime(0, 0)) {
            // the long time format without its zone
            static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
            s += u' ' + dt.time().toString(loc.timeFormat(QLocale::LongFormat).remove(zone).trimmed());
        }
        return s;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return plainDecimal(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Bool:
        // Booleans print as 1 or 0.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

PreparedReport prepare(const Report& report) {
    PreparedReport out;
    out.title = report.title;
    out.fileName = report.fileName;
    out.pageSizeMm = report.pageSizeMm();
    out.pageLayout = report.pageLayout();
    Paginator paginator(report);
    // run() must come first, because it is what fills the notices.
    out.pages = paginator.run();
    out.notices = paginator.notices();
    return out;
}

void paintPage(QPainter& p, const Page& page, double dpi) {
    const double k = dpi / kMmPerInch;
    p.save();
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    for (const PlacedItem& placed : page.items) {
        const Item& it = placed.item;
        if (isText(it)) {
            paintText(p, placed, dpi);
            continue;
        }
        QPen pen(Qt::black);
        // Lines are at least one device pixel wide. For example, 0.1 mm at 96 dpi is 0.38 pixels,
        // which is drawn as 1.
        pen.setWidthF(std::max(it.lineWidth * k, 1.0));
        // Flat caps end a line exactly at its length.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        const double x = placed.rectMm.left() * k;
        const double y = placed.rectMm.top() * k;
        switch (it.kind) {
        case Item::Kind::HLine:
            p.drawLine(QPointF(x, y), QPointF(x + it.width * k, y));
            break;
        case Item::Kind::VLine:
            p.drawLine(QPointF(x, y), QPointF(x, y + it.height * k));
            break;
        case Item::Kind::Frame:
            p.drawRect(QRectF(x, y, it.width * k, it.height * k));
            break;
        default:
            break;
        }
        // The pen is reset, so the next text item is drawn with the default pen.
        p.setPen(Qt::black);
    }
    p.restore();
}

void writePdf(const PreparedReport& prepared, const QString& path) {
    // A name that is not a regular file is refused before any file is opened.
    if (const QString kind = sys::NotARegularFile(path); !kind.isEmpty())
        throw ReportError(
            QStringLiteral("HATA: PDF dosyası yazılamadı: %1 (bu ad %2, olağan bir dosya değil)")
                .arg(path, kind));
    // written beside the target and renamed at the end, so that a failure leaves no half file
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("HATA: PDF dosyası yazılamadı: %1 (%2)").arg(path, file.errorString()));
    QPdfWriter writer(&file);
    // The PDF uses the layout resolution, so painting matches the sizes measured while paginating.
    writer.setResolution(kLayoutDpi);
    writer.setTitle(prepared.title);
    writer.setCreator(QStringLiteral("TarvoAntrepo"));
    // the painter works from the paper's corner; the layout's margins are in the items
    QPageLayout layout = prepared.pageLayout;
    // The minimum margins are cleared first; otherwise margins of zero below the paper's minimum
    // would be refused.
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF());
    if (!writer.setPageLayout(layout))
        throw ReportError(QStringLiteral("HATA: Sayfa düzeni ayarlanamadı: %1").arg(path));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("HATA: PDF dosyası yazılamadı: %1").arg(path));
    for (int i = 0; i < prepared.pages.size(); ++i) {
        // Every page but the first begins with newPage.
        if (i > 0) writer.newPage();
        paintPage(painter, prepared.pages[i], kLayoutDpi);
    }
    // If ending the painter fails, commit is not reached; an uncommitted QSaveFile is discarded
    // when it is destroyed, so the target stays as it was.
    if (!painter.end() || !file.commit())
        throw ReportError(
            QStringLiteral("HATA: PDF dosyası yazılamadı: %1 (%2)").arg(path, file.errorString()));
}

void print(const PreparedReport& prepared, QPrinter& printer) {
    // Full-page mode puts the origin at the paper's corner, matching items whose positions already
    // include the margins.
    printer.setFullPage(true);
    printer.setDocName(prepared.title);
    QPainter painter;
    if (!painter.begin(&printer)) throw ReportError(QStringLiteral("HATA: Yazıcıya yazdırılamadı!"));
    // The pages are scaled to the printer's own resolution.
    const double dpi = printer.resolution();
    for (int i = 0; i < prepared.pages.size(); ++i) {
        if (i > 0) printer.newPage();
        paintPage(painter, prepared.pages[i], dpi);
    }
    painter.end();
}

} // namespace report
