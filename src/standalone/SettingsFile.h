#pragma once

#include "standalone/AppSettings.h"

#include <juce_core/juce_core.h>

#include <cstddef>

// What reading the settings file gave: the settings, and what could not be taken from it.
struct SettingsRead
{
    AppSettings settings;

    // Why the file as a whole was refused (the settings are then the defaults); empty otherwise.
    juce::String whyUnreadable;

    // What was refused among the values of a file that could be read, each back to its default
    // ("the window position").
    juce::StringArray damagedValues;
};

// The standalone app's settings file. Its format is the one JUCE's PropertiesFile writes as XML,
// a PROPERTIES element with one VALUE per setting, so that settings written by earlier versions
// of the app are still read (MIDI inputs chosen in their audio set-up included) and settings
// written here are read by them.
//
// The file comes from outside like any other: it is read only through the guarded reader, within
// the settings' limits, and parsed with expat; every value is checked before it is used, so that a
// damaged file costs the app its settings, never its start.
namespace SettingsFile
{
    // ~/.config/XERIL Control.settings, where earlier versions of the app kept theirs.
    juce::File defaultLocation();

    // A missing file gives the defaults and no complaint: that is the app's first start.
    SettingsRead read (const juce::File& file);

    // The settings in the bytes of a settings file.
    SettingsRead parse (const void* data, std::size_t size);

    // Replaces the file whole (creating its folder if needed), or leaves it as it was.
    bool write (const AppSettings& settings, const juce::File& file);

    // What to tell the user about a read that was not intact; empty when it was.
    juce::String describeProblem (const SettingsRead& read, const juce::File& file);

    // The settings as the file holds them.
    std::unique_ptr<juce::XmlElement> toXml (const AppSettings& settings);
}
