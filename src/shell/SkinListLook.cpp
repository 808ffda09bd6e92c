#include "shell/SkinListLook.h"

#include "shell/Messages.h"
#include "shell/Skin.h"
#include "window/Canvas.h"
#include "window/Window.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr Colour hoverRowColour{125, 125, 125};

} // namespace

int skinListRowHeight() {
    return QFontMetrics(skin::programFont()).height() + 4;
}

SkinListDelegate::SkinListDelegate(QAbstractItemView* view, const SkinListLook& look,
                                   const HoverTracker& hover)
    : QStyledItemDelegate(view), view_(view), look_(look), hover_(hover) {}

void SkinListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QRect row = option.rect;
    const bool hoverRow = hover_.hovered() && index == view_->currentIndex();
    const Colour background = hoverRow ? hoverRowColour : skin::skinColour();
    painter->fillRect(row, toQColor(background));
    painter->setFont(skin::programFont());
    painter->setPen(toQColor(skin::black()));

    const QStringList pieces = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\t'));
    const std::vector<int>& starts = look_.columns;
    // Rows with a bitmap keep its room free in front of the first piece.
    const bool hasBitmap =
        look_.statusList || !look_.selectedBitmap.isNull() || !look_.unselectedBitmap.isNull();
    const int firstLeft = hasBitmap ? skinListBitmapGutter : 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const int left = i == 0 ? firstLeft : (size_t(i) <= starts.size() ? starts[i - 1] : 0);
        const bool last = i + 1 == pieces.size() || size_t(i) >= starts.size();
        const int right = last ? row.width() : starts[i];
        const QRect column(row.left() + left, row.top(), right - left, row.height());
        const QString shown =
            QFontMetrics(skin::programFont()).elidedText(pieces[i], Qt::ElideRight, column.width());
        painter->drawText(column, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        if (last)
            break;
    }

    // A selected row of a status list shows the check mark over its status.
    const bool selected = option.state & QStyle::State_Selected;
    QImage bitmap = selected && look_.statusList ? look_.selectedBitmap : QImage();
    if (bitmap.isNull())
        bitmap = index.data(rowBitmapRole).value<QImage>();
    if (bitmap.isNull())
        bitmap = selected ? look_.selectedBitmap : look_.unselectedBitmap;
    if (!bitmap.isNull())
        painter->drawImage(QPoint(6, row.top() + 3), bitmap);
    // The keyboard focus shows as a dotted line round the current row.
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setPen(QPen(toQColor(skin::black()), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(row.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

QSize SkinListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(view_->viewport()->width(), skinListRowHeight());
}

SkinListInput::SkinListInput(QAbstractItemView* view) : view_(view), hover_(view) {}

int SkinListInput::rowCount() const {
    // A view has no model until one is set, which counts as empty here.
    return view_->model() ? view_->model()->rowCount() : 0;
}

void SkinListInput::mouseMoved(QMouseEvent* event) {
    if (rowCount() == 0)
        return;
    postToParent(view_, MSG_LIST_HOVER, 0, 0);
    hover_.moved(event->position().toPoint());
    // The row under the pointer takes the caret, so it is drawn as the hover row.
    // Item views get mouse events in viewport coordinates.
    const QModelIndex under = view_->indexAt(event->position().toPoint());
    // NoUpdate moves the current index without touching the selection. Below the last row the
    // index is invalid and the previous row stays current.
    if (under.isValid() && under != view_->currentIndex())
        view_->selectionModel()->setCurrentIndex(under, QItemSelectionModel::NoUpdate);
    // Needed when the hover begins over the row that is already current, as no index change would
    // then repaint it.
    view_->viewport()->update();
}

void SkinListInput::left() {
    hover_.left();
    view_->viewport()->update();
}

bool SkinListInput::rightButtonPressed(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        return false;
    hover_.rightButton(true);
    return true;
}

bool SkinListInput::rightButtonReleased(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        return false;
    hover_.rightButton(false);
    postToParent(view_, MSG_COMMAND, CMD_LIST_MENU, 0);
    return true;
}

void SkinListInput::pressed() {
    // Sent without comparing selections, so a press that changes nothing is told as well.
    notifyParent(view_, NOTIFY_SELECTION);
}

std::vector<int> SkinListInput::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    // The selection model promises no order, and keyPressed compares these lists element by
    // element; unsorted, the same rows could look like a change.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SkinListInput::keyPressed(const std::vector<int>& before) {
    // A key that moves the selection from {2} to {3} is told; one that leaves it at {2} is not.
    if (selectedRows() != before)
        notifyParent(view_, NOTIFY_SELECTION);
}

bool SkinListInput::keyAction(QKeyEvent* event) {
    if (isMenuKey(event)) {
        postToParent(view_, MSG_COMMAND, CMD_LIST_MENU, 0);
        return true;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    activateCurrent();
    return true;
}

void SkinListInput::doubleClicked(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        activateCurrent();
}

void SkinListInput::activateCurrent() {
    if (rowCount() == 0)
        return;
    const auto data =
        static_cast<std::intptr_t>(view_->currentIndex().data(rowDataRole).toLongLong());
    if (data != 0)
        sendToParent(view_, MSG_LIST_ACTIVATE, static_cast<unsigned>(controlId(view_)), data);
}
