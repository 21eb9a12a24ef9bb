#pragma once

#include "platform/report/Report.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class QSpinBox;
class QAction;

namespace report {

// The modal preview of prepared pages: zoom, page navigation, print through the system's
// print dialog and save (PDF by default, or one PNG image per page), which says where it saved.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(PreparedReport prepared, int zoom, bool fitToWindow, QWidget* parent = nullptr);

    int pageCount() const { return int(m_prepared.pages.size()); }
    int currentPage() const { return m_page; } // 0-based
    int zoom() const { return m_zoom; }        // percent
    bool fitsToWindow() const { return m_fit; }
    const PreparedReport& prepared() const { return m_prepared; }
    // The page as shown (for tests and the screen).
    QImage renderedPage() const;
    // The file the save proposes: the report's file name (else its title) as a PDF, in the
    // folder a preview last saved to while the program runs (at first the documents folder).
    QString proposedFile() const;

public slots:
    void setZoom(int percent);
    void fitToWindow();
    void showPage(int page);
    void nextPage() { showPage(m_page + 1); }
    void priorPage() { showPage(m_page - 1); }
    void printReport();
    void saveReport();
    // Save without asking: ".png" writes images, anything else a PDF. Shows its own errors.
    bool saveTo(const QString& path);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    static QString& lastFolder();
    void render();
    double screenDpi() const;

    PreparedReport m_prepared;
    int m_page = 0;
    int m_zoom = 100;
    bool m_fit = false;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_sheet = nullptr;
    QLabel* m_pageLabel = nullptr;
    QSpinBox* m_zoomBox = nullptr;
};

// Prepares the report and shows its preview modally (through ui::execModal), maximised.
void preview(const Report& report, QWidget* parent = nullptr);

} // namespace report
