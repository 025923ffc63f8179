// Arbitrary bytes handed to the plug-in as a host state, then saved again.

#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzedProcessor();
    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return 0;
}
