// The page's files: Save and the copy kept in the browser's storage, Load, recovery and Open
// Exercise. The bytes pass through the in-memory folder only while the core reads or writes them.
#include "web/WebSession.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "core/app/ConditionsFile.h"
#include "core/app/ExerciseFile.h"
#include "core/app/ExperimentFile.h"
#include "core/app/WorkFileRecovery.h"

namespace talvane::web {

namespace {

using emscripten::val;

// The name part of what the browser calls the file (never a path of the in-memory folder).
std::string FileNameOf(const std::string& name) {
    // Only the last part is kept: "a/b.qel" becomes "b.qel".
    std::string base = std::filesystem::path(name).filename().string();
    // "a/" leaves an empty name, and "." and ".." would name a folder, so these get a fixed file
    // name instead.
    if (base.empty() || base == "." || base == "..")
        base = "experiment.qel";
    return base;
}

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no value, while an empty file gives an empty vector;
    // saveWith() turns only the first into null.
    if (!in)
        return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

val BytesOf(const std::vector<uint8_t>& bytes) {
    val array = val::global("Uint8Array").new_(bytes.size());
    // The memory view is a window on the vector's own memory, not a copy. `set` copies the bytes
    // into the JavaScript array, which can then outlive the vector.
    array.call<void>("set", val(emscripten::typed_memory_view(bytes.size(), bytes.data())));
    return array;
}

bool WriteBytes(const std::string& path, const val& bytes) {
    const std::vector<uint8_t> data = emscripten::convertJSArrayToNumberVector<uint8_t>(bytes);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

}  // namespace

bool WebSession::unsaved() const {
    return m_experiment.FileHeader.Unsaved;
}

val WebSession::save(const std::string& name) {
    return saveWith(name, SaveExperimentAs);
}

val WebSession::keepCopy(const std::string& name) {
    return saveWith(name, SaveExperimentCopy);
}

// The one path for both kinds of saving; only `write` decides how the experiment counts
// afterwards.
val WebSession::saveWith(const std::string& name, bool (*write)(Experiment&, const std::string&)) {
    const std::string path = FileNameOf(name);
    const std::string conditions = ConditionsPathFor(path);
    // Files left under these names go first, so that a conditions file found after writing can
    // only come from this call.
    std::filesystem::remove(path);
    std::filesystem::remove(conditions);
    if (!write(m_experiment, path))
        return val::null();
    val result = val::object();
    const std::optional<std::vector<uint8_t>> qel = ReadAll(path);
    const std::optional<std::vector<uint8_t>> json = ReadAll(conditions);
    result.set("qel", qel ? BytesOf(*qel) : val::null());
    result.set("conditions", json ? BytesOf(*json) : val::null());
    result.set("conditionsName", conditions);
    // The bytes are in JavaScript arrays by now, so the files are no longer needed.
    std::filesystem::remove(path);
    std::filesystem::remove(conditions);
    return result;
}

bool WebSession::load(const std::string& name, val qel, val conditions) {
    const std::string path = FileNameOf(name);
    const std::string conditionsPath = ConditionsPathFor(path);
    // Without this, records that come with no conditions could be paired with an older file of the
    // same name.
    std::filesystem::remove(conditionsPath);
    WriteBytes(path, qel);
    if (!conditions.isNull() && !conditions.isUndefined())
        WriteBytes(conditionsPath, conditions);
    const bool loaded = LoadExperimentFile(m_experiment, m_controller, path);
    std::filesystem::remove(path);
    std::filesystem::remove(conditionsPath);
    // A line picked for dragging belonged to the records just replaced, so the drag is let go;
    // after a failed load it stays.
    if (loaded)
        m_view.CursorDrag.Mode = CursorDragMode::Nothing;
    m_controller.RequestFullRedraw();
    return loaded;
}

std::string WebSession::recoverQuestion(const std::string& name, int records, double changedAt) {
    LeftWorkFile left;
    left.Path = FileNameOf(name);
    left.Records = records;
    // The page's time is a double; the cast drops the fraction, so 12.9 becomes 12.
    left.ChangedAt = static_cast<int64_t>(changedAt);
    return RecoverQuestion(left);
}

bool WebSession::recover(const std::string& name, val qel, val conditions) {
    if (!load(name, std::move(qel), std::move(conditions)))
        return false;
    // Follows the load, so a failed one never marks the experiment as recovered.
    m_experiment.MarkRecovered();
    return true;
}

bool WebSession::openExercise(const std::string& name, val bytes) {
    // Sweeps stop before the file is even read, so they stay stopped when it proves unusable or
    // the student keeps the records.
    m_controller.StopSweeps();
    const std::string path = FileNameOf(name);
    WriteBytes(path, bytes);
    const ExerciseReadResult read = LoadExerciseFile(path);
    std::filesystem::remove(path);
    bool started = false;
    // The file is judged before the question about unsaved records, so the student is not asked to
    // give them up for an exercise that cannot start.
    if (!read.Value) {
        Warn(read.Problem);
    } else if (m_experiment.ConfirmDiscardUnsaved()) {
        m_controller.StartExercise(*read.Value);
        started = true;
    }
    m_controller.RequestFullRedraw();
    return started;
}

}  // namespace talvane::web
