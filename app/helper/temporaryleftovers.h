#pragma once

#include <QString>
#include <QStringList>

// What a run killed while writing leaves behind: a page, capture or document
// under its hidden temporary name ".<stamp>-XXXXXX.<suffix>" beside the place
// it was going to, and a page's private folder "paginor-scan-XXXXXX" in the
// temporary folder. Only names of exactly these shapes are the program's own;
// nothing else in a folder is ever touched.
class TemporaryLeftovers
{
public:
    // Whether a file name is one of the program's hidden temporary names.
    static bool isOwnTemporaryName(const QString& fileName);
    // Whether a folder name is one of the pages' private temporary folders.
    static bool isOwnTemporaryFolderName(const QString& folderName);

    // Removes the program's hidden temporary files (plain files only, no
    // links) from each of the folders, and its private folders that belong
    // to this user from the temporary folder. Returns how many went.
    static int removeFrom(const QStringList& folders, const QString& temporaryFolder);

    // removeFrom() for the scan folder, the staging folder of long names and
    // the system's temporary folder, on a thread of the pool: at start, when
    // no page of this single instance is being written.
    static void removeAtStart();

private:
    TemporaryLeftovers() = delete;
};
