/*
 * Plays the finish sound through entry points looked up by name in a module. Whether an output
 * exists is probed once, and the answer is kept in a three-state field. That field is shared with
 * settingChanged() through the one static instance, and stays until settingChanged() resets it.
 */
#include "helper/soundoutput.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcSound, "paginor.sound")
}

SoundOutput::SoundOutput() : m_module("paginor_sound") {}

SoundOutput& SoundOutput::instance()
{
    static SoundOutput output;
    return output;
}

void SoundOutput::play(const QString& path)
{
    if (m_output == Output::Untried) {
        using Available = bool (*)();
        const Available available = m_module.entry<Available>("paginorSoundOutputAvailable");
        // A missing probe entry point counts as no output, the same as a false answer.
        m_output = available && available() ? Output::Available : Output::Missing;
        if (m_output == Output::Missing) {
            qCWarning(lcSound)
                << "no sound output: the finish sound stays off until the sound setting changes";
        }
    }
    if (m_output != Output::Available) {
        return;
    }
    using Play = void (*)(const QString*);
    if (const Play playFile = m_module.entry<Play>("paginorPlaySound")) {
        playFile(&path);
    }
}

void SoundOutput::settingChanged()
{
    m_output = Output::Untried;
}
