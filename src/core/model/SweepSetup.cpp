#include <algorithm>
#include <cmath>
#include <string>

#include "core/model/SweepComputation.h"
#include "core/model/SweepLength.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// Terms of the set-up that are not model fields but decide whether the release can be drawn.
struct ReleaseTerms {
    double oNEO = 0;    // neostigmine occupancy
    double oDAP = 0;    // 3,4-diaminopyridine occupancy
    double p = 0;       // release probability of one site
    double nSites = 0;  // release sites, after the conduction block
};

bool IsPositiveNumber(double x) {
    return std::isfinite(x) && x > 0.0;
}

// Why the set-up cannot go on to the random draws, or an empty text when it can. Values are
// written as the concentration field writes them ("%.3g": "-2E-007", "NAN").
std::string SetupFaultCause(const TModel& m, const ReleaseTerms& r, char decimalSeparator) {
    const auto Describe = [decimalSeparator](const char* what, double value, const char* units,
                                             const char* effect) {
        return std::string(what) + " of " + FormatNumbers("%.3g", {value}, decimalSeparator) + " " +
               units + " leaves " + effect;
    };
    struct Concentration {
        const char* what;
        float TModel::*field;
        const char* effect;
    };
    static constexpr Concentration kUnderLogarithm[] = {
        {"an external Na+ concentration", &TModel::NaOut, "the Na+ reversal potential undefined"},
        {"an internal Na+ concentration", &TModel::NaIn, "the Na+ reversal potential undefined"},
        {"an external K+ concentration", &TModel::KOut, "the K+ reversal potential undefined"},
        {"an internal K+ concentration", &TModel::KIn, "the K+ reversal potential undefined"},
        {"an external Cl- concentration", &TModel::ClOut, "the Cl- reversal potential undefined"},
    };
    for (const Concentration& c : kUnderLogarithm) {
        if (!IsPositiveNumber(m.*c.field)) {
            return Describe(c.what, m.*c.field, "mM", c.effect);
        }
    }
    if (!std::isfinite(m.ENa) || !std::isfinite(m.EK) || !IsPositiveNumber(m.ClIn) ||
        !std::isfinite(m.ECl)) {
        return Describe("an RT/F", m.RTF, "V", "the reversal potentials undefined");
    }

    if (!std::isfinite(m.QuantalG) || !std::isfinite(m.QuantalGSD) || !std::isfinite(m.GSuxMax) ||
        !std::isfinite(m.TauDecay) || m.TauDecay == 0.0f) {
        if (!std::isfinite(r.oNEO) || !std::isfinite(m.TauDecay) || m.TauDecay == 0.0f) {
            return Describe("a neostigmine concentration", m.NEOConc, "M",
                            "the end-plate current undefined");
        }
        return Describe("a tubocurarine concentration", m.TubConc, "M",
                        "the end-plate current undefined");
    }

    if (!(r.p >= 0.0 && r.p <= 1.0)) {
        const char* effect = "the transmitter release probability undefined";
        if (!std::isfinite(r.oDAP) || 2.0 * r.oDAP + 1.0 < 0.0) {
            return Describe("a 3,4-diaminopyridine concentration", m.DAPConc, "M", effect);
        }
        if (!(std::isfinite(m.CaOut) && m.CaOut >= 0.0f)) {
            return Describe("an external Ca2+ concentration", m.CaOut, "mM", effect);
        }
        return Describe("an external Mg2+ concentration", m.MgOut, "mM", effect);
    }

    if (!(r.nSites >= 0.0 && r.nSites <= kMaxBinomialTrials)) {
        return Describe("a 3,4-diaminopyridine concentration", m.DAPConc, "M",
                        "the number of release sites undefined");
    }
    return {};
}

}  // namespace

TransmitterRelease ReleaseFromBath(const TModel& model) {
    TransmitterRelease release;
    const double dap = model.DAPConc;
    release.oDAP = dap / (dap + model.DAPKd);
    const double r =
        (2.0 * release.oDAP + 1.0) * model.CaOut / std::max(static_cast<double>(model.MgOut), 0.1);
    const double r3 = r * r * r;
    release.p = r3 / (r3 + 1.0);
    release.nSites = 75.0 * (dap / (20.0 * dap + model.DAPKd) + 1.0);

    // Conduction block of the motor nerve: no release at all.
    release.ConductionBlocked = model.NaOut < 20.0f || model.KOut > 30.0f ||
                                1.5 * model.TTXKd < static_cast<double>(model.TTXConc) ||
                                100.0 * model.CTXKd < static_cast<double>(model.CTXConc);
    if (release.ConductionBlocked)
        release.nSites = 0.0;
    return release;
}

int SweepSetup(TModel& model, RandomDeviates& random, SweepInputs& inputs, std::string& fault,
               char decimalSeparator) {
    fault.clear();

    model.SweepTime = 0.0f;
    model.dt = kTimeStep;
    const double dt = model.dt;

    const int numSamples = QuantiseSweepLength(inputs.displayDuration(), dt);
    inputs.setDisplayDuration(static_cast<float>(numSamples * dt));

    model.NoiseCurrent = 5e-10f;

    // Membrane constants; internal chloride is put in equilibrium at EK every sweep.
    const double area = model.MembraneArea;
    const double rtf = model.RTF;
    model.GNaMax = static_cast<float>(0.12 * area);
    model.ENa = static_cast<float>(std::log(static_cast<double>(model.NaOut) / model.NaIn) * rtf);
    model.EK = static_cast<float>(std::log(static_cast<double>(model.KOut) / model.KIn) * rtf);
    model.GKMax = static_cast<float>(0.036 * area);
    model.GCl = static_cast<float>(0.005 * area);
    model.ClIn = static_cast<float>(model.ClOut / std::exp(-static_cast<double>(model.EK) / rtf));
    model.ECl = static_cast<float>(std::log(static_cast<double>(model.ClOut) / model.ClIn) * -rtf);

    model.GEPC = 0.0f;
    model.IEPC = 0.0f;

    // End-plate: tubocurarine competes with transmitter; neostigmine slows its breakdown.
    ReleaseTerms release;
    const double neo = model.NEOConc;
    release.oNEO = neo / (neo + model.NEOKd);
    const double kTub = (4.0 * release.oNEO + 1.0) * model.TubKd;
    const double tubRatio = model.TubConc / kTub;
    model.QuantalG =
        static_cast<float>((0.2 * release.oNEO + 1.0) * 1.5e-8 / (tubRatio * tubRatio + 1.0));
    model.QuantalGSD = static_cast<float>(0.05 * model.QuantalG);
    model.GSuxMax = static_cast<float>(50.0 * model.QuantalG);
    model.ESux = 0.0f;
    model.TauRise = 1e-4f;
    model.TauDecay = static_cast<float>(1.0 / (1000.0 / (3.0 * release.oNEO + 1.0)));

    // Transmitter release: probability per site and number of sites.
    const TransmitterRelease bath = ReleaseFromBath(model);
    release.oDAP = bath.oDAP;
    release.p = bath.p;
    release.nSites = bath.nSites;

    const std::string cause = SetupFaultCause(model, release, decimalSeparator);
    if (!cause.empty()) {
        fault = "The sweep was stopped: " + cause + ".";
        return 0;
    }

    // The random draws, in this order: quanta, evoked amplitude, miniature events.
    model.NumQuanta =
        random.BinomialDeviate(static_cast<float>(release.p), static_cast<float>(release.nSites));

    const double quanta = model.NumQuanta;
    const double g = random.GaussianDeviate() * static_cast<double>(model.QuantalGSD);
    model.GEPCPeak =
        static_cast<float>(std::sqrt(std::max(quanta, 1.0)) * g + quanta * model.QuantalG);

    // Mean count of miniature events rises with EK, between 0 and 50.
    const int lambda = static_cast<int>(
        std::trunc(50.0 / (std::exp(-(static_cast<double>(model.EK) + 0.05) / 0.01) + 1.0)));
    const int events = static_cast<int>(std::trunc((random.RandomUniform() * 0.4 + 0.8) * lambda));
    model.MiniHigh = std::min(std::max(events, 1) - 1, kMaxMiniEvents - 1);
    for (int i = 0; i <= model.MiniHigh; ++i) {
        model.MiniTime[i] = static_cast<float>(random.RandomUniform() * dt * numSamples);
        model.MiniG[i] = static_cast<float>(
            random.GaussianDeviate() * static_cast<double>(model.QuantalGSD) + model.QuantalG);
    }

    model.StimDelay = static_cast<float>(numSamples * dt * 0.1);
    model.StimCurrent = static_cast<float>(static_cast<double>(inputs.stimulusAmplitude()) * 1e-9);
    model.StimDuration = static_cast<float>(static_cast<double>(inputs.stimulusDuration()) * 0.001);

    return numSamples;
}

}  // namespace talvane
