#pragma once

#include <QProgressBar>

// The toolkit's progress bar: a rounded groove with an accent-coloured fill.
// A bar too thin for its text draws none.
class LProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit LProgressBar(QWidget* parent = nullptr);
};
