#pragma once

#include "PluginProcessor.h"

#include <functional>

// Renders a MIDI sequence (timestamps in seconds) through a processor, block by
// block, the way a host would.
struct OfflineRenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tailSeconds = 2.6; // rendered after the last event
    bool multiOut = false;    // false: the main stereo pair only

    // A host transport playing from the song start for this many quarter
    // notes at this tempo (none when 0), as a DAW's would for the sequencer.
    double transportQuarters = 0.0;
    double transportBpm = 120.0;

    // Called before every block with how far the render has come (0 to 1),
    // as a host's automation would move a parameter.
    std::function<void (double progress)> beforeBlock;

    // Asked after every block with how far the render has come; false ends
    // the render there, short.
    std::function<bool (double progress)> shouldContinue;
};

// The host-side buffer of every output channel for the whole render. In
// multi-out mode part p's bus is channels 2p and 2p + 1.
juce::AudioBuffer<float> renderOffline (VelmorinAudioProcessor& processor,
                                        const juce::MidiMessageSequence& sequence,
                                        const OfflineRenderSettings& settings);

// Reads a standard MIDI file into one sequence with timestamps in seconds.
juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& sequence);

// Writes a 32-bit float WAV file.
juce::Result writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio,
                           int firstChannel, int numChannels, double sampleRate);
