#pragma once

#include "upload/halvienuploadbase.h"

class QTimer;

// Uploads one measurement (the Share button of a report viewer). The
// service says nothing about progress, so the bar advances by 4 % a second
// up to 100 while the one request runs.
//
// Result codes: 0 done, 5 bad user id or password, 6 the service is under
// maintenance, 256 any other error ("Error: " and the reason), 2 cancelled
// (no message).
class SingleUploadHelper : public HalvienUploadBase
{
    Q_OBJECT

public:
    static constexpr int kProgressIntervalMs = 1000;
    static constexpr int kProgressStep = 4;

    explicit SingleUploadHelper(QObject* parent = nullptr);

    int fakeProgress() const { return m_fakeProgress; }

public slots:
    // data: a SingleUploadInput, deleted here.
    void startUpload(void* data) override;
    void replyFinish(QNetworkReply* reply) override;

private:
    void onTick();
    void finish(int code, const QString& text);

    QTimer* m_timer = nullptr;
    int m_fakeProgress = 0;
    int m_progressStep = kProgressStep;
    bool m_finished = false;
};
