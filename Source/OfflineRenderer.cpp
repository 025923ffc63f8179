/*
 * Runs a processor without a host, from a MIDI sequence to one audio buffer, and reads and writes
 * the files around that. renderOffline sets the bus layout, prepares the processor, then feeds it
 * block after block with the events that fall in each, while a PlayingTransport stands in for the
 * host's play head. readMidiFile yields a sequence in the seconds that renderOffline expects, and
 * writeWavFile saves chosen channels of its result.
 */
#include "OfflineRenderer.h"

#include <cmath>

namespace
{
juce::AudioProcessor::BusesLayout layoutFor (const juce::AudioProcessor& processor, bool multiOut)
{
    // Starts from the current layout, so inputs stay as they are. Output bus 0 is always on; buses
    // 1 to 11 follow multiOut and later ones are off.
    auto layout = processor.getBusesLayout();

    for (int bus = 0; bus < layout.outputBuses.size(); ++bus)
    {
        const auto enabled = bus == 0 || (multiOut && bus < 12);
        layout.outputBuses.getReference (bus) = enabled ? juce::AudioChannelSet::stereo()
                                                        : juce::AudioChannelSet::disabled();
    }

    return layout;
}

// A host's transport: playing from quarter 0 for a given number of quarters.
struct PlayingTransport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    static bool playsAt (int sample, const OfflineRenderSettings& settings)
    {
        return quartersAt (sample, settings) < settings.transportQuarters;
    }

    static double quartersAt (int sample, const OfflineRenderSettings& settings)
    {
        // At 120 BPM and 48000 Hz, sample 24000 is 24000 * 120 / (60 * 48000) = 1 quarter.
        return sample * settings.transportBpm / (60.0 * settings.sampleRate);
    }

    void moveTo (int sample, const OfflineRenderSettings& settings)
    {
        const auto quarters = quartersAt (sample, settings);
        // The position keeps growing after the end; only the playing flag drops.
        info.setIsPlaying (playsAt (sample, settings));
        info.setPpqPosition (quarters);
        info.setBpm (settings.transportBpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setTimeInSamples (sample);
    }

    PositionInfo info;
};
}

juce::AudioBuffer<float> renderOffline (VelmorinAudioProcessor& processor,
                                        const juce::MidiMessageSequence& sequence,
                                        const OfflineRenderSettings& settings)
{
    // The layout has to be set before the channel count is read below, since it decides how many
    // channels there are.
    processor.setBusesLayout (layoutFor (processor, settings.multiOut));
    processor.multiOutState = settings.multiOut;
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    PlayingTransport transport;
    if (settings.transportQuarters > 0.0)
        processor.setPlayHead (&transport);

    const auto transportSeconds = settings.transportQuarters * 60.0 / settings.transportBpm;
    const auto lastEventTime = juce::jmax (sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0, transportSeconds);
    const auto totalSamples = (int) std::ceil ((lastEventTime + settings.tailSeconds) * settings.sampleRate);
    const auto numChannels = processor.getTotalNumOutputChannels();

    juce::AudioBuffer<float> result (numChannels, totalSamples);
    juce::AudioBuffer<float> block (numChannels, settings.blockSize);
    juce::MidiBuffer midi;
    int nextEvent = 0;

    // A block that the transport's end falls in is cut there, so that the
    // sequencer stops on the same sample at every block size.
    auto transportEnd = (int) std::ceil (transportSeconds * settings.sampleRate);
    // The product above may round to a sample too many or too few. Both loops move to the first
    // sample where playsAt is false, the same test that moveTo uses, so the cut and the playing
    // flag agree. Without a transport this stays 0.
    while (transportEnd > 0 && ! PlayingTransport::playsAt (transportEnd - 1, settings))
        --transportEnd;
    while (PlayingTransport::playsAt (transportEnd, settings))
        ++transportEnd;

    for (int start = 0, length = 0; start < totalSamples; start += length)
    {
        length = juce::jmin (settings.blockSize, totalSamples - start);
        // With the end at sample 96000 and blocks of 512, the block from 95744 is cut to 256
        // samples and the next starts at 96000 with the transport stopped.
        if (start < transportEnd)
            length = juce::jmin (length, transportEnd - start);
        midi.clear();
        transport.moveTo (start, settings);

        for (; nextEvent < sequence.getNumEvents(); ++nextEvent)
        {
            const auto& message = sequence.getEventPointer (nextEvent)->message;
            // At 48000 Hz an event at 0.011 seconds is sample 528, so with blocks of 512 it waits
            // for the second block and gets offset 16 there. The sequence is in time order, so
            // nextEvent never has to go back; the jmax below puts negative times at 0.
            const auto position = (int) std::llround (message.getTimeStamp() * settings.sampleRate);

            if (position >= start + length)
                break;

            midi.addEvent (message, juce::jmax (0, position - start));
        }

        if (settings.beforeBlock)
            settings.beforeBlock ((double) start / (double) totalSamples);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, length);
        processor.processBlock (view, midi);

        // A program change is loaded on the message thread, which is this one.
        processor.loadPendingProgram();

        for (int channel = 0; channel < numChannels; ++channel)
            result.copyFrom (channel, start, view, channel, 0, length);

        if (settings.shouldContinue && ! settings.shouldContinue ((double) (start + length) / (double) totalSamples))
            break;
    }

    // The transport is a local object, so the processor must let go of it before this returns,
    // after an early break too.
    processor.setPlayHead (nullptr);
    processor.releaseResources();
    return result;
}

juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& sequence)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("MIDI file not found: " + file.getFullPathName());

    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;

    if (! stream.openedOk() || ! midiFile.readFrom (stream))
        return juce::Result::fail ("not a readable standard MIDI file: " + file.getFullPathName());

    // Has to come before the tracks are merged, since the tempo events of the whole file decide
    // the seconds. The caller's sequence is cleared only after a successful read.
    midiFile.convertTimestampTicksToSeconds();
    sequence.clear();

    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        sequence.addSequence (*midiFile.getTrack (track), 0.0);

    sequence.updateMatchedPairs();
    return juce::Result::ok();
}

juce::Result writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio,
                           int firstChannel, int numChannels, double sampleRate)
{
    // FileOutputStream would otherwise continue at the end of an existing file.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return juce::Result::fail ("cannot write " + file.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) numChannels, 32, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail ("cannot create a WAV writer for " + file.getFullPathName());

    stream.release(); // the writer owns the stream now

    // Wraps the wanted channels without copying: firstChannel 6 with two channels gives part 3 of
    // a multi-out render. The const_cast only satisfies the constructor, as the writer just reads.
    // firstChannel + numChannels must stay within audio's channels.
    if (! writer->writeFromAudioSampleBuffer (juce::AudioBuffer<float> (const_cast<float**> (audio.getArrayOfReadPointers()) + firstChannel,
                                                                         numChannels, audio.getNumSamples()),
                                              0, audio.getNumSamples()))
        return juce::Result::fail ("writing failed: " + file.getFullPathName());

    return juce::Result::ok();
}
