#pragma once

#include "platform/export/TableExport.h"

class QIODevice;

// The three formats, each writing the whole file into out; used by writeTable only.
namespace exporter::detail {

// Asks the caller's progress every so many rows; false when it wants the export stopped.
class ProgressTick {
public:
    ProgressTick(const Progress& progress, int total) : m_progress(progress), m_total(total) {}
    bool row(int done) {
        if (!m_progress || (done % 256 != 0 && done != m_total)) return true;
        return m_progress(done, m_total);
    }
    bool start() { return !m_progress || m_progress(0, m_total); }

private:
    const Progress& m_progress;
    int m_total;
};

Outcome writeCsv(QIODevice& out, const TableSource& table, const Progress& progress);
Outcome writeXlsx(QIODevice& out, const TableSource& table, const Heading& heading, const Progress& progress);
Outcome writePdf(QIODevice& out, const TableSource& table, const Heading& heading, const Progress& progress);

Outcome failed(const QString& error);
Outcome cancelled();
Outcome written();
// Why a write to out failed.
QString writeError(const QIODevice& out);

} // namespace exporter::detail
