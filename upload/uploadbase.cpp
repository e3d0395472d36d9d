/*
 * Builds multipart form parts, posts them through a network access manager owned by this object,
 * keeps the replies in flight, and sorts each finished reply into success, cancellation or
 * failure. post() records every reply in m_inFlight, and the manager's finished signal brings it
 * to replyFinish, which here only releases it. setCancel may be called from another thread: it
 * flips the atomic flag and queues onCancelRequested into this object's thread, which aborts the
 * running replies and marks them so that examine() reports Cancelled rather than Failed.
 */
#include "upload/uploadbase.h"

#include "upload/uploadfile.h"

#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// Marks a reply this object aborted because the run was cancelled, so that
// its OperationCanceledError is not taken for a time-out.
const char kCancelledByRun[] = "halvienCancelledByRun";

} // namespace

UploadBase::UploadBase(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // The manager is a child of this object, so it lives in the same thread, and the finished
    // signal for each of its replies reaches replyFinish.
    connect(m_network, &QNetworkAccessManager::finished, this, &UploadBase::replyFinish);
}

UploadBase::~UploadBase() = default;

void UploadBase::setCancel(bool cancel)
{
    // exchange() returns the previous value, so only a change from false to true queues the abort;
    // a repeated setCancel(true) queues nothing, and setCancel(false) only clears the flag.
    const bool was = m_cancel.exchange(cancel);
    if (cancel && !was) {
        // Called from the dialog's thread; the replies belong to ours.
        QMetaObject::invokeMethod(this, [this]() { onCancelRequested(); }, Qt::QueuedConnection);
    }
}

void UploadBase::getResult(int& code, QString& text) const
{
    code = m_resultCode;
    text = m_resultText;
}

void UploadBase::setResult(int code, const QString& text)
{
    m_resultCode = code;
    m_resultText = text;
}

void UploadBase::addTextPart(QHttpMultiPart* form, const QString& name, const QVariant& value)
{
    QHttpPart part;
    part.setRawHeader("Content-Type", "text/plain; charset=utf-8");
    part.setRawHeader("Content-Disposition", QStringLiteral("form-data;name=\"%1\"").arg(name).toUtf8());
    part.setBody(value.toString().toUtf8());
    form->append(part);
}

UploadBase::FilePart UploadBase::addFilePart(QHttpMultiPart* form, const QString& name, const QString& path,
                                             const QString& fileName, QString* error)
{
    // The file is parented to the form, so it is freed with the form, which post() later hands to
    // the reply; on any result other than Opened it is deleted here and nothing is appended.
    auto* file = new QFile(form);
    QString why;
    const UploadFileOpen opened = openUploadFile(*file, path, &why);
    if (opened != UploadFileOpen::Opened) {
        delete file;
        if (opened == UploadFileOpen::Missing) {
            qDebug() << "upload: no file" << path << "for the part" << name;
            return FilePart::Missing;
        }
        qWarning() << "upload: file" << path << "cannot be sent:" << why;
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return FilePart::Failed;
    }
    QString shownName = fileName;
    // For "/data/a/b.wav" lastIndexOf gives 7 and mid(8) gives "b.wav"; a path with no slash gives
    // -1, so mid(0) keeps the whole path.
    if (shownName.isEmpty())
        shownName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      QStringLiteral("form-data;filename=%1;name=%2").arg(shownName, name).toUtf8());
    part.setBodyDevice(file);
    form->append(part);
    return FilePart::Added;
}

QNetworkReply* UploadBase::post(const QUrl& url, QHttpMultiPart* form)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_transferTimeoutMs);
    QNetworkReply* reply = m_network->post(request, form);
    // Reparenting the form to the reply ties the form, and the file parts under it, to the reply's
    // lifetime, which release() ends later.
    form->setParent(reply);
    // QPointer entries become null once a reply is deleted, so the list never holds a dangling
    // pointer; onCancelRequested checks for null.
    m_inFlight.append(reply);
    return reply;
}

void UploadBase::release(QNetworkReply* reply)
{
    m_inFlight.removeAll(reply);
    // deleteLater, because release runs while the reply is still emitting its finished signal.
    reply->deleteLater();
}

void UploadBase::onCancelRequested()
{
    // abort() delivers finished() at once, which re-enters replyFinish and
    // changes the list.
    const QList<QPointer<QNetworkReply>> replies = m_inFlight;
    for (const QPointer<QNetworkReply>& reply : replies) {
        // isRunning skips replies that have finished but were not released yet.
        if (reply && reply->isRunning()) {
            // The mark is set before abort(), since finished, and with it examine(), can run
            // inside abort().
            reply->setProperty(kCancelledByRun, true);
            reply->abort();
        }
    }
}

UploadBase::Outcome UploadBase::examine(QNetworkReply* reply, int* error, QString* errorText)
{
    const QNetworkReply::NetworkError code = reply->error();
    if (error)
        *error = int(code);
    // Any OperationCanceledError without the mark falls through to Failed.
    if (code == QNetworkReply::OperationCanceledError && reply->property(kCancelledByRun).toBool())
        return Outcome::Cancelled;
    if (code != QNetworkReply::NoError) {
        if (errorText) {
            // Qt names the URL in its texts; a password typed into it must
            // not reach the message or the log.
            QString text = reply->errorString();
            const QUrl url = reply->request().url();
            if (!url.password().isEmpty()) {
                // The error text may carry the URL decoded or fully encoded, so both forms are
                // replaced by the same form without the password.
                for (QUrl::FormattingOptions form : {QUrl::FormattingOptions(QUrl::PrettyDecoded),
                                                     QUrl::FormattingOptions(QUrl::FullyEncoded)})
                    text.replace(url.toString(form), url.toString(form | QUrl::RemovePassword));
            }
            *errorText = text;
        }
        return Outcome::Failed;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply with no status attribute passes; 204 passes, and 302 or 404 fail. For 404 with the
    // phrase "Not Found" the text is "the server replied 404 Not Found"; an empty phrase leaves a
    // trailing space that trimmed() removes.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        if (errorText) {
            *errorText = QStringLiteral("the server replied %1 %2")
                             .arg(status.toInt())
                             .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                             .trimmed();
        }
        return Outcome::Failed;
    }
    return Outcome::Success;
}

void UploadBase::replyFinish(QNetworkReply* reply)
{
    release(reply);
}

void UploadBase::startUpload(void* data)
{
    // The base version posts nothing and emits neither uploadProgress nor uploadFinish.
    Q_UNUSED(data);
}
