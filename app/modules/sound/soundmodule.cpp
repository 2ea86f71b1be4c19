// The sound output, in a library of its own: Qt Multimedia and the sound
// server's client come into the program only when a sound is first played.
#include <QAudioDeviceInfo>
#include <QSound>
#include <QString>

extern "C" Q_DECL_EXPORT void paginorPlaySound(const QString* path)
{
    QSound::play(*path);
}

// Whether there is a device to play on; asks the sound server once, where a
// sound played would leave its client retrying for good.
extern "C" Q_DECL_EXPORT bool paginorSoundOutputAvailable()
{
    return !QAudioDeviceInfo::defaultOutputDevice().isNull();
}
