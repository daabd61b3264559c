/*
 * Collects the results of a class's files as table entries and writes them as CSV or as an HTML
 * page with two scatter plots. ClassEntries makes an entry for each group of a session.
 * MarkIdentical and ApplyKeys then add to the entries already in a ClassResults, so they belong
 * after the collecting and before ClassCsv or ClassHtml. Both writers take their columns from one
 * table and split the entries into blocks by exercise identity.
 */
#include "core/analysis/ClassTable.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/analysis/ChartSvg.h"
#include "core/analysis/MeasurementExport.h"
#include "core/analysis/MeasurementTableText.h"
#include "core/analysis/PlotData.h"
#include "core/analysis/QuantalAnalysis.h"
#include "core/analysis/RobustStatistics.h"
#include "core/app/ConditionsText.h"
#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// A value in full (CSV), or to 3 significant digits for the page (`brief`).
std::string Number(const std::optional<double>& value, bool brief) {
    // A missing value and one that is not finite both give empty text, so the cell stays blank and
    // cannot be mistaken for a measured 0.
    if (!value || !std::isfinite(*value))
        return {};
    return brief ? FormatNumbers("%.3g", {*value}, '.') : FormatPlainReal(*value);
}

// Entries without an exercise share one block under the title "none".
std::string IdentityTitle(const std::string& identity) {
    return identity.empty() ? std::string("none") : IdentityCode(identity);
}

// The columns of the table, with each entry's text.
struct Column {
    std::string_view Title;
    // A plain function pointer, so the lambdas below cannot capture anything: a cell's text has to
    // come from the entry and `brief` alone.
    std::string (*Text)(const ClassEntry& e, bool brief);
};
// Headings and cells are both written by walking this table, so they stay aligned and a new column
// needs one row here. ClassHtml picks out "Identical" by its title, so that text must be changed
// in both places.
const Column kColumns[] = {
    {"File", [](const ClassEntry& e, [[maybe_unused]] bool brief) { return e.File; }},
    {"Name", [](const ClassEntry& e, [[maybe_unused]] bool brief) { return e.Name; }},
    {"Conditions", [](const ClassEntry& e, [[maybe_unused]] bool brief) { return e.Conditions; }},
    {"Records", [](const ClassEntry& e,
                   [[maybe_unused]] bool brief) { return FormatNumbers("%d", {e.Records}, '.'); }},
    {TableColumnTitle(TableColumn::Resting),
     [](const ClassEntry& e, [[maybe_unused]] bool brief) { return Number(e.Resting, brief); }},
    {TableColumnTitle(TableColumn::Epp),
     [](const ClassEntry& e, [[maybe_unused]] bool brief) { return Number(e.Epp, brief); }},
    {"m by failures",
     [](const ClassEntry& e, [[maybe_unused]] bool brief) { return Number(e.MFailures, brief); }},
    {"SE of m by failures",
     [](const ClassEntry& e, [[maybe_unused]] bool brief) { return Number(e.MFailuresSE, brief); }},
    {"m by CV",
     [](const ClassEntry& e, [[maybe_unused]] bool brief) { return Number(e.MCv, brief); }},
    {"SE of m by CV",
     [](const ClassEntry& e, [[maybe_unused]] bool brief) { return Number(e.MCvSE, brief); }},
    {"m direct",
     [](const ClassEntry& e, [[maybe_unused]] bool brief) { return Number(e.MDirect, brief); }},
    {"SE of m direct",
     [](const ClassEntry& e, [[maybe_unused]] bool brief) { return Number(e.MDirectSE, brief); }},
    {"Action potentials",
     [](const ClassEntry& e, [[maybe_unused]] bool brief) {
         return FormatNumbers("%d", {e.ActionPotentials}, '.');
     }},
    {"Identical", [](const ClassEntry& e, [[maybe_unused]] bool brief) { return e.Identical; }},
    {"Hidden (key)", [](const ClassEntry& e, [[maybe_unused]] bool brief) { return e.Hidden; }},
    {"Expected m (model)",
     [](const ClassEntry& e, [[maybe_unused]] bool brief) { return Number(e.ExpectedM, brief); }},
};

// The identities in the order of their first entry.
std::vector<std::string> Identities(const ClassResults& results) {
    // The linear search keeps the order of first appearance, which a sorted set would lose.
    std::vector<std::string> identities;
    for (const ClassEntry& e : results.Entries) {
        if (std::find(identities.begin(), identities.end(), e.Identity) == identities.end())
            identities.push_back(e.Identity);
    }
    return identities;
}

// The m a plot shows: the direct estimate, else the one by failures.
std::optional<double> PlottedM(const ClassEntry& e) {
    return e.MDirect ? e.MDirect : e.MFailures;
}

}  // namespace

std::vector<ClassEntry> ClassEntries(const std::string& file, const std::string& name,
                                     const MeasurementSession& session) {
    std::vector<ClassEntry> entries;
    const std::vector<MeasurementRow>& rows = session.rows();
    for (const SessionGroup& g : session.groups()) {
        ClassEntry e;
        e.File = file;
        e.Name = name;
        e.Bath = g.Group.Conditions;
        if (e.Bath) {
            e.Identity = e.Bath->ExerciseIdentity;
            // A concentration the exercise hides is not copied, so the plots do not give it away;
            // ApplyKeys supplies it when there is a key. The indices rely on the order of Ions():
            // 3 has to be the ion of CaOut and 1 that of KOut.
            if (!e.Bath->IonHidden(Ions()[3]))
                e.Ca = e.Bath->CaOut;
            if (!e.Bath->IonHidden(Ions()[1]))
                e.K = e.Bath->KOut;
        }
        e.Conditions = ConditionsText(g.Group.Conditions, '.');
        e.Records = static_cast<int>(g.Group.Members.size());
        std::vector<double> resting;
        for (size_t i : g.Group.Members) {
            // Members holds indices into the session's rows. An index past the end is skipped, and
            // so is a row without a resting potential, though both still count in Records.
            if (i < rows.size() && rows[i].Measurement.RestingPotential)
                resting.push_back(*rows[i].Measurement.RestingPotential);
        }
        if (!resting.empty())
            e.Resting = Median(resting);
        const QuantalAnalysis& q = g.Summary.Quantal;
        // With N at 0 there is no response to average, so Epp is left unset and its cell stays
        // blank.
        if (q.N > 0)
            e.Epp = q.Mean;
        e.MFailures = q.FailuresM, e.MFailuresSE = q.FailuresMSE;
        e.MCv = q.CvM, e.MCvSE = q.CvMSE;
        e.MDirect = q.DirectM, e.MDirectSE = q.DirectMSE;
        e.ActionPotentials = g.Summary.ActionPotentials;
        entries.push_back(std::move(e));
    }
    return entries;
}

void MarkIdentical(ClassResults& results, const std::vector<std::string>& files,
                   const std::vector<std::vector<std::string>>& records) {
    std::map<std::string, size_t> firstFile;  // fingerprint: the first file holding it
    std::vector<std::string> identicalTo(files.size());
    // `files` and `records` run in parallel, with records[f] holding the fingerprints of files[f];
    // the loop ends with the shorter of the two.
    for (size_t f = 0; f < files.size() && f < records.size(); ++f) {
        for (const std::string& r : records[f]) {
            // emplace does not replace an existing entry, so the map keeps naming the first
            // holder. If nothing was added, `at` points to that holder, and comparing it with f
            // ignores a fingerprint repeated within one file.
            auto [at, added] = firstFile.emplace(r, f);
            if (!added && at->second != f) {
                // Both files are marked, each with the first match found for it. If A, B and C
                // share a record, B and C are marked with A, and A with B.
                if (identicalTo[f].empty())
                    identicalTo[f] = files[at->second];
                if (identicalTo[at->second].empty())
                    identicalTo[at->second] = files[f];
            }
        }
    }
    for (ClassEntry& e : results.Entries) {
        // Entries are tied to files by name, so File has to be the same text that was passed in
        // `files`.
        for (size_t f = 0; f < files.size(); ++f) {
            if (files[f] == e.File && !identicalTo[f].empty())
                e.Identical = "identical to " + identicalTo[f];
        }
    }
}

void ApplyKeys(ClassResults& results, const std::vector<Exercise>& keys, const TModel& model) {
    for (ClassEntry& e : results.Entries) {
        // This estimate needs no key, only a bath without labels and nerve stimulation. If a key
        // matches further down, the value is worked out again with the key's concentrations.
        if (e.Bath && e.Bath->Labels.empty() && e.Bath->Stimulus == StimulusMode::Nerve) {
            const ExpectedRelease expected = ExpectedQuantalContent(*e.Bath, model);
            // Blocked conduction is a known result, an m of 0, whereas an undefined expectation
            // sets nothing.
            if (expected.Defined)
                e.ExpectedM = expected.ConductionBlocked ? 0.0 : expected.M;
        }
        // The empty identity has to be ruled out before the search, where it would match a key
        // whose own identity is empty.
        if (!e.Bath || e.Identity.empty())
            continue;
        const auto key = std::find_if(keys.begin(), keys.end(),
                                      [&](const Exercise& k) { return k.Identity == e.Identity; });
        if (key == keys.end())
            continue;
        // The key's doses go into a copy. The entry's own bath stays as it was recorded, so
        // applying keys again would not add them twice.
        RecordConditions bath = *e.Bath;
        std::string hidden;
        // Substances within a part are joined by commas and parts by semicolons, as in "A: x, y;
        // B: nothing (a control)".
        for (const ExercisePart& part : key->Parts) {
            std::string what;
            for (size_t d = 0; d < Drugs().size(); ++d) {
                if (part.DrugConc[d] != 0.0f)
                    what += (what.empty() ? "" : ", ") + std::string(Drugs()[d].DialogLabel) + " " +
                            MolarConcentrationText(part.DrugConc[d], '.');
            }
            // An ion counts as set when the optional holds a value, so a part that sets it to 0 mM
            // is still listed, whereas a drug at 0 is left out.
            for (size_t i = 0; i < Ions().size(); ++i) {
                if (part.IonOut[i])
                    what += (what.empty() ? "" : ", ") + std::string(Ions()[i].Name) + " " +
                            FormatNumbers("%.4g mM", {*part.IonOut[i]}, '.');
            }
            hidden += (hidden.empty() ? "" : "; ") + part.Label + ": " +
                      (what.empty() ? std::string("nothing (a control)") : what);
        }
        e.Hidden = hidden;
        // Drugs add to what the bath already holds, while an ion's concentration replaces the
        // bath's: a dose of 2 on top of 1 makes 3, but a key's 0.5 mM over 2 mM leaves 0.5 mM.
        // Both steps must come before the expected release is computed from this bath.
        for (size_t d = 0; d < Drugs().size(); ++d)
            bath.DrugConc[d] += key->DrugConc(d);
        for (size_t i = 0; i < Ions().size(); ++i) {
            // An ion the key does not set keeps the bath's concentration. OutField gives the
            // pointer to the member that belongs to the ion, so one loop serves them all.
            if (const std::optional<float> out = key->IonOut(i))
                bath.*RecordConditions::OutField(Ions()[i]) = *out;
        }
        // Set without asking whether the ion is hidden, since the key has now settled its value;
        // this is what brings such entries into the plots.
        e.Ca = bath.CaOut;
        e.K = bath.KOut;
        if (bath.Stimulus == StimulusMode::Nerve) {
            const ExpectedRelease expected = ExpectedQuantalContent(bath, model);
            if (expected.Defined)
                e.ExpectedM = expected.ConductionBlocked ? 0.0 : expected.M;
        }
    }
}

std::string ClassCsv(const ClassResults& results) {
    std::string out;
    for (const std::string& identity : Identities(results)) {
        // A blank line parts the blocks, and each block repeats the column titles so that it can
        // be read by itself.
        if (!out.empty())
            out += "\n";
        out += "Exercise," + IdentityTitle(identity) + "\n";
        for (size_t c = 0; c < std::size(kColumns); ++c)
            out += (c > 0 ? "," : "") + CsvCell(kColumns[c].Title);
        out += "\n";
        for (const ClassEntry& e : results.Entries) {
            if (e.Identity != identity)
                continue;
            // Passing false asks for numbers in full, while the page passes true for its rounded
            // ones.
            for (size_t c = 0; c < std::size(kColumns); ++c)
                out += (c > 0 ? "," : "") + CsvCell(kColumns[c].Text(e, false));
            out += "\n";
        }
    }
    if (!results.Bad.empty()) {
        out += (out.empty() ? "" : "\n") + std::string("Bad file,Reason\n");
        for (const ClassBadFile& bad : results.Bad)
            out += CsvCell(bad.File) + "," + CsvCell(bad.Reason) + "\n";
    }
    return out;
}

std::string ClassHtml(const ClassResults& results) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>The Talvane: the class's results</title>\n<style>\n"
        "body { font-family: sans-serif; margin: 1.5em; }\n"
        "table { border-collapse: collapse; margin-bottom: 1.5em; }\n"
        "th, td { border: 1px solid #999; padding: 0.2em 0.4em; font-size: 0.9em; }\n"
        "td.identical { background: #fdd; }\n</style>\n</head>\n<body>\n"
        "<h1>The class's results</h1>\n";
    std::vector<PlotPoint> mAgainstCa, restingAgainstK;
    for (const ClassEntry& e : results.Entries) {
        // An entry becomes a point only if both of its coordinates are known.
        if (e.Ca && PlottedM(e))
            mAgainstCa.push_back({*e.Ca, *PlottedM(e)});
        // The logarithm needs a concentration above 0; one of 10 is plotted at 1.
        if (e.K && e.Resting && *e.K > 0)
            restingAgainstK.push_back({std::log10(*e.K), *e.Resting});
    }
    out +=
        "<h2>The class's spread</h2>\n<p>One point per student file and group of conditions. "
        "Hidden concentrations are plotted only where a teacher's key was given.</p>\n";
    // The titles go in as plain text because ScatterSvg escapes them itself; escaping them here
    // too would show the entities on the page.
    out += ScatterSvg("m against Ca2+", ConditionLabel(ConditionQuantity::CaOut),
                      "m (direct, else by failures)", mAgainstCa);
    out += ScatterSvg("Resting potential against K+",
                      "log10 " + ConditionLabel(ConditionQuantity::KOut),
                      std::string(TableColumnTitle(TableColumn::Resting)), restingAgainstK);
    for (const std::string& identity : Identities(results)) {
        out += "<h2>Exercise " + HtmlText(IdentityTitle(identity)) + "</h2>\n<table>\n<tr>";
        for (const Column& c : kColumns)
            out += "<th>" + HtmlText(c.Title) + "</th>";
        out += "</tr>\n";
        for (const ClassEntry& e : results.Entries) {
            if (e.Identity != identity)
                continue;
            out += "<tr>";
            for (const Column& c : kColumns) {
                const bool flagged = c.Title == "Identical" && !e.Identical.empty();
                // Cells go through HtmlText because names and file names can contain characters
                // such as < or &, which would otherwise be read as markup.
                out += (flagged ? "<td class=\"identical\">" : "<td>") + HtmlText(c.Text(e, true)) +
                       "</td>";
            }
            out += "</tr>\n";
        }
        out += "</table>\n";
    }
    if (!results.Bad.empty()) {
        out += "<h2>Files not read</h2>\n<ul>\n";
        for (const ClassBadFile& bad : results.Bad)
            out += "<li>" + HtmlText(bad.File) + ": " + HtmlText(bad.Reason) + "</li>\n";
        out += "</ul>\n";
    }
    return out + "</body>\n</html>\n";
}

}  // namespace talvane
