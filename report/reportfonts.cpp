#include "report/reportfonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <mutex>

namespace {

const char kFamily[] = "Yu Gothic UI Light";

void installSubstitution()
{
    const QString wanted = QString::fromLatin1(kFamily);
    const QStringList installed = QFontDatabase().families();
    if (installed.contains(wanted))
        return;
    // CJK families first: they carry Latin glyphs as well, so one family
    // draws a Japanese label and the digits beside it.
    const QStringList candidates = {
        QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"), QStringLiteral("IPAGothic"),
        QStringLiteral("Droid Sans Fallback"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
    };
    QStringList subs;
    for (const QString& c : candidates) {
        if (installed.contains(c))
            subs << c;
    }
    if (!subs.isEmpty())
        QFont::insertSubstitutions(wanted, subs);
}

} // namespace

namespace ReportFonts {

QString family()
{
    static std::once_flag once;
    std::call_once(once, installSubstitution);
    return QString::fromLatin1(kFamily);
}

QFont font(int pixelSize, int weight)
{
    QFont f(family());
    // Below a scale of about 0.3 pixels per millimetre the sizes round to 0,
    // which QFont refuses.
    f.setPixelSize(std::max(1, pixelSize));
    f.setWeight(weight);
    // Shaping Latin text in the CJK families swaps the digits for
    // alternate glyphs that have no character of their own: a PDF then
    // shows "72/min" but its text reads "/min", so the values of a report
    // cannot be searched or copied. Latin and Japanese need no shaping to
    // be drawn right; only kerning is lost.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

} // namespace ReportFonts
