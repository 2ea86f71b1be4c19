#pragma once

#include <QString>

// Facts about the desktop the program runs on.
class LSysInfo
{
public:
    // The desktop's minor version as text, for example "1070". It comes from
    // LTK_MINOR_VERSION when that is set, else from the "MinorVersion" key of
    // the desktop's version file, else the version of this toolkit.
    static QString minorVersion();
    // Replaces the answer for the rest of the process, any text included;
    // meant for tests and for previews of other releases.
    static void setMinorVersion(const QString& version);
    // Goes back to the detected version.
    static void resetMinorVersion();

private:
    LSysInfo() = delete;
};
