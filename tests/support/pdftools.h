#pragma once

// Reads a PDF back with poppler's command-line tools (poppler-utils), the
// way another program would: how many pages, how big, and what text they
// hold. Tests skip when the tools are not installed.

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVector>

namespace pdftools {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The tool's standard output; empty when it fails.
inline QString run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct Info {
    int pages = -1;
    // In points, one per page.
    QVector<QSizeF> pageSizes;
};

inline Info info(const QString& path)
{
    Info result;
    const QString out = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                          QStringLiteral("-l"), QStringLiteral("9999"), path});
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(out);
    if (m.hasMatch())
        result.pages = m.captured(1).toInt();
    for (auto it = size.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch s = it.next();
        result.pageSizes << QSizeF(s.captured(1).toDouble(), s.captured(2).toDouble());
    }
    return result;
}

// The text of one page (from 1), in reading order with the layout kept and
// compatibility characters folded (NFKC): the CJK fonts share one glyph
// between an ideograph and its Kangxi radical (U+5FC3 and U+2F3C), and the
// PDF maps the glyph back to the radical.
inline QString text(const QString& path, int page)
{
    const QString number = QString::number(page);
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                             QStringLiteral("-layout"), QStringLiteral("-enc"),
                                             QStringLiteral("UTF-8"), path, QStringLiteral("-")})
        .normalized(QString::NormalizationForm_KC);
}

} // namespace pdftools
