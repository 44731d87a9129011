// Under the leak checker only: keeps Mesa's GL driver libraries loaded until the process ends,
// so that the memory the software renderer keeps for its lifetime stays reachable from the
// drivers' own globals instead of being reported as a leak of an already unloaded module.

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <initializer_list>

namespace {
struct KeepGlDrivers {
    KeepGlDrivers() {
        for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
} keep;
} // namespace
#endif
