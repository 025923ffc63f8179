// Loads the built VST3 bundle through the framework's own VST3 hosting, as a
// DAW would, and plays it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

LoadedPlugin loadVelmorin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, VELMORIN_VST3_BUNDLE);

    LoadedPlugin plugin;
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << VELMORIN_VST3_BUNDLE << ", found " << found.size();
        return plugin;
    }

    plugin.description = *found[0];
    juce::String error;
    plugin.instance = format.createInstanceFromDescription (plugin.description, 48000.0, 512, error);
    EXPECT_NE (plugin.instance, nullptr) << error;
    return plugin;
}

// A JUCE-built VST3 adds hidden parameters through which hosts deliver MIDI
// controllers, and a bypass parameter; the instrument's own are the others.
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> own;
    for (auto* p : instance.getParameters())
    {
        const auto name = p->getName (100);
        if (! name.startsWith ("MIDI CC ") && ! p->isMetaParameter() && p != instance.getBypassParameter())
            own.add (p);
    }
    return own;
}
}

TEST (Vst3Module, DescribesItselfAsTheInstrument)
{
    const auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    const auto& d = plugin.description;

    EXPECT_EQ (d.name, "Velmorin");
    EXPECT_EQ (d.manufacturerName, "Norvak_Sonics");
    EXPECT_EQ (d.version, "1.5.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Instrument")) << d.category;
    EXPECT_EQ (d.numInputChannels, 0);

    auto& instance = *plugin.instance;
    EXPECT_TRUE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_EQ (instance.getBusCount (true), 0);
    ASSERT_EQ (instance.getBusCount (false), 16);
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "MAIN");
    EXPECT_EQ (instance.getBus (false, 11)->getName(), "B");
}

TEST (Vst3Module, ExposesTheParametersInOrder)
{
    const auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);

    const auto params = ownParameters (*plugin.instance);
    ASSERT_EQ (params.size(), 554);
    EXPECT_EQ (params[0]->getName (100), "C Carrier Frequency");
    EXPECT_EQ (params[45]->getName (100), "C Mute");
    EXPECT_EQ (params[46]->getName (100), "C# Carrier Frequency");
    EXPECT_EQ (params[552]->getName (100), "Output Amplitude");
    EXPECT_EQ (params[553]->getName (100), "Polyphony");
    EXPECT_FALSE (params[553]->isAutomatable());
    EXPECT_EQ (params[3]->getCurrentValueAsText(), "C2");
}

TEST (Vst3Module, PlaysANoteAudiblyAndFinitely)
{
    const auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;

    instance.enableAllBuses();
    instance.prepareToPlay (48000.0, 512);

    float peak = 0.0f;
    for (int block = 0; block < 100; ++block)
    {
        juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), 512);
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (3, 60, 1.0f), 10);
        if (block == 1)
            midi.addEvent (juce::MidiMessage::noteOff (3, 60), 0);

        instance.processBlock (buffer, midi);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto y = buffer.getSample (c, i);
                ASSERT_TRUE (std::isfinite (y));
                peak = std::max (peak, std::abs (y));
            }
    }

    instance.releaseResources();
    EXPECT_GT (peak, 0.05f);
    EXPECT_LT (peak, 1.2f);
}
