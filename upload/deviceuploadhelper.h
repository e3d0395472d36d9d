#pragma once

#include "upload/halvienuploadbase.h"

#include <QQueue>
#include <QThreadPool>
#include <QVector>

// Uploads every ECG, Daily Check, Spot Check, Pelindra and sleep measurement
// of one device (the main window's Share button), one request each.
//
// Forms hold their files open until their reply arrives, so only a few are
// in flight: kFormsInFlight at a time, the next one built when a reply
// arrives. The report images of the next measurements are painted ahead on
// threads of their own, so that this thread keeps feeding the requests in
// flight while pages are painted (painting takes longer than sending). The bar still runs from 0 to 2 x total,
// one step for each form built and one for each reply.
//
// Result codes: 0 all sent, 1 no measurements, 2 cancelled (no message),
// 3 some failed, 4 all failed. A measurement whose form cannot be built
// (a file that is there but cannot be read, a report image that cannot be
// written) counts as failed without a request.
class DeviceUploadHelper : public HalvienUploadBase
{
    Q_OBJECT

public:
    // HTTP/1.1 connections Qt opens to one server.
    static constexpr int kFormsInFlight = 6;
    // Threads that paint report images ahead, and the measurements being
    // painted or waiting to be posted ahead of the posts.
    static constexpr int kPainters = 2;
    static constexpr int kPaintedAhead = 4;

    explicit DeviceUploadHelper(QObject* parent = nullptr);
    ~DeviceUploadHelper() override;

    int total() const { return m_total; }
    int finishedCount() const { return m_finished; }
    int failedCount() const { return m_failed; }
    int postedCount() const { return m_posted; }
    // The most forms that were open at the same time in this run.
    int peakFormsInFlight() const { return m_peakInFlight; }

public slots:
    // data: a DeviceUploadInput, deleted here.
    void startUpload(void* data) override;
    void replyFinish(QNetworkReply* reply) override;

private:
    struct Item {
        int checkFunc = 0;
        QString flowid;
    };

    // Posts what is ready, prepares what comes next, ends the run when all
    // is done.
    void pump();
    bool postReady();
    bool prepareNext();
    void onPainted(int index, const QString& key, const QStringList& files);
    void countFailedBuild(const Item& item, const QString& error);
    void finishIfDone();
    void emitProgress();

    QString m_sn;
    QVector<Item> m_items;
    // Measurements prepared (painted or nothing to paint), in the order
    // they became ready.
    QQueue<int> m_ready;
    int m_next = 0;
    int m_painting = 0;
    int m_total = 0;
    int m_built = 0;
    int m_finished = 0;
    int m_failed = 0;
    int m_posted = 0;
    int m_aborted = 0;
    int m_peakInFlight = 0;
    bool m_done = false;
    // Last: destroyed first, after its painting has ended.
    QThreadPool m_painters;
};
