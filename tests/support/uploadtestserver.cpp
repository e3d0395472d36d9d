/*
 * Runs a python3 upload server as a child process with port 0 and a temporary spool folder, then
 * reads the port from the first line the server prints. Tests then look at the posts the server
 * stored as request-*.json files in that spool folder. Each call to requests() reads and parses
 * those files again into Request and Part values and sorts them by their index field. clear()
 * deletes those files, and the destructor stops the process. start() must succeed before url()
 * gives a usable address, because m_port stays 0 until then.
 */
#include "uploadtestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Each element is a two-item array of name and value. The result is a list rather than a map, so
// header order and repeated names are kept. A missing item reads as an empty string.
QList<QPair<QByteArray, QByteArray>> headerList(const QJsonArray& array)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const QJsonValue& v : array) {
        const QJsonArray pair = v.toArray();
        headers.append({pair.at(0).toString().toUtf8(), pair.at(1).toString().toUtf8()});
    }
    return headers;
}

// Names are matched without regard to case, as HTTP header names are, and the first match wins. An
// empty result can mean a missing header or an empty value, and hasHeader() tells the two apart.
QByteArray findHeader(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

QStringList stringList(const QJsonArray& array)
{
    QStringList list;
    for (const QJsonValue& v : array)
        list << v.toString();
    return list;
}

} // namespace

QByteArray UploadTestServer::Part::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

bool UploadTestServer::Part::hasHeader(const QByteArray& name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList UploadTestServer::Request::names() const
{
    QStringList list;
    for (const Part& p : parts)
        list << p.name;
    return list;
}

const UploadTestServer::Part* UploadTestServer::Request::part(const QString& name) const
{
    for (const Part& p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// A missing part yields a visible "<no part NAME>" marker instead of an empty string, so a failed
// QCOMPARE shows which part was missing.
QString UploadTestServer::Request::text(const QString& name) const
{
    const Part* p = part(name);
    return p ? QString::fromUtf8(p->data) : QStringLiteral("<no part %1>").arg(name);
}

QByteArray UploadTestServer::Request::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

UploadTestServer::UploadTestServer() = default;

// The process is killed in the body, before the members are destroyed. m_spool is declared after
// m_process, so it is removed first, and killing here means the server is already gone when its
// spool folder is deleted.
UploadTestServer::~UploadTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString UploadTestServer::python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// why must not be null, because every failure path writes the reason through it.
bool UploadTestServer::start(QString* why)
{
    const QString exe = python();
    if (exe.isEmpty()) {
        *why = QStringLiteral("python3 is not installed");
        return false;
    }
    if (!m_spool.isValid()) {
        *why = QStringLiteral("no spool folder");
        return false;
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    // Port 0 lets the system choose a free port, which the server then reports on its standard
    // output.
    m_process.start(exe, {QStringLiteral(HALVIEN_UPLOAD_SERVER_SCRIPT), QStringLiteral("--port"), QStringLiteral("0"),
                          QStringLiteral("--spool"), m_spool.path()});
    if (!m_process.waitForStarted(10000)) {
        *why = QStringLiteral("python3 did not start: ") + m_process.errorString();
        return false;
    }
    QByteArray line;
    // Standard output can arrive in pieces, so it is collected until a newline appears. Each wait
    // allows up to 15 seconds, and the server's standard error becomes the reason on timeout.
    while (!line.contains('\n')) {
        if (!m_process.waitForReadyRead(15000)) {
            *why = QStringLiteral("the upload server did not report its port: ")
                   + QString::fromLocal8Bit(m_process.readAllStandardError());
            return false;
        }
        line += m_process.readAllStandardOutput();
    }
    // Only the first line counts, and anything printed after it in the same read is dropped.
    line = line.left(line.indexOf('\n')).trimmed();
    if (!line.startsWith("PORT ")) {
        *why = QStringLiteral("unexpected first line from the server: ") + QString::fromLatin1(line);
        return false;
    }
    // For example, "PORT 54321" gives mid(5) "54321" and so port 54321. A non-numeric value parses
    // as 0, and start() then returns false.
    m_port = line.mid(5).toInt();
    return m_port > 0;
}

QUrl UploadTestServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

// A file that cannot be opened is skipped, and a file that is not a JSON object gives a Request
// holding default values.
QVector<UploadTestServer::Request> UploadTestServer::requests() const
{
    QVector<Request> list;
    const QStringList files =
        QDir(m_spool.path()).entryList({QStringLiteral("request-*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile f(m_spool.path() + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        Request r;
        r.index = o.value(QStringLiteral("index")).toInt();
        r.path = o.value(QStringLiteral("path")).toString();
        r.headers = headerList(o.value(QStringLiteral("headers")).toArray());
        r.multipart = o.value(QStringLiteral("multipart")).toBool();
        r.defects = stringList(o.value(QStringLiteral("defects")).toArray());
        for (const QJsonValue& v : o.value(QStringLiteral("parts")).toArray()) {
            const QJsonObject po = v.toObject();
            Part p;
            p.headers = headerList(po.value(QStringLiteral("headers")).toArray());
            p.name = po.value(QStringLiteral("name")).toString();
            p.filename = po.value(QStringLiteral("filename")).toString();
            // Part bodies are stored as base64, so binary bytes, CR and LF come through the JSON
            // unchanged.
            p.data = QByteArray::fromBase64(po.value(QStringLiteral("data")).toString().toLatin1());
            p.defects = stringList(po.value(QStringLiteral("defects")).toArray());
            r.parts << p;
        }
        list << r;
    }
    // Arrival order comes from each file's index field, not from the file names.
    std::sort(list.begin(), list.end(), [](const Request& a, const Request& b) { return a.index < b.index; });
    return list;
}

// Counts the files without parsing them, so it is cheaper than requests().size().
int UploadTestServer::requestCount() const
{
    return QDir(m_spool.path()).entryList({QStringLiteral("request-*.json")}, QDir::Files).size();
}

void UploadTestServer::clear()
{
    const QStringList files = QDir(m_spool.path()).entryList({QStringLiteral("request-*.json")}, QDir::Files);
    for (const QString& name : files)
        QFile::remove(m_spool.path() + QLatin1Char('/') + name);
}
