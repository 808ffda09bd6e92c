#pragma once

#include "shell/SkinListLook.h"

#include <QImage>
#include <QListWidget>

#include <vector>

// The owner-drawn list of the skin, holding its rows as items: tab-separated columns cut with an
// ellipsis, the grey row under the pointer, a bitmap per row (a check mark, or a message's status
// in a status list). The parent hears what SkinListInput tells. Multi-select lists mark each row
// with a check box, ticked on the selected rows.
class SkinList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int bitmapGutter = skinListBitmapGutter;
    // The state bitmaps of multi-select lists: a white square, with a check mark when selected.
    static constexpr int checkedBitmap = 142;
    static constexpr int uncheckedBitmap = 160;

    SkinList(QWidget* parent, int id, bool multipleSelection, bool sorted, bool statusList);

    int addItem(const QString& text, std::intptr_t data);
    std::intptr_t itemData(int row) const;
    // Column starts in pixels for the tab-separated pieces after the first; the first piece
    // starts at 0, or after the bitmap's room.
    void setColumns(std::vector<int> starts);
    const std::vector<int>& columns() const { return look_.columns; }
    // Bitmaps drawn for selected and unselected rows.
    void setStateBitmaps(const QImage& selected, const QImage& unselected);
    // A status list's bitmap for one row; it replaces the state bitmap there.
    void setRowBitmap(int row, const QImage& bitmap);
    bool statusList() const { return look_.statusList; }
    bool hovered() const { return input_.hover().hovered(); }
    int rowHeight() const { return skinListRowHeight(); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SkinListLook look_;
    SkinListInput input_;
};
