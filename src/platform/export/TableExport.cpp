/*
 * Writes a table source as CSV, XLSX or PDF. The path overload checks the target, opens a
 * QSaveFile that writes beside it and passes the device to the format's writer; it puts the file
 * in place only when the writer reports it whole. The CSV writer lives here, along with the number
 * and date text forms that TableSource::text and the writers share. Writers report through Outcome
 * values built by failed, cancelled and written, and they check progress after each row so that a
 * cancel stops them.
 */
#include "platform/export/TableExport.h"

#include "platform/export/Writers.h"
#include "platform/system/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <cmath>

namespace exporter {

namespace detail {

// Only a failure carries a message; the other outcomes leave it empty.
Outcome failed(const QString& error) {
    return {Outcome::Status::Failed, error};
}
Outcome cancelled() {
    return {Outcome::Status::Cancelled, {}};
}
Outcome written() {
    return {Outcome::Status::Written, {}};
}

QString writeError(const QIODevice& out) {
    // the device may not know why; the system's last word does
    const QString why = out.errorString();
    // Qt's generic "Unknown error" counts as no reason, so the system's last error is reported
    // instead.
    return why.isEmpty() || why == QLatin1String("Unknown error") ? qt_error_string() : why;
}

namespace {

// CSV in the form a Turkish spreadsheet opens directly: UTF-8 with a byte-order mark, ';'
// between fields, decimal comma, Windows line ends.
QByteArray csvField(const QString& text) {
    // A field is quoted when it holds ';', '"', CR or LF, or starts or ends with a blank, and any
    // quotes inside it are doubled: a"b becomes "a""b".
    QString t = text;
    const bool quote = t.contains(u';') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r') ||
                       (!t.isEmpty() && (t.front().isSpace() || t.back().isSpace()));
    if (quote) t = u'"' + t.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return t.toUtf8();
}

QString csvCell(const QVariant& v, CellType type) {
    if (v.isNull()) return {};
    switch (type) {
    case CellType::Integer:
        return QString::number(v.toLongLong());
    case CellType::Decimal:
        // Decimals have no group separator, so 1234.5 is written as 1234,50 and a spreadsheet can
        // read it as a number.
        return decimalText(v.toDouble(), false);
    case CellType::DateTime:
        return dateTimeText(v.toDateTime());
    case CellType::Text:
        break;
    }
    return csvSafeText(v.toString());
}

} // namespace

Outcome writeCsv(QIODevice& out, const TableSource& table, const Progress& progress) {
    const QList<Column> cols = table.columns();
    const int rows = table.rowCount();
    // Progress counts one step per row, and the header is not counted.
    ProgressTick tick(progress, rows);
    if (!tick.start()) return cancelled();

    QByteArray buf("\xEF\xBB\xBF");
    for (int c = 0; c < cols.size(); ++c) {
        if (c > 0) buf += ';';
        buf += csvField(cols[c].caption);
    }
    buf += "\r\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols.size(); ++c) {
            if (c > 0) buf += ';';
            buf += csvField(csvCell(table.value(r, c), cols[c].type));
        }
        buf += "\r\n";
        // The buffer is flushed each time it passes 64 KiB, which keeps memory bounded on long
        // lists; a short write fails with the device's or the system's reason.
        if (buf.size() > (1 << 16)) {
            if (out.write(buf) != buf.size()) return failed(writeError(out));
            buf.clear();
        }
        if (!tick.row(r + 1)) return cancelled();
    }
    // Whatever is left is written here; an empty table still gives the byte-order mark and the
    // caption line.
    if (out.write(buf) != buf.size()) return failed(writeError(out));
    return written();
}

} // namespace detail

QString TableSource::text(int row, int column) const {
    const QVariant v = value(row, column);
    if (v.isNull()) return {};
    switch (columns().value(column).type) {
    case CellType::Integer:
        return QString::number(v.toLongLong());
    case CellType::Decimal:
        // Display text matches the CSV forms except that decimals are grouped: 1234567.891 becomes
        // 1.234.567,89.
        return decimalText(v.toDouble(), true);
    case CellType::DateTime:
        return dateTimeText(v.toDateTime());
    case CellType::Text:
        break;
    }
    return v.toString();
}

QString decimalText(double value, bool grouped) {
    // two decimals whatever the locale; -0,00 is 0,00
    const double r = std::round(value * 100.0) / 100.0;
    QLocale tr(QLocale::Turkish, QLocale::Turkey);
    if (!grouped) tr.setNumberOptions(QLocale::OmitGroupSeparator);
    return tr.toString(r == 0.0 ? 0.0 : r, 'f', 2);
}

QString dateTimeText(const QDateTime& value) {
    if (!value.isValid()) return {};
    // A value at exactly midnight is written as its date alone, without a time.
    return value.time() == QTime(0, 0) ? value.toString(QStringLiteral("dd.MM.yyyy"))
                                       : value.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString csvSafeText(const QString& text) {
    if (text.isEmpty()) return text;
    const QChar f = text.front();
    // A text starting with =, +, -, @, tab or CR gets a leading apostrophe, so a spreadsheet shows
    // it as text instead of reading it as a formula; "-5" as text becomes '-5.
    if (f == u'=' || f == u'+' || f == u'-' || f == u'@' || f == u'\t' || f == u'\r') return u'\'' + text;
    return text;
}

std::optional<Format> formatOfPath(const QString& path) {
    // The suffix is taken after the last dot and compared case-insensitively, so "Rapor.PDF" is
    // PDF and "a.tar.csv" is CSV.
    const QString s = QFileInfo(path).suffix().toLower();
    if (s == QLatin1String("csv")) return Format::Csv;
    if (s == QLatin1String("xlsx")) return Format::Xlsx;
    if (s == QLatin1String("pdf")) return Format::Pdf;
    return std::nullopt;
}

QString suffixOf(Format format) {
    switch (format) {
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    case Format::Pdf:
        return QStringLiteral("pdf");
    case Format::Csv:
        break;
    }
    return QStringLiteral("csv");
}

namespace {

// Why a file cannot be made in its folder, in words a user can act on; empty when the
// folder looks usable and only the system can tell.
QString folderProblem(const QString& path) {
    // When the folder is missing, its ancestors are checked upward until one exists; if that one
    // is a regular file, it is named as not being a folder, and otherwise the folder itself is
    // reported missing.
    const QFileInfo dir(QFileInfo(path).absolutePath());
    if (!dir.exists()) {
        // a path through a regular file is no folder at all
        for (QFileInfo up = dir; !up.isRoot() && up.absoluteFilePath() != up.absolutePath();
             up = QFileInfo(up.absolutePath()))
            if (up.exists()) {
                if (!up.isDir())
                    return QStringLiteral("%1 bir klasör değil.")
                        .arg(QDir::toNativeSeparators(up.absoluteFilePath()));
                break;
            }
        return QStringLiteral("%1 klasörü yok.").arg(QDir::toNativeSeparators(dir.absoluteFilePath()));
    }
    if (!dir.isDir())
        return QStringLiteral("%1 bir klasör değil.").arg(QDir::toNativeSeparators(dir.absoluteFilePath()));
    if (!dir.isWritable())
        return QStringLiteral("%1 klasörüne yazma izni yok.")
            .arg(QDir::toNativeSeparators(dir.absoluteFilePath()));
    return {};
}

} // namespace

Outcome writeTable(Format format, QIODevice& out, const TableSource& table, const Heading& heading,
                   const Progress& progress) {
    Outcome o;
    switch (format) {
    case Format::Csv:
        o = detail::writeCsv(out, table, progress);
        break;
    case Format::Xlsx:
        o = detail::writeXlsx(out, table, heading, progress);
        break;
    case Format::Pdf:
        o = detail::writePdf(out, table, heading, progress);
        break;
    }
    return o;
}

Outcome writeTable(Format format, const QString& path, const TableSource& table, const Heading& heading,
                   const Progress& progress) {
    const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    auto failure = [&](const QString& reason) {
        return detail::failed(QStringLiteral("%1 dosyası yazılamadı: %2").arg(name, reason));
    };
    // A directory name is refused before anything is opened.
    if (QFileInfo(path).isDir()) return failure(QStringLiteral("bu ad bir klasörün."));
    // the copy beside it would be renamed over a device or a pipe
    if (const QString kind = sys::NotARegularFile(path); !kind.isEmpty())
        return failure(
            QStringLiteral("bu ad %1, olağan bir dosya değil; liste yalnız olağan bir dosyaya yazılır.")
                .arg(kind));

    // written beside the target and put in its place only when whole
    QSaveFile file(path);
    // With no fallback, opening fails when the copy beside the target cannot be made, instead of
    // writing straight into the target.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        // A plain reason about the folder is preferred; otherwise QSaveFile's own error is
        // reported.
        const QString why = folderProblem(path);
        return failure(why.isEmpty() ? file.errorString() : why);
    }
    const Outcome o = writeTable(format, static_cast<QIODevice&>(file), table, heading, progress);
    if (!o.written()) {
        // Cancelling and then committing discards the copy and leaves any existing target
        // untouched; a cancel returns unchanged, while a failure gets the file name in front of
        // its reason.
        file.cancelWriting();
        file.commit(); // removes the unfinished copy
        if (o.status == Outcome::Status::Failed) return failure(o.error);
        return o;
    }
    // The commit puts the copy in place of the target; if that fails, the device's or the system's
    // reason is reported.
    if (!file.commit()) return failure(detail::writeError(file));
    return o;
}

} // namespace exporter
