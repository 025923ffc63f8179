#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ParameterTree
{
// Installs a tree of parameter values whole, as a kit or a host's state brings
// it. A parameter the tree holds no value of gets its current value written
// in: the framework writes a missing value without the undo manager, which
// would leave that parameter's first change out of the undo history (every
// kit and state saved before MORPH existed lacks its value).
void replace (juce::AudioProcessorValueTreeState&, const juce::ValueTree&);
}
