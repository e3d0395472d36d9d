/*
 * Checks the configuration singleton across simulated runs of the program, where endRun() destroys
 * the instance so the next instance() call reads the files again. Between them the tests cover
 * defaults, round trips of awkward values, adoption of a config.ini from the working directory,
 * file and folder permissions, bad input, failed writes and concurrent first use. init() wipes the
 * application data folder and the working-directory file, so each test begins as a first run.
 */
#include "testmain.h"

#include "app/base/appconfig.h"
#include "app/base/processsingleton.h"

#include <QSettings>
#include <QThread>

#include <atomic>
#include <vector>

// Each test is one "run" of the program: the configuration is created on
// first use and written back when the run ends.
class TestAppConfig : public QObject
{
    Q_OBJECT

private:
    QString dataLocation() const { return halvientest::TestEnvironment::appDataDir(); }
    QString configFile() const { return dataLocation() + "/config.ini"; }
    static void endRun() { ProcessSingleton<AppConfig>::destroy(); }
    void writeIni(const QString& path, const QMap<QString, QVariant>& values)
    {
        QSettings s(path, QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            s.setValue(it.key(), it.value());
        s.sync();
    }

private slots:
    void init()
    {
        endRun();
        QDir(dataLocation()).removeRecursively();
        QFile::remove("config.ini");
    }
    void cleanup() { endRun(); }

    // Nothing is set here, so the written file must contain exactly these 13 keys, with firstStart
    // still true.
    void defaultsWithoutFile()
    {
        AppConfig* c = AppConfig::instance();
        QCOMPARE(c->temp(), true);
        QCOMPARE(c->distance(), true);
        QCOMPARE(c->url(), QString());
        QCOMPARE(c->userid(), QString());
        QCOMPARE(c->pwd(), QString());
        QCOMPARE(c->language(), QString("Japanese"));
        QCOMPARE(c->dataDir(), dataLocation() + "/data");
        QCOMPARE(c->firstStart(), true);
        QCOMPARE(c->lastSaveDir(), QDir::currentPath());
        QCOMPARE(c->maxSize(), false);
        QCOMPARE(c->mainwindowPos(), QPoint(0, 0));
        QVERIFY(c->mainwindowSize().isEmpty());
        QVERIFY(QDir(dataLocation() + "/data").exists());
        QCOMPARE(c->fileName(), configFile());

        endRun();
        QVERIFY(QFile::exists(configFile()));
        QSettings s(configFile(), QSettings::IniFormat);
        const QStringList keys = s.allKeys();
        const QStringList expected = {"appVersion", "temp", "distance", "url", "userid", "pwd", "language",
                                      "dataDir", "firstStart", "lastSaveDir", "maxSize", "mainwindowPos",
                                      "mainwindowSize"};
        QCOMPARE(keys.size(), 13);
        for (const QString& k : expected)
            QVERIFY2(keys.contains(k), qPrintable(k));
        QCOMPARE(s.value("appVersion").toString(), QString("1.2.8.0"));
        QCOMPARE(s.value("firstStart").toString(), QString("true"));
    }

    // The values contain a comma, "=", ";" and non-ASCII text, so the INI escaping must bring each
    // one back unchanged after the instance is recreated.
    void roundTrip()
    {
        AppConfig* c = AppConfig::instance();
        c->setTemp(false);
        c->setDistance(false);
        c->setUrl("https://cloud.example/api, v2");
        c->setUserid("user-1");
        c->setPwd("p=w;d");
        c->setLanguage("English");
        c->setLastSaveDir(QString::fromUtf8("/tmp/保存"));
        c->setFirstStart(false);
        c->setMaxSize(true);
        c->setMainwindowPos(QPoint(12, 34));
        c->setMainwindowSize(QSize(1400, 900));
        endRun();

        c = AppConfig::instance();
        QCOMPARE(c->temp(), false);
        QCOMPARE(c->distance(), false);
        QCOMPARE(c->url(), QString("https://cloud.example/api, v2"));
        QCOMPARE(c->userid(), QString("user-1"));
        QCOMPARE(c->pwd(), QString("p=w;d"));
        QCOMPARE(c->language(), QString("English"));
        QCOMPARE(c->lastSaveDir(), QString::fromUtf8("/tmp/保存"));
        QCOMPARE(c->firstStart(), false);
        QCOMPARE(c->maxSize(), true);
        QCOMPARE(c->mainwindowPos(), QPoint(12, 34));
        QCOMPARE(c->mainwindowSize(), QSize(1400, 900));
    }

    // A file found only in the working directory is read and then moved, so afterwards it exists
    // only in the data folder.
    void migratesWorkingDirectoryFile()
    {
        writeIni("config.ini", {{"temp", false}, {"url", "http://old"}});
        AppConfig* c = AppConfig::instance();
        QCOMPARE(c->temp(), false);
        QCOMPARE(c->url(), QString("http://old"));
        QVERIFY(!QFile::exists("config.ini"));
        QVERIFY(QFile::exists(configFile()));
    }

    void workingDirectoryFileOnlyWhenOwnAndPrivate_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("the user's, others may read") << "0644" << true;
        QTest::newRow("group may write") << "0664" << false;
        QTest::newRow("anybody may write") << "0666" << false;
        QTest::newRow("a symbolic link") << "link" << false;
    }

    void workingDirectoryFileOnlyWhenOwnAndPrivate()
    {
        QFETCH(QString, shape);
        QFETCH(bool, adopted);
        // A planted file would choose the data directory and the upload
        // account.
        QTemporaryDir elsewhere;
        const QString real = shape == "link" ? elsewhere.filePath("config.ini") : QString("config.ini");
        writeIni(real, {{"dataDir", elsewhere.filePath("planted")}, {"url", "http://planted"}});
        if (shape == "link")
            QVERIFY(QFile::link(real, "config.ini"));
        else
            QVERIFY(QFile::setPermissions(real, QFileDevice::Permissions(shape.toUInt(nullptr, 16) | 0x6000)));
        // A rejected file must log a warning matching "not taken over". QTest also fails the row
        // if that warning never appears.
        if (!adopted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not taken over"));
        AppConfig* c = AppConfig::instance();
        QCOMPARE(c->url() == "http://planted", adopted);
        // An adopted file is moved away, while a rejected one is left where it was.
        QCOMPARE(QFile::exists("config.ini"), !adopted);
        QFile::remove("config.ini");
    }

    void filesArePrivate()
    {
        // Left open by an older release: tightened on start.
        QVERIFY(QDir().mkpath(dataLocation() + "/data/ORB001/ecg"));
        writeIni(configFile(), {{"pwd", "secret"}, {"firstStart", false}});
        // In Qt's layout, 0x7755 gives owner and user full access and group and others read and
        // execute. The 0x6644 on the file gives group and others read access.
        const auto open = QFileDevice::Permissions(0x7755);
        for (const QString& folder : {dataLocation(), dataLocation() + "/data", dataLocation() + "/data/ORB001",
                                      dataLocation() + "/data/ORB001/ecg"})
            QVERIFY(QFile::setPermissions(folder, open));
        QVERIFY(QFile::setPermissions(configFile(), QFileDevice::Permissions(0x6644)));
        AppConfig::instance();
        endRun();
        for (const QString& path : {configFile(), dataLocation(), dataLocation() + "/data",
                                    dataLocation() + "/data/ORB001", dataLocation() + "/data/ORB001/ecg"})
            QVERIFY2((QFileInfo(path).permissions() & 0x0077) == 0, qPrintable(path));

        // A first run makes everything private from the start.
        QDir(dataLocation()).removeRecursively();
        AppConfig::instance();
        endRun();
        for (const QString& path : {configFile(), dataLocation(), dataLocation() + "/data"})
            QVERIFY2((QFileInfo(path).permissions() & 0x0077) == 0, qPrintable(path));
    }

    // When both files exist, only the data-folder file is read. url stays empty, which shows that
    // the two files are not merged, and the working-directory file is left untouched.
    void dataFolderFileWins()
    {
        QDir().mkpath(dataLocation());
        writeIni(configFile(), {{"temp", false}});
        writeIni("config.ini", {{"temp", true}, {"url", "http://old"}});
        AppConfig* c = AppConfig::instance();
        QCOMPARE(c->temp(), false);
        QCOMPARE(c->url(), QString());
        QVERIFY(QFile::exists("config.ini"));
    }

    void invalidValuesKeepDefaults()
    {
        QDir().mkpath(dataLocation());
        QFile f(configFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only distance=0 is a valid value here. temp, maxSize and the window geometry keep their
        // defaults, and an empty dataDir falls back to the default folder.
        f.write("[General]\ntemp=banana\ndistance=0\nmainwindowSize=nonsense\nmainwindowPos=@Point(x y)\n"
                "maxSize=maybe\ndataDir=\n");
        f.close();
        AppConfig* c = AppConfig::instance();
        QCOMPARE(c->temp(), true);
        QCOMPARE(c->distance(), false);
        QVERIFY(c->mainwindowSize().isEmpty());
        QCOMPARE(c->mainwindowPos(), QPoint(0, 0));
        QCOMPARE(c->maxSize(), false);
        QCOMPARE(c->dataDir(), dataLocation() + "/data");
    }

    // Only the absence of a crash and usable fallback values are checked, not any particular
    // setting.
    void binaryGarbageFile()
    {
        QDir().mkpath(dataLocation());
        QFile f(configFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk.append(char((i * 131 + 7) & 0xFF));
        f.write(junk);
        f.close();
        AppConfig* c = AppConfig::instance();
        QCOMPARE(c->language().isNull(), false);
        QVERIFY(!c->dataDir().isEmpty());
    }

    void dataDirCreatedWithParents()
    {
        const QString deep = halvientest::environment()->home() + "/a/b/c/data";
        QDir().mkpath(dataLocation());
        writeIni(configFile(), {{"dataDir", deep}});
        AppConfig* c = AppConfig::instance();
        QCOMPARE(c->dataDir(), deep);
        QVERIFY(QDir(deep).exists());
    }

    void failedWriteIsLogged()
    {
        // A folder where the file should be: the write must fail.
        QDir().mkpath(configFile());
        AppConfig* c = AppConfig::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini could not be written"));
        QVERIFY(!c->save());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini could not be written"));
        endRun();
        QDir(configFile()).removeRecursively();
    }

    void instanceFromManyThreads()
    {
        std::atomic<int> go{0};
        std::vector<AppConfig*> seen(8, nullptr);
        QList<QThread*> threads;
        for (int i = 0; i < 8; ++i) {
            // Every thread spins until go is set, so their first instance() calls overlap as
            // closely as possible. Each thread writes only its own slot in seen.
            threads << QThread::create([&go, &seen, i]() {
                while (!go.load())
                    QThread::yieldCurrentThread();
                seen[size_t(i)] = AppConfig::instance();
            });
            threads.last()->start();
        }
        go = 1;
        for (QThread* t : threads) {
            QVERIFY(t->wait(10000));
            delete t;
        }
        // All eight pointers must be the same non-null object, meaning concurrent first use builds
        // only one instance.
        for (AppConfig* p : seen)
            QCOMPARE(p, seen.front());
        QVERIFY(seen.front() != nullptr);
    }
};

HALVIEN_TEST_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
