#include "shell/SkinList.h"

#include "window/Resources.h"

namespace {

// Sorted lists order their rows by text without regard to case.
class ListRow : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // Puts "apple" before "Banana", which a case-sensitive comparison would reverse.
    bool operator<(const QListWidgetItem& other) const override {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

SkinList::SkinList(QWidget* parent, int id, bool multipleSelection, bool sorted, bool statusList)
    : SkinListBase(parent, id, multipleSelection, statusList) {
    setSortingEnabled(sorted);
    if (multipleSelection && !statusList)
        setStateBitmaps(loadBitmapResource(checkedBitmap), loadBitmapResource(uncheckedBitmap));
}

int SkinList::addItem(const QString& text, std::intptr_t data) {
    auto* item = new ListRow(text);
    item->setData(rowDataRole, QVariant::fromValue<qlonglong>(data));
    QListWidget::addItem(item);
    // In a sorted list the item may land anywhere: adding "b" to "a" and "c" gives 1. Later
    // additions can shift it, so a returned row is not a lasting handle.
    return row(item);
}

std::intptr_t SkinList::itemData(int row) const {
    const QListWidgetItem* it = item(row);
    // A row out of range gives 0, the same as a row whose data is 0.
    return it ? static_cast<std::intptr_t>(it->data(rowDataRole).toLongLong()) : 0;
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
