// velmorin-screenshots FOLDER: remakes the pictures of the musician's guide
// (docs/guide.md) from the real window, as PNG files at scale 1.
//
// Each picture opens the real processor and editor on the screen, in a home
// folder of the tool's own, on the factory start-up kit with fixed random
// seeds. The tool presses the window's real buttons, opens its real menus and
// plays parts through the real audio callback, then draws what the screen
// shows. A menu is a window of its own: it is drawn over the plug-in's window
// where it lies on the screen. Run it under a virtual X server of a fixed size
// (`make screenshots` does): the same build draws the same files, bit for bit.

#include "PluginProcessor.h"
#include "QuietXErrors.h"
#include "editor/PluginEditor.h"
#include "sequencer/PatternMidiFile.h"

#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <vector>

namespace juce
{
// The framework's Linux message loop step.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr juce::int64 seed = 23;
const juce::Point<int> windowPosition { 200, 100 };
const juce::Point<int> mouseAway { 0, 0 }; // over neither the window nor a menu

// Lets timers, clicks, menus and repaints run, as the host's message loop would.
void runMessageLoopUntil (int milliseconds, const std::function<bool()>& done)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < until && ! done())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Long enough for the window's 60 ms timer to show names, toggles and glows.
void settle()
{
    runMessageLoopUntil (250, [] { return false; });
}

juce::Component& find (juce::Component& root, const std::function<bool (juce::Component&)>& matches)
{
    std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Component*
    {
        for (auto* child : c.getChildren())
        {
            if (matches (*child))
                return child;
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    if (auto* found = search (root))
        return *found;
    throw std::runtime_error ("a control is missing from the window");
}

juce::Component& withTitle (juce::Component& root, const juce::String& title)
{
    return find (root, [title] (juce::Component& c) { return c.getTitle() == title; });
}

juce::Button& button (juce::Component& component)
{
    if (auto* b = dynamic_cast<juce::Button*> (&component))
        return *b;
    throw std::runtime_error ("a control is no button");
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false };
}

// The window of one instance at scale 1, shown on the screen.
struct Window
{
    Window()
    {
        processor.seedRandomGenerators (seed);
        editor.reset (dynamic_cast<VelmorinAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->setTopLeftPosition (windowPosition);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // The framework dismisses menus of an application without focus.
        editor->getPeer()->grabFocus();
        settle();
    }

    ~Window()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoopUntil (50, [] { return false; });
        processor.editorBeingDeleted (editor.get());
    }

    MainComponent& main() { return editor->getMainComponent(); }
    SynthEngineComponent& panel() { return *main().getPanel (main().getFocusedPart()); }

    VelmorinAudioProcessor processor;
    std::unique_ptr<VelmorinAudioProcessorEditor> editor;
};

// The open menu's window (the menu first opened, whose submenus lie over it).
juce::Component& currentMenu()
{
    auto* menu = juce::Component::getCurrentlyModalComponent();
    if (menu == nullptr)
        throw std::runtime_error ("a menu did not open or closed again");
    return *menu;
}

// Clicks a button that opens a menu.
void openMenuWith (juce::Button& opener)
{
    opener.triggerClick();
    runMessageLoopUntil (2000, [] { return juce::Component::getCurrentlyModalComponent() != nullptr; });
    settle();
}

// PLAY, then the audio callback without a host until the playhead shows the step.
void playUntilStep (Window& w, int step, int blockSize)
{
    button (withTitle (w.main(), "Play")).triggerClick();
    settle();
    juce::AudioBuffer<float> buffer (w.processor.getTotalNumOutputChannels(), blockSize);
    for (int block = 0; block < 2000 && ! (w.processor.sequencer.isPlaying() && w.processor.sequencer.getPlayingStep() == step); ++block)
    {
        juce::MidiBuffer midi;
        w.processor.processBlock (buffer, midi);
    }
    settle();
}

// Shows a lane of the pattern view, as its lane button's menu does.
void showLane (PatternView& view, const juce::String& lane)
{
    const auto lanes = view.createLaneMenu();
    for (juce::PopupMenu::MenuItemIterator it (lanes); it.next();)
        if (it.getItem().text == lane)
            it.getItem().action();
}

// Opens the submenu of the open menu's first item (FACTORY) with the keys.
void openFirstSubmenu()
{
    currentMenu().keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    currentMenu().keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    settle();
}

// What the screen shows of the window and of the menus open over it, in the
// window's coordinates: `area` of it, or the window and its menus whole.
juce::Image picture (juce::Component& window, juce::Rectangle<int> area = {})
{
    auto& desktop = juce::Desktop::getInstance();
    const auto origin = window.getScreenPosition();

    // In the desktop's order, which is back to front.
    std::vector<juce::Component*> menus;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &window && c->isVisible())
            menus.push_back (c);

    if (area.isEmpty())
    {
        area = window.getLocalBounds();
        for (auto* menu : menus)
            area = area.getUnion (menu->getScreenBounds() - origin);
    }

    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setOrigin (-area.getPosition());
    g.drawImageAt (window.createComponentSnapshot (window.getLocalBounds()), 0, 0);
    for (auto* menu : menus)
    {
        const auto at = menu->getScreenPosition() - origin;
        g.drawImageAt (menu->createComponentSnapshot (menu->getLocalBounds()), at.x, at.y);
    }
    return image;
}

// The picture of a window with its menu, which must still be open.
juce::Image pictureWithMenu (juce::Component& window)
{
    currentMenu();
    return picture (window);
}

// Draws a progress bar at a fixed point of its way, wherever the work it
// follows has got to.
struct ProgressBarAt : nvks::gui::NSLookAndFeel
{
    explicit ProgressBarAt (double progressToShow) : progress (progressToShow) {}

    void drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double, const juce::String& text) override
    {
        nvks::gui::NSLookAndFeel::drawProgressBar (g, bar, width, height, progress, text);
    }

    const double progress;
};

struct Picture
{
    const char* fileName;
    std::function<juce::Image()> make;
};

const GuiLayout layout = GuiLayout::build();

const Picture pictures[] = {
    { "window.png", []
      {
          Window w;
          return picture (*w.editor);
      } },

    { "kit-menu.png", []
      {
          Window w;
          openMenuWith (button (withTitle (w.main(), "Kit Menu")));
          openFirstSubmenu();
          return pictureWithMenu (*w.editor);
      } },

    { "sound-menu.png", []
      {
          Window w;
          openMenuWith (button (withTitle (w.panel(), "Sound Preset Menu")));
          openFirstSubmenu();
          return pictureWithMenu (*w.editor);
      } },

    { "main-menu.png", []
      {
          Window w;
          // The menu button is the window's only icon button without a title.
          auto& menuButton = find (w.main(), [] (juce::Component& c)
                                   { return dynamic_cast<nvks::gui::IconButtonControl*> (&c) != nullptr && c.getTitle().isEmpty(); });
          openMenuWith (button (menuButton));
          return pictureWithMenu (*w.editor);
      } },

    { "midi-learn-menu.png", []
      {
          Window w;
          // Alt and a click on the cutoff knob: the menu opens where the mouse is.
          auto& knob = withTitle (w.panel(), "Cutoff");
          juce::Desktop::setMousePosition (knob.getScreenBounds().getCentre());
          const auto centre = knob.getLocalBounds().getCentre().toFloat();
          knob.mouseDown (mouseEventAt (knob, centre, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
          juce::Desktop::setMousePosition (mouseAway);
          settle();
          return pictureWithMenu (*w.editor);
      } },

    { "tuned-mode.png", []
      {
          Window w;
          button (withTitle (w.panel(), "Oscillator Quantized Mode")).triggerClick();
          settle();
          return picture (*w.editor, layout.panelArea);
      } },

    { "strips-playing.png", []
      {
          Window w;
          auto& processor = w.processor;
          constexpr int blockSize = 512;
          processor.prepareToPlay (48000.0, blockSize);

          // Hits on six parts, in three pairs a few blocks apart, heard up to
          // the last block: each strip glows with its part's level then.
          juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
          const std::map<int, std::vector<int>> hitsAtBlock { { 0, { 36, 40 } }, { 3, { 38, 43 } }, { 6, { 42, 46 } } };
          for (int block = 0; block < 8; ++block)
          {
              juce::MidiBuffer midi;
              if (const auto hits = hitsAtBlock.find (block); hits != hitsAtBlock.end())
                  for (const auto note : hits->second)
                      midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
              processor.processBlock (buffer, midi);
          }
          settle();
          return picture (*w.editor, layout.stripArea.withX (0).withWidth (layout.totalWidth));
      } },

    { "pattern-view.png", []
      {
          Window w;
          auto& processor = w.processor;
          constexpr int blockSize = 512;
          processor.prepareToPlay (48000.0, blockSize);

          // The start-up kit's pattern A played with PLAY, without a host,
          // through the audio callback until its playhead reaches step 6.
          button (withTitle (w.main(), "Show Pattern")).triggerClick();
          settle();
          playUntilStep (w, 5, blockSize);
          return picture (*w.editor);
      } },

    { "pattern-lanes.png", []
      {
          Window w;
          auto& processor = w.processor;
          constexpr int blockSize = 512;
          processor.prepareToPlay (48000.0, blockSize);
          button (withTitle (w.main(), "Show Pattern")).triggerClick();
          settle();

          // The CHANCE lane of the start-up kit's pattern A, chosen from the
          // lane button's menu; FILL latched with Shift-click; the PERC_Clicker
          // row given 12 steps by an Alt-drag from its 16th step to its 12th.
          auto& view = w.main().getPatternView();
          showLane (view, "CHANCE");
          auto& fill = withTitle (w.main(), "Fill");
          const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
          fill.mouseDown (mouseEventAt (fill, fill.getLocalBounds().getCentre().toFloat(), shift));
          fill.mouseUp (mouseEventAt (fill, fill.getLocalBounds().getCentre().toFloat(), shift));
          auto& grid = withTitle (w.main(), "Pattern Grid");
          const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
          const auto cellOf = [&] (int part, int step)
          { return grid.getLocalPoint (&view, PatternView::cellArea (part, step).getCentre()).toFloat(); };
          grid.mouseDown (mouseEventAt (grid, cellOf (6, 15), alt));
          grid.mouseDrag (mouseEventAt (grid, cellOf (6, 11), alt));
          grid.mouseUp (mouseEventAt (grid, cellOf (6, 11), alt));

          // Played with PLAY until the pattern's 14th step: the short row is in its 2nd.
          playUntilStep (w, 13, blockSize);
          return picture (*w.editor, layout.panelArea);
      } },

    { "pattern-conditions.png", []
      {
          Window w;
          button (withTitle (w.main(), "Show Pattern")).triggerClick();
          settle();

          // The CONDITION lane, and the menu a click on a set step opens: the
          // HAT_Conformance step 16 of pattern A, which plays on FILL.
          auto& view = w.main().getPatternView();
          showLane (view, "CONDITION");
          auto& grid = withTitle (w.main(), "Pattern Grid");
          const auto at = grid.getLocalPoint (&view, PatternView::cellArea (4, 15).getCentre()).toFloat();
          grid.mouseDown (mouseEventAt (grid, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
          grid.mouseUp (mouseEventAt (grid, at, {}));
          runMessageLoopUntil (2000, [] { return juce::Component::getCurrentlyModalComponent() != nullptr; });
          settle();
          return pictureWithMenu (*w.editor);
      } },

    { "morph-menu.png", []
      {
          Window w;
          // The knob at 35 %, and its menu open on LOAD KIT AS B… and its
          // FACTORY list, with the keys.
          auto& knob = withTitle (w.main(), "Morph");
          dynamic_cast<juce::Slider&> (knob).setValue (35.0, juce::sendNotificationSync);
          openMenuWith (button (withTitle (w.main(), "Morph Menu")));
          for (const auto key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::rightKey, juce::KeyPress::rightKey })
              currentMenu().keyPressed (juce::KeyPress (key));
          settle();
          return pictureWithMenu (*w.editor);
      } },

    { "pattern-morph.png", []
      {
          Window w;
          button (withTitle (w.main(), "Show Pattern")).triggerClick();
          settle();

          // The MORPH lane of the start-up kit's pattern A: one drag along the
          // KICK_Dust row from step 1 to 16, rising 100 pixels, gives its steps
          // a line of morphs from the knob's (none) to 99 %; another gives
          // three HAT_Conformance steps 50 %.
          auto& view = w.main().getPatternView();
          showLane (view, "MORPH");
          auto& grid = withTitle (w.main(), "Pattern Grid");
          const auto cellOf = [&] (int part, int step)
          { return grid.getLocalPoint (&view, PatternView::cellArea (part, step).getCentre()).toFloat(); };
          const auto dragAlong = [&] (int part, int from, int to, float rise)
          {
              const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
              grid.mouseDown (mouseEventAt (grid, cellOf (part, from), left));
              grid.mouseDrag (mouseEventAt (grid, cellOf (part, to).translated (0.0f, -rise), left));
              grid.mouseUp (mouseEventAt (grid, cellOf (part, to).translated (0.0f, -rise), {}));
          };
          dragAlong (0, 0, 15, 100.0f);
          dragAlong (4, 0, 7, 51.0f);
          settle();
          return picture (*w.editor);
      } },

    { "save-prompt.png", []
      {
          Window w;
          // "SAVE KIT AS..." of the kit menu, then a name typed over the current one.
          const auto kitMenu = w.main().createKitMenu();
          for (juce::PopupMenu::MenuItemIterator it (kitMenu, true); it.next();)
              if (it.getItem().text == "SAVE KIT AS...")
                  it.getItem().action();
          if (w.main().getSavePrompt() == nullptr)
              throw std::runtime_error ("the save prompt did not open");
          settle();

          auto* field = juce::Component::getCurrentlyFocusedComponent();
          if (field == nullptr)
              throw std::runtime_error ("the save prompt has no keyboard focus");
          for (auto c : juce::String ("My_Kit"))
              field->getPeer()->handleKeyPress (juce::KeyPress ((int) juce::CharacterFunctions::toUpperCase (c), {}, c));

          // At once: the caret blinks with the time.
          return picture (*w.editor);
      } },

    { "pattern-chain.png", []
      {
          Window w;
          // Technoid's song with Chain ON, played with PLAY until the third
          // entry (B, four times) is in its second pass.
          auto& processor = w.processor;
          processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (processor.factoryKits.names.indexOf ("Technoid_Kit")));
          processor.parameters.getParameter (ParameterIds::chain)->setValueNotifyingHost (1.0f);
          constexpr int blockSize = 512;
          processor.prepareToPlay (48000.0, blockSize);
          button (withTitle (w.main(), "Show Pattern")).triggerClick();
          button (withTitle (w.main(), "Show Chain")).triggerClick();
          settle();
          button (withTitle (w.main(), "Play")).triggerClick();
          settle();
          juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
          for (int block = 0; block < 20000 && ! (processor.sequencer.getPlayingEntry() == 2 && processor.sequencer.getPlayingPass() == 1); ++block)
          {
              juce::MidiBuffer midi;
              processor.processBlock (buffer, midi);
          }
          settle();
          return picture (*w.editor);
      } },

    { "midi-import.png", []
      {
          Window w;
          // Three bars of Technoid's pattern B as a MIDI file, dropped on the
          // pattern view showing pattern F: two bars come in, and the box says
          // what was left out.
          auto& processor = w.processor;
          processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (processor.factoryKits.names.indexOf ("Technoid_Kit")));
          auto* pattern = processor.parameters.getParameter (ParameterIds::pattern);
          pattern->setValueNotifyingHost (pattern->convertTo0to1 (5.0f));
          const auto settings = processor.sequencerSettings();
          const juce::TemporaryFile folder;
          const auto groove = folder.getFile().getChildFile ("Groove in three bars.mid");
          if (! folder.getFile().createDirectory()
              || PatternMidiFile::write (PatternMidiFile::make (processor.patterns.get (1), settings, settings.tempo, 12.0, seed), groove).failed())
              throw std::runtime_error ("cannot write the MIDI file");
          button (withTitle (w.main(), "Show Pattern")).triggerClick();
          settle();
          auto& view = w.main().getPatternView();
          view.filesDropped ({ groove.getFullPathName() }, 400, 200);
          settle();
          auto image = picture (*w.editor);
          folder.getFile().deleteRecursively();
          return image;
      } },

    { "export-progress.png", []
      {
          Window w;
          // The box "EXPORT KIT AS SAMPLES..." shows over the window, its bar
          // drawn at 40 %. Its export never starts: nothing is written.
          ExportProgress box (ExportProgress::kitExport (w.processor, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)));
          w.main().addAndMakeVisible (box);
          box.setBounds (w.main().getLocalBounds());
          ProgressBarAt look (0.4);
          auto& bar = find (box, [] (juce::Component& c) { return dynamic_cast<juce::ProgressBar*> (&c) != nullptr; });
          bar.setLookAndFeel (&look);
          settle();
          auto image = picture (*w.editor);
          bar.setLookAndFeel (nullptr);
          return image;
      } },
};

void save (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmorin-screenshots FOLDER  (under an X server, e.g. xvfb-run)\n";
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    // The user's own kits, sounds and window size must not show.
    const auto home = juce::File::createTempFile ("velmorin-screenshots-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    ignoreXErrors();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        juce::Desktop::setMousePosition (mouseAway);
        try
        {
            if (! folder.createDirectory())
                throw std::runtime_error ("cannot make " + folder.getFullPathName().toStdString());
            for (const auto& p : pictures)
            {
                const auto file = folder.getChildFile (p.fileName);
                save (p.make(), file);
                std::cout << file.getFullPathName() << " (" << file.getSize() / 1024 << " KB)\n";
            }
        }
        catch (const std::exception& e)
        {
            std::cerr << "velmorin-screenshots: " << e.what() << "\n";
            result = 1;
        }
    }

    home.deleteRecursively();
    return result;
}
