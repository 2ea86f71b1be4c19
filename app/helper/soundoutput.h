#pragma once

#include "helper/lazymodule.h"

#include <QString>

// The way out for the finish sound. Asked to play while no sound server runs,
// the sound server's client tries to reach one again every few seconds for as
// long as the program runs and logs every try: so the output is tried once,
// and when there is none, that is logged once and no sound is played until
// the sound setting changes. GUI thread only.
class SoundOutput
{
public:
    static SoundOutput& instance();

    // Plays the sound file when there is an output to play it on.
    void play(const QString& path);
    // The user switched the sound setting: the output is tried again.
    void settingChanged();

private:
    SoundOutput();

    enum class Output
    {
        Untried,
        Available,
        Missing
    };
    Output m_output = Output::Untried;
    LazyModule m_module;
};
