#include "shell/SkinListView.h"

#include "window/Resources.h"

SkinListView::SkinListView(QWidget* parent, int id, bool multipleSelection, bool statusList)
    : SkinListBase(parent, id, multipleSelection, statusList) {
    if (multipleSelection) {
        look_.selectedBitmap = loadBitmapResource(checkedBitmap);
        if (!statusList)
            look_.unselectedBitmap = loadBitmapResource(uncheckedBitmap);
    }
}

int SkinListView::count() const {
    return model() ? model()->rowCount() : 0;
}

bool SkinListView::isRowSelected(int row) const {
    // The selection model comes with the model, so this check guards both.
    return model() && selectionModel()->isSelected(model()->index(row, 0));
}

// Acts on this row alone and leaves the others as they are, even in a single-selection list. The
// parent is not notified.
void SkinListView::setRowSelected(int row, bool selected) {
    if (model())
        selectionModel()->select(model()->index(row, 0), selected ? QItemSelectionModel::Select
                                                                  : QItemSelectionModel::Deselect);
}

int SkinListView::rowAt(QPoint point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

QRect SkinListView::rowRect(int row) const {
    return model() ? visualRect(model()->index(row, 0)) : QRect();
}

QString SkinListView::rowText(int row) const {
    return model() ? model()->index(row, 0).data(Qt::DisplayRole).toString() : QString();
}
