#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <atomic>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// Posts multipart/form-data requests, one per measurement, and keeps the
// outcome of a run. The run classes say what is posted and what the replies
// mean (startUpload, replyFinish). The object lives in the upload dialog's
// worker thread; only setCancel() is called from another thread.
class UploadBase : public QObject
{
    Q_OBJECT

public:
    // How long (ms) a request may go without a byte moving before it is
    // given up: a server that accepts the connection and never answers
    // would otherwise keep the modal upload dialog open for ever.
    static constexpr int kDefaultTransferTimeoutMs = 60000;

    explicit UploadBase(QObject* parent = nullptr);
    ~UploadBase() override;

    // Any thread. Asks a running upload to stop: nothing more is posted and
    // the requests in flight are aborted.
    void setCancel(bool cancel);
    bool isCancelled() const { return m_cancel.load(); }
    // Final once uploadFinish() was emitted.
    void getResult(int& code, QString& text) const;

    // For the requests posted from now on; 0 turns the limit off.
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }
    int transferTimeout() const { return m_transferTimeoutMs; }

    // One text part: Content-Type "text/plain; charset=utf-8", Content-
    // Disposition form-data;name="<name>", the value's text as UTF-8.
    static void addTextPart(QHttpMultiPart* form, const QString& name, const QVariant& value);

    enum class FilePart { Added, Missing, Failed };
    // One file part streamed from path, with the header
    // form-data;filename=<fileName>;name=<name> (unquoted, no Content-Type).
    // fileName defaults to the last element of path. The open file becomes
    // a child of the form. A missing file adds nothing (Missing); one that
    // is there but cannot be opened adds nothing either and is Failed, with
    // the reason in error.
    static FilePart addFilePart(QHttpMultiPart* form, const QString& name, const QString& path,
                                const QString& fileName = QString(), QString* error = nullptr);

    QNetworkAccessManager* networkAccess() const { return m_network; }
    // Requests posted and not finished yet.
    int repliesInFlight() const { return m_inFlight.size(); }

signals:
    void uploadProgress(int index, int max);
    void uploadFinish();

public slots:
    virtual void replyFinish(QNetworkReply* reply);
    virtual void startUpload(void* data);

protected:
    // How a reply ended.
    enum class Outcome {
        Success,
        // Aborted because the run was cancelled.
        Cancelled,
        Failed,
    };
    // A reply succeeds when the network layer reports no error and, for
    // HTTP, the status is 2xx: a redirect that is not followed uploaded
    // nothing. error and errorText describe a failure (the reply's own error
    // text, or the status line).
    Outcome examine(QNetworkReply* reply, int* error = nullptr, QString* errorText = nullptr);

    // Posts form to url with the transfer time-out and no other header; the
    // form becomes the reply's child.
    QNetworkReply* post(const QUrl& url, QHttpMultiPart* form);
    // Drops a finished reply from the requests in flight and releases it
    // later.
    void release(QNetworkReply* reply);
    void setResult(int code, const QString& text);

    // Runs in this object's thread after setCancel(true). Aborts every
    // request in flight; their replies still arrive at replyFinish.
    virtual void onCancelRequested();

    int m_resultCode = 0;
    QString m_resultText;

private:
    QNetworkAccessManager* m_network = nullptr;
    std::atomic<bool> m_cancel {false};
    int m_transferTimeoutMs = kDefaultTransferTimeoutMs;
    QList<QPointer<QNetworkReply>> m_inFlight;
};
