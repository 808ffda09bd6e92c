/*
 * Serves borrowed message pointers to a list view as rows of name and text parted by a tab, with
 * the status image and the node's address under roles of their own. setMessages replaces the list
 * and the kind of view together, and data names each row by that kind.
 */
#include "messaging/MessageListModel.h"

#include "core/XmlNode.h"
#include "messaging/MessagesPanel.h"
#include "messaging/MessagingHost.h"
#include "shell/SkinListLook.h"

MessageListModel::MessageListModel(MessagingHost& host, QObject* parent)
    : QAbstractListModel(parent), host_(host) {}

void MessageListModel::setMessages(std::vector<XmlNode*> messages, bool sent) {
    // The reset makes attached views drop their old indexes, and both members change inside it so
    // that names and messages match when the views read again.
    beginResetModel();
    messages_ = std::move(messages);
    sent_ = sent;
    endResetModel();
}

bool MessageListModel::clear() {
    if (messages_.empty())
        return false;
    setMessages({}, sent_);
    return true;
}

XmlNode* MessageListModel::message(int row) const {
    return row >= 0 && row < rowCount() ? messages_[static_cast<std::size_t>(row)] : nullptr;
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(messages_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, for which message gives null, so it ends here with an empty
    // value.
    const XmlNode* shown = message(index.row());
    if (!shown)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const String name = sent_ ? host_.recipientsSummary(*shown, true)
                                  : host_.nameByNationalNumber(*shown, true);
        const String& text = shown->textRef();
        return QString::fromUtf8(name.text(), name.length()) + QLatin1Char('\t') +
               QString::fromUtf8(text.text(), text.length());
    }
    case rowDataRole:
        return QVariant::fromValue<qlonglong>(reinterpret_cast<std::intptr_t>(shown));
    case rowBitmapRole:
        return MessagesPanel::rowImage(MessagesPanel::statusBitmap(shown->childText("dispStatus")));
    default:
        return QVariant();
    }
}
