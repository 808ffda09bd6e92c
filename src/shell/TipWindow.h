#pragma once

#include "window/Window.h"

class QPlainTextEdit;

// The hover tip: a rounded skin box around a read-only text, shown without taking the focus.
class TipWindow : public Window {
    Q_OBJECT
public:
    static constexpr int templateId = 176;
    static constexpr int editId = 1030;

    TipWindow();

    // Shows the text in a box from left to right whose top is at top (screen pixels).
    void showTip(int left, int top, int right, const QString& text);
    void hideTip() { hide(); }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPlainTextEdit* edit_ = nullptr;
    int horizontalMargin_ = 0; // window width less the edit's width
    int verticalMargin_ = 0;   // window height less the edit's height
};
