/*
 * GUI tests of MainWindow run against a real database, which is wiped before each test. init
 * resets the window geometry and the temperature unit in AppConfig and recreates an empty data
 * directory. fill then adds two devices, with temperature and ECG records on ORB1 only. The tests
 * build a MainWindow and check the device tree, the card list and the sync dialog's reaction to
 * emitted connectChange and downloadEnd signals. They also open a report with the Return key and
 * check that the window geometry is saved back to AppConfig. MessageBoxAnswerer answers any
 * message box with the given button and records its texts.
 */
#include "testmain.h"

#include "cardtestutil.h"
#include "messageboxanswerer.h"

#include "app/base/appconfig.h"
#include "browser/checkdispcontroller.h"
#include "browser/devicetreebuilder.h"
#include "browser/mainwindow.h"
#include "browser/treeviewst.h"
#include "cards/mylistwidget.h"
#include "catalogue/checkhelper.h"
#include "catalogue/resourceicon.h"
#include "db/dboperator.h"
#include "device/ui/devicewidget.h"
#include "device/ui/syncdlg.h"
#include "report/ui/reportviewerbase.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>

using namespace cardtest;

namespace {

// Returns the first direct child whose ROLE_FUNC equals func, or nullptr. Callers use the result
// without a check, so the data written by fill must have created that child.
QStandardItem* childWithFunc(QStandardItem* device, int func)
{
    for (int r = 0; r < device->rowCount(); ++r) {
        if (device->child(r)->data(ROLE_FUNC).toInt() == func)
            return device->child(r);
    }
    return nullptr;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    DbOperator* db() { return DbOperator::instance(); }

    // The connection is dropped before the data directory is deleted, and the directory is
    // recreated before the database is reopened, so each test starts from an empty database.
    void resetDatabase()
    {
        DbOperator::removeConnection();
        QDir(AppConfig::instance()->dataDir()).removeRecursively();
        QDir().mkpath(AppConfig::instance()->dataDir());
        db()->openDatabase();
    }

    // ORB1 is added before TAL1. TAL1 gets no records, so it is the newest device and is selected
    // at start.
    void fill()
    {
        QVERIFY(addDevice("ORB1", 19));
        QVERIFY(addDevice("TAL1", 50));
        TempRecord t = record<TempRecord>();
        // Stored in tenths: 365 shows as 36.5℃, and as 97.7℉ once the unit changes (36.5 × 9 / 5 +
        // 32).
        t.temp = 365;
        TempRecord t2 = t;
        // A second reading 10 seconds later, so the thermometer node counts two records.
        t2.dt.second = 10;
        db()->insertTemperature("ORB1", {t, t2});
        EcgRecord e = record<EcgRecord>();
        e.way = 1;
        e.dt.minute = 30; // one flow id per second and device, whatever the type
        db()->insertEcg("ORB1", {e});
    }

private slots:
    // Qt Test runs init before every test function. setTemp(true) selects Celsius, and the empty
    // size makes the window fall back to its default size.
    void init()
    {
        AppConfig* c = AppConfig::instance();
        c->setMaxSize(false);
        c->setMainwindowSize(QSize());
        c->setMainwindowPos(QPoint(0, 0));
        c->setTemp(true);
        resetDatabase();
    }

    void emptyDatabase()
    {
        MainWindow w;
        QCOMPARE(w.treeModel()->rowCount(), 0);
        QVERIFY(!w.treeView()->currentIndex().isValid());
        QCOMPARE(w.listWidget()->count(), 0);
        // 1300×845 is the size used when no size is stored; the "empty" geometry row expects the
        // same.
        QCOMPARE(w.size(), QSize(1300, 845));
        QCOMPARE(w.windowTitle(), QString("Halvien Orb Browser"));
        QCOMPARE(w.listWidget()->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    void startShowsFirstDeviceAndTypeLists()
    {
        fill();
        MainWindow w;
        QCOMPARE(w.treeModel()->rowCount(), 2);
        // The newest device is selected at start and its card is shown.
        QCOMPARE(w.treeView()->currentIndex(), w.treeModel()->index(0, 0));
        QCOMPARE(w.currentSn(), QString("TAL1"));
        QVERIFY(qobject_cast<DeviceWidget*>(w.listWidget()->itemWidget(w.listWidget()->item(0))));

        QStandardItem* orb = w.treeBuilder().deviceNode("ORB1");
        QStandardItem* temp = childWithFunc(orb, FUNC_TEMP);
        // The number in brackets counts the two temperature records written by fill.
        QCOMPARE(temp->text(), QString("Thermometer  (2)"));
        w.treeView()->setCurrentIndex(temp->index());
        QCOMPARE(w.currentSn(), QString("ORB1"));
        QCOMPARE(w.listWidget()->count(), 2);
        QCOMPARE(text(w.listWidget()->itemWidget(w.listWidget()->item(0)), "labelTemp"),
                 QString::fromUtf8("Body temperature : 36.5℃"));

        // The unit changes: the thermometer cards redraw.
        AppConfig::instance()->setTemp(false);
        w.onConfigChanged();
        QCOMPARE(text(w.listWidget()->itemWidget(w.listWidget()->item(0)), "labelTemp"),
                 QString::fromUtf8("Body temperature : 97.7℉"));

        // Deleting with the Delete key lowers the count in the tree.
        w.listWidget()->item(0)->setSelected(true);
        // The answerer is created before the Delete key is sent so that the confirmation box gets
        // Yes. One recorded text means exactly one box was shown.
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(w.listWidget(), &del);
        QCOMPARE(answerer.texts.size(), 1);
        QCOMPARE(temp->text(), QString("Thermometer  (1)"));
        QCOMPARE(w.listWidget()->count(), 1);
    }

    void connectionChangesFollowTheTree()
    {
        fill();
        MainWindow w;
        QStandardItem* tal = w.treeBuilder().deviceNode("TAL1");
        QStandardItem* orb = w.treeBuilder().deviceNode("ORB1");
        auto* card = qobject_cast<DeviceWidget*>(w.listWidget()->itemWidget(w.listWidget()->item(0)));
        QVERIFY(card);
        QVERIFY(!w.syncDialog()->isVisible());

        // The icons are compared as 24×24 images because QIcon values cannot be compared directly.
        const auto iconImage = [](const QIcon& icon) { return icon.pixmap(24, 24).toImage(); };
        const QImage online = iconImage(ResourceIcon::icon(":/treeOnline"));
        const QImage offline = iconImage(ResourceIcon::icon(":/treeOffline"));
        QVERIFY(online != offline);
        QCOMPARE(iconImage(tal->icon()), offline);

        // A device in the second list becomes online and one in the first list goes offline, as
        // the checks after each emit show.
        emit w.syncDialog()->connectChange({}, {"TAL1"});
        QCOMPARE(iconImage(tal->icon()), online);
        QCOMPARE(iconImage(orb->icon()), offline);
        QCOMPARE(tal->data(ROLE_ONLINE).toBool(), true);
        QCOMPARE(orb->data(ROLE_ONLINE).toBool(), false);
        QCOMPARE(text(card, "labelState"), QString("State : Connected"));
        // A monitor came: the sync dialog comes up.
        QTRY_VERIFY(w.syncDialog()->isVisible());
        w.syncDialog()->hide();

        emit w.syncDialog()->connectChange({"TAL1"}, {});
        QCOMPARE(tal->data(ROLE_ONLINE).toBool(), false);
        QCOMPARE(iconImage(tal->icon()), offline);
        QCOMPARE(text(card, "labelState"), QString("State : Offline"));
        // A device going offline does not bring the dialog up.
        QVERIFY(!w.syncDialog()->isVisible());
    }

    // While a report is open a monitor plugged in does not bring the sync
    // dialog up; once the report is closed the next one does.
    void noSyncDialogOverAReport()
    {
        fill();
        EcgRecord e = record<EcgRecord>();
        e.way = 1;
        e.dt.minute = 30;
        // Writes a wave file named after this ECG record's check time: 2500 samples, each with the
        // value 100. The report needs this file to open.
        QVERIFY(writeFile(waveFile("ORB1", "ecg", CheckHelper::formatCheckTime(&e.dt, QString())),
                          ecgWaveBytes(ecgHeader(10), QVector<qint16>(2500, 100))));
        MainWindow w;
        w.show();
        w.treeView()->setCurrentIndex(childWithFunc(w.treeBuilder().deviceNode("ORB1"), FUNC_ECG)->index());
        QPointer<ReportViewerBase> viewer;
        // QPointer becomes null if the viewer is deleted, so the later checks see whether it still
        // exists.
        connect(w.controller(), &CheckDispController::reportViewerOpened, this,
                [&viewer](ReportViewerBase* v) { viewer = v; });
        w.listWidget()->item(0)->setSelected(true);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return on the selected ECG card makes the controller open a report viewer, which is
        // parented to the main window.
        QApplication::sendEvent(w.listWidget(), &enter);
        QVERIFY(viewer);
        QCOMPARE(viewer->parentWidget(), &w);

        emit w.syncDialog()->connectChange({}, {"TAL1"});
        // Gives any delayed work time to run before checking that the dialog stayed hidden.
        QTest::qWait(50);
        QVERIFY(!w.syncDialog()->isVisible());
        // The tree still follows the monitor.
        QCOMPARE(w.treeBuilder().deviceNode("TAL1")->data(ROLE_ONLINE).toBool(), true);

        viewer->close();
        // Once the viewer is closed the controller no longer counts a report as open, so the next
        // connection raises the dialog again.
        QVERIFY(!w.controller()->isReportOpen());
        emit w.syncDialog()->connectChange({}, {"TAL1"});
        QTRY_VERIFY(w.syncDialog()->isVisible());
        w.syncDialog()->hide();
    }

    // A report opened from the list offers Share, which goes to the upload:
    // with no account set up, the user is asked for one first.
    void reportShareGoesToTheUpload()
    {
        fill();
        EcgRecord e = record<EcgRecord>();
        e.way = 1;
        e.dt.minute = 30;
        QVERIFY(writeFile(waveFile("ORB1", "ecg", CheckHelper::formatCheckTime(&e.dt, QString())),
                          ecgWaveBytes(ecgHeader(10), QVector<qint16>(2500, 100))));
        // An empty URL stands for no account being set up, which makes Share show the message
        // checked below.
        AppConfig::instance()->setUrl(QString());
        MainWindow w;
        w.show();
        w.treeView()->setCurrentIndex(childWithFunc(w.treeBuilder().deviceNode("ORB1"), FUNC_ECG)->index());
        QPointer<ReportViewerBase> viewer;
        connect(w.controller(), &CheckDispController::reportViewerOpened, this,
                [&viewer](ReportViewerBase* v) { viewer = v; });
        w.listWidget()->item(0)->setSelected(true);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.listWidget(), &enter);
        QVERIFY(viewer);
        auto* share = viewer->findChild<QPushButton*>("btnShare");
        QVERIFY(share);
        QVERIFY(share->isEnabled());
        MessageBoxAnswerer ok(QMessageBox::Ok);
        QTest::mouseClick(share, Qt::LeftButton);
        QCOMPARE(ok.texts, QStringList {"Before upload data, set the URL, userid and password."});
        viewer->close();
    }

    void downloadOfNewDeviceAddsItOnTop()
    {
        fill();
        MainWindow w;
        // The device is written to the database after the window was built. Only the downloadEnd
        // signal makes the tree add it, at row 0 and marked online.
        QVERIFY(addDevice("MIRA9", 51));
        emit w.syncDialog()->downloadEnd("MIRA9");
        QCOMPARE(w.treeModel()->item(0)->text(), QString("Halvien_MIRA9"));
        QCOMPARE(w.treeModel()->item(0)->data(ROLE_ONLINE).toBool(), true);
        QCOMPARE(w.treeModel()->item(0)->rowCount(), 3);
    }

    // A stored size is used as it is. An empty size falls back to 1300×845, and a too-small size
    // (200×100) gives 1024×768.
    void geometry_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("stored") << QSize(1400, 900) << QPoint(30, 40) << QSize(1400, 900);
        QTest::newRow("empty") << QSize() << QPoint(30, 40) << QSize(1300, 845);
        QTest::newRow("too small") << QSize(200, 100) << QPoint(30, 40) << QSize(1024, 768);
    }

    void geometry()
    {
        QFETCH(QSize, stored);
        QFETCH(QPoint, pos);
        QFETCH(QSize, expected);
        AppConfig::instance()->setMainwindowSize(stored);
        AppConfig::instance()->setMainwindowPos(pos);
        MainWindow w;
        QCOMPARE(w.size(), expected);
        // The position is checked only when a size was stored; the "empty" row asserts no
        // position.
        if (!stored.isEmpty())
            QCOMPARE(w.pos(), pos);

        w.move(50, 60);
        w.resize(1111, 800);
        // Closing the window writes its size, position and non-maximised state to AppConfig and
        // saves the config file, as the checks below show.
        w.close();
        QCOMPARE(AppConfig::instance()->mainwindowSize(), QSize(1111, 800));
        QCOMPARE(AppConfig::instance()->mainwindowPos(), QPoint(50, 60));
        QCOMPARE(AppConfig::instance()->maxSize(), false);
        QVERIFY(QFile::exists(AppConfig::instance()->fileName()));
    }

    void maximisedAtLastClose()
    {
        // With the maximised flag set, a new window opens maximised.
        AppConfig::instance()->setMaxSize(true);
        MainWindow w;
        QVERIFY(w.windowState() & Qt::WindowMaximized);
    }
};

HALVIEN_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
