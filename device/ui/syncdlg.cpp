/*
 * Runs the sync dialog. A device manager in its own thread scans for monitors every
 * kScanIntervalMs, and each hasNewConnect matches the cards to its current devices, wiring each
 * new card to its device's download signals. Download starts one download at a time, by serial
 * number; downloading and downloadSn hold it until deviceDownloadEnd, whose folder is then
 * imported into the database in the GUI thread, and while it is held the dialog does not close.
 * Refused monitors become a notice, on Linux with a command that installs the udev rule.
 */
#include "device/ui/syncdlg.h"
#include "ui_syncdlg.h"

#include "app/base/appconfig.h"
#include "app/base/privatefiles.h"
#include "cards/mymessagebox.h"
#include "cards/stylesheet.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"
#include "device/deviceimporter.h"
#include "device/devicemanager.h"
#include "device/halviendevice.h"
#include "device/ui/downloaddevicewidget.h"
#include "device/udevrule.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QTimer>

#include <algorithm>

SyncDlg::SyncDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::SyncDlg)
{
    ui->setupUi(this);
    setWindowTitle(tr("connect"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    StyleSheet::apply(this, QStringLiteral(":/res/qss/sync.qss"));

    // Made without parent so it can move to its thread; deleted in the destructor once that thread
    // has ended.
    m_manager = new deviceManager;
    m_manager->moveToThread(&m_managerThread);
    m_managerThread.setObjectName(QStringLiteral("device manager"));
    connect(m_manager, &deviceManager::hasNewConnect, this, &SyncDlg::refreshDevList);
    connect(m_manager, &deviceManager::deviceDownloadEnd, this, &SyncDlg::onDownloadEnd);
    connect(m_manager, &deviceManager::refusedChanged, this, &SyncDlg::onRefusedChanged);
    ui->labelNotice->setVisible(false);
    ui->editFixCommand->setVisible(false);
    ui->btnCopyCommand->setVisible(false);
    connect(ui->listWidget, &QListWidget::itemDoubleClicked, this, &SyncDlg::onItemDoubleClicked);
    // Started after the connections, so no signal of the first scan is lost.
    m_managerThread.start(QThread::InheritPriority);

    m_timer = new QTimer(this);
    m_timer->setInterval(kScanIntervalMs);
    // requestScan only queues: the scan itself runs in the manager's thread.
    connect(m_timer, &QTimer::timeout, m_manager, &deviceManager::requestScan, Qt::DirectConnection);
    m_timer->start();
}

SyncDlg::~SyncDlg()
{
    // No new scans, then the manager's shutdown, then its thread ends; deleting it only after wait
    // leaves no slot of its running.
    m_timer->stop();
    m_manager->shutdown();
    m_managerThread.quit();
    m_managerThread.wait();
    delete m_manager;
    // A download that ended but was never imported leaves its folder.
    if (downloading && !downloadSn.isEmpty()) {
        const QString folder = DeviceFiles::downloadFolder(AppConfig::instance()->dataDir(), downloadSn);
        QString error;
        if (!folder.isEmpty() && !PrivateFiles::removeTree(folder, &error))
            qWarning().noquote() << "cannot remove the abandoned download folder" << folder << ":" << error;
    }
    delete ui;
}

DownloadDeviceWidget* SyncDlg::card(int row) const
{
    QListWidgetItem* item = ui->listWidget->item(row);
    // An item without a card gives null.
    return item ? qobject_cast<DownloadDeviceWidget*>(ui->listWidget->itemWidget(item)) : nullptr;
}

int SyncDlg::cardCount() const
{
    return ui->listWidget->count();
}

void SyncDlg::refreshDevList(QList<halvienDevice*> connectList)
{
    // The list is a snapshot from the manager's thread, whose later scans
    // may have deleted some of its devices by now; the cards are matched
    // against the manager's current list, whose devices stay alive while it
    // is held.
    Q_UNUSED(connectList)
    QStringList lost;
    QStringList added;
    // The devices stay alive only while the callback runs; each matched one is taken out of the
    // copy, so a card and a device pair at most once.
    m_manager->withDevices([&](const QList<halvienDevice*>& current) {
        QList<halvienDevice*> devices = current;
        for (int row = 0; row < ui->listWidget->count();) {
            DownloadDeviceWidget* widget = card(row);
            const auto it = std::find_if(devices.begin(), devices.end(),
                                         [widget](const halvienDevice* d) { return widget && widget->matches(d); });
            if (it != devices.end()) {
                devices.erase(it);
                ++row;
                continue;
            }
            const QString sn = widget ? widget->sn() : QString();
            lost.append(sn);
            // Losing the device being downloaded ends the dialog's hold, so it can close again.
            if (downloading && downloadSn == sn) {
                downloading = false;
                downloadSn.clear();
            }
            delete ui->listWidget->takeItem(row);
        }
        // What no card matched gets a new card.
        for (halvienDevice* device : qAsConst(devices)) {
            auto* widget = new DownloadDeviceWidget(device);
            // The device sends from its worker thread, so these connections are queued into the
            // GUI thread.
            connect(device, &halvienDevice::startDownload, widget, &DownloadDeviceWidget::onDeviceStartDownload);
            connect(device, &halvienDevice::fileCountChanged, widget, &DownloadDeviceWidget::onFileCountChanged);
            connect(device, &halvienDevice::downloadEnd, widget, &DownloadDeviceWidget::onDownloadEnd);
            connect(device, &halvienDevice::downloadFailed, widget, &DownloadDeviceWidget::onDownloadFailed);
            connect(device, &halvienDevice::downloadProgress, widget, &DownloadDeviceWidget::downloadProgress);
            auto* item = new QListWidgetItem(ui->listWidget);
            item->setSizeHint(QSize(10, 110));
            ui->listWidget->setItemWidget(item, widget);
            added.append(device->sn());
        }
    });
    // Selecting the first card gives Download a target without a click.
    if (ui->listWidget->selectedItems().isEmpty() && ui->listWidget->count() > 0)
        ui->listWidget->setCurrentRow(0);
    // A row without a card adds an empty serial to lost.
    emit connectChange(lost, added);
}

void SyncDlg::on_btnRefresh_clicked()
{
    m_manager->requestScan();
}

void SyncDlg::on_btnDownload_clicked()
{
    // One download at a time across all cards.
    if (downloading)
        return;
    const QList<QListWidgetItem*> selected = ui->listWidget->selectedItems();
    if (selected.isEmpty())
        return;
    const DownloadDeviceWidget* widget = card(ui->listWidget->row(selected.first()));
    if (!widget)
        return;
    const QString dataDir = AppConfig::instance()->dataDir();
    // The data folder is checked before any monitor is asked.
    const QString problem = dataFolderProblem(dataDir);
    if (!problem.isEmpty()) {
        MyMessageBox::showMessage(this, tr("Message"), problem, QMessageBox::Ok);
        return;
    }
    // Set before the call and undone when the manager refuses the serial.
    downloading = true;
    downloadSn = widget->sn();
    // By serial number, not row: a scan may have changed the manager's list
    // since the cards were last updated.
    if (!m_manager->downloadDevice(downloadSn, dataDir)) {
        downloading = false;
        downloadSn.clear();
    }
}

void SyncDlg::onItemDoubleClicked(QListWidgetItem* item)
{
    Q_UNUSED(item)
    on_btnDownload_clicked();
}

void SyncDlg::onDownloadEnd(QString path)
{
    // An empty path means nothing to import; the hold is released all the same.
    if (!path.isEmpty()) {
        QElapsedTimer clock;
        clock.start();
        // The import runs in the GUI thread; its time goes to the log.
        DeviceImporter importer(*DbOperator::instance(), AppConfig::instance()->dataDir());
        const QString sn = importer.import(path);
        qDebug().noquote() << "import of" << path << (sn.isEmpty() ? "wrote nothing" : "done") << "in"
                           << clock.elapsed() << "ms";
        if (!importer.keptBack().isEmpty())
            qDebug().noquote() << importer.keptBack().size() << "wave files were stored already, kept as they are";
        if (!sn.isEmpty()) {
            emit downloadEnd(sn);
        } else {
            // The files arrived but nothing could be stored: the card must
            // not go on saying the download succeeded, and says why.
            for (int row = 0; row < cardCount(); ++row) {
                if (card(row) && card(row)->sn() == downloadSn) {
                    // The cause comes before the end: a card that had no failure stores it, and
                    // the end then shows it.
                    card(row)->onDownloadFailed(int(importer.failure()));
                    card(row)->onDownloadEnd(false, QString());
                }
            }
        }
    }
    // Released on every end, an empty path included.
    downloading = false;
    downloadSn.clear();
}

QString SyncDlg::notice() const
{
    return ui->labelNotice->isVisibleTo(this) ? ui->labelNotice->text() : QString();
}

QString SyncDlg::fixCommand() const
{
    return ui->editFixCommand->isVisibleTo(this) ? ui->editFixCommand->text() : QString();
}

void SyncDlg::onRefusedChanged(QList<int> reasons)
{
    QStringList lines;
    QString commandLine;
    QString command;
    // Each known reason adds at most one line; NoAccess on Linux adds its line last.
    for (const int reason : qAsConst(reasons)) {
        switch (reason) {
        case deviceManager::UnknownModel:
            lines.append(tr("A monitor is plugged in whose model this program cannot read, so it is not listed."));
            break;
        case deviceManager::UnusableSerial:
            lines.append(tr("A monitor is plugged in whose serial number cannot name its data folder, so it is not "
                            "listed."));
            break;
        case deviceManager::NoAccess:
#ifdef Q_OS_LINUX
            // Last, right above the command it announces.
            commandLine = tr("A monitor is plugged in that you have no right to open, because the system rule that "
                             "gives you that right is not installed; this command installs it (it asks for your "
                             "password):");
            command = UdevRule::installCommand();
#else
            lines.append(tr("A monitor is plugged in that you have no right to open."));
#endif
            break;
        case deviceManager::NoAccessDespiteRule:
            lines.append(tr("A monitor is plugged in that you have no right to open, although the system rule that "
                            "gives you that right is installed: unplug it and plug it in again while you are logged "
                            "in at this computer's own screen and keyboard."));
            break;
        case deviceManager::InUse:
            lines.append(tr("A monitor is plugged in that another program is using; close that program and the "
                            "monitor appears here."));
            break;
        default:
            break;
        }
    }
    if (!commandLine.isEmpty())
        lines.append(commandLine);
    ui->labelNotice->setText(lines.join(QLatin1Char('\n')));
    ui->labelNotice->setVisible(!lines.isEmpty());
    ui->editFixCommand->setText(command);
    ui->editFixCommand->setToolTip(command);
    // The command is long; the cursor at 0 shows its beginning.
    ui->editFixCommand->setCursorPosition(0);
    ui->editFixCommand->setVisible(!command.isEmpty());
    ui->btnCopyCommand->setVisible(!command.isEmpty());

    // Nothing else shows that a monitor was plugged in: no card comes.
    const auto isAccessProblem = [](int reason) {
        return reason == deviceManager::NoAccess || reason == deviceManager::NoAccessDespiteRule
            || reason == deviceManager::InUse;
    };
    // Only an access reason missing from the last list counts as new. Example: [InUse] then
    // [InUse, NoAccess] is new; [InUse] again is not.
    const bool newProblem = std::any_of(reasons.cbegin(), reasons.cend(), [&](int reason) {
        return isAccessProblem(reason) && !m_refusals.contains(reason);
    });
    m_refusals = reasons;
    // The dialog appears on its own only while hidden, with its parent shown and no other modal
    // dialog open.
    if (newProblem && !isVisible() && parentWidget() && parentWidget()->isVisible()
        && !QApplication::activeModalWidget())
        show();
}

void SyncDlg::on_btnCopyCommand_clicked()
{
    QApplication::clipboard()->setText(ui->editFixCommand->text());
}

QString SyncDlg::dataFolderProblem(const QString& dataDir)
{
    const QFileInfo folder(dataDir);
    // A path of blanks counts as missing.
    if (dataDir.trimmed().isEmpty() || !folder.exists())
        return tr("The data folder %1 does not exist: connect the drive it is on, or create it, and download "
                  "again.").arg(QDir::toNativeSeparators(dataDir));
    if (!folder.isDir())
        return tr("The data folder %1 is not a folder: move the file that has its name away and download again.")
            .arg(QDir::toNativeSeparators(dataDir));
    // A folder must also be executable to create entries in it.
    if (!folder.isWritable() || !folder.isExecutable())
        return tr("The data folder %1 cannot be written to: give yourself the right to write to it and download "
                  "again.").arg(QDir::toNativeSeparators(dataDir));
    return QString();
}

void SyncDlg::on_btnOK_clicked()
{
    // While a download is held, OK does nothing.
    if (!downloading)
        accept();
}

void SyncDlg::done(int result)
{
    // Escape, the close button and OK all end here.
    if (downloading)
        return;
    QDialog::done(result);
}

void SyncDlg::closeEvent(QCloseEvent* event)
{
    if (downloading) {
        // Ignored, the close event leaves the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
