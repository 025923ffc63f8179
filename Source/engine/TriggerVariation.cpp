/*
 * Draws one hit's variation from its part's settings: whether it triggers, how far its amplitude
 * drops and how far its sound values move. The functions share the caller's generator, so the
 * number and order of draws decide what later hits get.
 */
#include "TriggerVariation.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace TriggerVariation
{

bool drawTrigger (juce::Random& random, const PartEngineSettings& s) noexcept
{
    // One draw for every note-on, even at 100 %.
    const auto r = random.nextFloat();
    // nextFloat stays below 1, so a probability of 1 always passes, and the strict comparison
    // makes 0 always fail.
    return s.triggerProbability > r;
}

float drawVelocityScale (juce::Random& random, const PartEngineSettings& s) noexcept
{
    const auto r = random.nextFloat();
    // An amount of 0.4 and a draw of 0.5 give 0.8; the scale can only lower the hit.
    return std::clamp (1.0f - r * s.velocityRandomAmount, 0.0f, 1.0f);
}

float drawOffset (juce::Random& random, RandomRange range, float v, float lo, float hi) noexcept
{
    // Returning before the draw means that switching a range on or off shifts the draws after it.
    if (range.magnitude <= 0.01f)
        return 0.0f;

    const auto r = random.nextFloat();
    // From 220 towards 3000 with magnitude 0.5 and a draw of 0.5, the offset is 2780 * 0.25 = 695.
    // A v between lo and hi stays there.
    return range.upward ? (hi - v) * range.magnitude * r
                        : -(v - lo) * range.magnitude * r;
}

RandomOffsets drawOffsets (juce::Random& random, const PartEngineSettings& s) noexcept
{
    // The bounds are those of the engine, not of the parameters: curves may vary
    // up to 40 and the pitch release up to 2000 ms.
    RandomOffsets o;
    o.carrierFreq    = drawOffset (random, s.carrierFreqRange,    s.carrierFreq,    20.0f, 3000.0f);
    o.modulatorFreq  = drawOffset (random, s.modulatorFreqRange,  s.modulatorFreq,  20.0f, 3000.0f);
    o.carrierNote    = drawOffset (random, s.carrierNoteRange,    s.carrierNote,    0.0f,  127.0f);
    o.modulatorNote  = drawOffset (random, s.modulatorNoteRange,  s.modulatorNote,  0.0f,  127.0f);
    o.fmDepth        = drawOffset (random, s.fmDepthRange,        s.fmDepth,        0.0f,  1.0f);
    o.feedback       = drawOffset (random, s.feedbackRange,       s.feedback,       0.0f,  0.99f);
    o.attack         = drawOffset (random, s.attackRange,         s.attackMs,       1.0f,  500.0f);
    o.release        = drawOffset (random, s.releaseRange,        s.releaseMs,      1.0f,  2000.0f);
    o.attackCurve    = drawOffset (random, s.attackCurveRange,    s.attackCurve,    1.0f,  40.0f);
    o.releaseCurve   = drawOffset (random, s.releaseCurveRange,   s.releaseCurve,   1.0f,  40.0f);
    o.cutoff         = drawOffset (random, s.cutoffRange,         s.cutoff,         40.0f, 18000.0f);
    o.resonance      = drawOffset (random, s.resonanceRange,      s.resonance,      0.0f,  1.0f);
    o.filterModDepth = drawOffset (random, s.filterModDepthRange, s.filterModDepth, -1.0f, 1.0f);
    o.pitchDepth     = drawOffset (random, s.pitchDepthRange,     s.pitchDepth,     0.0f,  1.0f);
    o.pitchRelease   = drawOffset (random, s.pitchReleaseRange,   s.pitchReleaseMs, 1.0f,  2000.0f);
    o.pitchCurve     = drawOffset (random, s.pitchCurveRange,     s.pitchCurve,     1.0f,  40.0f);
    return o;
}

} // namespace TriggerVariation
