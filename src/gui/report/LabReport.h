#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QPageLayout>
#include <QString>

#include "core/analysis/MeasurementSession.h"
#include "core/app/RecordConditions.h"
#include "core/datafile/DataRecords.h"
#include "core/datafile/Record.h"
#include "core/display/ChannelView.h"
#include "core/model/Model.h"
#include "core/report/LabReportContent.h"

class QPagedPaintDevice;

namespace talvane {

class Experiment;

// What a lab report is made of: the experiment's records as the window and
// `talvane-cli report` find them. Both print it with PaintLabReport.
struct LabReportSource {
    std::string ExperimentName;  // the experiment file's name; empty: never saved
    // When the experiment file was last saved, as the user reads dates; empty when the
    // records are not saved (no record stores when it was taken).
    std::string Saved;
    TFileHeader Header;              // channels, samples per record, the comment (IdentLine)
    ChannelTable Channel{};          // the channels' calibration, names and units
    ChannelViews View{};             // the ranges the traces are shown in
    std::vector<int> RecordNums;     // the chosen records, in order
    std::vector<std::string> Notes;  // the note stored with each of them (ShownNote)
    // Their samples, one per RecordNums entry; only those TracedRecords names are drawn, and
    // the others may be left without samples.
    std::vector<Record> Records;
    int CurrentRecord = 0;  // drawn in blue; the others in aqua
    RecordConditionsList Conditions;
    std::vector<SessionRecord> Measured;  // channel 0 of each record, for the measurements
    // Reads the values of the Measured records that do not hold them (a file's records, read
    // as the measurements need them).
    MeasurementSession::ValuesReader MeasuredValues;
    TModel Model;            // the preparation: the analysis' constants, dt
    LabReportAuthor Author;  // the student's name, group and answers
};

struct LabReportOptions {
    QPageLayout Page;        // paper and orientation; the margins are the report's own
    SessionOptions Session;  // as the Measurements window has them
    // The plot the Measurements window shows; empty: chosen from what varies among the
    // records (ChooseReportPlot). A plot without points is left out.
    std::optional<PlotRequest> Plot;
    bool ModelValues = false;  // View > "Show Model Values": the model's expected m
    char DecimalSeparator = '.';
    QDateTime Now;  // printed in the footer
};

// What a report left out of what its options asked for, for its writer to tell the user.
struct LabReportOmissions {
    bool Plot = false;  // LabReportOptions::Plot names a plot without points for the records
};

// The page layout of a report on `paper` (A4, Letter, or the printer set-up's), with the
// report's margins.
QPageLayout LabReportPageLayout(const QPageSize& paper,
                                QPageLayout::Orientation orientation = QPageLayout::Portrait);

// Paints the report on `device` (a QPdfWriter or a QPrinter, already set to the options'
// page), as many pages as it needs, each numbered; nothing is drawn outside the printable
// area. Returns the number of pages. What it left out goes to `omitted` when given.
int PaintLabReport(QPagedPaintDevice& device, const LabReportSource& source,
                   const LabReportOptions& options, LabReportOmissions* omitted = nullptr);

// The report as the bytes of a PDF document; false with `problem` when it cannot be drawn.
bool LabReportPdf(const LabReportSource& source, const LabReportOptions& options, std::string& pdf,
                  std::string& problem, LabReportOmissions* omitted = nullptr);

// Writes the report as a PDF file at `path`, replacing a file only when all of it was
// written. False with `problem` set when it could not be written.
bool WriteLabReportPdf(const std::string& path, const LabReportSource& source,
                       const LabReportOptions& options, std::string& problem,
                       LabReportOmissions* omitted = nullptr);

// The records of the experiment for a report: `records` from its work file, with their
// conditions, ranges fitted to their samples and the record on display as the current one.
// Records that cannot be read are left out.
LabReportSource LabReportSourceOf(const Experiment& experiment, const std::vector<int>& records);

// The traces span the records and the levels their samples reach (a tenth more above and
// below), as Zoom In on them would show them: a display zoomed out shows an end-plate
// potential a few pixels tall.
void FitReportChannels(LabReportSource& source);

}  // namespace talvane
