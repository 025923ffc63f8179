/*
 * Turns a part's parameter values into engine settings and blends two sets of them. A table built
 * on first use says for each parameter whether it keeps A's value, glides through its normalised
 * range or switches at one half, and valueBetween applies that rule for SoundMorph::between and
 * MorphedPart alike. MorphedPart keeps the normalised ends from block to block, so update converts
 * just the values that changed, and a blend then costs only the way back. update has to take in A
 * and B before valuesAt can answer for them.
 */
#include "SoundMorph.h"

#include <algorithm>

namespace
{
enum class Way : std::uint8_t { fixed, continuous, stepped };

// How each parameter morphs, and its range, looked up once.
struct Table
{
    std::array<Way, numPartParameters> way {};
    std::array<juce::NormalisableRange<float>, numPartParameters> range;

    Table()
    {
        for (int i = 0; i < numPartParameters; ++i)
        {
            const auto param = (PartParam) i;
            range[(size_t) i] = partParameterRange (param);
            // isMorphed is asked first, so a switch such as solo stays fixed rather than stepped.
            way[(size_t) i] = ! SoundMorph::isMorphed (param) ? Way::fixed
                              : isSteppedPartParameter (param) ? Way::stepped
                                                               : Way::continuous;
        }
    }
};

const Table& table()
{
    // Built on the first call. MorphedPart's constructor makes that call, so update never has to
    // build the table on the audio thread.
    static const Table t;
    return t;
}

float normalised (const juce::NormalisableRange<float>& range, float value) noexcept
{
    // A value outside the range counts as its nearest end; the constructor's 0 may be one.
    return range.convertTo0to1 (std::clamp (value, range.start, range.end));
}

// The one rule for a value: the normalised values na and nb are those of a and b.
float valueBetween (Way way, const juce::NormalisableRange<float>& range, float a, float b, float na, float nb,
                    float amount) noexcept
{
    // The ends return before any arithmetic, because a trip through the normalised range and back
    // could alter the last bits.
    if (way == Way::fixed || a == b || amount <= 0.0f)
        return a;
    if (amount >= 1.0f)
        return b;
    if (way == Way::stepped)
        return amount < 0.5f ? a : b;
    // With na 0.2, nb 0.6 and amount 0.25 the place is 0.3, which the range then turns back into a
    // plain value along its own curve.
    return range.convertFrom0to1 (na + (nb - na) * amount);
}
} // namespace

PartEngineSettings makePartEngineSettings (const PartValues& v) noexcept
{
    const auto value = [&] (PartParam p) { return v[(size_t) p]; };
    const auto on = [&] (PartParam p) { return value (p) > 0.5f; };
    const auto range = [&] (PartParam p) { return RandomRange::fromParameter (value (p)); };

    PartEngineSettings s;
    s.carrierFreq = value (PartParam::carrierFreq);
    s.modulatorFreq = value (PartParam::modulatorFreq);
    s.fmDepth = value (PartParam::fmDepth) * 0.01f;
    // 100 % becomes 0.99, the same upper bound that drawOffsets uses for feedback.
    s.feedback = value (PartParam::oscillatorFeedback) * 0.01f * 0.99f;
    s.tunedMode = on (PartParam::tunedMode);
    s.carrierNote = value (PartParam::carrierNote);
    s.modulatorNote = value (PartParam::modulatorNote);
    s.carrierCents = value (PartParam::carrierCents) * 0.01f;
    s.modulatorCents = value (PartParam::modulatorCents) * 0.01f;
    s.feedbackMode = juce::roundToInt (value (PartParam::oscillatorFeedbackMode));
    s.attackMs = value (PartParam::ampEnvAttack);
    s.releaseMs = value (PartParam::ampEnvRelease);
    s.attackCurve = value (PartParam::ampEnvAttackCurve);
    s.releaseCurve = value (PartParam::ampEnvReleaseCurve);
    s.cutoff = value (PartParam::cutoff);
    s.resonance = value (PartParam::resonance) * 0.01f;
    s.filterMode = juce::roundToInt (value (PartParam::filterMode));
    s.filterModDepth = value (PartParam::filterModDepth) * 0.01f;
    s.pitchReleaseMs = value (PartParam::pitchEnvRelease);
    s.pitchCurve = value (PartParam::pitchEnvReleaseCurve);
    s.pitchLoop = on (PartParam::pitchEnvLoop);
    s.pitchDepth = value (PartParam::pitchEnvDepth) * 0.01f;
    s.triggerProbability = value (PartParam::triggerProbability) * 0.01f;
    s.velocityTracking = on (PartParam::velocityTracking);
    s.velocityRandomAmount = value (PartParam::velocityRandomAmount) * 0.01f;
    // 0 gives a gain of 1, 0.5 gives 50.5 and 1 gives 100.
    s.driveGain = 1.0f + 99.0f * value (PartParam::drive);

    s.carrierFreqRange = range (PartParam::carrierFreqProb);
    s.modulatorFreqRange = range (PartParam::modulatorFreqProb);
    s.carrierNoteRange = range (PartParam::carrierNoteProb);
    s.modulatorNoteRange = range (PartParam::modulatorNoteProb);
    s.fmDepthRange = range (PartParam::fmDepthProb);
    s.feedbackRange = range (PartParam::oscillatorFeedbackProb);
    s.attackRange = range (PartParam::ampEnvAttackProb);
    s.releaseRange = range (PartParam::ampEnvReleaseProb);
    s.attackCurveRange = range (PartParam::ampEnvAttackCurveProb);
    s.releaseCurveRange = range (PartParam::ampEnvReleaseCurveProb);
    s.cutoffRange = range (PartParam::cutoffProb);
    s.resonanceRange = range (PartParam::resonanceProb);
    s.filterModDepthRange = range (PartParam::filterModDepthProb);
    s.pitchDepthRange = range (PartParam::pitchEnvDepthProb);
    s.pitchReleaseRange = range (PartParam::pitchEnvReleaseProb);
    s.pitchCurveRange = range (PartParam::pitchEnvReleaseCurveProb);
    return s;
}

bool SoundMorph::isMorphed (PartParam param) noexcept
{
    return param != PartParam::pan && param != PartParam::triggerProbability && param != PartParam::velocityRandomAmount
           && param != PartParam::solo && param != PartParam::mute;
}

PartValues SoundMorph::between (const PartValues& a, const PartValues& b, float amount) noexcept
{
    const auto& t = table();
    PartValues result;
    for (size_t i = 0; i < result.size(); ++i)
    {
        const auto& range = t.range[i];
        // The zeros passed in the other cases are never used: valueBetween returns before it reads
        // na or nb.
        const auto continuous = t.way[i] == Way::continuous && a[i] != b[i];
        result[i] = valueBetween (t.way[i], range, a[i], b[i], continuous ? normalised (range, a[i]) : 0.0f,
                                  continuous ? normalised (range, b[i]) : 0.0f, amount);
    }
    return result;
}

MorphedPart::MorphedPart()
{
    const auto& t = table();
    // a and b start as all zeros, so their normalised copies must be those of 0: update refreshes
    // an entry only when its plain value changes.
    for (size_t i = 0; i < a.size(); ++i)
        normalisedA[i] = normalisedB[i] = normalised (t.range[i], 0.0f);
    knobSettings = makePartEngineSettings (a);
}

void MorphedPart::update (const PartValues& newA, const PartValues& newB, float amount) noexcept
{
    const auto soundChanged = newA != a || newB != b;
    if (! soundChanged && amount == knob)
        return;

    knob = amount;
    if (soundChanged)
    {
        // A voice compares this count with the one it last saw to learn that its own settings are
        // out of date.
        ++generation;

        // Automation mostly moves a value or two.
        const auto& t = table();
        // Worked out afresh over the whole set, since one changed value can remove the last
        // difference as well as add one.
        bDiffers = false;
        for (size_t i = 0; i < a.size(); ++i)
        {
            bDiffers = bDiffers || (t.way[i] != Way::fixed && newA[i] != newB[i]);
            if (t.way[i] != Way::continuous)
                continue;
            // a and b must still hold the previous values here, so they are replaced only after
            // the loop.
            if (newA[i] != a[i])
                normalisedA[i] = normalised (t.range[i], newA[i]);
            if (newB[i] != b[i])
                normalisedB[i] = normalised (t.range[i], newB[i]);
        }
        a = newA;
        b = newB;
    }

    // A part whose B is its A plays its A whatever the knob says.
    const auto before = atKnob;
    // valuesAt reads a, b, their normalised copies and bDiffers, so this has to follow their
    // update.
    atKnob = bDiffers ? valuesAt (amount) : a;
    // A knob move that leaves the values alone, as when only switches differ and it stays below
    // one half, keeps the settings as they are.
    if (soundChanged || atKnob != before)
        knobSettings = makePartEngineSettings (atKnob);
}

PartValues MorphedPart::valuesAt (float amount) const noexcept
{
    if (! bDiffers)
        return a;

    const auto& t = table();
    PartValues result;
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = valueBetween (t.way[i], t.range[i], a[i], b[i], normalisedA[i], normalisedB[i], amount);
    return result;
}
