/*
 * Sets an environment variable for its lifetime and, on destruction, puts back the value that was
 * there before, or removes the variable if there was none.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Sets an environment variable for as long as it lives.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variable, const juce::String& value)
        : name (variable), hadValue (std::getenv (variable) != nullptr), oldValue (hadValue ? std::getenv (variable) : "")
    {
        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (hadValue)
            setenv (name, oldValue.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    const char* name;
    // Declared before oldValue, so it is initialised first and oldValue's initialiser can already
    // read it.
    const bool hadValue;
    const juce::String oldValue;
};
