#pragma once

#include <QLibrary>
#include <QtGlobal>

#include <mutex>

// A part of the program that lives in a library of its own in the program's
// folder and is loaded the first time it is used, so that starting the
// program does not pay for loading the libraries only that part needs (the
// sound output, PDF rendering). Its entry points are plain functions. A
// library of the system that serves only later (the PDF writer) is loaded the
// same way by its soname.
class LazyModule
{
public:
    enum class Place
    {
        ProgramFolder,
        System
    };

    // In the program's folder, name "paginor_sound" stands for libpaginor_sound.so; from the
    // system, name is the library's soname, as the dynamic linker finds it.
    explicit LazyModule(const char* name, Place place = Place::ProgramFolder);
    LazyModule(const LazyModule&) = delete;
    LazyModule& operator=(const LazyModule&) = delete;

    // The entry point, the library loaded at the first call from any thread;
    // null when the library or the entry point is missing (told once).
    template <typename F> F entry(const char* symbol) { return reinterpret_cast<F>(resolve(symbol)); }

private:
    QFunctionPointer resolve(const char* symbol);

    const char* m_name;
    Place m_place;
    std::mutex m_lock;
    QLibrary m_library;
    bool m_tried = false;
    bool m_loaded = false;
};
