#include "shell/SkinList.h"

#include "window/Resources.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Sorted lists order their rows by text without regard to case.
class ListRow : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

SkinList::SkinList(QWidget* parent, int id, bool multipleSelection, bool sorted, bool statusList)
    : QListWidget(parent), input_(this) {
    look_.statusList = statusList;
    setControlId(this, id);
    setItemDelegate(new SkinListDelegate(this, look_, input_.hover()));
    setSelectionMode(multipleSelection ? QAbstractItemView::MultiSelection
                                       : QAbstractItemView::SingleSelection);
    setSortingEnabled(sorted);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    if (multipleSelection && !statusList)
        setStateBitmaps(loadBitmapResource(checkedBitmap), loadBitmapResource(uncheckedBitmap));
}

int SkinList::addItem(const QString& text, std::intptr_t data) {
    auto* item = new ListRow(text);
    item->setData(rowDataRole, QVariant::fromValue<qlonglong>(data));
    QListWidget::addItem(item);
    return row(item);
}

std::intptr_t SkinList::itemData(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? static_cast<std::intptr_t>(it->data(rowDataRole).toLongLong()) : 0;
}

void SkinList::setColumns(std::vector<int> starts) {
    look_.columns = std::move(starts);
    viewport()->update();
}

void SkinList::setStateBitmaps(const QImage& selected, const QImage& unselected) {
    look_.selectedBitmap = selected;
    look_.unselectedBitmap = unselected;
    viewport()->update();
}

void SkinList::setRowBitmap(int row, const QImage& bitmap) {
    if (QListWidgetItem* it = item(row))
        it->setData(rowBitmapRole, bitmap);
}

void SkinList::mouseMoveEvent(QMouseEvent* event) {
    input_.mouseMoved(event);
}

void SkinList::leaveEvent(QEvent* event) {
    input_.left();
    QListWidget::leaveEvent(event);
}

void SkinList::mousePressEvent(QMouseEvent* event) {
    if (input_.rightButtonPressed(event))
        return;
    QListWidget::mousePressEvent(event);
    input_.pressed();
}

void SkinList::mouseReleaseEvent(QMouseEvent* event) {
    if (input_.rightButtonReleased(event))
        return;
    QListWidget::mouseReleaseEvent(event);
}

void SkinList::keyPressEvent(QKeyEvent* event) {
    if (input_.keyAction(event))
        return;
    const std::vector<int> before = input_.selectedRows();
    QListWidget::keyPressEvent(event);
    input_.keyPressed(before);
}

void SkinList::mouseDoubleClickEvent(QMouseEvent* event) {
    input_.doubleClicked(event);
}
