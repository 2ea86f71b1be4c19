/*
 * The single LazyModule for paginor_ofd, built on the first entry lookup.
 */
#include "helper/ofdmodule.h"

LazyModule& OfdModule::module()
{
    static LazyModule library("paginor_ofd");
    return library;
}
