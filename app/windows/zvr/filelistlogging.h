#pragma once

#include <QLoggingCategory>

// Diagnostics of the file list page and its helpers.
Q_DECLARE_LOGGING_CATEGORY(lcFileList)
