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
constexpr int kLongest = 3;      // texts and words per column measured for its width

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

bool rightAligned(CellType t) {
    return t == CellType::Integer || t == CellType::Decimal;
}

// The few longest of the texts offered, by characters; measured once the font is known.
void keepLongest(QStringList& l, const QString& t) {
    if (l.size() >= kLongest && t.size() <= l.back().size()) return;
    l.append(t);
    std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    if (l.size() > kLongest) l.removeLast();
}

QStringList words(const QString& t) {
    return t.split(u' ', Qt::SkipEmptyParts);
}

double widest(const QFontMetricsF& fm, const QStringList& texts) {
    double w = 0;
    for (const QString& t : texts)
        w = std::max(w, fm.horizontalAdvance(t));
    return w;
}

// Widths between each column's least (its longest word) and its whole values: all whole when
// they fit, else each column its least and the room left to the widest ones, evenly, each up
// to its whole.
QList<double> shared(const QList<double>& least, const QList<double>& whole, double available) {
    const auto width = [&](double cap) {
        QList<double> w;
        for (int c = 0; c < least.size(); ++c)
            w << std::clamp(cap, least[c], std::max(least[c], whole[c]));
        return w;
    };
    const auto sum = [](const QList<double>& l) { return std::accumulate(l.begin(), l.end(), 0.0); };
    double lo = 0, hi = *std::max_element(whole.begin(), whole.end());
    for (int i = 0; i < 50; ++i) {
        const double mid = (lo + hi) / 2;
        (sum(width(mid)) <= available ? lo : hi) = mid;
    }
    return width(lo);
}

// The last resort, when not even the longest words fit: the narrow columns keep theirs and
// the wide ones share what is left.
QList<double> squeezed(const QList<double>& least, double available) {
    QList<double> w = least;
    QList<int> order(least.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return least[a] < least[b]; });
    double left = available;
    for (int i = 0; i < order.size(); ++i) {
        const double share = left / double(order.size() - i);
        const int c = order[i];
        w[c] = std::min(least[c], share);
        left -= w[c];
    }
    return w;
}

constexpr double kLargest = 8.0; // points
constexpr double kSmallest = 6.0;

// The table at one font size.
struct Layout {
    double points = 0;
    QList<double> widths;
    bool whole = false; // every value on one line
    bool cut = false;   // not even every word fits: long values are cut short
    int pages = 0;      // as estimated
};

} // namespace

Outcome writePdf(QIODevice& out, const TableSource& table, const Heading& heading, const Progress& progress) {
    const QList<Column> cols = table.columns();
    const int rows = table.rowCount();
    // measuring, laying out and drawing are counted as one row each
    ProgressTick tick(progress, 3 * rows);
    if (!tick.start()) return cancelled();

    QPdfWriter writer(&out);
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter));
    writer.setTitle(heading.title);
    writer.setCreator(QCoreApplication::applicationName());
    const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
    const double pad = mm(1.0);
    const double vpad = pad * 0.6;
    const int wrap = Qt::TextWordWrap;

    // The longest texts of each column, and of a text column its longest words: a text wraps
    // between its words, never inside one, so that a code or a number is never cut. The width
    // of each text cell at the largest size gives its lines at any size.
    QList<QStringList> longest(cols.size());
    QList<QStringList> longestWords(cols.size());
    QList<int> textCols;
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].type == CellType::Text) textCols << c;
    const qsizetype nText = textCols.size();
    QList<float> advance(rows * nText);
    {
        const QFontMetricsF fm(font(kLargest), &writer);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols.size(); ++c)
                keepLongest(longest[c], table.text(r, c));
            for (qsizetype k = 0; k < nText; ++k) {
                const QString t = table.text(r, textCols[k]);
                for (const QString& w : words(t))
                    keepLongest(longestWords[textCols[k]], w);
                advance[r * nText + k] = float(fm.horizontalAdvance(t));
            }
            if (!tick.row(r + 1)) return cancelled();
        }
    }

    // The height of a text at a width: one line unless it needs more.
    const auto textHeight = [&](const QFontMetricsF& m, const QString& t, double w) {
        if (m.horizontalAdvance(t) <= w) return m.height();
        return std::max(m.height(), m.boundingRect(QRectF(0, 0, w, page.height()), wrap, t).height());
    };
    const auto headHeight = [&](double points, const QList<double>& widths) {
        const QFontMetricsF fmb(font(points, true), &writer);
        double h = 0;
        for (int c = 0; c < cols.size(); ++c)
            h = std::max(h, textHeight(fmb, cols[c].caption, widths[c] - 2 * pad));
        return h + 2 * vpad;
    };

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
    const auto bodyHeight = [&](double headH) { return page.height() - tableTop - headH - footH; };

    // The sizes from 8 points down to 6: the largest at which every value fits on one line;
    // else, of those at which every word fits, the one that needs the fewest pages, the
    // largest of them; the smallest, cutting, when none does.
    QList<Layout> layouts;
    for (double points = kLargest; points >= kSmallest; points -= 0.5) {
        Layout l;
        l.points = points;
        const QFontMetricsF fm(font(points), &writer);
        const QFontMetricsF fmb(font(points, true), &writer);
        QList<double> least, whole;
        for (int c = 0; c < cols.size(); ++c) {
            // a caption wraps between its words too
            whole << std::max(fmb.horizontalAdvance(cols[c].caption), widest(fm, longest[c])) + 2 * pad + 1;
            least << std::max(widest(fmb, words(cols[c].caption)), cols[c].type == CellType::Text
                                                                       ? widest(fm, longestWords[c])
                                                                       : widest(fm, longest[c])) +
                         2 * pad + 1;
        }
        const auto sum = [](const QList<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
        l.whole = sum(whole) <= page.width();
        l.cut = sum(least) > page.width();
        l.widths = l.cut ? squeezed(least, page.width()) : shared(least, whole, page.width());
        if (!l.cut) {
            const double bodyH = bodyHeight(headHeight(points, l.widths));
            const double line = fm.height();
            double used = 0;
            l.pages = 1;
            for (int r = 0; r < rows; ++r) {
                double lines = 1;
                for (qsizetype k = 0; k < nText; ++k) {
                    const double room = l.widths[textCols[k]] - 2 * pad;
                    lines = std::max(lines, std::ceil(advance[r * nText + k] * points / kLargest / room));
                }
                const double h = std::min(lines * line + 2 * vpad, bodyH);
                if (used > 0 && used + h > bodyH) {
                    ++l.pages;
                    used = 0;
                }
                used += h;
            }
        }
        layouts << l;
    }
    const Layout* chosen = nullptr;
    for (const Layout& l : layouts)
        if (!chosen && l.whole) chosen = &l;
    for (const Layout& l : layouts)
        if (!chosen || (!chosen->whole && !l.cut && (chosen->cut || l.pages < chosen->pages))) chosen = &l;
    const bool cut = chosen->cut;
    const QList<double> widths = chosen->widths;
    const QFont body = font(chosen->points);
    const QFont bold = font(chosen->points, true);
    const QFontMetricsF fm(body, &writer);
    const double headH = headHeight(chosen->points, widths);
    const double bodyH = bodyHeight(headH);

    QPainter p;
    if (!p.begin(&writer)) return failed(QStringLiteral("PDF başlatılamadı."));

    // rows as tall as their wrapped texts, and the pages they fall on
    QList<double> rowH(rows);
    QList<int> pageStart{0};
    double used = 0;
    for (int r = 0; r < rows; ++r) {
        double h = fm.height();
        for (int c = 0; !cut && c < cols.size(); ++c)
            if (cols[c].type == CellType::Text)
                h = std::max(h, textHeight(fm, table.text(r, c), widths[c] - 2 * pad));
        rowH[r] = std::min(h + 2 * vpad, bodyH); // a row never taller than a page
        if (used > 0 && used + rowH[r] > bodyH) {
            pageStart << r;
            used = 0;
        }
        used += rowH[r];
        if (!tick.row(rows + r + 1)) {
            p.end();
            return cancelled();
        }
    }
    const int pages = int(pageStart.size());
    pageStart << rows;

    QList<double> left(cols.size());
    double x = 0;
    for (int c = 0; c < cols.size(); ++c) {
        left[c] = x;
        x += widths[c];
    }
    const double tableW = x;
    const QPen rule(QColor(160, 160, 160), mm(0.15));
    const QPen line(QColor(215, 215, 215), mm(0.1));
    const auto align = [&](int c) { return rightAligned(cols[c].type) ? Qt::AlignRight : Qt::AlignLeft; };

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
            p.drawText(cell, wrap | Qt::AlignVCenter | align(c), cols[c].caption);
        }
        p.setPen(rule);
        p.drawRect(QRectF(0, tableTop, tableW, headH));

        p.setFont(body);
        double y = tableTop + headH;
        for (int r = pageStart[pg - 1]; r < pageStart[pg]; ++r) {
            p.setPen(Qt::black);
            for (int c = 0; c < cols.size(); ++c) {
                const double w = widths[c] - 2 * pad;
                const QString t = table.text(r, c);
                const QRectF cell(left[c] + pad, y + vpad, w, rowH[r] - 2 * vpad);
                if (cut)
                    p.drawText(cell, Qt::AlignTop | align(c), fm.elidedText(t, Qt::ElideRight, w));
                else
                    p.drawText(cell, wrap | Qt::AlignTop | align(c), t);
            }
            y += rowH[r];
            p.setPen(line);
            p.drawLine(QPointF(0, y), QPointF(tableW, y));
            if (!tick.row(2 * rows + r + 1)) {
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
