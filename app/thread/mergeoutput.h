#pragma once

#include <QString>

// Where a merged document goes and how it gets there: beside the first input,
// named after it up to its first "." with "(n)" added while the name is taken.
// The document is written under a hidden temporary name in that folder and
// renamed into place without ever replacing a file that exists.
class MergeOutput
{
public:
    MergeOutput(const QString& firstInput, const QString& suffix);
    ~MergeOutput();
    MergeOutput(const MergeOutput&) = delete;
    MergeOutput& operator=(const MergeOutput&) = delete;

    // The first free name by the naming rule, as the folder is now.
    QString freePath() const;

    // Reserves a unique hidden name in the output folder for the writer;
    // false when the folder cannot be written.
    bool reserveTemporary();
    QString temporaryPath() const { return m_temporaryPath; }

    // Moves the written document to the first free name (taking the next one
    // should a name be taken meanwhile); false leaves nothing behind.
    bool publish();
    // The path the document was published at.
    QString publishedPath() const { return m_publishedPath; }

private:
    QString m_folder;
    QString m_baseName;
    QString m_suffix;
    QString m_temporaryPath;
    QString m_publishedPath;
};
