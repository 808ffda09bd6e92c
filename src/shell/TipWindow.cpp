/*
 * Shows a text in a rounded box whose height follows the wrapped text. The constructor takes the
 * first layout from the dialog template and keeps the margins around the edit; showTip reuses them
 * for each new width and text.
 */
#include "shell/TipWindow.h"

#include "resources/DialogTemplate.h"
#include "shell/Controls.h"
#include "shell/Skin.h"
#include "window/Canvas.h"
#include "window/DialogUnits.h"

#include <QFontMetrics>
#include <QPlainTextEdit>

TipWindow::TipWindow() : Window(nullptr) {
    makeToolWindow(this, true);
    skin::applySkinPalette(this);
    // These sizes stand when the template, or the edit within it, is not found.
    QRect editRect = dialogRect(9, 6, 83, 24);
    QSize windowSize(dialogToPixelsX(102), dialogToPixelsY(35));
    if (const DialogTemplate* dialog = findDialogTemplate(templateId)) {
        windowSize = QSize(dialogToPixelsX(dialog->width), dialogToPixelsY(dialog->height));
        for (const ControlTemplate& control : dialog->controls) {
            if (control.id == editId)
                editRect = dialogRect(control.x, control.y, control.width, control.height);
        }
    }
    edit_ = new QPlainTextEdit(this);
    edit_->setReadOnly(true);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setFont(skin::programFont());
    edit_->document()->setDocumentMargin(0);
    edit_->setGeometry(editRect);
    horizontalMargin_ = windowSize.width() - editRect.width();
    verticalMargin_ = windowSize.height() - editRect.height();
    resize(windowSize);
}

QString TipWindow::text() const {
    return edit_->toPlainText();
}

void TipWindow::showTip(int left, int top, int right, const QString& text) {
    edit_->setPlainText(text);
    // From left 100 to right 300 with a margin of 40 the edit is 160 wide; a text wrapped to three
    // lines makes it 48 high. An empty text still gets one line.
    const int editWidth = std::max(1, right - left - horizontalMargin_);
    const QFontMetrics metrics(skin::programFont());
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, editWidth, 100000), Qt::TextWordWrap, text);
    const int lines = std::max(1, needed.height() / metrics.lineSpacing());
    const int editHeight = lines * 16;
    hide();
    edit_->resize(editWidth, editHeight);
    setGeometry(left, top, right - left, verticalMargin_ + editHeight);
    // The mask follows the new size, so it has to be set after setGeometry.
    setMask(roundRegion(size(), 6, 6));
    show();
}

void TipWindow::paintEvent(QPaintEvent*) {
    Canvas canvas(this);
    canvas.fill(rect(), skin::skinColour());
    canvas.roundRect(rect().adjusted(1, 1, -1, -1), 7, 7, Pen{skin::black(), 5},
                     skin::skinColour());
}
