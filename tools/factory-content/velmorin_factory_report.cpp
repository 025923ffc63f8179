// velmorin-factory-report: renders every factory sound and kit found in a
// folder (the generator's output) and prints the measurements the factory
// content tests check, with a per-category summary. For designing sounds
// without rebuilding the plug-in.

#include "FactorySoundAnalysis.h"

#include "OfflineRenderer.h"

#include <iostream>
#include <map>

namespace
{
using namespace factory_analysis;

// A silent peak would be minus infinity in decibels, so it is floored and prints as -200.0; a gain
// of 0.5 gives about -6.0.
double decibels (double gain) { return juce::Decibels::gainToDecibels (gain, -200.0); }

// The column widths have to agree with the header that run prints. The two decibel columns come
// from one peak: first as the voice produced it, then scaled by levelGain. A name longer than 28
// characters is not cut and pushes its row to the right.
juce::String row (const juce::String& name, const HitMeasurement& m, double levelGain)
{
    return name.paddedRight (' ', 28)
         + juce::String (decibels (m.peak), 1).paddedLeft (' ', 7)
         + juce::String (decibels (m.peak * levelGain), 1).paddedLeft (' ', 7)
         + juce::String (m.lowShare, 2).paddedLeft (' ', 6)
         + juce::String (m.bodyShare, 2).paddedLeft (' ', 6)
         + juce::String (m.brightShare, 2).paddedLeft (' ', 6)
         + juce::String (m.highShare, 2).paddedLeft (' ', 6)
         + juce::String (m.strongestOctaveShare, 2).paddedLeft (' ', 6)
         + juce::String (m.periodicity, 2).paddedLeft (' ', 6)
         + juce::String (m.peakSeconds * 1000.0, 0).paddedLeft (' ', 6)
         + juce::String (m.decaySeconds, 2).paddedLeft (' ', 6);
}

// Gives minimum, median and maximum. The vector is taken by value, so sorting leaves the caller's
// order alone, and it must hold at least one value. An even count averages the middle two: 0.1,
// 0.4, 0.2, 0.3 gives "0.10 / 0.25 / 0.40".
juce::String summary (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto median = values.size() % 2 == 1 ? values[values.size() / 2]
                                               : 0.5 * (values[values.size() / 2 - 1] + values[values.size() / 2]);
    return juce::String (values.front(), 2) + " / " + juce::String (median, 2) + " / " + juce::String (values.back(), 2);
}

int run (const juce::File& folder, const juce::File& wavFolder)
{
    auto soundFiles = folder.getChildFile ("FactorySounds").findChildFiles (juce::File::findFiles, false, "*.vlms");
    auto kitFiles = folder.getChildFile ("FactoryKits").findChildFiles (juce::File::findFiles, false, "*.vlp");
    // Directory order depends on the file system; sorting keeps two reports comparable line by
    // line.
    soundFiles.sort();
    kitFiles.sort();

    // Holds the parameters that applySound writes and reads back; the hits themselves sound on a
    // fresh voice inside renderHit.
    VelmorinAudioProcessor processor;
    // Three lists per category, in this order: low share, high share, decay seconds.
    std::map<juce::String, std::array<std::vector<double>, 3>> byCategory;
    int failures = 0;

    std::cout << "sound                        peak  +lvl   low  body  brt   high  oct  per   pk ms decay  traits\n";
    for (const auto& file : soundFiles)
    {
        const auto sound = juce::parseXML (file);
        // A file that does not parse is skipped and does not enter the failure count.
        if (sound == nullptr)
            continue;

        const auto name = sound->getStringAttribute ("Sound_Name");
        // The category is the name's prefix: "KICK_Deep" gives "KICK". Without an underscore the
        // whole name is taken as the category.
        const auto category = name.upToFirstOccurrenceOf ("_", false, false);
        const auto settings = applySound (processor, *sound);
        // Read only after applySound, which has just written this sound's level to part C.
        // renderHit stops before the part level, so the gain is applied to the measured peak
        // instead.
        const auto levelGain = juce::Decibels::decibelsToGain (processor.parameters.getRawParameterValue ("C_Level")->load());
        // The fixed seed makes a sound measure the same on every run.
        const auto samples = renderHit (settings, 1);
        const auto m = measureHit (samples);

        if (wavFolder != juce::File())
        {
            juce::AudioBuffer<float> audio (1, (int) samples.size());
            audio.copyFrom (0, 0, samples.data(), (int) samples.size());
            writeWavFile (wavFolder.getChildFile (name + ".wav"), audio, 0, 1, sampleRate);
        }
        auto problems = checkCategoryTraits (category, m);
        // 0.0316 is about -30 dBFS, taken before the part level, whereas the clipping test
        // includes it: a peak of 0.8 with +3 dB (gain 1.41) reaches 1.13 and is flagged.
        if (m.peak < 0.0316f) problems << " quiet";
        if (m.peak * levelGain > 1.0) problems << " clips";
        // Rendering stops at 3 s, so this catches a hit still above the silence threshold close to
        // that limit.
        if (m.decaySeconds >= 2.6) problems << " long";
        // Counts sounds, not problems: a sound with three remarks adds one.
        failures += problems.isNotEmpty() ? 1 : 0;

        std::cout << row (name, m, levelGain) << "  " << problems << "\n";
        // The entry is created on first use and filled at once, so summary never receives an empty
        // list.
        auto& c = byCategory[category];
        c[0].push_back (m.lowShare);
        c[1].push_back (m.highShare);
        c[2].push_back (m.decaySeconds);
    }

    std::cout << "\ncategory  count  low share <250 Hz    high share >4 kHz    decay s (min / median / max)\n";
    for (const auto& [category, values] : byCategory)
        std::cout << category.paddedRight (' ', 10) << juce::String ((int) values[0].size()).paddedLeft (' ', 5) << "  "
                  << summary (values[0]).paddedRight (' ', 21) << summary (values[1]).paddedRight (' ', 21)
                  << summary (values[2]) << "\n";

    std::cout << "\nkit                     mix dBFS  quietest part dBFS\n";
    for (const auto& file : kitFiles)
    {
        const auto kit = juce::parseXML (file);
        if (kit == nullptr)
            continue;
        // The morph amount stays at its default of 0, the end of the knob where the kit's own
        // sounds play.
        const auto m = measureKit (*kit, 1);
        const auto quietest = *std::min_element (m.partPeaks.begin(), m.partPeaks.end());
        juce::String parts;
        // Peaks are listed in part order, C to B, so a quiet part can be found by its place in the
        // row.
        for (auto p : m.partPeaks)
            parts << juce::String (decibels (p), 0) << " ";
        std::cout << kit->getStringAttribute ("Kit_Name").paddedRight (' ', 22) << juce::String (decibels (m.mixPeak), 1).paddedLeft (' ', 9)
                  << juce::String (decibels (quietest), 1).paddedLeft (' ', 9) << "   " << parts << "\n";
    }

    std::cout << "\n" << failures << " sounds miss a check\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Must be alive before run creates a processor and until the last one is gone, since JUCE's
    // message-thread services depend on it.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // velmorin-factory-report [RESOURCES_FOLDER [WAV_FOLDER]]
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Relative arguments are resolved against the working directory; an absolute path is used as
    // it is.
    const auto folder = cwd.getChildFile (argc > 1 ? argv[1] : "Resources");
    juce::File wavFolder;
    if (argc > 2)
    {
        wavFolder = cwd.getChildFile (argv[2]);
        wavFolder.createDirectory();
    }
    return run (folder, wavFolder);
}
