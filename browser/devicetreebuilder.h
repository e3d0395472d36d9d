#pragma once

#include "browser/treecountnode.h"

#include <QIcon>
#include <QString>

#include <memory>

class QStandardItem;
class QStandardItemModel;
struct DeviceInfo;

// Roles carried by every node of the device tree.
enum TreeRole {
    ROLE_KIND = Qt::UserRole + 1,
    ROLE_FUNC = Qt::UserRole + 2,
    ROLE_USERID = Qt::UserRole + 3,
    ROLE_SN = Qt::UserRole + 4,
    ROLE_ONLINE = Qt::UserRole + 5,
};

enum TreeNodeKind {
    NODE_DEVICE = 1,
    NODE_TYPE = 2,
    NODE_TYPE_USERS = 3,
    NODE_USER = 4,
};

// Builds and updates the tree of devices, measurement types and users from
// the database. loadAll() leaves each device's counts to be read when its
// nodes are first looked at (see TreeCountNode); refreshDevice() reads them
// at once.
class DeviceTreeBuilder
{
public:
    DeviceTreeBuilder();
    ~DeviceTreeBuilder();
    DeviceTreeBuilder(const DeviceTreeBuilder&) = delete;
    DeviceTreeBuilder& operator=(const DeviceTreeBuilder&) = delete;

    void setModel(QStandardItemModel* model);
    QStandardItemModel* model() const { return m_model; }

    void loadAll();
    void setOnline(QStandardItem* node, bool online);
    void refreshDevice(const QString& sn);
    void decrementCount(const QString& sn, int type, const QString& userid);

    QStandardItem* deviceNode(const QString& sn) const;

    // "Display name  (count)".
    static QString countText(const QString& label, int count);

private:
    struct NodePlan;
    // The nodes of a device, with their counts or (counted false) without.
    QList<NodePlan> typeNodesOf(const DeviceInfo& device, bool counted) const;
    void updateTypeNodes(QStandardItem* deviceItem, const DeviceInfo& device,
                         const std::shared_ptr<TreeCountNode::Counts>& lazyCounts);
    QStandardItem* newDeviceNode(const QString& sn, bool online);

    QStandardItemModel* m_model = nullptr;
    QIcon* m_online = nullptr;
    QIcon* m_offline = nullptr;
    QIcon* m_user = nullptr;
};
