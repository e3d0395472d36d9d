#pragma once

#include "db/dboperator.h"

#include <QHash>
#include <QStandardItem>
#include <QString>

#include <memory>

// A type or user node of the device tree whose "label  (count)" text is made
// the first time the node is looked at rather than when the tree is built.
// A device's nodes stay hidden until the device is expanded, and counting
// years of measurements of every device at start made the window take as
// long to appear as the history was long.
//
// All counts of a device are read together, by grouped statements, the first
// time any of its type or user nodes is asked for its text or one of the
// tree's roles. A user list shows no count, but looking at it reads them too:
// a measurement is deleted only from a list, the list is filled only after a
// node of its device was selected and its roles read, so the counts are read
// before the first deletion, and every deletion after it lowers one by one
// (read after it, they would be lowered twice). A text set later (setText)
// wins.
class TreeCountNode : public QStandardItem
{
public:
    // The counts of one device's nodes, shared by them and read once.
    class Counts
    {
    public:
        explicit Counts(const QString& sn);
        // The measurements of a type on the device; of one user when userid
        // is not empty.
        int of(int func, const QString& userid);
        bool isRead() const { return m_read; }

    private:
        QString m_sn;
        bool m_read = false;
        QHash<int, int> m_types;
        QHash<DbOperator::UserTypeKey, int> m_users;
    };

    // showsCount false: a user list, whose text is its label alone.
    TreeCountNode(std::shared_ptr<Counts> counts, const QString& label, int func, const QString& userid,
                  bool showsCount = true);

    QVariant data(int role = Qt::UserRole + 1) const override;
    // Whether the text has been made (the count read for it).
    bool isCounted() const { return m_made; }

private:
    bool makesText(int role) const;

    std::shared_ptr<Counts> m_counts;
    QString m_label;
    int m_func;
    QString m_userid;
    bool m_showsCount;
    mutable QString m_text;
    mutable bool m_made = false;
};
