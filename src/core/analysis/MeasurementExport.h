#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/analysis/MeasurementSession.h"
#include "core/analysis/RecordValues.h"
#include "core/app/RecordConditions.h"

namespace talvane {

// CSV texts ("," separated, "." as the decimal point, lines ended by "\n", texts with a
// comma or quote quoted, each value the shortest text that reads back as the same number).
// Empty cells stand for values that are not there. Potentials are absolute mV.
//
// The measurement table: a header line, then one line per row: the measurement columns
// (MeasurementColumns(), their titles as the header; "yes" in "Action potential" for a record
// that holds one, "yes" or "no" in "Failure" for an analysed record, empty for the others),
// then the conditions (stimulus, its amplitude and duration, the five ions, each drug); a
// record without conditions has kConditionsNotRecorded in the stimulus column and the other
// condition cells empty. When a record was taken under a coded exercise, an "Exercise" column
// after the stimulus holds each record's labels, and the drug columns are titled as what the
// student added (DrugColumnTitle): a hidden drug is never written as 0.
std::string MeasurementTableCsv(std::span<const MeasurementRow> rows);

// One cell of the program's CSV files: the text as it is, or quoted (inner quotes doubled)
// when it holds a separator ("," or the ";" some spreadsheets split on), a quote or a line end.
std::string CsvCell(std::string_view text);

// The summary: "Quantity,Value" lines for the quantal analysis, the model's expectation when
// `withModelValues` and there is one, then the amplitude histogram with its Poisson
// prediction ("Bin from (mV),Bin to (mV),Count,Poisson prediction") after an empty line.
std::string StatisticsCsv(const SessionSummary& summary, bool withModelValues);

// The records as columns: a header line "Time (ms),Record 1 (mV),Record 3 (mV),..." then,
// when `withConditions`, one labelled line per condition ("Stimulus", "Stimulus amplitude
// (nA)", ..., "Na+ out (mM)", ..., "Tubocurarine (M)", ...) with each record's value
// (kConditionsNotRecorded in the Stimulus line where unknown; under an exercise an "Exercise"
// line of labels and the drugs titled as the student's additions), then one line per sample:
// the time in ms from the start of the record (3 decimals) and each record's value in mV.
// Values are the shortest texts of the program's single-precision values (FormatPlainFloat).
// Records of unequal length leave the cells past their end empty; the times are those of
// the first record's interval. Numbers are written with `decimalSeparator`; with a decimal
// comma the cells are separated by ";" instead of ",".
std::string RecordsCsv(std::span<const RecordValues> records,
                       const RecordConditionsList& conditions, bool withConditions,
                       char decimalSeparator = '.');

// One JSON object, written by WriteJson: "records", one object per row (the measurement
// columns by their JsonKey, in mV and ms, flags as true or false; "analysed"; "group", the
// index of its group in "groups"; and "conditions", the record's members of the conditions
// file (ConditionsToJson; under an exercise, whose labels are in "exercise", the drugs named
// as what the student added: "tubocurarine_added_by_student_M", DrugJsonKey), or null when
// unknown), "summary" ("analysed", "failures", "action_potentials", "threshold_mV",
// "m_failures", "m_cv", "m_direct", ...: of the group of `summary`), and "groups", one object
// per group of conditions ("name", "conditions", "analysed", "failures", "action_potentials",
// each m with its standard error ("m_failures", "m_failures_se", "m_direct", "m_direct_se",
// "m_direct_corrected", "m_cv", "m_cv_se"), the binomial p and n, "quantum_mV", "quantum_cv",
// "warnings"). A value that is not there is null.
std::string MeasurementJson(std::span<const MeasurementRow> rows, const SessionSummary& summary,
                            std::span<const SessionGroup> groups = {});

// The plot's Hill fit, for the CSV after the statistics: "Quantity,Value" lines naming the
// plot ("Plot,EPP (mV) against Tubocurarine (M)"), then the IC50 (an EC50 where the drug raises
// the response) in M with the range of one standard error, the standard error of its log10,
// the Hill coefficient, the top in the measurement's unit, each with its standard error, the
// residual SD and the number of points. A drug's plot with points but no fit says why in a
// "Hill fit" line. Empty for a plot with no fit to give.
std::string PlotFitCsv(const PlotData& plot, ConditionQuantity x);

// The statistics of each group (StatisticsCsv), each after a "Condition group,<name>" line,
// separated by empty lines.
std::string GroupStatisticsCsv(std::span<const SessionGroup> groups, bool withModelValues);

}  // namespace talvane
