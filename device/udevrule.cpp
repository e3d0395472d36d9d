/*
 * Builds the rule's lines from the embedded rule text, looks for its file in udev's rule folders
 * or in folders chosen through setFolders, and assembles a shell line that writes the rule with
 * sudo tee and makes udev apply it.
 */
#include "device/udevrule.h"

#include "device/udevruletext.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

// A word the shell takes literally: inside single quotes, where only a
// single quote itself needs care.
QString shellQuoted(const QString& text)
{
    QString quoted = text;
    // Each quote becomes close-quote, escaped quote, reopen: it's turns into 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

struct Folders {
    QMutex mutex;
    QStringList chosen;
};
// Created on first use; the mutex guards the chosen list against calls from several threads.
Q_GLOBAL_STATIC(Folders, g_folders)

} // namespace

QString UdevRule::fileName()
{
    return QStringLiteral("70-halvien-orb.rules");
}

QStringList UdevRule::ruleLines()
{
    QStringList lines;
    const QStringList all = QString::fromUtf8(kUdevRulesText).split(QLatin1Char('\n'));
    for (const QString& line : all) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            lines.append(trimmed);
    }
    return lines;
}

QStringList UdevRule::folders()
{
    {
        QMutexLocker lock(&g_folders->mutex);
        // A chosen list wins; setting an empty one brings the defaults back.
        if (!g_folders->chosen.isEmpty())
            return g_folders->chosen;
    }
    // systemd-udevd's search path; /lib is /usr/lib on merged systems and
    // a folder of its own on older ones.
    return {
        QStringLiteral("/etc/udev/rules.d"),
        QStringLiteral("/run/udev/rules.d"),
        QStringLiteral("/usr/local/lib/udev/rules.d"),
        QStringLiteral("/usr/lib/udev/rules.d"),
        QStringLiteral("/lib/udev/rules.d"),
    };
}

void UdevRule::setFolders(const QStringList& folders)
{
    QMutexLocker lock(&g_folders->mutex);
    g_folders->chosen = folders;
}

bool UdevRule::isInstalled()
{
    const QStringList all = folders();
    for (const QString& folder : all) {
        // QFileInfo follows links, so a link to a file counts as installed.
        if (QFileInfo(QDir(folder).filePath(fileName())).isFile())
            return true;
    }
    return false;
}

QString UdevRule::installCommand()
{
    // printf repeats '%s\n' for every argument, so each quoted rule line comes out on a line of
    // its own.
    QStringList words {QStringLiteral("printf"), shellQuoted(QStringLiteral("%s\\n"))};
    for (const QString& line : ruleLines())
        words.append(shellQuoted(line));
    // tee writes the file under sudo, where a shell redirection would not have root's rights; the
    // trigger replays change events on hidraw so monitors already plugged in get the rule.
    return words.join(QLatin1Char(' ')) + QStringLiteral(" | sudo tee /etc/udev/rules.d/") + fileName()
        + QStringLiteral(" && sudo udevadm control --reload-rules"
                         " && sudo udevadm trigger --subsystem-match=hidraw --action=change");
}
