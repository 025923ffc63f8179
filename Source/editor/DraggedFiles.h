#pragma once

#include "PluginProcessor.h"

// The files the window hands to other programs by drag and drop, written when
// a drag leaves the window into a folder of the system's temporary folder. The
// drop target copies or reads them there, so they stay until the system clears
// that folder; a later drag of the same name replaces the file whole. Each
// returns the file written, or a non-file when it could not be written.
namespace DraggedFiles
{
    juce::File folder();

    // The pattern as the render tool writes it ("<kit> <letter>.mid"): the bars
    // until it comes round, at most 16, chance drawn with a fresh seed, at the
    // tempo of the host's last block, or the Tempo parameter without one.
    juce::File writePattern (const VelmorinAudioProcessor&, int pattern);

    // The chain once through as the render tool's --song writes it ("<kit>
    // song.mid"), with the instance's seed when it has one.
    juce::File writeSong (const VelmorinAudioProcessor&);

    // One hit of the part as the kit export renders it ("<sound>.wav"), at the
    // pad's velocity, from an engine of its own: the live one is not touched.
    juce::File writePartHit (VelmorinAudioProcessor&, int part);
}
