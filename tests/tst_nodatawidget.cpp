/*
 * Checks that NoDataWidget shows its text and icon, and that its label keeps its font inside a
 * MyListWidget styled with the main-window list sheet. It also checks the text under the jp
 * translation.
 */
#include "testmain.h"

#include "cards/mylistwidget.h"
#include "cards/nodatawidget.h"

#include <QFile>
#include <QLabel>
#include <QTranslator>

class TestNoDataWidget : public QObject
{
    Q_OBJECT

private slots:
    void iconAndText();
    void fontSurvivesTheListSheet();
    void japanese();
};

void TestNoDataWidget::iconAndText()
{
    NoDataWidget w;
    auto* text = w.findChild<QLabel*>(QStringLiteral("labelNoData"));
    auto* icon = w.findChild<QLabel*>(QStringLiteral("labelNoDataIcon"));
    QVERIFY(text && icon);
    QCOMPARE(text->text(), QStringLiteral("No Data"));
    QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());
}

void TestNoDataWidget::fontSurvivesTheListSheet()
{
    MyListWidget list;
    QFile sheet(QStringLiteral(":/res/qss/listwidget-mainwindow.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    list.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    auto* item = new QListWidgetItem(&list);
    auto* w = new NoDataWidget;
    list.setItemWidget(item, w);
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    auto* text = w->findChild<QLabel*>(QStringLiteral("labelNoData"));
    // The sheet reaches the label only when the label is polished, so the font is read after that.
    text->ensurePolished();
    // The list's sheet must not override the label's 17-pixel bold font.
    QCOMPARE(text->font().pixelSize(), 17);
    QVERIFY(text->font().bold());
    QCOMPARE(text->font().family(), QStringLiteral("Tahoma"));
}

void TestNoDataWidget::japanese()
{
    QTranslator jp;
    QVERIFY(jp.load(QStringLiteral(":/translations/jp.qm")));
    QApplication::installTranslator(&jp);
    NoDataWidget w;
    const QString text = w.findChild<QLabel*>(QStringLiteral("labelNoData"))->text();
    // It is removed before the compare, so an early return on failure leaves no translator
    // installed that points at this local object.
    QApplication::removeTranslator(&jp);
    QCOMPARE(text, QStringLiteral("データなし"));
}

HALVIEN_TEST_MAIN(TestNoDataWidget)
#include "tst_nodatawidget.moc"
