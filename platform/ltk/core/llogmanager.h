#pragma once

#include <QString>

// Routes every Qt message (with file, line and function) to the console and to
// a log file under the user's cache folder. Appenders can be registered in any
// order; each one is registered once.
class LLogManager
{
public:
    static void registerConsoleAppender();
    static void registerFileAppender();
    static QString getlogFilePath();

private:
    LLogManager() = delete;
};
