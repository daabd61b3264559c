#pragma once

#include <optional>
#include <vector>

namespace talvane {

// A small dense symmetric system, row-major: n x n.
struct SymmetricMatrix {
    int N = 0;
    std::vector<double> Values;

    explicit SymmetricMatrix(int n = 0) : N(n), Values(static_cast<size_t>(n) * n, 0.0) {}
    double& at(int row, int column) { return Values[static_cast<size_t>(row) * N + column]; }
    double at(int row, int column) const { return Values[static_cast<size_t>(row) * N + column]; }
};

// Solves A x = b by Gaussian elimination with partial pivoting. Empty when A is singular
// (a pivot below 1e-12 of the largest diagonal element) or a value is not finite.
std::optional<std::vector<double>> SolveLinear(const SymmetricMatrix& a, std::vector<double> b);

// The inverse of A (the covariance of a least-squares fit is sigma^2 times the inverse of its
// normal matrix). Empty when A is singular.
std::optional<SymmetricMatrix> Invert(const SymmetricMatrix& a);

}  // namespace talvane
