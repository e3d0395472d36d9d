/*
 * Tests the settings dialog on its own and as the main window opens it: stored settings, account
 * fields, the plain-HTTP warning, folder picking and data-directory moves. Each test starts with a
 * fresh temporary data directory, a closed database and a fixed set of configuration values. Moves
 * run on a MoveFileThread. A stage hook pauses one move after its files are copied, so the test
 * can probe the dialog mid-move before letting it finish. Message boxes and file choosers that
 * block a click are answered by helpers armed before that click.
 */
#include "testmain.h"

#include "cardtestutil.h"
#include "messageboxanswerer.h"

#include "app/base/appconfig.h"
#include "cards/stylesheet.h"
#include "app/datadirvalidator.h"
#include "app/base/processsingleton.h"
#include "app/settingdlg.h"
#include "app/shelldialogs.h"
#include "browser/devicetreebuilder.h"
#include "browser/mainwindow.h"
#include "browser/treeviewst.h"
#include "cards/mylistwidget.h"
#include "cards/myprogressbar.h"
#include "db/dboperator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTranslator>

using namespace cardtest;

namespace {

// Holds a move after its wave files are copied until the test lets it go.
QSemaphore g_reached;
// g_reached is released by the move thread when it arrives at the hook, and g_go by the test to
// let it continue. Both start at zero.
QSemaphore g_go;
void holdAfterFiles(MoveFileThread::Stage stage)
{
    // Only the FilesCopied stage blocks; every other stage passes straight through.
    if (stage == MoveFileThread::FilesCopied) {
        g_reached.release();
        // Blocks the move thread until the test releases g_go.
        g_go.acquire();
    }
}

template <typename T>
T* child(QWidget* dlg, const char* name)
{
    auto* w = dlg->findChild<T*>(QString::fromLatin1(name));
    // A missing widget gives a warning naming it and a null return.
    if (!w)
        qWarning("no widget %s", name);
    return w;
}

QPushButton* button(QWidget* dlg, QDialogButtonBox::StandardButton which)
{
    return child<QDialogButtonBox>(dlg, "buttonBox")->button(which);
}

QString screenshotDir()
{
    // Created on demand under the build directory, so screenshots survive the temporary test
    // directories.
    const QString dir = QStringLiteral(HALVIEN_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSettingDlg : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_root;
    QString m_data;

    // A dialog as the main window opens it.
    SettingDlg* open()
    {
        // Heap-allocated, self-deleting and modal, so tests can watch it close and be destroyed
        // through a QPointer.
        auto* dlg = new SettingDlg;
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->setModal(true);
        dlg->show();
        return dlg;
    }

    // A data directory with one device, an ECG recording and its wave file.
    void fillData()
    {
        // The device, its ECG record in the database and the wave file on disk are all needed for
        // a move to carry something of each kind.
        QVERIFY(addDevice("ORB1", 19));
        EcgRecord e = record<EcgRecord>();
        e.way = 1;
        DbOperator::instance()->insertEcg("ORB1", {e});
        QVERIFY(QDir().mkpath(m_data + "/ORB1/ecg"));
        QFile wave(m_data + "/ORB1/ecg/" + kKey);
        QVERIFY(wave.open(QIODevice::WriteOnly));
        // The file is closed when wave goes out of scope, so the contents are on disk before the
        // test goes on.
        wave.write("ecg wave");
    }

private slots:
    void initTestCase() { ShellDialogs::install(); }

    void init()
    {
        // The database singleton and its connection are dropped, so the next access opens the
        // database in this test's data directory.
        ProcessSingleton<DbOperator>::destroy();
        DbOperator::removeConnection();
        m_root.reset(new QTemporaryDir);
        m_data = m_root->path() + "/data";
        QVERIFY(QDir().mkpath(m_data));
        AppConfig* c = AppConfig::instance();
        c->setDataDir(m_data);
        c->setFirstStart(false);
        c->setTemp(true);
        c->setDistance(true);
        c->setUrl(QString());
        c->setUserid(QString());
        c->setPwd(QString());
        // Japanese is stored by default; tests that need another language set it themselves.
        c->setLanguage("Japanese");
        c->setMaxSize(false);
        c->setMainwindowSize(QSize());
    }
    void cleanup()
    {
        // The hook is cleared first, so a move in a later test is not held at the semaphore.
        MoveFileThread::setStageHook(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<SettingDlg*>(w) || qobject_cast<MainWindow*>(w))
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProcessSingleton<DbOperator>::destroy();
        DbOperator::removeConnection();
        // The database is fully released only after the dialogs and windows that use it are gone.
        DbOperator::unpinDatabaseFile();
    }

    void form()
    {
        AppConfig::instance()->setUrl("https://cloud.example/api");
        AppConfig::instance()->setUserid("user-7");
        AppConfig::instance()->setPwd("s3cret");
        SettingDlg dlg;
        QCOMPARE(dlg.windowTitle(), QString("Setting"));
        QCOMPARE(dlg.font().family(), QString("Microsoft YaHei UI"));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowContextHelpButtonHint));
        const struct {
            const char* name;
            const char* text;
        } texts[] = {
            {"label_7", "Data saved in :"}, {"label", "Temperature :"},   {"label_2", "Distance unit :"},
            {"label_3", "APIURL :"},        {"label_4", "USERID :"},      {"label_5", "PASSWORD :"},
            {"label_6", "Language :"},
        };
        for (const auto& t : texts)
            QCOMPARE(child<QLabel>(&dlg, t.name)->text(), QString(t.text));
        QCOMPARE(child<QPushButton>(&dlg, "btnDataDir")->text(), QString("Browser"));
        QCOMPARE(child<QRadioButton>(&dlg, "radioCelsuis")->text(), QString("Celsuis"));
        QCOMPARE(child<QRadioButton>(&dlg, "radioFahrenheight")->text(), QString("Fahrenheit"));
        QCOMPARE(child<QRadioButton>(&dlg, "radioMetric")->text(), QString("Metric"));
        QCOMPARE(child<QRadioButton>(&dlg, "radioImperial")->text(), QString("Imperial"));
        QCOMPARE(button(&dlg, QDialogButtonBox::Ok)->text(), QString("OK"));
        QCOMPARE(button(&dlg, QDialogButtonBox::Cancel)->text(), QString("Cancel"));

        auto* dir = child<QLineEdit>(&dlg, "editDataDir");
        QVERIFY(dir->isReadOnly());
        QCOMPARE(dir->text(), m_data);
        QCOMPARE(child<QLineEdit>(&dlg, "editUrl")->text(), QString("https://cloud.example/api"));
        QCOMPARE(child<QLineEdit>(&dlg, "editUserId")->text(), QString("user-7"));
        auto* pwd = child<QLineEdit>(&dlg, "editPwd");
        QCOMPARE(pwd->text(), QString("s3cret"));
        // The password is shown in plain text, not masked.
        QCOMPARE(pwd->echoMode(), QLineEdit::Normal);

        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Once shown, the language row, the progress bar and the HTTP warning are hidden, and the
        // dialog is not moving.
        QVERIFY(!child<QLabel>(&dlg, "label_6")->isVisible());
        QVERIFY(!child<QComboBox>(&dlg, "comboBox")->isVisible());
        QVERIFY(!child<MyProgressBar>(&dlg, "progressBar")->isVisible());
        QVERIFY(!child<QLabel>(&dlg, "labelPlainHttp")->isVisible());
        QVERIFY(!dlg.moving());
    }

    void opensWithTheStoredSettings_data()
    {
        QTest::addColumn<bool>("celsius");
        QTest::addColumn<bool>("metric");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("comboIndex");
        QTest::newRow("Celsius, metric, English") << true << true << "English" << 0;
        QTest::newRow("Fahrenheit, imperial, Japanese") << false << false << "Japanese" << 1;
        // A language the combo does not list, or an empty one, selects index 0.
        QTest::newRow("unknown language") << true << false << "Klingon" << 0;
        QTest::newRow("empty language") << false << true << "" << 0;
    }

    void opensWithTheStoredSettings()
    {
        QFETCH(bool, celsius);
        QFETCH(bool, metric);
        QFETCH(QString, language);
        QFETCH(int, comboIndex);
        AppConfig* c = AppConfig::instance();
        c->setTemp(celsius);
        c->setDistance(metric);
        c->setLanguage(language);
        SettingDlg dlg;
        QCOMPARE(child<QRadioButton>(&dlg, "radioCelsuis")->isChecked(), celsius);
        QCOMPARE(child<QRadioButton>(&dlg, "radioFahrenheight")->isChecked(), !celsius);
        QCOMPARE(child<QRadioButton>(&dlg, "radioMetric")->isChecked(), metric);
        QCOMPARE(child<QRadioButton>(&dlg, "radioImperial")->isChecked(), !metric);
        auto* combo = child<QComboBox>(&dlg, "comboBox");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QString("English"));
        QCOMPARE(combo->itemText(1), QString("Japanese"));
        QCOMPARE(combo->currentIndex(), comboIndex);
    }

    void unitsAloneCloseAndReachTheCards()
    {
        QVERIFY(addDevice("ORB1", 19));
        TempRecord t = record<TempRecord>();
        // The temperature is stored in tenths of a degree: 365 shows as 36.5 ℃, and after the
        // switch as 36.5 × 9/5 + 32 = 97.7 ℉.
        t.temp = 365;
        DbOperator::instance()->insertTemperature("ORB1", {t});
        MainWindow window;
        QStandardItem* device = window.treeModel()->item(0);
        QStandardItem* temperatures = nullptr;
        for (int r = 0; r < device->rowCount(); ++r) {
            if (device->child(r)->data(ROLE_FUNC).toInt() == FUNC_TEMP)
                temperatures = device->child(r);
        }
        QVERIFY(temperatures);
        window.treeView()->setCurrentIndex(temperatures->index());
        // Called directly so the card list is filled without waiting for the view's signal.
        window.onTreeSelectItemChanged(temperatures->index(), QModelIndex());
        QWidget* card = window.listWidget()->itemWidget(window.listWidget()->item(0));
        QVERIFY(card);
        QVERIFY(text(card, "labelTemp").endsWith(QString::fromUtf8("36.5℃")));

        auto* settingButton = window.findChild<QPushButton*>("btnSetting");
        QVERIFY(settingButton->isEnabled());
        settingButton->click();
        // The dialog is created as a child of the main window, so it can be found there.
        QPointer<SettingDlg> dlg = window.findChild<SettingDlg*>();
        QVERIFY(dlg);
        QVERIFY(dlg->isModal());
        QSignalSpy changed(dlg.data(), &SettingDlg::configChange);
        child<QRadioButton>(dlg, "radioFahrenheight")->setChecked(true);
        child<QRadioButton>(dlg, "radioImperial")->setChecked(true);
        button(dlg, QDialogButtonBox::Ok)->click();

        // Changing only the units emits configChange once, redraws the existing card and leaves
        // the data directory alone.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(AppConfig::instance()->temp(), false);
        QCOMPARE(AppConfig::instance()->distance(), false);
        QCOMPARE(AppConfig::instance()->dataDir(), m_data);
        QVERIFY(text(card, "labelTemp").endsWith(QString::fromUtf8("97.7℉")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dlg.isNull()); // closed at once, and gone
    }

    void okStoresTheAccountCancelStoresNothing()
    {
        // The file's bytes before any change, to show later that OK does not save the settings to
        // disk.
        const QString before = readFile(AppConfig::instance()->fileName());
        SettingDlg* dlg = open();
        QPointer<SettingDlg> alive(dlg);
        child<QLineEdit>(dlg, "editUrl")->setText("https://cloud.example/v2");
        child<QLineEdit>(dlg, "editUserId")->setText("user-9");
        child<QLineEdit>(dlg, "editPwd")->setText("p=w;d");
        child<QRadioButton>(dlg, "radioFahrenheight")->setChecked(true);
        QSignalSpy changed(dlg, &SettingDlg::configChange);
        // Cancel discards every edit and emits nothing.
        button(dlg, QDialogButtonBox::Cancel)->click();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(AppConfig::instance()->url(), QString());
        QCOMPARE(AppConfig::instance()->temp(), true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());

        dlg = open();
        child<QLineEdit>(dlg, "editUrl")->setText("https://cloud.example/v2");
        child<QLineEdit>(dlg, "editUserId")->setText("user-9");
        child<QLineEdit>(dlg, "editPwd")->setText("p=w;d");
        // Index 0 stores English in place of the Japanese set in init.
        child<QComboBox>(dlg, "comboBox")->setCurrentIndex(0);
        button(dlg, QDialogButtonBox::Ok)->click();
        AppConfig* c = AppConfig::instance();
        QCOMPARE(c->url(), QString("https://cloud.example/v2"));
        QCOMPARE(c->userid(), QString("user-9"));
        QCOMPARE(c->pwd(), QString("p=w;d"));
        QCOMPARE(c->language(), QString("English"));
        // Nothing is written before the main window closes or the program ends.
        QCOMPARE(QString(readFile(c->fileName())), before);
    }

    void plainHttpIsWarnedAbout_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("warned");
        QTest::newRow("http") << "http://cloud.example/api" << true;
        QTest::newRow("upper case") << "HTTP://cloud.example/api" << true;
        // The scheme is matched ignoring case and leading spaces; http later in the path does not
        // count, and an empty URL is not warned about.
        QTest::newRow("leading space") << "  http://cloud.example" << true;
        QTest::newRow("https") << "https://cloud.example/api" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("http in the path") << "https://cloud.example/http://" << false;
    }

    void plainHttpIsWarnedAbout()
    {
        QFETCH(QString, url);
        QFETCH(bool, warned);
        // Stored so, shown so when the dialog opens; typed, the same.
        AppConfig::instance()->setUrl(url);
        SettingDlg dlg;
        dlg.show();
        QCOMPARE(child<QLabel>(&dlg, "labelPlainHttp")->isVisible(), warned);
        // Typing a safe URL hides the warning, and typing the original again restores the first
        // state.
        child<QLineEdit>(&dlg, "editUrl")->setText("https://safe.example");
        QVERIFY(!child<QLabel>(&dlg, "labelPlainHttp")->isVisible());
        child<QLineEdit>(&dlg, "editUrl")->setText(url);
        QCOMPARE(child<QLabel>(&dlg, "labelPlainHttp")->isVisible(), warned);
        // Told, not refused.
        button(&dlg, QDialogButtonBox::Ok)->click();
        // A plain-HTTP URL is still stored on OK.
        QCOMPARE(AppConfig::instance()->url(), url);
    }

    void browserButtonPicksAFolder()
    {
        const QString picked = m_root->path() + "/picked";
        QVERIFY(QDir().mkpath(picked));
        SettingDlg dlg;
        dlg.show();
        auto* edit = child<QLineEdit>(&dlg, "editDataDir");
        // Reject runs first, so the field must still hold the data directory; the accepted run
        // must replace it with the picked folder.
        for (const bool accept : {false, true}) {
            // The chooser runs its own modal loop inside the click, so this timer is armed first.
            // QTRY_VERIFY keeps processing events until the chooser is the active modal widget.
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
                auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QCOMPARE(chooser->windowTitle(), QString("Browser"));
                QVERIFY(chooser->testOption(QFileDialog::ShowDirsOnly));
                if (accept) {
                    chooser->setDirectory(picked);
                    // Invoked through the meta-object so the chooser finishes as if its accept
                    // button were pressed.
                    QMetaObject::invokeMethod(chooser, "accept");
                } else {
                    chooser->reject();
                }
            });
            child<QPushButton>(&dlg, "btnDataDir")->click();
            QCOMPARE(edit->text(), accept ? picked : m_data);
        }
    }

    void refusedDirectoryKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        // The path is added to the temporary root, so /data/sub lies inside the data directory set
        // in init.
        QTest::newRow("inside the data directory") << "/data/sub" << "Can not select subdirectory.";
        QTest::newRow("cannot be made") << "/plain-file/data"
                                        << "Please relaunch the software with administrator privileges or "
                                           "reselect the directory";
    }

    void refusedDirectoryKeepsTheDialogOpen()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFile blocker(m_root->path() + "/plain-file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingDlg* dlg = open();
        child<QLineEdit>(dlg, "editDataDir")->setText(m_root->path() + path);
        child<QRadioButton>(dlg, "radioImperial")->setChecked(true);
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        QSignalSpy changed(dlg, &SettingDlg::configChange);
        button(dlg, QDialogButtonBox::Ok)->click();
        // Exactly one box appears, with the row's text, and the dialog stays open without starting
        // a move.
        QCOMPARE(answerer.texts, QStringList{text});
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->moving());
        QCOMPARE(AppConfig::instance()->dataDir(), m_data);
        // The other settings were taken all the same.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(AppConfig::instance()->distance(), false);
    }

    void moveCannotBeInterrupted()
    {
        fillData();
        const QString fresh = m_root->path() + "/moved";
        // Drains any count left by an earlier run, so the wait below sees only this move.
        g_reached.acquire(g_reached.available());
        MoveFileThread::setStageHook(&holdAfterFiles);
        SettingDlg* dlg = open();
        QPointer<SettingDlg> alive(dlg);
        child<QLineEdit>(dlg, "editDataDir")->setText(fresh);
        button(dlg, QDialogButtonBox::Ok)->click();
        // The move starts on OK, and the dialog reports moving at once.
        QVERIFY(dlg->moving());
        // Waits up to 20 s for the move thread to reach the hook, then takes the count back.
        QTRY_VERIFY_WITH_TIMEOUT(g_reached.available() > 0, 20000);
        g_reached.acquire();

        // While moving, the dialog shows progress, hides its buttons and disables its inputs.
        QVERIFY(child<MyProgressBar>(dlg, "progressBar")->isVisible());
        QVERIFY(!child<QDialogButtonBox>(dlg, "buttonBox")->isVisible());
        QVERIFY(!child<QPushButton>(dlg, "btnDataDir")->isEnabled());
        QVERIFY(!child<QLineEdit>(dlg, "editUrl")->isEnabled());
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_End})
            QTest::keyClick(dlg, key);
        QVERIFY(!dlg->close());
        dlg->reject();
        dlg->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive.isNull());
        QVERIFY(dlg->isVisible());
        QVERIFY(dlg->moving());
        // Other keys still work.
        QTest::keyClick(dlg, Qt::Key_Tab);

        // Lets the held move thread finish; the dialog then closes and deletes itself.
        g_go.release();
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 20000); // closes itself when the move ends
        AppConfig* c = AppConfig::instance();
        // After the move, the database file and the wave file exist only in the new directory, and
        // the database still reads one ECG.
        QCOMPARE(c->dataDir(), fresh);
        QVERIFY(QFile::exists(fresh + "/HalvienOrb.db"));
        QVERIFY(!QFile::exists(m_data + "/HalvienOrb.db"));
        QCOMPARE(readFile(fresh + "/ORB1/ecg/" + kKey), QByteArray("ecg wave"));
        QCOMPARE(DbOperator::instance()->checkCount("ORB1", FUNC_ECG), 1);
        // Unlike a plain OK, a finished move writes the new directory to the settings file at
        // once.
        QSettings saved(c->fileName(), QSettings::IniFormat);
        QCOMPARE(saved.value("dataDir").toString(), fresh);
    }

    void failedMoveTellsWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("another database there") << "database";
        QTest::newRow("a file there already") << "file";
    }

    void failedMoveTellsWhy()
    {
        QFETCH(QString, fault);
        fillData();
        const QString fresh = m_root->path() + "/occupied";
        QVERIFY(QDir().mkpath(fresh + "/ORB1/ecg"));
        // The database row puts a database file in the target; the file row puts a wave file with
        // the same name as the one being moved.
        QFile other(fresh + (fault == "database" ? QString("/HalvienOrb.db") : "/ORB1/ecg/" + QString(kKey)));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
        other.close();

        SettingDlg* dlg = open();
        QPointer<SettingDlg> alive(dlg);
        child<QLineEdit>(dlg, "editDataDir")->setText(fresh);
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        button(dlg, QDialogButtonBox::Ok)->click();
        // In both cases the dialog closes by itself after exactly one box.
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 20000);
        QCOMPARE(answerer.texts.size(), 1);
        if (fault == "database") {
            // An existing database stops the move: the directory is unchanged and the old data
            // stays in place.
            QCOMPARE(answerer.texts.first(), SettingDlg::failureText(MoveFileThread::DatabaseExists, fresh, m_data));
            QCOMPARE(AppConfig::instance()->dataDir(), m_data);
            QVERIFY(QFile::exists(m_data + "/HalvienOrb.db"));
            QCOMPARE(readFile(m_data + "/ORB1/ecg/" + kKey), QByteArray("ecg wave"));
        } else {
            // A clashing wave file does not stop the move. The directory switches, and the box
            // lists the file left behind, relative to the old directory, on the last line.
            QCOMPARE(answerer.texts.first(),
                     SettingDlg::leftBehindText(fresh, m_data, {m_data + "/ORB1/ecg/" + kKey}));
            QVERIFY(answerer.texts.first().endsWith("\nORB1/ecg/" + QString(kKey)));
            QCOMPARE(AppConfig::instance()->dataDir(), fresh);
            QCOMPARE(readFile(m_data + "/ORB1/ecg/" + kKey), QByteArray("ecg wave"));
        }
        // The file already in the target is never overwritten.
        QCOMPARE(readFile(other.fileName()), QByteArray("someone else's"));
        // The data is read where the program now looks for it.
        QCOMPARE(DbOperator::instance()->checkCount("ORB1", FUNC_ECG), 1);
    }

    void aboutBoxFromTheMainWindow()
    {
        MainWindow window;
        auto* about = window.findChild<QPushButton*>("btnAbout");
        QVERIFY(about->isEnabled());
        about->click();
        QDialog* box = nullptr;
        for (QDialog* d : window.findChildren<QDialog*>()) {
            // The about dialog is found by class name among the window's child dialogs.
            if (d->metaObject()->className() == QByteArray("Aboutme"))
                box = d;
        }
        QVERIFY(box);
        QVERIFY(box->isModal());
        QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    }

    void japaneseTexts()
    {
        QTranslator translator;
        QVERIFY(translator.load(":/translations/jp.qm"));
        QCoreApplication::installTranslator(&translator);
        // An HTTP URL is stored so that the warning label has text to translate.
        AppConfig::instance()->setUrl("http://cloud.example");
        SettingDlg dlg;
        const QString title = dlg.windowTitle();
        const QString dataLabel = child<QLabel>(&dlg, "label_7")->text();
        const QString warning = child<QLabel>(&dlg, "labelPlainHttp")->text();
        const QString noSpace = SettingDlg::failureText(MoveFileThread::NoSpace, "/a", "/b");
        // The translator is removed before the comparisons, so a failing one cannot leave it
        // installed.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(title, QString::fromUtf8("設定"));
        QCOMPARE(dataLabel, QString::fromUtf8("データの保存先 :"));
        QVERIFY(warning.contains(QString::fromUtf8("暗号化")));
        // The no-space message must contain both paths as well as the translated wording.
        QVERIFY(noSpace.contains("/a"));
        QVERIFY(noSpace.contains("/b"));
        QVERIFY(noSpace.contains(QString::fromUtf8("空き容量")));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Japanese") << "jp";
    }

    // docs/screenshots/settings-*.png come from here (build/screenshots).
    void screenshots()
    {
        QFETCH(QString, language);
        QTranslator translator;
        if (language == "jp") {
            QVERIFY(translator.load(":/translations/jp.qm"));
            QCoreApplication::installTranslator(&translator);
        }
        QVERIFY(halvienApplyStyleSheet());
        AppConfig* c = AppConfig::instance();
        // Fixed sample values, so the screenshots do not show this run's temporary paths.
        c->setDataDir("/home/user/.local/share/halvien-orb-browser/data");
        c->setUrl("http://cloud.example/api");
        c->setUserid("orb-user");
        c->setPwd("example-password");
        {
            // The dialog is scoped so that it is destroyed before the style sheet and translator
            // are reset.
            SettingDlg dlg;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QVERIFY(dlg.grab().save(screenshotDir() + "/settings-" + language + ".png"));
        }
        // The data directory, style sheet and translator are put back for the tests that follow;
        // removing a translator that was never installed does nothing.
        c->setDataDir(m_data);
        qApp->setStyleSheet(QString());
        QCoreApplication::removeTranslator(&translator);
    }
};

HALVIEN_TEST_MAIN(TestSettingDlg)
#include "tst_settingdlg.moc"
