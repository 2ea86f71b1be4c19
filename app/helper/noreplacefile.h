#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writing a file that must never replace another: the writer gets a hidden,
// unique name in the target folder, and the finished file is renamed to the
// first free name, moving on to the next one should a name be taken meanwhile.
class NoReplaceFile
{
public:
    // A unique hidden name "<folder>/.<baseName>-XXXXXX.<suffix>" that nothing
    // stands under (the writers make the file themselves, and some refuse a
    // name that exists); empty when the folder cannot be written.
    static QString reserveHiddenName(const QString& folder, const QString& baseName, const QString& suffix);

    // A name is taken by anything that stands under it, a dangling symbolic link included.
    static bool isTaken(const QString& path);
    static bool isTaken(const QByteArray& localPath);

    // Renames temporaryPath to freePath(), trying again with a new free path
    // while the chosen one is taken. Returns the published path, or empty when
    // the rename fails for another reason.
    static QString publish(const QString& temporaryPath, const std::function<QString()>& freePath);
    // The same with paths as their bytes, for target names that are not valid in the local encoding.
    static QByteArray publishLocal(const QByteArray& temporaryPath,
                                   const std::function<QByteArray()>& freePath);

private:
    NoReplaceFile() = delete;
};
