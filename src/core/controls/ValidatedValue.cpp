#include "core/controls/ValidatedValue.h"

#include <optional>

#include "core/numbers/NumberParse.h"

namespace talvane {

float ValidatedValue::ReadText(std::string_view text) {
    std::optional<float> displayed;
    if (const std::optional<double> number = ExtractFirstNumber(text, DecimalSeparator())) {
        displayed = TypedSingle(*number);
    }
    if (!displayed) {
        // The current value in displayed units, held in single precision. A value whose
        // displayed form cannot be held in single precision is kept as it is.
        displayed = TypedSingle(double(m_value) * double(Scale()));
        if (!displayed) {
            m_value = ClampToLimits(m_value);
            return m_value;
        }
    }
    m_value = ClampedBase(*displayed);
    return m_value;
}

}  // namespace talvane
