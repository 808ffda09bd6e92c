#include "shell/SkinList.h"

#include "shell/Messages.h"
#include "shell/Skin.h"
#include "window/Canvas.h"
#include "window/Resources.h"
#include "window/Window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int dataRole = Qt::UserRole;
constexpr int bitmapRole = Qt::UserRole + 1;

// Sorted lists order their rows by text without regard to case.
class ListRow : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};
constexpr Colour hoverRowColour{125, 125, 125};

} // namespace

class SkinListDelegate : public QStyledItemDelegate {
public:
    explicit SkinListDelegate(SkinList* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect row = option.rect;
        const bool hoverRow = list_->hovered() && index == list_->currentIndex();
        const Colour background = hoverRow ? hoverRowColour : skin::skinColour();
        painter->fillRect(row, toQColor(background));
        painter->setFont(skin::programFont());
        painter->setPen(toQColor(skin::black()));

        const QStringList pieces = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\t'));
        const std::vector<int>& starts = list_->columns_;
        // Rows with a bitmap keep its room free in front of the first piece.
        const bool hasBitmap = list_->statusList_ || !list_->selectedBitmap_.isNull() ||
                               !list_->unselectedBitmap_.isNull();
        const int firstLeft = hasBitmap ? SkinList::bitmapGutter : 0;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const int left = i == 0 ? firstLeft : (size_t(i) <= starts.size() ? starts[i - 1] : 0);
            const bool last = i + 1 == pieces.size() || size_t(i) >= starts.size();
            const int right = last ? row.width() : starts[i];
            const QRect column(row.left() + left, row.top(), right - left, row.height());
            const QString shown = QFontMetrics(skin::programFont())
                                      .elidedText(pieces[i], Qt::ElideRight, column.width());
            painter->drawText(column, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            if (last)
                break;
        }

        QImage bitmap = index.data(bitmapRole).value<QImage>();
        if (bitmap.isNull())
            bitmap = (option.state & QStyle::State_Selected) ? list_->selectedBitmap_
                                                             : list_->unselectedBitmap_;
        if (!bitmap.isNull())
            painter->drawImage(QPoint(6, row.top() + 3), bitmap);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(list_->viewport()->width(), list_->rowHeight());
    }

private:
    SkinList* list_;
};

SkinList::SkinList(QWidget* parent, int id, bool multipleSelection, bool sorted, bool statusList)
    : QListWidget(parent), statusList_(statusList), hover_(this) {
    setControlId(this, id);
    setItemDelegate(new SkinListDelegate(this));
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

int SkinList::rowHeight() const {
    return QFontMetrics(skin::programFont()).height() + 4;
}

int SkinList::addItem(const QString& text, std::intptr_t data) {
    auto* item = new ListRow(text);
    item->setData(dataRole, QVariant::fromValue<qlonglong>(data));
    QListWidget::addItem(item);
    return row(item);
}

std::intptr_t SkinList::itemData(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? static_cast<std::intptr_t>(it->data(dataRole).toLongLong()) : 0;
}

void SkinList::setColumns(std::vector<int> starts) {
    columns_ = std::move(starts);
    viewport()->update();
}

void SkinList::setStateBitmaps(const QImage& selected, const QImage& unselected) {
    selectedBitmap_ = selected;
    unselectedBitmap_ = unselected;
    viewport()->update();
}

void SkinList::setRowBitmap(int row, const QImage& bitmap) {
    if (QListWidgetItem* it = item(row))
        it->setData(bitmapRole, bitmap);
}

void SkinList::mouseMoveEvent(QMouseEvent* event) {
    if (count() == 0)
        return;
    postToParent(this, MSG_LIST_HOVER, 0, 0);
    hover_.moved(event->position().toPoint());
    // The row under the pointer takes the caret, so it is drawn as the hover row.
    // Item views get mouse events in viewport coordinates.
    const QModelIndex under = indexAt(event->position().toPoint());
    if (under.isValid() && under != currentIndex())
        selectionModel()->setCurrentIndex(under, QItemSelectionModel::NoUpdate);
    viewport()->update();
}

void SkinList::leaveEvent(QEvent* event) {
    hover_.left();
    viewport()->update();
    QListWidget::leaveEvent(event);
}

void SkinList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        hover_.rightButton(true);
        return;
    }
    QListWidget::mousePressEvent(event);
    notifyParent(this, NOTIFY_SELECTION);
}

void SkinList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        hover_.rightButton(false);
        postToParent(this, MSG_COMMAND, CMD_LIST_MENU, 0);
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

std::vector<int> SkinList::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SkinList::keyPressEvent(QKeyEvent* event) {
    const std::vector<int> before = selectedRows();
    QListWidget::keyPressEvent(event);
    if (selectedRows() != before)
        notifyParent(this, NOTIFY_SELECTION);
}

void SkinList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (count() == 0 || event->button() != Qt::LeftButton)
        return;
    const std::intptr_t data = itemData(currentRow());
    if (data != 0)
        sendToParent(this, MSG_LIST_ACTIVATE, static_cast<unsigned>(controlId(this)), data);
}
