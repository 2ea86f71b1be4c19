#pragma once

#include <string>

namespace morvik {

// What the environment asks of the virtual cameras (the variables are
// described in morviksdk.h). Unknown words are reported and ignored.
struct VirtualSetup
{
    bool hideRealCameras = false;
    int cameraCount = 0;
    std::string scene = "page";
    long startFailure = 0;   // the code every start returns, 0 for none
    long captureFailure = 0; // the code every capture returns, 0 for none
    bool noFrames = false;
    bool nullFrames = false;

    static VirtualSetup fromEnvironment();
    static VirtualSetup parse(const char* cameras, const char* scene, const char* failures);
};

} // namespace morvik
