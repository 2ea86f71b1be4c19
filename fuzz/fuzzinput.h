#pragma once

// What every harness shares: the readers take file paths, so each input is written to one private
// file that is rewritten for every run; Qt's diagnostics are silenced, since a fuzzer feeds millions of
// bad inputs and the readers report each one.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace FuzzInput {

inline void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A Qt application for the image plugins, and no diagnostics.
inline void setUp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    qInstallMessageHandler(quiet);
}

// The path of a file that holds exactly this input.
inline QByteArray asFile(const uint8_t* data, size_t size, const char* suffix)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.") + QLatin1String(suffix));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write the fuzz input");
    }
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    return QFile::encodeName(path);
}

} // namespace FuzzInput
