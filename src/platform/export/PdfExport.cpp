#include "platform/export/Writers.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <numeric>

namespace exporter::detail {

namespace {

constexpr int kDpi = 300;
constexpr double kMargin = 10.0; // mm
constexpr int kLongest = 3;      // texts per column measured for its width

double mm(double v) {
    return v * kDpi / 25.4;
}

QFont font(double points, bool bold = false) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A value as the page shows it: every character stays, the invisible ones become visible.
// A control character is written as its name (<NUL>, <ESC>, <DEL>), a format character such
// as a direction override as its code (<U+202E>), so that it neither vanishes nor turns the
// rest around; line breaks and tabs are blanks in a one-line cell.
QString visible(const QString& text) {
    static const char* const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                        "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                        "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                        "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    QString out;
    out.reserve(text.size());
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            out += u' ';
        else if (c < 0x20)
            out += u'<' + QLatin1String(names[c]) + u'>';
        else if (c == 0x7F)
            out += QStringLiteral("<DEL>");
        else if (QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_Format)
            out += QStringLiteral("<U+%1>").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

bool rightAligned(CellType t) {
    return t == CellType::Integer || t == CellType::Decimal;
}

// Column widths that fit the page: the natural widths when they fit, else the narrow
// columns keep theirs and the wide ones share what is left.
QList<double> fitted(const QList<double>& natural, double available) {
    QList<double> w = natural;
    const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
    if (total <= available || natural.isEmpty()) return w;
    QList<int> order(natural.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return natural[a] < natural[b]; });
    double left = available;
    for (int i = 0; i < order.size(); ++i) {
        const double share = left / double(order.size() - i);
        const int c = order[i];
        w[c] = std::min(natural[c], share);
        left -= w[c];
    }
    return w;
}

} // namespace

Outcome writePdf(QIODevice& out, const TableSource& table, const Heading& heading, const Progress& progress) {
    const QList<Column> cols = table.columns();
    const int rows = table.rowCount();
    // measuring and drawing are counted as one row each
    ProgressTick tick(progress, 2 * rows);
    if (!tick.start()) return cancelled();

    // the longest texts of each column, measured once the font is known
    QList<QStringList> longest(cols.size());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols.size(); ++c) {
            const QString t = visible(table.text(r, c));
            QStringList& l = longest[c];
            if (l.size() < kLongest || t.size() > l.back().size()) {
                l.append(t);
                std::sort(l.begin(), l.end(),
                          [](const QString& a, const QString& b) { return a.size() > b.size(); });
                if (l.size() > kLongest) l.removeLast();
            }
        }
        if (!tick.row(r + 1)) return cancelled();
    }

    QPdfWriter writer(&out);
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter));
    writer.setTitle(heading.title);
    writer.setCreator(QCoreApplication::applicationName());
    QPainter p;
    if (!p.begin(&writer)) return failed(QStringLiteral("PDF başlatılamadı."));
    const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
    const double pad = mm(1.0);

    // the largest font from 8 points down to 6 at which the columns fit side by side
    double points = 8.0;
    QList<double> natural;
    for (;; points -= 0.5) {
        natural.clear();
        const QFontMetricsF fm(font(points), &writer);
        const QFontMetricsF fmb(font(points, true), &writer);
        for (int c = 0; c < cols.size(); ++c) {
            // a caption wraps onto a second line only in a column made narrower than it
            const double capWidth = fmb.horizontalAdvance(cols[c].caption);
            double w = capWidth;
            for (const QString& t : longest[c])
                w = std::max(w, fm.horizontalAdvance(t));
            natural << w + 2 * pad + 1;
        }
        if (points <= 6.0 || std::accumulate(natural.begin(), natural.end(), 0.0) <= page.width()) break;
    }
    const QList<double> widths = fitted(natural, page.width());
    const QFont body = font(points);
    const QFont bold = font(points, true);
    const QFontMetricsF fm(body, &writer);
    const QFontMetricsF fmb(bold, &writer);
    const double rowH = fm.height() + 2 * pad * 0.6;
    const double headH = 2 * fmb.height() + 2 * pad * 0.6;

    // heading block: title with the print date beside it, then the filters
    const QFont titleFont = font(12, true);
    const QFont small = font(8);
    const QFontMetricsF fmt(titleFont, &writer);
    const QFontMetricsF fms(small, &writer);
    const QString printed = heading.printed.isValid()
                                ? QStringLiteral("Yazdırma Tarihi: %1").arg(dateTimeText(heading.printed))
                                : QString();
    const QString filters = heading.filters.join(QStringLiteral("   "));
    const QRectF filterRect = filters.isEmpty()
                                  ? QRectF()
                                  : fms.boundingRect(QRectF(0, 0, page.width(), page.height() / 4),
                                                     Qt::TextWordWrap | Qt::AlignLeft, filters);
    const double tableTop = fmt.height() + (filters.isEmpty() ? 0 : filterRect.height() + mm(1)) + mm(3);
    const double footH = fms.height() + mm(2);
    const double bodyH = page.height() - tableTop - headH - footH;
    const int perPage = std::max(1, int(bodyH / rowH));
    const int pages = std::max(1, (rows + perPage - 1) / perPage);

    QList<double> left(cols.size());
    double x = 0;
    for (int c = 0; c < cols.size(); ++c) {
        left[c] = x;
        x += widths[c];
    }
    const double tableW = x;
    const QPen rule(QColor(160, 160, 160), mm(0.15));
    const QPen line(QColor(215, 215, 215), mm(0.1));

    int r = 0;
    for (int pg = 1; pg <= pages; ++pg) {
        if (pg > 1 && !writer.newPage()) {
            p.end();
            return failed(QStringLiteral("PDF sayfası eklenemedi."));
        }
        p.setPen(Qt::black);
        p.setFont(titleFont);
        p.drawText(QRectF(0, 0, page.width(), fmt.height()), Qt::AlignLeft | Qt::AlignVCenter, heading.title);
        p.setFont(small);
        if (!printed.isEmpty())
            p.drawText(QRectF(0, 0, page.width(), fmt.height()), Qt::AlignRight | Qt::AlignVCenter, printed);
        if (!filters.isEmpty())
            p.drawText(QRectF(0, fmt.height() + mm(1), page.width(), filterRect.height()),
                       Qt::TextWordWrap | Qt::AlignLeft, filters);

        // the column captions on every page
        p.fillRect(QRectF(0, tableTop, tableW, headH), QColor(232, 232, 232));
        p.setFont(bold);
        for (int c = 0; c < cols.size(); ++c) {
            const QRectF cell(left[c] + pad, tableTop, widths[c] - 2 * pad, headH);
            p.drawText(cell,
                       Qt::TextWordWrap | Qt::AlignVCenter |
                           (rightAligned(cols[c].type) ? Qt::AlignRight : Qt::AlignLeft),
                       cols[c].caption);
        }
        p.setPen(rule);
        p.drawRect(QRectF(0, tableTop, tableW, headH));

        p.setFont(body);
        double y = tableTop + headH;
        for (int i = 0; i < perPage && r < rows; ++i, ++r) {
            p.setPen(Qt::black);
            for (int c = 0; c < cols.size(); ++c) {
                const double w = widths[c] - 2 * pad;
                const QString t = fm.elidedText(visible(table.text(r, c)), Qt::ElideRight, w);
                p.drawText(QRectF(left[c] + pad, y, w, rowH),
                           Qt::AlignVCenter | (rightAligned(cols[c].type) ? Qt::AlignRight : Qt::AlignLeft),
                           t);
            }
            y += rowH;
            p.setPen(line);
            p.drawLine(QPointF(0, y), QPointF(tableW, y));
            if (!tick.row(rows + r + 1)) {
                p.end();
                return cancelled();
            }
        }

        p.setPen(Qt::black);
        p.setFont(small);
        p.drawText(QRectF(0, page.height() - fms.height(), page.width(), fms.height()), Qt::AlignCenter,
                   QStringLiteral("Sayfa %1 / %2").arg(pg).arg(pages));
    }
    if (!p.end()) return failed(QStringLiteral("PDF tamamlanamadı."));
    return written();
}

} // namespace exporter::detail
