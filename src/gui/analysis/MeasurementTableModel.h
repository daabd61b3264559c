#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "core/analysis/MeasurementRows.h"
#include "core/analysis/MeasurementTableText.h"

namespace talvane {

// The measurement table: one row per record, the columns of the Measurements window. Numbers
// are shown with the user's decimal separator; the table is read-only.
class MeasurementTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit MeasurementTableModel(char decimalSeparator, QObject* parent = nullptr);

    void setRows(const std::vector<MeasurementRow>& rows);
    const std::vector<MeasurementRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The text shown in a cell; `column` is a TableColumn.
    QString text(int row, int column) const;
    QString text(int row, TableColumn column) const { return text(row, static_cast<int>(column)); }

  private:
    std::vector<MeasurementRow> m_rows;
    char m_separator;
};

}  // namespace talvane
