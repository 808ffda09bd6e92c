#pragma once

#include "shell/SkinListBase.h"

#include <QListView>

// The skin's list over a model of its owner's: it looks and answers as SkinList does, but holds
// no rows of its own, so that a list of any length fills at once and paints only the rows in
// view. Rows give their text (Qt::DisplayRole), their data (rowDataRole) and, in a status list,
// their bitmap (rowBitmapRole); a selected row shows the check mark.
class SkinListView : public SkinListBase<QListView> {
    Q_OBJECT
public:
    SkinListView(QWidget* parent, int id, bool multipleSelection, bool statusList);

    int count() const;
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    std::vector<int> selectedRows() const { return input_.selectedRows(); }
    // The row at a point of the viewport, -1 for none; a row's rectangle in the viewport.
    int rowAt(QPoint point) const;
    QRect rowRect(int row) const;
    QString rowText(int row) const;
};
