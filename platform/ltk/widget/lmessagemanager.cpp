#include "lmessagemanager.h"

#include "lfloatingmessage.h"

#include <QEvent>
#include <QWidget>

namespace {
const int kStackSpacing = 8;
} // namespace

LMessageManager::LMessageManager() = default;

LMessageManager* LMessageManager::instance()
{
    // Lives for the whole process; it forgets each window as it is destroyed.
    static LMessageManager* manager = new LMessageManager;
    return manager;
}

void LMessageManager::watch(QWidget* window)
{
    WindowState& state = m_windows[window];
    if (state.watched) {
        return;
    }
    state.watched = true;
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window]() { m_windows.remove(window); });
}

void LMessageManager::sendMessage(QWidget* window, LFloatingMessage* message)
{
    if (!window || !message) {
        return;
    }
    watch(window);
    if (message->parentWidget() != window) {
        message->setParent(window);
    }
    WindowState& state = m_windows[window];
    state.messages.removeAll(QPointer<LFloatingMessage>(message));
    state.messages.append(message);
    message->installEventFilter(this);
    message->adjustSize();
    message->show();
    message->raise();
    layoutMessages(window);
}

void LMessageManager::sendMessage(QWidget* window, const QIcon& icon, const QString& text)
{
    if (!window) {
        return;
    }
    auto* message = new LFloatingMessage(LFloatingMessage::TransientType, window);
    message->setIcon(icon);
    message->setMessage(text);
    connect(message, &LFloatingMessage::messageClosed, message, &QObject::deleteLater);
    sendMessage(window, message);
}

void LMessageManager::setContentMargins(QWidget* window, const QMargins& margins)
{
    if (!window) {
        return;
    }
    watch(window);
    m_windows[window].margins = margins;
    layoutMessages(window);
}

QMargins LMessageManager::contentMargins(const QWidget* window) const
{
    const auto it = m_windows.constFind(window);
    return it == m_windows.constEnd() ? WindowState().margins : it->margins;
}

LFloatingMessage* LMessageManager::lastMessage(const QWidget* window) const
{
    const auto it = m_windows.constFind(window);
    if (it == m_windows.constEnd()) {
        return nullptr;
    }
    for (auto m = it->messages.crbegin(); m != it->messages.crend(); ++m) {
        if (*m) {
            return m->data();
        }
    }
    return nullptr;
}

void LMessageManager::layoutMessages(QWidget* window)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        return;
    }
    // Forget messages that are gone; hidden ones keep their place in the
    // history but take no room.
    QList<QPointer<LFloatingMessage>>& messages = it->messages;
    for (int i = messages.size() - 1; i >= 0; --i) {
        if (!messages.at(i)) {
            messages.removeAt(i);
        }
    }
    const QRect area = window->rect().marginsRemoved(it->margins);
    int bottom = area.bottom() + 1;
    for (auto m = messages.crbegin(); m != messages.crend(); ++m) {
        LFloatingMessage* message = m->data();
        if (message->isHidden()) {
            continue;
        }
        const QSize size = message->sizeHint().boundedTo(area.size()).expandedTo(message->minimumSizeHint());
        const int width = qMin(size.width(), area.width());
        message->setGeometry(area.left() + (area.width() - width) / 2, bottom - size.height(), width,
                             size.height());
        bottom -= size.height() + kStackSpacing;
    }
}

bool LMessageManager::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        if (m_windows.contains(widget) && (type == QEvent::Resize || type == QEvent::Show)) {
            layoutMessages(widget);
        } else if (auto* message = qobject_cast<LFloatingMessage*>(widget)) {
            if ((type == QEvent::Hide || type == QEvent::LayoutRequest) && message->parentWidget()) {
                layoutMessages(message->parentWidget());
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
