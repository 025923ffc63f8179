// Arbitrary bytes read as a MIDI map file, then a block of every controller applied.

#include "FuzzCommon.h"
#include "state/ExternalXml.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzedProcessor();
    if (auto map = ExternalXml::parse (reinterpret_cast<const char*> (data), size))
        processor.ccMapper.loadFromXml (*map);

    static const auto controllers = []
    {
        juce::MidiBuffer midi;
        for (int c = 0; c < 128; ++c)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, c, c), c);
        return midi;
    }();
    processor.ccMapper.processMidi (controllers);
    return 0;
}
