// The string grid as a Qt table model. It reads the grid's own cells on every
// request (the cells are the image; there is no copy here). Row 0 and column 0
// of the grid are the headers; Qt's (row, column) is the grid's (row-1, col-1).
#pragma once

#include <QAbstractTableModel>

#include "platform/Controls.h"

namespace platform::qt {

class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(const TStringGrid& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // One cell of the grid (col, row in grid numbering) changed: repaints that
  // cell only, or that header section; cell (0, 0) has nothing to show.
  void CellChanged(int col, int row);
  // ColCount or RowCount changed.
  void SizeChanged();

 private:
  const TStringGrid& grid_;
};

}  // namespace platform::qt
