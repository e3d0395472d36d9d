/*
 * Shows one monitor's download on its card in the sync dialog. The device's signals come as
 * startDownload, then fileCountChanged and downloadProgress reports (state 0 opens a file with its
 * byte total, 1 moves its bytes, 2 ends it), then downloadFailed and downloadEnd; the dialog may
 * push a failure and an end of its own after the import. m_failed and m_failure keep the first
 * failure and its cause until the next start, and showProgress swaps the information lines for the
 * bars.
 */
#include "device/ui/downloaddevicewidget.h"
#include "ui_downloaddevicewidget.h"

#include "catalogue/resourceicon.h"
#include "device/devicemanager.h"
#include "device/downloadfailure.h"
#include "device/halviendevice.h"

#include <QHideEvent>

#include <algorithm>

DownloadDeviceWidget::DownloadDeviceWidget(const halvienDevice* device, QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DownloadDeviceWidget)
    , m_sn(device->sn())
    , m_version(device->versionText())
{
    ui->setupUi(this);
    ui->labelDevImage->setPixmap(ResourceIcon::pixmapFor(this, QStringLiteral(":/deviceLogo"), QSize(72, 72)));
    ui->labelDeviceName->setText(device->displayName());
    ui->labelDevString->setText(deviceManager::modelName(device->modelCode()));
    ui->labelSN->setText(tr("Serial Number :") + QLatin1Char(' ') + m_sn);
    ui->labelVersion->setText(tr("Software Version :") + QLatin1Char(' ') + m_version);
    showProgress(false);
}

DownloadDeviceWidget::~DownloadDeviceWidget()
{
    delete ui;
}

bool DownloadDeviceWidget::matches(const halvienDevice* device) const
{
    // A null device never matches; a new version text means a different card.
    return device && device->sn() == m_sn && device->versionText() == m_version;
}

void DownloadDeviceWidget::showProgress(bool progress)
{
    ui->progressBar->setVisible(progress);
    ui->labelProgress->setVisible(progress);
    // The reason line shows only when it has text.
    ui->labelReason->setVisible(progress && !ui->labelReason->text().isEmpty());
    ui->singleFileProgress->setVisible(progress);
    ui->labelDevString->setVisible(!progress);
    ui->labelSN->setVisible(!progress);
    ui->labelVersion->setVisible(!progress);
}

void DownloadDeviceWidget::onDeviceStartDownload(int fileCount)
{
    m_fileCount = fileCount;
    m_filesDone = 0;
    // A new download forgets the last failure, so its verdict starts fresh.
    m_failed = false;
    m_failure = 0;
    ui->labelReason->clear();
    ui->labelReason->setVisible(false);
    ui->progressBar->setMaximum(fileCount);
    ui->progressBar->setValue(0);
    ui->singleFileProgress->setRange(0, 100);
    ui->singleFileProgress->setValue(0);
    ui->labelProgress->setText(tr("progress bar"));
    showProgress(true);
}

void DownloadDeviceWidget::onFileCountChanged(int fileCount)
{
    m_fileCount = fileCount;
    // The maximum never falls below the files done nor to 0. Example: 5 files done and a new count
    // of 3 gives a maximum of 5 and a full bar.
    ui->progressBar->setMaximum(std::max({fileCount, m_filesDone, 1}));
    ui->progressBar->setValue(m_filesDone);
    showFilesDone();
}

void DownloadDeviceWidget::showFilesDone()
{
    // Once every counted file is done, the rest of the time goes to processing. Example: 4 of 4
    // done.
    if (m_filesDone >= m_fileCount)
        ui->labelProgress->setText(tr("Data processing...Please wait..."));
}

void DownloadDeviceWidget::downloadProgress(int state, int byteHaveDownload, int totalByte)
{
    switch (state) {
    case 0:
        ui->singleFileProgress->setValue(0);
        // An empty or refused file shows as done, not as a bar stuck at 0 of 0.
        ui->singleFileProgress->setRange(0, totalByte > 0 ? totalByte : 1);
        break;
    case 1:
        // A later total larger than the opened one stretches the bar instead of overflowing it.
        if (totalByte > ui->singleFileProgress->maximum())
            ui->singleFileProgress->setMaximum(totalByte);
        ui->singleFileProgress->setValue(byteHaveDownload);
        break;
    case 2:
        ++m_filesDone;
        // Completions beyond the count stop at a full bar.
        ui->progressBar->setValue(std::min(m_filesDone, ui->progressBar->maximum()));
        ui->singleFileProgress->setRange(0, 100);
        ui->singleFileProgress->setValue(100);
        showFilesDone();
        break;
    default:
        break;
    }
}

void DownloadDeviceWidget::onDownloadEnd(bool isComplete, QString path)
{
    Q_UNUSED(path)
    if (isComplete && m_failed)
        return;
    m_failed = !isComplete;
    if (isComplete) {
        ui->progressBar->setValue(ui->progressBar->maximum());
        ui->labelProgress->setText(tr("Download completed"));
        return;
    }
    showFailure();
}

void DownloadDeviceWidget::onDownloadFailed(int failure)
{
    // An earlier cause stands: the import's verdict may follow the device's.
    if (m_failed && m_failure != 0)
        return;
    m_failure = failure;
    // The end came first: the text is updated in place.
    if (m_failed)
        showFailure();
}

void DownloadDeviceWidget::showFailure()
{
    // A download that fails before its first file never showed the
    // progress lines; the verdict must be seen all the same.
    showProgress(true);
    ui->labelProgress->setText(tr("Download failed"));
    const QString reason = failureText(m_failure);
    ui->labelReason->setText(reason);
    ui->labelReason->setVisible(!reason.isEmpty());
    // The reason takes the place of the bars, which the card has no room
    // for besides.
    ui->progressBar->setVisible(reason.isEmpty() && m_fileCount > 0);
    ui->singleFileProgress->setVisible(reason.isEmpty() && m_fileCount > 0);
}

QString DownloadDeviceWidget::failureShown() const
{
    // isVisibleTo asks about the card's own tree, so the answer holds while the card itself is
    // hidden.
    return ui->labelReason->isVisibleTo(this) ? ui->labelReason->text() : QString();
}

QString DownloadDeviceWidget::failureText(int failure)
{
    switch (DownloadFailure(failure)) {
    case DownloadFailure::DataFolder:
        return tr("The data folder cannot be written to: check that it exists and that you may write to it.");
    case DownloadFailure::DiskFull:
        return tr("The disk is full: make room on it and download again.");
    case DownloadFailure::FileCount:
        return tr("The monitor did not report its files: unplug it, plug it in again and download again.");
    case DownloadFailure::Link:
        return tr("The monitor stopped answering: check the cable and download again.");
    case DownloadFailure::MonitorFiles:
        return tr("The files from the monitor could not be read: download again.");
    case DownloadFailure::Database:
        return tr("The measurements could not be stored and nothing was changed: download again.");
    case DownloadFailure::DatabaseDamaged:
        return tr("The database is damaged: restart the program to replace it, then download again.");
    case DownloadFailure::None:
    case DownloadFailure::Aborted:
        // A download the user stopped gets no sentence, only "Download failed".
        break;
    }
    return QString();
}

void DownloadDeviceWidget::hideEvent(QHideEvent* event)
{
    // Spontaneous hides (the window minimised) keep the progress in view.
    if (!event->spontaneous())
        showProgress(false);
    QWidget::hideEvent(event);
}
