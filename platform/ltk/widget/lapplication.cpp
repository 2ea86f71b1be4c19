#include "lapplication.h"

#include "lfontsizemanager.h"
#include "licontheme.h"
#include "linstancechannel.h"
#include "linstancewaiter.h"
#include "lstyle.h"

#include <lguiapplicationhelper.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTranslator>
#include <QWidget>

#include <unistd.h>

LApplication::LApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    LIconTheme::install();
    setStyle(new LStyle);
    applyTheme();
    applyFont();
    // Connected before any window exists, so that windows reacting to the same
    // signals already find the new palette and font in place.
    LGuiApplicationHelper* helper = LGuiApplicationHelper::instance();
    connect(helper, &LGuiApplicationHelper::applicationPaletteChanged, this, &LApplication::applyTheme);
    connect(helper, &LGuiApplicationHelper::sizeModeChanged, this, &LApplication::applyFont);
    // From here to the end of the process the instance is closing; a later
    // start waits for it rather than finding it gone a moment later.
    connect(this, &QCoreApplication::aboutToQuit, this, [this]() {
        if (!m_closing) {
            setInstanceClosing({});
        }
    });
}

void LApplication::applyTheme()
{
    setPalette(LGuiApplicationHelper::instance()->applicationPalette());
}

void LApplication::applyFont()
{
    QFont body = font();
    body.setPixelSize(LFontSizeManager::instance()->fontPixelSize(LFontSizeManager::T6));
    setFont(body);
}

LApplication::~LApplication()
{
    delete m_waiter;
    if (m_holderConnection >= 0) {
        ::close(m_holderConnection);
    }
    // The socket goes before the claim it belongs to, so that it never
    // removes the socket of the next holder; the starts waiting for this
    // instance are let go once the claim is free.
    if (m_channel) {
        m_channel->stopListening();
    }
    delete m_lock;
    delete m_channel;
    for (QTranslator* translator : qAsConst(m_translators)) {
        removeTranslator(translator);
        delete translator;
    }
}

QString LApplication::instanceBasePath(const QString& key)
{
    // The runtime folder is private to the user (mode 0700); without one, the
    // temporary folder is used with the user id in the name so that two users
    // never share a claim.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    const QByteArray digest =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("%1/ltk-instance-%2-%3").arg(dir).arg(getuid()).arg(QString::fromLatin1(digest));
}

bool LApplication::setSingleInstance(const QString& key)
{
    if (m_lock) {
        return true;
    }
    m_instanceBase = instanceBasePath(key);
    if (claimInstance()) {
        return true;
    }
    if (m_holderConnection >= 0) {
        ::close(m_holderConnection);
        m_holderConnection = -1;
    }
    m_holderAnswer = LInstanceChannel::knock(m_instanceBase + QStringLiteral(".sock"), &m_holderConnection);
    qInfo() << "another instance holds" << key << (isInstanceHolderClosing() ? "and is closing:" : "")
            << m_holderAnswer.tasks;
    return false;
}

bool LApplication::claimInstance()
{
    auto* lock = new QLockFile(m_instanceBase + QStringLiteral(".lock"));
    // A lock left by a crashed process is taken over: QLockFile checks the
    // process id it names.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        delete lock;
        return false;
    }
    m_lock = lock;

    m_channel = new LInstanceChannel;
    if (!m_channel->listen(m_instanceBase + QStringLiteral(".sock"))) {
        qWarning() << "single instance: later starts cannot reach this one";
    }
    connect(m_channel, &LInstanceChannel::knocked, this, &LApplication::onKnock);
    return true;
}

void LApplication::waitForSingleInstance()
{
    if (m_waiter || m_lock || !isInstanceHolderClosing()) {
        return;
    }
    m_waiter = new LInstanceWaiter(
        m_instanceBase + QStringLiteral(".sock"), m_holderConnection, [this]() { return claimInstance(); },
        this);
    m_holderConnection = -1;
    connect(m_waiter, &LInstanceWaiter::tasksChanged, this, [this](const QStringList& tasks) {
        m_holderAnswer.tasks = tasks;
        emit instanceHolderTasksChanged(tasks);
    });
    connect(m_waiter, &LInstanceWaiter::claimed, this, &LApplication::singleInstanceClaimed);
    connect(m_waiter, &LInstanceWaiter::refused, this, &LApplication::singleInstanceRefused);
}

void LApplication::setInstanceClosing(const QStringList& tasks)
{
    m_closing = true;
    if (m_channel) {
        m_channel->setAnswer(LInstanceAnswer::closing(tasks));
    }
}

void LApplication::onKnock()
{
    qInfo() << "another start of the program knocked";
    emit newInstanceStarted();
    if (m_autoActivate) {
        activateWindows();
    }
}

void LApplication::activateWindows()
{
    const QList<QWidget*> windows = topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() || window->windowType() != Qt::Window) {
            continue;
        }
        if (window->isMinimized()) {
            window->showNormal();
        }
        window->raise();
        window->activateWindow();
        qInfo() << "activated the window" << window->windowTitle();
    }
}

bool LApplication::loadTranslator(const QList<QLocale>& locales)
{
    const QString ownDir = applicationDirPath() + QStringLiteral("/translations");
    const QString qtDir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    for (const QLocale& locale : locales) {
        bool loaded = false;
        const QList<QPair<QString, QString>> files = {{QStringLiteral("ltk"), ownDir},
                                                      {QStringLiteral("qtbase"), qtDir}};
        for (const auto& file : files) {
            auto* translator = new QTranslator(this);
            if (translator->load(locale, file.first, QStringLiteral("_"), file.second)) {
                installTranslator(translator);
                m_translators.append(translator);
                loaded = true;
            } else {
                delete translator;
            }
        }
        if (loaded) {
            return true;
        }
    }
    return false;
}

void LApplication::setProductIcon(const QIcon& icon)
{
    m_productIcon = icon;
    setWindowIcon(icon);
}

void LApplication::setProductName(const QString& name)
{
    m_productName = name;
}
