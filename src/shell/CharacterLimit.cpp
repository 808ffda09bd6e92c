#include "shell/CharacterLimit.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>

int characterCount(const QString& text) {
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isLowSurrogate(); }));
}

QString leftCharacters(const QString& text, int maxChars) {
    qsizetype end = 0;
    for (int n = 0; n < maxChars && end < text.size(); ++n)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

QString withinCharacterLimit(const QString& before, const QString& after, int limit, int& caret) {
    if (characterCount(after) <= limit)
        return after;
    // What follows the caret was there before the change, and what leads both texts too, up
    // to where the change began: between them is what the change put in.
    const qsizetype end = std::clamp<qsizetype>(caret, 0, after.size());
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype trail = 0;
    while (trail < std::min(shorter, after.size() - end) &&
           before.at(before.size() - 1 - trail) == after.at(after.size() - 1 - trail))
        ++trail;
    if (trail > 0 && after.at(after.size() - trail).isLowSurrogate())
        --trail;
    const qsizetype leadLimit = std::min(end, before.size() - trail);
    qsizetype lead = 0;
    while (lead < leadLimit && before.at(lead) == after.at(lead))
        ++lead;
    if (lead > 0 && after.at(lead - 1).isHighSurrogate())
        --lead;
    const QString head = after.left(lead);
    const QString tail = after.right(trail);
    const int room = std::max(0, limit - characterCount(head) - characterCount(tail));
    const QString inserted = leftCharacters(after.mid(lead, after.size() - lead - trail), room);
    caret = static_cast<int>(lead + inserted.size());
    const QString result = head + inserted + tail;
    if (characterCount(result) <= limit)
        return result;
    // Even without the change the text was too long: only its start stays.
    const QString start = leftCharacters(result, limit);
    caret = std::min(caret, static_cast<int>(start.size()));
    return start;
}

void limitCharacters(QLineEdit* edit, int limit) {
    auto shown = std::make_shared<QString>(edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit, limit, shown](const QString& text) {
                         int caret = edit->cursorPosition();
                         const QString kept = withinCharacterLimit(*shown, text, limit, caret);
                         *shown = kept;
                         if (kept == text)
                             return;
                         // The handlers connected later read the edit, which then holds the kept
                         // text.
                         const QSignalBlocker blocker(edit);
                         edit->setText(kept);
                         edit->setCursorPosition(caret);
                     });
}
