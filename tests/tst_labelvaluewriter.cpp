/*
 * Qt Test cases for LabelValueWriter, which draws through a QPainter onto a RecordingPaintDevice
 * so that each text run it paints can be read back afterwards with its position and font. One test
 * checks the default label and value fonts. The other sets its own fonts, then checks that a label
 * and its value share one baseline with the value starting right after the label's width, that the
 * returned end x is correct, and that the painter's own font is put back.
 */
#include "testmain.h"

#include "recordingpaintdevice.h"

#include "report/labelvaluewriter.h"
#include "report/reportfonts.h"

#include <QFontMetricsF>
#include <QPainter>

class TestLabelValueWriter : public QObject
{
    Q_OBJECT

private slots:
    // Right after construction, with no setFonts call, the label font is bold Tahoma at 15 px and
    // the value font is normal weight at 15 px.
    void defaultFonts()
    {
        RecordingPaintDevice device(QSize(400, 200));
        QPainter painter(&device);
        LabelValueWriter writer(&painter);
        QCOMPARE(writer.labelFont().family(), QString("Tahoma"));
        QCOMPARE(writer.labelFont().pixelSize(), 15);
        QCOMPARE(writer.labelFont().weight(), int(QFont::Bold));
        QCOMPARE(writer.valueFont().pixelSize(), 15);
        QCOMPARE(writer.valueFont().weight(), int(QFont::Normal));
    }

    void valueFollowsTheLabel()
    {
        const QFont bold = ReportFonts::font(18, QFont::Bold);
        const QFont normal = ReportFonts::font(18, QFont::Normal);
        RecordingPaintDevice device(QSize(400, 200));
        QPainter painter(&device);
        // A font unlike both writer fonts, used to check that the writer restores it afterwards.
        painter.setFont(QFont(QStringLiteral("Serif"), 7));
        const QFont before = painter.font();
        LabelValueWriter writer(&painter);
        writer.setFonts(bold, normal);

        // The returned x is where the value text ends: 10 plus the bold width of "Name:" plus the
        // normal width of "Test", as checked below.
        const qreal end = writer.drawLabelValue(QStringLiteral("Name:"), QStringLiteral("Test"), QRectF(10, 20, 300, 30));
        // The last argument picks the font: true draws in the bold label font and false in the
        // normal value font, as the weights of records 2 and 3 show.
        writer.drawText(QStringLiteral("Remarks:"), QRectF(10, 60, 300, 30), true);
        writer.drawText(QStringLiteral("a remark"), QRectF(10, 90, 300, 30), false);
        QCOMPARE(painter.font(), before);
        painter.end();

        const PaintRecord& record = device.record();
        // Four runs are recorded in call order: the label, the value, then the two drawText calls.
        QCOMPARE(record.texts.size(), 4);
        const qreal labelWidth = QFontMetricsF(bold).horizontalAdvance(QStringLiteral("Name:"));
        QCOMPARE(record.texts[0].pos.x(), 10.0);
        QCOMPARE(record.texts[0].font.weight(), int(QFont::Bold));
        // The value's x is compared within a tolerance because it comes from a floating-point
        // width.
        QVERIFY(qAbs(record.texts[1].pos.x() - (10 + labelWidth)) < 1e-6);
        QCOMPARE(record.texts[1].font.weight(), int(QFont::Normal));
        // Both on one baseline, below the rectangle's top.
        QCOMPARE(record.texts[1].pos.y(), record.texts[0].pos.y());
        QVERIFY(record.texts[0].pos.y() > 20 && record.texts[0].pos.y() < 50);
        QVERIFY(qAbs(end - (10 + labelWidth + QFontMetricsF(normal).horizontalAdvance(QStringLiteral("Test")))) < 1e-6);
        QCOMPARE(record.texts[2].font.weight(), int(QFont::Bold));
        QCOMPARE(record.texts[3].font.weight(), int(QFont::Normal));
    }
};

HALVIEN_TEST_MAIN(TestLabelValueWriter)
#include "tst_labelvaluewriter.moc"
