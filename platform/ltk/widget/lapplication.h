#pragma once

#include <QApplication>
#include <QIcon>
#include <QList>
#include <QLocale>
#include <QString>

class LInstanceChannel;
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
    // to activate its window.
    bool setSingleInstance(const QString& key);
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

private:
    // The toolkit's look for the whole application: its style, the palette of
    // the current theme and the body font of the current size mode.
    void applyTheme();
    void applyFont();
    void onKnock();
    void activateWindows();
    static QString instanceBasePath(const QString& key);

    QLockFile* m_lock = nullptr;
    LInstanceChannel* m_channel = nullptr;
    QList<QTranslator*> m_translators;
    bool m_autoActivate = false;
    QIcon m_productIcon;
    QString m_productName;
    QString m_description;
};
