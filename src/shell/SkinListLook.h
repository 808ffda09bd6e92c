#pragma once

#include "shell/Control.h"

#include <QImage>
#include <QStyledItemDelegate>

#include <vector>

class QAbstractItemView;
class QKeyEvent;
class QMouseEvent;

// What a row of a skin list holds besides its text.
inline constexpr int rowDataRole = Qt::UserRole;       // the owner's value of the row
inline constexpr int rowBitmapRole = Qt::UserRole + 1; // a status list's bitmap of the row
// Room for the row bitmap, drawn at the left of rows that have one.
inline constexpr int skinListBitmapGutter = 22;

// How the skin's lists draw their rows: tab-separated columns cut with an ellipsis, the grey row
// under the pointer, a bitmap per row (a check mark, or a message's status in a status list).
struct SkinListLook {
    std::vector<int> columns;
    QImage selectedBitmap;
    QImage unselectedBitmap;
    bool statusList = false;
};

int skinListRowHeight();

class SkinListDelegate : public QStyledItemDelegate {
public:
    SkinListDelegate(QAbstractItemView* view, const SkinListLook& look, const HoverTracker& hover);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;

private:
    QAbstractItemView* view_;
    const SkinListLook& look_;
    const HoverTracker& hover_;
};

// The mouse and keyboard of a skin list, as its parent hears them: MSG_LIST_HOVER,
// MSG_LIST_ACTIVATE (id, the row's data) and CMD_LIST_MENU, and the selection notification for
// every change of selection the user makes (a change made by code tells nobody). Each handler
// runs around the view's own one.
class SkinListInput {
public:
    explicit SkinListInput(QAbstractItemView* view);

    const HoverTracker& hover() const { return hover_; }
    void mouseMoved(QMouseEvent* event);
    void left();
    // True when the press or release was the right button's, which the view must not see.
    bool rightButtonPressed(QMouseEvent* event);
    bool rightButtonReleased(QMouseEvent* event);
    void pressed();
    std::vector<int> selectedRows() const;
    // Enter opens the current row as a double click does and the menu key asks for the list's
    // menu as the right button does; true when the key was one of them.
    bool keyAction(QKeyEvent* event);
    // After a key: tells the parent when the selection differs from before.
    void keyPressed(const std::vector<int>& before);
    void doubleClicked(QMouseEvent* event);

private:
    int rowCount() const;
    void activateCurrent();

    QAbstractItemView* view_;
    HoverTracker hover_;
};
