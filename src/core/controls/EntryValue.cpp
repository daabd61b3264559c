/*
 * Converts between the base units a field holds and the text it shows: ClampedBase undoes the
 * scale, narrows and clamps, while TextOf applies the scale again.
 */
#include "core/controls/EntryValue.h"

#include <cfloat>
#include <cmath>

#include "core/numbers/NarrowToFloat.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

float EntryValue::ClampToLimits(float x) const {
    if (m_loLimitSet && !(x >= m_loLimit)) {
        x = m_loLimit;
    }
    if (m_hiLimitSet && (x > m_hiLimit || std::isnan(x))) {
        x = m_hiLimit;
    }
    return x;
}

std::optional<float> EntryValue::TypedSingle(double typed) {
    // Written as a negation so that a NaN, which fails the comparison, is turned away together
    // with infinities and numbers above FLT_MAX.
    if (!(std::fabs(typed) <= FLT_MAX)) {
        return std::nullopt;
    }
    return static_cast<float>(typed);
}

float EntryValue::ClampedBase(double displayed) const {
    const double base = m_scale != 0 ? displayed / double(m_scale) : displayed;
    return ClampToLimits(NarrowToFloat(base));
}

std::string EntryValue::TextOf(double base) const {
    return " " + FormatNumbers(m_format, {base * double(m_scale)}, m_separator) + " " + m_units;
}

std::string EntryValue::TextOf(double lowBase, double highBase) const {
    return " " +
           FormatNumbers(m_format, {lowBase * double(m_scale), highBase * double(m_scale)},
                         m_separator) +
           " " + m_units;
}

}  // namespace talvane
