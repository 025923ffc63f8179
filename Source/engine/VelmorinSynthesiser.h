#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The framework's synthesiser with a voice-stealing choice that never touches
// the heap. JUCE 7.0.5 clears and refills an internal array on every steal,
// which frees and re-allocates on the audio thread; this picks exactly the voice
// that the framework's rules would pick, by scanning instead of sorting.
class VelmorinSynthesiser : public juce::Synthesiser
{
protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                              int midiChannel, int midiNoteNumber) const override;
};
