#pragma once

#include "shell/Control.h"

#include <QImage>
#include <QListWidget>

#include <vector>

// The owner-drawn list of the skin: tab-separated columns cut with an ellipsis, the grey row
// under the pointer, a bitmap per row (a check mark, or a message's status in a status list).
// The parent hears MSG_LIST_HOVER, MSG_LIST_ACTIVATE (id, item data) and CMD_LIST_MENU, and
// the list's selection notification for every change of selection the user makes, by mouse or
// keyboard (a change made by code tells nobody). Multi-select lists mark each row with a check
// box, ticked on the selected rows.
class SkinList : public QListWidget {
    Q_OBJECT
public:
    // Room for the row bitmap, drawn at the left of rows that have one.
    static constexpr int bitmapGutter = 22;
    // The state bitmaps of multi-select lists: a white square, with a check mark when selected.
    static constexpr int checkedBitmap = 142;
    static constexpr int uncheckedBitmap = 160;

    SkinList(QWidget* parent, int id, bool multipleSelection, bool sorted, bool statusList);

    int addItem(const QString& text, std::intptr_t data);
    std::intptr_t itemData(int row) const;
    // Column starts in pixels for the tab-separated pieces after the first; the first piece
    // starts at 0, or after the bitmap's room.
    void setColumns(std::vector<int> starts);
    const std::vector<int>& columns() const { return columns_; }
    // Bitmaps drawn for selected and unselected rows.
    void setStateBitmaps(const QImage& selected, const QImage& unselected);
    // A status list's bitmap for one row; it replaces the state bitmap there.
    void setRowBitmap(int row, const QImage& bitmap);
    bool statusList() const { return statusList_; }
    bool hovered() const { return hover_.hovered(); }
    int rowHeight() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class SkinListDelegate;

    std::vector<int> selectedRows() const;

    std::vector<int> columns_;
    QImage selectedBitmap_;
    QImage unselectedBitmap_;
    bool statusList_;
    HoverTracker hover_;
};
