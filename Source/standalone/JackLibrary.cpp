/*
 * Opens libjack at run time and fills a table of function pointers from it, so the app has no
 * link-time dependency on the library. The first call to get() runs load(), which opens the
 * library and resolves the symbols in turn through lookUp(). The outcome is kept for the rest of
 * the process, so callers see either a complete table or nullptr, not a half-filled one.
 */
#include "standalone/JackLibrary.h"

#include <dlfcn.h>
#include <optional>

namespace
{
void quiet (const char*) {}

template <typename Function>
bool lookUp (void* library, const char* name, Function& function)
{
    // The target type is deduced from the field passed in, so the cast follows the declaration in
    // the JACK headers.
    function = reinterpret_cast<Function> (dlsym (library, name));
    return function != nullptr;
}

bool load (JackLibrary& jack)
{
    // The versioned name comes first because runtime packages install it; the bare name often
    // comes only with the development files.
    auto* library = dlopen ("libjack.so.0", RTLD_NOW);
    if (library == nullptr)
        library = dlopen ("libjack.so", RTLD_NOW);
    if (library == nullptr)
        return false;

    // The chain stops at the first symbol that is missing, which leaves the later fields null.
    const auto found = lookUp (library, "jack_client_open", jack.clientOpen)
                       && lookUp (library, "jack_client_close", jack.clientClose)
                       && lookUp (library, "jack_activate", jack.activate)
                       && lookUp (library, "jack_deactivate", jack.deactivate)
                       && lookUp (library, "jack_get_buffer_size", jack.getBufferSize)
                       && lookUp (library, "jack_get_sample_rate", jack.getSampleRate)
                       && lookUp (library, "jack_port_register", jack.portRegister)
                       && lookUp (library, "jack_port_get_buffer", jack.portGetBuffer)
                       && lookUp (library, "jack_port_name", jack.portName)
                       && lookUp (library, "jack_get_ports", jack.getPorts)
                       && lookUp (library, "jack_connect", jack.connect)
                       && lookUp (library, "jack_free", jack.free)
                       && lookUp (library, "jack_set_process_callback", jack.setProcessCallback)
                       && lookUp (library, "jack_set_buffer_size_callback", jack.setBufferSizeCallback)
                       && lookUp (library, "jack_set_sample_rate_callback", jack.setSampleRateCallback)
                       && lookUp (library, "jack_set_xrun_callback", jack.setXrunCallback)
                       && lookUp (library, "jack_set_graph_order_callback", jack.setGraphOrderCallback)
                       && lookUp (library, "jack_on_info_shutdown", jack.onInfoShutdown)
                       && lookUp (library, "jack_set_error_function", jack.setErrorFunction)
                       && lookUp (library, "jack_set_info_function", jack.setInfoFunction)
                       && lookUp (library, "jack_midi_get_event_count", jack.midiGetEventCount)
                       && lookUp (library, "jack_midi_event_get", jack.midiEventGet)
                       && lookUp (library, "jack_transport_query", jack.transportQuery);
    if (! found)
        return false;

    // libjack writes every failed attempt to reach a server to stderr, which
    // is the normal case on a machine that plays through ALSA.
    jack.setErrorFunction (quiet);
    jack.setInfoFunction (quiet);
    return true;
}
} // namespace

const JackLibrary* JackLibrary::get()
{
    // A static local is initialised once, even when several threads get here together. A failed
    // attempt is remembered as well, so a libjack installed later is found only after a restart.
    static const auto library = []
    {
        JackLibrary jack;
        return load (jack) ? std::optional<JackLibrary> (jack) : std::nullopt;
    }();
    return library ? &*library : nullptr;
}
