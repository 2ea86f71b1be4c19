#pragma once

#include <cstdint>

namespace imvara {

// Dots per inch as whole pixels per metre, the unit PNG and BMP files state their density in; 0 for
// a density that is not positive.
uint32_t pixelsPerMetre(int dpi);

} // namespace imvara
