// Dragging out of the window, through the real tree: the MIDI handle of the
// pattern view hands over the shown pattern as a MIDI file, a pad a hit of its
// part as a WAV file. The framework's X11 drag is replaced by a recorder of the
// files it would have carried; the files are read back as a DAW would.

#include "MainComponentTestHelpers.h"
#include "editor/DraggedFiles.h"
#include "sequencer/PatternMidiFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

using namespace window_testing;
using namespace testing_helpers;

namespace
{
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

struct DragOut : PresetFolderTest
{
    DragOut()
    {
        // The dragged files land in the test's own home, which goes with it.
        temporaryFolder.createDirectory();
        if (const auto* before = std::getenv ("TMPDIR"))
            previousTemporaryFolder = before;
        setenv ("TMPDIR", temporaryFolder.getFullPathName().toRawUTF8(), 1);
        processor.seedRandomGenerators (3);
        processor.prepareToPlay (48000.0, blockSize);
    }

    ~DragOut() override
    {
        processor.setPlayHead (nullptr);
        if (previousTemporaryFolder.has_value())
            setenv ("TMPDIR", previousTemporaryFolder->c_str(), 1);
        else
            unsetenv ("TMPDIR");
        temporaryFolder.deleteRecursively();
    }

    // Presses `source` at its middle, drags through the points of the window
    // and lets go; returns the URIs of every drag it started.
    static juce::StringArray pressAndDrag (DragOutSource& source, const std::vector<juce::Point<float>>& throughWindow)
    {
        juce::StringArray dragged;
        source.startDrag = [&dragged] (const juce::StringArray& files) { dragged.addArray (files); };
        auto& window = *source.getTopLevelComponent();
        const auto start = source.getLocalBounds().getCentre().toFloat();
        auto at = start;
        source.mouseDown (mouseEventAt (source, start, start));
        for (auto point : throughWindow)
            source.mouseDrag (mouseEventAt (source, at = source.getLocalPoint (&window, point), start));
        source.mouseUp (mouseEventAt (source, at, start));
        runPendingMessages();
        return dragged;
    }

    // Along the window (860 x 630), out past its right edge, on, and back in.
    inline static const std::vector<juce::Point<float>> outOfTheWindow { { 400, 200 }, { 900, 200 }, { 990, 250 }, { 400, 200 } };

    void renderBlock()
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        lastPeak = buffer.getMagnitude (0, blockSize);
    }

    static constexpr int blockSize = 512;
    const juce::File temporaryFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("tmp");
    std::optional<std::string> previousTemporaryFolder;
    VelmorinAudioProcessor processor;
    FakePlayHead host;
    float lastPeak = 0.0f;
};

DragOutSource& dragSourceAt (MainComponent& main, juce::Point<int> point)
{
    auto* source = dynamic_cast<DragOutSource*> (clickTarget (main, point));
    if (source == nullptr)
        throw std::runtime_error ("nothing to drag there");
    return *source;
}

// A note-on of a MIDI file: tick, note, velocity.
using Hit = std::tuple<int, int, int>;
}

TEST_F (DragOut, TheMidiHandleCarriesTheShownPatternUntilItComesRoundAtTheHostsTempoOrTheTempoParameter)
{
    // Pattern C, six eighth notes long: one pass is three quarters, 2880 ticks,
    // and it starts a bar with its first step again after four, three bars.
    PatternBank::Pattern pattern;
    pattern.length = 6;
    pattern.parts[0].trigger = 0b0001'0001;
    pattern.parts[3].trigger = pattern.parts[3].accent = 0b0000'0100;
    pattern.parts[11].trigger = 0b0010'0000;
    processor.patterns.set (2, pattern);
    processor.patterns.set (0, {}); // another pattern than the one shown
    for (auto [id, value] : { std::pair { ParameterIds::pattern, 2.0f }, std::pair { ParameterIds::stepRate, 0.0f },
                              std::pair { ParameterIds::swing, 50.0f }, std::pair { ParameterIds::tempo, 97.5f } })
        setPlainValue (processor, id, value);
    processor.kitName = "Leftfield_Kit";
    std::vector<Hit> expectedHits;
    for (int pass = 0; pass < 4; ++pass)
        for (auto [tick, note, velocity] : { Hit { 0, 36, 100 }, Hit { 960, 39, 127 }, Hit { 1920, 36, 100 }, Hit { 2400, 47, 100 } })
            expectedHits.emplace_back (tick + 2880 * pass, note, velocity);

    OpenEditor open (processor);
    auto& main = open.main();
    click (*dynamic_cast<juce::Button*> (find (main, withTitle ("Show Pattern"))));
    auto* handle = find (main, withTitle ("Drag Pattern As MIDI"));
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (handle->getBounds(), juce::Rectangle<int> (605, 292, 28, 20));
    auto& source = dragSourceAt (main, handle->getBounds().getCentre());
    ASSERT_EQ (&source, handle);

    // A click, or a drag that stays inside the window, hands over nothing.
    EXPECT_TRUE (pressAndDrag (source, {}).isEmpty());
    EXPECT_TRUE (pressAndDrag (source, { { 400, 200 }, { 850, 620 }, { 0, 0 } }).isEmpty());

    struct Case
    {
        const char* what;
        FakePlayHead* host;
        std::optional<double> hostBpm;
        const char *kitName, *fileName, *escapedName;
        int microsecondsPerQuarter;
    };
    const Case cases[] = {
        { "no host", nullptr, {}, "Leftfield_Kit", "Leftfield_Kit C.mid", "Leftfield_Kit%20C.mid", 615385 },
        { "a host at 140 BPM", &host, 140.0, "Leftfield_Kit", "Leftfield_Kit C.mid", "Leftfield_Kit%20C.mid", 428571 },
        { "a host without a tempo", &host, {}, "Leftfield_Kit", "Leftfield_Kit C.mid", "Leftfield_Kit%20C.mid", 615385 },
        { "a kit name no file may have", nullptr, {}, "Odd: \"Kit\"/2?", "Odd Kit2 C.mid", "Odd%20Kit2%20C.mid", 615385 },
        { "a name with a per cent sign", nullptr, {}, "100%", "100% C.mid", "100%25%20C.mid", 615385 },
    };
    for (const auto& c : cases)
    {
        host.info = {};
        if (c.hostBpm.has_value())
            host.info.setBpm (*c.hostBpm);
        processor.setPlayHead (c.host);
        processor.kitName = c.kitName;
        renderBlock();

        const auto dragged = pressAndDrag (source, outOfTheWindow);
        ASSERT_EQ (dragged.size(), 1) << c.what;
        const auto file = juce::URL (dragged[0]).getLocalFile();
        EXPECT_EQ (file, DraggedFiles::folder().getChildFile (c.fileName)) << c.what;
        EXPECT_EQ (dragged[0], "file://" + DraggedFiles::folder().getFullPathName() + "/" + c.escapedName) << c.what;

        juce::FileInputStream stream (file);
        juce::MidiFile midi;
        ASSERT_TRUE (stream.openedOk() && midi.readFrom (stream)) << c.what;
        EXPECT_EQ (midi.getTimeFormat(), 960) << c.what;
        ASSERT_EQ (midi.getNumTracks(), 1) << c.what;

        juce::MidiMessageSequence tempos;
        midi.findAllTempoEvents (tempos);
        ASSERT_EQ (tempos.getNumEvents(), 1) << c.what;
        EXPECT_EQ (std::lround (tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote() * 1.0e6), c.microsecondsPerQuarter) << c.what;

        const auto& track = *midi.getTrack (0);
        std::vector<Hit> hits;
        for (const auto* event : track)
            if (event->message.isNoteOn())
                hits.emplace_back (juce::roundToInt (event->message.getTimeStamp()), event->message.getNoteNumber(), event->message.getVelocity());
        EXPECT_EQ (hits, expectedHits) << c.what;
        EXPECT_EQ (track.getEndTime(), 4 * 2880.0) << c.what;
    }
}

TEST_F (DragOut, TheMidiHandlePlaysConditionsOutAndDrawsChanceAfreshAtEachDrag)
{
    // Part C plays every 1/16 step at half a chance, part D the first of
    // every four passes: the file holds the four bars until the pattern comes
    // round, and two drags draw C's hits differently.
    PatternBank::Pattern pattern;
    for (int s = 0; s < 16; ++s)
        pattern.setStep (0, s, Step { true, false, false, { 50, {}, 100, 0 } });
    pattern.setStep (1, 0, Step { true, false, false, { 100, *StepCondition::ratio (1, 4), 100, 0 } });
    processor.patterns.set (0, pattern);
    for (auto [id, value] : { std::pair { ParameterIds::pattern, 0.0f }, std::pair { ParameterIds::stepRate, 2.0f } })
        setPlainValue (processor, id, value);

    OpenEditor open (processor);
    auto& main = open.main();
    click (*dynamic_cast<juce::Button*> (find (main, withTitle ("Show Pattern"))));
    auto& source = dragSourceAt (main, find (main, withTitle ("Drag Pattern As MIDI"))->getBounds().getCentre());

    const auto drag = [&]
    {
        const auto dragged = pressAndDrag (source, outOfTheWindow);
        EXPECT_EQ (dragged.size(), 1);
        const auto file = juce::URL (dragged[0]).getLocalFile();
        juce::FileInputStream stream (file);
        juce::MidiFile midi;
        EXPECT_TRUE (stream.openedOk() && midi.readFrom (stream));
        std::vector<Hit> hits;
        for (const auto* event : *midi.getTrack (0))
            if (event->message.isNoteOn())
                hits.emplace_back (juce::roundToInt (event->message.getTimeStamp()), event->message.getNoteNumber(), event->message.getVelocity());
        EXPECT_EQ (midi.getTrack (0)->getEndTime(), 4 * 4 * 960.0) << "four bars";
        return hits;
    };
    const auto first = drag(), second = drag();
    for (const auto& hits : { first, second })
    {
        const auto onD = std::count_if (hits.begin(), hits.end(), [] (const Hit& h) { return std::get<1> (h) == 37; });
        EXPECT_EQ (onD, 1) << "1:4 plays in the first bar only";
        const auto onC = std::count_if (hits.begin(), hits.end(), [] (const Hit& h) { return std::get<1> (h) == 36; });
        EXPECT_GT (onC, 12);
        EXPECT_LT (onC, 52);
    }
    EXPECT_NE (first, second) << "a fresh draw";
}

TEST_F (DragOut, APadPlaysWhenPressedAndCarriesAHitOfItsPartAsAWavFileWhenDraggedOut)
{
    OpenEditor open (processor);
    auto& main = open.main();
    auto& pad = dragSourceAt (main, padOf (2));
    ASSERT_EQ (pad.getTitle(), "Pad");

    const auto dragged = pressAndDrag (pad, outOfTheWindow);
    ASSERT_EQ (dragged.size(), 1);
    const auto file = juce::URL (dragged[0]).getLocalFile();
    EXPECT_EQ (file, DraggedFiles::folder().getChildFile (processor.soundNames[2] + ".wav"));
    EXPECT_EQ (main.getFocusedPart(), 2);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    const auto length = (int) reader->lengthInSamples;
    ASSERT_GT (length, 480);
    juce::AudioBuffer<float> hit (2, length);
    ASSERT_TRUE (reader->read (&hit, 0, length, 0, true, true));

    // It sounds, and ends in a 5 ms fade below -90 dBFS down to zero.
    const auto fade = 240;
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_GT (hit.getMagnitude (channel, 0, length), 0.01f) << channel;
        EXPECT_LT (hit.getMagnitude (channel, length - fade, fade), juce::Decibels::decibelsToGain (-90.0f)) << channel;
        EXPECT_EQ (hit.getSample (channel, length - 1), 0.0f) << channel;
    }

    // The press played the part, as a click does; the live instance
    // rendered nothing for the file.
    renderBlock();
    EXPECT_GT (lastPeak, 1.0e-3f);
    EXPECT_GT (processor.partLevels[2].load(), 0.0f);

    // Inside the window the press is a click, and hands over nothing.
    EXPECT_TRUE (pressAndDrag (pad, { { 200, 500 }, { 10, 620 } }).isEmpty());
}

TEST_F (DragOut, WhileTheChainShowsTheMidiHandleCarriesTheSongAsTheRenderToolWritesIt)
{
    // Technoid's song, seeded 3 as the render tool's --seed 3 seeds it.
    processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (processor.factoryKits.names.indexOf ("Technoid_Kit")));
    OpenEditor open (processor);
    auto& main = open.main();
    click (*dynamic_cast<juce::Button*> (find (main, withTitle ("Show Pattern"))));
    click (*dynamic_cast<juce::Button*> (find (main, withTitle ("Show Chain"))));
    auto& source = dragSourceAt (main, find (main, withTitle ("Drag Pattern As MIDI"))->getBounds().getCentre());
    const auto dragged = pressAndDrag (source, outOfTheWindow);
    ASSERT_EQ (dragged.size(), 1);
    const auto file = juce::URL (dragged[0]).getLocalFile();
    EXPECT_EQ (file.getFileName(), "Technoid_Kit song.mid");

    // What --song --midi-out writes with --seed 3: the chain once, at the kit's tempo.
    const auto settings = processor.sequencerSettings();
    const auto quarters = PatternMidiFile::chainQuarters (processor.patterns, processor.patterns.chain.get(), settings.rateIndex);
    const auto expected = temporaryFolder.getChildFile ("expected.mid");
    ASSERT_TRUE (PatternMidiFile::write (PatternMidiFile::makeSong (processor.patterns, settings, settings.tempo, quarters, 3), expected).wasOk());
    juce::MemoryBlock draggedBytes, expectedBytes;
    ASSERT_TRUE (file.loadFileAsData (draggedBytes) && expected.loadFileAsData (expectedBytes));
    EXPECT_EQ (draggedBytes, expectedBytes);
}
