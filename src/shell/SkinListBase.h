#pragma once

#include "shell/SkinListLook.h"

#include <QFrame>

#include <utility>
#include <vector>

// What the two skin lists share around the Qt view each is built on: the look their delegate
// draws, the mouse and keyboard their parent hears, and the view's set-up.
template <class View> class SkinListBase : public View {
public:
    // The state bitmaps of multi-select lists: a white square, with a check mark when selected.
    static constexpr int checkedBitmap = 142;
    static constexpr int uncheckedBitmap = 160;

    // Column starts in pixels for the tab-separated pieces after the first; the first piece
    // starts at 0, or after the bitmap's room.
    void setColumns(std::vector<int> starts) {
        look_.columns = std::move(starts);
        this->viewport()->update();
    }
    const std::vector<int>& columns() const { return look_.columns; }
    bool hovered() const { return input_.hover().hovered(); }

protected:
    SkinListBase(QWidget* parent, int id, bool multipleSelection, bool statusList)
        : View(parent), input_(this) {
        look_.statusList = statusList;
        setControlId(this, id);
        this->setItemDelegate(new SkinListDelegate(this, look_, input_.hover()));
        this->setSelectionMode(multipleSelection ? View::MultiSelection : View::SingleSelection);
        this->setMouseTracking(true);
        this->setFrameShape(QFrame::NoFrame);
        this->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Every row is as high as the first, so the view never asks the others their size.
        this->setUniformItemSizes(true);
    }

    void mouseMoveEvent(QMouseEvent* event) override { input_.mouseMoved(event); }
    void mousePressEvent(QMouseEvent* event) override {
        if (input_.rightButtonPressed(event))
            return;
        View::mousePressEvent(event);
        input_.pressed();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (input_.rightButtonReleased(event))
            return;
        View::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { input_.doubleClicked(event); }
    void keyPressEvent(QKeyEvent* event) override {
        if (input_.keyAction(event))
            return;
        const std::vector<int> before = input_.selectedRows();
        View::keyPressEvent(event);
        input_.keyPressed(before);
    }
    void leaveEvent(QEvent* event) override {
        input_.left();
        View::leaveEvent(event);
    }

    SkinListLook look_;
    SkinListInput input_;
};
