/*
 * This is the browser window. It ties together the device tree built by DeviceTreeBuilder, the
 * measurement list run by CheckDispController, and the sync dialog. Selecting a tree node goes
 * through showNode, which sets the controller's filter from the node's sn, func and userid roles.
 * Sync events refresh the tree and the online icons, and deleting a card lowers the tree's counts.
 * Print, PDF and EDF collect reports through ReportSelection. The settings and about dialogs come
 * from makers stored in process-wide atomics, and these must be set before a window is built for
 * their buttons to be enabled.
 */
#include "browser/mainwindow.h"
#include "ui_mainwindow.h"

#include "app/base/appconfig.h"
#include "browser/checkdispcontroller.h"
#include "browser/reportselection.h"
#include "cards/checkitembase.h"
#include "cards/ionconfigchanged.h"
#include "cards/mymessagebox.h"
#include "cards/stylesheet.h"
#include "catalogue/checkhelper.h"
#include "catalogue/resourceicon.h"
#include "device/ui/devicewidget.h"
#include "device/ui/syncdlg.h"
#include "report/edfexport.h"
#include "report/reportdocument.h"
#include "report/ui/edfexportdlg.h"
#include "report/ui/reportviewer.h"
#include "report/ui/slmreportviewer.h"
#include "upload/ui/uploaddlg.h"

#include <QAtomicPointer>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardItemModel>

#include <type_traits>

namespace {

// QAtomicPointer takes the pointee type, so the function-pointer type has its pointer removed.
// Release stores paired with acquire loads make a maker set on one thread fully visible on
// another.
QAtomicPointer<std::remove_pointer_t<MainWindow::DialogMaker>> g_settingsMaker {nullptr};
QAtomicPointer<std::remove_pointer_t<MainWindow::DialogMaker>> g_aboutMaker {nullptr};

// Modal, gone when closed, like every dialog opened on demand.
void showModal(QDialog* dialog)
{
    // A maker may return null, and nothing is shown then.
    if (!dialog)
        return;
    dialog->setModal(true);
    // WA_DeleteOnClose frees each dialog when it closes, so repeated clicks do not pile up hidden
    // dialogs.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

} // namespace

void MainWindow::setSettingsDialogMaker(DialogMaker maker)
{
    g_settingsMaker.storeRelease(maker);
}

void MainWindow::setAboutDialogMaker(DialogMaker maker)
{
    g_aboutMaker.storeRelease(maker);
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    CheckHelper::initEcgResultTexts();

    m_controller = new CheckDispController(this);
    m_controller->setListWidget(ui->listWidget);

    setWindowIcon(ResourceIcon::icon(QStringLiteral(":/didevaz")));
    setWindowTitle(tr("Halvien Orb Browser"));
    ui->btnPrint->setToolTip(tr("Select multiple records using CTRL and SHIFT key"));
    ui->btnPDF->setToolTip(tr("Select multiple records using CTRL and SHIFT key"));
    ui->btnEDF->setText(EdfExport::actionText());
    ui->btnEDF->setToolTip(tr("Select multiple records using CTRL and SHIFT key"));
    ui->btnConn->setToolTip(tr("Connect"));
    ui->btnSetting->setToolTip(tr("Setting"));
    ui->btnAbout->setToolTip(tr("About me"));
    ui->btnShare->setToolTip(tr("Upload all data to the cloud."));
    ui->treeView->setIconSize(QSize(24, 24));
    ui->btnShare->show();

    // The enabled state is fixed here from whether a maker is set. The click handlers still check
    // the maker before using it.
    ui->btnSetting->setEnabled(g_settingsMaker.loadAcquire() != nullptr);
    ui->btnAbout->setEnabled(g_aboutMaker.loadAcquire() != nullptr);

    m_syncDlg = new SyncDlg(this);
    m_syncDlg->setModal(true);

    // The builder fills the model before the view is attached. loadAll leaves the counts unread,
    // so startup does not query counts for every device.
    m_model = new QStandardItemModel(this);
    m_treeBuilder.setModel(m_model);
    m_treeBuilder.loadAll();
    ui->treeView->setModel(m_model);
    ui->treeView->setHeaderHidden(true);

    // The first device is selected and shown by a direct call, because the selection signal is
    // connected only below.
    if (m_model->rowCount() > 0) {
        const QModelIndex first = m_model->index(0, 0);
        ui->treeView->setCurrentIndex(first);
        onTreeSelectItemChanged(first, QModelIndex());
    }

    connect(ui->treeView, &TreeViewST::selectItemChanged, this, &MainWindow::onTreeSelectItemChanged);
    // A report viewer's Share button uploads the measurement it shows, with
    // the pages as the viewer paints them.
    connect(m_controller, &CheckDispController::reportViewerOpened, this, [](ReportViewerBase* viewer) {
        // The viewer is the context object, so this connection goes away with the viewer.
        connect(viewer, &ReportViewerBase::shareRequested, viewer, [viewer]() {
            // Only these two viewer types are shared; a share request from any other viewer does
            // nothing.
            if (auto* ecg = qobject_cast<ReportViewer*>(viewer))
                UploadDlg::shareMeasurement(ecg, ecg->reportData());
            else if (auto* night = qobject_cast<SlmReportViewer*>(viewer))
                UploadDlg::shareMeasurement(night, night->reportData());
        });
    });
    // A direct connection lowers the tree count inside the controller's emit, before the
    // controller goes on.
    connect(m_controller, &CheckDispController::deleteCheckItem, this, &MainWindow::onDeleteCheckItem,
            Qt::DirectConnection);
    connect(m_syncDlg, &SyncDlg::downloadEnd, this, &MainWindow::onDownloadEnd);
    connect(m_syncDlg, &SyncDlg::connectChange, this, &MainWindow::onConnectChanged, Qt::DirectConnection);

    StyleSheet::apply(this, QStringLiteral(":/res/qss/mainwindow_jp.qss"));

    // Geometry and the button widths are set last, after the stylesheet is applied.
    restoreGeometryFromConfig();
    fixButtonWidths();
}

MainWindow::~MainWindow()
{
    // The cards point at the controller's records; empty the list while both
    // still exist.
    delete m_controller;
    // The pointer is nulled so nothing later in destruction reaches the freed controller through
    // it.
    m_controller = nullptr;
    delete ui;
}

TreeViewST* MainWindow::treeView() const
{
    return ui->treeView;
}

MyListWidget* MainWindow::listWidget() const
{
    return ui->listWidget;
}

void MainWindow::restoreGeometryFromConfig()
{
    AppConfig* config = AppConfig::instance();
    // A maximized window ignores the saved size and position.
    if (config->maxSize()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    const QSize size = config->mainwindowSize();
    // An empty size means nothing was saved, so the default geometry stays.
    if (size.isEmpty())
        return;
    // A position on a screen that is no longer attached would hide the
    // window; keep the default position then.
    const QPoint pos = config->mainwindowPos();
    // The probe point lies 40 pixels right and down from the saved corner. For example, a saved
    // pos of (-10, 0) is still restored if (30, 40) falls on a screen.
    if (QGuiApplication::screenAt(pos + QPoint(40, 40)))
        move(pos);
    resize(size);
}

void MainWindow::fixButtonWidths()
{
    const struct {
        QPushButton* button;
        int margin;
    } buttons[] = {
        {ui->btnConn, 95}, {ui->btnPrint, 98}, {ui->btnPDF, 110}, {ui->btnEDF, 110}, {ui->btnSetting, 90}, {ui->btnAbout, 120},
    };
    for (const auto& b : buttons)
        b.button->setFixedWidth(b.button->fontMetrics().horizontalAdvance(b.button->text()) + b.margin);
}

void MainWindow::on_btnConn_clicked()
{
    m_syncDlg->show();
}

void MainWindow::showNode(const QModelIndex& index)
{
    // itemFromIndex gives null for an invalid index, such as an empty selection.
    QStandardItem* item = m_model->itemFromIndex(index);
    if (!item)
        return;
    const int kind = item->data(ROLE_KIND).toInt();
    // m_currentSn is updated for every node kind; Print, PDF, Share and the PDF file name use it.
    m_currentSn = item->data(ROLE_SN).toString();
    switch (kind) {
    case NODE_DEVICE:
        m_controller->showDevice(m_currentSn, item->data(ROLE_ONLINE).toBool());
        break;
    case NODE_TYPE:
    // A user-list node filters only by type, with an empty userid, so the list shows all users of
    // that type.
    case NODE_TYPE_USERS:
        m_controller->setFilter(m_currentSn, item->data(ROLE_FUNC).toInt(), QString());
        m_controller->refresh();
        break;
    case NODE_USER:
        m_controller->setFilter(m_currentSn, item->data(ROLE_FUNC).toInt(), item->data(ROLE_USERID).toString());
        m_controller->refresh();
        break;
    default:
        break;
    }
}

void MainWindow::onTreeSelectItemChanged(QModelIndex current, QModelIndex previous)
{
    Q_UNUSED(previous);
    showNode(current);
}

void MainWindow::onDeleteCheckItem(QString sn, CHECKFUNC checkFunc, QString userid)
{
    m_treeBuilder.decrementCount(sn, checkFunc, userid);
}

void MainWindow::onDownloadEnd(QString sn)
{
    // The refresh reads counts at once and keeps existing nodes, so the current index stays valid.
    m_treeBuilder.refreshDevice(sn);
    const QModelIndex current = ui->treeView->currentIndex();
    ui->treeView->expand(current);
    // The list of the downloaded device would otherwise go on showing what
    // was there before the download.
    if (current.isValid() && current.data(ROLE_SN).toString() == sn && !m_controller->isReportOpen())
        showNode(current);
}

void MainWindow::on_btnAbout_clicked()
{
    if (DialogMaker maker = g_aboutMaker.loadAcquire())
        showModal(maker(this));
}

void MainWindow::on_btnSetting_clicked()
{
    if (DialogMaker maker = g_settingsMaker.loadAcquire())
        showModal(maker(this));
}

// The first selected index is used as the node.
QModelIndex MainWindow::firstSelectedNode() const
{
    const QModelIndexList nodes = ui->treeView->selectionModel()->selectedIndexes();
    return nodes.isEmpty() ? QModelIndex() : nodes.first();
}

void MainWindow::on_btnPrint_clicked()
{
    const ReportSelection selection = ReportSelection::collect(m_controller, firstSelectedNode(), m_currentSn);
    if (selection.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // If the dialog is cancelled, nothing is printed and no message is shown.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!ReportDocument::print(printer, selection.reports()))
        MyMessageBox::showMessage(this, tr("Message"), tr("Printing failed"));
}

void MainWindow::on_btnPDF_clicked()
{
    const ReportSelection selection = ReportSelection::collect(m_controller, firstSelectedNode(), m_currentSn);
    if (selection.isEmpty())
        return;
    AppConfig* config = AppConfig::instance();
    // The proposed file goes in the last save folder; the name comes from the selection, the
    // device and the current time.
    const QString proposed = config->lastSaveDir() + QLatin1Char('/')
                             + selection.pdfFileName(m_currentSn, QDateTime::currentDateTime());
    const QString path = QFileDialog::getSaveFileName(this, tr("Save As"), proposed, tr("PDF File(*.pdf)"));
    if (path.isEmpty())
        return;
    // The folder is remembered once a path is chosen, even if writing the PDF then fails.
    config->setLastSaveDir(CheckHelper::dirOfPath(path));
    if (!ReportDocument::writePdf(path, selection.reports()))
        MyMessageBox::showMessage(this, tr("Message"), tr("create pdf failed"));
}

void MainWindow::on_btnEDF_clicked()
{
    const ReportSelection selection = ReportSelection::collect(m_controller, firstSelectedNode(), m_currentSn);
    if (selection.isEmpty())
        return;
    EdfExportDlg::exportReports(this, selection.reports());
}

void MainWindow::on_btnShare_clicked()
{
    UploadDlg::shareDevice(this, m_currentSn);
}

// The lost list is handled first and the new list second, so a serial number in both ends online.
// For example, lost {A} with new {A} leaves A online.
void MainWindow::onConnectChanged(QStringList lostConn, QStringList newConn)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* item = m_model->item(row);
        if (lostConn.contains(item->data(ROLE_SN).toString())) {
            item->setData(false, ROLE_ONLINE);
            m_treeBuilder.setOnline(item, false);
        }
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* item = m_model->item(row);
        if (newConn.contains(item->data(ROLE_SN).toString())) {
            item->setData(true, ROLE_ONLINE);
            m_treeBuilder.setOnline(item, true);
        }
    }
    // A new connection opens the sync dialog unless a report viewer is open.
    if (!newConn.isEmpty() && !m_controller->isReportOpen())
        m_syncDlg->show();

    const QModelIndex current = ui->treeView->currentIndex();
    // When a device node is current, row 0 of the list holds that device's card, which gets the
    // new online state.
    if (current.isValid() && current.data(ROLE_KIND).toInt() == NODE_DEVICE && ui->listWidget->count() > 0) {
        auto* card = qobject_cast<DeviceWidget*>(ui->listWidget->itemWidget(ui->listWidget->item(0)));
        if (card)
            card->setOnline(current.data(ROLE_ONLINE).toBool());
    }
}

void MainWindow::onConfigChanged()
{
    const QModelIndex current = ui->treeView->currentIndex();
    if (!current.isValid() || current.data(ROLE_KIND).toInt() == NODE_DEVICE)
        return;
    const int func = current.data(ROLE_FUNC).toInt();
    // Only these three types are refreshed after a settings change; other types and device nodes
    // are left as they are.
    if (func != FUNC_PEDO && func != FUNC_TEMP && func != FUNC_SPOT)
        return;
    m_controller->onConfigChanged();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    AppConfig* config = AppConfig::instance();
    // The maximized flag is saved with the position and size; restoreGeometryFromConfig uses the
    // flag first.
    config->setMaxSize(isMaximized());
    config->setMainwindowPos(pos());
    config->setMainwindowSize(size());
    config->save();
    event->accept();
}
