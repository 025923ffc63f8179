// A host installs its own X error handler before it opens plug-in windows; a
// test binary has none, and Xlib's default handler ends the process on the
// first harmless error (such as a window property set with an unknown atom).

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool ...) would break its headers.
#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

struct QuietXErrors : ::testing::Environment
{
    void SetUp() override { XSetErrorHandler (ignoreXError); }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new QuietXErrors);
}
