/*
 * Checks the save-dialog names ReportFileNames builds for each check type from a serial number and
 * a record time. Every name is the serial, a type label (except for csv) and a stamp of the time
 * from year to second. For example, 2016-03-01 08:05:09 becomes 20160301080509. The rows also
 * cover a record date that cannot exist, and a serial that holds path separators.
 */
#include "testmain.h"

#include "recordtestutil.h"

#include "catalogue/checkfunc.h"
#include "report/reportfilenames.h"

using namespace cardtest;

// The names the viewers' save dialogs propose.
class TestReportFileNames : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("validTime");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("jpg");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("edf");

        // The Pelindra row below gets the same ECG_Report label as plain ECG; only daily, spot and
        // sleep records get labels of their own.
        QTest::newRow("ecg") << "ORB7" << int(FUNC_ECG) << true << "ORB7_ECG_Report_20160301080509.pdf"
                             << "ORB7_ECG_Report_20160301080509.jpg" << "ORB7_20160301080509.csv"
                             << "ORB7_ECG_Report_20160301080509.edf";
        QTest::newRow("pelindra") << "PEL1" << int(FUNC_PELINDRA) << true << "PEL1_ECG_Report_20160301080509.pdf"
                                  << "PEL1_ECG_Report_20160301080509.jpg" << "PEL1_20160301080509.csv"
                                  << "PEL1_ECG_Report_20160301080509.edf";
        QTest::newRow("daily") << "ORB7" << int(FUNC_DAILY) << true << "ORB7_Daily_Check_Report_20160301080509.pdf"
                               << "ORB7_Daily_Check_Report_20160301080509.jpg" << "ORB7_20160301080509.csv"
                               << "ORB7_Daily_Check_Report_20160301080509.edf";
        QTest::newRow("spot") << "ORB7" << int(FUNC_SPOT) << true << "ORB7_Spot_Check_Report_20160301080509.pdf"
                              << "ORB7_Spot_Check_Report_20160301080509.jpg" << "ORB7_20160301080509.csv"
                              << "ORB7_Spot_Check_Report_20160301080509.edf";
        QTest::newRow("sleep") << "ORB7" << int(FUNC_SLM) << true << "ORB7_Sleep_Monitor_Report_20160301080509.pdf"
                               << "ORB7_Sleep_Monitor_Report_20160301080509.jpg" << "ORB7_20160301080509.csv"
                               << "ORB7_Sleep_Monitor_Report_20160301080509.edf";
        // No time is made up for an impossible record date.
        QTest::newRow("impossible time") << "ORB7" << int(FUNC_ECG) << false << "ORB7_ECG_Report_.pdf"
                                         << "ORB7_ECG_Report_.jpg" << "ORB7_.csv" << "ORB7_ECG_Report_.edf";
        // A serial number never leads the name into another folder.
        QTest::newRow("slash in serial") << "../x/ORB" << int(FUNC_ECG) << true
                                         << ".._x_ORB_ECG_Report_20160301080509.pdf"
                                         << ".._x_ORB_ECG_Report_20160301080509.jpg" << ".._x_ORB_20160301080509.csv"
                                         << ".._x_ORB_ECG_Report_20160301080509.edf";
    }

    void names()
    {
        QFETCH(QString, sn);
        QFETCH(int, type);
        QFETCH(bool, validTime);
        // This time gives the stamp 20160301080509: a four-digit year, then two digits each for
        // month, day, hour, minute and second.
        DevDateTime dt = dateTime(2016, 3, 1, 8, 5, 9);
        // Month 13 makes the date impossible, so each name keeps its underscore but has no stamp.
        if (!validTime)
            dt.month = 13;
        QTEST(ReportFileNames::pdf(sn, type, &dt), "pdf");
        QTEST(ReportFileNames::jpg(sn, type, &dt), "jpg");
        // csv takes no type, so every type's csv name is serial_stamp.csv.
        QTEST(ReportFileNames::csv(sn, &dt), "csv");
        QTEST(ReportFileNames::edf(sn, type, &dt), "edf");
    }
};

HALVIEN_TEST_MAIN(TestReportFileNames)
#include "tst_reportfilenames.moc"
