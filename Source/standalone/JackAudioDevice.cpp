/*
 * Runs the app as a JACK client and lists the clients it can play to. The constructor opens the
 * client, registers the ports and installs the callbacks; open activates it, start hands over the
 * audio callback, and close undoes both. Each cycle fetches the port buffers, the MIDI and the
 * transport before it calls the audio callback, or writes silence when no callback is prepared for
 * that cycle. The callbacks for a new period, a new rate and a shutdown store into atomics and
 * post an async update, and handleAsyncUpdate then restarts or stops playback.
 */
#include "standalone/JackAudioDevice.h"
#include "standalone/JackCycle.h"
#include "ParameterLayout.h"

#include <algorithm>
#include <cerrno>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
// libjack ends its threads by cancelling them asynchronously, at whatever
// instruction they are. Inside the app's code that would unwind through
// frames that may not throw (the process ends) or leave a lock held, so every
// callback runs with cancellation held off: a cancel then takes effect only
// in libjack's own code, or here as the callback returns. This frame must
// hold nothing that needs destroying.
template <typename Function>
int withoutCancellation (Function&& function)
{
    // The state found here is put back afterwards, not simply enabled, so a thread that already
    // had cancellation off keeps it off.
    int previous = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, &previous);
    const int result = function();
    pthread_setcancelstate (previous, nullptr);
    return result;
}

pid_t currentThread()
{
    return (pid_t) syscall (SYS_gettid);
}

bool threadHasEnded (pid_t thread)
{
    // Signal 0 delivers nothing and only asks whether the thread exists. Id 0 means no callback
    // has recorded a thread, so there is none to wait for. Errors other than ESRCH count as still
    // running.
    return thread == 0 || (syscall (SYS_tgkill, getpid(), thread, 0) != 0 && errno == ESRCH);
}

juce::String portName (int port)
{
    // Ports alternate left and right within a part: port 4 is part 2's "_L", port 5 its "_R".
    return partNoteName (port / 2) + (port % 2 == 0 ? "_L" : "_R");
}

// The names of the ports of a kind, freed with libjack's own function.
juce::StringArray portsOf (const JackLibrary& jack, jack_client_t* client, const char* type, unsigned long flags)
{
    juce::StringArray names;
    // getPorts gives null when nothing matches, which leaves the list empty. Otherwise the array
    // ends with a null pointer, which stops the loop.
    if (auto** ports = jack.getPorts (client, nullptr, type, flags))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            names.add (juce::String::fromUTF8 (*port));
        jack.free (ports);
    }
    return names;
}
} // namespace

JackAudioDevice::JackAudioDevice (const JackLibrary& library, const juce::String& playback)
    : juce::AudioIODevice (playback, "JACK"), jack (library), playbackClient (playback)
{
    jack_status_t status {};
    // JackNoStartServer makes this fail when no server runs instead of launching one. The object
    // then stays usable without a client: open returns lastError, and the destructor closes
    // nothing.
    client = jack.clientOpen (clientName, JackNoStartServer, &status);
    if (client == nullptr)
    {
        lastError = "No JACK server is running";
        return;
    }

    // A refused port stays null here and is reported by open, as a constructor has no way to
    // return the error.
    for (int port = 0; port < numPorts; ++port)
        outputPorts[(size_t) port] = jack.portRegister (client, portName (port).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    midiPort = jack.portRegister (client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);

    bufferSize = (int) jack.getBufferSize (client);
    sampleRate = (double) jack.getSampleRate (client);
    // Reserves the room up front that readMidi later passes as its limit, so that adding events on
    // the process thread does not allocate.
    cycleMidi.ensureSize (JackCycle::midiBytesPerCycle);

    // The callbacks are installed before open activates the client, since JACK accepts them only
    // while it is inactive.
    jack.setProcessCallback (client, [] (jack_nframes_t numFrames, void* device)
                             {
                                 return withoutCancellation ([&]
                                                             {
                                                                 static_cast<JackAudioDevice*> (device)->process (numFrames);
                                                                 return 0;
                                                             });
                             }, this);
    jack.setBufferSizeCallback (client, [] (jack_nframes_t frames, void* arg)
                                {
                                    return withoutCancellation ([&]
                                                                {
                                                                    auto& device = *static_cast<JackAudioDevice*> (arg);
                                                                    // Only the number is stored here. Until
                                                                    // handleAsyncUpdate has prepared the callback again,
                                                                    // process sees a size that differs from
                                                                    // preparedBufferSize and plays silence.
                                                                    device.bufferSize = (int) frames;
                                                                    device.triggerAsyncUpdate();
                                                                    return 0;
                                                                });
                                }, this);
    jack.setSampleRateCallback (client, [] (jack_nframes_t rate, void* arg)
                                {
                                    return withoutCancellation ([&]
                                                                {
                                                                    auto& device = *static_cast<JackAudioDevice*> (arg);
                                                                    device.sampleRate = (double) rate;
                                                                    device.triggerAsyncUpdate();
                                                                    return 0;
                                                                });
                                }, this);
    jack.setXrunCallback (client, [] (void* device)
                          {
                              return withoutCancellation ([&]
                                                          {
                                                              ++static_cast<JackAudioDevice*> (device)->xruns;
                                                              return 0;
                                                          });
                          }, this);
    // Only libjack's notification thread calls this one (when the client is
    // activated, and whenever connections change).
    jack.setGraphOrderCallback (client, [] (void* device)
                                {
                                    return withoutCancellation ([&]
                                                                {
                                                                    static_cast<JackAudioDevice*> (device)->notificationThread = currentThread();
                                                                    return 0;
                                                                });
                                }, this);
    jack.onInfoShutdown (client, [] (jack_status_t, const char*, void* arg)
                         {
                             withoutCancellation ([&]
                                                  {
                                                      auto& device = *static_cast<JackAudioDevice*> (arg);
                                                      // The thread id is stored before serverStopped is
                                                      // set, so the destructor, once it sees the flag,
                                                      // also finds the thread it has to wait for.
                                                      device.shutdownThread = currentThread();
                                                      device.serverStopped = true;
                                                      device.triggerAsyncUpdate();
                                                      return 0;
                                                  });
                         }, this);
}

JackAudioDevice::~JackAudioDevice()
{
    // With no client this does nothing: no callback was ever accepted and opened is false.
    // Otherwise it takes the audio callback out of the cycle before the client goes.
    close();
    cancelPendingUpdate();
    if (client == nullptr)
        return;

    // Closing cancels libjack's threads. After the server has gone they end by
    // themselves once they have read its last words (the notification thread
    // may still be handling another client's leaving, inside a lock of
    // libjack's that a cancel would leave locked for good), so the close waits
    // for them. A thread that is still there after a while waits on a server
    // that lives on, where closing is as safe as ever.
    if (serverStopped)
        for (int waited = 0; waited < 500 && ! (threadHasEnded (notificationThread) && threadHasEnded (shutdownThread)); ++waited)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    jack.clientClose (client);
}

juce::StringArray JackAudioDevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (int port = 0; port < numPorts; ++port)
        names.add (portName (port));
    return names;
}

// Reports the full set whatever open was asked for, matching process, which hands the callback
// numPorts channels each time.
juce::BigInteger JackAudioDevice::getActiveOutputChannels() const
{
    juce::BigInteger all;
    all.setRange (0, numPorts, true);
    return all;
}

// The requested rate and buffer size are ignored because the server dictates both. Of the
// requested outputs only channels 0 and 1 matter, and they only decide whether the main pair is
// connected. An empty string means success.
juce::String JackAudioDevice::open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double, int)
{
    if (client == nullptr)
        return lastError;
    if (serverStopped)
        return lastError = serverStoppedMessage;
    // Activation starts the cycles, and process uses the ports without checking them, so a client
    // with a missing port must not get past this point.
    if (midiPort == nullptr || std::find (outputPorts.begin(), outputPorts.end(), nullptr) != outputPorts.end())
        return lastError = "The JACK server refused the client's ports";

    // Opening an open device starts over: the running callback is stopped and the client
    // deactivated before it is activated again.
    close();
    lastError.clear();
    if (jack.activate (client) != 0)
        return lastError = "The JACK server refused to start the client";

    // Connecting comes after activation, because JACK connects only ports of active clients.
    opened = true;
    // The first pair is connected where the user chose to play; the others
    // are the user's to connect (in a patchbay or a DAW).
    if (outputChannels[0] || outputChannels[1])
        connectMainPair();
    return {};
}

void JackAudioDevice::connectMainPair()
{
    // The colon keeps names that merely begin alike apart: "system:" matches "system:playback_1"
    // but not "system2:playback_1".
    const auto prefix = playbackClient + ":";
    size_t port = 0;
    for (const auto& destination : portsOf (jack, client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
    {
        if (! destination.startsWith (prefix))
            continue;
        // The first matching port gets the left output and the second the right. A client with a
        // single playback port gets only the left.
        jack.connect (client, jack.portName (outputPorts[port]), destination.toRawUTF8());
        if (++port == 2)
            break;
    }
}

void JackAudioDevice::close()
{
    // The callback is released first, while cycles can still finish normally. Deactivating is
    // skipped once the server has gone, and clearing opened makes a second close harmless.
    stop();
    if (opened && ! serverStopped)
        jack.deactivate (client);
    opened = false;
}

void JackAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // Handing over the callback already in place does nothing, so preparing the same one again
    // needs a stop in between. A new callback is refused while the device is closed; null is
    // accepted even then, so stop works in any state.
    if (newCallback == callback.load() || (newCallback != nullptr && ! opened))
        return;

    if (newCallback != nullptr)
    {
        // The values prepared for are recorded and the callback told to get ready before the
        // exchange below publishes it, so the process thread cannot run it unprepared.
        preparedBufferSize = bufferSize.load();
        preparedSampleRate = sampleRate.load();
        newCallback->audioDeviceAboutToStart (this);
    }

    // process raises inCycle before it loads the callback. So either it already sees the new
    // pointer, or the loop below sees its cycle and waits; after that the old callback can be told
    // it has stopped.
    auto* oldCallback = callback.exchange (newCallback);

    // A cycle that took the old callback may still be running it.
    while (inCycle.load())
        std::this_thread::yield();

    if (oldCallback != nullptr)
        oldCallback->audioDeviceStopped();
}

#if JACK_PROCESS_IS_NONBLOCKING
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wfunction-effects"
#endif
void JackAudioDevice::process (jack_nframes_t numFrames)
{
    inCycle = true;
    auto* current = callback.load();

    // The buffers are fetched anew each cycle, since JACK does not promise the same addresses for
    // the next one.
    for (size_t port = 0; port < outputPorts.size(); ++port)
        channels[port] = static_cast<float*> (jack.portGetBuffer (outputPorts[port], numFrames));

    // MIDI and transport are read before the callback runs because it looks them up through
    // midiOfThisCycle and transportOfThisCycle.
    readMidi (numFrames);
    jack_position_t position {};
    const auto state = jack.transportQuery (client, &position);
    cycleTransport = JackCycle::position (position, state, preparedSampleRate);

    // A callback prepared for 256 frames at 48000 is not run for a cycle of 512; the cycle is
    // silent instead, so the callback never gets more frames than it prepared for.
    const auto prepared = (int) numFrames == preparedBufferSize && sampleRate.load() == preparedSampleRate;
    if (current != nullptr && prepared)
    {
        current->audioDeviceIOCallbackWithContext (nullptr, 0, channels.data(), numPorts, (int) numFrames, {});
    }
    else
    {
        // JACK does not clear output buffers, so leaving them untouched could play whatever they
        // held.
        for (auto* channel : channels)
            if (channel != nullptr)
                std::fill (channel, channel + numFrames, 0.0f);
    }

    inCycle = false;
}
#if JACK_PROCESS_IS_NONBLOCKING
 #pragma clang diagnostic pop
#endif

void JackAudioDevice::readMidi (jack_nframes_t numFrames)
{
    // Clearing comes before the early return, so a cycle without a MIDI buffer shows no events
    // rather than the last cycle's. The reserved storage is kept.
    cycleMidi.clear();
    auto* events = jack.portGetBuffer (midiPort, numFrames);
    if (events == nullptr)
        return;

    const auto count = jack.midiGetEventCount (events);
    for (uint32_t index = 0; index < count; ++index)
    {
        jack_midi_event_t event {};
        if (jack.midiEventGet (&event, events, index) == 0)
            JackCycle::addChannelMessage (cycleMidi, JackCycle::midiBytesPerCycle, event.buffer, event.size, event.time, numFrames);
    }
}

void JackAudioDevice::handleAsyncUpdate()
{
    // Taken before stop, which sets the callback to null; both branches below still need it
    // afterwards.
    auto* current = callback.load();
    if (serverStopped)
    {
        // Testing opened means the error is reported once. The callback hears audioDeviceStopped
        // first, through stop, and then the error.
        if (opened)
        {
            stop();
            opened = false;
            if (current != nullptr)
                current->audioDeviceError (serverStoppedMessage);
        }
        return;
    }

    // The server's period or rate changed: the callback is prepared for the
    // new one, without the user choosing the device again.
    if (current != nullptr && (bufferSize != preparedBufferSize || sampleRate != preparedSampleRate))
    {
        // start ignores the callback it already has, so it must be stopped before it can be
        // prepared for the new values.
        stop();
        start (current);
    }
}

//==============================================================================
void JackAudioDeviceType::scanForDevices()
{
    // Emptied first, so that a missing library or server leaves no devices listed from an earlier
    // scan.
    playbackClients.clear();
    const auto* jack = JackLibrary::get();
    if (jack == nullptr)
        return;

    jack_status_t status {};
    auto* client = jack->clientOpen ("Velmorin-scan", JackNoStartServer, &status);
    if (client == nullptr)
        return;

    // Playback ports are inputs as JACK sees them, because they take audio in. "system:playback_1"
    // and "system:playback_2" yield a single entry, "system".
    for (const auto& port : portsOf (*jack, client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
    {
        const auto owner = port.upToFirstOccurrenceOf (":", false, false);
        // The app's own clients are left out, including those the server renamed with a suffix
        // because the name was taken, such as "Velmorin-01".
        if (owner != JackAudioDevice::clientName && ! owner.startsWith (juce::String (JackAudioDevice::clientName) + "-"))
            playbackClients.addIfNotAlreadyThere (owner);
    }
    jack->clientClose (client);
}

juce::StringArray JackAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? juce::StringArray() : playbackClients;
}

int JackAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // Works because a device is named after its playback client; -1 stands for no device, an input
    // or a client no longer listed.
    return device == nullptr || asInput ? -1 : playbackClients.indexOf (device->getName());
}

juce::AudioIODevice* JackAudioDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String&)
{
    const auto* jack = JackLibrary::get();
    // Only names from the last scan are accepted. If the server has stopped since, a device is
    // still created and its open returns the error. The caller owns the result.
    if (jack == nullptr || ! playbackClients.contains (outputDeviceName))
        return nullptr;
    return new JackAudioDevice (*jack, outputDeviceName);
}
