#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The window's geometry in logical pixels of the 860 x 630 layout. The first
// stage sets the base constants, the second derives every rectangle from them;
// all divisions truncate, and differences never go below 0.
struct GuiLayout
{
    // First stage.
    int totalWidth = 0;
    int panelHeight = 0;
    int stripAreaWidth = 0;
    int stripAreaHeight = 0;
    int commandRowHeight = 0;
    int textButtonWidth = 0;
    int textButtonHeight = 0;
    int captionWidth = 0;
    int iconButtonSize = 0;

    // Second stage.
    int totalHeight = 0;
    int tabBarDepth = 0;
    juce::Rectangle<int> panelArea;
    juce::Rectangle<int> stripArea;
    int stripCellWidth = 0;
    juce::Rectangle<int> commandRow, commandLeft, commandRight;
    juce::Rectangle<int> bottomBar;
    juce::Rectangle<int> buttonRow;
    int captionHeight = 0;

    enum Group { randomGroup, partGroup, clearGroup, routingGroup, numGroups };
    std::array<juce::Rectangle<int>, numGroups> groupCells;

    // TRIG, PARAM, SOUND, COPY, PASTE, MUTE, SOLO and the routing button.
    static constexpr int numCommandButtons = 8;
    std::array<juce::Rectangle<int>, numCommandButtons> buttonCells;

    std::array<juce::Rectangle<int>, numGroups> captions;
    juce::Rectangle<int> outputCaptionArea, outputSliderArea;
    juce::Rectangle<int> kitArea, kitName, previousKit, nextKit, menuButton;
    // MORPH's knob and the button of its menu, between the menu button and the
    // maker's logo, on the kit row's centre line.
    juce::Rectangle<int> morphKnob, morphMenu;

    juce::Rectangle<int> stripCell (int part) const;

    static GuiLayout baseConstants();
    static GuiLayout build();
};
