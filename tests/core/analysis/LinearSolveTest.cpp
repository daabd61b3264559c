/*
 * Checks SolveLinear and Invert on small symmetric matrices, against answers known by hand or by
 * multiplying back. Both return an optional, and the tests require it to be empty when the matrix
 * is singular or has no rows; for SolveLinear also when an element is not finite or the right-hand
 * side has the wrong length.
 */
#include "core/analysis/LinearSolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace talvane {
namespace {

// Takes all n * n elements, both triangles included; the vector replaces the storage whole, so its
// length must match n.
SymmetricMatrix Matrix(int n, std::vector<double> values) {
    SymmetricMatrix m(n);
    m.Values = std::move(values);
    return m;
}

// NaN compares unequal to 0, so a check for a zero pivot alone would not stop it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Systems whose solutions were worked out by hand; empty where there is none.
TEST(LinearSolve, SolvesSmallSystemsWithKnownAnswers) {
    // The normal matrix holds the sums of powers of x = 1, 2, 3 for a quadratic fit. With y = 1.5,
    // 2, 2.5 the right-hand side is 6, 13, 32, which gives back 1 + 0.5x and no square term.
    const struct {
        const char* Name;
        SymmetricMatrix A;
        std::vector<double> B;
        std::vector<double> X;  // empty: no solution expected
    } cases[] = {
        {"one unknown", Matrix(1, {4}), {2}, {0.5}},
        {"2 x 2", Matrix(2, {4, 2, 2, 3}), {8, 8}, {1, 2}},
        // The first column's largest element is in row 2: the rows are exchanged.
        {"3 x 3, pivoting", Matrix(3, {1, 2, 0, 2, 1, 3, 0, 3, 1}), {-1, 7, -1}, {1, -1, 2}},
        {"a normal matrix", Matrix(3, {3, 6, 14, 6, 14, 36, 14, 36, 98}), {6, 13, 32}, {1, 0.5, 0}},
        {"singular", Matrix(2, {1, 2, 2, 4}), {1, 2}, {}},
        {"all zero", Matrix(2, {0, 0, 0, 0}), {1, 1}, {}},
        {"not finite", Matrix(2, {1, kNaN, kNaN, 1}), {1, 1}, {}},
        {"b of another size", Matrix(2, {1, 0, 0, 1}), {1, 1, 1}, {}},
        {"no unknowns", Matrix(0, {}), {}, {}},
    };
    for (const auto& c : cases) {
        const std::optional<std::vector<double>> x = SolveLinear(c.A, c.B);
        if (c.X.empty()) {
            EXPECT_FALSE(x) << c.Name;
            continue;
        }
        ASSERT_TRUE(x) << c.Name;
        ASSERT_EQ(x->size(), c.X.size()) << c.Name;
        for (size_t i = 0; i < c.X.size(); ++i)
            EXPECT_NEAR((*x)[i], c.X[i], 1e-10) << c.Name << ", x" << i;
    }
}

TEST(LinearSolve, InverseTimesTheMatrixIsTheIdentity) {
    // diag(2, 4) has the inverse diag(0.5, 0.25), exactly.
    const std::optional<SymmetricMatrix> diagonal = Invert(Matrix(2, {2, 0, 0, 4}));
    ASSERT_TRUE(diagonal);
    // Exact comparison works because these reciprocals are powers of two.
    EXPECT_EQ(diagonal->Values, (std::vector<double>{0.5, 0, 0, 0.25}));

    // [[2, 1], [1, 2]] has the inverse [[2, -1], [-1, 2]] / 3.
    const std::optional<SymmetricMatrix> two = Invert(Matrix(2, {2, 1, 1, 2}));
    ASSERT_TRUE(two);
    const double expected[] = {2.0 / 3, -1.0 / 3, -1.0 / 3, 2.0 / 3};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(two->Values[i], expected[i], 1e-15) << i;

    // The determinant is -12, so an inverse exists, though the largest element of the first column
    // is again in row 2.
    const SymmetricMatrix a = Matrix(3, {1, 2, 0, 2, 1, 3, 0, 3, 1});
    const std::optional<SymmetricMatrix> inverse = Invert(a);
    ASSERT_TRUE(inverse);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += a.at(r, k) * inverse->at(k, c);
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12) << r << "," << c;
        }
    }

    EXPECT_FALSE(Invert(Matrix(2, {1, 2, 2, 4})));
    EXPECT_FALSE(Invert(Matrix(0, {})));
}

}  // namespace
}  // namespace talvane
