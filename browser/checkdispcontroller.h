#pragma once

#include "catalogue/checkfunc.h"
#include "device/measurementcontext.h"
#include "model/userinfo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

class CheckItemBase;
struct DevDateTime;
class MyListWidget;
class ReportViewerBase;
class QKeyEvent;
class QListWidgetItem;
class QWidget;

// Fills the measurement list of the main window: the device card of a device
// node, or one card per measurement of a type node (newest first). Owns the
// records the cards show, and deletes measurements after asking.
//
// It reads what the cards need once per list (the records, the device's
// model, the settings the values are shown in, the patients) and hands it
// to them; the cards read nothing themselves.
class CheckDispController : public QObject
{
    Q_OBJECT

public:
    struct CheckEntry {
        QString userid;
        void* record = nullptr;
    };

    explicit CheckDispController(QObject* parent = nullptr);
    ~CheckDispController() override;

    void setListWidget(MyListWidget* list);
    MyListWidget* listWidget() const { return m_list; }

    void showDevice(const QString& sn, bool online);
    void setFilter(const QString& sn, int type, const QString& userid);
    void refresh();
    bool hasRecords() const { return !m_entries.isEmpty(); }
    bool isReportOpen() const { return m_reportOpen; }

    int type() const { return m_type; }
    QString sn() const { return m_sn; }
    const QVector<CheckEntry>& entries() const { return m_entries; }

    // The card of a row; null for the device card and "No Data". A row in
    // view has its card in the list. For a row out of view a card is built
    // on loan: hidden, outside the list, and deleted once control returns to
    // the event loop (or at releaseLoanedCards()), so it stays valid while
    // the caller uses it, also across a modal dialog.
    CheckItemBase* cardAt(int row);
    CheckItemBase* cardOf(QListWidgetItem* item);
    // Deletes the cards lent out so far: for a caller that visits many rows
    // out of view one after the other and keeps none of their cards.
    void releaseLoanedCards();
    // The cards in the list now: the rows in view and one beyond each edge.
    QList<CheckItemBase*> builtCards() const;

    // The question asked before one measurement is deleted.
    static QString deleteQuestion(int type, const void* record);

signals:
    void deleteCheckItem(QString sn, CHECKFUNC checkFunc, QString userID);
    // A report viewer was created for a card, before it is shown: where the
    // upload hooks into its Share button.
    void reportViewerOpened(ReportViewerBase* viewer);

public slots:
    // Builds the cards of the rows in view (and one beyond each edge) and
    // releases every other card: a list keeps a screenful of card widgets
    // whatever its length, and a row that comes back into view gets its card
    // built again from its record.
    void buildVisibleCards();
    void onDeleteCheckItem(CheckItemBase* item);
    void onKeyDown(QKeyEvent* event);
    void onReviewCheckItem(CheckItemBase* item);
    void onItemDoubleClick(QListWidgetItem* item);
    void onUpdateUser();
    void onReportViewerClose(int result);
    // The units changed: the cards that show them redraw.
    void onConfigChanged();

private:
    // Height filled with cards while the list cannot tell what is in view.
    static constexpr int kFirstScreenPixels = 1400;

    CheckItemBase* ensureCard(QListWidgetItem* item);
    // A card of the row's record, filled and connected; null for a row
    // without a record.
    QWidget* buildCard(QListWidgetItem* item);
    void releaseCard(QListWidgetItem* item);
    void dropLoan(QListWidgetItem* item);
    void clearList();
    void freeEntries();
    void showNoData();
    // The entry of a measurement row (the same index), -1 for any other row.
    int entryOfRow(QListWidgetItem* item) const;
    QListWidgetItem* rowOfTime(const DevDateTime& time) const;
    // Deletes the measurement of a row: database rows, wave files, the row
    // and its record.
    bool deleteRow(QListWidgetItem* item);
    // "No Data" for an emptied list, or the cards that moved into view.
    void afterRowsRemoved();
    QWidget* createCard(int type) const;
    // The patients of the list's records: their report patients by flow id
    // and the device users they were taken by.
    void readPatients();
    // The patient a card shows: the one edited for the measurement if any,
    // else the device user it was recorded for, else none.
    UserInfo patientOf(const void* record, const QString& userid) const;

    MyListWidget* m_list = nullptr;
    // The rows whose card is in the list.
    QSet<QListWidgetItem*> m_live;
    // Cards of rows out of view handed out by cardOf(), by row.
    QHash<QListWidgetItem*, QPointer<QWidget>> m_loaned;
    // The row whose delete question is open: its card sent the question and
    // stays until the answer, wherever the list scrolls meanwhile.
    QListWidgetItem* m_asking = nullptr;
    int m_type = -1;
    QString m_sn;
    QVector<CheckEntry> m_entries;
    MeasurementContext m_context;
    QHash<QString, UserInfo> m_reportUsers;
    QHash<QString, UserInfo> m_users;
    bool m_reportOpen = false;
};
