/*
 * Loads a processor with work for the benchmarks: A through its parameters, B and the patterns
 * directly. The helpers build on one another in makeBusiest(), where the order counts: B starts as
 * a copy of the parameters, so the long releases and costly features must be set before it is
 * made.
 */
#include "BusyProcessor.h"

namespace bench
{
void setPlain (VelmorinAudioProcessor& processor, const juce::String& id, float value)
{
    // The ID must exist, since getParameter() returns null for an unknown one. Values are given in
    // plain units and converted to the 0 to 1 scale the host is notified with.
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

void holdEveryPart (VelmorinAudioProcessor& processor)
{
    for (int part = 0; part < 12; ++part)
    {
        setPlain (processor, partParameterIdString (PartParam::ampEnvAttack, part), 1.0f);
        setPlain (processor, partParameterIdString (PartParam::ampEnvRelease, part), 2000.0f);
    }
}

void makeEveryPartBusy (VelmorinAudioProcessor& processor)
{
    for (int part = 0; part < 12; ++part)
    {
        setPlain (processor, partParameterIdString (PartParam::fmDepth, part), 40.0f);
        setPlain (processor, partParameterIdString (PartParam::oscillatorFeedback, part), 30.0f);
        setPlain (processor, partParameterIdString (PartParam::resonance, part), 60.0f);
        setPlain (processor, partParameterIdString (PartParam::pitchEnvDepth, part), 50.0f);
        setPlain (processor, partParameterIdString (PartParam::filterModDepth, part), 40.0f);
    }
}

void giveEveryPartAnotherB (VelmorinAudioProcessor& processor, bool curvedRelease)
{
    // Starting from A lets B inherit everything not overwritten below, including the releases set
    // by holdEveryPart().
    auto b = SoundsB::fromParameters (processor.parameters, processor.soundNames);
    for (auto& sound : b)
    {
        sound.values[(size_t) PartParam::carrierFreq] = 880.0f;
        sound.values[(size_t) PartParam::cutoff] = 2500.0f;
        sound.values[(size_t) PartParam::fmDepth] = 70.0f;
        if (curvedRelease)
            sound.values[(size_t) PartParam::ampEnvReleaseCurve] = 4.0f;
    }
    // Goes straight to the sounds, so it adds no step to an undo history.
    processor.soundsB.set (b);
}

void makeBusiest (VelmorinAudioProcessor& processor)
{
    setPlain (processor, "polyphony", 2.0f);
    holdEveryPart (processor);
    makeEveryPartBusy (processor);
    giveEveryPartAnotherB (processor, false);
    setPlain (processor, ParameterIds::morph, 40.0f);
    setPlain (processor, ParameterIds::sequencerOn, 1.0f);
    // Steps left from an earlier pattern would otherwise remain beside the ones set here.
    processor.patterns.clear();
    for (int part = 0; part < PatternBank::numParts; ++part)
        for (int step = 0; step < 16; ++step)
        {
            Step s;
            s.trigger = true;
            // Even steps get 10 * (step % 10): step 4 gives 40, step 8 gives 80, and step 10
            // starts again at 0. Odd steps have no morph of their own.
            s.values.morph = (std::int8_t) (step % 2 == 0 ? 10 * (step % 10) : StepValues::noMorph);
            processor.patterns.setStep (0, part, step, s);
        }
}
}
