/*
 * Holds the state every measurement card shares and fills the card from it: setRecord stores the
 * serial number and the record, then calls the virtual update, which each card overrides to fill
 * its labels. The signal carrier is created with the card and deleted with it. The context comes
 * from setContext when the list handed one, otherwise from the serial number at each call. The
 * wave file path joins the type's folder under that context's data directory with the record's
 * date-time formatted without separators.
 */
#include "cards/checkitembase.h"

#include "cards/checkitemsignal.h"
#include "catalogue/checkhelper.h"
#include "catalogue/resourceicon.h"
#include "device/devicefiles.h"
#include "model/records.h"

#include <QDebug>
#include <QLabel>

CheckItemBase::CheckItemBase()
    : m_signal(new CheckItemSignal)
{
}

CheckItemBase::~CheckItemBase()
{
    // The carrier is created without a parent, so the card deletes it itself.
    delete m_signal;
}

int CheckItemBase::type() const
{
    return -1;
}

bool CheckItemBase::canReview() const
{
    return false;
}

void CheckItemBase::updateUser()
{
    update();
}

void CheckItemBase::update()
{
}

void CheckItemBase::setUser(const UserInfo& user)
{
    m_user = user;
}

void CheckItemBase::setRecord(const QString& sn, void* record)
{
    m_sn = sn;
    m_record = record;
    update();
}

void CheckItemBase::showTimeLine(QLabel* iconLabel, QLabel* timeLabel, const DevDateTime* dt)
{
    if (iconLabel)
        iconLabel->setPixmap(ResourceIcon::pixmapFor(iconLabel, QStringLiteral(":/time")));
    if (timeLabel)
        timeLabel->setText(CheckHelper::formatCheckTime(dt, QStringLiteral("/")));
}

QPixmap CheckItemBase::iconPixmap(const QWidget* label, const QString& path, QSize size)
{
    if (path.isEmpty())
        return QPixmap();
    return ResourceIcon::pixmapFor(label, path, size);
}

QPixmap CheckItemBase::facePixmap(const QWidget* label, quint8 face)
{
    return iconPixmap(label, CheckHelper::faceIcon(face));
}

MeasurementContext CheckItemBase::context(bool withModel) const
{
    // Without a context from the list, every call reads a new one; once one was handed, withModel
    // has no effect.
    return m_context ? *m_context : MeasurementContext::read(m_sn, withModel);
}

QString CheckItemBase::waveFilePath() const
{
    return waveFilePath(context());
}

QString CheckItemBase::waveFilePath(const MeasurementContext& context) const
{
    if (!m_record)
        return QString();
    // Every record starts with its date-time, which names its files.
    const QString key = CheckHelper::formatCheckTime(static_cast<const DevDateTime*>(m_record), QString());
    if (key.isEmpty()) {
        qDebug() << "record of" << m_sn << "has an impossible date-time; no wave file";
        return QString();
    }
    const QString folder = DeviceFiles::waveFolder(context.dataDir, m_sn, CHECKFUNC(type()));
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + key;
}
