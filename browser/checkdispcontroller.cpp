#include "browser/checkdispcontroller.h"

#include "app/base/appconfig.h"
#include "cards/checkitembase.h"
#include "cards/checkitemsignal.h"
#include "cards/dailywidget.h"
#include "cards/ecgwidget.h"
#include "cards/ionconfigchanged.h"
#include "cards/mylistwidget.h"
#include "cards/mymessagebox.h"
#include "cards/nibpwidget.h"
#include "cards/nodatawidget.h"
#include "cards/oxiwidget.h"
#include "cards/pedowidget.h"
#include "cards/pelindrawidget.h"
#include "cards/reviewinterface.h"
#include "cards/slmwidget.h"
#include "cards/spotwidget.h"
#include "cards/stylesheet.h"
#include "cards/tempwidget.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/measurementremover.h"
#include "device/ui/devicewidget.h"
#include "report/ui/reportviewer.h"
#include "report/ui/slmreportviewer.h"

#include <QDebug>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QScrollBar>

#include <algorithm>

namespace {

// Every record starts with its date-time.
const DevDateTime* recordTime(const void* record)
{
    return static_cast<const DevDateTime*>(record);
}

} // namespace

CheckDispController::CheckDispController(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<CHECKFUNC>("CHECKFUNC");
}

CheckDispController::~CheckDispController()
{
    // The cards point at the records: they go first.
    if (m_list)
        clearList();
    releaseLoanedCards();
    freeEntries();
}

void CheckDispController::setListWidget(MyListWidget* list)
{
    m_list = list;
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CheckDispController::onItemDoubleClick);
    connect(m_list, &MyListWidget::keyDown, this, &CheckDispController::onKeyDown);
    // Cards are built as rows come into view.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &CheckDispController::buildVisibleCards);
    connect(m_list, &MyListWidget::onResize, this, &CheckDispController::buildVisibleCards, Qt::QueuedConnection);
    StyleSheet::apply(m_list, QStringLiteral(":/res/qss/listwidget-mainwindow.qss"));
}

CheckItemBase* CheckDispController::cardOf(QListWidgetItem* item)
{
    if (!m_list || !item)
        return nullptr;
    if (QWidget* inList = m_list->itemWidget(item))
        return dynamic_cast<CheckItemBase*>(inList);
    if (QWidget* loaned = m_loaned.value(item))
        return dynamic_cast<CheckItemBase*>(loaned);
    QWidget* widget = buildCard(item);
    if (!widget)
        return nullptr;
    // Never shown: it only lends the caller its record, patient and wave.
    widget->deleteLater();
    if (m_loaned.size() >= 64) {
        for (auto it = m_loaned.begin(); it != m_loaned.end();) {
            if (it.value().isNull())
                it = m_loaned.erase(it);
            else
                ++it;
        }
    }
    m_loaned.insert(item, widget);
    return dynamic_cast<CheckItemBase*>(widget);
}

CheckItemBase* CheckDispController::cardAt(int row)
{
    return m_list ? cardOf(m_list->item(row)) : nullptr;
}

void CheckDispController::releaseLoanedCards()
{
    const QList<QPointer<QWidget>> loaned = m_loaned.values();
    m_loaned.clear();
    for (const QPointer<QWidget>& card : loaned)
        delete card.data();
}

QList<CheckItemBase*> CheckDispController::builtCards() const
{
    QList<CheckItemBase*> cards;
    if (!m_list)
        return cards;
    for (QListWidgetItem* item : m_live) {
        if (auto* card = dynamic_cast<CheckItemBase*>(m_list->itemWidget(item)))
            cards << card;
    }
    // In the order of the rows.
    std::sort(cards.begin(), cards.end(), [this](CheckItemBase* a, CheckItemBase* b) {
        return m_list->row(a->listItem()) < m_list->row(b->listItem());
    });
    return cards;
}

void CheckDispController::releaseCard(QListWidgetItem* item)
{
    if (QWidget* w = m_list->itemWidget(item)) {
        m_list->removeItemWidget(item); // deleted later, it may be the sender
        w->hide();
    }
    m_live.remove(item);
}

void CheckDispController::dropLoan(QListWidgetItem* item)
{
    // Already deleted later; it must only never be handed out again.
    m_loaned.remove(item);
}

void CheckDispController::clearList()
{
    const QList<QListWidgetItem*> live = m_live.values();
    for (QListWidgetItem* item : live)
        releaseCard(item);
    m_loaned.clear();
    m_asking = nullptr;
    // All rows in one go: taken one by one, each row cost the view a round
    // of signals, which made closing a long list slow.
    m_list->clear();
}

void CheckDispController::freeEntries()
{
    for (CheckEntry& entry : m_entries)
        DbOperator::freeRecord(m_type, entry.record);
    m_entries.clear();
}

void CheckDispController::showDevice(const QString& sn, bool online)
{
    if (!m_list)
        return;
    clearList();
    // Records of an earlier list would leave the keys and printing acting on
    // rows that are no longer shown.
    freeEntries();
    DeviceInfo info = DbOperator::instance()->device(sn);
    m_list->setUniformItemSizes(false);
    auto* item = new QListWidgetItem(m_list);
    m_list->fitItemsToWidth(true);
    auto* card = new DeviceWidget(info);
    card->setOnline(online);
    m_list->setItemWidget(item, card);
    m_live.insert(item);
    m_list->setShowCheck(false);
}

void CheckDispController::setFilter(const QString& sn, int type, const QString& userid)
{
    // The cards point at the records: they go first.
    if (m_list)
        clearList();
    freeEntries();
    m_sn = sn;
    m_type = type;
    const DbOperator::CheckList checks = DbOperator::instance()->queryChecks(sn, type, userid);
    m_entries.reserve(checks.size());
    for (const auto& check : checks)
        m_entries.append(CheckEntry{check.first, check.second});
    m_context = MeasurementContext::read(sn);
    readPatients();
}

void CheckDispController::readPatients()
{
    DbOperator* db = DbOperator::instance();
    m_reportUsers = db->reportUsers(m_sn, m_type);
    m_users.clear();
    for (const CheckEntry& entry : qAsConst(m_entries)) {
        if (entry.userid != UserInfo::kNoUserId && !m_users.contains(entry.userid))
            m_users.insert(entry.userid, db->user(entry.userid));
    }
}

void CheckDispController::showNoData()
{
    m_list->setUniformItemSizes(false);
    auto* item = new QListWidgetItem(m_list);
    m_list->fitItemsToWidth(true);
    m_list->setItemWidget(item, new NoDataWidget);
    m_live.insert(item);
    m_list->setShowCheck(false);
}

QWidget* CheckDispController::createCard(int type) const
{
    switch (type) {
    case FUNC_ECG:
        return new EcgWidget;
    case FUNC_OXI:
        return new OxiWidget;
    case FUNC_TEMP:
        return new TempWidget;
    case FUNC_PEDO:
        return new PedoWidget;
    case FUNC_DAILY:
        return new DailyWidget;
    case FUNC_SPOT:
        return new SpotWidget;
    case FUNC_SLM:
        return new SlmWidget;
    case FUNC_PELINDRA:
        return new PelindraWidget;
    case FUNC_NIBP:
        return new NibpWidget;
    default:
        return nullptr;
    }
}

void CheckDispController::refresh()
{
    if (!m_list)
        return;
    clearList();
    if (m_entries.isEmpty()) {
        showNoData();
        return;
    }
    m_list->setShowCheck(true);
    m_list->fitItemsToWidth(false);
    // Every row of a measurement list is as high as the next: the view lays
    // out ten thousand rows from the first one's size instead of asking each.
    m_list->setUniformItemSizes(true);

    // Every row at once, each remembering its record; the cards themselves
    // are built for the rows in view and then as the list scrolls. A card is
    // a tree of some twenty widgets whose wave file is read when it is
    // filled: building a thousand of them up front kept the window busy for
    // seconds.
    // A row carries its size only; its record is the entry of the same
    // index. Ten thousand rows holding their records as well took twice as
    // long to add and half as long again to free.
    const QSize hint(100, CheckHelper::itemHeight(CHECKFUNC(m_type)));
    m_list->setUpdatesEnabled(false);
    for (int i = 0; i < m_entries.size(); ++i) {
        auto* item = new QListWidgetItem;
        item->setSizeHint(hint);
        m_list->addItem(item);
    }
    m_list->setUpdatesEnabled(true);
    buildVisibleCards();
}

void CheckDispController::buildVisibleCards()
{
    if (!m_list || m_entries.isEmpty() || m_list->count() == 0)
        return;
    const int rowHeight = qMax(1, CheckHelper::itemHeight(CHECKFUNC(m_type)));
    // A list that is not laid out yet (hidden, or just filled) gets the cards
    // of a generous first screen.
    int first = 0;
    int last = qMin(m_list->count() - 1, kFirstScreenPixels / rowHeight + 1);
    if (m_list->isVisible() && m_list->viewport()->height() > 0) {
        const QRect view = m_list->viewport()->rect();
        const QModelIndex top = m_list->indexAt(view.topLeft());
        const QModelIndex bottom = m_list->indexAt(QPoint(view.left() + 1, view.bottom()));
        if (top.isValid()) {
            first = top.row();
            last = bottom.isValid() ? bottom.row() : qMin(m_list->count() - 1, first + view.height() / rowHeight + 1);
        }
    }
    // One card beyond each edge, so scrolling by a row never shows a blank.
    first = qMax(0, first - 1);
    last = qMin(m_list->count() - 1, last + 1);
    // Cards left alive stayed children of the list: every scroll moved,
    // painted and laid out all of them, and their memory added up.
    const QList<QListWidgetItem*> live = m_live.values();
    for (QListWidgetItem* item : live) {
        const int row = m_list->row(item);
        if ((row < first || row > last) && item != m_asking)
            releaseCard(item);
    }
    for (int row = first; row <= last; ++row)
        ensureCard(m_list->item(row));
}

CheckItemBase* CheckDispController::ensureCard(QListWidgetItem* item)
{
    if (!m_list || !item)
        return nullptr;
    if (QWidget* existing = m_list->itemWidget(item))
        return dynamic_cast<CheckItemBase*>(existing);
    QWidget* widget = buildCard(item);
    auto* card = dynamic_cast<CheckItemBase*>(widget);
    if (!card)
        return nullptr;
    m_list->setItemWidget(item, widget);
    m_live.insert(item);
    return card;
}

QWidget* CheckDispController::buildCard(QListWidgetItem* item)
{
    const int index = entryOfRow(item);
    if (index < 0)
        return nullptr;
    void* record = m_entries.at(index).record;
    const QString userid = m_entries.at(index).userid;
    QWidget* widget = createCard(m_type);
    auto* card = dynamic_cast<CheckItemBase*>(widget);
    if (!card) {
        delete widget;
        return nullptr;
    }
    card->setListItem(item);

    card->setUser(patientOf(record, userid));
    card->setContext(m_context);
    card->setRecord(m_sn, record);

    connect(card->signalCarrier(), &CheckItemSignal::deleteRecord, this, &CheckDispController::onDeleteCheckItem,
            Qt::DirectConnection);
    connect(card->signalCarrier(), &CheckItemSignal::review, this, &CheckDispController::onReviewCheckItem);
    return widget;
}

UserInfo CheckDispController::patientOf(const void* record, const QString& userid) const
{
    // The report's patient where one was edited, otherwise the device user
    // who took the measurement.
    UserInfo patient;
    const QString key = CheckHelper::formatCheckTime(recordTime(record), QString());
    if (!key.isEmpty()) {
        const auto reportUser = m_reportUsers.constFind(key + m_sn);
        if (reportUser != m_reportUsers.constEnd())
            patient = *reportUser;
        else if (userid != UserInfo::kNoUserId)
            patient = m_users.value(userid);
    }
    return patient;
}

QString CheckDispController::deleteQuestion(int type, const void* record)
{
    return CheckHelper::displayName(CHECKFUNC(type)) + QStringLiteral(" : \"")
        + CheckHelper::formatCheckTime(recordTime(record), QStringLiteral("/")) + QStringLiteral("\" ")
        + tr("item delete?");
}

void CheckDispController::onDeleteCheckItem(CheckItemBase* item)
{
    if (!item || !item->record())
        return;
    const QString key = CheckHelper::formatCheckTime(recordTime(item->record()), QString());
    if (key.isEmpty()) {
        qWarning() << "measurement without a valid time cannot be deleted";
        return;
    }
    // The question runs an event loop in which a finished download or the
    // tree may fill the list anew, freeing this card and its record. The
    // measurement is looked up again by its time once the answer is in.
    const QString sn = m_sn;
    const int type = m_type;
    const DevDateTime time = *recordTime(item->record());
    m_asking = item->listItem();
    const auto answer = MyMessageBox::showMessage(m_list ? m_list->window() : nullptr, tr("Message"),
                                                  deleteQuestion(m_type, item->record()),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    m_asking = nullptr;
    if (answer != QMessageBox::Yes || sn != m_sn || type != m_type)
        return;
    if (QListWidgetItem* row = rowOfTime(time)) {
        deleteRow(row);
        afterRowsRemoved();
    }
}

int CheckDispController::entryOfRow(QListWidgetItem* item) const
{
    // The device card and "No Data" rows stand in a list without entries.
    const int row = item && m_list ? m_list->row(item) : -1;
    return row >= 0 && row < m_entries.size() && m_list->count() == m_entries.size() ? row : -1;
}

QListWidgetItem* CheckDispController::rowOfTime(const DevDateTime& time) const
{
    if (!m_list)
        return nullptr;
    // The fields, not their text: the same measurement either way, and a
    // long list is searched without formatting every row's time.
    const auto same = [&time](const DevDateTime* t) {
        return t->year == time.year && t->month == time.month && t->day == time.day && t->hour == time.hour
            && t->minute == time.minute && t->second == time.second;
    };
    if (m_list->count() != m_entries.size())
        return nullptr;
    for (int row = 0; row < m_entries.size(); ++row) {
        if (same(recordTime(m_entries.at(row).record)))
            return m_list->item(row);
    }
    return nullptr;
}

bool CheckDispController::deleteRow(QListWidgetItem* item)
{
    const int index = entryOfRow(item);
    if (index < 0)
        return false;
    void* record = m_entries.at(index).record;
    const QString key = CheckHelper::formatCheckTime(recordTime(record), QString());
    if (key.isEmpty()) {
        qWarning() << "measurement without a valid time cannot be deleted";
        return false;
    }
    // The row goes from the list whatever happens: a measurement whose rows
    // could not be deleted keeps its files and is listed again next time.
    MeasurementRemover(*DbOperator::instance(), AppConfig::instance()->dataDir()).remove(m_sn, CHECKFUNC(m_type), key);

    // The tree counts measurements by their owner in the database.
    emit deleteCheckItem(m_sn, CHECKFUNC(m_type), m_entries.at(index).userid);

    releaseCard(item);
    dropLoan(item);
    // Row and entry go together: the rows below keep their records.
    delete m_list->takeItem(index);
    m_entries.remove(index);
    DbOperator::freeRecord(m_type, record);
    return true;
}

void CheckDispController::afterRowsRemoved()
{
    if (m_list->count() == 0)
        showNoData();
    else
        buildVisibleCards(); // rows below moved up into view
}

void CheckDispController::onKeyDown(QKeyEvent* event)
{
    if (!m_list || !event || m_entries.isEmpty() || m_list->selectedItems().isEmpty())
        return;
    switch (event->key()) {
    case Qt::Key_Delete: {
        const auto answer = MyMessageBox::showMessage(m_list->window(), tr("Message"),
                                                      tr("Are you sure delete all selected items?"),
                                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return;
        // Rows, not cards: a card never shown is not built just to go.
        QList<QListWidgetItem*> selected = m_list->selectedItems();
        std::sort(selected.begin(), selected.end(),
                  [this](QListWidgetItem* a, QListWidgetItem* b) { return m_list->row(a) < m_list->row(b); });
        for (QListWidgetItem* item : qAsConst(selected)) {
            if (!deleteRow(item))
                item->setSelected(false);
        }
        afterRowsRemoved();
        break;
    }
    case Qt::Key_Enter:
    case Qt::Key_Return: {
        int firstRow = INT_MAX;
        const auto selected = m_list->selectedItems();
        for (QListWidgetItem* it : selected)
            firstRow = qMin(firstRow, m_list->row(it));
        CheckItemBase* card = cardAt(firstRow);
        if (card && card->canReview())
            onReviewCheckItem(card);
        break;
    }
    default:
        break;
    }
}

void CheckDispController::onItemDoubleClick(QListWidgetItem* item)
{
    CheckItemBase* card = cardOf(item);
    if (card && card->canReview())
        onReviewCheckItem(card);
}

void CheckDispController::onReviewCheckItem(CheckItemBase* item)
{
    // The viewer is modal, so a second one cannot be asked for; a card
    // without its wave or trend has nothing to show.
    if (!item || m_reportOpen || !item->canReview())
        return;
    QWidget* mainWindow = m_list ? m_list->window() : nullptr;
    ReportViewerBase* viewer = nullptr;
    if (item->type() == FUNC_SLM) {
        auto* night = dynamic_cast<SlmWidget*>(item);
        if (!night)
            return;
        auto* slm = new SlmReportViewer(mainWindow);
        slm->setData(static_cast<const SlmRecord*>(night->record()), night->trend(), night->trendCount(),
                     night->user(), night->sn());
        viewer = slm;
    } else {
        auto* review = dynamic_cast<ReviewInterface*>(item);
        if (!review)
            return;
        auto* ecg = new ReportViewer(mainWindow);
        ecg->setData(item->type(), item->record(), review->result(), review->samples(), review->sampleCount(),
                     item->sn(), item->user());
        viewer = ecg;
    }
    connect(viewer, &ReportViewerBase::updateUser, this, &CheckDispController::onUpdateUser);
    connect(viewer, &QDialog::finished, this, &CheckDispController::onReportViewerClose);
    m_reportOpen = true;
    viewer->setModal(true);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    emit reportViewerOpened(viewer);
    viewer->show();
}

void CheckDispController::onUpdateUser()
{
    // The viewer stored the patient of its measurement: every card shows
    // what is stored for its own measurement now. Cards not built yet take
    // the patient when they are.
    readPatients();
    // Cards lent out show the patient as it was; new ones are built.
    m_loaned.clear();
    const QList<CheckItemBase*> cards = builtCards();
    for (CheckItemBase* card : cards) {
        const int index = entryOfRow(card->listItem());
        if (index < 0)
            continue;
        card->setUser(patientOf(card->record(), m_entries.at(index).userid));
        card->updateUser();
    }
}

void CheckDispController::onConfigChanged()
{
    m_context = MeasurementContext::read(m_sn);
    m_loaned.clear();
    const QList<CheckItemBase*> cards = builtCards();
    for (CheckItemBase* card : cards) {
        card->setContext(m_context);
        if (auto* unitsShown = dynamic_cast<IOnConfigChanged*>(card))
            unitsShown->onConfigChanged();
    }
}

void CheckDispController::onReportViewerClose(int)
{
    m_reportOpen = false;
}
