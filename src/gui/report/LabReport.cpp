/*
 * Produces the lab report in three layers: PaintLabReport draws on any paged device, LabReportPdf
 * runs it on a PDF writer in memory, and WriteLabReportPdf puts those bytes into a file. Failures
 * come back as 0 pages from the first and as false with a text from the others.
 */
#include "gui/report/LabReport.h"

#include <QBuffer>
#include <QPdfWriter>

#include "core/datafile/ReplacingFile.h"
#include "gui/report/ReportPainter.h"

namespace talvane {

using labreport::ReportPainter;
using labreport::Text;

QPageLayout LabReportPageLayout(const QPageSize& paper, QPageLayout::Orientation orientation) {
    return QPageLayout(paper, orientation,
                       QMarginsF(labreport::kMarginMm, labreport::kMarginMm, labreport::kMarginMm,
                                 labreport::kMarginMm),
                       QPageLayout::Millimeter);
}

int PaintLabReport(QPagedPaintDevice& device, const LabReportSource& source,
                   const LabReportOptions& options, LabReportOmissions* omitted) {
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    ReportPainter report(painter, device, source, options);
    const int pages = report.paint();
    // Known only after paint(). A plot the report chose by itself is not counted, only one the
    // options named.
    if (omitted != nullptr)
        omitted->Plot = options.Plot.has_value() && !report.plotShown();
    painter.end();
    return pages;
}

bool WriteLabReportPdf(const std::string& path, const LabReportSource& source,
                       const LabReportOptions& options, std::string& problem,
                       LabReportOmissions* omitted) {
    // The whole document is built before the target is opened, so a drawing failure leaves an
    // existing file alone.
    std::string pdf;
    if (!LabReportPdf(source, options, pdf, problem, omitted))
        return false;
    ReplacingFile target(path);
    // Commit() runs only if everything was written.
    if (!target.WriteAll(pdf) || !target.Commit()) {
        problem = "cannot write " + path + (target.error().empty() ? "" : ": " + target.error());
        return false;
    }
    return true;
}

bool LabReportPdf(const LabReportSource& source, const LabReportOptions& options, std::string& pdf,
                  std::string& problem, LabReportOmissions* omitted) {
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block so that it is finished with the buffer before the
        // bytes are copied.
        QPdfWriter writer(&bytes);
        writer.setCreator(QStringLiteral("Talvane"));
        writer.setTitle(QStringLiteral("Lab report: ") +
                        Text(PageHeadingName(source.ExperimentName)));
        // Must come before painting starts, as it sets the first page's size.
        writer.setPageLayout(options.Page);
        if (PaintLabReport(writer, source, options, omitted) < 1) {
            problem = "the report could not be drawn";
            return false;
        }
    }
    // The size is passed because PDF data may contain zero bytes.
    pdf.assign(bytes.data().constData(), static_cast<size_t>(bytes.data().size()));
    return true;
}

}  // namespace talvane
