#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/app/RecordConditions.h"
#include "core/model/Model.h"

namespace talvane {

// The default failure threshold: 3 x the mean of the records' pre-stimulus noise SDs (mV).
// 0 for no records.
double DefaultFailureThreshold(std::span<const double> noiseSDs);

// Quantal analysis of the end-plate potential amplitudes (mV) of a set of nerve-stimulated
// records. A record whose amplitude is below the threshold is a failure; a failure counts
// as an amplitude of 0 in the statistics (its measured "amplitude" is only the largest noise
// excursion), a response with its measured amplitude. Amplitudes that are not finite numbers
// are left out (IsFailure false, not counted in N); a threshold that is not a number is 0.
struct QuantalAnalysis {
    double Threshold = 0;         // mV
    std::vector<bool> IsFailure;  // one per amplitude, in the order given
    int N = 0;                    // records
    int Failures = 0;             // N0
    double Mean = 0;              // mV, over all N records, failures as 0
    double SD = 0;                // mV, (n - 1), over all N records; 0 for N < 2
    std::optional<double> CV;     // SD / Mean; empty for N < 2 or Mean <= 0
    // Estimates of the mean quantal content m. Empty where the method cannot be applied.
    std::optional<double> FailuresM;  // ln(N / N0); empty when N0 = 0 (or N = 0)
    std::optional<double> CvM;        // 1 / CV^2 over all N records; empty when CV is 0 or empty
    std::optional<double> DirectM;    // Mean / mean miniature amplitude, when one is given > 0
    std::optional<double> MiniatureAmplitude;  // mV, the one used for DirectM
};

QuantalAnalysis AnalyseQuantalContent(std::span<const double> amplitudes, double threshold,
                                      std::optional<double> miniatureAmplitude = std::nullopt);

// The mean miniature end-plate potential amplitude found in records taken without a stimulus
// (each given as values in mV): in each record, the largest deflection above the record's
// median; records whose largest deflection is below `threshold` (mV) hold no detectable
// event and are left out. Empty when no record holds one. Each record contributes its one
// largest event, so records should be short enough to rarely hold two.
struct MiniatureEstimate {
    std::optional<double> MeanAmplitude;  // mV
    int EventsFound = 0;                  // records that contributed
};
MiniatureEstimate FindMiniatureAmplitude(std::span<const std::vector<double>> records,
                                         double threshold);

// Histogram of amplitudes over [min, max] of the values in `bins` equal bins (the last bin
// includes its upper edge). Bins below 1 count as 1; a set of equal values gets a bin of
// width 1 mV centred on them. No values: no bins.
struct Histogram {
    std::vector<double> Edges;  // Counts.size() + 1 edges, ascending
    std::vector<int> Counts;
};
Histogram AmplitudeHistogram(std::span<const double> values, int bins);

// The quantal content the model expects for a nerve stimulus under given conditions: the
// release probability of a site p = R^3 / (R^3 + 1) with R = (1 + 2 oDAP) Ca / max(Mg, 0.1)
// and oDAP = DAP / (DAP + DAPKd); the number of sites NSites = 75 (DAP / (20 DAP + DAPKd) + 1),
// 0 when conduction in the motor nerve is blocked (Na+ out below 20 mM, K+ out above 30 mM,
// tetrodotoxin above 1.5 TTXKd or mu-conotoxin above 100 CTXKd); m = p x NSites. The
// half-effect concentrations come from `model` (the preparation's DAPKd, TTXKd, CTXKd).
struct ExpectedRelease {
    double P = 0;
    double NSites = 0;
    double M = 0;
    bool ConductionBlocked = false;
    // False when the conditions leave p undefined (the model would refuse the sweep); P,
    // NSites and M are then 0.
    bool Defined = true;
};
ExpectedRelease ExpectedQuantalContent(const RecordConditions& conditions, const TModel& model);

}  // namespace talvane
