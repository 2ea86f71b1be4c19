#pragma once

#include "helper/lazymodule.h"

// The program's OFD module (libpaginor_ofd.so, over the OFD library), loaded
// with the first OFD document written or read, from whichever thread that is:
// the OFD library with QuaZip and Qt XML stays out of the program's start.
// Without the module every entry is null, told once.
class OfdModule
{
public:
    template <typename F> static F entry(const char* symbol) { return module().entry<F>(symbol); }

private:
    static LazyModule& module();
};
