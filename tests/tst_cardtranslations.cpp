/*
 * Reads the Japanese translation source for the cards as XML and makes one data row per message,
 * holding its context, source, translation and whether it is finished. Each row is then checked
 * against the compiled catalogue. initTestCase installs that catalogue as the application
 * translator before the data function and the rows run, and cleanupTestCase removes it afterwards.
 * A row fails if its translation has any type attribute, is empty, or differs from what
 * translate() returns for its context and source.
 */
#include "testmain.h"

#include <QFile>
#include <QTranslator>
#include <QXmlStreamReader>

// Every text of the cards' catalogue has a Japanese translation, and the
// built catalogue delivers it in its context.
class TestCardTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyCaptionIsTranslated_data();
    void everyCaptionIsTranslated();

private:
    // A member, so the translator outlives every row; the pointer given to installTranslator stays
    // valid until cleanupTestCase removes it.
    QTranslator m_jp;
};

void TestCardTranslations::initTestCase()
{
    // If the compiled file is missing from the resources, the whole case fails here instead of
    // every row comparing against untranslated text.
    QVERIFY(m_jp.load(QStringLiteral(":/translations/jp.qm")));
    QApplication::installTranslator(&m_jp);
}

void TestCardTranslations::cleanupTestCase()
{
    QApplication::removeTranslator(&m_jp);
}

void TestCardTranslations::everyCaptionIsTranslated_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<bool>("finished");

    // Beside the tests folder, whether or not tests/data exists.
    QFile ts(QDir::cleanPath(QStringLiteral(HALVIEN_TEST_DATA_DIR "/../../resources/translations/jp/cards.ts")));
    // cleanPath folds the two ".." steps, so the path resolves even when the data folder itself
    // does not exist.
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QString context;
    QString source;
    QString translation;
    // Starts true, so a message with no translation element counts as finished; the
    // empty-translation check catches it instead.
    bool finished = true;
    int messages = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The context name is kept across messages until the next name element, so every
            // message takes the name of the context it sits in.
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("message")) {
                // Cleared for each message, so a message without a source or translation does not
                // inherit the previous message's text.
                source.clear();
                translation.clear();
                finished = true;
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                // Any type attribute (for example type="unfinished" in the Qt Linguist format)
                // marks the row unfinished.
                finished = type.isEmpty();
                translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            ++messages;
            QTest::newRow(qPrintable(context + QLatin1Char('/') + source)) << context << source << translation << finished;
        }
    }
    QVERIFY(!xml.hasError());
    // More than 40 messages, so an empty or cut-short file cannot pass by producing no rows.
    QVERIFY(messages > 40);
}

void TestCardTranslations::everyCaptionIsTranslated()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QFETCH(bool, finished);
    QVERIFY(finished);
    QVERIFY(!translation.isEmpty());
    // Both keys are passed as UTF-8 bytes; the comparison holds only if the compiled catalogue
    // matches the source file.
    QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()), translation);
}

HALVIEN_TEST_MAIN(TestCardTranslations)
#include "tst_cardtranslations.moc"
