#pragma once

#include <QObject>

// Translation context of the "already running" box.
class AlreadyRunMessage : public QObject
{
    Q_OBJECT
};
