#pragma once

#include "shell/Control.h"

#include <QImage>
#include <QListWidget>

#include <vector>

// The owner-drawn list of the skin: tab-separated columns cut with an ellipsis, the grey row
// under the pointer, a bitmap per row (a check mark, or a message's status in a status list).
// The parent hears MSG_LIST_HOVER, MSG_LIST_ACTIVATE (id, item data) and CMD_LIST_MENU.
class SkinList : public QListWidget {
    Q_OBJECT
public:
    // Room for the row bitmap, drawn at the left of rows that have one.
    static constexpr int bitmapGutter = 22;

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
    void leaveEvent(QEvent* event) override;

private:
    friend class SkinListDelegate;

    std::vector<int> columns_;
    QImage selectedBitmap_;
    QImage unselectedBitmap_;
    bool statusList_;
    HoverTracker hover_;
};
