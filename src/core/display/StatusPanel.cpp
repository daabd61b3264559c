#include "core/display/StatusPanel.h"

#include <array>
#include <string_view>

#include "core/numbers/NumberFormat.h"

namespace talvane {
namespace {

struct StatusRow {
    float TModel::*Field;
    std::string_view Format;
};

// The panel's own order, which is not the Drugs menu's.
constexpr std::array<StatusRow, 10> kStatusRows = {{
    {&TModel::TubConc, "Tub= %.4gM"},
    {&TModel::TTXConc, "TTX= %.4gM"},
    {&TModel::CTXConc, "CTX= %.4gM"},
    {&TModel::DAPConc, "DAP= %.4gM"},
    {&TModel::SUXConc, "SUX= %.4gM"},
    {&TModel::NEOConc, "NEO= %.4gM"},
    {&TModel::NaOut, "[Na]= %.1fM"},
    {&TModel::KOut, "[K]= %.1fM"},
    {&TModel::CaOut, "[Ca]= %.1fM"},
    {&TModel::MgOut, "[Mg]= %.1fM"},
}};

}  // namespace

std::vector<std::string> StatusPanelLines(const TModel& model, const TModel& defaults,
                                          char decimalSeparator) {
    std::vector<std::string> lines;
    for (const StatusRow& row : kStatusRows) {
        const float value = model.*row.Field;
        if (value != defaults.*row.Field) {
            lines.push_back(
                FormatNumbers(row.Format, {static_cast<double>(value)}, decimalSeparator));
        }
    }
    return lines;
}

}  // namespace talvane
