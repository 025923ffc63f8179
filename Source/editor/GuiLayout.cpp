/*
 * Works out the window's rectangles from a few base sizes, stacking panel, strips, command row and
 * bottom bar from top to bottom. The order of the steps in build matters, because each rectangle
 * is cut from ones already set: the command row yields the button row, then the group cells, then
 * buttons and captions, while the bottom bar yields the kit row. stripCell reads the finished
 * fields, so it needs a layout that came from build.
 */
#include "GuiLayout.h"

namespace
{
int atLeastZero (int value) { return juce::jmax (0, value); }

// When the spare space is odd, the extra pixel falls to the right or below: a height of 45 in 60
// starts 7 down and leaves 8 under it.
juce::Rectangle<int> centred (juce::Rectangle<int> area, int width, int height)
{
    return { area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2, width, height };
}
}

GuiLayout GuiLayout::baseConstants()
{
    GuiLayout l;
    l.totalWidth = 860;
    l.panelHeight = 320;
    l.stripAreaWidth = 852;
    l.stripAreaHeight = 180;
    l.commandRowHeight = 40;
    l.textButtonWidth = 60;
    l.textButtonHeight = 20;
    l.captionWidth = 60;
    l.iconButtonSize = 24;
    return l;
}

GuiLayout GuiLayout::build()
{
    auto l = baseConstants();
    const auto w = l.totalWidth;
    const auto p = l.panelHeight;

    l.totalHeight = p + 310;
    l.tabBarDepth = 0;
    l.panelArea = { 0, 0, w, p };
    l.stripArea = { (w - l.stripAreaWidth) / 2, p, l.stripAreaWidth, l.stripAreaHeight };
    // Twelve cells of 71 pixels fill the 852 exactly, so no strip is left with a remainder.
    l.stripCellWidth = l.stripAreaWidth / 12;

    const auto rightWidth = w / 9;
    l.commandRow = { 0, p + 190, w, l.commandRowHeight };
    l.commandLeft = l.commandRow.withWidth (atLeastZero (w - rightWidth));
    l.commandRight = { l.commandLeft.getRight(), l.commandRow.getY(), rightWidth, l.commandRowHeight };
    l.bottomBar = { 0, l.commandRow.getBottom() + 20, w, atLeastZero (l.totalHeight - l.commandRow.getBottom() - 20) };
    // Dividing before doubling keeps the buttons at exactly two caption heights: 40 / 3 is 13, so
    // the row is 26 high.
    l.buttonRow = l.commandLeft.withHeight (2 * (l.commandRowHeight / 3));
    l.captionHeight = l.commandRowHeight / 3;

    const auto left = l.commandLeft.getWidth();
    const auto randomWidth = left / 3;
    const auto partWidth = left / 4;
    // The last group takes what the others leave, so truncation opens no gap at the right: of 765
    // pixels, 255, 191 and 191 leave 128.
    const int groupWidths[] = { randomWidth, partWidth, partWidth, atLeastZero (left - randomWidth - 2 * partWidth) };
    for (int g = 0, x = 0; g < numGroups; x += groupWidths[g++])
        l.groupCells[(size_t) g] = l.buttonRow.withX (x).withWidth (groupWidths[g]);

    // RANDOM in thirds, PART and CLEAR in halves, the routing button alone.
    const auto third = randomWidth / 3;
    // 191 halves to 95, so the second button of a pair ends one pixel short of its group.
    const auto half = partWidth / 2;
    const auto& cells = l.groupCells;
    l.buttonCells = { cells[randomGroup].withWidth (third),
                      cells[randomGroup].withX (cells[randomGroup].getX() + third).withWidth (third),
                      cells[randomGroup].withX (cells[randomGroup].getX() + 2 * third).withWidth (third),
                      cells[partGroup].withWidth (half),
                      cells[partGroup].withX (cells[partGroup].getX() + half).withWidth (half),
                      cells[clearGroup].withWidth (half),
                      cells[clearGroup].withX (cells[clearGroup].getX() + half).withWidth (half),
                      cells[routingGroup] };

    // Captions sit below the buttons by half the difference in height: 536 + (26 - 13) / 2 gives
    // 542.
    const auto captionY = l.buttonRow.getBottom() + (l.buttonRow.getHeight() - l.captionHeight) / 2;
    for (size_t g = 0; g < numGroups; ++g)
        l.captions[g] = { cells[g].getX() + (cells[g].getWidth() - l.captionWidth) / 2, captionY, l.captionWidth, l.captionHeight };

    l.outputCaptionArea = l.commandRight.withHeight (l.commandRowHeight / 2);
    l.outputSliderArea = l.commandRight.withY (l.outputCaptionArea.getBottom()).withHeight (l.commandRowHeight);

    // The kit row is built outwards from its name: the area is 430 x 45 at (215, 577), the name
    // 258 x 24 at (301, 587), and the arrows stand 4 pixels off either side.
    l.kitArea = centred (l.bottomBar, l.bottomBar.getWidth() / 2, l.bottomBar.getHeight() * 3 / 4);
    l.kitName = centred (l.kitArea, l.kitArea.getWidth() * 3 / 5, l.iconButtonSize);
    l.previousKit = { l.kitName.getX() - 4 - l.iconButtonSize, l.kitName.getY(), l.iconButtonSize, l.iconButtonSize };
    l.nextKit = { l.kitName.getRight() + 4, l.kitName.getY(), l.iconButtonSize, l.iconButtonSize };

    const auto icon = l.iconButtonSize;
    // Starts one icon width past the middle of the next arrow: 563 + 12 + 24 gives 599, 12 pixels
    // clear of the arrow's right edge.
    l.menuButton = { l.nextKit.getX() + l.nextKit.getWidth() / 2 + icon + (l.nextKit.getWidth() - icon) / 2,
                     l.nextKit.getCentreY() - icon / 2, icon, icon };
    const auto rowCentre = l.kitName.getCentreY();
    l.morphKnob = { l.menuButton.getRight() + 4, rowCentre - 14, 28, 28 };
    l.morphMenu = { l.morphKnob.getRight() + 2, rowCentre - 10, 58, 20 };
    return l;
}

// Parts count from 0: part 0 starts at x 4, part 11 at 785, ending at 856.
juce::Rectangle<int> GuiLayout::stripCell (int part) const
{
    return { stripArea.getX() + stripCellWidth * part, stripArea.getY(), stripCellWidth, stripArea.getHeight() };
}
