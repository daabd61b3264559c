#pragma once

#include <optional>
#include <span>
#include <vector>

namespace talvane {

// A response measured at a drug concentration (M; 0 for a control).
struct DosePoint {
    double Concentration = 0;
    double Response = 0;
};

// The Hill equation y = Top / (1 + (c / EC50)^Hill) fitted by least squares (Levenberg-
// Marquardt in Top, log10 EC50 and Hill). A positive Hill coefficient describes a response
// that a drug reduces (an IC50, as tubocurarine on the end-plate potential), a negative one a
// response that it raises from 0. Standard errors from the covariance of the fit, scaled by
// the residual variance.
struct HillFit {
    double Top = 0;
    double Ec50 = 0;  // M
    double Hill = 0;
    double TopSE = 0;
    double Log10Ec50SE = 0;  // EC50 x 10^(+-SE) is the range of one standard error
    double HillSE = 0;
    double ResidualSD = 0;  // in the response's units
    int Points = 0;
};

// Empty when the points cannot decide the three parameters: fewer than four points, fewer
// than three distinct concentrations above 0, responses that are not finite, or a fit that
// does not converge.
std::optional<HillFit> FitHill(std::span<const DosePoint> points);

// The fitted curve at concentration c (M).
double HillValue(const HillFit& fit, double c);

// The membrane potential (mV) the Goldman-Hodgkin-Katz equation gives for K+ and Na+ alone:
// 1000 RTF ln((Ko + r Nao) / (Ki + r Nai)), r = PNa / PK; concentrations in mM, RTF in V.
// Empty when the argument of the logarithm is not above 0.
std::optional<double> GhkPotential(double rtf, double kOut, double kIn, double naOut, double naIn,
                                   double pNaOverPK);

}  // namespace talvane
