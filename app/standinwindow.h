#pragma once

#include <QMainWindow>

// The window shown until the browser window exists.
class StandInWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit StandInWindow(QWidget* parent = nullptr);
};
