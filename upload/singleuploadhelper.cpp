/*
 * Sends one measurement to the service in a single multipart request and reports the outcome as a
 * result code. startUpload runs in the worker thread. It builds the form through the base class's
 * fillForm, posts it, and starts a timer whose ticks raise the shown progress. replyFinish turns
 * the reply's outcome into a code. Every path ends in finish: only its first call sets the result
 * and emits uploadFinish, and any later call changes nothing.
 */
#include "upload/singleuploadhelper.h"

#include "upload/uploadinput.h"

#include <QDebug>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

SingleUploadHelper::SingleUploadHelper(QObject* parent)
    : HalvienUploadBase(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kProgressIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &SingleUploadHelper::onTick);
}

void SingleUploadHelper::startUpload(void* data)
{
    // The input is owned from here on, so it is deleted on every return path, the early ones
    // included.
    const std::unique_ptr<SingleUploadInput> input(static_cast<SingleUploadInput*>(data));
    if (!input) {
        finish(256, tr("Error: ") + QStringLiteral("nothing to upload"));
        return;
    }
    if (isCancelled()) {
        finish(2, QString());
        return;
    }
    // With the viewer's report set, the builder sends that report's pages rather than pages
    // painted from the stored data.
    setReportOverride(input->report);
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QString error;
    if (!fillForm(form, input->checkFunc, input->sn, input->checktime, &error)) {
        // The form was never posted, so it is deleted here.
        delete form;
        finish(256, tr("Error: ") + error);
        return;
    }
    // The builder's connection is not needed while the request runs.
    releaseDatabase();
    qDebug().noquote() << "upload: posting" << input->checktime + input->sn << "to"
                       << url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    post(url(), form);
    m_timer->start();
}

void SingleUploadHelper::onTick()
{
    // With a step of 4 every 1000 ms, 25 ticks reach 100. Later ticks keep adding (104, 108, ...)
    // but emit nothing, so the bar stays full until the reply arrives.
    m_fakeProgress += m_progressStep;
    if (m_fakeProgress <= 100)
        emit uploadProgress(m_fakeProgress, 100);
}

void SingleUploadHelper::replyFinish(QNetworkReply* reply)
{
    m_timer->stop();
    QString errorText;
    int error = 0;
    const Outcome outcome = examine(reply, &error, &errorText);
    release(reply);
    switch (outcome) {
    case Outcome::Success:
        finish(0, tr("Data upload completed."));
        break;
    case Outcome::Cancelled:
        finish(2, QString());
        break;
    case Outcome::Failed:
        qWarning().noquote() << "upload: the request failed:" << error << errorText;
        if (error == QNetworkReply::AuthenticationRequiredError)
            finish(5, tr("The User ID or Password is incorrect."));
        else if (error == QNetworkReply::OperationNotImplementedError || error == QNetworkReply::ServiceUnavailableError)
            finish(6, tr("Under maintenance."));
        else
            finish(256, tr("Error: ") + errorText);
        break;
    }
}

void SingleUploadHelper::finish(int code, const QString& text)
{
    if (m_finished)
        return;
    m_finished = true;
    m_timer->stop();
    releaseDatabase();
    setResult(code, text);
    // The bar is set full on every outcome, including cancels and failures, before the dialog
    // reads the result.
    emit uploadProgress(100, 100);
    emit uploadFinish();
}
