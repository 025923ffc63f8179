#include "FactorySoundAnalysis.h"

#include "OfflineRenderer.h"
#include "engine/VelmorinSynthVoice.h"
#include "state/SoundsBStorage.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace factory_analysis
{
PartEngineSettings applySound (VelmorinAudioProcessor& processor, const juce::XmlElement& sound, int part)
{
    for (int i = 0; i < sound.getNumAttributes(); ++i)
    {
        const auto name = sound.getAttributeName (i);
        if (auto* parameter = processor.parameters.getParameter (partPrefix (part) + "_" + name))
            parameter->setValueNotifyingHost ((float) sound.getAttributeValue (i).getDoubleValue());
    }

    // Factory sounds carry no feedback mode: applying one selects the first.
    if (auto* mode = processor.parameters.getParameter (partPrefix (part) + "_oscillator_feedback_mode"))
        mode->setValueNotifyingHost (0.0f);

    return makePartEngineSettings (lookUpPartValuePointers (processor.parameters, part));
}

std::vector<float> renderHit (const PartEngineSettings& settings, juce::int64 seed, double maxSeconds)
{
    constexpr int blockSize = 512;
    const auto maxSamples = (int) (maxSeconds * sampleRate);

    PartEngineSettings all[numParts];
    std::fill (std::begin (all), std::end (all), settings);

    VelmorinSynthVoice voice;
    voice.setCurrentPlaybackSampleRate (sampleRate);
    voice.setRandomSeed (seed);
    voice.setEngineSettings (all);
    voice.startNote (60, 1.0f, nullptr, 0); // note 60 plays part C

    juce::AudioBuffer<float> block (numParts, blockSize);
    std::vector<float> samples;
    bool started = false;

    // A released hit leaves the voice writing nothing; a slow attack may start
    // with exact zeros, so only a silent block after the sound has begun ends it.
    while ((int) samples.size() < maxSamples)
    {
        block.clear();
        voice.setEngineSettings (all);
        voice.renderNextBlock (block, 0, blockSize);

        const auto* data = block.getReadPointer (0);
        const bool silent = std::all_of (data, data + blockSize, [] (float x) { return x == 0.0f; });

        if (started && silent)
            break;

        started = started || ! silent;
        samples.insert (samples.end(), data, data + blockSize);
    }

    return samples;
}

namespace
{
double periodicityOf (const std::vector<float>& x, size_t from, size_t length)
{
    if (from + length + 960 > x.size())
        return 0.0;

    double best = 0.0;

    // Lags of 0.5 to 20 ms: pitches from 2 kHz down to 50 Hz.
    for (size_t lag = 24; lag <= 960; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t i = from; i < from + length; ++i)
        {
            xy += (double) x[i] * x[i + lag];
            xx += (double) x[i] * x[i];
            yy += (double) x[i + lag] * x[i + lag];
        }
        if (xx > 0.0 && yy > 0.0)
            best = std::max (best, xy / std::sqrt (xx * yy));
    }

    return best;
}
} // namespace

HitMeasurement measureHit (const std::vector<float>& samples)
{
    HitMeasurement m;

    size_t lastLoud = 0, peakIndex = 0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto x = samples[i];
        if (! std::isfinite (x))
        {
            m.finite = false;
            return m;
        }
        const auto magnitude = std::abs (x);
        if (magnitude > m.peak)
        {
            m.peak = magnitude;
            peakIndex = i;
        }
        if (magnitude >= silenceThreshold)
            lastLoud = i + 1;
    }

    m.peakSeconds = (double) peakIndex / sampleRate;
    m.decaySeconds = (double) lastLoud / sampleRate;

    if (samples.empty() || m.peak == 0.0f)
        return m;

    // The whole hit in one zero-padded transform: energy per frequency bin.
    int order = 1;
    while ((size_t) (1 << order) < samples.size())
        ++order;
    const auto size = (size_t) 1 << order;

    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size, 0.0f);
    std::copy (samples.begin(), samples.end(), data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    const auto binHz = sampleRate / (double) size;
    double total = 0.0, low = 0.0, body = 0.0, bright = 0.0, high = 0.0;
    std::array<double, 10> octaves {}; // below 62.5 Hz, then octaves up to 16 kHz and above

    for (size_t bin = 1; bin <= size / 2; ++bin)
    {
        const auto energy = (double) data[bin] * data[bin];
        const auto hz = (double) bin * binHz;
        total += energy;
        if (hz < 250.0) low += energy;
        if (hz >= 150.0 && hz < 2000.0) body += energy;
        if (hz >= 2000.0) bright += energy;
        if (hz >= 4000.0) high += energy;

        const auto octave = hz < 62.5 ? 0 : std::min (9, 1 + (int) std::floor (std::log2 (hz / 62.5)));
        octaves[(size_t) octave] += energy;
    }

    if (total > 0.0)
    {
        m.lowShare = low / total;
        m.bodyShare = body / total;
        m.brightShare = bright / total;
        m.highShare = high / total;
        m.strongestOctaveShare = *std::max_element (octaves.begin(), octaves.end()) / total;
    }

    // Pitch is judged on 50 ms once the attack transient has passed.
    const auto from = std::max<size_t> (peakIndex, (size_t) (0.02 * sampleRate));
    m.periodicity = periodicityOf (samples, from, (size_t) (0.05 * sampleRate));
    return m;
}

juce::String checkCategoryTraits (const juce::String& category, const HitMeasurement& hit)
{
    juce::StringArray missing;
    const auto require = [&] (bool condition, const char* what) { if (! condition) missing.add (what); };

    // A kick is mostly low end and hits at once.
    if (category == "KICK")
    {
        require (hit.lowShare > 0.5, "half its energy below 250 Hz");
        require (hit.peakSeconds < 0.05, "its peak within 50 ms");
    }
    // A hat is mostly top end and short.
    else if (category == "HAT")
    {
        require (hit.highShare > 0.5, "half its energy above 4 kHz");
        require (hit.decaySeconds < 1.0, "silence within 1 s");
    }
    // A snare has a body and a bright, noisy part.
    else if (category == "SNR")
    {
        require (hit.bodyShare >= 0.15, "a body (15 % of its energy from 150 Hz to 2 kHz)");
        require (hit.brightShare >= 0.2, "a bright part (20 % of its energy above 2 kHz)");
        require (hit.peakSeconds < 0.05, "its peak within 50 ms");
    }
    // Percussion is struck: loudest right at the start.
    else if (category == "PERC")
    {
        require (hit.peakSeconds < 0.1, "its peak within 100 ms");
    }
    // An effect is an event you follow, not a click.
    else if (category == "FX")
    {
        require (hit.decaySeconds >= 0.25, "at least 250 ms of sound");
    }
    // A synth sound has a pitch you can hum and lasts long enough to hear it.
    else if (category == "SYNTH")
    {
        require (hit.periodicity >= 0.6, "a clear pitch (periodicity 0.6)");
        require (hit.decaySeconds >= 0.15, "at least 150 ms of sound");
    }
    // Noise is broadband and bright, not one tone.
    else if (category == "NOISE")
    {
        require (hit.strongestOctaveShare <= 0.5, "no octave band with half its energy");
        require (hit.brightShare >= 0.3, "30 % of its energy above 2 kHz");
        require (hit.periodicity < 0.5, "no pitch (periodicity below 0.5)");
    }
    else
    {
        missing.add ("a known category");
    }

    return missing.joinIntoString ("; ");
}

KitMeasurement measureKit (const juce::XmlElement& kit, juce::int64 seed, float morphPercent)
{
    KitMeasurement result;

    // The hit comes after the output gain has ramped up from its initial 0.
    constexpr double hitSeconds = 0.1;
    juce::MidiMessageSequence hit;
    for (int part = 0; part < numParts; ++part)
        hit.addEvent (juce::MidiMessage::noteOn (1, 48 + part, 1.0f), hitSeconds);

    for (const bool multiOut : { false, true })
    {
        VelmorinAudioProcessor processor;
        processor.parameters.replaceState (juce::ValueTree::fromXml (kit));

        const auto set = [&] (const juce::String& id, float plain)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        };

        set (ParameterIds::polyphony, 2.0f); // sixteen voices: all twelve parts at once
        for (int part = 0; part < numParts; ++part)
        {
            set (partParameterIdString (PartParam::triggerProbability, part), 100.0f);
            set (partParameterIdString (PartParam::velocityRandomAmount, part), 0.0f);
        }
        processor.soundsB.set (SoundsBStorage::read (kit.getChildByName (SoundsBStorage::tag),
                                                     SoundsB::fromParameters (processor.parameters, processor.soundNames),
                                                     processor.parameters));
        set (ParameterIds::morph, morphPercent);

        OfflineRenderSettings settings;
        settings.sampleRate = sampleRate;
        settings.tailSeconds = 0.7;
        settings.multiOut = multiOut;

        // The first block applies the polyphony; seed the new voices after it.
        processor.setRateAndBufferSizeDetails (sampleRate, settings.blockSize);
        processor.prepareToPlay (sampleRate, settings.blockSize);
        juce::AudioBuffer<float> warmUp (processor.getTotalNumOutputChannels(), settings.blockSize);
        juce::MidiBuffer noMidi;
        processor.processBlock (warmUp, noMidi);
        processor.seedRandomGenerators (seed);

        const auto audio = renderOffline (processor, hit, settings);

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (channel, i)))
                    result.finite = false;

        if (! multiOut)
            result.mixPeak = juce::jmax (audio.getMagnitude (0, 0, audio.getNumSamples()),
                                         audio.getMagnitude (1, 0, audio.getNumSamples()));
        else
            for (int part = 0; part < numParts; ++part)
                result.partPeaks[(size_t) part] = juce::jmax (audio.getMagnitude (2 * part, 0, audio.getNumSamples()),
                                                              audio.getMagnitude (2 * part + 1, 0, audio.getNumSamples()));
    }

    return result;
}
} // namespace factory_analysis
