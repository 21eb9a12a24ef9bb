/*
 * Writes a table as an XLSX workbook through libxlsxwriter: a header row of bold captions, then
 * one typed cell for each non-null value, with a number format chosen by the column's type, column
 * widths taken from the longest text, a frozen header row and an autofilter. The library writes
 * into a file in a temporary folder. After the workbook is closed, that zip is read back to check
 * that the sheet ends with the last row, and only then are its bytes copied to the caller's
 * device. Progress is asked at the start and then through ProgressTick; a cancel or a library
 * error returns before anything reaches out.
 */
#include "platform/export/Writers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>

namespace exporter::detail {

namespace {

// Excel's day number: days since 30.12.1899, the time of day as a fraction.
double excelSerial(const QDateTime& dt) {
    // Whole days between the base date and the value's date, plus the time of day as a fraction.
    // For example, noon two days after the base date gives 2 + 43200000 / 86400000 = 2.5.
    const double days = double(QDate(1899, 12, 30).daysTo(dt.date()));
    return days + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QString sheetName(const QString& title) {
    QString s = title;
    s.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral(" "));
    s = s.simplified().left(31).trimmed();
    if (s.startsWith(u'\'')) s.remove(0, 1);
    return s.isEmpty() ? QStringLiteral("Liste") : s;
}

// Owns the lxw_workbook of one export. opt.tmpdir points into m_tmp, which lives as long as the
// object. close() hands back the library's result and clears the pointer, so the destructor only
// closes a workbook that an early return left open. get() is null when workbook_new_opt failed.
class Workbook {
public:
    Workbook(const QString& path, const QString& tmpDir) : m_tmp(tmpDir.toLocal8Bit()) {
        lxw_workbook_options opt{};
        opt.constant_memory = 1; // rows go straight to a temporary file, so memory stays flat
        opt.tmpdir = m_tmp.data();
        m_wb = workbook_new_opt(path.toLocal8Bit().constData(), &opt);
    }
    ~Workbook() {
        if (m_wb) workbook_close(m_wb); // frees it; the file is thrown away by the caller
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    lxw_workbook* get() const { return m_wb; }
    lxw_error close() {
        const lxw_error e = workbook_close(m_wb);
        m_wb = nullptr;
        return e;
    }

private:
    QByteArray m_tmp;
    lxw_workbook* m_wb = nullptr;
};

QString lxwError(lxw_error e) {
    return QString::fromUtf8(lxw_strerror(e));
}

// Reads a little-endian number of 2 or 4 bytes at a byte offset, building it from the highest byte
// down; bytes 0x50 0x4B give 0x4B50. Callers check that the bytes exist before reading.
quint32 le(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// The library writes a long sheet through a temporary file and does not notice when the
// system refuses part of it (a full disk): the workbook then closes without its last rows.
// So the finished file is read back: the sheet must end with the last row written.
bool sheetEndsWithRow(const QString& xlsxPath, int lastRow) {
    QFile f(xlsxPath);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The whole workbook is read into memory, so the offsets below index one buffer.
    const QByteArray zip = f.readAll();
    // end of central directory, then the sheet's entry in it
    const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > zip.size()) return false;
    // The central directory's offset is at +16 and its entry count at +10 of the end record.
    qsizetype at = qsizetype(le(zip, eocd + 16, 4));
    const int entries = int(le(zip, eocd + 10, 2));
    const QByteArray name("xl/worksheets/sheet1.xml");
    for (int i = 0; i < entries; ++i) {
        // Each central entry is 46 fixed bytes followed by its name, extra field and comment, and
        // starts with the central-header signature; anything else means a damaged zip.
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50) return false;
        const int method = int(le(zip, at + 10, 2));
        const qsizetype packed = qsizetype(le(zip, at + 20, 4));
        const int n = int(le(zip, at + 28, 2)), extra = int(le(zip, at + 30, 2)),
                  note = int(le(zip, at + 32, 2));
        const qsizetype local = qsizetype(le(zip, at + 42, 4));
        if (zip.mid(at + 46, n) != name) {
            // A different file's entry: step over its variable parts to the next entry.
            at += 46 + n + extra + note;
            continue;
        }
        if (local + 30 > zip.size()) return false;
        // The local header is 30 bytes with its own name and extra lengths at +26 and +28, which
        // can differ from the central ones, so the data offset is computed from the local header.
        const qsizetype data =
            local + 30 + qsizetype(le(zip, local + 26, 2)) + qsizetype(le(zip, local + 28, 2));
        if (data + packed > zip.size()) return false;
        QByteArray xml;
        // Only stored (0) and deflated (8) entries can be read; any other method counts as a
        // failed check.
        if (method == 0) {
            xml = zip.mid(data, packed);
        } else if (method == 8) {
            z_stream z{};
            // Negative window bits select raw deflate, which is what zip entries carry, with no
            // zlib header.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            z.avail_in = uInt(packed);
            QByteArray chunk(1 << 16, Qt::Uninitialized);
            int rc = Z_OK;
            // Inflates in 64 KiB pieces until the stream ends or zlib reports anything other than
            // Z_OK.
            while (rc == Z_OK) {
                z.next_out = reinterpret_cast<Bytef*>(chunk.data());
                z.avail_out = uInt(chunk.size());
                rc = inflate(&z, Z_NO_FLUSH);
                // Once more than 1 MiB has gathered, all but the last 64 KiB is dropped, so memory
                // stays bounded and only the tail is searched.
                xml.append(chunk.constData(), chunk.size() - qsizetype(z.avail_out));
                // only the end matters
                if (xml.size() > (1 << 20)) xml.remove(0, xml.size() - (1 << 16));
            }
            inflateEnd(&z);
            // A stream that stops before its end marker, whether truncated or damaged, counts as
            // an incomplete sheet.
            if (rc != Z_STREAM_END) return false;
        } else {
            return false;
        }
        // The closing quote keeps a search for row 12 from matching row="123".
        const QByteArray row = "<row r=\"" + QByteArray::number(lastRow) + '"';
        const qsizetype found = xml.lastIndexOf(row);
        // The last row must also be followed by the end of the sheet data, and the document must
        // close properly.
        return found >= 0 && xml.indexOf("</sheetData>", found) > found &&
               xml.trimmed().endsWith("</worksheet>");
    }
    // There is no sheet entry, so the workbook cannot be confirmed.
    return false;
}

} // namespace

Outcome writeXlsx(QIODevice& out, const TableSource& table, const Heading& heading,
                  const Progress& progress) {
    const QList<Column> cols = table.columns();
    const int rows = table.rowCount();
    // Row 0 holds the captions, so data rows take rows 1 to rows, and rows must stay below
    // LXW_ROW_MAX.
    if (rows >= LXW_ROW_MAX)
        return failed(QStringLiteral("bir çalışma sayfası en çok %1 satır alır.").arg(LXW_ROW_MAX - 1));
    if (cols.size() > LXW_COL_MAX)
        return failed(QStringLiteral("bir çalışma sayfası en çok %1 sütun alır.").arg(LXW_COL_MAX));
    // With 600 rows the progress is asked at 0, 256, 512 and 600.
    ProgressTick tick(progress, rows);
    if (!tick.start()) return cancelled();

    // the library writes to a file of its own; its bytes are then copied into out
    QTemporaryDir tmp;
    if (!tmp.isValid()) return failed(QStringLiteral("geçici klasör açılamadı: %1").arg(tmp.errorString()));
    const QString tmpFile = tmp.filePath(QStringLiteral("liste.xlsx"));
    // Declared after tmp, so on any early return the workbook is closed before the temporary
    // folder is removed.
    Workbook wb(tmpFile, tmp.path());
    if (!wb.get()) return failed(QStringLiteral("çalışma kitabı oluşturulamadı."));

    const QByteArray title = heading.title.toUtf8();
    // The filters become one subject line, joined by "; ". The print date goes into the comments
    // only when it is valid.
    const QByteArray subject = heading.filters.join(QStringLiteral("; ")).toUtf8();
    const QByteArray comments =
        heading.printed.isValid()
            ? QStringLiteral("Yazdırma Tarihi: %1").arg(dateTimeText(heading.printed)).toUtf8()
            : QByteArray();
    // The property strings point into the QByteArrays above.
    lxw_doc_properties props{};
    props.title = const_cast<char*>(title.constData());
    props.subject = const_cast<char*>(subject.constData());
    props.comments = const_cast<char*>(comments.constData());
    workbook_set_properties(wb.get(), &props);

    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), sheetName(heading.title).toUtf8().constData());
    if (!ws) return failed(QStringLiteral("çalışma sayfası eklenemedi."));

    // Header cells are bold on grey with a thin bottom border. Each value type gets its own number
    // format.
    lxw_format* bold = workbook_add_format(wb.get());
    format_set_bold(bold);
    format_set_bottom(bold, LXW_BORDER_THIN);
    format_set_bg_color(bold, 0xE8E8E8);
    lxw_format* decimal = workbook_add_format(wb.get());
    format_set_num_format(decimal, "#,##0.00");
    lxw_format* integer = workbook_add_format(wb.get());
    format_set_num_format(integer, "0");
    lxw_format* date = workbook_add_format(wb.get());
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* dateTime = workbook_add_format(wb.get());
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm:ss");

    // widths in characters, from the longest text of each column: whole values, up to the
    // widest column a sheet has
    constexpr int kWidestColumn = 255;
    QList<int> width(cols.size());
    lxw_error e = LXW_NO_ERROR;
    for (int c = 0; c < cols.size() && !e; ++c) {
        // For example, the caption "Tutar" gives 5 + 3 = 8.
        width[c] = int(cols[c].caption.size()) + 3; // room for the filter button
        e = worksheet_write_string(ws, 0, lxw_col_t(c), cols[c].caption.toUtf8().constData(), bold);
    }
    for (int r = 0; r < rows && !e; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < cols.size() && !e; ++c) {
            const QVariant v = table.value(r, c);
            // A null value leaves the cell empty and does not widen its column.
            if (v.isNull()) continue;
            const auto col = lxw_col_t(c);
            int len = 0;
            switch (cols[c].type) {
            case CellType::Integer:
                // Integers are stored as doubles, which hold them exactly up to 2^53.
                e = worksheet_write_number(ws, row, col, double(v.toLongLong()), integer);
                len = int(QString::number(v.toLongLong()).size());
                break;
            case CellType::Decimal:
                e = worksheet_write_number(ws, row, col, v.toDouble(), decimal);
                // The width counts the grouped text: 2399.95 is "2.399,95", 8 characters, which
                // makes the column 9 wide.
                len = int(decimalText(v.toDouble(), true).size());
                break;
            case CellType::DateTime: {
                const QDateTime dt = v.toDateTime();
                // An invalid date also leaves the cell empty.
                if (!dt.isValid()) break;
                // A midnight value is shown as a date only, 10 characters wide; any other time
                // adds the time for 19 characters.
                const bool dayOnly = dt.time() == QTime(0, 0);
                e = worksheet_write_number(ws, row, col, excelSerial(dt), dayOnly ? date : dateTime);
                len = dayOnly ? 10 : 19;
                break;
            }
            case CellType::Text: {
                QString s = v.toString();
                if (s.isEmpty()) break;
                s.truncate(32767); // the most a cell holds
                e = worksheet_write_string(ws, row, col, s.toUtf8().constData(), nullptr);
                len = int(s.size());
                break;
            }
            }
            // Each column keeps the widest cell seen plus one character.
            width[c] = std::max(width[c], len + 1);
        }
        // Progress is asked only after a row was written without error. A cancel returns here, and
        // the destructors close the workbook and remove the folder.
        if (!e && !tick.row(r + 1)) return cancelled();
    }
    if (e) return failed(lxwError(e));
    for (int c = 0; c < cols.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(width[c], kWidestColumn), nullptr);
    worksheet_freeze_panes(ws, 1, 0);
    // The filter spans the header row and every data row, from row 0 to row rows.
    if (!cols.isEmpty()) worksheet_autofilter(ws, 0, 0, lxw_row_t(rows), lxw_col_t(cols.size() - 1));

    // Closing is what writes the workbook file, so its error is the last one the library can
    // report.
    e = wb.close();
    if (e) return failed(lxwError(e));
    // The sheet numbers its rows from 1 and the header is row 1, so the last data row is rows + 1;
    // with no data rows only the header row is checked.
    if (!sheetEndsWithRow(tmpFile, rows + 1))
        return failed(
            QStringLiteral("çalışma kitabı eksik kaldı (geçici dosya yazılamadı; disk dolu olabilir)."));
    QFile f(tmpFile);
    if (!f.open(QIODevice::ReadOnly)) return failed(f.errorString());
    // The file is copied in 64 KiB pieces. A short write fails, leaving in out whatever was copied
    // before it.
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 16);
        if (chunk.isEmpty() && f.error() != QFileDevice::NoError) return failed(f.errorString());
        if (out.write(chunk) != chunk.size()) return failed(writeError(out));
    }
    return written();
}

} // namespace exporter::detail
