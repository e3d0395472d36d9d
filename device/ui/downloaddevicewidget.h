#pragma once

#include <QString>
#include <QWidget>

class halvienDevice;

namespace Ui {
class DownloadDeviceWidget;
}

// The card of one connected monitor in the sync dialog: its name, model,
// serial number and version, and while it downloads two bars, files and
// bytes of the current file.
class DownloadDeviceWidget : public QWidget
{
    Q_OBJECT

public:
    // Reads the device's fixed fields; the card keeps no pointer to it.
    explicit DownloadDeviceWidget(const halvienDevice* device, QWidget* parent = nullptr);
    ~DownloadDeviceWidget() override;

    QString sn() const { return m_sn; }
    QString version() const { return m_version; }
    int fileCount() const { return m_fileCount; }
    int filesDone() const { return m_filesDone; }

    // The same monitor: serial number and version text are the card's.
    bool matches(const halvienDevice* device) const;

public slots:
    void onDeviceStartDownload(int fileCount);
    // The download fetches this many files after all (it leaves the stored
    // ones on the monitor): the bar counts to it.
    void onFileCountChanged(int fileCount);
    void downloadProgress(int state, int byteHaveDownload, int totalByte);
    // A failure stays until the next download starts: the device's own end
    // of a download and the sync dialog's verdict on its import arrive in
    // either order.
    void onDownloadEnd(bool isComplete, QString path);
    // Why the download failed (a DownloadFailure); the card says it in one
    // sentence below "Download failed".
    void onDownloadFailed(int failure);

public:
    // The sentence the card shows for a failure; empty for none.
    static QString failureText(int failure);
    QString failureShown() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showProgress(bool progress);
    void showFilesDone();

    Ui::DownloadDeviceWidget* ui;
    QString m_sn;
    QString m_version;
    int m_fileCount = 0;
    int m_filesDone = 0;
    void showFailure();

    // The download that runs or ran last has been reported failed.
    bool m_failed = false;
    int m_failure = 0;
};
