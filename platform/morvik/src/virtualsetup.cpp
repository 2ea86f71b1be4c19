/*
 * Turns three optional environment strings into a VirtualSetup: a camera count with an optional
 * "only" prefix, a scene name, and comma-separated failure words that each set one field. Input
 * that does not parse is warned about and leaves the defaults in place.
 */
#include "virtualsetup.h"

#include <morviksdk.h>

#include <QtGlobal>

#include <cstdlib>
#include <sstream>

namespace morvik {

namespace {

// More would only exhaust memory; nobody tests with dozens of cameras.
constexpr int kMaxCameras = 16;

bool parseCount(const std::string& text, int& count)
{
    // An empty string is rejected here because strtol would read it as 0 with nothing left over.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // "3x", "-1" and "17" all fail, and count is left untouched.
    if (*end != '\0' || n < 0 || n > kMaxCameras)
        return false;
    count = int(n);
    return true;
}

void parseCameras(const std::string& value, VirtualSetup& setup)
{
    if (value.empty())
        return;
    if (value == "only") {
        setup.hideRealCameras = true;
        setup.cameraCount = 1;
        return;
    }
    if (value.rfind("only:", 0) == 0) {
        // "only:x" leaves both cameraCount and hideRealCameras at their defaults.
        if (parseCount(value.substr(5), setup.cameraCount))
            setup.hideRealCameras = true;
        else
            qWarning("MORVIK_VIRTUAL=%s: expected only:N with N from 0 to %d", value.c_str(), kMaxCameras);
        return;
    }
    if (!parseCount(value, setup.cameraCount))
        qWarning("MORVIK_VIRTUAL=%s: expected a count from 0 to %d, only or only:N", value.c_str(),
                 kMaxCameras);
}

void parseFailure(const std::string& word, VirtualSetup& setup)
{
    // Words must match exactly, and a later word overrides an earlier one for the same field:
    // "start:7,start:5" gives MORVIK_STREAM_FAILED.
    if (word == "start:7")
        setup.startFailure = MORVIK_CANNOT_OPEN;
    else if (word == "start:-1")
        setup.startFailure = MORVIK_FAILED;
    else if (word == "start:5")
        setup.startFailure = MORVIK_STREAM_FAILED;
    else if (word == "capture:-1")
        setup.captureFailure = MORVIK_FAILED;
    else if (word == "capture:-2")
        setup.captureFailure = MORVIK_CAMERA_GONE;
    else if (word == "noframes")
        setup.noFrames = true;
    else if (word == "nullframes")
        setup.nullFrames = true;
    else if (!word.empty())
        qWarning("MORVIK_VIRTUAL_FAIL: unknown failure \"%s\" ignored", word.c_str());
}

} // namespace

VirtualSetup VirtualSetup::parse(const char* cameras, const char* scene, const char* failures)
{
    VirtualSetup setup;
    if (cameras)
        parseCameras(cameras, setup);
    if (scene && *scene)
        setup.scene = scene;
    if (failures) {
        std::istringstream words(failures);
        std::string word;
        // Empty pieces from ",," or a trailing comma reach parseFailure and are ignored without a
        // warning.
        while (std::getline(words, word, ','))
            parseFailure(word, setup);
    }
    return setup;
}

VirtualSetup VirtualSetup::fromEnvironment()
{
    return parse(std::getenv("MORVIK_VIRTUAL"), std::getenv("MORVIK_VIRTUAL_SCENE"),
                 std::getenv("MORVIK_VIRTUAL_FAIL"));
}

} // namespace morvik
