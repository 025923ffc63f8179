#include "QuietXErrors.h"

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

// A program that is no framework application gets no X error handler from the
// framework, and Xlib's own ends the process on the first harmless error (such
// as a window property set with an atom the server does not know).
void ignoreXErrors()
{
    XSetErrorHandler (ignoreXError);
}
