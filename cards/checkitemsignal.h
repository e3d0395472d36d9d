#pragma once

#include "cards/checkitembase.h"

#include <QMetaType>
#include <QObject>

// The signals of a card. Cards derive from QWidget and CheckItemBase, and
// CheckItemBase is not a QObject, so a card's signals travel through this
// carrier; the list controller connects to it.
class CheckItemSignal : public QObject
{
    Q_OBJECT

public:
    explicit CheckItemSignal(QObject* parent = nullptr);

signals:
    void deleteRecord(CheckItemBase* item);
    void review(CheckItemBase* item);
};

Q_DECLARE_METATYPE(CheckItemBase*)
