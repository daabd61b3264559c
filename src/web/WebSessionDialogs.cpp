// The page's dialogs and views over the experiment: the Drugs and Ions dialogs, the
// Measurements view and the status panel.
#include "web/WebSession.h"

#include <string>
#include <vector>

#include "core/analysis/ChartSvg.h"
#include "core/analysis/MeasurementExport.h"
#include "core/analysis/MeasurementSession.h"
#include "core/analysis/MeasurementTableText.h"
#include "core/analysis/PlotNames.h"
#include "core/analysis/QuantalSummaryText.h"
#include "core/analysis/RecordValues.h"
#include "core/controls/EntryFields.h"
#include "core/model/Drugs.h"
#include "core/model/IonFieldText.h"
#include "core/model/Ions.h"
#include "core/numbers/NumberFormat.h"
#include "core/report/LabReportContent.h"

namespace talvane::web {

using emscripten::val;

// The place of a drug in this list is its index in Drugs(), the number by which
// setDrugConcentration() finds it again, so the order must stay that of the catalogue. The caption
// and label go over as std::string, which arrives in the page as an ordinary JavaScript string.
val WebSession::drugs() const {
    val list = val::array();
    for (const DrugInfo& drug : Drugs()) {
        val item = val::object();
        item.set("caption", std::string(drug.MenuCaption));
        item.set("label", std::string(drug.DialogLabel));
        list.call<void>("push", item);
    }
    return list;
}

// Sends the stored concentration through a field set up exactly as in setDrugConcentration(), so
// the dialog opens with the text that the same rules give the value.
std::string WebSession::drugConcentrationText(int drug) const {
    ValidatedValue field('.');
    SetUpDrugConcentration(field);
    field.SetValue(m_experiment.StudentDrug(static_cast<size_t>(drug)));
    return field.UpdateText();
}

void WebSession::setDrugConcentration(int drug, const std::string& text) {
    // The test is made on the signed number, before the cast: -1 as a size_t would be a huge
    // index. A number outside the catalogue changes nothing and asks for no redraw.
    if (drug < 0 || drug >= static_cast<int>(Drugs().size()))
        return;
    ValidatedValue field('.');
    SetUpDrugConcentration(field);
    const size_t index = static_cast<size_t>(drug);
    // The field holds the present concentration before it reads the text. What is stored below is
    // the value the field holds after reading, not the typed text itself, so the limits and format
    // of SetUpDrugConcentration() have their say.
    field.SetValue(m_experiment.StudentDrug(index));
    field.ReadText(text);
    m_experiment.SetStudentDrug(index, field.Value());
    m_controller.RequestFullRedraw();
}

void WebSession::removeAllDrugs() {
    m_experiment.RemoveStudentDrugs();
    m_controller.RequestFullRedraw();
}

namespace {

// The number of rows comes from the C++ type, not from the page's arrays, so each of the three
// arrays must hold a string for every row of Ions(). The `fixed` array that IonTextsVal() sends is
// not read back; the callers ask the exercise again.
IonFieldTexts IonTextsOf(const val& texts) {
    IonFieldTexts result;
    for (std::size_t row = 0; row < result.External.size(); ++row) {
        const int i = static_cast<int>(row);
        result.External[row] = texts["external"][i].as<std::string>();
        result.Internal[row] = texts["internal"][i].as<std::string>();
        result.Reversal[row] = texts["reversal"][i].as<std::string>();
    }
    return result;
}

// The way back from IonTextsOf(), with the fixed rows added. All four arrays grow together, so one
// index means the same ion in each of them.
val IonTextsVal(const IonFieldTexts& texts, const IonRows& fixed) {
    val external = val::array(), internal = val::array(), reversal = val::array(),
        fixedRows = val::array();
    for (std::size_t row = 0; row < texts.External.size(); ++row) {
        external.call<void>("push", texts.External[row]);
        internal.call<void>("push", texts.Internal[row]);
        reversal.call<void>("push", texts.Reversal[row]);
        // The cast makes a plain bool of the element, so the page gets true or false whatever type
        // IonRows yields.
        fixedRows.call<void>("push", static_cast<bool>(fixed[row]));
    }
    val result = val::object();
    result.set("external", external);
    result.set("internal", internal);
    result.set("reversal", reversal);
    result.set("fixed", fixedRows);
    return result;
}

}  // namespace

// The dialog, as the window's, works on a copy of the model; what it sets goes to the
// experiment through Experiment::SetIons.

val WebSession::ionDialogShown() {
    // Opening the dialog changes nothing in the experiment: the texts and potentials below are
    // worked out from `shown`, a copy of its model.
    const IonRows fixed = m_experiment.Exercise.FixedIons();
    TModel shown = m_experiment.Model;
    IonFieldTexts texts = ConcentrationTexts(shown, '.');
    // An ion the exercise fixes shows nothing of its value, nor of the potential it gives, nor
    // of a value computed from it (the internal Cl- a sweep sets from the K+ potential).
    const IonRows internalHidden = InternalsHidden(fixed);
    for (std::size_t row = 0; row < texts.External.size(); ++row) {
        if (fixed[row])
            texts.External[row] = "hidden";
        // A row without an internal member (`In` is null) keeps the text it has. A fixed row
        // already says "hidden" in its external field, so its internal one is left blank; a row
        // hidden only because its value is computed from a fixed ion keeps its external text and
        // says "hidden" in the internal field.
        if (internalHidden[row] && Ions()[row].In != nullptr)
            texts.Internal[row] = fixed[row] ? "" : "hidden";
    }
    // Comes after the hiding, since it works on the texts as they will be shown. It gets `fixed`
    // as well, because those rows now hold a word where a number would stand.
    UpdateReversalPotentials(shown, texts, '.', fixed);
    return IonTextsVal(texts, fixed);
}

// Nothing is stored on Enter. Each call starts again from the experiment's model, and what the
// student has typed so far travels in the texts, which go back with the potentials updated.
val WebSession::ionEnter(val shown) {
    const IonRows fixed = m_experiment.Exercise.FixedIons();
    IonFieldTexts texts = IonTextsOf(shown);
    TModel edited = m_experiment.Model;
    UpdateReversalPotentials(edited, texts, '.', fixed);
    return IonTextsVal(texts, fixed);
}

val WebSession::ionStore(val shown) {
    TModel edited = m_experiment.Model;
    // The concentrations are written to the copy first. On a fault the copy is simply dropped,
    // which is what keeps a half-accepted set of ions out of the experiment.
    const std::optional<ConcentrationFault> fault = StoreExternalConcentrations(
        edited, IonTextsOf(shown), '.', m_experiment.Exercise.FixedIons());
    if (!fault)
        m_experiment.SetIons(IonConcentrationsOf(edited));
    m_controller.RequestFullRedraw();
    if (!fault)
        return val::null();
    val result = val::object();
    result.set("row", fault->Row);
    result.set("message", fault->Message);
    return result;
}

// Works on the whole composition at once, passing the exercise's fixed rows along, and stores it
// without waiting for OK.
val WebSession::ionReset() {
    TModel edited = m_experiment.Model;
    CopyNormalComposition(edited, m_experiment.DefaultModel, m_experiment.Exercise.FixedIons());
    m_experiment.SetIons(IonConcentrationsOf(edited));
    // Must follow SetIons(), because the fields are built afresh from the experiment's model.
    return ionDialogShown();
}

MeasurementSession WebSession::measured(const std::vector<int>& recordNums) const {
    std::vector<SessionRecord> records;
    for (int n : recordNums) {
        SessionRecord record;
        // A record that cannot be read is not skipped: it keeps default values and still gets its
        // number and conditions, so the session receives one record for each number asked for.
        if (std::optional<RecordValues> values = ReadRecordValues(m_experiment, n))
            record.Values = std::move(*values);
        // Set after the move above, which replaces the whole of Values, the number included.
        record.Values.RecordNum = n;
        record.Conditions = m_experiment.Conditions.Get(n);
        records.push_back(std::move(record));
    }
    MeasurementSession session(m_experiment.Model);
    session.setRecords(std::move(records));
    return session;
}

std::optional<PlotRequest> WebSession::chosenPlot(const MeasurementSession& session,
                                                  const std::string& name) {
    // Either way there may be no plot to show; measurements() then leaves its `plot` null and its
    // CSV without a fit.
    return name.empty() ? ChooseReportPlot(session.rows()) : PlotNamed(name);
}

val WebSession::plotNames() {
    val names = val::object();
    val measurements = val::array();
    for (const std::string& name : PlotMeasurementNames())
        measurements.call<void>("push", name);
    val conditions = val::array();
    for (const std::string& name : PlotConditionNames())
        conditions.call<void>("push", name);
    names.set("measurements", measurements);
    names.set("conditions", conditions);
    return names;
}

val WebSession::measurements(const std::string& plotName) const {
    std::vector<int> all;
    // Records count from 1, so three records give 1, 2, 3. With none, the list is empty and the
    // session is built without records.
    for (int n = 1; n <= m_experiment.FileHeader.NumRecords; ++n)
        all.push_back(n);
    const MeasurementSession session = measured(all);
    // The table's columns, in the window's order, with the titles it shows and the JSON
    // members that hold their values.
    val columns = val::array();
    for (const MeasurementColumn& column : MeasurementColumns()) {
        val shown = val::object();
        shown.set("key", std::string(column.JsonKey));
        shown.set("title", std::string(column.Title));
        shown.set("description", std::string(column.Description));
        columns.call<void>("push", shown);
    }
    // The table's cells as the window and the lab report write them (its formats, its words
    // for a record that cannot be read); whether each holds words rather than a number.
    val rows = val::array();
    for (const MeasurementRow& row : session.rows()) {
        val cells = val::array();
        // Runs over the same columns as the headings above, so the cell at an index belongs to the
        // heading at that index.
        for (const MeasurementColumn& column : MeasurementColumns()) {
            val cell = val::object();
            // The cells use the experiment's decimal separator, while the histogram labels and the
            // fit text below are given a point.
            cell.set("text", TableCellText(row, column.Key, m_experiment.decimalSeparator()));
            cell.set("words", TableColumnIsText(row, column.Key));
            cells.call<void>("push", cell);
        }
        rows.call<void>("push", cells);
    }
    // Each group's amplitude histogram with its Poisson prediction, and the plot a report
    // would show (what varies among the records), with its lines and fit.
    val histograms = val::array();
    for (const SessionGroup& group : session.groups()) {
        const SessionSummary& summary = group.Summary;
        histograms.call<void>(
            "push",
            HistogramSvg("Amplitude histogram", ColumnOf(MeasuredQuantity::EvokedAmplitude).Title,
                         summary.AmplitudeHistogram, summary.PoissonCounts,
                         PoissonPredictionLabel(summary, '.')));
    }
    val plot = val::null();
    std::string fitCsv;
    // Without a request `plot` stays null and `fitCsv` empty, and the empty text is what later
    // keeps the fit section out of the CSV.
    if (const std::optional<PlotRequest> request = chosenPlot(session, plotName)) {
        const PlotData data = session.plot(*request);
        plot = val::object();
        // The name is made from the request rather than copied from `plotName`, so a page that
        // passed an empty name learns which plot was chosen.
        plot.set("name", PlotName(request->Y, request->X));
        plot.set("svg", PlotSvg(data));
        plot.set("fit", PlotFitText(data, request->X, '.'));
        fitCsv = PlotFitCsv(data, request->X);
    }
    val result = val::object();
    result.set("columns", columns);
    result.set("rows", rows);
    result.set("histograms", histograms);
    result.set("plot", plot);
    // The JSON depends on the records alone; the choice of plot reaches only `plot` and the end of
    // the CSV.
    result.set("json", MeasurementJson(session.rows(), session.summary(), session.groups()));
    // As the window saves it: the table, each group's statistics, then the plot's fit.
    std::string csv =
        MeasurementTableCsv(session.rows()) + "\n" + GroupStatisticsCsv(session.groups(), false);
    if (!fitCsv.empty())
        csv += "\n" + fitCsv;
    result.set("csv", csv);
    return result;
}

std::string WebSession::statusText() const {
    std::string text;
    for (const std::string& line : m_experiment.Exercise.StatusLines(
             m_experiment.Model, m_experiment.DefaultModel, m_experiment.decimalSeparator())) {
        // A newline goes in only when some text is already there, so the lines "a" and "b" give a,
        // newline, b, with none at the end.
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

}  // namespace talvane::web
