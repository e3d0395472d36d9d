#include "testmain.h"

#include "app/base/appconfig.h"
#include "browser/devicetreebuilder.h"
#include "browser/treeviewst.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>

namespace {

DeviceRecord device(const char* sn, quint8 model)
{
    DeviceRecord r{};
    r.hwMajor = model;
    qstrncpy(r.sn, sn, sizeof(r.sn));
    r.appVer = 0x00010200;
    return r;
}

DevDateTime at(int day, int second)
{
    return DevDateTime{2020, 5, qint8(day), 10, 0, qint8(second)};
}

UserInfo xUser(const QString& sn, const QString& medicalId)
{
    UserInfo u;
    u.isXUser = 1;
    u.medicalid = medicalId;
    u.name = medicalId + "-name";
    u.userid = sn + medicalId + "1";
    return u;
}

UserInfo user(const QString& sn, const QString& name)
{
    UserInfo u;
    u.name = name;
    u.userid = sn + name + "0";
    return u;
}

QStringList childTexts(const QStandardItem* item)
{
    QStringList texts;
    for (int r = 0; r < item->rowCount(); ++r)
        texts << item->child(r)->text();
    return texts;
}

} // namespace

class TestDeviceTree : public QObject
{
    Q_OBJECT

private:
    DbOperator* db() { return DbOperator::instance(); }

    // Three devices: an Orb with a patient who has blood pressure and spot
    // checks, a Tal and a Mira with one daily check user.
    void fillDatabase()
    {
        QVERIFY(db()->insertDevice(device("ORB1", 19)));
        QVERIFY(db()->insertDevice(device("TAL1", 50)));
        QVERIFY(db()->insertDevice(device("MIRA1", 51)));

        db()->insertUsers("ORB1", {xUser("ORB1", "P-7"), xUser("ORB1", "P-8")});
        db()->insertUsers("MIRA1", {user("MIRA1", "Hana")});

        db()->insertEcg("ORB1", {EcgRecord{at(1, 1), 1, 0, 1}, EcgRecord{at(2, 1), 3, 1, 1}});
        db()->insertOxi("ORB1", {OxiRecord{at(1, 2), 0, 97, 70, 20, 0}});
        QVector<NibpRecord> bp = {NibpRecord{at(1, 3), 120, 80, 70}};
        db()->insertNibp("ORB1", "ORB1P-71", bp);
        db()->insertSpotCheck("ORB1", "ORB1P-71", {SpotCheckRecord{at(1, 4), 1, 70, 90, 0, 0, 0, 98, 20, 0, 365, 0, 0, 400, 420, 70}});
        db()->insertEcg("TAL1", {EcgRecord{at(3, 1), 2, 0, 1}});
        db()->insertDailyCheck("MIRA1", "MIRA1Hana0", {DailyCheckRecord{at(4, 1), 70, 0, 97, 10, 0, 0, 0, 0, 1}});
    }

private slots:
    void init()
    {
        DbOperator::removeConnection();
        QFile::remove(AppConfig::instance()->dataDir() + "/HalvienOrb.db");
        db()->openDatabase();
        fillDatabase();
    }

    void modelsShowTheirTypes()
    {
        QStandardItemModel model;
        DeviceTreeBuilder builder;
        builder.setModel(&model);
        builder.loadAll();

        // Newest device first.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.item(0)->text(), QString("Halvien_MIRA1"));
        QCOMPARE(model.item(2)->text(), QString("Halvien_ORB1"));

        QStandardItem* orb = builder.deviceNode("ORB1");
        QCOMPARE(orb->data(ROLE_KIND).toInt(), int(NODE_DEVICE));
        QCOMPARE(orb->data(ROLE_ONLINE).toBool(), false);
        QCOMPARE(childTexts(orb), QStringList({"ECG Recorder  (2)", "Pulse Oximeter  (1)", "Thermometer  (0)",
                                                "Sleep Monitor  (0)", "Pedometer", "Spot Check"}));

        QCOMPARE(childTexts(builder.deviceNode("TAL1")), QStringList({"ECG Recorder  (1)"}));
        QCOMPARE(childTexts(builder.deviceNode("MIRA1")),
                 QStringList({"ECG Recorder  (0)", "Pulse Oximeter  (0)", "Daily Check"}));

        // User nodes under the user types, with their own counts, "(0)" too.
        QStandardItem* pedo = orb->child(4);
        QCOMPARE(pedo->data(ROLE_KIND).toInt(), int(NODE_TYPE_USERS));
        QCOMPARE(childTexts(pedo), QStringList({"P-7  (0)", "P-8  (0)"}));
        QStandardItem* spot = orb->child(5);
        QCOMPARE(childTexts(spot), QStringList({"P-7  (1)", "P-8  (0)"}));
        QCOMPARE(spot->child(0)->data(ROLE_USERID).toString(), QString("ORB1P-71"));
        QCOMPARE(spot->child(0)->data(ROLE_FUNC).toInt(), int(FUNC_SPOT));
        QCOMPARE(spot->child(0)->data(ROLE_SN).toString(), QString("ORB1"));
        QCOMPARE(spot->child(0)->data(ROLE_KIND).toInt(), int(NODE_USER));

        QStandardItem* daily = builder.deviceNode("MIRA1")->child(2);
        QCOMPARE(childTexts(daily), QStringList({"Hana  (1)"}));
        QVERIFY(!orb->child(0)->data(ROLE_USERID).isValid());
    }

    void decrementCount()
    {
        QStandardItemModel model;
        DeviceTreeBuilder builder;
        builder.setModel(&model);
        builder.loadAll();
        QStandardItem* orb = builder.deviceNode("ORB1");

        builder.decrementCount("ORB1", FUNC_ECG, UserInfo::kNoUserId);
        QCOMPARE(orb->child(0)->text(), QString("ECG Recorder  (1)"));
        builder.decrementCount("ORB1", FUNC_SPOT, "ORB1P-71");
        QCOMPARE(orb->child(5)->child(0)->text(), QString("P-7  (0)"));
        // The node stays and never shows a negative count.
        builder.decrementCount("ORB1", FUNC_SPOT, "ORB1P-71");
        QCOMPARE(orb->child(5)->child(0)->text(), QString("P-7  (0)"));
        // An unknown user lands on the type node, which has no count: its
        // text stays usable.
        builder.decrementCount("ORB1", FUNC_SPOT, "nobody");
        QCOMPARE(orb->child(5)->text(), QString("Spot Check"));
        // An unknown device changes nothing.
        builder.decrementCount("NOPE", FUNC_ECG, UserInfo::kNoUserId);
        QCOMPARE(orb->child(0)->text(), QString("ECG Recorder  (1)"));
    }

    // The counts are read when a node of the device is first looked at. The
    // user list selected to fill the list is looked at before any of its
    // measurements can be deleted, so a deletion lowers the count it read.
    void deletionFromAUserListLowersTheCountReadBefore()
    {
        db()->insertSpotCheck("ORB1", "ORB1P-71",
                              {SpotCheckRecord{at(2, 4), 1, 70, 90, 0, 0, 0, 98, 20, 0, 365, 0, 0, 400, 420, 70}});
        QStandardItemModel model;
        DeviceTreeBuilder builder;
        builder.setModel(&model);
        builder.loadAll();
        TreeViewST view;
        view.setModel(&model);
        QStandardItem* spot = builder.deviceNode("ORB1")->child(5);
        view.setCurrentIndex(spot->index());
        // What the window reads of the selected node before it fills the list.
        QCOMPARE(view.currentIndex().data(ROLE_KIND).toInt(), int(NODE_TYPE_USERS));

        QVERIFY(db()->deleteCheck("ORB1", FUNC_SPOT, "20200502100004"));
        builder.decrementCount("ORB1", FUNC_SPOT, "ORB1P-71");
        QCOMPARE(childTexts(spot), QStringList({"P-7  (1)", "P-8  (0)"}));
        QCOMPARE(db()->deviceUsers("ORB1", FUNC_SPOT, 1).value(0).count, 1);
    }

    void refreshKeepsSelectionAndAddsNewDevices()
    {
        QStandardItemModel model;
        DeviceTreeBuilder builder;
        builder.setModel(&model);
        builder.loadAll();
        TreeViewST view;
        view.setModel(&model);
        QSignalSpy spy(&view, &TreeViewST::selectItemChanged);

        QStandardItem* orb = builder.deviceNode("ORB1");
        QStandardItem* spot = orb->child(5);
        view.expand(spot->index());
        view.setCurrentIndex(spot->child(0)->index());
        QCOMPARE(spy.count(), 1);

        // A new download of the Orb: more ECGs, a new patient.
        db()->insertEcg("ORB1", {EcgRecord{at(9, 9), 1, 0, 1}});
        db()->insertUsers("ORB1", {xUser("ORB1", "P-9")});
        builder.refreshDevice("ORB1");
        QCOMPARE(builder.deviceNode("ORB1"), orb);
        QCOMPARE(orb->child(0)->text(), QString("ECG Recorder  (3)"));
        QCOMPARE(childTexts(orb->child(5)), QStringList({"P-7  (1)", "P-8  (0)", "P-9  (0)"}));
        QCOMPARE(view.currentIndex(), orb->child(5)->child(0)->index());
        QVERIFY(view.isExpanded(orb->child(5)->index()));

        // A device seen for the first time goes on top, online.
        QVERIFY(db()->insertDevice(device("NEW1", 50)));
        builder.refreshDevice("NEW1");
        QCOMPARE(model.item(0)->text(), QString("Halvien_NEW1"));
        QCOMPARE(model.item(0)->data(ROLE_ONLINE).toBool(), true);
        QCOMPARE(childTexts(model.item(0)), QStringList({"ECG Recorder  (0)"}));

        // A serial number the database does not know changes nothing.
        builder.refreshDevice("GHOST");
        QCOMPARE(model.rowCount(), 4);
    }

    // The counts are read per device by grouped statements; every node must
    // still show what its own statement counts, on a database where devices
    // share a user, checks belong to users the device does not list, and a
    // few rows were written by other tools.
    void countsEqualThePerNodeQueries_data()
    {
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("read when first shown") << false;
        QTest::newRow("read at a refresh") << true;
    }
    void countsEqualThePerNodeQueries()
    {
        QFETCH(bool, refreshed);
        // A model the program does not know shows every type.
        QVERIFY(db()->insertDevice(device("ORB2", 7)));
        const UserInfo shared = xUser("ORB1", "P-7");
        db()->insertUsers("ORB2", {shared, xUser("ORB2", "Q-1"), user("ORB2", "Ren")});
        QVector<PedoRecord> steps;
        QVector<NibpRecord> pressures;
        QVector<EcgRecord> ecg;
        for (int i = 0; i < 12; ++i) {
            steps << PedoRecord{at(10 + i % 5, i), 4000, 300, 45, 18000, 900, 3600};
            if (i % 3 == 0)
                pressures << NibpRecord{at(20, i), 118, 79, 66};
            ecg << EcgRecord{at(25, i), 1, 0, 1};
        }
        db()->insertPedo("ORB2", shared.userid, steps.mid(0, 7));
        db()->insertPedo("ORB2", "ORB2Q-11", steps.mid(7));
        db()->insertNibp("ORB2", shared.userid, pressures);
        db()->insertEcg("ORB2", ecg);
        db()->insertDailyCheck("ORB2", "ORB2Ren0", {DailyCheckRecord{at(26, 1), 70, 0, 97, 10, 0, 0, 0, 0, 1}});
        // The shared patient's spot check on the first device only.
        db()->insertSpotCheck("ORB1", shared.userid,
                              {SpotCheckRecord{at(27, 1), 1, 70, 90, 0, 0, 0, 98, 20, 0, 365, 0, 0, 400, 420, 70}});

        // Rows written by something else: a type stored as text or as a
        // fraction, checks without a user.
        QSqlQuery q(QSqlDatabase::database(DbOperator::connectionName()));
        const QStringList odd = {
            "insert into tb_devCheck values ('20200601100000ORB2', 'ORB2', 'ecg')",
            "insert into tb_devCheck values ('20200601100001ORB2', 'ORB2', 1.5)",
            "insert into tb_devCheck values ('20200601100002ORB2', 'ORB2', '2')",
            "insert into tb_check values ('20200601100002ORB2', null)",
            "insert into tb_devCheck values ('20200601100003ORB2', 'ORB2', 8)",
            "insert into tb_check values ('20200601100003ORB2', null)",
        };
        for (const QString& statement : odd)
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));

        QStandardItemModel model;
        DeviceTreeBuilder builder;
        builder.setModel(&model);
        builder.loadAll();
        if (refreshed) {
            for (const char* sn : {"ORB1", "ORB2", "TAL1", "MIRA1"})
                builder.refreshDevice(sn);
        }
        QCOMPARE(model.rowCount(), 4);
        int nodes = 0;
        for (int d = 0; d < model.rowCount(); ++d) {
            QStandardItem* deviceNode = model.item(d);
            const QString sn = deviceNode->data(ROLE_SN).toString();
            for (int t = 0; t < deviceNode->rowCount(); ++t) {
                QStandardItem* typeNode = deviceNode->child(t);
                const int func = typeNode->data(ROLE_FUNC).toInt();
                const QString label = CheckHelper::displayName(CHECKFUNC(func));
                if (typeNode->data(ROLE_KIND).toInt() == NODE_TYPE) {
                    QCOMPARE(typeNode->text(), DeviceTreeBuilder::countText(label, db()->checkCount(sn, func)));
                    ++nodes;
                    continue;
                }
                QCOMPARE(typeNode->text(), label);
                const QVector<DbOperator::DeviceUser> users = db()->deviceUsers(sn, func, func == FUNC_DAILY ? 0 : 1);
                QCOMPARE(typeNode->rowCount(), users.size());
                for (int u = 0; u < users.size(); ++u) {
                    QCOMPARE(typeNode->child(u)->data(ROLE_USERID).toString(), users.at(u).userid);
                    QCOMPARE(typeNode->child(u)->text(), DeviceTreeBuilder::countText(users.at(u).label, users.at(u).count));
                    ++nodes;
                }
            }
        }
        // Every kind of node was compared, with counts other than zero.
        QVERIFY(nodes > 20);
        QStandardItem* orb2 = builder.deviceNode("ORB2");
        QCOMPARE(orb2->child(1)->text(), QString("ECG Recorder  (12)"));
        QCOMPARE(childTexts(orb2->child(5)), QStringList({"P-7  (7)", "Q-1  (5)"}));
        QCOMPARE(childTexts(orb2->child(6)), QStringList({"P-7  (4)", "Q-1  (0)"}));
    }
};

HALVIEN_TEST_MAIN(TestDeviceTree)
#include "tst_devicetree.moc"
