/*
 * Registers Qt font substitutions so that the families the forms ask for resolve to fonts
 * installed on this machine.
 */
#include "catalogue/fontsubstitutions.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void halvienInstallFontSubstitutions()
{
    const QStringList wanted = {
        QStringLiteral("Tahoma"),
        QStringLiteral("Microsoft YaHei UI"),
    };
    // In order of preference: fonts close to Tahoma's metrics, then the
    // CJK families the Japanese catalogue needs.
    const QStringList candidates = {
        QStringLiteral("DejaVu Sans"),
        QStringLiteral("Noto Sans"),
        QStringLiteral("Liberation Sans"),
        QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("Noto Sans JP"),
        QStringLiteral("IPAGothic"),
        QStringLiteral("Droid Sans Fallback"),
    };
    // The family list is read once. A wanted family that is installed is left untouched, so
    // substitution happens only where it is absent.
    const QStringList families = QFontDatabase().families();
    for (const QString& family : wanted) {
        if (families.contains(family))
            continue;
        QStringList subs;
        // A missing family gets every installed candidate, in the candidates' order. If none is
        // installed, no substitution is registered and Qt falls back on its own choice.
        for (const QString& c : candidates) {
            if (families.contains(c))
                subs << c;
        }
        if (!subs.isEmpty())
            QFont::insertSubstitutions(family, subs);
    }
}
