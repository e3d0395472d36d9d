/*
 * Uploads one device's measurements as a pipeline run on this object's thread. startUpload lists
 * every stored measurement; prepareNext turns each into a report job and hands its painting to
 * m_painters; onPainted queues the finished index in m_ready; postReady builds and posts forms
 * from that queue. pump alternates the two until neither can move, and is entered again on every
 * painted result and every reply, so nothing blocks waiting. finishIfDone ends the run once
 * nothing is painting or in flight and nothing is left, and picks the result code from the
 * counters.
 */
#include "upload/deviceuploadhelper.h"

#include "catalogue/checkfunc.h"
#include "db/dboperator.h"
#include "upload/uploadinput.h"

#include <QDebug>
#include <QHttpMultiPart>
#include <QNetworkReply>

#include <memory>

DeviceUploadHelper::DeviceUploadHelper(QObject* parent)
    : HalvienUploadBase(parent)
{
    // Caps painting at kPainters threads; prepareNext also counts m_painting against the same
    // limit.
    m_painters.setMaxThreadCount(kPainters);
}

DeviceUploadHelper::~DeviceUploadHelper()
{
    // Its jobs report back to this object.
    m_painters.waitForDone();
}

void DeviceUploadHelper::startUpload(void* data)
{
    // The unique_ptr owns the input, so it is deleted on every return path; null data leaves the
    // serial empty.
    const std::unique_ptr<DeviceUploadInput> input(static_cast<DeviceUploadInput*>(data));
    m_sn = input ? input->sn : QString();

    // The order of this list fixes the order of m_items and so of preparation.
    for (int func : {FUNC_ECG, FUNC_DAILY, FUNC_SPOT, FUNC_PELINDRA, FUNC_SLM}) {
        const QStringList flowids = database()->checkFlowids(m_sn, func);
        for (const QString& flowid : flowids)
            m_items.append(Item {func, flowid});
    }
    m_total = m_items.size();
    // Nothing to upload: the run ends at once with code 1, before any painting or request starts.
    if (m_total == 0) {
        m_done = true;
        releaseDatabase();
        setResult(1, tr("No data found."));
        emit uploadFinish();
        return;
    }
    qDebug().noquote() << "upload:" << m_total << "measurements of" << m_sn << "to"
                       << url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    // Two steps per measurement: 5 measurements run the bar from 0 to 10.
    emit uploadProgress(0, 2 * m_total);
    pump();
}

void DeviceUploadHelper::emitProgress()
{
    emit uploadProgress(m_built + m_finished, 2 * m_total);
}

void DeviceUploadHelper::pump()
{
    // Each call returns true when it consumed work; the loop stops once both are stuck. Posting is
    // tried first so ready forms leave before more is painted ahead.
    while (postReady() || prepareNext()) {
    }
    finishIfDone();
}

bool DeviceUploadHelper::postReady()
{
    if (isCancelled() || m_ready.isEmpty() || repliesInFlight() >= kFormsInFlight)
        return false;
    const Item item = m_items.at(m_ready.dequeue());
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QString error;
    // The flowid is the 14-digit check time followed by the serial, so left(14) gives back the
    // check time.
    const bool built = fillForm(form, item.checkFunc, m_sn, item.flowid.left(14), &error);
    // Counted even when the build fails, so the bar still gets its build step.
    ++m_built;
    if (!built) {
        // Never posted, so it is deleted here.
        delete form;
        countFailedBuild(item, error);
        // True because an item was used up, which keeps pump looping.
        return true;
    }
    emitProgress();
    post(url(), form);
    ++m_posted;
    m_peakInFlight = qMax(m_peakInFlight, repliesInFlight());
    return true;
}

bool DeviceUploadHelper::prepareNext()
{
    // kPaintedAhead bounds ready plus painting: with 4 ahead, 2 painting and 2 ready, nothing more
    // is prepared until one is posted.
    if (isCancelled() || m_next >= m_total || m_painting >= kPainters || m_ready.size() + m_painting >= kPaintedAhead)
        return false;
    const int index = m_next++;
    const Item item = m_items.at(index);
    ReportJob job;
    QString error;
    // A failed job gets both its build step here and its reply step in countFailedBuild.
    if (!reportJob(item.checkFunc, m_sn, item.flowid.left(14), &job, &error)) {
        ++m_built;
        countFailedBuild(item, error);
        return true;
    }
    // Nothing to paint: the measurement is ready without a thread.
    if (job.kind == ReportJob::Kind::None) {
        m_ready.enqueue(index);
        return true;
    }
    ++m_painting;
    // The job runs on a pool thread; its result comes back through a queued call, so onPainted,
    // and the pump it starts, run on this object's thread. The destructor's waitForDone keeps this
    // valid meanwhile.
    m_painters.start([this, index, job]() {
        const QStringList files = paint(job);
        QMetaObject::invokeMethod(
            this, [this, index, key = job.key, files]() { onPainted(index, key, files); }, Qt::QueuedConnection);
    });
    return true;
}

void DeviceUploadHelper::onPainted(int index, const QString& key, const QStringList& files)
{
    --m_painting;
    // Also when painting failed: the build then counts the measurement as
    // failed instead of painting again.
    setPainted(key, files);
    m_ready.enqueue(index);
    pump();
}

void DeviceUploadHelper::countFailedBuild(const Item& item, const QString& error)
{
    // Sending it without the file would report it uploaded.
    qWarning().noquote() << "upload: measurement" << item.flowid << "not sent:" << error;
    ++m_failed;
    ++m_finished;
    emitProgress();
}

void DeviceUploadHelper::replyFinish(QNetworkReply* reply)
{
    int error = 0;
    QString errorText;
    const Outcome outcome = examine(reply, &error, &errorText);
    release(reply);
    // A reply arriving after the run ended is released but not counted.
    if (m_done)
        return;
    ++m_finished;
    // A cancelled request counts as failed as well as aborted.
    if (outcome == Outcome::Cancelled) {
        ++m_aborted;
        ++m_failed;
    } else if (outcome == Outcome::Failed) {
        qWarning().noquote() << "upload: a request failed:" << error << errorText;
        ++m_failed;
    }
    emitProgress();
    pump();
}

void DeviceUploadHelper::finishIfDone()
{
    if (m_done || repliesInFlight() > 0 || m_painting > 0)
        return;
    // Without a cancel the run waits for every item; after a cancel it ends as soon as nothing is
    // painting or in flight, even with items left.
    if (!isCancelled() && (m_next < m_total || !m_ready.isEmpty()))
        return;
    m_done = true;
    releaseDatabase();
    // A cancelled run in which every measurement still finished, none aborted, falls through to
    // the usual codes.
    if (isCancelled() && (m_finished < m_total || m_aborted > 0))
        setResult(2, QString());
    else if (m_failed == 0)
        setResult(0, tr("Data upload completed."));
    else if (m_failed >= m_total)
        setResult(4, tr("Data upload failed."));
    else
        setResult(3, tr("Some data upload failed."));
    qDebug() << "upload of" << m_sn << "ended:" << m_resultCode << "-" << m_finished - m_failed << "of" << m_total
             << "sent";
    emit uploadFinish();
}
