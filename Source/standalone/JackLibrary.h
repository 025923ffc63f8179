#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

// The parts of libjack the app uses, looked up when the library is first
// needed, so that the app still starts on a machine without JACK.
struct JackLibrary
{
    // The library, or nullptr when libjack cannot be loaded.
    static const JackLibrary* get();

    decltype (&::jack_client_open) clientOpen = nullptr;
    decltype (&::jack_client_close) clientClose = nullptr;
    decltype (&::jack_activate) activate = nullptr;
    decltype (&::jack_deactivate) deactivate = nullptr;
    decltype (&::jack_get_buffer_size) getBufferSize = nullptr;
    decltype (&::jack_get_sample_rate) getSampleRate = nullptr;
    decltype (&::jack_port_register) portRegister = nullptr;
    decltype (&::jack_port_get_buffer) portGetBuffer = nullptr;
    decltype (&::jack_port_name) portName = nullptr;
    decltype (&::jack_get_ports) getPorts = nullptr;
    decltype (&::jack_connect) connect = nullptr;
    decltype (&::jack_free) free = nullptr;
    decltype (&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&::jack_set_buffer_size_callback) setBufferSizeCallback = nullptr;
    decltype (&::jack_set_sample_rate_callback) setSampleRateCallback = nullptr;
    decltype (&::jack_set_xrun_callback) setXrunCallback = nullptr;
    decltype (&::jack_set_graph_order_callback) setGraphOrderCallback = nullptr;
    decltype (&::jack_on_info_shutdown) onInfoShutdown = nullptr;
    decltype (&::jack_set_error_function) setErrorFunction = nullptr;
    decltype (&::jack_set_info_function) setInfoFunction = nullptr;
    decltype (&::jack_midi_get_event_count) midiGetEventCount = nullptr;
    decltype (&::jack_midi_event_get) midiEventGet = nullptr;
    decltype (&::jack_transport_query) transportQuery = nullptr;
};
