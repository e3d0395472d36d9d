// What each uploadable measurement sends: the parts in their order, the
// text values, the files byte for byte and the report pages as JPGs. The
// posts go to the loopback server of tools/upload-server, which parses them
// with Python's own multipart parser.
#include "testmain.h"

#include "uploadfixture.h"
#include "uploadtestserver.h"

#include "catalogue/checkhelper.h"
#include "report/reportsnapshot.h"
#include "upload/singleuploadhelper.h"
#include "upload/uploadinput.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTranslator>

#include <sys/stat.h>
#include <sys/types.h>

using namespace uploadfixture;

namespace {

// kWhen and kKey name the same moment, one as the device's date-time and one as the key that names
// the stored files and page images.
const DevDateTime kWhen = dateTime(2016, 3, 1, 8, 5, 9);
const char kKey[] = "20160301080509";

// The two account parts every form starts with, in this order.
const QStringList kAccount = {"UserId", "Password"};

// The outcome of one upload run: code stays -1 and posted stays false when the run never finished,
// and request holds the newest request only when the server's count grew.
struct Posted {
    int code = -1;
    QString text;
    bool posted = false;
    UploadTestServer::Request request;
};

// Decodes the bytes as JPG; when they do not decode, an empty QSize comes back, so a size compare
// fails instead of touching a null image.
QSize jpgSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpg");
    const QImage image = reader.read();
    return image.isNull() ? QSize() : image.size();
}

// A file that cannot be read yields a marker that no part should equal, so the byte compare fails
// instead of matching an empty part.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestUploadForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void partHeaders();
    void filePart_data();
    void filePart();

    void ecgForm_data();
    void ecgForm();
    void ecgValues_data();
    void ecgValues();
    void dailyCheckForm_data();
    void dailyCheckForm();
    void spotCheckForm_data();
    void spotCheckForm();
    void sleepForm_data();
    void sleepForm();
    void viewerReportPages();

    void unsendableFile_data();
    void unsendableFile();

private:
    Posted upload(int type, const QString& sn, const QString& key, const ReportSnapshot& shown = ReportSnapshot());
    void checkFile(const UploadTestServer::Request& r, const QString& name, const QString& path,
                   const QString& fileName);
    void checkPages(const UploadTestServer::Request& r, const QString& folder, int pages);

    // One server for every case, started in initTestCase; requests pile up across cases, which is
    // why upload compares counts before and after.
    UploadTestServer m_server;
};

void TestUploadForms::initTestCase()
{
    QString why;
    if (UploadTestServer::python().isEmpty())
        QSKIP("python3 is not installed");
    QVERIFY2(m_server.start(&why), qPrintable(why));
    AppConfig* config = AppConfig::instance();
    // The URL carries a query with an encoded space, and the password carries UTF-8, a semicolon
    // and quotes; partHeaders checks that both arrive as typed.
    config->setUrl(m_server.url(QStringLiteral("/api/upload?site=7&x=a%20b")).toString());
    config->setUserid(QStringLiteral("user-7"));
    config->setPwd(QStringLiteral("pässwörd ;\"x\""));
    QVERIFY(DbOperator::instance()->openDatabase());
}

Posted TestUploadForms::upload(int type, const QString& sn, const QString& key, const ReportSnapshot& shown)
{
    Posted result;
    // The count before the run tells whether this run posted anything, since earlier cases'
    // requests stay on the server.
    const int before = m_server.requestCount();
    SingleUploadHelper run;
    QSignalSpy finished(&run, &UploadBase::uploadFinish);
    run.startUpload(new SingleUploadInput {type, sn, key, shown});
    // The signal may already have come during startUpload, so the spy is checked before waiting;
    // after 60 s without it the result keeps code -1.
    if (finished.isEmpty() && !finished.wait(60000))
        return result;
    run.getResult(result.code, result.text);
    const QVector<UploadTestServer::Request> requests = m_server.requests();
    // A run that failed before posting leaves the count unchanged, so posted stays false and
    // request stays empty.
    result.posted = requests.size() > before;
    if (result.posted)
        result.request = requests.last();
    return result;
}

void TestUploadForms::checkFile(const UploadTestServer::Request& r, const QString& name, const QString& path,
                                const QString& fileName)
{
    const UploadTestServer::Part* part = r.part(name);
    QVERIFY2(part, qPrintable(name));
    // File parts carry the filename first and the name second, unquoted, with no spaces after the
    // semicolons; for the part ECGRaw and the file a.o that reads
    // form-data;filename=a.o;name=ECGRaw.
    QCOMPARE(part->header("Content-Disposition"), QStringLiteral("form-data;filename=%1;name=%2")
                                                      .arg(fileName, name)
                                                      .toUtf8());
    QVERIFY2(!part->hasHeader("Content-Type"), qPrintable(name));
    QCOMPARE(part->filename, fileName);
    // Byte for byte against the file on disk.
    QCOMPARE(part->data, readAll(path));
}

// Page images: ECGImage, ECGImage2, ... each a 1260 x 1782 JPG named
// <check time>_<page>.jpg, left in the wave folder.
void TestUploadForms::checkPages(const UploadTestServer::Request& r, const QString& folder, int pages)
{
    // The loop runs one past pages to prove no extra part was sent: with pages 2 it checks
    // ECGImage and ECGImage2, then that ECGImage3 is absent.
    for (int i = 1; i <= pages + 1; ++i) {
        const QString name = i == 1 ? QStringLiteral("ECGImage") : QStringLiteral("ECGImage%1").arg(i);
        // File names count from 1, while the part name drops the number on the first page, so page
        // 1 is part ECGImage with file <key>_1.jpg.
        const QString file = QStringLiteral("%1_%2.jpg").arg(QLatin1String(kKey)).arg(i);
        if (i > pages) {
            QVERIFY2(!r.part(name), qPrintable(name));
            continue;
        }
        checkFile(r, name, folder + QLatin1Char('/') + file, file);
        // Each page must decode as a 1260 by 1782 JPG.
        QCOMPARE(jpgSize(r.part(name)->data), QSize(1260, 1782));
    }
}

void TestUploadForms::partHeaders()
{
    const QString sn = freshSerial("HDR");
    addDevice(sn, 19);
    const QByteArray wave = waveBytes(header(30));
    addEcg(sn, FUNC_ECG, kWhen, 1, &wave);
    const Posted p = upload(FUNC_ECG, sn, kKey);
    QCOMPARE(p.code, 0);
    QVERIFY(p.posted);
    const UploadTestServer::Request& r = p.request;

    // The URL as typed, nothing added; a form-data body that parses clean.
    QCOMPARE(r.path, QStringLiteral("/api/upload?site=7&x=a%20b"));
    // The body must be multipart form-data that the server's parser reads without a defect, in the
    // whole and in every part.
    QVERIFY(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QVERIFY(r.multipart);
    QVERIFY2(r.defects.isEmpty(), qPrintable(r.defects.join(',')));
    QCOMPARE(r.names().mid(0, 2), kAccount);
    for (const UploadTestServer::Part& part : r.parts)
        QVERIFY2(part.defects.isEmpty(), qPrintable(part.name));

    const UploadTestServer::Part* user = r.part("UserId");
    // Text parts declare UTF-8 plain text and quote their name, unlike the file parts checked in
    // checkFile.
    QCOMPARE(user->header("Content-Type"), QByteArray("text/plain; charset=utf-8"));
    QCOMPARE(user->header("Content-Disposition"), QByteArray("form-data;name=\"UserId\""));
    QCOMPARE(r.text("UserId"), QStringLiteral("user-7"));
    // UTF-8, quotes and semicolons as typed.
    QCOMPARE(r.text("Password"), QStringLiteral("pässwörd ;\"x\""));
    QCOMPARE(r.part("Measurement")->header("Content-Disposition"), QByteArray("form-data;name=\"Measurement\""));
}

void TestUploadForms::filePart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QByteArray>("disposition");

    // Rows give what sits at the path and the file name passed in; an empty name makes the part
    // take the path's own file name, as the second row's disposition shows.
    QTest::newRow("explicit name") << "file" << "ECGRaw.rdat" << int(UploadBase::FilePart::Added)
                                   << QByteArray("form-data;filename=ECGRaw.rdat;name=ECGRaw");
    QTest::newRow("name from the path") << "file" << "" << int(UploadBase::FilePart::Added)
                                        << QByteArray("form-data;filename=20160301080509.o;name=ECGRaw");
    // A path with nothing there is Missing and left out without an error; a folder, a symlink or a
    // FIFO is Failed with an error text.
    QTest::newRow("missing: left out") << "missing" << "" << int(UploadBase::FilePart::Missing) << QByteArray();
    QTest::newRow("folder: failed") << "folder" << "" << int(UploadBase::FilePart::Failed) << QByteArray();
    QTest::newRow("link: failed") << "link" << "" << int(UploadBase::FilePart::Failed) << QByteArray();
    // A FIFO would block the upload thread if it were opened for reading.
    QTest::newRow("fifo: failed at once") << "fifo" << "" << int(UploadBase::FilePart::Failed) << QByteArray();
}

void TestUploadForms::filePart()
{
    QFETCH(QString, kind);
    QFETCH(QString, fileName);
    QFETCH(int, expected);
    QFETCH(QByteArray, disposition);

    QTemporaryDir dir;
    // Every row uses the same path; only what sits there changes.
    const QString path = dir.path() + "/20160301080509.o";
    const QByteArray bytes = binaryBytes(5000, 3);
    // The link's target is a readable regular file, so the link row fails for being a link, not
    // for lacking data.
    QVERIFY(writeFile(dir.path() + "/target", bytes));
    if (kind == "file")
        QVERIFY(writeFile(path, bytes));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind == "link")
        QVERIFY(QFile::link(dir.path() + "/target", path));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    QHttpMultiPart form(QHttpMultiPart::FormDataType);
    QString error;
    const auto result = UploadBase::addFilePart(&form, "ECGRaw", path, fileName, &error);
    QCOMPARE(int(result), expected);
    // Only an Added part leaves a QFile as a child of the form; Missing and Failed leave none
    // behind.
    QCOMPARE(form.findChildren<QFile*>().size(), result == UploadBase::FilePart::Added ? 1 : 0);
    // An error text is set exactly when the result is Failed.
    QCOMPARE(error.isEmpty(), result != UploadBase::FilePart::Failed);
    if (result != UploadBase::FilePart::Added)
        return;

    // The part as the server sees it.
    QNetworkAccessManager network;
    // A second form, built the way an upload builds one, is posted so the added part is seen as
    // the server parses it, after a number part and a text part.
    auto* posted = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    UploadBase::addTextPart(posted, "Measurement", 2);
    UploadBase::addTextPart(posted, "ST", "--");
    QCOMPARE(UploadBase::addFilePart(posted, "ECGRaw", path, fileName), UploadBase::FilePart::Added);
    QNetworkReply* reply = network.post(QNetworkRequest(m_server.url("/")), posted);
    // Parented to the reply, the form is freed when the reply is deleted.
    posted->setParent(reply);
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(20000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    delete reply;
    const UploadTestServer::Request r = m_server.requests().last();
    // Parts arrive in the order they were added.
    QCOMPARE(r.names(), QStringList({"Measurement", "ST", "ECGRaw"}));
    QCOMPARE(r.text("Measurement"), QStringLiteral("2"));
    QCOMPARE(r.text("ST"), QStringLiteral("--"));
    QCOMPARE(r.part("ECGRaw")->header("Content-Disposition"), disposition);
    QVERIFY(!r.part("ECGRaw")->hasHeader("Content-Type"));
    QCOMPARE(r.part("ECGRaw")->data, bytes);
}

void TestUploadForms::ecgForm_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("withWave");
    QTest::addColumn<QStringList>("names");

    // head holds the seven parts every ECG form sends, even without a wave file; the values, ST,
    // QT and the files follow only when the wave is there.
    const QStringList head = kAccount + QStringList {"Measurement", "DateM", "TimeM", "SerialNo", "ECGLead"};
    const QStringList values = {"HartRate", "QRS"};
    const QStringList qt = {"QT", "QTc"};
    const QStringList tail = {"ECGResult", "ECGRaw", "ECGImage"};

    // Rows vary model and lead: leads 1 and 2 send no ST while 3 and 4 do, models 50 and 51 drop
    // QT and QTc, and the other ECG type with model 7 sends them all.
    QTest::newRow("lead 1, Orb") << int(FUNC_ECG) << 19 << 1 << 30 << true << head + values + qt + tail;
    QTest::newRow("lead 2: no ST") << int(FUNC_ECG) << 19 << 2 << 30 << true << head + values + qt + tail;
    QTest::newRow("lead 3: ST") << int(FUNC_ECG) << 19 << 3 << 30 << true
                                << head + values + QStringList {"ST"} + qt + tail;
    QTest::newRow("Tal: no QT") << int(FUNC_ECG) << 50 << 1 << 30 << true << head + values + tail;
    QTest::newRow("Mira: no QT") << int(FUNC_ECG) << 51 << 4 << 30 << true
                                 << head + values + QStringList {"ST"} + tail;
    QTest::newRow("Pelindra, other model") << int(FUNC_PELINDRA) << 7 << 4 << 30 << true
                                                 << head + values + QStringList {"ST"} + qt + tail;
    // A 60 s wave takes a second page, ECGImage2; a 30 s wave takes one.
    QTest::newRow("60 s: two pages") << int(FUNC_ECG) << 19 << 1 << 60 << true
                                     << head + values + qt + tail + QStringList {"ECGImage2"};
    QTest::newRow("wave file missing: seven parts") << int(FUNC_ECG) << 19 << 3 << 30 << false << head;
}

void TestUploadForms::ecgForm()
{
    QFETCH(int, type);
    QFETCH(int, model);
    QFETCH(int, way);
    QFETCH(int, seconds);
    QFETCH(bool, withWave);
    QFETCH(QStringList, names);

    const QString sn = freshSerial("ECG");
    addDevice(sn, model);
    const QByteArray wave = waveBytes(header(seconds), 5);
    // Without a wave the record is stored, but no wave file is written.
    addEcg(sn, CHECKFUNC(type), kWhen, way, withWave ? &wave : nullptr);

    const Posted p = upload(type, sn, kKey);
    QCOMPARE(p.code, 0);
    QCOMPARE(p.text, QStringLiteral("Data upload completed."));
    QVERIFY(p.posted);
    const UploadTestServer::Request& r = p.request;
    QCOMPARE(r.names(), names);
    QCOMPARE(r.text("Measurement"), QStringLiteral("2"));
    QCOMPARE(r.text("DateM"), QStringLiteral("2016/03/01"));
    QCOMPARE(r.text("TimeM"), QStringLiteral("08:05:09"));
    QCOMPARE(r.text("SerialNo"), sn);
    QCOMPARE(r.text("ECGLead"), QString::number(way));
    // Without a wave only the seven head parts were sent, so nothing more is compared.
    if (!withWave)
        return;
    // With the fixture's default header the form sends 72, 96, +0.35, 400 and 420 for the five
    // values.
    QCOMPARE(r.text("HartRate"), QStringLiteral("72"));
    QCOMPARE(r.text("QRS"), QStringLiteral("96"));
    if (names.contains("ST"))
        QCOMPARE(r.text("ST"), QStringLiteral("+0.35"));
    if (names.contains("QT")) {
        QCOMPARE(r.text("QT"), QStringLiteral("400"));
        QCOMPARE(r.text("QTc"), QStringLiteral("420"));
    }
    // ECGResult joins up to two result texts with commas, built as CheckHelper builds them for
    // result 0.
    QCOMPARE(r.text("ECGResult"), CheckHelper::ecgResultTexts(0, 2).join(','));
    const QString dir = folder(sn, CHECKFUNC(type));
    checkFile(r, "ECGRaw", dir + "/" + kKey, kKey);
    // Pages follow the wave length: 60 s gives two, 30 s gives one.
    checkPages(r, dir, seconds > 56 ? 2 : 1);
}

void TestUploadForms::ecgValues_data()
{
    QTest::addColumn<int>("hr");
    QTest::addColumn<int>("qrs");
    QTest::addColumn<int>("st");
    QTest::addColumn<int>("qt");
    QTest::addColumn<int>("qtc");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("texts"); // HartRate, QRS, ST, QT, QTc

    // Each value has an inclusive range, and outside it the form sends "--": HartRate 28 to 255,
    // QRS 25 to 205, ST -90 to 90, QT 181 to 900, QTc 241 to 600.
    QTest::newRow("lowest in range") << 28 << 25 << -90 << 181 << 241 << 0
                                     << QStringList {"28", "25", "-0.90", "181", "241"};
    QTest::newRow("highest in range") << 255 << 205 << 90 << 900 << 600 << 0
                                      << QStringList {"255", "205", "+0.90", "900", "600"};
    QTest::newRow("below the ranges") << 27 << 24 << -91 << 180 << 240 << 0
                                      << QStringList {"--", "--", "--", "--", "--"};
    QTest::newRow("above the ranges") << 256 << 206 << 91 << 901 << 601 << 0
                                      << QStringList {"--", "--", "--", "--", "--"};
    // ST goes out with a sign and two decimals: 0 as "+0.00", -20 as "-0.20", 90 as "+0.90".
    QTest::newRow("ST zero is positive") << 60 << 80 << 0 << 400 << 400 << 0x03
                                         << QStringList {"60", "80", "+0.00", "400", "400"};
    QTest::newRow("ST negative") << 60 << 80 << -20 << 400 << 400 << 0x7F
                                 << QStringList {"60", "80", "-0.20", "400", "400"};
}

void TestUploadForms::ecgValues()
{
    QFETCH(int, hr);
    QFETCH(int, qrs);
    QFETCH(int, st);
    QFETCH(int, qt);
    QFETCH(int, qtc);
    QFETCH(int, result);
    QFETCH(QStringList, texts);

    const QString sn = freshSerial("VAL");
    addDevice(sn, 19);
    // A 10 s header gets the row's five values and result byte written over its defaults; the
    // record uses lead 3, so ST is among the parts.
    EcgWaveHeader h = header(10);
    h.hr = quint16(hr);
    h.qrs = quint16(qrs);
    h.st = qint16(st);
    h.qt = quint16(qt);
    h.qtc = quint16(qtc);
    h.result = quint8(result);
    const QByteArray wave = waveBytes(h);
    addEcg(sn, FUNC_ECG, kWhen, 3, &wave);
    const Posted p = upload(FUNC_ECG, sn, kKey);
    QCOMPARE(p.code, 0);
    const UploadTestServer::Request& r = p.request;
    QCOMPARE(QStringList({r.text("HartRate"), r.text("QRS"), r.text("ST"), r.text("QT"), r.text("QTc")}), texts);
    // At most two result texts.
    const QStringList results = CheckHelper::ecgResultTexts(quint8(result), 2);
    QVERIFY(results.size() <= 2);
    QCOMPARE(r.text("ECGResult"), results.join(','));
}

void TestUploadForms::dailyCheckForm_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("withWave");
    QTest::addColumn<bool>("withPulse");
    QTest::addColumn<int>("sex");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("gender");

    // head comes first in every daily form, in this order; rows add body size, ECG values, QT, the
    // files and the pulse wave as the model and the files allow.
    const QStringList head = kAccount + QStringList {"Name", "Gender", "Birth", "Measurement", "ECGLead",
                                                     "DateM", "TimeM", "SpO2", "SerialNo"};
    const QStringList body = {"BodyHeight", "BodyWeight"};
    const QStringList ecg = {"HartRate", "QRS", "ECGResult"};
    const QStringList qt = {"QT", "QTc"};
    const QStringList files = {"ECGRaw", "ECGImage"};
    const QStringList pulse = {"PulseWaveRaw"};

    // Gender turns sex 0 into "1", 1 into "0" and 2 into an empty text; model 51 sends no body
    // size, and models 50 and 51 send no QT.
    QTest::newRow("Orb, male") << 19 << true << true << 0 << head + body + ecg + qt + files + pulse << "1";
    QTest::newRow("Tal: body, no QT, female") << 50 << true << true << 1 << head + body + ecg + files + pulse
                                               << "0";
    QTest::newRow("Mira: no body, no QT, sex not given") << 51 << true << true << 2
                                                         << head + ecg + files + pulse << "";
    QTest::newRow("other model") << 7 << true << true << 0 << head + body + ecg + qt + files + pulse << "1";
    // Without the wave file no ECG values or ECG files are sent, and the pulse wave goes alone.
    QTest::newRow("no wave: pulse wave only") << 19 << false << true << 0 << head + body + pulse << "1";
    QTest::newRow("no files at all") << 19 << false << false << 0 << head + body << "1";
}

void TestUploadForms::dailyCheckForm()
{
    QFETCH(int, model);
    QFETCH(bool, withWave);
    QFETCH(bool, withPulse);
    QFETCH(int, sex);
    QFETCH(QStringList, names);
    QFETCH(QString, gender);

    const QString sn = freshSerial("DLC");
    addDevice(sn, model);
    // The name is non-ASCII to check UTF-8 text; the fixture's 655 is expected back as BodyWeight
    // "65".
    const UserInfo u = user(sn, QStringLiteral("テスト利用者"), sex, QDate(1980, 7, 15), 170, 655);
    auto r0 = zeroed<DailyCheckRecord>(kWhen);
    r0.SpO2 = 97;
    DbOperator::instance()->insertDailyCheck(sn, u.userid, {r0});
    const QString dir = folder(sn, FUNC_DAILY);
    // The daily folder holds the wave as <key> and the pulse wave as <key>.o.
    if (withWave)
        QVERIFY(writeFile(dir + "/" + kKey, waveBytes(header(30))));
    if (withPulse)
        QVERIFY(writeFile(dir + "/" + kKey + ".o", binaryBytes(3000, 9)));

    const Posted p = upload(FUNC_DAILY, sn, kKey);
    QCOMPARE(p.code, 0);
    const UploadTestServer::Request& r = p.request;
    QCOMPARE(r.names(), names);
    QCOMPARE(r.text("Name"), QStringLiteral("テスト利用者"));
    QCOMPARE(r.text("Gender"), gender);
    QCOMPARE(r.text("Birth"), QStringLiteral("1980/07/15"));
    QCOMPARE(r.text("Measurement"), QStringLiteral("1"));
    QCOMPARE(r.text("ECGLead"), QStringLiteral("1"));
    QCOMPARE(r.text("SpO2"), QStringLiteral("97"));
    if (names.contains("BodyWeight")) {
        QCOMPARE(r.text("BodyHeight"), QStringLiteral("170"));
        QCOMPARE(r.text("BodyWeight"), QStringLiteral("65"));
    }
    if (withWave) {
        QCOMPARE(r.text("HartRate"), QStringLiteral("72"));
        // In a daily form the wave goes out as ECGRaw.rdat rather than under its key, and the
        // pulse wave as PulseWaveRaw.sdat.
        checkFile(r, "ECGRaw", dir + "/" + kKey, "ECGRaw.rdat");
        // The whole report as one image, kept beside the wave.
        checkFile(r, "ECGImage", dir + "/" + kKey + ".jpg", "ECGImage.jpg");
        // The one-image report is 1260 by 1794, taller than the 1782 of a paged ECG report.
        QCOMPARE(jpgSize(r.part("ECGImage")->data), QSize(1260, 1794));
    }
    if (withPulse)
        checkFile(r, "PulseWaveRaw", dir + "/" + kKey + ".o", "PulseWaveRaw.sdat");
}

void TestUploadForms::spotCheckForm_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("checkFunc");
    QTest::addColumn<int>("oxi");
    QTest::addColumn<int>("temp");
    QTest::addColumn<bool>("reportUser");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values"); // SpO2, Temperature, Birth

    // head adds PatientID after Name and holds neither SpO2 nor ECGLead; those come with the
    // functions set in the record.
    const QStringList head = kAccount + QStringList {"Name", "PatientID", "Gender", "Birth", "Measurement", "DateM",
                                                     "TimeM", "SerialNo"};
    const QStringList body = {"BodyHeight", "BodyWeight"};
    const QStringList ecg = {"ECGLead", "HartRate", "QRS", "ECGResult", "QT", "QTc", "ECGRaw", "ECGImage"};
    const QStringList spo2 = {"SpO2", "PulseWaveRaw"};
    const QStringList temp = {"Temperature"};

    // checkFunc picks the parts: 4 sends Temperature, 2 sends SpO2 and PulseWaveRaw, 1 sends the
    // ECG group, 8 sends ECG and SpO2, 15 sends all. Temperature 365 goes out as "36.5" and 0 as
    // "--"; SpO2 58 goes out as is, 57 as "--".
    QTest::newRow("temperature only") << 19 << 4 << 0 << 365 << false << head + body + temp
                                      << QStringList {"", "36.5", ""};
    QTest::newRow("temperature 0") << 19 << 4 << 0 << 0 << false << head + body + temp
                                   << QStringList {"", "--", ""};
    QTest::newRow("SpO2 in range") << 19 << 2 << 58 << 0 << false << head + body + spo2
                                   << QStringList {"58", "", ""};
    QTest::newRow("SpO2 below range") << 19 << 2 << 57 << 0 << false << head + body + spo2
                                      << QStringList {"--", "", ""};
    // Model 50 drops QT in ECG and daily forms, yet keeps it in a spot check.
    QTest::newRow("ECG; Tal still sends QT") << 50 << 1 << 0 << 0 << false << head + body + ecg
                                             << QStringList {"", "", ""};
    QTest::newRow("bit 3: ECG and SpO2, Mira: no body") << 51 << 8 << 100 << 0 << false << head + ecg + spo2
                                                        << QStringList {"100", "", ""};
    QTest::newRow("all, edited patient has a birth date") << 19 << 15 << 98 << 372 << true
                                                          << head + body + ecg + spo2 + temp
                                                          << QStringList {"98", "37.2", "1975/02/03"};
}

void TestUploadForms::spotCheckForm()
{
    QFETCH(int, model);
    QFETCH(int, checkFunc);
    QFETCH(int, oxi);
    QFETCH(int, temp);
    QFETCH(bool, reportUser);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);

    const QString sn = freshSerial("SPC");
    addDevice(sn, model);
    // sex 1 makes Gender "0", and the fixture's 501 is expected back as BodyWeight "50".
    UserInfo u = user(sn, QStringLiteral("Patient A"), 1, QDate(1990, 1, 2), 160, 501);
    auto r0 = zeroed<SpotCheckRecord>(kWhen);
    r0.checkFunc = quint16(checkFunc);
    r0.Oxi = quint8(oxi);
    r0.temp = quint16(temp);
    r0.voice = 1;
    DbOperator::instance()->insertSpotCheck(sn, u.userid, {r0});
    // A report user stored under the key followed by the serial replaces the name, adds the
    // PatientID and supplies the only Birth that is sent.
    if (reportUser) {
        u.name = QStringLiteral("Edited Patient");
        u.medicalid = QStringLiteral("MID-0042");
        u.setBirthday(QDate(1975, 2, 3));
        DbOperator::instance()->insertReportUser(QLatin1String(kKey) + sn, u);
    }
    const QString dir = folder(sn, FUNC_SPOT);
    // Both the wave and the pulse file are always written; the record's checkFunc decides which of
    // them go up.
    QVERIFY(writeFile(dir + "/" + kKey, waveBytes(header(20))));
    QVERIFY(writeFile(dir + "/" + kKey + ".o", binaryBytes(4000, 5)));

    const Posted p = upload(FUNC_SPOT, sn, kKey);
    QCOMPARE(p.code, 0);
    const UploadTestServer::Request& r = p.request;
    QCOMPARE(r.names(), names);
    QCOMPARE(r.text("Measurement"), QStringLiteral("3"));
    QCOMPARE(r.text("Name"), reportUser ? QStringLiteral("Edited Patient") : QStringLiteral("Patient A"));
    QCOMPARE(r.text("PatientID"), reportUser ? QStringLiteral("MID-0042") : QString());
    QCOMPARE(r.text("Gender"), QStringLiteral("0"));
    // The stored user's birthday is not sent; only an edited patient's.
    QCOMPARE(r.text("Birth"), values.at(2));
    if (names.contains("BodyWeight"))
        QCOMPARE(r.text("BodyWeight"), QStringLiteral("50"));
    if (names.contains("SpO2")) {
        QCOMPARE(r.text("SpO2"), values.at(0));
        checkFile(r, "PulseWaveRaw", dir + "/" + kKey + ".o", "PulseWaveRaw.sdat");
    }
    if (names.contains("Temperature"))
        QCOMPARE(r.text("Temperature"), values.at(1));
    // In a spot check the wave goes out under its key and the pages as in the ECG form, unlike the
    // daily form's single image.
    if (names.contains("ECGRaw")) {
        QCOMPARE(r.text("ECGLead"), QStringLiteral("1"));
        QCOMPARE(r.text("QT"), QStringLiteral("400"));
        checkFile(r, "ECGRaw", dir + "/" + kKey, kKey);
        checkPages(r, dir, 1);
    }
}

void TestUploadForms::sleepForm_data()
{
    QTest::addColumn<quint32>("totalTime");
    QTest::addColumn<int>("lowOxiTime");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("recordTime");
    QTest::addColumn<QString>("lowTime");

    // head is sent even when the trend file is missing; the image and raw files follow only with
    // it.
    const QStringList head = kAccount + QStringList {"DateM", "TimeM", "Measurement", "SqO2RecordTime",
                                                     "SpO2Less90Count", "SpO2Less90TimeTotal", "SpO2Avg",
                                                     "SpO2Min", "SpO2Result", "SerialNo"};
    const QStringList all = {"trend", "oxi", "ecg"};
    // 3725 s is 1 h 2 min 5 s, sent as "1hour2minute5second"; with no hours the hour word is
    // dropped, so 59 s is "0minute59second" and 125 s of low time "2minute5second".
    QTest::newRow("every file") << quint32(3725) << 125 << all
                                << head + QStringList {"ECGImage", "SpO2Raw", "LongPulseWaveRaw", "LongECGRaw"}
                                << "1hour2minute5second" << "2minute5second";
    QTest::newRow("no long ECG") << quint32(59) << 0 << QStringList {"trend", "oxi"}
                                 << head + QStringList {"ECGImage", "SpO2Raw", "LongPulseWaveRaw"}
                                 << "0minute59second" << "0minute0second";
    QTest::newRow("trend file missing") << quint32(36000) << 3600 << QStringList {"oxi", "ecg"} << head
                                        << "10hour0minute0second" << "1hour0minute0second";
}

void TestUploadForms::sleepForm()
{
    QFETCH(quint32, totalTime);
    QFETCH(int, lowOxiTime);
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);
    QFETCH(QString, recordTime);
    QFETCH(QString, lowTime);

    // The unit words are the service's: the same under the Japanese
    // catalogue the program installs.
    QTranslator jp;
    QVERIFY(jp.load(":/translations/jp.qm"));
    QApplication::installTranslator(&jp);

    const QString sn = freshSerial("SLM");
    addDevice(sn, 19);
    auto r0 = zeroed<SlmRecord>(kWhen);
    r0.totalTime = totalTime;
    r0.lowOxiTime = quint16(lowOxiTime);
    r0.lowOxiCount = 7;
    r0.averageOxi = 95;
    r0.lowestOxi = 84;
    r0.smile = 1;
    DbOperator::instance()->insertSlm(sn, {r0});
    const QString dir = folder(sn, FUNC_SLM);
    const QString base = dir + "/" + kKey;
    // Fewer trend entries than the night asks for: the report draws those.
    if (files.contains("trend"))
        QVERIFY(writeFile(base, binaryBytes(1000, 1)));
    if (files.contains("oxi"))
        QVERIFY(writeFile(base + ".oxi", binaryBytes(7000, 2)));
    if (files.contains("ecg"))
        QVERIFY(writeFile(base + ".ecg", binaryBytes(9000, 4)));

    const Posted p = upload(FUNC_SLM, sn, kKey);
    // Removed right after the run, so the checks and the cases after this one run without the
    // catalogue.
    QApplication::removeTranslator(&jp);
    QCOMPARE(p.code, 0);
    const UploadTestServer::Request& r = p.request;
    QCOMPARE(r.names(), names);
    QCOMPARE(r.text("Measurement"), QStringLiteral("4"));
    QCOMPARE(r.text("SqO2RecordTime"), recordTime);
    QCOMPARE(r.text("SpO2Less90TimeTotal"), lowTime);
    QCOMPARE(r.text("SpO2Less90Count"), QStringLiteral("7"));
    QCOMPARE(r.text("SpO2Avg"), QStringLiteral("95"));
    QCOMPARE(r.text("SpO2Min"), QStringLiteral("84"));
    QString result;
    QString face;
    // Installed again only while the expected result text is built, so it matches what the run
    // produced under the same catalogue.
    QApplication::installTranslator(&jp);
    CheckHelper::slmResult(1, result, face);
    QApplication::removeTranslator(&jp);
    QCOMPARE(r.text("SpO2Result"), result);
    if (!files.contains("trend"))
        return;
    // The report image is written beside the trend as <key>.jpg and sent as ECGImage.jpg; the
    // trend itself goes as SpO2Raw under its key.
    checkFile(r, "ECGImage", base + ".jpg", "ECGImage.jpg");
    QCOMPARE(jpgSize(r.part("ECGImage")->data), QSize(1260, 1782));
    checkFile(r, "SpO2Raw", base, kKey);
    checkFile(r, "LongPulseWaveRaw", base + ".oxi", "LongPulseWaveRaw.dat");
    // The long ECG goes only when its file is there; its absence does not stop the form.
    if (files.contains("ecg"))
        checkFile(r, "LongECGRaw", base + ".ecg", "LongECGRaw.dat");
}

// A viewer hands over the report it shows; its pages are what goes up.
void TestUploadForms::viewerReportPages()
{
    const QString sn = freshSerial("VIEW");
    addDevice(sn, 19);
    const QByteArray wave = waveBytes(header(30));
    addEcg(sn, FUNC_ECG, kWhen, 1, &wave);

    auto record = zeroed<EcgRecord>(kWhen);
    record.way = 1;
    // The snapshot's header covers 70 s with 70 times 250 samples, against the 30 s wave stored on
    // disk.
    const EcgWaveHeader h = header(70);
    const QVector<qint16> samples(70 * 250, qint16(100));
    UserInfo patient;
    patient.name = QStringLiteral("Shown Patient");
    ReportData shown;
    shown.checkType = FUNC_ECG;
    shown.record = &record;
    shown.result = &h;
    shown.samples = samples.constData();
    shown.sampleCount = samples.size();
    shown.user = &patient;
    shown.deviceSn = sn;
    shown.deviceModel = 19;

    const Posted p = upload(FUNC_ECG, sn, kKey, ReportSnapshot::ofEcg(shown));
    QCOMPARE(p.code, 0);
    // 70 s take two pages; the stored 30 s would take one.
    checkPages(p.request, folder(sn, FUNC_ECG), 2);
    // The values are still the stored measurement's.
    QCOMPARE(p.request.text("ECGLead"), QStringLiteral("1"));
    checkFile(p.request, "ECGRaw", folder(sn, FUNC_ECG) + "/" + kKey, kKey);

    // Another measurement's report is not taken for this one.
    const Posted other = upload(FUNC_ECG, sn, kKey, ReportSnapshot());
    // With an empty snapshot the pages come from the stored 30 s wave, so one page goes up.
    checkPages(other.request, folder(sn, FUNC_ECG), 1);
}

void TestUploadForms::unsendableFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("blocked");

    // Each row puts a folder where one file belongs: at a wave or pulse file the path exists but
    // cannot be sent, and at a page or report image the run cannot write it.
    QTest::newRow("ECG wave is a folder") << int(FUNC_ECG) << QString(kKey);
    QTest::newRow("ECG page image cannot be written") << int(FUNC_ECG) << QString(kKey) + "_1.jpg";
    QTest::newRow("pulse wave is a folder") << int(FUNC_DAILY) << QString(kKey) + ".o";
    QTest::newRow("daily report cannot be written") << int(FUNC_DAILY) << QString(kKey) + ".jpg";
    QTest::newRow("long ECG is a folder") << int(FUNC_SLM) << QString(kKey) + ".ecg";
}

// A file that is there but cannot be sent must not go up as a measurement
// without it: nothing is posted and the run says why.
void TestUploadForms::unsendableFile()
{
    QFETCH(int, type);
    QFETCH(QString, blocked);

    const QString sn = freshSerial("BAD");
    addDevice(sn, 19);
    const QString dir = folder(sn, CHECKFUNC(type));
    if (type == FUNC_ECG) {
        addEcg(sn, FUNC_ECG, kWhen, 1, nullptr);
    } else if (type == FUNC_DAILY) {
        const UserInfo u = user(sn, "Daily", 0, QDate(1970, 1, 1), 170, 700);
        DbOperator::instance()->insertDailyCheck(sn, u.userid, {zeroed<DailyCheckRecord>(kWhen)});
    } else {
        auto r0 = zeroed<SlmRecord>(kWhen);
        r0.totalTime = 600;
        DbOperator::instance()->insertSlm(sn, {r0});
    }
    // Every file a measurement may use is written except the blocked one, whose path then becomes
    // a folder; the wave gets a real 10 s wave so a report can be drawn, and the rest get 100
    // bytes each.
    for (const QString& name : {QString(kKey), QString(kKey) + ".o", QString(kKey) + ".oxi",
                                QString(kKey) + ".ecg"}) {
        if (name != blocked)
            QVERIFY(writeFile(dir + "/" + name, name == kKey ? waveBytes(header(10)) : binaryBytes(100, 1)));
    }
    QVERIFY(QDir().mkpath(dir + "/" + blocked));

    const Posted p = upload(type, sn, kKey);
    // The run fails with code 256 and an "Error: " text naming the serial, and the unchanged count
    // shows nothing was posted.
    QCOMPARE(p.code, 256);
    QVERIFY2(p.text.startsWith("Error: ") && p.text.contains(sn), qPrintable(p.text));
    QVERIFY(!p.posted);
}

HALVIEN_TEST_MAIN(TestUploadForms)
#include "tst_uploadforms.moc"
