#pragma once

#include <QString>

// "scannerTmp" in the user's Downloads folder: where the image files of a page
// are written first when their name in the scan folder would be longer than
// 255 characters, before they are moved into the scan folder. Files the user
// keeps there are left alone.
class ScannerTmpFolder
{
public:
    // A full path longer than this goes through the folder.
    static constexpr int kMaxDirectPathLength = 255;

    static QString path();
    // Makes sure the folder exists; false when it cannot be made.
    static bool prepare();

private:
    ScannerTmpFolder() = delete;
};
