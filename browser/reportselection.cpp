/*
 * Builds a ReportSelection from the rows selected in the controller's list. Each selected row's
 * card is checked against the tree node's type, turned into report data through ReportLookup, and
 * stored as a ReportSnapshot. Cards are borrowed with cardAt and handed back with
 * releaseLoanedCards before each row and once at the end. pdfFileName then builds a file name from
 * the sn, the type, and either the single report's time or the current time.
 */
#include "browser/reportselection.h"

#include "browser/checkdispcontroller.h"
#include "browser/devicetreebuilder.h"
#include "cards/checkitembase.h"
#include "cards/mylistwidget.h"
#include "cards/reviewinterface.h"
#include "cards/slmwidget.h"
#include "catalogue/checkfunc.h"
#include "catalogue/checkhelper.h"
#include "report/reportlookup.h"

#include <QItemSelectionModel>
#include <QLocale>

#include <algorithm>

ReportSelection ReportSelection::collect(CheckDispController* controller, const QModelIndex& treeNode,
                                         const QString& sn)
{
    ReportSelection selection;
    MyListWidget* list = controller ? controller->listWidget() : nullptr;
    // With no list, no records or no current node, an empty selection is returned and the callers
    // do nothing.
    if (!list || !controller->hasRecords() || !treeNode.isValid())
        return selection;
    if (treeNode.data(ROLE_KIND).toInt() == NODE_DEVICE)
        return selection;
    const int type = treeNode.data(ROLE_FUNC).toInt();
    const bool ecgFamily = type == FUNC_ECG || type == FUNC_DAILY || type == FUNC_SPOT || type == FUNC_PELINDRA;
    if (!ecgFamily && type != FUNC_SLM)
        return selection;

    QVector<int> rows;
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected)
        rows << index.row();
    // The selected indexes are sorted and duplicates removed, so each row is reported once, in
    // ascending row order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    selection.m_type = type;
    for (int row : qAsConst(rows)) {
        // Each report holds its own copy. The card of a row out of view would
        // otherwise keep its wave until the event loop runs: a thousand
        // selected rows, a thousand waves at once.
        controller->releaseLoanedCards();
        CheckItemBase* card = controller->cardAt(row);
        // Cards of another type in the same selection are skipped.
        if (!card || card->type() != type)
            continue;
        if (ecgFamily) {
            auto* review = dynamic_cast<ReviewInterface*>(card);
            // Cards that cannot be reviewed are skipped.
            if (!review || !card->canReview())
                continue;
            const ReportData data = ReportLookup::ecgReport(type, card->record(), review->result(), review->samples(),
                                                            review->sampleCount(), sn, card->user());
            selection.m_reports << ReportSnapshot::ofEcg(data);
        } else {
            // A night whose trend file is missing still has its values.
            auto* sleep = dynamic_cast<SlmWidget*>(card);
            if (!sleep)
                continue;
            const SlmReportData data =
                ReportLookup::sleepReport(static_cast<const SlmRecord*>(card->record()), sleep->trend(),
                                          sleep->trendCount(), card->user(), sn);
            selection.m_reports << ReportSnapshot::ofSleep(data);
        }
        // A snapshot that is not valid is dropped, so only usable reports reach the caller.
        if (!selection.m_reports.last().isValid())
            selection.m_reports.removeLast();
    }
    controller->releaseLoanedCards();
    return selection;
}

QString ReportSelection::pdfFileName(const QString& sn, const QDateTime& now) const
{
    QString stem;
    if (m_reports.size() == 1)
        stem = CheckHelper::formatCheckTime(m_reports.first().recordTime(), QString());
    // The English locale keeps the digits of the time stem ASCII whatever the system locale is.
    if (stem.isEmpty())
        stem = QLocale(QLocale::English).toString(now, QStringLiteral("yyyyMMddhhmmss"));
    // For example, sn "A1" with report name "R" and two reports gives "A1_R_" plus now as 14
    // digits, then ".pdf".
    return QStringLiteral("%1_%2_").arg(sn, CheckHelper::reportName(CHECKFUNC(m_type))) + stem
           + QStringLiteral(".pdf");
}
