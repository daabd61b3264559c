/*
 * Turns the text of a range field into two ends: usable numbers are picked out, put in order, then
 * scaled and clamped.
 */
#include "core/controls/RangeValue.h"

#include <optional>
#include <utility>

#include "core/numbers/NumberParse.h"

namespace talvane {
namespace {

// Numbers read from the text; only the first two are used.
constexpr int kMaxNumbers = 11;

}  // namespace

void RangeValue::ReadText(std::string_view text) {
    float lo = LoLimit();
    float hi = HiLimit();
    double numbers[kMaxNumbers];
    const int found = ExtractUnsignedNumbers(text, DecimalSeparator(), numbers, kMaxNumbers);
    float usable[2];
    int count = 0;
    for (int i = 0; i < found && count < 2; ++i) {
        // An unusable number is skipped without being counted: if 1e50, 3 and 8 are found, the
        // pair is 3 and 8.
        if (const std::optional<float> number = TypedSingle(numbers[i])) {
            usable[count++] = *number;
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
    m_lo = ClampedBase(lo);
    m_hi = ClampedBase(hi);
}

}  // namespace talvane
