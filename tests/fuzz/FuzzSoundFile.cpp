// Arbitrary bytes read as a sound file and applied to a part, as choosing a
// user sound from the part's menu does.

#include "FuzzCommon.h"
#include "state/ExternalXml.h"
#include "state/SoundPresets.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzedProcessor();
    static SoundPresets sounds (5, processor.parameters, processor.randomizer, processor.factorySounds, processor.soundNames);

    if (auto sound = ExternalXml::parse (reinterpret_cast<const char*> (data), size))
        sounds.applySound (sound.get());
    return 0;
}
