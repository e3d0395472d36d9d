/*
 * Checks MyMessageBox's labels, look and default button after prepare, the value its static
 * showMessage returns, and its labels under a loaded translation. prepare takes the title, text,
 * buttons and default button. showMessage runs the box modally and blocks, so pressLater must be
 * queued before the call to press a button from inside that modal loop.
 */
#include "testmain.h"

#include "cards/mymessagebox.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

class TestMyMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void labels_data();
    void labels();
    void lookAndDefault();
    void pressedButtonIsReturned_data();
    void pressedButtonIsReturned();
    void japaneseLabels();

private:
    // Presses a button of the next modal box once it is up.
    static void pressLater(QMessageBox::StandardButton which);
};

void TestMyMessageBox::labels_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts"); // in the order Yes, No, OK, Cancel when present

    // The No button carries the Cancel label, so a Yes/No box reads Yes, then Cancel.
    QTest::newRow("yes/no") << int(QMessageBox::Yes | QMessageBox::No) << QStringList{"Yes", "Cancel"};
    QTest::newRow("ok") << int(QMessageBox::Ok) << QStringList{"OK"};
    QTest::newRow("ok/cancel") << int(QMessageBox::Ok | QMessageBox::Cancel) << QStringList{"OK", "Cancel"};
}

void TestMyMessageBox::labels()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    MyMessageBox box;
    box.prepare(QStringLiteral("Message"), QStringLiteral("text"), QMessageBox::StandardButtons(buttons),
                QMessageBox::NoButton);
    QStringList got;
    // Buttons are read in a fixed order and absent ones are skipped, so the list lines up with the
    // column's order.
    for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel}) {
        if (QAbstractButton* button = box.button(b))
            got << button->text();
    }
    QCOMPARE(got, texts);
}

void TestMyMessageBox::lookAndDefault()
{
    MyMessageBox box;
    box.prepare(QStringLiteral("Message"), QStringLiteral("Delete?"), QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes);
    QCOMPARE(box.windowTitle(), QStringLiteral("Message"));
    QCOMPARE(box.text(), QStringLiteral("Delete?"));
    // The icon is Information even for a yes/no question.
    QCOMPARE(box.icon(), QMessageBox::Information);
    QVERIFY(box.windowFlags() & Qt::Dialog);
    QVERIFY(box.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    // defaultButton returns a push button and button returns an abstract one, so one side is cast
    // before the pointers are compared.
    QCOMPARE(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::Yes));
}

void TestMyMessageBox::pressLater(QMessageBox::StandardButton which)
{
    // A zero timer fires once an event loop runs, which here is the box's modal loop. If no
    // message box is active yet, the timer queues itself again.
    QTimer::singleShot(0, [which]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            pressLater(which); // not up yet
            return;
        }
        box->button(which)->click();
    });
}

void TestMyMessageBox::pressedButtonIsReturned_data()
{
    QTest::addColumn<int>("pressed");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    // No must come back as No, even though it is labelled Cancel.
    QTest::newRow("no, labelled Cancel") << int(QMessageBox::No);
}

void TestMyMessageBox::pressedButtonIsReturned()
{
    QFETCH(int, pressed);
    pressLater(QMessageBox::StandardButton(pressed));
    const auto answer = MyMessageBox::showMessage(nullptr, QStringLiteral("Message"), QStringLiteral("item delete?"),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    QCOMPARE(int(answer), pressed);
}

void TestMyMessageBox::japaneseLabels()
{
    QTranslator jp;
    // The translator is installed before the box is built, so prepare picks up the translated
    // labels.
    QVERIFY(jp.load(QStringLiteral(":/translations/jp.qm")));
    QApplication::installTranslator(&jp);
    MyMessageBox box;
    box.prepare(QStringLiteral("Message"), QStringLiteral("text"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    const QString yes = box.button(QMessageBox::Yes)->text();
    const QString no = box.button(QMessageBox::No)->text();
    // It is removed before the compares. A failed check returns early, and this order still leaves
    // no translator installed that points at this local object.
    QApplication::removeTranslator(&jp);
    QCOMPARE(yes, QStringLiteral("はい"));
    QCOMPARE(no, QStringLiteral("キャンセル"));
}

HALVIEN_TEST_MAIN(TestMyMessageBox)
#include "tst_mymessagebox.moc"
