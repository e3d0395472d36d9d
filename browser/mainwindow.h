#pragma once

#include "browser/devicetreebuilder.h"
#include "catalogue/checkfunc.h"

#include <QMainWindow>
#include <QModelIndex>
#include <QStringList>

namespace Ui {
class MainWindow;
}

class CheckDispController;
class QDialog;
class QStandardItemModel;
class SyncDlg;
class TreeViewST;
class MyListWidget;

// The browser window: the device tree on the left, the measurement list on
// the right, the buttons above them.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The settings dialog and the about box belong to the application shell,
    // above this window; the shell hands their makers in before a window
    // opens. The settings maker connects its dialog's configChange() to
    // onConfigChanged(). Without a maker the button is not offered.
    using DialogMaker = QDialog* (*)(MainWindow* window);
    static void setSettingsDialogMaker(DialogMaker maker);
    static void setAboutDialogMaker(DialogMaker maker);

    CheckDispController* controller() const { return m_controller; }
    SyncDlg* syncDialog() const { return m_syncDlg; }
    QStandardItemModel* treeModel() const { return m_model; }
    DeviceTreeBuilder& treeBuilder() { return m_treeBuilder; }
    TreeViewST* treeView() const;
    MyListWidget* listWidget() const;
    QString currentSn() const { return m_currentSn; }

public slots:
    void on_btnConn_clicked();
    void onTreeSelectItemChanged(QModelIndex current, QModelIndex previous);
    void onDeleteCheckItem(QString sn, CHECKFUNC checkFunc, QString userid);
    void onDownloadEnd(QString sn);
    void on_btnAbout_clicked();
    void on_btnSetting_clicked();
    void on_btnPrint_clicked();
    void on_btnPDF_clicked();
    void on_btnEDF_clicked();
    void onConnectChanged(QStringList lostConn, QStringList newConn);
    void onConfigChanged();
    void on_btnShare_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void restoreGeometryFromConfig();
    void fixButtonWidths();
    void showNode(const QModelIndex& index);
    // The node Print and Save as PDF work on.
    QModelIndex firstSelectedNode() const;

    Ui::MainWindow* ui;
    DeviceTreeBuilder m_treeBuilder;
    QStandardItemModel* m_model = nullptr;
    CheckDispController* m_controller = nullptr;
    SyncDlg* m_syncDlg = nullptr;
    QString m_currentSn;
};
