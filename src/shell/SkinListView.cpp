#include "shell/SkinListView.h"

#include "shell/SkinList.h"
#include "window/Resources.h"

#include <QKeyEvent>
#include <QMouseEvent>

SkinListView::SkinListView(QWidget* parent, int id, bool multipleSelection, bool statusList)
    : QListView(parent), input_(this) {
    look_.statusList = statusList;
    if (multipleSelection) {
        look_.selectedBitmap = loadBitmapResource(SkinList::checkedBitmap);
        if (!statusList)
            look_.unselectedBitmap = loadBitmapResource(SkinList::uncheckedBitmap);
    }
    setControlId(this, id);
    setItemDelegate(new SkinListDelegate(this, look_, input_.hover()));
    setSelectionMode(multipleSelection ? QAbstractItemView::MultiSelection
                                       : QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row is as high as the first, so the view never asks the others their size.
    setUniformItemSizes(true);
}

void SkinListView::setColumns(std::vector<int> starts) {
    look_.columns = std::move(starts);
    viewport()->update();
}

int SkinListView::count() const {
    return model() ? model()->rowCount() : 0;
}

bool SkinListView::isRowSelected(int row) const {
    return model() && selectionModel()->isSelected(model()->index(row, 0));
}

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

void SkinListView::mouseMoveEvent(QMouseEvent* event) {
    input_.mouseMoved(event);
}

void SkinListView::leaveEvent(QEvent* event) {
    input_.left();
    QListView::leaveEvent(event);
}

void SkinListView::mousePressEvent(QMouseEvent* event) {
    if (input_.rightButtonPressed(event))
        return;
    QListView::mousePressEvent(event);
    input_.pressed();
}

void SkinListView::mouseReleaseEvent(QMouseEvent* event) {
    if (input_.rightButtonReleased(event))
        return;
    QListView::mouseReleaseEvent(event);
}

void SkinListView::keyPressEvent(QKeyEvent* event) {
    if (input_.keyAction(event))
        return;
    const std::vector<int> before = input_.selectedRows();
    QListView::keyPressEvent(event);
    input_.keyPressed(before);
}

void SkinListView::mouseDoubleClickEvent(QMouseEvent* event) {
    input_.doubleClicked(event);
}
