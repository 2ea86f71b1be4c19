/*
 * Push button that sets LStyle's button-role property to "recommend"; the text constructor runs
 * the plain one first.
 */
#include "lsuggestbutton.h"

#include "lstyle.h"

#include <QVariant>

LSuggestButton::LSuggestButton(QWidget* parent) : QPushButton(parent)
{
    setProperty(LStyle::buttonRoleProperty(), QStringLiteral("recommend"));
}

LSuggestButton::LSuggestButton(const QString& text, QWidget* parent) : LSuggestButton(parent)
{
    setText(text);
}
