#pragma once

#include <QMainWindow>

// The toolkit's main window.
class LMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit LMainWindow(QWidget* parent = nullptr);
};
