#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

class DownloadDeviceWidget;
class QListWidgetItem;
class QTimer;
class deviceManager;
class halvienDevice;

namespace Ui {
class SyncDlg;
}

// The window from which a monitor is downloaded. Owns the device manager,
// its thread and the two-second scan timer; shows one card per connected
// monitor, downloads the selected one and imports what arrived.
//
// While a download started here has not been imported, the dialog does not
// close. Destroying it (the program ends) abandons a running download: its
// folder is removed and nothing of it is imported.
class SyncDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kScanIntervalMs = 2000;

    explicit SyncDlg(QWidget* parent = nullptr);
    ~SyncDlg() override;

    bool isDownloading() const { return downloading; }
    QString downloadingSn() const { return downloadSn; }
    deviceManager* manager() const { return m_manager; }
    // The card in a row of the list, or nullptr.
    DownloadDeviceWidget* card(int row) const;
    int cardCount() const;
    // The notice below the list (monitors that cannot be used); empty when
    // none is shown.
    QString notice() const;
    // The command offered below the notice, which the user copies into a
    // terminal; empty when none is shown.
    QString fixCommand() const;

    // Why the data folder cannot take a download, in one sentence for the
    // user; empty when it can.
    static QString dataFolderProblem(const QString& dataDir);

signals:
    void downloadEnd(QString sn);
    void connectChange(QStringList lostConnect, QStringList newConnect);

public slots:
    void refreshDevList(QList<halvienDevice*> connectList);
    void onDownloadEnd(QString path);
    void on_btnRefresh_clicked();
    void on_btnDownload_clicked();
    void onItemDoubleClicked(QListWidgetItem* item);
    void on_btnOK_clicked();
    void on_btnCopyCommand_clicked();
    // Tells, below the list, why attached monitors are not listed. A
    // monitor newly plugged in that cannot be opened brings the dialog up
    // over its visible parent, as a new monitor does, unless another
    // dialog is open.
    void onRefusedChanged(QList<int> reasons);

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Ui::SyncDlg* ui;
    deviceManager* m_manager = nullptr; // lives in m_managerThread
    QThread m_managerThread;
    QTimer* m_timer = nullptr;
    bool downloading = false;
    QString downloadSn;
    QList<int> m_refusals; // what the notice tells
};
