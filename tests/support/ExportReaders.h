#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Exported files read back by tools other than the program's own code: Python's csv and
// zipfile modules, poppler's pdftotext. A failure to run one fails the calling test.
namespace testing {

// The CSV's rows as a CSV reader sees them (';' between fields, UTF-8 with byte-order mark).
// bom is set when the file starts with one.
QList<QStringList> readCsv(const QString& path, bool* bom = nullptr);

// The members of a zip file (an XLSX) and their bytes.
QMap<QString, QByteArray> readZip(const QString& path);

// The text of each page of a PDF, laid out as on the page.
QStringList pdfPages(const QString& path);
// The text of a PDF in the order it is drawn: the lines a table cell wraps onto come one after
// the other.
QString pdfDrawnText(const QString& path);

} // namespace testing
