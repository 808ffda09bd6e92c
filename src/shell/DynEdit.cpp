#include "shell/DynEdit.h"

#include "shell/CharacterLimit.h"
#include "shell/Control.h"
#include "shell/Skin.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTextLayout>

#include <cmath>

DynEdit::DynEdit(QWidget* parent, int id, bool readOnly) : QPlainTextEdit(parent) {
    setControlId(this, id);
    setReadOnly(readOnly);
    setFrameShape(QFrame::NoFrame);
    // Tab leaves the edit as it leaves every other control: a message has no use for tabs.
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFont(skin::ladderFont(fontIndex_));
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        enforceLimit();
        notifyParent(this, NOTIFY_CHANGE);
    });
}

int DynEdit::setTextByCode(const QString& text) {
    {
        const QSignalBlocker blocker(this);
        setPlainText(text);
        // Not a change to the text before: a text too long is cut at its end.
        shown_.clear();
        enforceLimit();
    }
    // Like a multi-line edit given its text, this sends no change notification: the panel that
    // loads its text has not been typed into.
    moveCursor(QTextCursor::End);
    document()->setModified(true);
    const int spare = fit();
    // A text shown to be read starts at its first line, also when even the smallest font
    // leaves some of it below.
    if (isReadOnly())
        verticalScrollBar()->setValue(0);
    return spare;
}

void DynEdit::setFontIndex(int index) {
    if (index < 0 || index > largestFont || index == fontIndex_)
        return;
    fontIndex_ = index;
    setFont(skin::ladderFont(index));
}

void DynEdit::setTextLimit(int limit) {
    textLimit_ = limit;
    enforceLimit();
}

void DynEdit::enforceLimit() {
    const QString current = toPlainText();
    int caret = textCursor().position();
    const QString kept =
        textLimit_ > 0 ? withinCharacterLimit(shown_, current, textLimit_, caret) : current;
    shown_ = kept;
    if (kept == current)
        return;
    const QSignalBlocker blocker(this);
    setPlainText(kept);
    QTextCursor cursor = textCursor();
    cursor.setPosition(caret);
    setTextCursor(cursor);
}

int DynEdit::lineCount(int index) const {
    const QFont& font = skin::ladderFont(index);
    const qreal width = contentsRect().width() - 2 * document()->documentMargin();
    int lines = 0;
    const QStringList paragraphs = toPlainText().split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int paragraphLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++paragraphLines;
        }
        layout.endLayout();
        lines += paragraphLines > 0 ? paragraphLines : 1;
    }
    return lines;
}

int DynEdit::fit() {
    const int available =
        contentsRect().height() - 2 * static_cast<int>(document()->documentMargin());
    int spare = 0;
    for (int i = largestFont; i >= 1; --i) {
        // The edit gives each line the font's line spacing (its leading included), rounded up
        // to whole pixels.
        const int lineHeight =
            static_cast<int>(std::ceil(QFontMetricsF(skin::ladderFont(i)).lineSpacing()));
        const int needed = lineCount(i) * lineHeight;
        spare = (available - needed) / lineHeight;
        if (needed <= available) {
            setFontIndex(i);
            update();
            return spare;
        }
    }
    setFontIndex(0);
    update();
    return spare - 1;
}

void DynEdit::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    fit();
}
