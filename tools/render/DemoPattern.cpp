#include "DemoPattern.h"

namespace
{
constexpr double beatsPerMinute = 120.0;
constexpr int bars = 4;
constexpr int stepsPerBar = 16;

// One row per part, C to B; one character per sixteenth note of a bar:
// 'X' accent, 'x' normal hit, 'o' soft hit, '.' rest.
const char* const rows[] = {
    "X.....x...X.....", // C   kick
    "........o.....x.", // C#  second kick
    "....X.......X...", // D   snare
    "..o.......o....o", // D#  second snare
    "x.x.x.x.x.x.x.x.", // E   closed hat
    ".o.o.o.o.o.o.o.o", // F   second hat
    "...x.....x..x...", // F#  percussion
    "......x.......o.", // G   second percussion
    "x...............", // G#  effect
    "..............x.", // A   second effect
    "X.....x.........", // A#  synth
    "........x.....o.", // B   second synth
};

float velocityFor (char step)
{
    switch (step)
    {
        case 'X': return 1.0f;
        case 'x': return 0.8f;
        case 'o': return 0.55f;
        default:  return 0.0f;
    }
}
}

juce::MidiMessageSequence makeDemoPattern()
{
    juce::MidiMessageSequence sequence;
    const auto stepSeconds = 60.0 / beatsPerMinute / 4.0;

    for (int bar = 0; bar < bars; ++bar)
    {
        for (int part = 0; part < 12; ++part)
        {
            for (int step = 0; step < stepsPerBar; ++step)
            {
                const auto velocity = velocityFor (rows[part][step]);
                if (velocity <= 0.0f)
                    continue;

                const auto time = (bar * stepsPerBar + step) * stepSeconds;
                const auto note = 48 + part;
                sequence.addEvent (juce::MidiMessage::noteOn (10, note, velocity), time);
                sequence.addEvent (juce::MidiMessage::noteOff (10, note), time + stepSeconds * 0.5);
            }
        }
    }

    sequence.updateMatchedPairs();
    return sequence;
}
