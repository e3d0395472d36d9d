/*
 * Drives CheckDispController against a real database and data folder, rebuilt before every test
 * with one device and three ECG records, each with a wave, ".jpg" and ".o" file. Each test
 * attaches a MyListWidget with setListWidget, picks a device, check type and patient with
 * setFilter, then calls refresh to fill the list; cards are reached through cardAt and entries.
 * MessageBoxAnswerer answers delete questions, and reportViewerOpened hands over opened viewers.
 * Timers act while a modal box runs its own loop, so the list can change between question and
 * answer. The tests cover order, patient lookup, database reads, tampered rows, deleting records
 * and files, building cards while scrolling, and opening reports.
 */
#include "testmain.h"

#include "cardtestutil.h"
#include "messageboxanswerer.h"

#include "app/base/appconfig.h"
#include "browser/checkdispcontroller.h"
#include "cards/checkitembase.h"
#include "cards/checkitemsignal.h"
#include "cards/mylistwidget.h"
#include "cards/nodatawidget.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/ui/devicewidget.h"
#include "report/ui/editdlg.h"
#include "report/ui/reportviewer.h"
#include "report/ui/reportwidget.h"
#include "report/ui/slmreportviewer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

using namespace cardtest;

namespace {

// Serial of the only device; database keys and file names join a check time with it.
const QString kSn = QStringLiteral("ORB7");

// Builds an ECG on a day of May 2018 with way 1 and every other field zeroed; ecgAt(6, 7, 8, 9) is
// listed as "2018/05/06 07:08:09".
EcgRecord ecgAt(int day, int h, int mi, int s)
{
    EcgRecord r{};
    r.dt = dateTime(2018, 5, day, h, mi, s);
    r.way = 1;
    return r;
}

QString keyOf(const EcgRecord& r)
{
    // With an empty separator the time becomes bare digits, for example "20180506070809"; wave
    // file names use it, and report patient keys append kSn to it.
    return CheckHelper::formatCheckTime(&r.dt, QString());
}

} // namespace

class TestCheckDispController : public QObject
{
    Q_OBJECT

private:
    // The shared singleton; init drops and reopens its connection, so each test gets a new
    // database.
    DbOperator* db() { return DbOperator::instance(); }
    QVector<EcgRecord> m_ecg;

    // Sent straight to the list, so its key handling, including any question box, ends before
    // pressKey returns.
    void pressKey(MyListWidget& list, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&list, &event);
    }

private slots:
    // Runs before each test: drops the connection, wipes and recreates the data folder, then
    // reopens, so no test sees another test's rows or files.
    void init()
    {
        DbOperator::removeConnection();
        QDir(AppConfig::instance()->dataDir()).removeRecursively();
        QDir().mkpath(AppConfig::instance()->dataDir());
        db()->openDatabase();
        QVERIFY(addDevice(kSn, 19));

        // Three ECGs, the newest with its wave file and the files that go
        // with a measurement.
        m_ecg = {ecgAt(6, 7, 8, 9), ecgAt(4, 10, 0, 0), ecgAt(5, 12, 30, 0)};
        // Inserted out of order (days 6, 4, 5), so the list's newest-first order must come from
        // the controller.
        db()->insertEcg(kSn, m_ecg);
        const QString folder = AppConfig::instance()->dataDir() + "/" + kSn + "/ecg/";
        for (const EcgRecord& r : qAsConst(m_ecg)) {
            // Each ECG gets a wave of 2500 samples, all 100; the last test reads that sample count
            // back from a viewer.
            QVERIFY(writeFile(folder + keyOf(r), ecgWaveBytes(ecgHeader(10), QVector<qint16>(2500, 100))));
            QVERIFY(writeFile(folder + keyOf(r) + ".jpg", "jpeg"));
            QVERIFY(writeFile(folder + keyOf(r) + ".o", "pulse"));
        }
    }

    void listsNewestFirstWithDefaultPatient()
    {
        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();

        QVERIFY(controller.hasRecords());
        QCOMPARE(list.count(), 3);
        // Every card row has the fixed size 100 by 185; the scrolling tests count visible rows
        // from the 185.
        QCOMPARE(list.item(0)->sizeHint(), QSize(100, 185));
        QCOMPARE(list.property("showCheck").toBool(), true);
        QVERIFY(!list.isFitItemsToWidth());
        const QStringList times = {text(list.itemWidget(list.item(0)), "labelTime"),
                                   text(list.itemWidget(list.item(1)), "labelTime"),
                                   text(list.itemWidget(list.item(2)), "labelTime")};
        // Newest first: m_ecg[0], then m_ecg[2], then m_ecg[1].
        QCOMPARE(times, QStringList({"2018/05/06 07:08:09", "2018/05/05 12:30:00", "2018/05/04 10:00:00"}));

        CheckItemBase* card = controller.cardAt(0);
        // With no stored patient, a card gets the placeholder user: no user id, empty name,
        // birthday 2000-01-01.
        QCOMPARE(card->user()->userid, UserInfo::kNoUserId);
        QCOMPARE(card->user()->birthday(), QDate(2000, 1, 1));
        QVERIFY(card->user()->name.isEmpty());
        QCOMPARE(card->listItem(), list.item(0));
        QCOMPARE(card->sn(), kSn);
    }

    void patientFromReportUserOrUserTable()
    {
        UserInfo patient;
        patient.userid = "edited";
        patient.name = "Report Patient";
        // Key is check time plus serial; m_ecg.at(2) (day 5, 12:30) is the second row, so
        // cardAt(1) shows this patient while row 0 keeps the placeholder.
        db()->insertReportUser(keyOf(m_ecg.at(2)) + kSn, patient);

        UserInfo x;
        x.isXUser = 1;
        x.medicalid = "P-1";
        x.name = "Spot Person";
        x.userid = kSn + "P-11";
        // A spot check patient's id starts with the serial.
        db()->insertUsers(kSn, {x});
        SpotCheckRecord spot = record<SpotCheckRecord>();
        spot.checkFunc = 4;
        db()->insertSpotCheck(kSn, x.userid, {spot});

        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        QCOMPARE(controller.cardAt(1)->user()->name, QString("Report Patient"));
        QCOMPARE(controller.cardAt(0)->user()->userid, UserInfo::kNoUserId);

        // With a spot filter for one user id, only that patient's measurements are listed; an
        // unknown id lists none.
        controller.setFilter(kSn, FUNC_SPOT, x.userid);
        controller.refresh();
        QCOMPARE(list.count(), 1);
        QCOMPARE(controller.cardAt(0)->user()->name, QString("Spot Person"));
        controller.setFilter(kSn, FUNC_SPOT, "someone else");
        controller.refresh();
        QVERIFY(!controller.hasRecords());
    }

    // The list reads its records, the device and the patients once; the
    // cards it builds, however many, read nothing of the database.
    void cardsReadNothingOfTheDatabase_data()
    {
        // Three cases: ECGs, spot checks of every patient, and spot checks of one patient.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("userid");
        QTest::newRow("ECG recordings") << int(FUNC_ECG) << QString();
        QTest::newRow("spot checks of two patients") << int(FUNC_SPOT) << QString();
        QTest::newRow("spot checks of one patient") << int(FUNC_SPOT) << QString(kSn + "P-11");
    }
    void cardsReadNothingOfTheDatabase()
    {
        QFETCH(int, type);
        QFETCH(QString, userid);
        UserInfo first;
        first.isXUser = 1;
        first.userid = kSn + "P-11";
        first.name = "First Patient";
        UserInfo second = first;
        second.userid = kSn + "P-21";
        second.name = "Second Patient";
        db()->insertUsers(kSn, {first, second});
        // Minutes 0 to 3 keep the four times apart; odd i go to the second patient, so each
        // patient has two checks.
        for (int i = 0; i < 4; ++i) {
            SpotCheckRecord spot = record<SpotCheckRecord>();
            spot.dt.minute = qint8(i);
            spot.checkFunc = 4;
            // Stores the first patient as the report patient of the newest ECG, so the ECG case
            // checks the name comes through without card reads.
            db()->insertSpotCheck(kSn, i % 2 ? second.userid : first.userid, {spot});
        }
        db()->insertReportUser(keyOf(m_ecg.at(0)) + kSn, first);

        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        QStringList trace;
        // Statements up to the snapshot are setFilter's; everything after, including refresh and
        // building each card, is counted in patientReads, so only onUpdateUser may read.
        db()->setStatementTrace(&trace);
        controller.setFilter(kSn, type, userid);
        const QStringList listReads = trace;
        controller.refresh();
        for (int row = 0; row < list.count(); ++row)
            QVERIFY(controller.cardAt(row));
        controller.onUpdateUser();
        const QStringList patientReads = trace.mid(listReads.size());
        db()->setStatementTrace(nullptr);

        // The records, the device, the report patients and each user once.
        const int users = type == FUNC_SPOT ? (userid.isEmpty() ? 2 : 1) : 0;
        QCOMPARE(listReads.size(), 3 + users);
        // Only the patients again, when the report viewer changed one.
        QCOMPARE(patientReads.size(), 1 + users);
        QVERIFY(list.count() >= 2);
        // Row 0 is the newest ECG, whose report patient is the first one; in the spot cases either
        // patient may come first.
        if (type == FUNC_ECG)
            QCOMPARE(controller.cardAt(0)->user()->name, QString("First Patient"));
        else
            QVERIFY(controller.cardAt(0)->user()->name.endsWith("Patient"));
    }

    void emptyTypeShowsNoDataAndIgnoresKeys()
    {
        MyListWidget list;
        list.resize(600, 400);
        CheckDispController controller;
        controller.setListWidget(&list);
        // init stores no oximeter records, so this type lists nothing.
        controller.setFilter(kSn, FUNC_OXI, QString());
        controller.refresh();
        QCOMPARE(list.count(), 1);
        QVERIFY(qobject_cast<NoDataWidget*>(list.itemWidget(list.item(0))));
        QVERIFY(list.isFitItemsToWidth());
        QCOMPARE(list.property("showCheck").toBool(), false);

        // The answerer would accept any box, so its empty texts prove Delete asked nothing; Return
        // and Enter open nothing either, and the row stays.
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        list.item(0)->setSelected(true);
        pressKey(list, Qt::Key_Delete);
        pressKey(list, Qt::Key_Return);
        pressKey(list, Qt::Key_Enter);
        // Lets queued events run, so a question posted by the key handling would show up before
        // the check.
        QTest::qWait(50);
        QVERIFY(answerer.texts.isEmpty());
        QCOMPARE(list.count(), 1);
    }

    // Rows put into the database by hand with values no monitor gives: the
    // list shows the measurements that fit and nothing else, and a type
    // outside the catalogue lists nothing.
    void tamperedRowsAreNotListed_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("cards");
        // Each row goes into the table directly; cards is 3 when the controller drops the row, 4
        // when it lists it next to init's three, and 0 for a type the controller does not know.
        QTest::newRow("lead above 8 bits") << int(FUNC_ECG) << "('20180507000000ORB7', 20180507000000, 300, 0, 1)" << 3;
        QTest::newRow("face as text") << int(FUNC_ECG) << "('20180507000000ORB7', 20180507000000, 1, 'sad', 1)" << 3;
        QTest::newRow("time that is no date") << int(FUNC_ECG) << "('20180507000000ORB7', 20189999000000, 1, 0, 1)"
                                              << 3;
        QTest::newRow("fitting row") << int(FUNC_ECG) << "('20180507000000ORB7', 20180507000000, 1, 0, 1)" << 4;
        QTest::newRow("type outside the catalogue") << 1024 << "('20180507000000ORB7', 20180507000000, 1, 0, 1)"
                                                    << 0;
    }
    void tamperedRowsAreNotListed()
    {
        QFETCH(int, type);
        QFETCH(QString, row);
        QFETCH(int, cards);
        // Raw SQL on the controller's own connection skips DbOperator's insert methods, so the
        // values reach the table exactly as written.
        QSqlQuery q(QSqlDatabase::database(DbOperator::connectionName()));
        QVERIFY(q.exec("insert into tb_ecg (flowid, checktime, way, face, voice) values " + row));
        // Links the flowid to the device with the row's type; in the last case the ECG row exists,
        // but its check type is 1024.
        QVERIFY(q.exec(QString("insert into tb_devCheck (flowid, sn, checkType) values ('20180507000000ORB7', "
                               "'ORB7', %1)").arg(type)));

        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, type, QString());
        controller.refresh();
        QCOMPARE(controller.entries().size(), cards);
        // With no entries the list still holds one row: the "No Data" widget.
        if (cards == 0) {
            QVERIFY(qobject_cast<NoDataWidget*>(list.itemWidget(list.item(0))));
            return;
        }
        QCOMPARE(list.count(), cards);
        for (int r = 0; r < list.count(); ++r)
            QVERIFY(!text(list.itemWidget(list.item(r)), "labelTime").isEmpty());
    }

    void deleteOneAfterQuestion()
    {
        // deleteQuestion is static and quotes the check time in the list's format.
        QCOMPARE(CheckDispController::deleteQuestion(FUNC_ECG, &m_ecg[0]),
                 QString("ECG Recorder : \"2018/05/06 07:08:09\" item delete?"));

        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        QSignalSpy deleted(&controller, &CheckDispController::deleteCheckItem);

        // Cancel keeps everything.
        MessageBoxAnswerer answerer(QMessageBox::No);
        // Emits the card's deleteRecord as its delete button would; the question runs before emit
        // returns.
        emit controller.cardAt(0)->signalCarrier()->deleteRecord(controller.cardAt(0));
        QCOMPARE(answerer.texts, QStringList({"ECG Recorder : \"2018/05/06 07:08:09\" item delete?"}));
        QCOMPARE(list.count(), 3);
        QCOMPARE(deleted.count(), 0);

        // A file of the same name outside the measurement's wave folder stays.
        const QString data = AppConfig::instance()->dataDir();
        // A file of the same name in the device folder, and one in another subfolder, which
        // deleting the ECG must leave alone.
        QVERIFY(writeFile(data + "/" + kSn + "/" + keyOf(m_ecg[0]), "not a wave"));
        QVERIFY(writeFile(data + "/" + kSn + "/pelindra/" + keyOf(m_ecg[0]), "other type"));

        answerer.setAnswer(QMessageBox::Yes);
        emit controller.cardAt(0)->signalCarrier()->deleteRecord(controller.cardAt(0));
        QCOMPARE(list.count(), 2);
        QCOMPARE(controller.entries().size(), 2);
        QCOMPARE(deleted.count(), 1);
        // deleteCheckItem carries serial, check type and the patient's user id, here the
        // placeholder id.
        QCOMPARE(deleted.at(0).at(0).toString(), kSn);
        QCOMPARE(deleted.at(0).at(1).value<CHECKFUNC>(), FUNC_ECG);
        QCOMPARE(deleted.at(0).at(2).toString(), UserInfo::kNoUserId);
        QVERIFY(!db()->checkExists(kSn, keyOf(m_ecg[0])));
        QCOMPARE(db()->checkCount(kSn, FUNC_ECG), 2);

        const QString folder = data + "/" + kSn + "/ecg/" + keyOf(m_ecg[0]);
        // The wave and its ".jpg" and ".o" files go with the record.
        QVERIFY(!QFile::exists(folder));
        QVERIFY(!QFile::exists(folder + ".jpg"));
        QVERIFY(!QFile::exists(folder + ".o"));
        QVERIFY(QFile::exists(data + "/" + kSn + "/" + keyOf(m_ecg[0])));
        QVERIFY(QFile::exists(data + "/" + kSn + "/pelindra/" + keyOf(m_ecg[0])));
        // The other measurements keep their files.
        QVERIFY(QFile::exists(data + "/" + kSn + "/ecg/" + keyOf(m_ecg[1])));
    }

    // The question runs an event loop: a download that ends, or a change of
    // the tree, may fill the list anew before the answer comes. The card that
    // asked and its record are gone by then.
    void listReplacedWhileAsking_data()
    {
        QTest::addColumn<int>("typeShownMeanwhile");
        QTest::addColumn<int>("ecgLeft");
        // In the first case the refilled list lists the record again, so Yes deletes it (2 left);
        // in the second it is not listed, so nothing goes (3 left).
        QTest::newRow("same list again") << int(FUNC_ECG) << 2;
        QTest::newRow("another type") << int(FUNC_TEMP) << 3;
    }
    void listReplacedWhileAsking()
    {
        QFETCH(int, typeShownMeanwhile);
        QFETCH(int, ecgLeft);
        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        QSignalSpy deleted(&controller, &CheckDispController::deleteCheckItem);

        // Once the question is up: the list is filled anew, then Yes.
        bool replaced = false;
        // Polls every 5 ms; the timer also fires inside the question box's loop and acts once,
        // when the box is visible.
        QTimer replacer;
        replacer.setInterval(5);
        connect(&replacer, &QTimer::timeout, &controller, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (replaced || !box || !box->isVisible())
                return;
            replaced = true;
            controller.setFilter(kSn, typeShownMeanwhile, QString());
            controller.refresh();
            // The list's deferred deletions run in this loop, as they would.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            box->done(QMessageBox::Yes);
        });
        replacer.start();
        // Returns only after the question is answered inside the timer's slot.
        emit controller.cardAt(0)->signalCarrier()->deleteRecord(controller.cardAt(0));
        QVERIFY(replaced);

        // The measurement the user confirmed goes only if it is still listed.
        QCOMPARE(db()->checkCount(kSn, FUNC_ECG), ecgLeft);
        // One signal when the record was deleted, none when it was not.
        QCOMPARE(deleted.count(), 3 - ecgLeft);
        QCOMPARE(db()->checkExists(kSn, keyOf(m_ecg[1])), true);
        QCOMPARE(db()->checkExists(kSn, keyOf(m_ecg[2])), true);
        // Every row still shows a record the controller holds.
        const int rows = controller.hasRecords() ? controller.entries().size() : 1;
        QCOMPARE(list.count(), rows);
        for (int row = 0; controller.hasRecords() && row < list.count(); ++row) {
            CheckItemBase* card = controller.cardAt(row);
            QVERIFY(card);
            bool held = false;
            for (const auto& entry : controller.entries())
                held = held || entry.record == card->record();
            QVERIFY(held);
        }
    }

    void deleteKeyRemovesAllSelectedWithOneQuestion()
    {
        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        QSignalSpy deleted(&controller, &CheckDispController::deleteCheckItem);

        // Extended selection, so selecting the second and third row does not drop the first.
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (int row = 0; row < list.count(); ++row)
            list.item(row)->setSelected(true);
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        pressKey(list, Qt::Key_Delete);
        // One question for the three rows, but one deleteCheckItem signal per record.
        QCOMPARE(answerer.texts, QStringList({"Are you sure delete all selected items?"}));
        QCOMPARE(deleted.count(), 3);
        QCOMPARE(db()->checkCount(kSn, FUNC_ECG), 0);
        QVERIFY(!controller.hasRecords());
        // The last card gone, "No Data" takes its place.
        QCOMPARE(list.count(), 1);
        QVERIFY(qobject_cast<NoDataWidget*>(list.itemWidget(list.item(0))));
        // Every wave, ".jpg" and ".o" file of the three records is gone.
        QVERIFY(QDir(AppConfig::instance()->dataDir() + "/" + kSn + "/ecg").entryList(QDir::Files).isEmpty());
    }

    void deleteKeyAnsweredNoKeepsEverything()
    {
        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        // Only row 1 is selected; answering No must keep its record and its row.
        list.item(1)->setSelected(true);
        MessageBoxAnswerer answerer(QMessageBox::No);
        pressKey(list, Qt::Key_Delete);
        QCOMPARE(answerer.texts.size(), 1);
        QCOMPARE(list.count(), 3);
        QCOMPARE(db()->checkCount(kSn, FUNC_ECG), 3);
    }

    void sleepNightDeletesItsRecordings()
    {
        // A sleep night of one hour; its files are named by kKey in the "sleepmonitor" folder.
        SlmRecord night = record<SlmRecord>();
        night.totalTime = 3600;
        db()->insertSlm(kSn, {night});
        const QString folder = AppConfig::instance()->dataDir() + "/" + kSn + "/sleepmonitor/" + kKey;
        for (const char* ext : {"", ".oxi", ".ecg"})
            QVERIFY(writeFile(folder + ext, QByteArray(100, 'x')));

        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_SLM, QString());
        controller.refresh();
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        emit controller.cardAt(0)->signalCarrier()->deleteRecord(controller.cardAt(0));
        for (const char* ext : {"", ".oxi", ".ecg"})
            QVERIFY2(!QFile::exists(folder + ext), ext);
    }

    void deviceCard()
    {
        MyListWidget list;
        list.resize(700, 500);
        CheckDispController controller;
        controller.setListWidget(&list);
        // showDevice puts one DeviceWidget in the list, as wide as the list, with no check boxes.
        controller.showDevice(kSn, true);
        QCOMPARE(list.count(), 1);
        auto* card = qobject_cast<DeviceWidget*>(list.itemWidget(list.item(0)));
        QVERIFY(card);
        QVERIFY(list.isFitItemsToWidth());
        QCOMPARE(list.property("showCheck").toBool(), false);
        QVERIFY(!controller.hasRecords());
        // An unknown device still gets an (empty) card, never a crash.
        controller.showDevice("unknown", false);
        QCOMPARE(list.count(), 1);

        // The records of a list shown before are gone with it: the keys have
        // nothing to act on beside the device card.
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        controller.showDevice(kSn, false);
        QVERIFY(!controller.hasRecords());
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        list.item(0)->setSelected(true);
        // The answerer would say Yes, so an empty texts list and three ECGs left prove no delete
        // ran.
        pressKey(list, Qt::Key_Delete);
        QTest::qWait(50);
        QVERIFY(answerer.texts.isEmpty());
        QCOMPARE(db()->checkCount(kSn, FUNC_ECG), 3);
    }

    void longListBuildsCardsAsTheyComeIntoView()
    {
        QVector<EcgRecord> many;
        // i / 24 picks days 1 to 3 and i % 24 the hour; with init's three records the total is 63,
        // and i = 0 gives the oldest, 2018/05/01 00:00:00.
        for (int i = 0; i < 60; ++i)
            many << ecgAt(1 + i / 24, i % 24, 0, 0);
        db()->insertEcg(kSn, many);
        const int total = db()->checkCount(kSn, FUNC_ECG);
        QCOMPARE(total, 63);

        MyListWidget list;
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.resize(800, 600);
        list.show();
        // Shown and exposed, so the viewport has real geometry and the controller can tell which
        // rows are in view.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        QCOMPARE(list.count(), total);
        // A screenful of 185-pixel rows, not all 63.
        const int built = controller.builtCards().size();
        // 600 / 185 is about 3.2, so at least four rows meet the view; fewer than 15 proves the
        // unseen rows have no card.
        QVERIFY2(built >= 4 && built < 15, qPrintable(QString::number(built)));
        QVERIFY(list.itemWidget(list.item(0)));
        QVERIFY(!list.itemWidget(list.item(total - 1)));

        list.scrollToBottom();
        // Cards for rows scrolled into view are built through events, so the check waits for them.
        QTRY_VERIFY(list.itemWidget(list.item(total - 1)));
        QCOMPARE(text(list.itemWidget(list.item(total - 1)), "labelTime"), QString("2018/05/01 00:00:00"));

        // Cards built late still carry the patient and the record.
        CheckItemBase* middle = controller.cardAt(30);
        QVERIFY(middle);
        QCOMPARE(middle->user()->userid, UserInfo::kNoUserId);
        QVERIFY(middle->record() != nullptr);

        // Deleting every selected row reaches the rows never shown too.
        list.selectAll();
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        QSignalSpy deleted(&controller, &CheckDispController::deleteCheckItem);
        pressKey(list, Qt::Key_Delete);
        // Signals for all 63 records, although most rows never had a widget.
        QCOMPARE(deleted.count(), total);
        QCOMPARE(db()->checkCount(kSn, FUNC_ECG), 0);
        QVERIFY(qobject_cast<NoDataWidget*>(list.itemWidget(list.item(0))));
    }

    // However long the list, only the rows in view and one beyond each edge
    // have card widgets; every row in view shows the card of its own record.
    void liveCardsStayBoundedWhileScrolling()
    {
        QVector<EcgRecord> many;
        for (int i = 0; i < 2000; ++i)
            many << ecgAt(1 + i / 1440, i / 60 % 24, i % 60, 0);
        db()->insertEcg(kSn, many);
        MyListWidget list;
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.resize(800, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        QCOMPARE(list.count(), 2003);

        // Runs pending events, then forces deferred deletions, so cards scrolled away are really
        // freed before they are counted.
        auto settle = [] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // Returns -1 when a row in view has no card, or a card whose record or time label differs
        // from the controller's entry for that row; otherwise the number of card widgets in the
        // viewport.
        auto checkView = [&]() -> int {
            const QRect view = list.viewport()->rect();
            const int top = list.indexAt(view.topLeft()).row();
            int bottom = list.indexAt(QPoint(1, view.bottom())).row();
            // A view bottom below the last row gives -1, so the last row counts as the bottom.
            if (bottom < 0)
                bottom = list.count() - 1;
            for (int row = top; row <= bottom; ++row) {
                auto* card = dynamic_cast<CheckItemBase*>(list.itemWidget(list.item(row)));
                if (!card || card->record() != controller.entries().at(row).record)
                    return -1;
                const auto* time = static_cast<const DevDateTime*>(card->record());
                if (text(list.itemWidget(list.item(row)), "labelTime") != CheckHelper::formatCheckTime(time, "/"))
                    return -1;
            }
            int live = 0;
            for (QObject* child : list.viewport()->children())
                live += dynamic_cast<CheckItemBase*>(child) ? 1 : 0;
            return live;
        };

        settle();
        QScrollBar* bar = list.verticalScrollBar();
        int most = checkView();
        int steps = 0;
        // Pages to the end, checking after each step; 2003 rows of 185 pixels are about 370,000
        // pixels, so a page of at most 600 pixels needs more than 300 steps.
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            settle();
            const int live = checkView();
            QVERIFY2(live > 0, qPrintable(QString("row without its card at %1").arg(bar->value())));
            most = qMax(most, live);
            ++steps;
        }
        QVERIFY(steps > 300);
        // At most four 185-pixel rows meet a 600-pixel view, plus one beyond each edge.
        QVERIFY2(most <= 7, qPrintable(QString::number(most)));
        QCOMPARE(text(list.itemWidget(list.item(2002)), "labelTime"), QString("2018/05/01 00:00:00"));

        // A row that comes back is built again from its record.
        QVERIFY(!list.itemWidget(list.item(0)));
        list.scrollToTop();
        settle();
        QVERIFY(checkView() > 0);
        QCOMPARE(text(list.itemWidget(list.item(0)), "labelTime"), QString("2018/05/06 07:08:09"));

        // A row out of view lends its card, for its record, without joining
        // the list; the loan can be ended at once.
        CheckItemBase* lent = controller.cardAt(1500);
        QVERIFY(lent);
        QCOMPARE(lent->record(), controller.entries().at(1500).record);
        QCOMPARE(controller.cardAt(1500), lent);
        QPointer<QWidget> lentWidget = dynamic_cast<QWidget*>(lent);
        QVERIFY(!list.itemWidget(list.item(1500)));
        QVERIFY(lentWidget->parent() != list.viewport());
        controller.releaseLoanedCards();
        QVERIFY(!lentWidget);

        // Rows selected far apart are all deleted, cards built or not.
        list.item(0)->setSelected(true);
        list.item(1000)->setSelected(true);
        list.item(2002)->setSelected(true);
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        pressKey(list, Qt::Key_Delete);
        QCOMPARE(answerer.texts.size(), 1);
        // Three of 2003 rows deleted leave 2000, whether their cards existed or not.
        QCOMPARE(list.count(), 2000);
        QCOMPARE(db()->checkCount(kSn, FUNC_ECG), 2000);
        QVERIFY(!db()->checkExists(kSn, keyOf(many[0])));
        settle();
        QVERIFY(checkView() > 0);
    }

    // The card that asks whether to delete stays while the question is open,
    // wherever the list scrolls meanwhile: the click that asked returns into
    // it. It goes like any other card once the answer is in.
    void askingCardOutlivesScrollingAway()
    {
        QVector<EcgRecord> many;
        for (int i = 0; i < 100; ++i)
            many << ecgAt(1, i / 60, i % 60, 0);
        db()->insertEcg(kSn, many);
        MyListWidget list;
        list.resize(800, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        QPointer<QWidget> asking = list.itemWidget(list.item(0));
        QVERIFY(asking);
        auto* deleteButton = asking->findChild<QPushButton*>("btnDelete");
        QVERIFY(deleteButton);

        bool scrolled = false;
        bool keptWhileAsking = false;
        QTimer scroller;
        scroller.setInterval(5);
        connect(&scroller, &QTimer::timeout, &controller, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (scrolled || !box || !box->isVisible())
                return;
            scrolled = true;
            list.scrollToBottom();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Row 99 having a card proves the list really scrolled; asking must still be alive at
            // that point.
            keptWhileAsking = asking && list.itemWidget(list.item(99));
            box->done(QMessageBox::Yes);
        });
        scroller.start();
        // The click runs the question inside the card's own handler, so it returns only after the
        // timer answers Yes.
        deleteButton->click();
        QVERIFY(scrolled);
        QVERIFY(keptWhileAsking);
        QVERIFY(!db()->checkExists(kSn, keyOf(m_ecg[0])));
        // m_ecg[0] deleted from 103 rows leaves 102.
        QCOMPARE(list.count(), 102);
        // Once the answer is in, the asking card is freed at the next deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!asking);
    }

    void filterChangeFreesAndReplaces()
    {
        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        // type() changes with setFilter at once, and the old records are dropped before any
        // refresh.
        QCOMPARE(controller.type(), int(FUNC_ECG));
        controller.setFilter(kSn, FUNC_TEMP, QString());
        QCOMPARE(controller.type(), int(FUNC_TEMP));
        QVERIFY(!controller.hasRecords());
        controller.refresh();
        QCOMPARE(list.count(), 1);
    }

    // Which rows open a report, by which action, in which viewer.
    void openingReports_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("viewer");
        // Each way of opening is tried on four cases; -1 stands for the ECG list's bare row,
        // without a wave.
        for (const char* how : {"review", "double click", "enter"}) {
            QTest::addRow("ECG, %s", how) << int(FUNC_ECG) << how << "ReportViewer";
            QTest::addRow("sleep, %s", how) << int(FUNC_SLM) << how << "SlmReportViewer";
            // No report for an oximeter, nor for an ECG without its wave.
            QTest::addRow("oximeter, %s", how) << int(FUNC_OXI) << how << "";
            QTest::addRow("ECG without wave, %s", how) << -1 << how << "";
        }
    }

    void openingReports()
    {
        QFETCH(int, type);
        QFETCH(QString, how);
        QFETCH(QString, viewer);
        OxiRecord oxi = record<OxiRecord>();
        oxi.spo2 = 97;
        db()->insertOxi(kSn, {oxi});
        SlmRecord night = record<SlmRecord>();
        // Gives the night a time of its own, apart from the oxi record made from the same
        // template.
        night.dt.hour = 22; // one measurement a second and device, whatever the type
        night.totalTime = 600;
        db()->insertSlm(kSn, {night});
        // The night's wave file in the "sleepmonitor" folder, named by its check time.
        QVERIFY(writeFile(waveFile(kSn, "sleepmonitor", CheckHelper::formatCheckTime(&night.dt, QString())),
                          QByteArray(600, char(95))));
        // The newest ECG, without its wave file.
        const EcgRecord bare = ecgAt(7, 1, 2, 3);
        // Day 7 makes it the newest ECG, so it is row 0, and the ECG with a wave is row 1.
        db()->insertEcg(kSn, {bare});

        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, type < 0 ? int(FUNC_ECG) : type, QString());
        controller.refresh();
        // ECG rows: the bare one first, then those with a wave.
        const int row = type == FUNC_ECG ? 1 : 0;
        CheckItemBase* card = controller.cardAt(row);
        QVERIFY(card);
        QPointer<ReportViewerBase> opened;
        connect(&controller, &CheckDispController::reportViewerOpened, this,
                [&opened](ReportViewerBase* v) { opened = v; });

        if (how == "review") {
            emit card->signalCarrier()->review(card);
        } else if (how == "double click") {
            // Emits the list's signal directly, as a double click on that row would.
            emit list.itemDoubleClicked(list.item(row));
        } else {
            list.item(row)->setSelected(true);
            pressKey(list, Qt::Key_Return);
        }

        if (viewer.isEmpty()) {
            // No viewer opened, none counted as open, and none left as a child of the list.
            QVERIFY(opened.isNull());
            QVERIFY(!controller.isReportOpen());
            QVERIFY(!list.findChild<ReportViewerBase*>());
            return;
        }
        QVERIFY(opened);
        QCOMPARE(QString(opened->metaObject()->className()), viewer);
        // The viewer is parented to the list's window, modal, shown, deletes itself on close, and
        // shows the time of the card's record.
        QCOMPARE(opened->parentWidget(), list.window());
        QVERIFY(opened->isModal());
        QVERIFY(opened->isVisible());
        QVERIFY(opened->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(CheckHelper::formatCheckTime(opened->recordTime(), QString()),
                 CheckHelper::formatCheckTime(static_cast<const DevDateTime*>(card->record()), QString()));
        QVERIFY(controller.isReportOpen());
        opened->close();
        QVERIFY(!controller.isReportOpen());
        // Deletion on close is deferred, so the pointer clears only after events run.
        QTRY_VERIFY(opened.isNull());
    }

    void enterOpensTheFirstSelected()
    {
        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        // Rows 2 and 1 are selected in that order, yet Enter opens row 1 (20180505123000): the
        // first in list order, not in selection order.
        list.item(2)->setSelected(true);
        list.item(1)->setSelected(true);
        QPointer<ReportViewerBase> opened;
        connect(&controller, &CheckDispController::reportViewerOpened, this,
                [&opened](ReportViewerBase* v) { opened = v; });
        pressKey(list, Qt::Key_Enter);
        QVERIFY(opened);
        QCOMPARE(CheckHelper::formatCheckTime(opened->recordTime(), QString()), QString("20180505123000"));
        // Only one viewer opens, even with two rows selected.
        QCOMPARE(list.findChildren<ReportViewerBase*>().size(), 1);
        opened->close();
    }

    // A patient edited in a viewer is stored for its measurement; every
    // card of the list then shows what is stored for its own measurement.
    void editedPatientReachesTheCards()
    {
        UserInfo x;
        x.isXUser = 1;
        x.medicalid = "P-1";
        x.name = "Spot Person";
        x.userid = kSn + "P-11";
        db()->insertUsers(kSn, {x});
        SpotCheckRecord first = record<SpotCheckRecord>();
        first.checkFunc = 4;
        SpotCheckRecord second = first;
        second.dt.hour = 9;
        SpotCheckRecord third = first;
        third.dt.hour = 10;
        // Three spot checks, at hours 9 and 10 plus the template's own hour; first ends up as row
        // 2, the oldest.
        db()->insertSpotCheck(kSn, x.userid, {first, second, third});
        for (const SpotCheckRecord& r : {first, second, third})
            QVERIFY(writeFile(waveFile(kSn, "spotcheck", CheckHelper::formatCheckTime(&r.dt, QString())),
                              ecgWaveBytes(ecgHeader(10), QVector<qint16>(2500, 100))));

        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_SPOT, x.userid);
        controller.refresh();
        QCOMPARE(list.count(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(text(list.itemWidget(list.item(row)), "labelName"), QString("Name : Spot Person"));

        // Meanwhile another patient was stored for the oldest measurement.
        UserInfo other;
        other.name = "Stored Elsewhere";
        other.isDefault = 0;
        // Stored after the list was built, so the cards still show the old name until something
        // updates them.
        QVERIFY(db()->insertReportUser(CheckHelper::formatCheckTime(&first.dt, QString()) + kSn, other));

        QPointer<ReportViewerBase> opened;
        connect(&controller, &CheckDispController::reportViewerOpened, this,
                [&opened](ReportViewerBase* v) { opened = v; });
        // Opens the viewer of row 1, edits the patient's name and accepts the edit dialog.
        controller.onReviewCheckItem(controller.cardAt(1));
        QVERIFY(opened);
        opened->findChild<QPushButton*>("btnEdit")->click();
        opened->editDialog()->findChild<QLineEdit*>("editName")->setText("Edited Person");
        opened->editDialog()->on_buttonBox_accepted();

        // The edited row shows the new name, row 0 keeps its own, and row 2 picks up what was
        // stored for its measurement meanwhile.
        QCOMPARE(text(list.itemWidget(list.item(1)), "labelName"), QString("Name : Edited Person"));
        QCOMPARE(controller.cardAt(1)->user()->name, QString("Edited Person"));
        QCOMPARE(text(list.itemWidget(list.item(0)), "labelName"), QString("Name : Spot Person"));
        QCOMPARE(text(list.itemWidget(list.item(2)), "labelName"), QString("Name : Stored Elsewhere"));
        // A list built anew shows the same.
        opened->close();
        // A refresh reads the stored patients again and gets the same result.
        controller.refresh();
        QCOMPARE(text(list.itemWidget(list.item(1)), "labelName"), QString("Name : Edited Person"));
    }

    // The viewer does not hang on the list: filling the list anew while a
    // viewer is open frees the cards, and the viewer goes on.
    void listRefilledWhileAViewerIsOpen()
    {
        MyListWidget list;
        CheckDispController controller;
        controller.setListWidget(&list);
        controller.setFilter(kSn, FUNC_ECG, QString());
        controller.refresh();
        QPointer<ReportViewerBase> opened;
        connect(&controller, &CheckDispController::reportViewerOpened, this,
                [&opened](ReportViewerBase* v) { opened = v; });
        controller.onReviewCheckItem(controller.cardAt(0));
        QVERIFY(opened);
        controller.setFilter(kSn, FUNC_TEMP, QString());
        // The refill with another type frees the ECG cards while the viewer still shows one of
        // their records.
        controller.refresh();
        auto* ecg = qobject_cast<ReportViewer*>(opened.data());
        QVERIFY(ecg);
        // The viewer still has the full 2500-sample wave and the record's time, and can paint its
        // report after the cards are gone.
        QCOMPARE(ecg->reportData().sampleCount, 2500);
        QImage page(ecg->reportWidget()->size(), QImage::Format_RGB32);
        ecg->reportWidget()->render(&page);
        QCOMPARE(CheckHelper::formatCheckTime(ecg->recordTime(), QString()), QString("20180506070809"));
        opened->close();
    }
};

HALVIEN_TEST_MAIN(TestCheckDispController)
#include "tst_checkdispcontroller.moc"
