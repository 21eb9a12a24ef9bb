#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QIODevice;

// Writing a list as a file: CSV for spreadsheets that read text, XLSX with typed cells, PDF
// for printing. A file is written whole or not at all: it appears under its name only once
// every row is in it.
namespace exporter {

enum class CellType { Text, Integer, Decimal, DateTime };
enum class Format { Csv, Xlsx, Pdf };

struct Column {
    QString caption;
    CellType type = CellType::Text;
};

// The rows to write, read a cell at a time so that a long list is never copied.
class TableSource {
public:
    virtual ~TableSource() = default;
    virtual QList<Column> columns() const = 0;
    virtual int rowCount() const = 0;
    // The cell's value: qint64 (Integer), double with two decimals (Decimal), QDateTime
    // (DateTime; midnight is a date without time), QString (Text); null for an empty cell.
    virtual QVariant value(int row, int column) const = 0;
    // The text a reader sees (PDF); by default the value in its usual Turkish form.
    virtual QString text(int row, int column) const;
};

// Printed above the table (PDF) or kept in the document's properties (XLSX).
struct Heading {
    QString title;
    QStringList filters; // one "Caption: value" each
    QDateTime printed;
};

// Told how many rows are written so far; returning false stops the export.
using Progress = std::function<bool(int done, int total)>;

struct Outcome {
    enum class Status { Written, Cancelled, Failed };
    Status status = Status::Failed;
    QString error; // Failed: what went wrong, naming the file
    bool written() const { return status == Status::Written; }
};

// Writes the table to path. Nothing is left under path unless it is written whole; a file
// that was there before stays as it was when the export fails or is cancelled.
Outcome writeTable(Format format, const QString& path, const TableSource& table, const Heading& heading,
                   const Progress& progress = {});

// Writes the table to a device open for writing (standard output, for instance). A failure
// leaves what was written before it.
Outcome writeTable(Format format, QIODevice& out, const TableSource& table, const Heading& heading,
                   const Progress& progress = {});

// The format a file name asks for by its suffix (any case); none for another suffix.
std::optional<Format> formatOfPath(const QString& path);
QString suffixOf(Format format); // "csv", "xlsx", "pdf"

// Usual text forms: "2.399,95" (grouped) or "2399,95"; a date, or a date and time.
QString decimalText(double value, bool grouped);
QString dateTimeText(const QDateTime& value);

// Cell text in a CSV field: a text that a spreadsheet would take for a formula (starting
// with = + - @ or a control character) is kept as text by a leading apostrophe.
QString csvSafeText(const QString& text);

} // namespace exporter
