#include "PatternMidiImport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace PatternMidiImport
{
namespace
{
// Walks the file's chunks and every track's events without keeping any: the
// framework's reader ends a track quietly where an event makes no sense (a
// running status with nothing before it), and a file that breaks off is
// refused whole here instead of read in part.
class Structure
{
public:
    Structure (const juce::uint8* bytes, size_t numBytes) : data (bytes), end (bytes + numBytes) {}

    juce::String problem()
    {
        if (! has (14) || ! startsWith ("MThd"))
            return "is not a standard MIDI file";
        data += 4;
        const auto headerLength = readBigEndian (4);
        if (headerLength < 6 || ! has (headerLength))
            return "is not a standard MIDI file";
        const auto format = readBigEndian (2), tracks = readBigEndian (2);
        data += headerLength - 4;
        if (format > 1)
            return "is a MIDI file of type " + juce::String (format) + ", which holds patterns of its own: only types 0 and 1 are read";

        for (juce::uint32 track = 0; track < tracks; ++track)
        {
            if (! has (8))
                return "is cut short: it ends before its last track";
            const auto isTrack = startsWith ("MTrk");
            data += 4;
            const auto length = readBigEndian (4);
            if (! has (length))
                return "is cut short: a chunk runs past the end of the file";
            const auto* chunkEnd = data + length;
            if (isTrack)
                if (auto trackProblem = eventProblem (chunkEnd); trackProblem.isNotEmpty())
                    return trackProblem;
            data = chunkEnd;
        }
        return data == end ? juce::String() : "holds more than its header says";
    }

private:
    bool has (size_t bytes) const noexcept { return (size_t) (end - data) >= bytes; }
    bool startsWith (const char* tag) const noexcept { return std::equal (tag, tag + 4, data); }

    juce::uint32 readBigEndian (int bytes) noexcept
    {
        juce::uint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | *data++;
        return value;
    }

    // A variable-length number of at most four bytes inside the chunk, or -1.
    juce::int64 readVariableLength (const juce::uint8* chunkEnd) noexcept
    {
        juce::int64 value = 0;
        for (int i = 0; i < 4 && data < chunkEnd; ++i)
        {
            const auto byte = *data++;
            value = value << 7 | (byte & 0x7f);
            if ((byte & 0x80) == 0)
                return value;
        }
        return -1;
    }

    juce::String eventProblem (const juce::uint8* chunkEnd)
    {
        const juce::String cut ("is cut short: an event runs past the end of its track");
        juce::uint8 runningStatus = 0;
        while (data < chunkEnd)
        {
            if (readVariableLength (chunkEnd) < 0 || data >= chunkEnd)
                return cut;
            auto status = *data;
            if (status < 0x80)
            {
                if (runningStatus == 0)
                    return "is malformed: a running status with no status before it";
                status = runningStatus;
            }
            else
                ++data;

            if (status == 0xff || status == 0xf0 || status == 0xf7)
            {
                // Meta events (their type first) and system exclusive: a length, then as many bytes.
                if (status == 0xff && data++ >= chunkEnd)
                    return cut;
                const auto length = readVariableLength (chunkEnd);
                if (length < 0 || length > chunkEnd - data)
                    return cut;
                data += length;
            }
            else if (status >= 0xf0)
                return "is malformed: it holds an event a file cannot hold";
            else
            {
                const auto dataBytes = (status & 0xe0) == 0xc0 ? 1 : 2; // program change and channel pressure take one
                if (chunkEnd - data < dataBytes)
                    return cut;
                data += dataBytes;
                runningStatus = status;
            }
        }
        return {};
    }

    const juce::uint8* data;
    const juce::uint8* const end;
};

struct Hit
{
    double quarters;
    double at; // in steps of the grid with the swing taken out
    int velocity;
};

double nudgeFrom (const StepSequencer::Grid& grid, int step, double quarters)
{
    return (quarters - grid.stepStart (step)) * 24.0 / grid.stepSpan (step);
}

// Where a time in quarters falls on the grid, as if there were no swing: the
// second step of each pair starts at the swing's share of the pair.
double unswung (double quarters, double quartersPerStep, double swing)
{
    const auto pairLength = 2.0 * quartersPerStep;
    const auto pair = std::floor (quarters / pairLength);
    const auto within = quarters - pair * pairLength;
    const auto firstSpan = swing * pairLength;
    return 2.0 * pair + (within < firstSpan ? within / firstSpan : 1.0 + (within - firstSpan) / (pairLength - firstSpan));
}

const char* const partNames[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

juce::String stepsText (int steps) { return juce::String (steps) + (steps == 1 ? " step" : " steps"); }
}

Result read (const void* bytes, size_t size, const StepSequencer::Settings& settings)
{
    if ((juce::int64) size > maxFileBytes)
        return { {}, "The file is larger than 1 MB, more than any pattern needs." };
    if (auto problem = Structure (static_cast<const juce::uint8*> (bytes), size).problem(); problem.isNotEmpty())
        return { {}, "The file " + problem + "." };

    juce::MidiFile file;
    juce::MemoryInputStream stream (bytes, size, false);
    if (! file.readFrom (stream, false))
        return { {}, "The file is not a standard MIDI file." };
    const auto ticksPerQuarter = (int) file.getTimeFormat();
    if (ticksPerQuarter <= 0)
        return { {}, "The file counts time in frames (SMPTE), which a pattern cannot follow." };

    // Every track's note-ons by part, in quarters; and where the file ends.
    const auto quartersPerStep = StepSequencer::quartersPerStep (settings.rateIndex);
    const auto swing = std::clamp (settings.swing, 50.0, 75.0) / 100.0;
    const StepSequencer::Grid grid { quartersPerStep, swing, StepSequencer::fillHits (settings.fillRateIndex) };
    std::array<std::vector<Hit>, PatternBank::numParts> hits;
    double endQuarters = 0.0;
    auto any = false;
    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* event : *file.getTrack (track))
        {
            const auto& message = event->message;
            const auto quarters = message.getTimeStamp() / ticksPerQuarter;
            endQuarters = std::max (endQuarters, quarters);
            if (! message.isNoteOn() || message.getChannel() == settings.selectChannel)
                continue;
            hits[(size_t) (message.getNoteNumber() % 12)].push_back ({ quarters, unswung (quarters, quartersPerStep, swing), message.getVelocity() });
            any = true;
        }
    if (! any)
        return { {}, "The file holds no notes to import." };

    // Each part's hits as steps: a hit closer than 0.6 of a step to the one
    // before, and less than a step after the first, is a roll's, and the
    // roll is the step's whose nudge reaches its first hit with the least
    // (in twenty-fourths of that step's own span). Hits closer than half a
    // nudge are one: a part sounds once at a time.
    struct Placed { int part, step, count, velocity, nudge; };
    std::vector<Placed> placed;
    auto fileSteps = std::max (1, (int) std::ceil (unswung (endQuarters, quartersPerStep, swing) - 1.0e-6));
    for (int part = 0; part < PatternBank::numParts; ++part)
    {
        auto& partHits = hits[(size_t) part];
        // Hits at one time, the loudest first: it gives the step its velocity.
        std::sort (partHits.begin(), partHits.end(),
                   [] (const Hit& a, const Hit& b) { return a.at != b.at ? a.at < b.at : a.velocity > b.velocity; });
        for (size_t i = 0; i < partHits.size();)
        {
            const auto& first = partHits[i];
            auto count = 1;
            for (++i; i < partHits.size() && partHits[i].at - partHits[i - 1].at < 0.6 && partHits[i].at - first.at < 1.0 - 1.0 / 48.0; ++i)
                count += partHits[i].at - partHits[i - 1].at >= 1.0 / 48.0 ? 1 : 0;

            auto step = (int) std::floor (first.at + 0.5);
            auto nudge = nudgeFrom (grid, step, first.quarters);
            for (const auto neighbour : { step - 1, step + 1 })
                if (const auto other = nudgeFrom (grid, neighbour, first.quarters); neighbour >= 0 && std::abs (other) < std::abs (nudge))
                    std::tie (step, nudge) = std::make_pair (neighbour, other);
            placed.push_back ({ part, step, count, first.velocity,
                                std::clamp ((int) std::lround (nudge), -StepValues::maxNudge, StepValues::maxNudge) });
            fileSteps = std::max (fileSteps, step + 1);
        }
    }

    // As long as the file in whole bars, at most 32 steps.
    const auto stepsPerBar = (int) std::lround (4.0 / quartersPerStep);
    const auto wholeBars = (fileSteps + stepsPerBar - 1) / stepsPerBar * stepsPerBar;
    PatternBank::Pattern pattern;
    pattern.length = std::min (wholeBars, PatternBank::maxSteps);

    juce::StringArray notes;
    auto hitsLeftOut = 0;
    std::map<std::pair<int, int>, int> hitsInStep;
    for (const auto& hit : placed)
    {
        if (hit.step >= pattern.length)
        {
            hitsLeftOut += hit.count;
            continue;
        }
        auto record = pattern.step (hit.part, hit.step);
        if (! record.trigger)
        {
            record.trigger = true;
            record.accent = hit.velocity >= StepSequencer::accentVelocity;
            record.values.velocity = record.accent ? StepValues {}.velocity : (std::uint8_t) std::clamp (hit.velocity, 1, 127);
            record.values.nudge = (std::int8_t) hit.nudge;
        }
        record.fill = (hitsInStep[{ hit.part, hit.step }] += hit.count) > 1;
        pattern.setStep (hit.part, hit.step, record);
    }
    // Rolls of other counts than the kit's, told in one line.
    std::set<int> otherCounts;
    juce::StringArray otherRolls;
    for (const auto& [where, count] : hitsInStep)
        if (count > 1 && count != grid.fills)
        {
            otherCounts.insert (count);
            otherRolls.add (juce::String (partNames[where.first]) + " " + juce::String (where.second + 1));
        }
    if (! otherRolls.isEmpty())
    {
        juce::StringArray counts;
        for (const auto count : otherCounts)
            counts.add (juce::String (count));
        const auto shown = otherRolls.size() > 6 ? otherRolls.joinIntoString (", ", 0, 6) + " ..." : otherRolls.joinIntoString (", ");
        notes.add ((otherRolls.size() == 1 ? "a roll of " : "rolls of ") + counts.joinIntoString (" or ") + " hits (part and step: "
                   + shown + (otherRolls.size() == 1 ? ") plays" : ") play") + " as the kit's " + juce::String (grid.fills));
    }

    if (wholeBars > pattern.length)
        notes.insert (0, "the file is " + stepsText (wholeBars) + " long: what lies beyond step " + juce::String (pattern.length) + " ("
                             + stepsText (wholeBars - pattern.length) + ", " + juce::String (hitsLeftOut)
                             + (hitsLeftOut == 1 ? " hit" : " hits") + ") is left out");
    if (notes.isEmpty())
        return { pattern, {} };
    const auto message = notes.joinIntoString ("; ");
    return { pattern, message.substring (0, 1).toUpperCase() + message.substring (1) + "." };
}

Result readFile (const juce::File& file, const StepSequencer::Settings& settings)
{
    if (file.getSize() > maxFileBytes)
        return { {}, "The file is larger than 1 MB, more than any pattern needs." };
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return { {}, "The file cannot be read." };
    return read (data.getData(), data.getSize(), settings);
}
}
