/*
 * Drives MyListWidget through key presses, resizes, fit-to-width and showCheck, and reads the
 * results back through its keyDown and onResize signals, the rows' size hints and the viewport's
 * size. Each slot builds its own list. Slots that show the list wait for the window to be exposed
 * before resizing, so the resize reaches a live viewport. fill gives rows a fixed size hint, so a
 * later check can tell whether the list changed them.
 */
#include "testmain.h"

#include "cards/mylistwidget.h"
#include "cards/nodatawidget.h"

#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>

class TestMyListWidget : public QObject
{
    Q_OBJECT

private slots:
    void passedOnKeys_data();
    void passedOnKeys();
    void otherKeysMoveAsUsual();
    void resizeIsReported();
    void fitToWidthFollowsResize();
    void fitToWidthOffKeepsRowHeights();
    void showCheckProperty();

private:
    static void fill(MyListWidget& list, int rows, int height);
};

// Each row is owned by the list and gets a 100-wide hint of the given height.
void TestMyListWidget::fill(MyListWidget& list, int rows, int height)
{
    for (int i = 0; i < rows; ++i) {
        auto* item = new QListWidgetItem(&list);
        item->setSizeHint(QSize(100, height));
    }
}

void TestMyListWidget::passedOnKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("enter") << int(Qt::Key_Enter);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("delete") << int(Qt::Key_Delete);
}

// Enter, Return and Delete each go out through keyDown exactly once, and the list does nothing
// else with them: row 1 stays current and all three rows remain. The event is sent straight to the
// widget, so the list does not need to be shown.
void TestMyListWidget::passedOnKeys()
{
    QFETCH(int, key);
    MyListWidget list;
    fill(list, 3, 40);
    list.setCurrentRow(1);
    QSignalSpy spy(&list, &MyListWidget::keyDown);
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&list, &event);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(list.count(), 3);
}

// Down is not handed on: keyDown stays silent, and the normal navigation moves the current row
// from 0 to 1.
void TestMyListWidget::otherKeysMoveAsUsual()
{
    MyListWidget list;
    fill(list, 3, 40);
    list.resize(300, 300);
    list.setCurrentRow(0);
    QSignalSpy spy(&list, &MyListWidget::keyDown);
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(list.currentRow(), 1);
}

void TestMyListWidget::resizeIsReported()
{
    MyListWidget list;
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy spy(&list, &MyListWidget::onResize);
    // A shown window gets its resize through events, hence the polling wait below.
    list.resize(420, 260);
    QTRY_VERIFY(!spy.isEmpty());
    // The size of the area the rows live in: the list inside its frame.
    QCOMPARE(spy.last().at(0).toSize(), list.viewport()->size());
    // With a frame of width f, 420 by 260 is reported as 420-2f by 260-2f.
    QCOMPARE(spy.last().at(0).toSize(), QSize(420, 260) - QSize(2, 2) * list.frameWidth());
}

void TestMyListWidget::fitToWidthFollowsResize()
{
    MyListWidget list;
    QFile sheet(QStringLiteral(":/res/qss/listwidget-mainwindow.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    list.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    list.resize(500, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    auto* item = new QListWidgetItem(&list);
    auto* noData = new NoDataWidget;
    list.setItemWidget(item, noData);
    // With the sheet applied and one card in the list, fitting sets the row's hint to the largest
    // viewport the list can offer.
    list.fitItemsToWidth(true);
    list.setShowCheck(false);
    QVERIFY(list.isFitItemsToWidth());
    QCOMPARE(item->sizeHint(), list.maximumViewportSize());

    // The hint must follow the new size and not keep the one from 500 by 400.
    list.resize(760, 530);
    QTRY_COMPARE(item->sizeHint(), list.maximumViewportSize());
    // The card fills the list inside its frame, with no scroll bar.
    QTRY_COMPARE(noData->size(), list.viewport()->size());
    QCOMPARE(list.viewport()->size(), list.maximumViewportSize());
    QVERIFY(!list.verticalScrollBar()->isVisible());
    QVERIFY(!list.horizontalScrollBar()->isVisible());
    QVERIFY(list.viewport()->width() >= 760 - 2 * list.frameWidth());
}

// With fitting off, a resize leaves each hint at the 100 by 185 that fill gave it. The short wait
// lets pending resize events run first.
void TestMyListWidget::fitToWidthOffKeepsRowHeights()
{
    MyListWidget list;
    fill(list, 2, 185);
    list.resize(500, 400);
    list.fitItemsToWidth(false);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.resize(700, 450);
    QTest::qWait(10);
    QCOMPARE(list.item(0)->sizeHint(), QSize(100, 185));
    QCOMPARE(list.item(1)->sizeHint(), QSize(100, 185));
}

// showCheck is a Qt property, so reading it by name sees the value the setter stored.
void TestMyListWidget::showCheckProperty()
{
    MyListWidget list;
    list.setShowCheck(false);
    QCOMPARE(list.property("showCheck").toBool(), false);
    list.setShowCheck(true);
    QCOMPARE(list.property("showCheck").toBool(), true);
}

HALVIEN_TEST_MAIN(TestMyListWidget)
#include "tst_mylistwidget.moc"
