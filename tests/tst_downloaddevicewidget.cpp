/*
 * Checks the card for a connected monitor by calling its slots directly, in the order a device's
 * signals would. init attaches a virtual monitor whose info block carries serial ORB001 and
 * version 2.11, opens a device on it and shows a card for that device, and cleanup undoes this in
 * reverse. A download starts with onDeviceStartDownload. downloadProgress calls with a first
 * argument of 0, 1 or 2 open a file with its size, report its bytes and close it.
 * onFileCountChanged corrects the total, and onDownloadEnd sets the final state.
 */
#include "testmain.h"

#include "device/halviendevice.h"
#include "device/ui/downloaddevicewidget.h"
#include "samplemonitorbuilder.h"
#include "virtualmonitor.h"

#include <QLabel>
#include <QProgressBar>

#include <memory>

// The card of a connected monitor: what it shows before, during and after a
// download, driven through its slots as the device's signals drive it.
class TestDownloadDeviceWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheMonitor();
    void progressThroughADownload();
    void countFollowsTheFilesFetched_data();
    void countFollowsTheFilesFetched();
    void endStates_data();
    void endStates();
    void failureOutlivesALateSuccess();
    void hidingRestoresTheInformation();
    void matchesSerialAndVersion();

private:
    // The card's parts are found by object name, so these names must match the names its widgets
    // are given.
    QLabel* label(const char* name) const { return m_card->findChild<QLabel*>(name); }
    QProgressBar* bar(const char* name) const { return m_card->findChild<QProgressBar*>(name); }
    // Visibility is taken relative to the card, so a part counts as shown whenever the card would
    // show it, whatever the window system does.
    bool shown(QWidget* w) const { return w->isVisibleTo(m_card.get()); }

    std::unique_ptr<halvienDevice> m_device;
    std::unique_ptr<DownloadDeviceWidget> m_card;
};

void TestDownloadDeviceWidget::init()
{
    VirtualMonitor::reset();
    VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(19, "ORB001", 2, 11), {}});
    m_device = std::make_unique<halvienDevice>();
    // The test expects openLink to return 1 when the link to the virtual monitor is open. Any
    // other value stops init before a card is made.
    QCOMPARE(m_device->openLink(), 1);
    m_card = std::make_unique<DownloadDeviceWidget>(m_device.get());
    m_card->resize(540, 110);
    m_card->show();
}

void TestDownloadDeviceWidget::cleanup()
{
    // The card was given the device's raw pointer, so the card goes first, before the device's
    // link is closed and the device is freed.
    m_card.reset();
    if (m_device)
        m_device->closeLink();
    m_device.reset();
    VirtualMonitor::reset();
}

void TestDownloadDeviceWidget::showsTheMonitor()
{
    QCOMPARE(label("labelDeviceName")->text(), QStringLiteral("Halvien_ORB001"));
    QCOMPARE(label("labelDevString")->text(), QStringLiteral("Halvien Orb"));
    QCOMPARE(label("labelSN")->text(), QStringLiteral("Serial Number : ORB001"));
    QCOMPARE(label("labelVersion")->text(), QStringLiteral("Software Version : V2.11"));
    QVERIFY(!label("labelDevImage")->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(m_card->sn(), QStringLiteral("ORB001"));
    QCOMPARE(m_card->version(), QStringLiteral("V2.11"));
    for (const char* name : {"labelDevString", "labelSN", "labelVersion"})
        QVERIFY2(shown(label(name)), name);
    // Before any download the progress label and both bars stay hidden; the monitor's information
    // takes their place.
    QVERIFY(!shown(label("labelProgress")));
    QVERIFY(!shown(bar("progressBar")));
    QVERIFY(!shown(bar("singleFileProgress")));
}

void TestDownloadDeviceWidget::progressThroughADownload()
{
    m_card->onDeviceStartDownload(3);
    QCOMPARE(m_card->fileCount(), 3);
    QCOMPARE(bar("progressBar")->maximum(), 3);
    QCOMPARE(bar("progressBar")->value(), 0);
    QCOMPARE(label("labelProgress")->text(), QStringLiteral("progress bar"));
    QVERIFY(shown(bar("progressBar")) && shown(bar("singleFileProgress")) && shown(label("labelProgress")));
    QVERIFY(!shown(label("labelDevString")) && !shown(label("labelSN")) && !shown(label("labelVersion")));

    // A large file: the bar follows the bytes.
    m_card->downloadProgress(0, 0, 14400000);
    QCOMPARE(bar("singleFileProgress")->maximum(), 14400000);
    QCOMPARE(bar("singleFileProgress")->value(), 0);
    m_card->downloadProgress(1, 6395, 14400000);
    QCOMPARE(bar("singleFileProgress")->value(), 6395);
    m_card->downloadProgress(1, 7200000, 14400000);
    QCOMPARE(bar("singleFileProgress")->value(), 7200000);
    // Closing a file counts it and fills the single-file bar to 100 of 100, whatever its byte
    // range was.
    m_card->downloadProgress(2, 0, 0);
    QCOMPARE(m_card->filesDone(), 1);
    QCOMPARE(bar("progressBar")->value(), 1);
    QCOMPARE(bar("singleFileProgress")->maximum(), 100);
    QCOMPARE(bar("singleFileProgress")->value(), 100);
    QCOMPARE(label("labelProgress")->text(), QStringLiteral("progress bar"));

    // A refused file: shown as done, not as a bar without a range.
    m_card->downloadProgress(0, 0, 0);
    // A file announced with size 0 must not leave the single-file bar at maximum 0, which would
    // make it a bar without a range.
    QVERIFY(bar("singleFileProgress")->maximum() > 0);
    m_card->downloadProgress(2, 0, 0);
    m_card->downloadProgress(0, 0, 70);
    m_card->downloadProgress(1, 70, 70);
    m_card->downloadProgress(2, 0, 0);
    // Once the files done reach the announced 3, the label changes from the bar text to the
    // processing message.
    QCOMPARE(label("labelProgress")->text(), QStringLiteral("Data processing...Please wait..."));
    QCOMPARE(bar("progressBar")->value(), 3);

    // More files than the monitor announced: the bar stays full.
    m_card->downloadProgress(0, 0, 10);
    m_card->downloadProgress(2, 0, 0);
    QCOMPARE(m_card->filesDone(), 4);
    // A fourth file is still counted by filesDone, but the overall bar is held at its maximum of
    // 3.
    QCOMPARE(bar("progressBar")->value(), 3);
}

void TestDownloadDeviceWidget::countFollowsTheFilesFetched_data()
{
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("doneBefore");
    QTest::addColumn<int>("fetched");
    QTest::addColumn<int>("barEnd");

    // A repeat download: the stored waves stay on the monitor.
    QTest::newRow("told before the first file") << 410 << 0 << 8 << 8;
    QTest::newRow("told after the lists") << 410 << 3 << 8 << 8;
    // With 5 announced, 2 done and 7 fetched, the bar's maximum becomes 7 and the loop fetches
    // files 3 to 7 before the processing message.
    QTest::newRow("more than announced") << 5 << 2 << 7 << 7;
    // Never a maximum below the value: QProgressBar would drop the value.
    QTest::newRow("below the files done") << 10 << 4 << 3 << 4;
}

void TestDownloadDeviceWidget::countFollowsTheFilesFetched()
{
    QFETCH(int, announced);
    QFETCH(int, doneBefore);
    QFETCH(int, fetched);
    QFETCH(int, barEnd);
    // Each file here takes the full open, progress and close sequence over 100 bytes.
    const auto oneFile = [this] {
        m_card->downloadProgress(0, 0, 100);
        m_card->downloadProgress(1, 100, 100);
        m_card->downloadProgress(2, 0, 0);
    };

    m_card->onDeviceStartDownload(announced);
    for (int i = 0; i < doneBefore; ++i)
        oneFile();
    m_card->onFileCountChanged(fetched);
    QCOMPARE(m_card->fileCount(), fetched);
    QCOMPARE(bar("progressBar")->maximum(), barEnd);
    QCOMPARE(bar("progressBar")->value(), doneBefore);
    for (int i = doneBefore; i < fetched; ++i) {
        QCOMPARE(label("labelProgress")->text(), QStringLiteral("progress bar"));
        oneFile();
    }
    QCOMPARE(bar("progressBar")->value(), barEnd);
    QCOMPARE(label("labelProgress")->text(), QStringLiteral("Data processing...Please wait..."));

    // On success the overall bar is filled to its maximum, here barEnd, not to the count first
    // announced.
    m_card->onDownloadEnd(true, QString());
    QCOMPARE(label("labelProgress")->text(), QStringLiteral("Download completed"));
    QCOMPARE(bar("progressBar")->value(), bar("progressBar")->maximum());
    QCOMPARE(bar("progressBar")->maximum(), barEnd);
}

void TestDownloadDeviceWidget::endStates_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("files");
    QTest::newRow("completed") << true << "Download completed" << 10;
    QTest::newRow("failed") << false << "Download failed" << 4;
}

void TestDownloadDeviceWidget::endStates()
{
    QFETCH(bool, complete);
    QFETCH(QString, text);
    QFETCH(int, files);
    m_card->onDeviceStartDownload(10);
    // Four files are closed out of 10 announced. Success then fills the bar to 10, while failure
    // leaves it at the 4 files done.
    for (int i = 0; i < 4; ++i) {
        m_card->downloadProgress(0, 0, 100);
        m_card->downloadProgress(2, 0, 0);
    }
    m_card->onDownloadEnd(complete, QString());
    QCOMPARE(label("labelProgress")->text(), text);
    QCOMPARE(bar("progressBar")->value(), files);
}

void TestDownloadDeviceWidget::failureOutlivesALateSuccess()
{
    // The dialog's verdict on the import and the device's own end of the
    // same download come by different threads, in either order.
    m_card->onDeviceStartDownload(3);
    m_card->onDownloadEnd(false, QString());
    // A success after a failure for the same download leaves the failure shown.
    m_card->onDownloadEnd(true, QStringLiteral("/data/temp_ORB001/"));
    QCOMPARE(label("labelProgress")->text(), QStringLiteral("Download failed"));

    // A new onDeviceStartDownload clears the earlier failure, so the next success is shown.
    m_card->onDeviceStartDownload(3);
    m_card->onDownloadEnd(true, QStringLiteral("/data/temp_ORB001/"));
    QCOMPARE(label("labelProgress")->text(), QStringLiteral("Download completed"));
}

void TestDownloadDeviceWidget::hidingRestoresTheInformation()
{
    m_card->onDeviceStartDownload(2);
    m_card->onDownloadEnd(true, QString());
    // Hiding and showing the card after a finished download returns it to the monitor's
    // information, with the progress parts hidden again.
    m_card->hide();
    m_card->show();
    QVERIFY(shown(label("labelSN")) && shown(label("labelVersion")) && shown(label("labelDevString")));
    QVERIFY(!shown(bar("progressBar")) && !shown(bar("singleFileProgress")) && !shown(label("labelProgress")));
}

void TestDownloadDeviceWidget::matchesSerialAndVersion()
{
    QVERIFY(m_card->matches(m_device.get()));
    // A null device never matches.
    QVERIFY(!m_card->matches(nullptr));
    // The same serial number with other firmware is another card.
    VirtualMonitor::attach(MonitorImage {SampleMonitorBuilder::infoBlock(19, "ORB001", 2, 12), {}});
    halvienDevice newer;
    QCOMPARE(newer.openLink(), 1);
    QVERIFY(!m_card->matches(&newer));
    newer.closeLink();
}

HALVIEN_TEST_MAIN(TestDownloadDeviceWidget)
#include "tst_downloaddevicewidget.moc"
