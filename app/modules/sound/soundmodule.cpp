// The sound output, in a library of its own: Qt Multimedia and the sound
// server's client come into the program only when a sound is first played.
#include <QSound>
#include <QString>

extern "C" Q_DECL_EXPORT void paginorPlaySound(const QString* path)
{
    QSound::play(*path);
}
