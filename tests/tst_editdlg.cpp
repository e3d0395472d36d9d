/*
 * Checks the patient editor through its child widgets, found by object name. The tests cover which
 * fields spot mode shows, the length limits, the age worked out on save, and what a save or a
 * cancel writes into the UserInfo the editor was given. setToday fixes the date against which ages
 * and the birthday's upper bound are measured. Every test that calls setSpotMode or setToday does
 * so before setUser. Saving and cancelling go through the button box, as a user would.
 */
#include "testmain.h"

#include "model/userinfo.h"
#include "report/ui/editdlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// findChild returns null when no child of that type and name exists, so a renamed widget makes the
// test fail at its first use.
template <typename W>
W* child(const QWidget& parent, const char* name)
{
    return parent.findChild<W*>(QString::fromLatin1(name));
}

// The standard button must exist in buttonBox, since button() returns null otherwise.
void press(EditDlg& dlg, QDialogButtonBox::StandardButton which)
{
    child<QDialogButtonBox>(dlg, "buttonBox")->button(which)->click();
}

} // namespace

// The patient information editor of the report viewers.
class TestEditDlg : public QObject
{
    Q_OBJECT

private slots:
    void spotMode_data()
    {
        QTest::addColumn<bool>("spot");
        QTest::addColumn<int>("nameLimit");
        QTest::addColumn<int>("idLimit");
        // ECG mode hides the ID field, so its limit of -1 is skipped below; spot check allows 19
        // name characters and 18 ID characters.
        QTest::newRow("ECG") << false << 12 << -1;
        QTest::newRow("spot check") << true << 19 << 18;
    }

    void spotMode()
    {
        QFETCH(bool, spot);
        QFETCH(int, idLimit);
        EditDlg dlg;
        UserInfo user;
        dlg.setSpotMode(spot);
        dlg.setUser(&user);
        dlg.show();
        QCOMPARE(child<QLineEdit>(dlg, "editPatientID")->isVisible(), spot);
        QCOMPARE(child<QLabel>(dlg, "labelID")->isVisible(), spot);
        QVERIFY(child<QDateEdit>(dlg, "dateeditBirthday")->isVisible());
        QVERIFY(child<QLabel>(dlg, "labelBirthday")->isVisible());
        QTEST(child<QLineEdit>(dlg, "editName")->maxLength(), "nameLimit");
        if (idLimit > 0)
            QCOMPARE(child<QLineEdit>(dlg, "editPatientID")->maxLength(), idLimit);

        // Typing stops at the limit.
        QLineEdit* name = child<QLineEdit>(dlg, "editName");
        name->clear();
        // 25 keystrokes, more than either limit, must leave exactly nameLimit characters in the
        // field.
        QTest::keyClicks(name, QString(25, QLatin1Char('n')));
        QTEST(name->text().size(), "nameLimit");
    }

    void ageOnSave_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("age");
        // Born 15 June 2000: the day before the 18th birthday gives 17 and the birthday itself
        // gives 18, so age counts completed years only.
        QTest::newRow("day before the birthday") << QDate(2018, 6, 14) << 17;
        QTest::newRow("on the birthday") << QDate(2018, 6, 15) << 18;
    }

    void ageOnSave()
    {
        QFETCH(QDate, today);
        EditDlg dlg;
        dlg.setToday(today);
        UserInfo user;
        dlg.setUser(&user);
        child<QDateEdit>(dlg, "dateeditBirthday")->setDate(QDate(2000, 6, 15));
        press(dlg, QDialogButtonBox::Ok);
        QCOMPARE(user.birthday(), QDate(2000, 6, 15));
        QTEST(int(user.age), "age");
    }

    void saveWritesTheRecord()
    {
        EditDlg dlg;
        dlg.setToday(QDate(2024, 3, 5));
        UserInfo user;
        user.userid = "device-user-1";
        user.height = 170;
        // A fresh record counts as default until a save clears isDefault.
        QCOMPARE(int(user.isDefault), 1);
        dlg.setSpotMode(true);
        dlg.setUser(&user);
        QDateEdit* birthday = child<QDateEdit>(dlg, "dateeditBirthday");
        // The birthday may range from 1900-01-01 up to the date given by setToday.
        QCOMPARE(birthday->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(birthday->maximumDate(), QDate(2024, 3, 5));
        QCOMPARE(birthday->displayFormat(), QString("yyyy/MM/dd"));
        QCOMPARE(child<QComboBox>(dlg, "comboxSex")->count(), 2);

        QSignalSpy saved(&dlg, &EditDlg::updateUser);
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        child<QLineEdit>(dlg, "editPatientID")->setText("P-0042");
        child<QLineEdit>(dlg, "editName")->setText("Test Patient");
        child<QComboBox>(dlg, "comboxSex")->setCurrentIndex(1);
        birthday->setDate(QDate(1961, 9, 23));
        child<QPlainTextEdit>(dlg, "editRemarks")->setPlainText("after breakfast\nno medication");
        press(dlg, QDialogButtonBox::Ok);

        QCOMPARE(saved.count(), 1);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(user.medicalid, QString("P-0042"));
        QCOMPARE(user.name, QString("Test Patient"));
        QCOMPARE(user.sex, 1);
        QCOMPARE(user.birthday(), QDate(1961, 9, 23));
        // Birthday 1961-09-23 measured on 2024-03-05: 2024 - 1961 = 63, but that birthday is still
        // six months off, so the age is 62.
        QCOMPARE(int(user.age), 62);
        QCOMPARE(user.remarks, QString("after breakfast\nno medication"));
        QCOMPARE(int(user.isDefault), 0);
        // What the editor does not show stays.
        QCOMPARE(user.userid, QString("device-user-1"));
        QCOMPARE(int(user.height), 170);
    }

    void cancelLeavesTheRecord()
    {
        EditDlg dlg;
        UserInfo user;
        user.name = "Before";
        dlg.setUser(&user);
        QSignalSpy saved(&dlg, &EditDlg::updateUser);
        child<QLineEdit>(dlg, "editName")->setText("After");
        press(dlg, QDialogButtonBox::Cancel);
        // Cancel emits no updateUser and leaves name and isDefault as they were.
        QCOMPARE(saved.count(), 0);
        QCOMPARE(user.name, QString("Before"));
        QCOMPARE(int(user.isDefault), 1);
    }

    // A name stored longer than the field's limit, or a gender code the
    // list does not know, survives a save that did not touch it.
    void storedValuesBeyondTheFieldsSurvive()
    {
        EditDlg dlg;
        UserInfo user;
        // 22 characters, above the 12 the ECG-mode name field allows, yet the field shows it in
        // full.
        user.name = QString::fromUtf8("Alexandrina Testperson");
        // 2 has no entry in the two-item sex list.
        user.sex = 2;
        user.remarks = "old";
        dlg.setUser(&user);
        QCOMPARE(child<QLineEdit>(dlg, "editName")->text(), user.name);
        child<QPlainTextEdit>(dlg, "editRemarks")->setPlainText("new");
        press(dlg, QDialogButtonBox::Ok);
        // Only the edited remarks change; the long name and the unknown code are written back
        // unchanged.
        QCOMPARE(user.name, QString::fromUtf8("Alexandrina Testperson"));
        QCOMPARE(user.sex, 2);
        QCOMPARE(user.remarks, QString("new"));
    }
};

HALVIEN_TEST_MAIN(TestEditDlg)
#include "tst_editdlg.moc"
