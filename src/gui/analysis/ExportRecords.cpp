/*
 * Asks which records of an experiment to export and where to, and writes their values to a CSV
 * file. ExportRecordsCsv runs the steps in order: the dialog, the file path, then reading and
 * writing. Cancelling either question ends it with false and no message, while a failure is told
 * through the Prompter. The choice travels between the steps as record numbers, counted from 1,
 * with a flag for the conditions. All records are read and turned into text before the output is
 * opened, so an unreadable record stops the export before any file is touched.
 */
#include "gui/analysis/ExportRecords.h"

#include <algorithm>
#include <string>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include "core/analysis/MeasurementExport.h"
#include "core/analysis/RecordValues.h"
#include "core/app/Experiment.h"
#include "core/app/Prompter.h"
#include "core/datafile/ReplacingFile.h"
#include "core/numbers/NumberFormat.h"
#include "gui/controls/FileDialogs.h"

namespace talvane {

// The list ends at its first slot that is not above 0. Numbers beyond the records of the file are
// left out, and the rest comes back in ascending order without repeats: slots 5, 2, 5, 9, 0 in a
// file of 6 records give 2 and 5.
std::vector<int> DisplayedRecordNumbers(const Experiment& experiment) {
    std::vector<int> records;
    const TDisplayedRecords& list = experiment.DisplayedRecords;
    for (int i = 0; i < TDisplayedRecords::kSlots && list.Records[i] > 0; ++i) {
        if (list.Records[i] <= experiment.FileHeader.NumRecords)
            records.push_back(list.Records[i]);
    }
    std::sort(records.begin(), records.end());
    // unique removes only equal neighbours, so the sort has to come first.
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

std::optional<RecordsExportChoice> AskRecordsToExport(QWidget* parent,
                                                      const Experiment& experiment) {
    // At least 1, so that the range given to the spin boxes below stays valid for a file without
    // records.
    const int numRecords = std::max(experiment.FileHeader.NumRecords, 1);
    const std::vector<int> displayed = DisplayedRecordNumbers(experiment);
    const char separator = experiment.decimalSeparator();

    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExportRecordsDialog"));
    dialog.setWindowTitle(QStringLiteral("Export Records as CSV"));

    auto* rbDisplayed = new QRadioButton(&dialog);
    rbDisplayed->setObjectName(QStringLiteral("rbDisplayed"));
    rbDisplayed->setText(displayed.empty() ? QStringLiteral("&Displayed records (none)")
                                           : QString::fromStdString(FormatNumbers(
                                                 displayed.size() == 1 ? "&Displayed record (%d)"
                                                                       : "&Displayed records (%d)",
                                                 {static_cast<int>(displayed.size())}, separator)));
    // With nothing displayed this choice is greyed out, and the range is checked instead further
    // down.
    rbDisplayed->setEnabled(!displayed.empty());
    auto* rbRange = new QRadioButton(QStringLiteral("&Records from"), &dialog);
    rbRange->setObjectName(QStringLiteral("rbRange"));
    auto* sbFrom = new QSpinBox(&dialog);
    sbFrom->setObjectName(QStringLiteral("sbFrom"));
    sbFrom->setAccessibleName(QStringLiteral("First record exported"));
    auto* sbTo = new QSpinBox(&dialog);
    sbTo->setObjectName(QStringLiteral("sbTo"));
    sbTo->setAccessibleName(QStringLiteral("Last record exported"));
    // The range must be set before the values: a spin box starts with a maximum of 99 and would
    // cut a last record of 250 down to that.
    for (QSpinBox* box : {sbFrom, sbTo})
        box->setRange(1, numRecords);
    sbFrom->setValue(1);
    sbTo->setValue(numRecords);
    auto* lbTo = new QLabel(QStringLiteral("&to"), &dialog);
    // The buddy makes the label's shortcut key move the focus to the box beside it.
    lbTo->setBuddy(sbTo);
    auto* group = new QButtonGroup(&dialog);
    group->addButton(rbDisplayed);
    group->addButton(rbRange);
    (displayed.empty() ? rbRange : rbDisplayed)->setChecked(true);

    auto* ckConditions =
        new QCheckBox(QStringLiteral("Write the &conditions of each record"), &dialog);
    ckConditions->setObjectName(QStringLiteral("ckConditions"));
    ckConditions->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("bOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("bCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    // The range boxes serve only the range choice; a from above the to drags the other along.
    auto enableRange = [=] {
        sbFrom->setEnabled(rbRange->isChecked());
        sbTo->setEnabled(rbRange->isChecked());
        lbTo->setEnabled(rbRange->isChecked());
    };
    QObject::connect(rbRange, &QRadioButton::toggled, &dialog, enableRange);
    // Raising the first record to 8 while the last is 5 sets the last to 8. That fires the handler
    // below, which finds the two equal and changes nothing, so the two handlers do not chase each
    // other.
    QObject::connect(sbFrom, &QSpinBox::valueChanged, &dialog, [=](int from) {
        if (sbTo->value() < from)
            sbTo->setValue(from);
    });
    QObject::connect(sbTo, &QSpinBox::valueChanged, &dialog, [=](int to) {
        if (sbFrom->value() > to)
            sbFrom->setValue(to);
    });
    // The radio button was checked before its signal was connected, so the first state has to be
    // set by hand.
    enableRange();

    auto* grid = new QGridLayout;
    grid->addWidget(rbDisplayed, 0, 0, 1, 4);
    grid->addWidget(rbRange, 1, 0);
    grid->addWidget(sbFrom, 1, 1);
    grid->addWidget(lbTo, 1, 2);
    grid->addWidget(sbTo, 1, 3);
    grid->addWidget(ckConditions, 2, 0, 1, 4);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    QWidget::setTabOrder(rbDisplayed, rbRange);
    QWidget::setTabOrder(rbRange, sbFrom);
    QWidget::setTabOrder(sbFrom, sbTo);
    QWidget::setTabOrder(sbTo, ckConditions);
    QWidget::setTabOrder(ckConditions, buttons);

    // exec blocks until the dialog closes; Cancel and closing the window both end here with no
    // choice.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    RecordsExportChoice choice;
    choice.WithConditions = ckConditions->isChecked();
    if (rbDisplayed->isChecked()) {
        choice.Records = displayed;
    } else {
        // The two handlers keep the first number from passing the last, so this gives at least one
        // record, both ends included.
        for (int n = sbFrom->value(); n <= sbTo->value(); ++n)
            choice.Records.push_back(n);
    }
    return choice;
}

QString AskRecordsCsvPath(QWidget* parent) {
    return AskFilePath(parent, {.ObjectName = QStringLiteral("ExportRecordsFileDialog"),
                                .Title = QStringLiteral("Export Records as CSV"),
                                .Filters = {QStringLiteral("CSV file (*.csv)")},
                                .Folder = FileFolder::Exports});
}

bool WriteRecordsCsv(const QString& path, const Experiment& experiment,
                     const RecordsExportChoice& choice, Prompter& prompter) {
    // Checked here too, because the choice is a parameter and need not come from the dialog.
    if (choice.Records.empty()) {
        prompter.Warn("There are no records to export.");
        return false;
    }
    std::vector<RecordValues> records;
    records.reserve(choice.Records.size());
    for (int recordNum : choice.Records) {
        // One record that cannot be read ends the whole export, so the file does not come out with
        // a gap that the user might miss.
        std::optional<RecordValues> values = ReadRecordValues(experiment, recordNum);
        if (!values) {
            prompter.Warn(FormatNumbers("Record %d cannot be read: nothing was exported.",
                                        {recordNum}, experiment.decimalSeparator()));
            return false;
        }
        records.push_back(std::move(*values));
    }
    const std::string text = RecordsCsv(records, experiment.Conditions, choice.WithConditions,
                                        experiment.decimalSeparator());
    ReplacingFile file(path.toStdString());
    // The order counts: the text is written only to a file that opened, and Commit is reached only
    // when all of it was written. Any step that fails skips the rest and leads to the warning
    // below.
    const bool written = file.handle() >= 0 && file.WriteAll(text) && file.Commit();
    if (!written) {
        prompter.Warn("The records could not be written to " + path.toStdString() + " (" +
                      file.error() + ")");
    }
    return written;
}

bool ExportRecordsCsv(QWidget* parent, const Experiment& experiment, Prompter& prompter) {
    // Tested before the dialog opens, because the dialog raises its record count to at least 1 and
    // would offer a record 1 that does not exist.
    if (experiment.FileHeader.NumRecords < 1) {
        prompter.Warn("There are no records to export.");
        return false;
    }
    const std::optional<RecordsExportChoice> choice = AskRecordsToExport(parent, experiment);
    if (!choice)
        return false;
    const QString path = AskRecordsCsvPath(parent);
    // An empty path is taken as a cancelled file dialog, so no warning is shown.
    if (path.isEmpty())
        return false;
    return WriteRecordsCsv(path, experiment, *choice, prompter);
}

}  // namespace talvane
