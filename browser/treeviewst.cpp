/*
 * Passes each current-index change to the base view first, then re-emits both indexes as
 * selectItemChanged.
 */
#include "browser/treeviewst.h"

TreeViewST::TreeViewST(QWidget* parent)
    : QTreeView(parent)
{
}

void TreeViewST::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    emit selectItemChanged(current, previous);
}
