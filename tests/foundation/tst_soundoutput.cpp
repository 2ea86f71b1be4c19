// The finish sound on a machine without a sound server (as a build machine
// is): the output is tried once and its absence told once, not every few
// seconds for as long as the program runs; a change of the sound setting
// tries it again.

#include "helper/globalhelper.h"
#include "helper/soundoutput.h"

#include <QtTest>

namespace {

QStringList s_messages;

void keepMessage(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    s_messages.append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') +
                      text);
}

// What was logged by the program about the sound output, and by the sound
// server's client about reaching a server.
int told(const QString& what)
{
    return s_messages.filter(what).size();
}

const QString kOurs = QStringLiteral("paginor.sound");
const QString kServerClient = QStringLiteral("pa_context_connect");

} // namespace

class TestSoundOutput : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        s_messages.clear();
        qInstallMessageHandler(keepMessage);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void switchedOffTriesNothing()
    {
        GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("finishbeep"),
                                        QStringLiteral("1"));
        GlobalHelper::playSound(QStringLiteral(":/sound/finishSound.wav"));
        QVERIFY2(s_messages.isEmpty(), qPrintable(s_messages.join('\n')));
    }

    void missingOutputIsToldOnce()
    {
        GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("finishbeep"),
                                        QStringLiteral("0"));
        for (int scan = 0; scan < 3; ++scan) {
            GlobalHelper::playSound(QStringLiteral(":/sound/finishSound.wav"));
        }
        if (told(kOurs) == 0 && told(kServerClient) == 0) {
            QSKIP("this machine has a sound output");
        }
        QVERIFY2(told(kServerClient) <= 1, qPrintable(s_messages.join('\n')));
        QCOMPARE(told(kOurs), 1);
    }

    void settingChangeTriesAgain()
    {
        GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("finishbeep"),
                                        QStringLiteral("0"));
        SoundOutput::instance().settingChanged();
        GlobalHelper::playSound(QStringLiteral(":/sound/finishSound.wav"));
        if (told(kOurs) == 0) {
            QSKIP("this machine has a sound output");
        }
        QCOMPARE(told(kOurs), 1);
        SoundOutput::instance().settingChanged();
        GlobalHelper::playSound(QStringLiteral(":/sound/finishSound.wav"));
        GlobalHelper::playSound(QStringLiteral(":/sound/finishSound.wav"));
        QCOMPARE(told(kOurs), 2);
    }
};

QTEST_MAIN(TestSoundOutput)
#include "tst_soundoutput.moc"
