/*
 * Shows prepared report pages one at a time as a pixmap inside a scroll area. The current page is
 * rendered again at the screen's resolution times the zoom whenever the page, the zoom or the fit
 * changes. The zoom is kept in m_zoom, between 10 and 500 percent, and mirrored in a spin box.
 * While m_fit is set, each show and resize recomputes the zoom so the whole page fits; a manual
 * zoom clears it. Printing and PDF saving pass the same prepared pages to the report module, PNG
 * saving renders each page at 300 dpi here, and a successful save remembers its folder for the
 * next proposal.
 */
#include "platform/report/Preview.h"

#include "platform/system/Files.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace report {

namespace {

// The constructor, the spin box, setZoom and fitToWindow all clamp to these limits.
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 500;

// The image has the paper's size at the given dpi. For example, 210 mm at 96 dpi is 210 / 25.4 *
// 96 = 793.7, rounded to 794 pixels. At least 1 pixel is kept so the image is never empty.
QImage renderPage(const PreparedReport& prepared, int page, double dpi) {
    const QSizeF mm = prepared.pageSizeMm;
    QImage img(qMax(1, int(std::lround(mm.width() / 25.4 * dpi))),
               qMax(1, int(std::lround(mm.height() / 25.4 * dpi))), QImage::Format_RGB32);
    // The resolution is stored in dots per metre, so 96 dpi gives 96 / 0.0254 = 3779.5, rounded to
    // 3780.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    // A page out of range, as with a report of no pages, stays a blank white sheet of the paper's
    // size.
    if (page >= 0 && page < prepared.pages.size()) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintPage(p, prepared.pages[page], dpi);
    }
    return img;
}

} // namespace

// The zoom is clamped here, before the spin box takes it as its value.
PreviewDialog::PreviewDialog(PreparedReport prepared, int zoom, bool fitToWindow, QWidget* parent)
    : QDialog(parent), m_prepared(std::move(prepared)), m_zoom(qBound(kMinZoom, zoom, kMaxZoom)),
      m_fit(fitToWindow) {
    setWindowTitle(m_prepared.title.isEmpty() ? QStringLiteral("Baskı Önizleme")
                                              : QStringLiteral("Baskı Önizleme - ") + m_prepared.title);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    // Makes a toolbar action with an object name that tests can find by, binds the shortcut only
    // when one is given, and connects it to the slot.
    auto add = [&](const QString& name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("actFit"), QStringLiteral("Sayfayı Sığdır"), QKeySequence(),
        &PreviewDialog::fitToWindow);
    add(QStringLiteral("actZoom100"), QStringLiteral("%100"), QKeySequence(), [this] { setZoom(100); });
    add(QStringLiteral("actZoomOut"), QStringLiteral("Küçült"), QKeySequence(Qt::Key_Minus),
        [this] { setZoom(m_zoom - 10); });
    m_zoomBox = new QSpinBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setRange(kMinZoom, kMaxZoom);
    m_zoomBox->setSingleStep(10);
    m_zoomBox->setSuffix(QStringLiteral(" %"));
    m_zoomBox->setValue(m_zoom);
    bar->addWidget(m_zoomBox);
    // render() sets the box with its signals blocked, and the inequality check skips a second
    // render when the value has not changed.
    connect(m_zoomBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v != m_zoom) setZoom(v);
    });
    add(QStringLiteral("actZoomIn"), QStringLiteral("Büyüt"), QKeySequence(Qt::Key_Plus),
        [this] { setZoom(m_zoom + 10); });
    bar->addSeparator();
    add(QStringLiteral("actFirst"), QStringLiteral("|<"), QKeySequence(Qt::Key_Home),
        [this] { showPage(0); });
    add(QStringLiteral("actPrior"), QStringLiteral("<"), QKeySequence(Qt::Key_PageUp),
        &PreviewDialog::priorPage);
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    bar->addWidget(m_pageLabel);
    add(QStringLiteral("actNext"), QStringLiteral(">"), QKeySequence(Qt::Key_PageDown),
        &PreviewDialog::nextPage);
    add(QStringLiteral("actLast"), QStringLiteral(">|"), QKeySequence(Qt::Key_End),
        [this] { showPage(pageCount() - 1); });
    bar->addSeparator();
    add(QStringLiteral("actPrint"), QStringLiteral("Yazdır..."), QKeySequence::Print,
        &PreviewDialog::printReport);
    add(QStringLiteral("actSave"), QStringLiteral("Kaydet..."), QKeySequence::Save,
        &PreviewDialog::saveReport);
    bar->addSeparator();
    // Closing goes through reject, so the dialog ends like a cancelled dialog.
    add(QStringLiteral("actClose"), QStringLiteral("Kapat"), QKeySequence(), &QDialog::reject);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The label holds the page pixmap. The scroll area does not resize it, so the page keeps its
    // size and can be scrolled.
    m_sheet = new QLabel;
    m_sheet->setObjectName(QStringLiteral("sheet"));
    m_scroll->setWidget(m_sheet);
    m_scroll->setWidgetResizable(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    if (!m_prepared.notices.isEmpty()) {
        // what the pages alone do not say, e.g. a text continued on a following page
        auto* notice = new QLabel(m_prepared.notices.join(u'\n'), this);
        notice->setObjectName(QStringLiteral("noticeLabel"));
        notice->setWordWrap(true);
        notice->setTextFormat(Qt::PlainText);
        notice->setMargin(6);
        notice->setStyleSheet(QStringLiteral("background: #fff4c2; color: black;"));
        layout->addWidget(notice);
    }
    layout->addWidget(m_scroll, 1);
    // Fills the page and its label before the dialog is first shown; fitting waits for showEvent,
    // when the viewport has a size.
    render();
}

double PreviewDialog::screenDpi() const {
    const int dpi = logicalDpiX();
    // Falls back to 96 dpi when the widget reports no logical dpi.
    return dpi > 0 ? dpi : 96;
}

// Rendered in logical pixels, without the device pixel ratio that render() adds.
QImage PreviewDialog::renderedPage() const {
    return renderPage(m_prepared, m_page, screenDpi() * m_zoom / 100.0);
}

void PreviewDialog::render() {
    // At a ratio of 2, the image gets twice the pixels in each direction, and setDevicePixelRatio
    // keeps its logical size, so the page stays sharp without growing on screen.
    const double ratio = devicePixelRatioF();
    QImage img = renderPage(m_prepared, m_page, screenDpi() * m_zoom / 100.0 * ratio);
    img.setDevicePixelRatio(ratio);
    m_sheet->setPixmap(QPixmap::fromImage(img));
    m_sheet->resize(m_sheet->sizeHint());
    m_pageLabel->setText(
        QStringLiteral(" Sayfa %1 / %2 ").arg(pageCount() == 0 ? 0 : m_page + 1).arg(pageCount()));
    // Blocks the spin box's signal, so setting its value does not call setZoom and start a second
    // render.
    const QSignalBlocker block(m_zoomBox);
    m_zoomBox->setValue(m_zoom);
}

void PreviewDialog::setZoom(int percent) {
    // A manual zoom ends fit-to-window, so later resizes keep this zoom.
    m_fit = false;
    m_zoom = qBound(kMinZoom, percent, kMaxZoom);
    render();
}

void PreviewDialog::fitToWindow() {
    m_fit = true;
    // Leaves 8 pixels free around the page inside the viewport.
    const QSize room = m_scroll->viewport()->size() - QSize(8, 8);
    const QSizeF mm = m_prepared.pageSizeMm;
    // While the viewport has no room or the paper has no size, the zoom is left as it is. m_fit
    // stays set, so the next resize or show tries again.
    if (room.width() <= 0 || room.height() <= 0 || mm.isEmpty()) return;
    const double full = screenDpi() / 25.4; // pixels per mm at 100 %
    // The smaller of the width and height ratios, so the whole page fits. For example, an A4 page
    // in 800 x 1000 pixels at 96 dpi, which is 3.78 pixels per millimetre, gives min(1.008, 0.891)
    // * 100 = 89.1, floored to 89 percent.
    const double z =
        std::min(room.width() / (mm.width() * full), room.height() / (mm.height() * full)) * 100.0;
    m_zoom = qBound(kMinZoom, int(std::floor(z)), kMaxZoom);
    render();
}

void PreviewDialog::showPage(int page) {
    // Out-of-range pages and the current page are ignored, so Home on the first page does not
    // render again.
    if (page < 0 || page >= pageCount() || page == m_page) return;
    m_page = page;
    render();
    // A new page is shown from its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void PreviewDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Refits on every resize only while fit is set.
    if (m_fit) fitToWindow();
}

void PreviewDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_fit) fitToWindow();
}

void PreviewDialog::printReport() {
    QPrinter printer(QPrinter::HighResolution);
    // the report's own paper and orientation, whatever the printer's default
    printer.setPageLayout(m_prepared.pageLayout);
    printer.setDocName(m_prepared.title);
    // The page range offered in the dialog is at least 1 to 1, even for a report of no pages.
    printer.setFromTo(1, qMax(1, pageCount()));
    const std::unique_ptr<QPrintDialog> dialog = ui::newPrintDialog(&printer, this);
    dialog->setWindowTitle(QStringLiteral("Yazdır"));
    // A cancelled dialog prints nothing.
    if (ui::execModal(*dialog) != QDialog::Accepted) return;
    try {
        // A failure to start the printer is reported as a message instead of leaving the slot as
        // an exception.
        print(m_prepared, printer);
    } catch (const ReportError& e) {
        ui::ShowMessage(e.message());
    }
}

QString& PreviewDialog::lastFolder() {
    // A single folder shared by every preview for the program's run; it starts empty.
    static QString folder;
    return folder;
}

QString PreviewDialog::proposedFile() const {
    QString name = m_prepared.fileName.isEmpty() ? m_prepared.title : m_prepared.fileName;
    // A slash would be read as a folder, so "A/B" becomes "A-B.pdf".
    name.replace(u'/', u'-');
    const QString folder = lastFolder().isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : lastFolder();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void PreviewDialog::saveReport() {
    const std::unique_ptr<QFileDialog> owner = ui::newFileDialog(this, QStringLiteral("Kaydet"));
    QFileDialog& dialog = *owner;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString pdf = QStringLiteral("PDF dosyası (*.pdf)");
    const QString png = QStringLiteral("PNG resmi (*.png)");
    dialog.setNameFilters({pdf, png});
    dialog.selectNameFilter(pdf);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, png](const QString& f) { dialog.setDefaultSuffix(f == png ? "png" : "pdf"); });
    const QFileInfo proposed(proposedFile());
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    // A cancelled dialog, or one with no selection, saves nothing.
    if (ui::execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    if (!saveTo(path)) return;
    // The folder is remembered only after a successful save.
    lastFolder() = QFileInfo(path).absolutePath();
    ui::ShowMessage(QStringLiteral("BİLGİ: Dosya kaydedildi: %1").arg(QDir::toNativeSeparators(path)));
}

bool PreviewDialog::saveTo(const QString& path) {
    const QFileInfo info(path);
    // The suffix is matched in any case, so "X.PNG" also writes images.
    if (info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
        // one file per page: name.png, name-2.png, ...
        QStringList files;
        // For 3 pages and "rapor.png" the names are rapor.png, rapor-2.png and rapor-3.png. With
        // no pages the list is empty and true is returned.
        for (int i = 0; i < pageCount(); ++i)
            files << (i == 0 ? path
                             : info.path() + u'/' + info.completeBaseName() + QStringLiteral("-%1.").arg(i + 1) +
                                   info.suffix());
        // all names looked at before any page is written, so that a refusal leaves none
        for (const QString& file : files)
            if (const QString kind = sys::NotARegularFile(file); !kind.isEmpty()) {
                // Reports the first name that is not a regular file and writes nothing.
                ui::ShowMessage(
                    QStringLiteral("HATA: Dosya kaydedilemedi: %1 (bu ad %2, olağan bir dosya değil)")
                        .arg(file, kind));
                return false;
            }
        for (int i = 0; i < files.size(); ++i)
            if (!renderPage(m_prepared, i, 300).save(files[i], "PNG")) {
                ui::ShowMessage(QStringLiteral("HATA: Dosya kaydedilemedi: %1").arg(files[i]));
                return false;
            }
        return true;
    }
    // Any suffix other than png writes a PDF under the path as given.
    try {
        writePdf(m_prepared, path);
    } catch (const ReportError& e) {
        ui::ShowMessage(e.message());
        return false;
    }
    return true;
}

void preview(const Report& report, QWidget* parent) {
    // The report is paginated once, before the dialog exists. The starting zoom and fit come from
    // the report.
    PreviewDialog dialog(prepare(report), report.zoom, report.fitToWindow, parent);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    ui::execModal(dialog);
}

} // namespace report
