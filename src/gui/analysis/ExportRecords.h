#pragma once

#include <optional>
#include <vector>

#include <QString>

class QWidget;

namespace talvane {

class Experiment;
class Prompter;

// Which records "Export Records as CSV..." writes.
struct RecordsExportChoice {
    std::vector<int> Records;    // record numbers, ascending
    bool WithConditions = true;  // a line per condition above the samples
};

// The records superimposed on the display, ascending, each once.
std::vector<int> DisplayedRecordNumbers(const Experiment& experiment);

// "Export Records as CSV": the displayed records (when there are any) or a range of records,
// and whether each record's conditions are written. Empty when cancelled.
std::optional<RecordsExportChoice> AskRecordsToExport(QWidget* parent,
                                                      const Experiment& experiment);

// Qt's own file dialog for the CSV file; "csv" is added to a name typed without an extension.
// Empty when cancelled.
QString AskRecordsCsvPath(QWidget* parent);

// Reads the chosen records into scratch copies (the experiment is not changed) and writes
// them as columns of values in mV, one line per sample, to `path`. The file is replaced only
// when all of it was written. False, with the user told through `prompter`, when a record
// cannot be read (nothing is written then) or the file cannot be written.
bool WriteRecordsCsv(const QString& path, const Experiment& experiment,
                     const RecordsExportChoice& choice, Prompter& prompter);

// "Export Records as CSV...": the records, then the file, then the writing. False when the
// user cancelled, there are no records, or the writing failed; the user has been told of
// failures through `prompter`.
bool ExportRecordsCsv(QWidget* parent, const Experiment& experiment, Prompter& prompter);

}  // namespace talvane
