/*
 * Keeps a reference to the processor and stops the timer on destruction, so no timer callback
 * reaches a destroyed panel; the other handlers here do nothing.
 */
#include "editor/ControlPanel.h"

ControlPanel::ControlPanel (MyPluginAudioProcessor& p) : processor (p) {}

ControlPanel::~ControlPanel() { stopTimer(); }

void ControlPanel::paint (juce::Graphics&) {}
void ControlPanel::resized() {}
void ControlPanel::comboBoxChanged (juce::ComboBox*) {}
void ControlPanel::timerCallback() {}
void ControlPanel::updateMidiDevices() {}
void ControlPanel::checkLinkStatus() {}
void ControlPanel::flashSend() {}
void ControlPanel::flashReceive() {}
