/*
 * A QProgressBar that starts with its text hidden.
 */
#include "lprogressbar.h"

LProgressBar::LProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
}
