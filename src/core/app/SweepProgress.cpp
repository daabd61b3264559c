#include "core/app/SweepProgress.h"

#include "core/numbers/NumberFormat.h"

namespace talvane {

std::string SweepStatusText(const SweepProgress& progress, char decimalSeparator) {
    const bool series = progress.Sweeps > 1;
    const auto format = [decimalSeparator](std::string_view text,
                                           std::initializer_list<FormatArg> numbers) {
        return FormatNumbers(text, numbers, decimalSeparator);
    };
    switch (progress.Now) {
        case SweepProgress::Stage::Running: {
            std::string text =
                series ? format("Sweep %d of %d", {progress.Sweep, progress.Sweeps}) : "";
            if (progress.Percent >= 0)
                text += format(series ? ": %d %%" : "Sweep: %d %%", {progress.Percent});
            return text;
        }
        case SweepProgress::Stage::Completed:
            return series ? format("%d sweeps stored", {progress.Sweep}) : "";
        case SweepProgress::Stage::Stopped:
            // A single sweep ends early only when something else took the display (a scroll,
            // a resize, a drag) or a new experiment began: never without a word.
            return series ? format("Stopped: %d of %d sweeps stored",
                                   {progress.Sweep, progress.Sweeps})
                          : "Sweep abandoned before it ended: no record stored";
        case SweepProgress::Stage::Failed:
            return series ? format("Series ended: %d of %d sweeps stored",
                                   {progress.Sweep, progress.Sweeps})
                          : "";
    }
    return "";
}

}  // namespace talvane
