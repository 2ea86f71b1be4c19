#pragma once

#include <lguiapplicationhelper.h>

#include <functional>

namespace paginortest {

// Runs shoot once in each theme and size mode (for the pictures a suite leaves
// of a window), then puts the light theme in normal size back.
inline void inEachLook(const std::function<void(bool dark, bool compact)>& shoot)
{
    auto* helper = LGuiApplicationHelper::instance();
    for (const bool dark : {false, true}) {
        for (const bool compact : {false, true}) {
            helper->setThemeType(dark ? LGuiApplicationHelper::DarkType : LGuiApplicationHelper::LightType);
            helper->setSizeMode(compact ? LGuiApplicationHelper::CompactMode
                                        : LGuiApplicationHelper::NormalMode);
            shoot(dark, compact);
        }
    }
    helper->setThemeType(LGuiApplicationHelper::LightType);
    helper->setSizeMode(LGuiApplicationHelper::NormalMode);
}

} // namespace paginortest
