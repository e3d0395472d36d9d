/*
 * Builds and maintains a Qt item tree from the database: one node per device, with
 * measurement-type nodes under it and per-user nodes under the types that have users. typeNodesOf
 * turns one device's database rows into a list of NodePlan values. updateTypeNodes makes a device
 * node's children match that list, and it reuses items that already match. loadAll creates
 * TreeCountNode children that share one Counts object per device, so the counts are read only when
 * needed; refreshDevice reads the counts at once. decrementCount edits the "(n)" at the end of a
 * node's text directly. Nothing happens until setModel has been given a model.
 */
#include "browser/devicetreebuilder.h"

#include "browser/treecountnode.h"
#include "catalogue/checkhelper.h"
#include "catalogue/resourceicon.h"
#include "db/dboperator.h"

#include <QStandardItemModel>

// One node the tree should hold. kind and func carry TreeNodeKind and CHECKFUNC values, userid is
// set only for NODE_USER, and children are filled only for a NODE_TYPE_USERS list.
struct DeviceTreeBuilder::NodePlan {
    int kind = 0;
    int func = 0;
    QString userid;
    QString label;
    // -1 for a user list, which shows no count, and for a count not read yet.
    int count = -1;
    QList<NodePlan> children;

    // updateTypeNodes compares this with an item's text to decide whether to rewrite it. For
    // example, label "Label" with count 3 gives "Label  (3)", and with count -1 it gives "Label".
    QString text() const { return count < 0 ? label : DeviceTreeBuilder::countText(label, count); }
};

namespace {

// Type nodes under a device, in the order they are shown.
const CHECKFUNC kCountedTypes[] = {FUNC_PELINDRA, FUNC_ECG, FUNC_OXI, FUNC_TEMP, FUNC_SLM};

// isXUser is passed to deviceUserList as the list selector. typeNodesOf also uses it as the cache
// key, so the three types with 1 share one query.
struct UserType {
    CHECKFUNC func;
    int isXUser;
};
const UserType kUserTypes[] = {
    {FUNC_PEDO, 1},
    {FUNC_NIBP, 1},
    {FUNC_DAILY, 0},
    {FUNC_SPOT, 1},
};

// What the builder itself reads of a node: a counted node is not made to
// count by that.
QVariant stored(const QStandardItem* item, int role)
{
    // A qualified call is bound statically, so it skips TreeCountNode::data even on a
    // TreeCountNode.
    return item->QStandardItem::data(role);
}

bool sameNode(const QStandardItem* item, int kind, int func, const QString& userid)
{
    // A node's identity for matching is kind, func and userid; sn is left out because every child
    // of one device carries the same sn. Type nodes have no stored userid, and the invalid
    // QVariant gives an empty string, which equals the plan's empty userid.
    return stored(item, ROLE_KIND).toInt() == kind && stored(item, ROLE_FUNC).toInt() == func
        && stored(item, ROLE_USERID).toString() == userid;
}

} // namespace

// The icons are owned here and deleted in the destructor, which is why copying is deleted in the
// header.
DeviceTreeBuilder::DeviceTreeBuilder()
    : m_online(new QIcon(ResourceIcon::icon(QStringLiteral(":/treeOnline"))))
    , m_offline(new QIcon(ResourceIcon::icon(QStringLiteral(":/treeOffline"))))
    , m_user(new QIcon(ResourceIcon::icon(QStringLiteral(":/user"))))
{
}

DeviceTreeBuilder::~DeviceTreeBuilder()
{
    delete m_online;
    delete m_offline;
    delete m_user;
}

void DeviceTreeBuilder::setModel(QStandardItemModel* model)
{
    m_model = model;
}

QString DeviceTreeBuilder::countText(const QString& label, int count)
{
    // updateTypeNodes, TreeCountNode and decrementCount all depend on this format. For example,
    // ("Label", 12) gives "Label  (12)", and decrementCount later finds the number between the
    // last "(" and ")".
    return QStringLiteral("%1  (%2)").arg(label).arg(count);
}

QStandardItem* DeviceTreeBuilder::newDeviceNode(const QString& sn, bool online)
{
    auto* item = new QStandardItem(QStringLiteral("Halvien_") + sn);
    item->setEditable(false);
    item->setIcon(online ? *m_online : *m_offline);
    // The height of 24 matches the 24x24 icon size the main window sets on the tree view.
    item->setSizeHint(QSize(5, 24));
    // MainWindow::showNode reads ROLE_ONLINE to tell the device card whether the device is
    // connected.
    item->setData(online, ROLE_ONLINE);
    item->setData(int(NODE_DEVICE), ROLE_KIND);
    item->setData(sn, ROLE_SN);
    return item;
}

void DeviceTreeBuilder::loadAll()
{
    if (!m_model)
        return;
    // Every device starts offline here. MainWindow::onConnectChanged switches devices to online
    // when the sync dialog reports them.
    const QVector<DeviceInfo> devices = DbOperator::instance()->allDevices();
    for (const DeviceInfo& device : devices) {
        QStandardItem* item = newDeviceNode(device.sn, false);
        m_model->appendRow(item);
        // The counts are read when the device's nodes are first looked at.
        updateTypeNodes(item, device, std::make_shared<TreeCountNode::Counts>(device.sn));
    }
}

// The result lists kCountedTypes first and kUserTypes second, in table order, each filtered by the
// device's hardware major version. The reconcile step relies on this order staying the same
// between calls.
QList<DeviceTreeBuilder::NodePlan> DeviceTreeBuilder::typeNodesOf(const DeviceInfo& device, bool counted) const
{
    DbOperator* db = DbOperator::instance();
    // Counted for the whole device at once: one statement per node scanned
    // the tables over and over.
    QHash<int, int> counts;
    if (counted)
        counts = db->checkCounts(device.sn);
    QList<NodePlan> plans;
    for (CHECKFUNC func : kCountedTypes) {
        if (!CheckHelper::modelSupports(device.hwMajor, func))
            continue;
        NodePlan plan;
        plan.kind = NODE_TYPE;
        plan.func = func;
        plan.label = CheckHelper::displayName(func);
        if (counted)
            plan.count = counts.value(func);
        plans << plan;
    }
    QHash<int, QVector<DbOperator::DeviceUser>> usersOfKind;
    QHash<DbOperator::UserTypeKey, int> userCounts;
    // This starts true when no counts are wanted, so userCheckCounts is never called in that case.
    // Otherwise it is called at most once, and only when some supported type has at least one
    // user.
    bool userCountsRead = !counted;
    for (const UserType& type : kUserTypes) {
        if (!CheckHelper::modelSupports(device.hwMajor, type.func))
            continue;
        if (!usersOfKind.contains(type.isXUser))
            usersOfKind.insert(type.isXUser, db->deviceUserList(device.sn, type.isXUser));
        const QVector<DbOperator::DeviceUser>& users = usersOfKind[type.isXUser];
        if (!users.isEmpty() && !userCountsRead) {
            userCounts = db->userCheckCounts(device.sn);
            userCountsRead = true;
        }
        NodePlan plan;
        plan.kind = NODE_TYPE_USERS;
        plan.func = type.func;
        plan.label = CheckHelper::displayName(type.func);
        for (const DbOperator::DeviceUser& user : users) {
            NodePlan child;
            child.kind = NODE_USER;
            child.func = type.func;
            child.userid = user.userid;
            child.label = user.label;
            if (counted)
                child.count = userCounts.value(qMakePair(user.userid, int(type.func)));
            plan.children << child;
        }
        plans << plan;
    }
    return plans;
}

// sn goes on every node so the window can read the device from any selected node. ROLE_USERID is
// written only when non-empty, so type nodes carry none and match plans with an empty userid.
static void applyPlanData(QStandardItem* item, int kind, int func, const QString& userid, const QString& sn)
{
    item->setEditable(false);
    item->setData(sn, ROLE_SN);
    item->setData(kind, ROLE_KIND);
    item->setData(func, ROLE_FUNC);
    if (!userid.isEmpty())
        item->setData(userid, ROLE_USERID);
}

// Brings the children of a device node in line with the database. Nodes that
// still exist are updated in place, so the view keeps its selection and the
// expansion of user lists across a refresh. With lazyCounts, new nodes read
// the device's counts from it when first looked at; without, the counts are
// read now.
void DeviceTreeBuilder::updateTypeNodes(QStandardItem* deviceItem, const DeviceInfo& device,
                                        const std::shared_ptr<TreeCountNode::Counts>& lazyCounts)
{
    // A null lazyCounts means the counts are read now.
    const QList<NodePlan> plans = typeNodesOf(device, !lazyCounts);

    // Walks the wanted plans in order; row is the next position to fill. For each plan it looks
    // for a matching child at or after row. If one is found, the children between row and the
    // match are dropped; otherwise a new item is inserted at row. At the end, children past the
    // last filled row are removed. Example: children A,B,C with wanted A,C keeps A at 0, removes
    // B, and keeps C at row 1.
    auto reconcile = [this, &device, &lazyCounts](QStandardItem* parent, const QList<NodePlan>& wanted,
                                                  auto& self) -> void {
        int row = 0;
        for (const NodePlan& plan : wanted) {
            int found = -1;
            for (int r = row; r < parent->rowCount(); ++r) {
                if (sameNode(parent->child(r), plan.kind, plan.func, plan.userid)) {
                    found = r;
                    break;
                }
            }
            const bool lazy = lazyCounts != nullptr;
            QStandardItem* item = nullptr;
            if (found < 0) {
                // User lists get showsCount false, so they show the bare label.
                if (lazy)
                    item = new TreeCountNode(lazyCounts, plan.label, plan.func, plan.userid,
                                             plan.kind != NODE_TYPE_USERS);
                else
                    item = new QStandardItem;
                parent->insertRow(row, item);
            } else {
                // Children between row and the match have no plan left and are removed, which
                // moves the match up to row.
                if (found > row)
                    parent->removeRows(row, found - row);
                item = parent->child(row);
            }
            applyPlanData(item, plan.kind, plan.func, plan.userid, device.sn);
            if (!lazy) {
                // A counted node never looked at has no text to compare.
                const auto* counted = dynamic_cast<const TreeCountNode*>(item);
                // Once setText stores a DisplayRole value on a TreeCountNode, that stored text is
                // what its data() returns from then on.
                if ((counted && !counted->isCounted()) || item->text() != plan.text())
                    item->setText(plan.text());
            }
            const QIcon icon = plan.kind == NODE_USER ? *m_user : CheckHelper::treeIcon(CHECKFUNC(plan.func));
            // Reused items keep the icon they already have.
            if (found < 0)
                item->setIcon(icon);
            // Recursing with the plan's children, which are empty for a plain type, also clears
            // any rows such a node holds.
            if (plan.kind == NODE_TYPE_USERS || item->rowCount() > 0)
                self(item, plan.children, self);
            ++row;
        }
        // Rows past the last filled position have no matching plan.
        if (parent->rowCount() > row)
            parent->removeRows(row, parent->rowCount() - row);
    };
    // The lambda is passed itself so it can recurse into user lists.
    reconcile(deviceItem, plans, reconcile);
}

QStandardItem* DeviceTreeBuilder::deviceNode(const QString& sn) const
{
    if (!m_model)
        return nullptr;
    // Only top-level rows are searched, one by one.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStandardItem* item = m_model->item(r);
        if (item && stored(item, ROLE_SN).toString() == sn)
            return item;
    }
    return nullptr;
}

void DeviceTreeBuilder::setOnline(QStandardItem* node, bool online)
{
    // Only the icon changes here; callers set ROLE_ONLINE themselves.
    if (node)
        node->setIcon(online ? *m_online : *m_offline);
}

void DeviceTreeBuilder::refreshDevice(const QString& sn)
{
    if (!m_model)
        return;
    const DeviceInfo device = DbOperator::instance()->device(sn);
    // A serial number the database does not know leaves the tree untouched.
    if (device.isEmpty())
        return;
    QStandardItem* item = deviceNode(sn);
    if (!item) {
        // A device downloaded for the first time is connected right now.
        item = newDeviceNode(sn, true);
        m_model->insertRow(0, item);
    }
    // A null pointer makes typeNodesOf read the counts at once, so the refreshed nodes show
    // current numbers straight away.
    updateTypeNodes(item, device, nullptr);
}

// For every type node under the device whose func matches, it steps to the child with the given
// userid when one exists, otherwise it keeps the type node. It then lowers the number in the last
// parentheses of that text by one, never below 0. For example, "Label  (5)" becomes "Label  (4)",
// and "(0)" stays "(0)".
void DeviceTreeBuilder::decrementCount(const QString& sn, int type, const QString& userid)
{
    QStandardItem* device = deviceNode(sn);
    if (!device)
        return;
    for (int r = 0; r < device->rowCount(); ++r) {
        QStandardItem* typeNode = device->child(r);
        // Unlike sameNode, this reads through the virtual data(), so a lazily counted node makes
        // its text here if it had not yet done so.
        if (typeNode->data(ROLE_FUNC).toInt() != type)
            continue;
        QStandardItem* target = typeNode;
        for (int u = 0; u < typeNode->rowCount(); ++u) {
            // An empty userid matches no user child, because children always carry a non-empty
            // ROLE_USERID; the type node itself is then the target.
            if (typeNode->child(u)->data(ROLE_USERID).toString() == userid) {
                target = typeNode->child(u);
                break;
            }
        }
        const QString text = target->text();
        const int open = text.lastIndexOf(QLatin1Char('('));
        const int close = text.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close <= open)
            continue; // a node without a count (a user list) stays as it is
        bool ok = false;
        const int count = text.mid(open + 1, close - open - 1).toInt(&ok);
        if (!ok)
            continue;
        // left(open + 1) keeps the label and "(". The closing ")" is added back, and any text
        // after the old ")" is dropped.
        target->setText(text.left(open + 1) + QString::number(qMax(0, count - 1)) + QLatin1Char(')'));
    }
}
