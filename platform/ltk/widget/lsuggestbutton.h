#pragma once

#include <QPushButton>

// A push button in the accent colour, for the action a window recommends.
class LSuggestButton : public QPushButton
{
    Q_OBJECT
public:
    explicit LSuggestButton(QWidget* parent = nullptr);
    explicit LSuggestButton(const QString& text, QWidget* parent = nullptr);
};
