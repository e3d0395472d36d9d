/*
 * Checks every message in the Japanese report.ts and browser.ts catalogues against three things:
 * it is finished and non-empty, the jp.qm built into the resources returns the same text, and the
 * report font has a glyph for each of its characters. The data function parses the .ts XML into
 * one row per message, and the test function checks each row with the translator installed in
 * initTestCase.
 */
#include "testmain.h"

#include "report/reportfonts.h"

#include <QFile>
#include <QFontMetrics>
#include <QTranslator>
#include <QXmlStreamReader>

// Every text of the report pages and of the main window's printing has a
// Japanese translation that the built catalogue delivers, and the report
// font draws each of its characters (no empty boxes on the page).
class TestReportTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Loads the compiled catalogue from the resources, so a catalogue that was not rebuilt
        // after a .ts change shows up as a mismatch.
        QVERIFY(m_jp.load(QStringLiteral(":/translations/jp.qm")));
        QApplication::installTranslator(&m_jp);
    }

    void cleanupTestCase() { QApplication::removeTranslator(&m_jp); }

    void everyTextIsTranslatedAndDrawable_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<bool>("finished");

        int messages = 0;
        for (const char* catalogue : {"report.ts", "browser.ts"}) {
            // The .ts sources are found relative to HALVIEN_TEST_DATA_DIR, two levels up and then
            // in resources/translations/jp.
            QFile ts(QDir::cleanPath(QStringLiteral(HALVIEN_TEST_DATA_DIR "/../../resources/translations/jp/")
                                     + QLatin1String(catalogue)));
            QVERIFY(ts.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&ts);
            QString context;
            QString source;
            QString translation;
            bool finished = true;
            while (!xml.atEnd()) {
                xml.readNext();
                // context holds the last context name seen and carries over to every following
                // message until the next name element.
                if (xml.isStartElement() && xml.name() == QLatin1String("name")) {
                    context = xml.readElementText();
                } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
                    source = xml.readElementText();
                } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
                    // Any type attribute on the translation element, such as unfinished, marks the
                    // message as not finished.
                    finished = xml.attributes().value(QLatin1String("type")).isEmpty();
                    translation = xml.readElementText();
                } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
                    // A row is emitted at each closing message element, named context/source, with
                    // the values read since.
                    ++messages;
                    QTest::newRow(qPrintable(context + QLatin1Char('/') + source))
                        << context << source << translation << finished;
                }
            }
            QVERIFY(!xml.hasError());
        }
        // Guards against a parse that silently read few or no messages.
        QVERIFY(messages > 50);
    }

    void everyTextIsTranslatedAndDrawable()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, translation);
        QFETCH(bool, finished);
        QVERIFY(finished);
        QVERIFY(!translation.isEmpty());
        // The context is passed as Latin-1 and the source as UTF-8, and the translator must return
        // exactly the .ts translation.
        QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(), source.toUtf8().constData()),
                 translation);
        const QFontMetrics metrics(ReportFonts::font(20, QFont::Normal));
        // toUcs4 yields whole code points, so characters outside the basic plane are checked as
        // one. Whitespace is skipped, and a missing glyph is reported as U+ followed by at least
        // four hex digits.
        for (const uint ch : translation.toUcs4()) {
            if (!QChar::isSpace(ch))
                QVERIFY2(metrics.inFontUcs4(ch), qPrintable(QStringLiteral("U+%1").arg(ch, 4, 16, QLatin1Char('0'))));
        }
    }

private:
    QTranslator m_jp;
};

HALVIEN_TEST_MAIN(TestReportTranslations)
#include "tst_reporttranslations.moc"
