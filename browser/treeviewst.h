#pragma once

#include <QTreeView>

// The device tree's view. Reports every change of the current index, however
// it came about (mouse, keyboard or program).
class TreeViewST : public QTreeView
{
    Q_OBJECT

public:
    explicit TreeViewST(QWidget* parent = nullptr);

signals:
    void selectItemChanged(QModelIndex current, QModelIndex previous);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};
