#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVector>

// The loopback upload server of tools/upload-server, run by a test: Python's
// standard library on 127.0.0.1, on a free port, parsing every post with
// Python's own multipart parser (the email package). The URL path picks the
// answer: "/", "/status/401", "/slow/3", "/hang", "/close", "/seq/200,500".
class UploadTestServer
{
public:
    struct Part {
        QList<QPair<QByteArray, QByteArray>> headers;
        QString name;
        QString filename;
        QByteArray data;
        QStringList defects;

        // The raw value of a header, empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };
    struct Request {
        int index = 0;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool multipart = false;
        QStringList defects;
        QVector<Part> parts;

        QStringList names() const;
        // The first part of that name, or nullptr.
        const Part* part(const QString& name) const;
        // A text part's value as UTF-8 text.
        QString text(const QString& name) const;
        QByteArray header(const QByteArray& name) const;
    };

    UploadTestServer();
    ~UploadTestServer();

    // The python3 the server runs with; empty when there is none.
    static QString python();
    // Starts the server; false with the reason when it does not come up.
    bool start(QString* why);
    QUrl url(const QString& path = QStringLiteral("/")) const;
    int port() const { return m_port; }

    // The posts received so far, in arrival order.
    QVector<Request> requests() const;
    int requestCount() const;
    // Forgets the posts received so far.
    void clear();

private:
    QProcess m_process;
    QTemporaryDir m_spool;
    int m_port = 0;
};
