#pragma once

#include <QToolButton>

// The toolkit's tool button: flat until the mouse is over it, a rounded fill
// when pressed or checked.
class LToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit LToolButton(QWidget* parent = nullptr);
};
