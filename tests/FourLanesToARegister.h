#pragma once

#include "engine/VelmorinSynthesiser.h"

// Four lanes to a register, as on processors without AVX-512, where the
// synthesiser picks them itself.
struct FourLanesToARegister : VelmorinSynthesiser
{
    using VelmorinSynthesiser::VelmorinSynthesiser;

    VoiceLanes<laneWidth> fourLanes;

    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override
    {
        renderVoicesIn (fourLanes, buffer, startSample, numSamples);
    }
    using juce::Synthesiser::renderVoices;
};
