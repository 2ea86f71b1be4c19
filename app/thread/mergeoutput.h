#pragma once

#include <QByteArray>
#include <QString>

// Where a merged document goes and how it gets there: beside the first input,
// named after it up to its first "." with "(n)" added while the name is taken.
// Paths are their bytes as the folder lists them, so a name that is not valid
// in the local encoding gives a document named by the same bytes. The document
// is written under a hidden temporary name in that folder and renamed into
// place without ever replacing a file that exists.
class MergeOutput
{
public:
    MergeOutput(const QByteArray& firstInput, const QString& suffix);
    ~MergeOutput();
    MergeOutput(const MergeOutput&) = delete;
    MergeOutput& operator=(const MergeOutput&) = delete;

    // The first free name by the naming rule, as the folder is now.
    QByteArray freePath() const;

    // Reserves a unique hidden name in the output folder for the writer, a
    // name that is valid text whatever the first input's name; false when the
    // folder cannot be written.
    bool reserveTemporary();
    QString temporaryPath() const { return m_temporaryPath; }

    // Moves the written document to the first free name (taking the next one
    // should a name be taken meanwhile); false leaves nothing behind.
    bool publish();
    // The path the document was published at.
    QByteArray publishedPath() const { return m_publishedPath; }

private:
    QByteArray m_folder;
    QByteArray m_baseName;
    QByteArray m_suffix;
    QString m_temporaryPath;
    QByteArray m_publishedPath;
};
