#pragma once

#include "report/reportsnapshot.h"

#include <QDateTime>
#include <QModelIndex>
#include <QString>
#include <QVector>

class CheckDispController;

// The reports of the measurements selected in the list, newest first, for
// the main window's Print and Save as PDF: the reviewable ECG-family cards,
// or every selected sleep card. Copied out of the cards, so the document
// does not depend on the list while the print or save dialog is open.
class ReportSelection
{
public:
    // treeNode is the tree's current node; a device node, a type without a
    // report or a selection without a reviewable card give an empty one.
    static ReportSelection collect(CheckDispController* controller, const QModelIndex& treeNode,
                                   const QString& sn);

    bool isEmpty() const { return m_reports.isEmpty(); }
    int type() const { return m_type; }
    const QVector<ReportSnapshot>& reports() const { return m_reports; }

    // "<sn>_<report name>_<stem>.pdf": the stem is the measurement's check
    // time for one report, otherwise now as "yyyyMMddhhmmss".
    QString pdfFileName(const QString& sn, const QDateTime& now) const;

private:
    int m_type = -1;
    QVector<ReportSnapshot> m_reports;
};
