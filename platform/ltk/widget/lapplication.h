#pragma once

#include <QApplication>
#include <QIcon>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "linstanceanswer.h"

class LInstanceChannel;
class LInstanceWaiter;
class QLockFile;
class QTranslator;

// The toolkit's application object: single instance per user, product
// identity, the toolkit's own translations, and the toolkit's style, palette
// and font, which follow the desktop's theme and size mode.
class LApplication : public QApplication
{
    Q_OBJECT
public:
    LApplication(int& argc, char** argv);
    ~LApplication() override;

    // Claims the instance named by key for this user. Returns false when
    // another process of the same user holds it; that process is then asked
    // to activate its window, and says whether it is closing.
    bool setSingleInstance(const QString& key);
    // After a refused claim: whether the holder said it is closing, and what
    // it still finishes (the names its setInstanceClosing gave).
    bool isInstanceHolderClosing() const { return m_holderAnswer.state == LInstanceAnswer::Closing; }
    QStringList instanceHolderTasks() const { return m_holderAnswer.tasks; }
    // After a refused claim whose holder is closing: waits for the holder to
    // end without blocking, then claims the instance (singleInstanceClaimed),
    // or gives up when a running instance holds it by then
    // (singleInstanceRefused; that one was asked to activate its window).
    void waitForSingleInstance();
    // This instance is closing: each later start is told so, with what it
    // still finishes (names of the application's own, without blanks), and
    // waits for it to end instead of ending at once. Said again to the
    // waiting starts whenever it is called. An instance whose event loop has
    // ended says it is closing by itself.
    void setInstanceClosing(const QStringList& tasks);
    bool isInstanceClosing() const { return m_closing; }
    void setAutoActivateWindows(bool on) { m_autoActivate = on; }
    bool autoActivateWindows() const { return m_autoActivate; }

    // Loads the toolkit's and Qt's own translations for the first locale of
    // the list that has one. Returns whether any translation was installed.
    bool loadTranslator(const QList<QLocale>& locales);

    static QString buildVersion(const QString& version) { return version; }

    void setProductIcon(const QIcon& icon);
    QIcon productIcon() const { return m_productIcon; }
    void setProductName(const QString& name);
    QString productName() const { return m_productName; }
    void setApplicationDescription(const QString& description) { m_description = description; }
    QString applicationDescription() const { return m_description; }

signals:
    // Another start of the program knocked on this instance.
    void newInstanceStarted();
    // While waiting for a closing holder: what it still finishes, each time it says so.
    void instanceHolderTasksChanged(const QStringList& tasks);
    void singleInstanceClaimed();
    void singleInstanceRefused();

private:
    // The toolkit's look for the whole application: its style, the palette of
    // the current theme and the body font of the current size mode.
    void applyTheme();
    void applyFont();
    void onKnock();
    void activateWindows();
    static QString instanceBasePath(const QString& key);
    // Takes the claim when it is free, and listens for later starts.
    bool claimInstance();

    QString m_instanceBase;
    QLockFile* m_lock = nullptr;
    LInstanceChannel* m_channel = nullptr;
    LInstanceAnswer m_holderAnswer;
    int m_holderConnection = -1;
    LInstanceWaiter* m_waiter = nullptr;
    bool m_closing = false;
    QList<QTranslator*> m_translators;
    bool m_autoActivate = false;
    QIcon m_productIcon;
    QString m_productName;
    QString m_description;
};
