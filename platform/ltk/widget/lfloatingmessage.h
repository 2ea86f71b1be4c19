#pragma once

#include "lfloatingwidget.h"

#include <QIcon>

class LWindowButton;
class QLabel;
class QTimer;

// A short notice floating over a window: an icon and one line of text. A
// transient message hides itself when its duration has passed since it was
// shown; a resident one stays until its close button is clicked. Either way
// it only hides: the message is never deleted by itself, so its owner can
// show it again or delete it.
class LFloatingMessage : public LFloatingWidget
{
    Q_OBJECT
public:
    enum MessageType
    {
        TransientType,
        ResidentType
    };
    Q_ENUM(MessageType)

    explicit LFloatingMessage(MessageType type = TransientType, QWidget* parent = nullptr);

    MessageType messageType() const { return m_type; }
    QString message() const;
    void setMessage(const QString& message);
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon& icon);
    // Milliseconds a transient message stays; 4000 unless set.
    int duration() const { return m_duration; }
    void setDuration(int milliseconds);

    QSize sizeHint() const override;

signals:
    void closeButtonClicked();
    // The message hid itself: its time ran out or its close button was clicked.
    void messageClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applySizeMode();
    void expire();

    MessageType m_type;
    QLabel* m_iconLabel;
    QLabel* m_textLabel;
    LWindowButton* m_closeButton = nullptr;
    QTimer* m_timer;
    QIcon m_icon;
    int m_duration = 4000;
};
