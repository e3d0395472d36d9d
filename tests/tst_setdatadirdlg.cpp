/*
 * Tests the first-start dialog that asks for a data directory, and the validator it uses. Each
 * test gets a fresh temporary root and first-start set again, and the current data directory is
 * remembered so a refused choice can be shown to leave it alone. Message boxes that open while a
 * button click blocks are answered by a zero-delay timer. The timer records what the box said, so
 * the test can compare title, text and icon afterwards. Main windows opened by an accepted dialog
 * are closed, and pending deletions flushed, after each test.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/processsingleton.h"
#include "app/datadirvalidator.h"
#include "app/setdatadirdlg.h"
#include "browser/mainwindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// What the answered box showed; shown stays false if no box ever came up.
struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next modal message box with OK and records what it said.
void answerNextBox(SeenBox* seen)
{
    // The timer fires only once the event loop runs, which is inside the message box's own modal
    // loop. So this must be called before the click that opens the box, and seen must outlive that
    // box.
    QTimer::singleShot(0, [seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // The box may not be active yet when the timer fires; the timer is armed again until
            // it is.
            answerNextBox(seen); // not up yet
            return;
        }
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        // Clicking OK ends the box's modal loop, so the blocked click in the test returns.
        box->button(QMessageBox::Ok)->click();
    });
}

void closeMainWindows()
{
    // Only main windows are closed; other top-level widgets are left alone.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<MainWindow*>(w))
            w->close();
    }
}

int visibleMainWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<MainWindow*>(w) && w->isVisible())
            ++n;
    }
    return n;
}

} // namespace

class TestSetDataDirDlg : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_root;
    QString m_initialDataDir;

    static QLineEdit* edit(QDialog& d) { return d.findChild<QLineEdit*>("editDataDir"); }
    static QPushButton* okButton(QDialog& d)
    {
        return d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    }

private slots:
    void init()
    {
        // A new root per test, so files made by one test cannot change the validator's answer in
        // another.
        m_root.reset(new QTemporaryDir);
        // Forced to true so each test can tell whether accepting the dialog cleared it.
        AppConfig::instance()->setFirstStart(true);
        m_initialDataDir = AppConfig::instance()->dataDir();
    }
    void cleanup()
    {
        closeMainWindows();
        // Deleted widgets are destroyed now, so QPointer checks and window counts in the next test
        // start clean.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void form()
    {
        SetDataDirDlg dlg;
        QCOMPARE(dlg.windowTitle(), QString("Setting"));
        QCOMPARE(dlg.font().family(), QString("Microsoft YaHei UI"));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(dlg.findChild<QLabel*>("label")->text(), QString("Select directory to save data:"));
        QVERIFY(edit(dlg)->isReadOnly());
        // The suggested directory is DATA under the application data directory.
        QCOMPARE(edit(dlg)->text(), AppConfig::appDataDir() + "/DATA");
        QCOMPARE(dlg.findChild<QPushButton*>("pushButton")->text(), QString("Browser"));
        auto* box = dlg.findChild<QDialogButtonBox*>("buttonBox");
        QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QString("OK"));
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QString("Cancel"));

        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.grab().save(m_root->path() + "/setdatadirdlg.png");
    }

    void validDirectoryOpensTheWindow()
    {
        const QString dir = m_root->path() + "/chosen/data";
        // Built on the heap with WA_DeleteOnClose because accepting must close and delete it; the
        // QPointer shows when that has happened.
        auto* dlg = new SetDataDirDlg;
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->setModal(true);
        QPointer<SetDataDirDlg> alive(dlg);
        dlg->show();
        // The path is typed in platform form, but the stored data directory must come back in the
        // form the test built.
        edit(*dlg)->setText(DataDirValidator::toPlatformPath(dir));
        okButton(*dlg)->click();

        // The directory is stored, first start is cleared, the folder is created and exactly one
        // main window opens.
        QCOMPARE(AppConfig::instance()->dataDir(), dir);
        QCOMPARE(AppConfig::instance()->firstStart(), false);
        QVERIFY(QDir(dir).exists());
        QCOMPARE(visibleMainWindows(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deletion is deferred, so the pointer becomes null only after the flush.
        QVERIFY(alive.isNull()); // closed and deleted
    }

    void invalidDirectoryShowsTheBox()
    {
        // A file where a folder should be: cannot be created, whoever runs.
        QFile blocker(m_root->path() + "/plain-file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        SetDataDirDlg dlg;
        dlg.show();
        edit(dlg)->setText(m_root->path() + "/plain-file/data");
        SeenBox seen;
        // Armed before the click, because the click blocks until the box is answered.
        answerNextBox(&seen);
        okButton(dlg)->click();

        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QString("Permission denied"));
        QCOMPARE(seen.text,
                 QString("Please relaunch the software with administrator privileges or reselect the directory"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        // A refused directory changes no setting and leaves the dialog open without a main window.
        QCOMPARE(AppConfig::instance()->dataDir(), m_initialDataDir);
        QCOMPARE(AppConfig::instance()->firstStart(), true);
        QVERIFY(dlg.isVisible());
        QCOMPARE(visibleMainWindows(), 0);
    }

    void cancelKeepsFirstStart()
    {
        auto* dlg = new SetDataDirDlg;
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<SetDataDirDlg> alive(dlg);
        dlg->show();
        // Cancel closes and deletes the dialog but stores nothing and opens no window.
        dlg->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
        QCOMPARE(AppConfig::instance()->firstStart(), true);
        QCOMPARE(AppConfig::instance()->dataDir(), m_initialDataDir);
        QCOMPARE(visibleMainWindows(), 0);
    }

    void validatorResults()
    {
        const QString root = m_root->path();
        // check creates a missing path, with all its parents, when it reports Valid.
        QCOMPARE(DataDirValidator::check(root + "/a/b/c"), DataDirValidator::Valid);
        QVERIFY(QDir(root + "/a/b/c").exists());
        // An empty path, an existing file and a path through a file cannot be created.
        QCOMPARE(DataDirValidator::check(QString()), DataDirValidator::CannotCreate);
        QFile file(root + "/file");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(DataDirValidator::check(root + "/file"), DataDirValidator::CannotCreate);
        QCOMPARE(DataDirValidator::check(root + "/file/sub"), DataDirValidator::CannotCreate);
        // With a second argument, a path inside that directory is refused as a subdirectory.
        QCOMPARE(DataDirValidator::check(root + "/a/b", root + "/a"), DataDirValidator::Subdirectory);
        // A trailing slash and a .. step must still compare as the same directory.
        QVERIFY(DataDirValidator::isSameDirectory(root + "/a/", root + "/a/b/.."));
    }

    void validatorRefusesReadOnlyDirectory()
    {
#ifdef Q_OS_UNIX
        // The super user ignores permission bits, so the expected refusal cannot happen.
        if (geteuid() == 0)
            QSKIP("permissions do not bind the super user");
        const QString dir = m_root->path() + "/locked";
        QVERIFY(QDir().mkpath(dir));
        // Owner read and execute only: the existing directory is refused as not writable, and
        // nothing can be created inside it.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        QCOMPARE(DataDirValidator::check(dir), DataDirValidator::PermissionDenied);
        QCOMPARE(DataDirValidator::check(dir + "/inside"), DataDirValidator::CannotCreate);
        // Write permission is restored so the temporary directory can be removed.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#else
        QSKIP("Unix permissions only");
#endif
    }

    void japaneseCatalogue()
    {
        QTranslator translator;
        QVERIFY(translator.load(":/translations/jp.qm"));
        QCoreApplication::installTranslator(&translator);
        SetDataDirDlg dlg;
        // All texts are read while the translator is installed, and it is removed before any
        // comparison. A failing QCOMPARE returns at once, and the translator would then stay
        // installed for later tests.
        const QString title = dlg.windowTitle();
        const QString label = dlg.findChild<QLabel*>("label")->text();
        const QString cancel = dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->text();
        const QString denied = DataDirValidator::permissionTitle();
        const QString sub = DataDirValidator::subdirectoryText();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(title, QString::fromUtf8("設定"));
        QCOMPARE(label, QString::fromUtf8("データの保存先ディレクトリを選択してください:"));
        QCOMPARE(cancel, QString::fromUtf8("キャンセル"));
        QCOMPARE(denied, QString::fromUtf8("アクセス権限がありません"));
        QCOMPARE(sub, QString::fromUtf8("サブディレクトリは選択できません。"));
    }

    void subdirectoryBox()
    {
        SeenBox seen;
        answerNextBox(&seen);
        // validate shows its own box, with no parent, and returns false for a subdirectory of the
        // current directory.
        QVERIFY(!DataDirValidator::validate(nullptr, m_root->path() + "/x/sub", m_root->path() + "/x"));
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QString("Message"));
        QCOMPARE(seen.text, QString("Can not select subdirectory."));
    }
};

HALVIEN_TEST_MAIN(TestSetDataDirDlg)
#include "tst_setdatadirdlg.moc"
