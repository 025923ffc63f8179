// Arbitrary bytes handed to the plug-in as a host state, as a DAW restores a
// project into a live instance, then saved again.

#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzedProcessor();
    const auto before = processor.parameters.state;
    processor.setStateInformation (data, (int) size);

    // A state that was turned away left everything as it was: saving it again
    // would only repeat the last save.
    if (processor.parameters.state == before)
        return 0;

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return 0;
}
