/*
 * Loads one shared library on demand and hands out its entry points. resolve makes a single load
 * attempt on its first call and after that only looks up symbols. A failed load is logged once,
 * and every later call returns null without trying again.
 */
#include "helper/lazymodule.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcLazyModule, "paginor.lazymodule")
}

LazyModule::LazyModule(const char* name, Place place) : m_name(name), m_place(place) {}

QFunctionPointer LazyModule::resolve(const char* symbol)
{
    // The lock covers both the one-time load and each symbol lookup, because every calling thread
    // shares m_library and the two flags.
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!m_tried) {
        // Set before loading, so a failed load is never retried by a later call.
        m_tried = true;
        // A part of ours only from the program's own folder: a library of that name elsewhere on the
        // search path is not ours.
        m_library.setFileName(m_place == Place::System
                                  ? QLatin1String(m_name)
                                  : QCoreApplication::applicationDirPath() + QStringLiteral("/lib") +
                                        QLatin1String(m_name) + QStringLiteral(".so"));
        m_loaded = m_library.load();
        if (!m_loaded) {
            qCWarning(lcLazyModule) << "cannot load" << m_library.fileName() << ":"
                                    << m_library.errorString();
        }
    }
    if (!m_loaded) {
        return nullptr;
    }
    const QFunctionPointer function = m_library.resolve(symbol);
    if (!function) {
        // This warning repeats for each request of a missing name.
        qCWarning(lcLazyModule) << "no" << symbol << "in" << m_library.fileName();
    }
    return function;
}
