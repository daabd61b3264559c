#pragma once

#include <string>

namespace talvane {

// How far the sweeps of one click of "Do Sweep" have come, for the window's status bar and for
// the button that stops a series.
struct SweepProgress {
    enum class Stage {
        Running,    // Sweep is under way
        Completed,  // every sweep asked for was stored
        Stopped,    // the user stopped the sweeps, or a new experiment ended them
        Failed,     // a sweep could not be computed or stored (a message said why)
    };
    Stage Now = Stage::Running;
    int Sweep = 0;     // Running: the sweep under way, from 1; once ended: the sweeps stored
    int Sweeps = 0;    // sweeps asked for by the click
    int Percent = -1;  // Running: how much of the sweep is computed, shown for long sweeps; -1

    // A series of sweeps is under way: "Do Sweep" stops it.
    bool SeriesRunning() const { return Now == Stage::Running && Sweeps > 1; }
    friend bool operator==(const SweepProgress&, const SweepProgress&) = default;
};

// The status bar's text, "" for nothing to say: "Sweep 3 of 10", with ": 45 %" while a long
// sweep runs ("Sweep: 45 %" for a single sweep); "10 sweeps stored" after a complete series;
// "Stopped: 4 of 10 sweeps stored" and "Series ended: 2 of 3 sweeps stored" after a shortfall.
std::string SweepStatusText(const SweepProgress& progress, char decimalSeparator);

}  // namespace talvane
