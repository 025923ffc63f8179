#pragma once

#include <juce_core/juce_core.h>

namespace ChokeGroupValues
{
// Removes the "value" attribute of every PARAM child that is a part's choke
// group but not NONE or a group (0 to maxChokeGroup, a whole number), so that
// that part alone is in no group and the rest of the document loads.
void removeMalformed (juce::XmlElement& tree);
}
