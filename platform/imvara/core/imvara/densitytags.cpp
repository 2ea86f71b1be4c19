/*
 * Converts dots per inch to rounded pixels per metre: 300 dpi gives 11811.
 */
#include "imvara/densitytags.h"

#include <cmath>

namespace imvara {

uint32_t pixelsPerMetre(int dpi)
{
    return dpi > 0 ? uint32_t(std::lround(dpi / 0.0254)) : 0;
}

} // namespace imvara
