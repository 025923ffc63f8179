/*
 * Loads a plug-in library, creates its first audio module class and plays it block by block with
 * notes and a moving transport. Construction goes from library to factory to component to
 * processor and then settles the buses; prepare() must follow before the first process() or
 * getOutput(). Notes gather in a fixed list that process() hands over and then empties. Impl holds
 * the buffers, event list and context that ProcessData points to, so the set-up lasts from block
 * to block until prepare() rebuilds it. When a loading step throws, Impl's destructor undoes the
 * steps already taken.
 */
#include "SdkHost.h"

// Headers only: the SDK's sources (the interface IDs, MemoryStream,
// HostApplication) are already compiled into this program by the framework's
// VST3 hosting, which the other host of the benchmark uses.
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

using namespace Steinberg;

namespace
{
[[noreturn]] void fail (const std::string& what)
{
    throw std::runtime_error (what);
}

// The host's objects below outlive every call that lends them to the plug-in,
// so their references are not counted.
template <typename Interface>
struct Uncounted : Interface
{
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // On a match the macro stores the pointer, calls addRef() and returns kResultOk, so the
        // lines after both macros run only for an interface this object does not have.
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Interface)
        QUERY_INTERFACE (iid, obj, Interface::iid, Interface)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// A block's notes in a fixed array: nothing allocates while playing.
struct EventList final : Uncounted<Vst::IEventList>
{
    int32 PLUGIN_API getEventCount() override { return count; }

    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= count)
            return kInvalidArgument;
        e = events[(size_t) index];
        return kResultOk;
    }

    tresult PLUGIN_API addEvent (Vst::Event& e) override
    {
        // A full list refuses the event and leaves the 256 held ones as they are.
        if (count == (int32) events.size())
            return kOutOfMemory;
        events[(size_t) count++] = e;
        return kResultOk;
    }

    std::array<Vst::Event, 256> events {};
    // Only the first count entries are valid; resetting it to 0 empties the list without touching
    // the array.
    int32 count = 0;
};

// No parameter changes for the plug-in to read; what it reports of its own is
// dropped, where a DAW would pass it on to the controller.
struct NoParameterChanges final : Uncounted<Vst::IParameterChanges>
{
    struct Queue final : Uncounted<Vst::IParamValueQueue>
    {
        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return 0; }
        tresult PLUGIN_API getPoint (int32, int32&, Vst::ParamValue&) override { return kResultFalse; }
        // Reports success although the point is dropped, so a plug-in that checks the result
        // carries on as usual.
        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32& index) override
        {
            index = 0;
            return kResultOk;
        }

        Vst::ParamID id = 0;
    };

    int32 PLUGIN_API getParameterCount() override { return 0; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32) override { return nullptr; }
    // One queue serves every parameter: after ids 7 and 9 both callers hold the same pointer, and
    // getParameterId() answers 9. That suffices because no point is kept.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        queue.id = id;
        index = 0;
        return &queue;
    }

    Queue queue;
};

// Buffers for every bus of one direction, inactive ones included, each with
// its own channel count: what every plug-in accepts.
struct BusBuffers
{
    // Sizes all three vectors before taking any address, since a later resize could move their
    // storage. With buses of 2 and 1 channels and maxBlock 128, samples holds 384 floats, the
    // second bus starts at pointers + 2 and its channel at samples + 256.
    void prepare (const std::vector<int32>& channelsOfBuses, int maxBlock)
    {
        size_t channels = 0;
        for (auto n : channelsOfBuses)
            channels += (size_t) n;
        samples.assign (channels * (size_t) maxBlock, 0.0f);
        pointers.resize (channels);
        buses.resize (channelsOfBuses.size());

        // channel runs on across the buses, while i restarts for each one.
        for (size_t bus = 0, channel = 0; bus < buses.size(); ++bus)
        {
            buses[bus] = {};
            buses[bus].numChannels = channelsOfBuses[bus];
            buses[bus].channelBuffers32 = pointers.data() + channel;
            for (int32 i = 0; i < channelsOfBuses[bus]; ++i, ++channel)
                pointers[channel] = samples.data() + channel * (size_t) maxBlock;
        }
    }

    std::vector<Vst::AudioBusBuffers> buses;
    std::vector<float*> pointers;
    std::vector<float> samples;
};

// A bundle keeps its library in Contents/<machine>-linux/, named as the bundle.
std::string libraryPath (const std::string& bundle)
{
    namespace fs = std::filesystem;
    fs::path path (bundle);
    // A plain file is taken as the library itself, so a path to the .so works as well as a bundle.
    if (fs::is_regular_file (path))
        return bundle;
    // A trailing slash leaves the last path element empty, and stem() would then be empty too;
    // parent_path() drops the slash.
    if (! path.has_filename())
        path = path.parent_path();

    utsname machine {};
    uname (&machine);
    // On x86_64, Foo.vst3 gives Foo.vst3/Contents/x86_64-linux/Foo.so.
    return (path / "Contents" / (std::string (machine.machine) + "-linux") / path.stem()).string() + ".so";
}

std::vector<int32> channelsOfBuses (Vst::IComponent& component, Vst::BusDirection direction)
{
    std::vector<int32> channels ((size_t) component.getBusCount (Vst::kAudio, direction));
    for (size_t bus = 0; bus < channels.size(); ++bus)
    {
        Vst::BusInfo info {};
        component.getBusInfo (Vst::kAudio, direction, (int32) bus, info);
        channels[bus] = info.channelCount;
    }
    return channels;
}
}

struct SdkHost::Impl
{
    // Tears down in the reverse order of load(). It also runs when the SdkHost constructor throws,
    // because impl is complete by then, so each step checks how far loading got.
    ~Impl()
    {
        if (active)
        {
            processor->setProcessing (false);
            component->setActive (false);
        }
        // The interfaces must be released before dlclose(), as their release code lives in the
        // library; the processor goes before terminate() because it belongs to the component.
        processor = nullptr;
        if (initialised)
            component->terminate();
        component = nullptr;
        factory = nullptr;

        if (library != nullptr)
        {
            // ModuleExit pairs with a ModuleEntry that succeeded, so it is skipped if the entry
            // was absent or failed.
            if (entered)
                if (auto* exit = (bool (*)()) dlsym (library, "ModuleExit"))
                    exit();
            dlclose (library);
        }
    }

    void load (const std::string& bundle)
    {
        const auto path = libraryPath (bundle);
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a timed block;
        // RTLD_LOCAL keeps the symbols of two loaded plug-ins apart.
        library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            fail ("could not open " + path + ": " + dlerror());

        if (auto* entry = (bool (*) (void*)) dlsym (library, "ModuleEntry"))
        {
            if (! entry (library))
                fail ("ModuleEntry of " + path + " failed");
            entered = true;
        }

        // The factory comes with a reference for the caller.
        if (auto* getFactory = (IPluginFactory* (PLUGIN_API*) ()) dlsym (library, "GetPluginFactory"))
            factory = owned (getFactory());
        if (factory == nullptr)
            fail (path + " has no plug-in factory");

        PClassInfo info {};
        // The loop stops as soon as name is set, before another getClassInfo() can overwrite info,
        // so info.cid below belongs to the class that matched.
        for (int32 i = 0, n = factory->countClasses(); i < n && name.empty(); ++i)
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                name = info.name;
        if (name.empty())
            fail (path + " has no audio module class");

        Vst::IComponent* created = nullptr;
        if (factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &created) != kResultOk || created == nullptr)
            fail ("could not create " + name);
        component = owned (created);

        if (component->initialize (hostApplication) != kResultOk)
            fail ("could not initialise " + name);
        // Set only after success, so that the destructor calls terminate() just for a component
        // that was initialised.
        initialised = true;

        processor = FUnknownPtr<Vst::IAudioProcessor> (component);
        if (processor == nullptr)
            fail (name + " has no IAudioProcessor");
    }

    // Runs while the component is still inactive, since bus arrangements and activation are
    // settled before processing starts.
    void activateBuses()
    {
        inputChannels = channelsOfBuses (*component, Vst::kInput);
        outputChannels = channelsOfBuses (*component, Vst::kOutput);
        if (outputChannels.empty())
            fail (name + " has no audio output");

        // If the call below leaves main untouched, 0 is not stereo and the arrangement is
        // requested anyway.
        Vst::SpeakerArrangement main = 0;
        processor->getBusArrangement (Vst::kOutput, 0, main);
        if (main != Vst::SpeakerArr::kStereo)
        {
            // setBusArrangements() takes all buses at once, so the present arrangements are read
            // first and handed back with only the main output changed.
            std::vector<Vst::SpeakerArrangement> ins (inputChannels.size()), outs (outputChannels.size());
            for (size_t i = 0; i < ins.size(); ++i)
                processor->getBusArrangement (Vst::kInput, (int32) i, ins[i]);
            for (size_t i = 0; i < outs.size(); ++i)
                processor->getBusArrangement (Vst::kOutput, (int32) i, outs[i]);
            outs[0] = Vst::SpeakerArr::kStereo;
            if (processor->setBusArrangements (ins.data(), (int32) ins.size(), outs.data(), (int32) outs.size()) != kResultOk)
                fail (name + " has no stereo main output");
            // The new arrangement changes the main output's channel count, which prepare() sizes
            // the buffers by.
            outputChannels = channelsOfBuses (*component, Vst::kOutput);
        }

        if (component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) != kResultOk)
            fail ("could not activate the main output of " + name);
        // An instrument's notes come through its first event input.
        if (component->getBusCount (Vst::kEvent, Vst::kInput) > 0)
            component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
    }

    void* library = nullptr;
    bool entered = false, initialised = false, active = false;
    IPtr<IPluginFactory> factory;
    // As a member it is released after the destructor's body, and so outlives the component that
    // was given it in initialize().
    IPtr<Vst::HostApplication> hostApplication = owned (new Vst::HostApplication());
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IAudioProcessor> processor;
    std::string name;
    double sampleRate = 0.0;

    std::vector<int32> inputChannels, outputChannels;
    BusBuffers inputs, outputs;
    EventList events;
    NoParameterChanges inputChanges, outputChanges;
    Vst::ProcessContext context {};
    // Kept between blocks; process() changes only numSamples in it, while the context and events
    // it points to change in place.
    Vst::ProcessData data {};
};

SdkHost::SdkHost (const std::string& bundle, double sampleRate)
    : impl (std::make_unique<Impl>())
{
    impl->sampleRate = sampleRate;
    impl->load (bundle);
    impl->activateBuses();

    auto& context = impl->context;
    // These flags tell the plug-in which context fields to believe; process() fills the tempo and
    // positions before each block, and the time signature is set once below.
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid
                    | Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kBarPositionValid
                    | Vst::ProcessContext::kContTimeValid;
    context.sampleRate = sampleRate;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
}

// Defined here, where Impl is a complete type, as unique_ptr needs for deleting it.
SdkHost::~SdkHost() = default;

std::string SdkHost::getName() const
{
    return impl->name;
}

void SdkHost::setState (const std::vector<char>& state)
{
    // The stream reads the caller's bytes in place without owning them, so it serves for this call
    // only.
    auto stream = owned (new MemoryStream (const_cast<char*> (state.data()), (TSize) state.size()));
    if (impl->component->setState (stream) != kResultOk)
        fail (impl->name + " refused the state");
}

std::vector<char> SdkHost::getState()
{
    auto stream = owned (new MemoryStream());
    if (impl->component->getState (stream) != kResultOk)
        fail (impl->name + " gave no state");
    // Copies the bytes out before the stream, which owns them, is released.
    return { stream->getData(), stream->getData() + stream->getSize() };
}

void SdkHost::prepare (int maxBlock)
{
    auto& i = *impl;
    // setupProcessing() is allowed only while the component is inactive. Clearing active here also
    // keeps the destructor from stopping it twice if a step below throws.
    if (i.active)
    {
        i.processor->setProcessing (false);
        i.component->setActive (false);
        i.active = false;
    }

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, i.sampleRate };
    if (i.processor->setupProcessing (setup) != kResultOk)
        fail (i.name + " refused blocks of " + std::to_string (maxBlock));
    if (i.component->setActive (true) != kResultOk)
        fail ("could not activate " + i.name);
    i.active = true;
    // Many plug-ins answer kNotImplemented; that is no refusal.
    i.processor->setProcessing (true);

    // Both sets of buffers start at zero, and the inputs stay silent because the host writes
    // nothing to them.
    i.inputs.prepare (i.inputChannels, maxBlock);
    i.outputs.prepare (i.outputChannels, maxBlock);

    auto& data = i.data;
    // The bus pointers are taken afresh because the vectors may have moved. Fields not set below
    // stay zero or null, outputEvents among them, so the plug-in gets no list for events of its
    // own.
    data = {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numInputs = (int32) i.inputs.buses.size();
    data.numOutputs = (int32) i.outputs.buses.size();
    data.inputs = i.inputs.buses.data();
    data.outputs = i.outputs.buses.data();
    data.inputParameterChanges = &i.inputChanges;
    data.outputParameterChanges = &i.outputChanges;
    data.inputEvents = &i.events;
    data.processContext = &i.context;
}

void SdkHost::addNote (int sampleOffset, int pitch, float velocity, bool on)
{
    Vst::Event e {};
    e.sampleOffset = sampleOffset;
    e.type = on ? Vst::Event::kNoteOnEvent : Vst::Event::kNoteOffEvent;
    // Both events use channel 0 and note ID -1, which means no ID, so a note-off finds its note by
    // pitch. The two structs order their fields differently.
    if (on)
        e.noteOn = { 0, (int16) pitch, 0.0f, velocity, 0, -1 };
    else
        e.noteOff = { 0, (int16) pitch, velocity, -1, 0.0f };
    impl->events.addEvent (e);
}

// numSamples must not exceed the maxBlock of the last prepare(), since the channels lie back to
// back in one allocation.
bool SdkHost::process (int numSamples, std::int64_t sample, double bpm)
{
    auto& i = *impl;
    // In quarter notes: at 120 BPM and 48 kHz, sample 120000 gives 5.0, and the 4/4 bar holding it
    // starts at 4.0.
    const auto ppq = (double) sample * bpm / (60.0 * i.sampleRate);
    i.context.projectTimeSamples = sample;
    i.context.continousTimeSamples = sample;
    i.context.projectTimeMusic = ppq;
    i.context.barPositionMusic = std::floor (ppq / 4.0) * 4.0;
    i.context.tempo = bpm;

    i.data.numSamples = numSamples;
    const auto result = i.processor->process (i.data);
    // Emptied even if the block was refused, so its notes are not played again in the next one.
    i.events.count = 0;
    return result == kResultOk;
}

// Valid only after prepare(), as there are no buses before it, and for a channel below
// getNumOutputChannels(). The next prepare() can invalidate the pointer.
const float* SdkHost::getOutput (int channel) const
{
    return impl->outputs.buses[0].channelBuffers32[channel];
}

int SdkHost::getNumOutputChannels() const
{
    return impl->outputs.buses[0].numChannels;
}
