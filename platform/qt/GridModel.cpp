/*
 * Presents a TStringGrid to Qt views as a flat table, reading each cell from the referenced grid
 * on every request and shifting Qt coordinates past the grid's fixed rows and columns. The grid's
 * owner reports edits through CellChanged and size changes through SizeChanged, which turn them
 * into the signals views repaint from.
 */
#include "platform/qt/GridModel.h"

#include "platform/qt/QtText.h"

namespace platform::qt {

GridModel::GridModel(const TStringGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

int GridModel::rowCount(const QModelIndex& parent) const {
  // A valid parent asks for children, which a flat table has none of; max keeps the count at 0
  // when the fixed rows outnumber the rows.
  return parent.isValid() ? 0 : std::max(0, grid_.RowCount() - grid_.FixedRows());
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(0, grid_.ColCount() - grid_.FixedCols());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole)
    return FromModel(grid_.Cells(index.column() + grid_.FixedCols(), index.row() + grid_.FixedRows()));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DisplayRole) {
    if (orientation == Qt::Horizontal) return FromModel(grid_.Cells(section + grid_.FixedCols(), 0));
    return FromModel(grid_.Cells(0, section + grid_.FixedRows()));
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  // Selectable, never editable: the grid takes no typing.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void GridModel::CellChanged(int col, int row) {
  const int c = col - grid_.FixedCols();
  const int r = row - grid_.FixedRows();
  // With one fixed row and column, grid cell (0, 3) gives c = -1 and r = 2, which is vertical
  // header section 2; cell (0, 0) matches no branch.
  if (r >= 0 && c >= 0) {
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i, {Qt::DisplayRole});
  } else if (r < 0 && c >= 0) {
    emit headerDataChanged(Qt::Horizontal, c, c);
  } else if (c < 0 && r >= 0) {
    emit headerDataChanged(Qt::Vertical, r, r);
  }
}

void GridModel::SizeChanged() {
  // The grid has already changed size, so begin and end run back to back and the views then query
  // the counts afresh.
  beginResetModel();
  endResetModel();
}

}  // namespace platform::qt
