/*
 * Registers the resource collections compiled into the library, maps missing font families to
 * installed ones, and applies the style sheet stored among those resources. The style sheet can
 * only be applied once an application object exists, and its resource must be registered first.
 */
#include "app/appresources.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <QtGlobal>

static void initAll()
{
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(styles);
    Q_INIT_RESOURCE(ddl);
    Q_INIT_RESOURCE(translations);
}

void halvienInitResources()
{
    // A function-local flag, so a second call does nothing.
    static bool done = false;
    if (done)
        return;
    done = true;
    initAll();
}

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
    // Every installed family name is read once and reused for all lookups below.
    const QStringList families = QFontDatabase().families();
    for (const QString& family : wanted) {
        // A wanted family that is installed keeps its own glyphs and gets no substitutes.
        if (families.contains(family))
            continue;
        QStringList subs;
        // Every installed candidate is kept in list order: if Tahoma is missing and only DejaVu
        // Sans and IPAGothic exist, Tahoma maps to [DejaVu Sans, IPAGothic].
        for (const QString& c : candidates) {
            if (families.contains(c))
                subs << c;
        }
        // With no candidate installed, the family is left without substitutes.
        if (!subs.isEmpty())
            QFont::insertSubstitutions(family, subs);
    }
}

bool halvienApplyStyleSheet()
{
    QFile styleSheet(QStringLiteral(":/res/qss/qsstest.qss"));
    // Without an application object, or when the resource cannot be opened, nothing is applied and
    // false is returned.
    if (!qApp || !styleSheet.open(QIODevice::ReadOnly))
        return false;
    qApp->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    return true;
}
