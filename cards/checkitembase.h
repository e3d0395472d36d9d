#pragma once

#include "device/measurementcontext.h"
#include "model/userinfo.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

class CheckItemSignal;
class QLabel;
class QWidget;
class QListWidgetItem;
struct DevDateTime;

// What every card of the measurement list shares: the record it shows (owned
// by the list controller), the list row that holds it, the device serial
// number, the patient information, what the record is shown with (data
// directory, units, model) and the carrier of its signals. A card reads
// nothing of the database or the configuration itself: the list hands it
// all of that.
class CheckItemBase
{
public:
    CheckItemBase();
    virtual ~CheckItemBase();

    // The card's measurement type (a CHECKFUNC value); -1 for none.
    virtual int type() const;
    // Whether a report can be opened from the card.
    virtual bool canReview() const;
    // Called after the patient information changed.
    virtual void updateUser();
    // Fills the card's labels from the record, the serial number and the user.
    virtual void update();

    void* record() const { return m_record; }
    QListWidgetItem* listItem() const { return m_listItem; }
    UserInfo* user() { return &m_user; }
    const UserInfo* user() const { return &m_user; }
    CheckItemSignal* signalCarrier() const { return m_signal; }
    const QString& sn() const { return m_sn; }

    void setListItem(QListWidgetItem* item) { m_listItem = item; }
    void setUser(const UserInfo& user);
    // What the record is shown with; the list reads it once for all its
    // cards. A card that was handed none reads it when it fills, the
    // device's model only when it asks for it (that takes the database).
    void setContext(const MeasurementContext& context) { m_context = context; }
    MeasurementContext context(bool withModel = false) const;
    // Stores both, then fills the card.
    void setRecord(const QString& sn, void* record);

    CheckItemBase(const CheckItemBase&) = delete;
    CheckItemBase& operator=(const CheckItemBase&) = delete;

protected:
    // The time line every card starts with: the clock icon and the record's
    // time as year/month/day hours:minutes:seconds.
    static void showTimeLine(QLabel* iconLabel, QLabel* timeLabel, const DevDateTime* dt);

    // An icon of the resources drawn for the label's screen; none for an
    // empty path (an unknown face code).
    static QPixmap iconPixmap(const QWidget* label, const QString& path, QSize size = QSize(24, 24));
    // The happy or sad face of a result code, or none.
    static QPixmap facePixmap(const QWidget* label, quint8 face);

    // The record's wave (or trend) file in the type's folder under the data
    // directory. Empty when the record cannot name a file: an impossible
    // date-time, a serial number that is not a plain folder name, or a type
    // without wave files.
    QString waveFilePath() const;
    QString waveFilePath(const MeasurementContext& context) const;

private:
    CheckItemSignal* m_signal;
    void* m_record = nullptr;
    QListWidgetItem* m_listItem = nullptr;
    QString m_sn;
    UserInfo m_user;
    std::optional<MeasurementContext> m_context;
};
