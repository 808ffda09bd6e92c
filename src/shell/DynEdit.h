#pragma once

#include <QPlainTextEdit>

// The auto-fitting edit: picks the largest font of the ladder at which its text fits.
class DynEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int largestFont = 11;

    DynEdit(QWidget* parent, int id, bool readOnly);

    // Sets the text by code: caret to the end, marked modified, font fitted. Returns the fit.
    int setTextByCode(const QString& text);
    QString text() const { return toPlainText(); }
    // Spare lines at the chosen font; negative when even the smallest font is too big.
    int fit();
    int fontIndex() const { return fontIndex_; }
    void setFontIndex(int index);
    // Characters the edit accepts (the maximum message length); 0 for no limit.
    void setTextLimit(int limit);
    int textLimit() const { return textLimit_; }
    // Lines the text takes at a ladder font in the formatting rectangle.
    int lineCount(int fontIndex) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void enforceLimit();

    int fontIndex_ = largestFont;
    int textLimit_ = 0;
    // The text as the limit last left it, to tell what a change put in.
    QString shown_;
};
