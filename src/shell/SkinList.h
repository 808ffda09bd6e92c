#pragma once

#include "shell/SkinListBase.h"

#include <QImage>
#include <QListWidget>

// The owner-drawn list of the skin, holding its rows as items: tab-separated columns cut with an
// ellipsis, the grey row under the pointer, a bitmap per row (a check mark, or a message's status
// in a status list). The parent hears what SkinListInput tells. Multi-select lists mark each row
// with a check box, ticked on the selected rows.
class SkinList : public SkinListBase<QListWidget> {
    Q_OBJECT
public:
    SkinList(QWidget* parent, int id, bool multipleSelection, bool sorted, bool statusList);

    int addItem(const QString& text, std::intptr_t data);
    std::intptr_t itemData(int row) const;
    // Bitmaps drawn for selected and unselected rows.
    void setStateBitmaps(const QImage& selected, const QImage& unselected);
    // A status list's bitmap for one row; it replaces the state bitmap there.
    void setRowBitmap(int row, const QImage& bitmap);
    bool statusList() const { return look_.statusList; }
    int rowHeight() const { return skinListRowHeight(); }
};
