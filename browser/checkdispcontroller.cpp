#include "browser/checkdispcontroller.h"

#include "app/appconfig.h"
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
#include "cards/slmwidget.h"
#include "cards/spotwidget.h"
#include "cards/tempwidget.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"
#include "device/devicewidget.h"

#include <QDebug>
#include <QFile>
#include <QKeyEvent>
#include <QListWidgetItem>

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
    freeEntries();
}

void CheckDispController::setListWidget(MyListWidget* list)
{
    m_list = list;
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CheckDispController::onItemDoubleClick);
    connect(m_list, &MyListWidget::keyDown, this, &CheckDispController::onKeyDown);
    QFile sheet(QStringLiteral(":/res/qss/listwidget-mainwindow.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        m_list->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

CheckItemBase* CheckDispController::cardOf(QListWidgetItem* item) const
{
    if (!m_list || !item)
        return nullptr;
    return dynamic_cast<CheckItemBase*>(m_list->itemWidget(item));
}

CheckItemBase* CheckDispController::cardAt(int row) const
{
    return m_list ? cardOf(m_list->item(row)) : nullptr;
}

void CheckDispController::clearList()
{
    for (int row = m_list->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = m_list->item(row);
        if (QWidget* w = m_list->itemWidget(item)) {
            m_list->removeItemWidget(item);
            w->hide();
        }
        delete m_list->takeItem(row);
    }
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
    DeviceInfo info = DbOperator::instance()->device(sn);
    auto* item = new QListWidgetItem(m_list);
    m_list->fitItemsToWidth(true);
    auto* card = new DeviceWidget(info);
    card->setOnline(online);
    m_list->setItemWidget(item, card);
    m_list->setShowCheck(false);
}

void CheckDispController::setFilter(const QString& sn, int type, const QString& userid)
{
    // The cards still point at the old records until the next refresh.
    if (m_list)
        clearList();
    freeEntries();
    m_sn = sn;
    m_type = type;
    const DbOperator::CheckList checks = DbOperator::instance()->queryChecks(sn, type, userid);
    m_entries.reserve(checks.size());
    for (const auto& check : checks)
        m_entries.append(CheckEntry{check.first, check.second});
}

void CheckDispController::showNoData()
{
    auto* item = new QListWidgetItem(m_list);
    m_list->fitItemsToWidth(true);
    m_list->setItemWidget(item, new NoDataWidget);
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

    DbOperator* db = DbOperator::instance();
    const QSize hint(100, CheckHelper::itemHeight(CHECKFUNC(m_type)));
    m_list->setUpdatesEnabled(false);
    // Every row first, then the cards: each card holds a persistent index
    // into the list's model, and inserting a row updates all of them, which
    // made a long list quadratic.
    for (int i = 0; i < m_entries.size(); ++i) {
        auto* item = new QListWidgetItem;
        item->setSizeHint(hint);
        m_list->addItem(item);
    }
    int row = 0;
    for (const CheckEntry& entry : qAsConst(m_entries)) {
        QListWidgetItem* item = m_list->item(row);
        QWidget* widget = createCard(m_type);
        auto* card = dynamic_cast<CheckItemBase*>(widget);
        if (!card) {
            delete widget;
            delete m_list->takeItem(row);
            continue;
        }
        ++row;
        m_list->setItemWidget(item, widget);
        card->setListItem(item);

        UserInfo patient;
        const QString key = CheckHelper::formatCheckTime(recordTime(entry.record), QString());
        if (!key.isEmpty()) {
            const UserInfo reportUser = db->reportUser(key + m_sn);
            if (!reportUser.isDefault)
                patient = reportUser;
            else if (entry.userid != UserInfo::kNoUserId)
                patient = db->user(entry.userid);
        }
        card->setUser(patient);
        card->setRecord(m_sn, entry.record);

        connect(card->signalCarrier(), &CheckItemSignal::deleteRecord, this, &CheckDispController::onDeleteCheckItem,
                Qt::DirectConnection);
        connect(card->signalCarrier(), &CheckItemSignal::review, this, &CheckDispController::onReviewCheckItem);
    }
    m_list->setUpdatesEnabled(true);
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
    const auto answer = MyMessageBox::showMessage(m_list ? m_list->window() : nullptr, tr("Message"),
                                                  deleteQuestion(m_type, item->record()),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    deleteCard(item);
}

bool CheckDispController::deleteCard(CheckItemBase* card)
{
    void* record = card->record();
    int index = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).record == record) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return false;
    const CheckEntry entry = m_entries.at(index);

    const QString key = CheckHelper::formatCheckTime(recordTime(record), QString());
    if (!key.isEmpty()) {
        DbOperator::instance()->deleteCheck(m_sn, m_type, key);

        // Only inside the measurement's own wave folder; types without wave
        // files have none, and a serial number that is not a plain folder
        // name gives none.
        const QString folder = DeviceFiles::waveFolder(AppConfig::instance()->dataDir(), m_sn, CHECKFUNC(m_type));
        if (!folder.isEmpty()) {
            QStringList names = {key, key + QStringLiteral(".wav"), key + QStringLiteral(".o"),
                                 key + QStringLiteral(".jpg")};
            // A sleep night's oximetry and ECG recordings belong to it too.
            if (m_type == FUNC_SLM)
                names << key + QStringLiteral(".oxi") << key + QStringLiteral(".ecg");
            for (const QString& name : qAsConst(names)) {
                const QString path = folder + QLatin1Char('/') + name;
                if (QFile::exists(path) && !QFile::remove(path))
                    qWarning() << "could not delete" << path;
            }
        }
    } else {
        qWarning() << "measurement without a valid time cannot be deleted";
        return false;
    }

    // The tree counts measurements by their owner in the database.
    emit deleteCheckItem(m_sn, CHECKFUNC(m_type), entry.userid);

    QListWidgetItem* item = card->listItem();
    if (item && m_list) {
        if (QWidget* w = m_list->itemWidget(item)) {
            m_list->removeItemWidget(item); // deleted later, it may be the sender
            w->hide();
        }
        delete m_list->takeItem(m_list->row(item));
    }
    m_entries.remove(index);
    DbOperator::freeRecord(m_type, record);

    if (m_list && m_list->count() == 0)
        showNoData();
    return true;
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
        while (!m_list->selectedItems().isEmpty()) {
            QListWidgetItem* first = nullptr;
            int firstRow = INT_MAX;
            const auto selected = m_list->selectedItems();
            for (QListWidgetItem* it : selected) {
                const int row = m_list->row(it);
                if (row < firstRow) {
                    firstRow = row;
                    first = it;
                }
            }
            CheckItemBase* card = cardOf(first);
            if (!card || !deleteCard(card))
                first->setSelected(false);
        }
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
    // The report viewers arrive with the reports; until then a review
    // request opens nothing.
    Q_UNUSED(item);
}

void CheckDispController::onUpdateUser()
{
    if (!m_list)
        return;
    for (int row = 0; row < m_list->count(); ++row) {
        if (CheckItemBase* card = cardAt(row))
            card->updateUser();
    }
}

void CheckDispController::onReportViewerClose(int)
{
    m_reportOpen = false;
}
