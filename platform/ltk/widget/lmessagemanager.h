#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>

class LFloatingMessage;
class QWidget;

// Shows floating messages over windows. Messages of one window stack upwards
// from the bottom centre of the window's content area (the window less its
// content margins), the newest at the bottom, and follow the window's size.
class LMessageManager : public QObject
{
    Q_OBJECT
public:
    static LMessageManager* instance();

    // Shows message over window; the message becomes a child of window.
    void sendMessage(QWidget* window, LFloatingMessage* message);
    // A transient message with icon and text; it is deleted once it hides.
    void sendMessage(QWidget* window, const QIcon& icon, const QString& message);

    void setContentMargins(QWidget* window, const QMargins& margins);
    QMargins contentMargins(const QWidget* window) const;

    // The message sent last to window, or null when it no longer exists.
    LFloatingMessage* lastMessage(const QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LMessageManager();
    void watch(QWidget* window);
    void layoutMessages(QWidget* window);

    struct WindowState
    {
        QMargins margins{0, 0, 0, 20};
        QList<QPointer<LFloatingMessage>> messages;
        bool watched = false;
    };
    QHash<const QWidget*, WindowState> m_windows;
};
