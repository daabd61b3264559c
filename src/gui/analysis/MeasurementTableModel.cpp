#include "gui/analysis/MeasurementTableModel.h"

#include <array>

#include <QStringList>

#include "core/app/ConditionsText.h"
#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

const std::array<const char*, MeasurementTableModel::kColumnCount> kTitles = {
    "Record",          "Resting potential (mV)",
    "Noise SD (mV)",   "Peak (mV)",
    "Amplitude (mV)",  "Time to peak (ms)",
    "Half-decay (ms)", "EPP (mV)",
    "Miniatures",      "Action potential",
    "Failure",         "Stimulus",
    "Na+ (mM)",        "K+ (mM)",
    "Cl- (mM)",        "Ca2+ (mM)",
    "Mg2+ (mM)",       "Drugs",
};

const std::array<const char*, MeasurementTableModel::kColumnCount> kToolTips = {
    "Record number",
    "Median of the samples before the stimulus that no event reaches",
    "Robust SD of the samples that no event reaches",
    "Largest sample within the peak window after the stimulus",
    "Peak minus resting potential",
    "From the stimulus to the peak",
    "From the peak until the potential falls to half the amplitude",
    "End-plate potential fitted at the stimulus, miniatures taken out",
    "Spontaneous miniature potentials found in the record",
    "The potential rose above the end-plate reversal potential: left out of the statistics",
    "No transmitter released: EPP below the failure threshold",
    "How the record was stimulated",
    "External Na+",
    "External K+",
    "External Cl-",
    "External Ca2+",
    "External Mg2+",
    "Drugs in the bath",
};

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

MeasurementTableModel::MeasurementTableModel(char decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent), m_separator(decimalSeparator) {}

void MeasurementTableModel::setRows(const std::vector<MeasurementRow>& rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int MeasurementTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int MeasurementTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString MeasurementTableModel::number(const char* format, double value) const {
    return QString::fromStdString(FormatNumbers(format, {value}, m_separator));
}

QString MeasurementTableModel::text(int r, int column) const {
    if (r < 0 || r >= static_cast<int>(m_rows.size()))
        return {};
    const MeasurementRow& row = m_rows[static_cast<size_t>(r)];
    const RecordMeasurement& m = row.Measurement;
    auto optional = [&](const std::optional<double>& value, const char* format) {
        return value && row.Read ? number(format, *value) : QString();
    };
    const std::optional<RecordConditions>& c = row.Conditions;
    switch (column) {
        case kRecordColumn:
            return number("%d", row.RecordNum);
        case kRestingColumn:
            return row.Read ? optional(m.RestingPotential, "%.2f")
                            : QStringLiteral("cannot be read");
        case kNoiseColumn:
            return optional(m.NoiseSD, "%.3f");
        case kPeakColumn:
            return optional(m.Peak, "%.2f");
        case kAmplitudeColumn:
            return optional(m.Amplitude, "%.2f");
        case kTimeToPeakColumn:
            return optional(m.PeakTime, "%.2f");
        case kHalfDecayColumn:
            return optional(m.HalfDecayTime, "%.2f");
        case kEppColumn:
            return optional(row.EvokedAmplitude, "%.2f");
        case kMiniaturesColumn:
            return row.Read ? number("%d", row.Miniatures) : QString();
        case kActionPotentialColumn:
            return row.ActionPotential ? QStringLiteral("yes") : QString();
        case kFailureColumn:
            return row.Analysed ? (row.Failure ? QStringLiteral("yes") : QStringLiteral("no"))
                                : QString();
        case kStimulusColumn: {
            if (!c)
                return Text(kConditionsNotRecorded);
            QString stimulus = Text(StimulusName(c->Stimulus));
            if (c->Stimulus == StimulusMode::Muscle) {
                stimulus += QString::fromStdString(FormatNumbers(
                    ", %.3g nA for %.3g ms", {c->StimAmplitude, c->StimDuration}, m_separator));
            }
            return stimulus;
        }
        case kNaColumn:
        case kKColumn:
        case kClColumn:
        case kCaColumn:
        case kMgColumn: {
            const IonInfo& ion = Ions()[static_cast<size_t>(column - kNaColumn)];
            // An ion a coded exercise hides shows nothing.
            return c && !c->IonHidden(ion) ? number("%.4g", (*c).*RecordConditions::OutField(ion))
                                           : QString();
        }
        case kDrugsColumn:
            return c ? QString::fromStdString(ConditionsDrugsText(*c, m_separator)) : QString();
        default:
            return {};
    }
}

QVariant MeasurementTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const int column = index.column();
        const bool text =
            (column >= kActionPotentialColumn && column <= kStimulusColumn) ||
            column == kDrugsColumn ||
            (column == kRestingColumn && !m_rows[static_cast<size_t>(index.row())].Read);
        const bool left = text;
        return QVariant::fromValue(Qt::Alignment(left ? Qt::AlignLeft | Qt::AlignVCenter
                                                      : Qt::AlignRight | Qt::AlignVCenter));
    }
    return {};
}

QVariant MeasurementTableModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kTitles[static_cast<size_t>(section)]);
    if (role == Qt::ToolTipRole)
        return QString::fromLatin1(kToolTips[static_cast<size_t>(section)]);
    return {};
}

}  // namespace talvane
