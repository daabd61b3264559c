#include "core/controls/RangeValue.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "core/numbers/NumberFormat.h"
#include "core/numbers/NumberParse.h"

namespace talvane {
namespace {

// Numbers read from the text; only the first two are used.
constexpr int kMaxNumbers = 11;

// The low limit first, so that a NaN, which compares false, takes the low limit.
double ClampInto(double x, float loLimit, float hiLimit) {
    if (!(x >= loLimit)) {
        x = loLimit;
    }
    if (x > hiLimit) {
        x = hiLimit;
    }
    return x;
}

}  // namespace

void RangeValue::ReadText(std::string_view text) {
    float lo = m_loLimit;
    float hi = m_hiLimit;
    double numbers[kMaxNumbers];
    const int found = ExtractUnsignedNumbers(text, m_separator, numbers, kMaxNumbers);
    // A number beyond the single range cannot be held and counts as no number.
    float usable[2];
    int count = 0;
    for (int i = 0; i < found && count < 2; ++i) {
        if (numbers[i] <= FLT_MAX) {
            usable[count++] = static_cast<float>(numbers[i]);
        }
    }
    if (count == 1) {
        lo = hi = usable[0];
    } else if (count == 2) {
        lo = usable[0];
        hi = usable[1];
    }
    if (lo > hi) {
        std::swap(lo, hi);
    }
    double loBase = lo;
    double hiBase = hi;
    if (m_scale != 0) {
        loBase /= double(m_scale);
        hiBase /= double(m_scale);
    }
    // Clamping in double keeps a quotient beyond the single range from being narrowed; the
    // clamped value lies between two singles and narrows exactly as the unclamped one would.
    m_lo = static_cast<float>(ClampInto(loBase, m_loLimit, m_hiLimit));
    m_hi = static_cast<float>(ClampInto(hiBase, m_loLimit, m_hiLimit));
}

std::string RangeValue::UpdateText() const {
    return " " +
           FormatNumbers(m_format, {double(m_lo) * double(m_scale), double(m_hi) * double(m_scale)},
                         m_separator) +
           " " + m_units;
}

float RangeValue::ClampToLimits(float x) const {
    return static_cast<float>(ClampInto(x, m_loLimit, m_hiLimit));
}

}  // namespace talvane
