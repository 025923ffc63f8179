// The voice against an independent rendering of its equations in long double
// with the standard library's exact functions. Any faster formulation of the
// per-sample work (sines, tangent, curve powers, tanh) must keep the output
// within 1e-5 of it on settings that are not chaotic: no feedback, resonance
// below 90 % and cutoffs above the region where the filter rings by itself.

#include "FourLanesToARegister.h"
#include "TestHelpers.h"
#include "engine/VelmorinSynthSound.h"
#include "engine/VelmorinSynthesiser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
using Real = long double;

// One hit of part 0, sample by sample, straight from the equations.
std::vector<float> referenceHit (const PartEngineSettings& s, float velocity, double sampleRate, int numSamples)
{
    const Real twoPi = 6.283185307179586476925286766559L;
    const Real fs = sampleRate;
    const Real fc = s.carrierFreq, fm = s.modulatorFreq;
    const Real depth = s.fmDepth, sweep = (Real) s.pitchDepth * (3000.0L - fc);
    const Real m = s.filterModDepth;
    const Real ampGain = s.velocityTracking ? (Real) velocity : 1.0L;
    // Stage lengths are counted in samples held as float, so their rounding
    // decides on which sample a stage ends.
    const auto samples = [&] (float ms) { return (Real) (float) ((double) ms * sampleRate * 0.001); };
    const Real attackLength = samples (s.attackMs), releaseLength = samples (s.releaseMs);
    const Real pitchLength = samples (s.pitchReleaseMs);
    const Real q = (Real) s.resonance * s.resonance * 9.5L + 0.5L;

    Real carrierPhase = 0, modulatorPhase = 0, s1 = 0, s2 = 0;
    int ampPosition = 0, pitchPosition = 0;
    bool attack = true, release = false, finished = false, pitchActive = true, pitchFinished = false;
    std::vector<float> out;

    for (int n = 0; n < numSamples && ! finished; ++n)
    {
        Real d = 0;
        if (pitchActive)
        {
            if (pitchPosition > pitchLength || pitchLength == 0)
            {
                pitchActive = s.pitchLoop;
                pitchFinished = ! s.pitchLoop;
                pitchPosition = 0;
            }
            else
            {
                d = std::pow (std::max (0.0L, 1.0L - pitchPosition / pitchLength), (Real) s.pitchCurve);
                ++pitchPosition;
            }
        }
        if (pitchFinished)
            d = 0;

        const auto sM = std::sin (modulatorPhase);
        const auto sC = std::sin (carrierPhase);
        const auto modulatorIncrement = twoPi / fs * fm;
        const auto carrierIncrement = twoPi / fs * (fc + d * sweep + depth * 3000.0L * sM);

        Real e = 0;
        if (attack)
        {
            if (ampPosition > attackLength || attackLength == 0) { attack = false; release = true; ampPosition = 0; }
            else { e = std::pow (ampPosition / attackLength, (Real) s.attackCurve); ++ampPosition; }
        }
        if (release)
        {
            if (ampPosition > releaseLength || releaseLength == 0) { release = false; finished = true; }
            else { e = std::pow (std::max (0.0L, 1.0L - ampPosition / releaseLength), (Real) s.releaseCurve); ++ampPosition; }
        }
        const auto a = finished ? 0.0L : std::min (1.0L, e) * ampGain;

        const auto source = m > 0 ? d : a;
        const auto f = std::clamp ((Real) s.cutoff + m * m * (18000.0L - s.cutoff) * source, 40.0L, 18000.0L);
        const auto g = std::tan (twoPi / 2 * f / fs);
        const auto r2 = 1.0L / q;
        const auto hp = (sC - (r2 + g) * s1 - s2) / (1.0L + r2 * g + g * g);
        const auto bp = std::tanh (1.05L * (g * hp + s1));
        s1 = g * hp + bp;
        const auto lp = g * bp + s2;
        s2 = g * bp + lp;

        Real filtered = 0;
        switch (s.filterMode)
        {
            case 0: filtered = lp; break;
            case 1: filtered = hp; break;
            case 2: filtered = bp; break;
            default: filtered = 0.5L * lp + 0.5L * hp; break;
        }

        out.push_back ((float) std::tanh (filtered * a * (Real) s.driveGain));
        modulatorPhase += modulatorIncrement;
        if (modulatorPhase > twoPi) modulatorPhase -= twoPi;
        carrierPhase += carrierIncrement;
        if (carrierPhase > twoPi) carrierPhase -= twoPi;
    }
    return out;
}

struct GoldenCase
{
    const char* name;
    PartEngineSettings settings;
};

PartEngineSettings base()
{
    PartEngineSettings s;
    s.carrierFreq = 180.0f;
    s.modulatorFreq = 333.0f;
    s.attackMs = 2.0f;
    s.releaseMs = 400.0f;
    s.cutoff = 2500.0f;
    s.velocityTracking = true;
    return s;
}

std::vector<GoldenCase> goldenCases()
{
    std::vector<GoldenCase> cases;
    auto add = [&] (const char* name, auto&& change) { auto s = base(); change (s); cases.push_back ({ name, s }); };

    add ("plain low-pass", [] (auto&) {});
    add ("deep FM", [] (auto& s) { s.fmDepth = 0.8f; s.carrierFreq = 900.0f; });
    add ("pitch sweep with curve", [] (auto& s) { s.pitchDepth = 0.7f; s.pitchCurve = 6.5f; s.pitchReleaseMs = 120.0f; });
    add ("looping pitch", [] (auto& s) { s.pitchDepth = 0.3f; s.pitchLoop = true; s.pitchReleaseMs = 25.0f; });
    add ("envelope curves", [] (auto& s) { s.attackMs = 40.0f; s.attackCurve = 3.3f; s.releaseCurve = 12.7f; });
    add ("cutoff swept by the pitch envelope", [] (auto& s) { s.filterModDepth = 0.6f; s.pitchReleaseMs = 80.0f; s.resonance = 0.5f; });
    add ("cutoff swept by the amplitude", [] (auto& s) { s.filterModDepth = -0.8f; s.resonance = 0.4f; s.filterMode = 2; });
    add ("high-pass with drive", [] (auto& s) { s.filterMode = 1; s.cutoff = 800.0f; s.driveGain = 8.0f; s.fmDepth = 0.2f; });
    add ("notch", [] (auto& s) { s.filterMode = 3; s.cutoff = 1200.0f; s.resonance = 0.85f; s.carrierFreq = 1100.0f; });
    add ("resonant band-pass", [] (auto& s) { s.filterMode = 2; s.cutoff = 3000.0f; s.resonance = 0.89f; s.fmDepth = 0.3f; });
    return cases;
}
}

TEST (GoldenRender, VoiceMatchesTheEquationsInExactArithmetic)
{
    double largest = 0.0;

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : goldenCases())
        {
            VoiceRig rig (rate);
            rig.settings[0] = c.settings;
            rig.start (60, 0.9f);
            const auto length = (int) (0.45 * rate);
            const auto voice = rig.render (length, 0, 128);
            const auto reference = referenceHit (c.settings, 0.9f, rate, length);

            double worst = 0.0;
            for (size_t i = 0; i < reference.size(); ++i)
                worst = std::max (worst, (double) std::abs (voice[i] - reference[i]));

            EXPECT_LT (worst, 1e-5) << c.name << " at " << rate << " Hz";
            largest = std::max (largest, worst);
            EXPECT_GT (peakOf (reference), 0.01f) << c.name;
        }
    }

    RecordProperty ("largest_difference", juce::String (largest).toStdString());
    std::printf ("largest difference from the reference: %.3g\n", largest);
}

// The same hits rendered by the synthesiser among other sounding voices, which
// puts them into vector lanes: the last of 1, 3, 8 or 16 voices, so in a block
// of lanes on its own, beside others, and in the second and fourth block, with
// eight and with four lanes to a register. The other voices play the other
// cases on other parts, with other filter modes.
TEST (GoldenRender, VoicesSideBySideMatchTheEquationsInExactArithmetic)
{
    constexpr double rate = 48000.0;
    const auto cases = goldenCases();
    const auto length = (int) (0.45 * rate);

    for (const auto numVoices : { 1, 3, 8, 16 })
    {
        for (size_t c = 0; c < cases.size(); ++c)
        {
            PartEngineSettings settings[numParts];
            for (int part = 0; part < numParts; ++part)
                settings[part] = cases[(c + (size_t) part) % cases.size()].settings;

            VelmorinSynthesiser widest;
            FourLanesToARegister fourToARegister;
            for (auto* synth : { &widest, static_cast<VelmorinSynthesiser*> (&fourToARegister) })
            {
                for (int i = 0; i < numVoices; ++i)
                {
                    auto* voice = new VelmorinSynthVoice();
                    voice->setEngineSettings (settings);
                    synth->addVoice (voice);
                }
                synth->addSound (new VelmorinSynthSound());
                synth->setCurrentPlaybackSampleRate (rate);

                for (int i = 1; i < numVoices; ++i)
                    synth->noteOn (1, 60 + 1 + (i - 1) % (numParts - 1), 0.7f);
                synth->noteOn (1, 60, 0.9f);

                juce::AudioBuffer<float> buffer (numParts, length);
                buffer.clear();
                for (int start = 0; start < length; start += 128)
                    synth->renderNextBlock (buffer, {}, start, std::min (128, length - start));

                const auto reference = referenceHit (cases[c].settings, 0.9f, rate, length);
                double worst = 0.0;
                for (size_t i = 0; i < reference.size(); ++i)
                    worst = std::max (worst, (double) std::abs (buffer.getSample (0, (int) i) - reference[i]));

                EXPECT_LT (worst, 1e-5) << cases[c].name << ", " << numVoices << " voices"
                                        << (synth == &widest ? "" : ", four lanes to a register");
            }
        }
    }
}
