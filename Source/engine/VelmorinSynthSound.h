#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Every note on every channel plays; the voice maps the pitch class to a part.
class VelmorinSynthSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};
