#include "SoundParameters.h"

namespace SoundParameters
{
const std::array<juce::StringArray, 12>& partParameterIds()
{
    static const auto ids = []
    {
        std::array<juce::StringArray, 12> result;
        for (int part = 0; part < 12; ++part)
            for (const auto param : order)
                result[(size_t) part].add (partParameterIdString (param, part));
        return result;
    }();
    return ids;
}
}
