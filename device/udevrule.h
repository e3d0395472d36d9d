#pragma once

#include <QString>
#include <QStringList>

// The udev rule that lets the user logged in at the seat open the monitors
// through hidraw (packaging/linux/70-halvien-orb.rules, installed by the
// package), and the one command that installs it by hand.
class UdevRule
{
public:
    static QString fileName();
    // The rule's lines, without comments and blank lines.
    static QStringList ruleLines();
    // Where udev reads rules from, highest precedence first. Tests put
    // folders of their own in their place; an empty list restores udev's.
    static QStringList folders();
    static void setFolders(const QStringList& folders);
    // Whether the rule's file is in one of the folders. Any thread.
    static bool isInstalled();
    // A single shell line that writes the rule into /etc/udev/rules.d and
    // applies it to the monitors plugged in; it asks for the password
    // through sudo.
    static QString installCommand();
};
