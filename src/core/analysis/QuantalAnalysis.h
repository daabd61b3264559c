#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/app/RecordConditions.h"
#include "core/model/Model.h"

namespace talvane {

// How the amplitudes are taken.
struct QuantalOptions {
    // Non-linear summation: each amplitude v (mV) becomes v / (1 - v / E), E the driving force
    // (mV, the end-plate reversal potential minus the resting potential, above 0).
    bool NonLinearCorrection = false;
    double DrivingForce = 0;
};

// v / (1 - v / E): the amplitude a potential of v mV would have if end-plate currents added
// linearly (Martin's correction). v itself when E is not above 0 or v is not below E.
double NonLinearCorrected(double v, double drivingForce);

// The evoked amplitudes of the analysed records and the miniatures found beside them (mV).
struct QuantalInput {
    std::vector<double> Amplitudes;  // one per analysed record
    std::vector<bool> Released;      // one per amplitude: the classifier's decision
    std::vector<double> Miniatures;
};

// Failures below this count give no estimate of the noise variance of an amplitude, and only a
// rough m by failures.
inline constexpr int kMinNoiseFailures = 5;
// The miniatures that measure the quantum lie within this fraction of their median.
inline constexpr double kQuantumWindow = 0.5;
// Resamplings of the bootstrap of the CV method's standard error.
inline constexpr int kBootstrapResamplings = 400;

// The three estimates of the mean quantal content m, each with its standard error. Statistics
// run over all N records, a failure with its measured amplitude (noise about 0). Empty where
// a method cannot be applied.
struct QuantalAnalysis {
    int N = 0;                 // records analysed
    int Failures = 0;          // N0
    double Mean = 0;           // mV, of the (corrected) amplitudes
    double SD = 0;             // mV, (n - 1); 0 for N < 2
    std::optional<double> CV;  // SD / Mean
    // ln(N / N0): Poisson, from the chance of no release; empty without failures. Its standard
    // error from the binomial count of failures: sqrt((N - N0) / (N N0)).
    std::optional<double> FailuresM;
    std::optional<double> FailuresMSE;
    // Variance of an amplitude measured where nothing was released: the failures' amplitudes
    // (at least kMinNoiseFailures), mV^2.
    std::optional<double> NoiseVariance;
    // Miniatures: mean, SD and their quantal-size CV with the noise variance taken off, of the
    // miniatures within kQuantumWindow of their median.
    int Miniatures = 0;
    int MiniaturesLeftOut = 0;                 // beyond that window
    std::optional<double> MiniatureAmplitude;  // mV
    std::optional<double> MiniatureSD;         // mV
    std::optional<double> MiniatureSE;         // mV, of MiniatureAmplitude
    std::optional<double> QuantalCV;
    // CV method, Poisson: m = (1 + CVq^2) Mean^2 / (Var - noise variance), each correction
    // applied where it was measured; CvMUncorrected is 1 / CV^2.
    // CvMSE: the spread of CvM over resamplings of the records (a bootstrap with a fixed seed,
    // so the same records give the same figure).
    std::optional<double> CvM;
    std::optional<double> CvMSE;
    std::optional<double> CvMUncorrected;
    // Direct method: Mean / mean miniature amplitude; its standard error from the standard
    // errors of both means.
    std::optional<double> DirectM;
    std::optional<double> DirectMSE;
    // Binomial release, from the CV method's excess over the direct one (for binomial release
    // 1 / CV^2 = n p / (1 - p) while the mean is n p): p = 1 - DirectM / CvM, n = DirectM / p.
    // Only where CvM exceeds DirectM by more than twice their combined standard error.
    std::optional<double> BinomialP;
    std::optional<double> BinomialN;
    bool NonLinearCorrected = false;  // the amplitudes were corrected for non-linear summation
};

QuantalAnalysis AnalyseQuantalContent(const QuantalInput& input,
                                      const QuantalOptions& options = {});

// Histogram of amplitudes over [min, max] of the values in `bins` equal bins (the last bin
// includes its upper edge). Bins below 1 count as 1; a set of equal values gets a bin of
// width 1 mV centred on them. No values: no bins.
struct Histogram {
    std::vector<double> Edges;  // Counts.size() + 1 edges, ascending
    std::vector<int> Counts;
};
Histogram AmplitudeHistogram(std::span<const double> values, int bins);

// The counts a Poisson release with mean m predicts in each bin of `histogram` for `n`
// records: k quanta with chance exp(-m) m^k / k!, their amplitude normal about k x quantum
// with variance noiseSD^2 + k x quantumSD^2 (mV). Empty when the values cannot describe a
// distribution (m below 0, quantum not above 0, n below 1).
std::vector<double> PoissonPrediction(const Histogram& histogram, int n, double m, double quantum,
                                      double quantumSD, double noiseSD);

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
