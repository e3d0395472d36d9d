/*
 * Table-driven checks of wrapText, which splits text into lines that fit a pixel width in a given
 * font. lines() turns each row's widthOf into that width: empty gives 100000 pixels, far wider
 * than any row's text, "-" gives 0, and any other string gives that string's advance plus one
 * pixel, so the string itself just fits. unbreakableTextIsCut sets the width to a third of the
 * whole text and checks that the pieces put together give back the text and that none of them is
 * wider than the width.
 */
#include "testmain.h"

#include "report/reportfonts.h"
#include "report/wraptext.h"

#include <QFontMetricsF>

// Remarks are broken into the lines of the report's information block.
class TestWrapText : public QObject
{
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widthOf"); // the widest line that must fit; empty: no limit
        QTest::addColumn<QStringList>("lines");

        // A CR LF pair and a lone LF both end a paragraph; neither leaves a stray CR on a line.
        QTest::newRow("CR LF and LF") << "one\r\ntwo\nthree" << QString() << QStringList{"one", "two", "three"};
        // Two line breaks in a row keep an empty paragraph as an empty line.
        QTest::newRow("empty paragraph") << "one\n\ntwo" << QString() << QStringList{"one", "", "two"};
        // Empty text gives one empty line, not an empty list.
        QTest::newRow("empty text") << "" << QString() << QStringList{""};
        // The width is that of "three four", so "one two three" does not fit and the break falls
        // before "three", never inside a word.
        QTest::newRow("at word boundaries") << "one two three four" << "three four"
                                            << QStringList{"one two", "three four"};
        // Each paragraph is wrapped on its own: the CR LF ends the first one before "four five" is
        // measured against the width.
        QTest::newRow("paragraphs wrap each") << "one two three\r\nfour five" << "one two"
                                              << QStringList{"one two", "three", "four five"};
        // A width of 0 turns wrapping off entirely, so the whole paragraph stays on one line.
        QTest::newRow("no limit at width 0") << "one two three" << "-" << QStringList{"one two three"};
    }

    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QString, widthOf);
        QFETCH(QStringList, lines);
        const QFont font = ReportFonts::font(18, QFont::Normal);
        // The default for an empty widthOf: wide enough that only line breaks split the text.
        qreal width = 100000;
        if (widthOf == QLatin1String("-"))
            width = 0;
        else if (!widthOf.isEmpty())
            width = QFontMetricsF(font).horizontalAdvance(widthOf) + 1;
        QCOMPARE(wrapText(text, font, width), lines);
    }

    // A word or a Japanese sentence wider than the line is broken inside,
    // so nothing runs past the block.
    void unbreakableTextIsCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("long word") << "Supercalifragilisticexpialidocious";
        QTest::newRow("Japanese") << QString::fromUtf8("朝食後に測定。軽い動悸があり、階段を上った後に少し息切れを感じた。");
    }

    void unbreakableTextIsCut()
    {
        QFETCH(QString, text);
        const QFont font = ReportFonts::font(18, QFont::Normal);
        // A third of the full advance forces at least three pieces, whether the text has spaces or
        // not.
        const qreal width = QFontMetricsF(font).horizontalAdvance(text) / 3;
        const QStringList lines = wrapText(text, font, width);
        QVERIFY(lines.size() >= 3);
        // Joining without separators must give the text back, so cutting neither drops nor adds
        // characters.
        QCOMPARE(lines.join(QString()), text);
        for (const QString& line : lines)
            QVERIFY2(QFontMetricsF(font).horizontalAdvance(line) <= width + 0.01, qPrintable(line));
    }
};

HALVIEN_TEST_MAIN(TestWrapText)
#include "tst_wraptext.moc"
