/*
 * A tree item whose text, label plus count, is made the first time a view or the window reads it.
 * The count comes from a Counts object shared by every node of one device, which queries the
 * database once for all type and user counts.
 */
#include "browser/treecountnode.h"

#include "browser/devicetreebuilder.h"

TreeCountNode::Counts::Counts(const QString& sn)
    : m_sn(sn)
{
}

int TreeCountNode::Counts::of(int func, const QString& userid)
{
    // The first call reads both tables for the whole device; every later call, from any node
    // sharing this object, uses the hashes.
    if (!m_read) {
        DbOperator* db = DbOperator::instance();
        m_types = db->checkCounts(m_sn);
        m_users = db->userCheckCounts(m_sn);
        m_read = true;
    }
    // An empty userid asks for the type's count, otherwise the user's count. Missing entries give
    // 0.
    return userid.isEmpty() ? m_types.value(func) : m_users.value(qMakePair(userid, func));
}

TreeCountNode::TreeCountNode(std::shared_ptr<Counts> counts, const QString& label, int func, const QString& userid,
                             bool showsCount)
    : m_counts(std::move(counts))
    , m_label(label)
    , m_func(func)
    , m_userid(userid)
    , m_showsCount(showsCount)
{
}

bool TreeCountNode::makesText(int role) const
{
    // Not the flags and looks the item asks itself for while it is set up;
    // only what a view shows and what the window acts on.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case ROLE_KIND:
    case ROLE_FUNC:
    case ROLE_USERID:
    case ROLE_SN:
        return true;
    default:
        return false;
    }
}

QVariant TreeCountNode::data(int role) const
{
    // m_made latches, so the counts are asked for at most once per node, and only for roles that
    // makesText accepts.
    if (!m_made && makesText(role) && m_counts) {
        const int count = m_counts->of(m_func, m_userid);
        m_text = m_showsCount ? DeviceTreeBuilder::countText(m_label, count) : m_label;
        m_made = true;
    }
    const QVariant stored = QStandardItem::data(role);
    // Once setText stores a display value, that stored text wins over m_text.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && !stored.isValid())
        return m_text;
    return stored;
}
