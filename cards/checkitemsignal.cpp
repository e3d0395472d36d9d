#include "cards/checkitemsignal.h"

CheckItemSignal::CheckItemSignal(QObject* parent)
    : QObject(parent)
{
    // Queued connections and signal spies carry the card pointer.
    qRegisterMetaType<CheckItemBase*>("CheckItemBase*");
}
