// The program's one application object; the framework's entry (zv_afx_main) runs it.
#include "app/ZelvanteApp.h"
#include "capture/SharedBuffers.h"

namespace {
// Other processes find the shared picture buffers from before the program's main code runs until
// it exits; their own static destructors, run after the application object's, unmap them.
[[maybe_unused]] const bool g_bSharedBuffersCreated = [] {
    CreateVideoBuffer();
    CreateAudioBuffer();
    return true;
}();
CZelvanteApp theApp;
}
