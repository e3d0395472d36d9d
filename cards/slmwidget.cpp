/*
 * Shows one sleep oximetry record and keeps its trend bytes for review. On first use, update()
 * loads the trend from the wave file and then writes the duration, the low-oxygen statistics and
 * the average and lowest SpO2. canReview(), trend() and trendCount() expose what was loaded, and
 * the review button hands the card to the signal carrier.
 */
#include "cards/slmwidget.h"
#include "ui_slmwidget.h"

#include "cards/checkitemsignal.h"
#include "cards/hoverbuttons.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "model/records.h"

#include <QDebug>
#include <QFile>

SlmWidget::SlmWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SlmWidget)
{
    ui->setupUi(this);
    HoverButtons::makeSpacer(ui->btnSpace);
    new HoverButtons(this, this, ui->btnDelete, ui->btnReview);
}

SlmWidget::~SlmWidget()
{
    delete ui;
}

int SlmWidget::type() const
{
    return FUNC_SLM;
}

bool SlmWidget::canReview() const
{
    // True only after loadTrend has read the bytes it asked for.
    return m_loaded;
}

const quint8* SlmWidget::trend() const
{
    return reinterpret_cast<const quint8*>(m_trend.constData());
}

int SlmWidget::trendCount() const
{
    return m_trendCount;
}

void SlmWidget::loadTrend(quint32 totalTime)
{
    const QString path = waveFilePath();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "no sleep trend file" << path << file.errorString();
        return;
    }
    // Only the entries the record's duration asks for are read, and never
    // more than the file holds; an odd trailing byte is not an entry.
    const qint64 wanted = qint64(totalTime / 2) * 2;
    const qint64 size = file.size();
    const QByteArray data = file.read(qMin(wanted, size));
    // A short read leaves m_loaded false, so the next update() tries again.
    if (data.size() < qMin(wanted, size)) {
        qWarning() << "sleep trend file" << path << "could not be read:" << file.errorString();
        return;
    }
    m_trendCount = int(data.size() / 2);
    m_trend = data.left(m_trendCount * 2);
    m_loaded = true;
    // A file shorter than the duration is still used and only logged.
    if (size / 2 < totalTime / 2)
        qDebug() << "sleep trend file" << path << "holds" << size / 2 << "of" << totalTime / 2 << "entries";
}

QString SlmWidget::durationText(quint32 seconds)
{
    // 7384 seconds gives "2hour3minute4second"; the unit words are translated and no spaces are
    // added.
    const QString minutes = QString::number((seconds % 3600) / 60);
    const QString secs = QString::number(seconds % 60);
    if (seconds < 3600)
        return QStringLiteral("%1%2%3%4").arg(minutes, tr("minute"), secs, tr("second"));
    return QStringLiteral("%1%2%3%4%5%6")
        .arg(QString::number(seconds / 3600), tr("hour"), minutes, tr("minute"), secs, tr("second"));
}

void SlmWidget::update()
{
    const auto* r = static_cast<const SlmRecord*>(record());
    if (!r)
        return;
    // The file is read once per card; after a successful load, later updates reuse the stored
    // bytes.
    if (!m_loaded)
        loadTrend(r->totalTime);

    const QString total = durationText(r->totalTime);
    const QString below90 = durationText(r->lowOxiTime);
    const QString statistics = QString::number(r->lowOxiCount) + QLatin1Char(' ') + tr("drops, Total time :")
        + QLatin1Char(' ') + below90;
    const auto percent = [](int v) {
        // Average and lowest SpO2 values outside 67..100 show as "--%".
        return (v >= 67 && v <= 100) ? QStringLiteral("%1%").arg(v) : QStringLiteral("--%");
    };

    QString resultText;
    QString face;
    // An unknown smile code clears the face path, so iconPixmap is given an empty name.
    CheckHelper::slmResult(r->smile, resultText, face);
    ui->labelResult->setText(resultText);
    ui->labelSlmIcon->setPixmap(iconPixmap(ui->labelSlmIcon, face));

    showTimeLine(ui->labelTimeIcon, ui->labelTime, &r->dt);
    const QChar blank(QLatin1Char(' '));
    ui->labelDuration->setText(tr("Total Duration :") + blank + total);
    ui->labelStati->setText(tr("<90% Statistics :") + blank + statistics);
    ui->labelAverage->setText(tr("Average :") + blank + percent(r->averageOxi));
    ui->labelLowest->setText(tr("Lowest :") + blank + percent(r->lowestOxi));

    ui->labelResult->hide();
    ui->labelSlmIcon->hide();
}

void SlmWidget::on_btnDelete_clicked()
{
    emit signalCarrier()->deleteRecord(this);
}

void SlmWidget::on_btnReview_clicked()
{
    emit signalCarrier()->review(this);
}
