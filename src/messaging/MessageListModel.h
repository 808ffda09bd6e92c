#pragma once

#include <QAbstractListModel>

#include <vector>

class MessagingHost;
class XmlNode;

// The rows of the messages panel: messages of one store, in the order given. A row reads its
// message only when the view asks (for the rows in sight), so a list of any length fills at once.
// Whatever leaves a store is forgotten first (the panel hears of every removal), so no row ever
// reads a destroyed message.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MessageListModel(MessagingHost& host, QObject* parent = nullptr);

    // The rows become these messages, as the sent view (recipients) or the received view
    // (senders) names them.
    void setMessages(std::vector<XmlNode*> messages, bool sent);
    // Empties the rows; true when there were any.
    bool clear();
    XmlNode* message(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    MessagingHost& host_;
    std::vector<XmlNode*> messages_;
    bool sent_ = true;
};
