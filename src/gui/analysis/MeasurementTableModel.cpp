/*
 * Gives Qt's table view a flat, read-only picture of the measurement rows, with each cell's text
 * made on demand by the core table functions. The model holds its own copy of the rows, and
 * setRows() replaces them as a whole. The display role and the window's copy function both go
 * through text(), so they give the same characters.
 */
#include "gui/analysis/MeasurementTableModel.h"

#include <QStringList>

#include "core/analysis/MeasurementTableText.h"

namespace talvane {

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

MeasurementTableModel::MeasurementTableModel(char decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent), m_separator(decimalSeparator) {}

// The assignment stands between the two reset calls because attached views must drop their indexes
// and row count before the old rows go.
void MeasurementTableModel::setRows(const std::vector<MeasurementRow>& rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int MeasurementTableModel::rowCount(const QModelIndex& parent) const {
    // Qt asks for the children of a cell by passing a valid parent; a flat table has none, hence
    // 0.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int MeasurementTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kTableColumnCount;
}

QString MeasurementTableModel::text(int r, int column) const {
    if (r < 0 || r >= static_cast<int>(m_rows.size()) || column < 0 || column >= kTableColumnCount)
        return {};
    return QString::fromStdString(TableCellText(m_rows[static_cast<size_t>(r)],
                                                static_cast<TableColumn>(column), m_separator));
}

QVariant MeasurementTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        // The alignment is asked for per cell, since the test takes the row as well as the column.
        const bool left = TableColumnIsText(m_rows[static_cast<size_t>(index.row())],
                                            static_cast<TableColumn>(index.column()));
        return QVariant::fromValue(Qt::Alignment(left ? Qt::AlignLeft | Qt::AlignVCenter
                                                      : Qt::AlignRight | Qt::AlignVCenter));
    }
    return {};
}

QVariant MeasurementTableModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    // Row headers and sections out of range are left to Qt's own answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= kTableColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return Text(TableColumnTitle(static_cast<TableColumn>(section)));
    if (role == Qt::ToolTipRole)
        return Text(TableColumnDescription(static_cast<TableColumn>(section)));
    return {};
}

}  // namespace talvane
