#include "testmain.h"

#include "app/base/appconfig.h"
#include "browser/devicetreebuilder.h"
#include "browser/treeviewst.h"
#include "db/dboperator.h"

#include <QSignalSpy>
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
};

HALVIEN_TEST_MAIN(TestDeviceTree)
#include "tst_devicetree.moc"
