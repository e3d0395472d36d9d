/*
 * Builds a DeviceWidget card from a DeviceInfo with a fixed serial and display name, then checks
 * its labels, the text of its online state and that it paints white. The labels test takes its
 * rows from labels_data: each row gives the hardware model and the packed app version, with the
 * expected model name and version string. The other two tests use one fixed model and version.
 */
#include "testmain.h"

#include "device/ui/devicewidget.h"

#include <QLabel>

// The card of a stored device.
namespace {

// Only hwMajor and appVer change between rows; sn and dispname stay fixed, so every row expects
// the same serial label.
DeviceInfo info(int model, int appVer)
{
    DeviceInfo d;
    d.sn = QStringLiteral("ORB001");
    d.dispname = QStringLiteral("Halvien_ORB001");
    d.hwMajor = model;
    d.appVer = appVer;
    return d;
}

} // namespace

class TestDeviceWidget : public QObject
{
    Q_OBJECT

private slots:
    void labels_data();
    void labels();
    void onlineState();
    void whiteBackground();
};

void TestDeviceWidget::labels_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("appVer");
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("version");
    // The version comes from the middle two bytes: 0x010307 gives major 0x01 and minor 0x03, and
    // the low byte 0x07 is dropped, so V1.3.
    QTest::newRow("Orb") << 19 << 0x010307 << "Halvien Orb" << "V1.3";
    QTest::newRow("Tal") << 50 << 0x020C00 << "Halvien Tal" << "V2.12";
    // In 0x7F0A0BFF the top byte 0x7F and the low byte 0xFF play no part, and 0x0A and 0x0B give
    // V10.11.
    QTest::newRow("Mira, top byte ignored") << 51 << int(0x7F0A0BFF) << "Halvien Mira" << "V10.11";
    // An unknown model gets an empty name, but labels still expects a non-null image for it.
    QTest::newRow("unknown model") << 7 << 0 << "" << "V0.0";
}

void TestDeviceWidget::labels()
{
    QFETCH(int, model);
    QFETCH(int, appVer);
    QFETCH(QString, modelName);
    QFETCH(QString, version);
    DeviceWidget card(info(model, appVer));
    QCOMPARE(card.findChild<QLabel*>("labelDeviceString")->text(), modelName);
    QCOMPARE(card.findChild<QLabel*>("labelSN")->text(), QStringLiteral("Serial Number : ORB001"));
    QCOMPARE(card.findChild<QLabel*>("labelVersion")->text(), "Software Version : " + version);
    QVERIFY(!card.findChild<QLabel*>("labelDeviceImage")->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(card.sn(), QStringLiteral("ORB001"));
}

void TestDeviceWidget::onlineState()
{
    DeviceWidget card(info(19, 0x010300));
    auto* state = card.findChild<QLabel*>("labelState");
    QCOMPARE(state->text(), QStringLiteral("State : Offline"));
    QVERIFY(!card.isOnline());
    card.setOnline(true);
    QCOMPARE(state->text(), QStringLiteral("State : Connected"));
    card.setOnline(false);
    QCOMPARE(state->text(), QStringLiteral("State : Offline"));
}

void TestDeviceWidget::whiteBackground()
{
    // Even inside a dark list, the card is white.
    QWidget list;
    list.setStyleSheet(QStringLiteral("QWidget { background: #203040; }"));
    DeviceWidget card(info(19, 0x010300));
    card.setParent(&list);
    card.resize(600, 150);
    list.resize(600, 150);
    // The dark style sheet on the parent cascades to its children, so white here means the card
    // sets its own background. The sample points are logical coordinates, scaled by
    // devicePixelRatio so they land on the same spots on high-DPI screens.
    const QImage image = card.grab().toImage();
    for (const QPoint p : {QPoint(2, 2), QPoint(597, 2), QPoint(2, 147), QPoint(597, 147), QPoint(400, 140)})
        QCOMPARE(image.pixelColor(p * image.devicePixelRatio()), QColor(Qt::white));
}

HALVIEN_TEST_MAIN(TestDeviceWidget)
#include "tst_devicewidget.moc"
