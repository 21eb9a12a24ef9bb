/*
 * Reads exported files back by running outside tools as child processes and parsing their output:
 * python3 -c with an inline script for CSV and zip, and pdftotext for PDF. run returns empty bytes
 * on any failure and logs a warning. Each reader then returns an empty result instead of throwing.
 */
#include "support/ExportReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace testing {

namespace {

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waits at most 120 s. A timeout, a crash or a nonzero exit code all give empty output and a
    // warning carrying the tool's standard error.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    return p.readAllStandardOutput();
}

QJsonDocument python(const char* script, const QString& path) {
    // The script receives the path as sys.argv[1]. Empty output parses to a null document, whose
    // object() is empty.
    const QByteArray out =
        run(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    return QJsonDocument::fromJson(out);
}

} // namespace

QList<QStringList> readCsv(const QString& path, bool* bom) {
    static const char* script = R"(
import csv, json, sys
raw = open(sys.argv[1], 'rb').read()
rows = list(csv.reader(raw.decode('utf-8-sig').splitlines(True), delimiter=';'))
print(json.dumps({'bom': raw.startswith(b'\xef\xbb\xbf'), 'rows': rows}))
)";
    const QJsonObject o = python(script, path).object();
    if (bom) *bom = o.value(QStringLiteral("bom")).toBool();
    QList<QStringList> rows;
    for (const auto& r : o.value(QStringLiteral("rows")).toArray()) {
        QStringList row;
        for (const auto& f : r.toArray())
            row << f.toString();
        rows << row;
    }
    return rows;
}

QMap<QString, QByteArray> readZip(const QString& path) {
    static const char* script = R"(
import base64, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({n: base64.b64encode(z.read(n)).decode() for n in z.namelist()}))
)";
    QMap<QString, QByteArray> out;
    const QJsonObject o = python(script, path).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
    return out;
}

QStringList pdfPages(const QString& path) {
    QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
    QStringList pages = text.split(u'\f');
    // pdftotext ends each page with a form feed, so the split leaves a final blank piece, which is
    // removed here.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QString pdfDrawnText(const QString& path) {
    return QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")}));
}

} // namespace testing
