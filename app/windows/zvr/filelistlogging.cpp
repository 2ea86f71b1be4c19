/*
 * Defines the file list page's logging category, named paginor.filelist.
 */
#include "filelistlogging.h"

Q_LOGGING_CATEGORY(lcFileList, "paginor.filelist")
