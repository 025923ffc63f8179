// Arbitrary bytes read as a MIDI file dropped on the pattern view, at each
// step rate, with swing and with a Pattern Select channel; what it gives must
// be a pattern the bank holds.

#include "sequencer/PatternMidiImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    for (int rate = 0; rate < 5; ++rate)
    {
        StepSequencer::Settings settings;
        settings.rateIndex = rate;
        settings.swing = 50.0 + 6.0 * rate;
        settings.fillRateIndex = rate;
        settings.selectChannel = rate * 4;
        const auto result = PatternMidiImport::read (data, size, settings);
        if (result.pattern && (result.pattern->length < 1 || result.pattern->length > PatternBank::maxSteps))
            std::abort();
        if (! result.pattern && result.message.isEmpty())
            std::abort();
    }
    return 0;
}
