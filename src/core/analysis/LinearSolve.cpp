/*
 * Solves dense linear systems by Gaussian elimination with row exchanges. SolveLinear passes a
 * single right-hand side and Invert passes the identity matrix as N of them, so the shared
 * elimination leaves the solution or the inverse in the place of the right-hand sides. The matrix
 * is copied on the way in, so the caller's stays unchanged. When elimination fails, the
 * half-reduced values are dropped and the caller gets an empty optional.
 */
#include "core/analysis/LinearSolve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace talvane {

namespace {

// Solves A X = B in place for `columns` right-hand sides held row-major in `b` (n x columns).
bool Eliminate(std::vector<double> a, int n, std::vector<double>& b, int columns) {
    // The largest diagonal magnitude makes the pivot test relative to the matrix's own size: with
    // a scale of 100, a pivot must exceed 1e-10.
    double scale = 0.0;
    for (int i = 0; i < n; ++i)
        scale = std::max(scale, std::fabs(a[static_cast<size_t>(i) * n + i]));
    if (!(scale > 0.0) || !std::isfinite(scale))
        return false;
    auto A = [&](int r, int c) -> double& { return a[static_cast<size_t>(r) * n + c]; };
    auto B = [&](int r, int c) -> double& { return b[static_cast<size_t>(r) * columns + c]; };
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int r = k + 1; r < n; ++r) {
            if (std::fabs(A(r, k)) > std::fabs(A(pivot, k)))
                pivot = r;
        }
        // Written as a negated "greater than" so that a NaN pivot fails as well.
        if (!(std::fabs(A(pivot, k)) > 1e-12 * scale))
            return false;
        if (pivot != k) {
            for (int c = 0; c < n; ++c)
                std::swap(A(k, c), A(pivot, c));
            for (int c = 0; c < columns; ++c)
                std::swap(B(k, c), B(pivot, c));
        }
        for (int r = k + 1; r < n; ++r) {
            const double f = A(r, k) / A(k, k);
            if (f == 0.0)
                continue;
            for (int c = k; c < n; ++c)
                A(r, c) -= f * A(k, c);
            for (int c = 0; c < columns; ++c)
                B(r, c) -= f * B(k, c);
        }
    }
    // Back substitution runs from the last row up, because row k needs the solved values of the
    // rows below it, which already stand in B.
    for (int k = n - 1; k >= 0; --k) {
        for (int c = 0; c < columns; ++c) {
            double sum = B(k, c);
            for (int j = k + 1; j < n; ++j)
                sum -= A(k, j) * B(j, c);
            B(k, c) = sum / A(k, k);
        }
    }
    return std::all_of(b.begin(), b.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

std::optional<std::vector<double>> SolveLinear(const SymmetricMatrix& a, std::vector<double> b) {
    if (a.N <= 0 || static_cast<int>(b.size()) != a.N)
        return std::nullopt;
    if (!Eliminate(a.Values, a.N, b, 1))
        return std::nullopt;
    return b;
}

std::optional<SymmetricMatrix> Invert(const SymmetricMatrix& a) {
    if (a.N <= 0)
        return std::nullopt;
    SymmetricMatrix inverse(a.N);
    for (int i = 0; i < a.N; ++i)
        inverse.at(i, i) = 1.0;
    if (!Eliminate(a.Values, a.N, inverse.Values, a.N))
        return std::nullopt;
    return inverse;
}

}  // namespace talvane
