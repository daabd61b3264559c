#include "core/controls/ValidatedValue.h"

#include <cfloat>
#include <cmath>
#include <optional>

#include "core/numbers/NarrowToFloat.h"
#include "core/numbers/NumberFormat.h"
#include "core/numbers/NumberParse.h"

namespace talvane {

float ValidatedValue::ReadText(std::string_view text) {
    float displayed = 0;
    const std::optional<double> number = ExtractFirstNumber(text, m_separator);
    // A typed number beyond the single range cannot be held and counts as no number.
    if (number && std::fabs(*number) <= FLT_MAX) {
        displayed = static_cast<float>(*number);
    } else {
        // The current value in displayed units, held in single precision. A value whose
        // displayed form cannot be held in single precision is kept as it is.
        const double current = double(m_value) * double(m_scale);
        if (!(std::fabs(current) <= FLT_MAX)) {
            m_value = ClampToLimits(m_value);
            return m_value;
        }
        displayed = static_cast<float>(current);
    }
    // A zero scale (never set by the program) leaves the displayed value as it is.
    const double base = m_scale != 0 ? double(displayed) / double(m_scale) : double(displayed);
    m_value = ClampToLimits(NarrowToFloat(base));
    return m_value;
}

std::string ValidatedValue::UpdateText() const {
    return " " + FormatNumbers(m_format, {double(m_value) * double(m_scale)}, m_separator) + " " +
           m_units;
}

float ValidatedValue::ClampToLimits(float x) const {
    // A NaN cannot be compared; it takes the limit it is compared with.
    if (m_loLimitSet && !(x >= m_loLimit)) {
        x = m_loLimit;
    }
    if (m_hiLimitSet && (x > m_hiLimit || std::isnan(x))) {
        x = m_hiLimit;
    }
    return x;
}

}  // namespace talvane
