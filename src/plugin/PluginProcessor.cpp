#include "plugin/PluginProcessor.h"

#include "core/Params.h"
#include "core/StateValues.h"
#include "core/XmlText.h"

#include <cmath>

bool GestureList::contains (const juce::String& parameterID) const
{
    if (count.load (std::memory_order_acquire) == 0)
        return false;

    const juce::ScopedLock sl (lock);
    return ids.contains (parameterID);
}

void GestureList::add (const juce::String& parameterID)
{
    const juce::ScopedLock sl (lock);
    ids.add (parameterID);
    count.store (ids.size(), std::memory_order_release);
}

void GestureList::removeAll (const juce::String& parameterID)
{
    if (count.load (std::memory_order_acquire) == 0)
        return;

    const juce::ScopedLock sl (lock);
    ids.removeString (parameterID);
    count.store (ids.size(), std::memory_order_release);
}

juce::StringArray GestureList::snapshot() const
{
    const juce::ScopedLock sl (lock);
    return ids;
}

std::unique_lock<std::mutex> MyPluginAudioProcessor::lockState() const
{
    return std::unique_lock<std::mutex> (stateLock);
}

juce::ValueTree MyPluginAudioProcessor::copyState()
{
    const auto lock = lockState();
    return parameterTree.copyState();
}

void MyPluginAudioProcessor::applyWorkingValues()
{
    const auto lock = lockState();
    auto& state = parameterTree.state;
    state.setProperty ("presetName", juce::String(), nullptr);
    state.setProperty ("PresetNumber", juce::String(), nullptr);
    state.setProperty ("MOD_SLOT", 3, nullptr);
    state.setProperty ("MOD_PARAM", 0, nullptr);
    state.setProperty ("OSC_SLOT", 0, nullptr);
    state.setProperty ("OSC_PARAM", 0, nullptr);
    state.setProperty ("EG_SLOT", 1, nullptr);
    state.setProperty ("EG_PARAM", 67, nullptr);
    state.setProperty ("LFO_SLOT", 85, nullptr);
    state.setProperty ("LFO_PARAM", 93, nullptr);
    state.setProperty ("FLT_PARAM", 72, nullptr);
    state.setProperty ("version", "1.0.0", nullptr);
}

juce::AudioProcessorValueTreeState::ParameterLayout MyPluginAudioProcessor::createParameterLayout()
{
    return Params::createLayout();
}

const juce::String MyPluginAudioProcessor::getName() const { return "XERIL Control"; }

void MyPluginAudioProcessor::prepareToPlay (double, int) {}

void MyPluginAudioProcessor::releaseResources() {}

double MyPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool MyPluginAudioProcessor::acceptsMidi() const { return true; }
bool MyPluginAudioProcessor::producesMidi() const { return true; }
bool MyPluginAudioProcessor::isMidiEffect() const { return false; }
void MyPluginAudioProcessor::reset() {}

bool MyPluginAudioProcessor::hasEditor() const { return true; }
int MyPluginAudioProcessor::getNumPrograms() { return 1; }
int MyPluginAudioProcessor::getCurrentProgram() { return 0; }
void MyPluginAudioProcessor::setCurrentProgram (int) {}

// VST3 validators reject a program list whose only program has no name, and hosts would show
// an empty entry, so the single program carries a name.
const juce::String MyPluginAudioProcessor::getProgramName (int) { return "Default"; }

void MyPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

void MyPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();

    const auto xml = copyState().createXml();

    if (xml == nullptr)
        return;

    // Beside the parameters' tree rather than in it, since presets are copies of that tree.
    if (const auto choices = portChoices(); ! choices.isEmpty())
        xml->addChildElement (choices.toXml().release());

    copyXmlToBinary (*xml, destData);
}

namespace
{
    constexpr juce::uint32 stateMagic = 0x21324356;

    std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes < 9)
            return nullptr;

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
            return nullptr;

        const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + 4);

        if (declaredLength == 0 || (declaredLength & 0x80000000u) != 0)
            return nullptr;

        const auto length = juce::jmin (static_cast<size_t> (declaredLength), static_cast<size_t> (sizeInBytes - 8));
        return XmlText::parse (bytes + 8, length, InputLimit::stateBlob).xml;
    }
}

void MyPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlob (data, sizeInBytes);

    if (xml == nullptr)
        return;

    const auto choices = PortChoices::takeFrom (*xml);
    StateValues::settle (*xml);
    auto restored = juce::ValueTree::fromXml (*xml);

    if (! restored.isValid())
        return;

    // Applied here and now, whatever the thread: the state a host saves next is this one.
    auto lock = lockState();

    // Parameters that the restored state does not mention keep their current values: give each
    // its own child, at the end, before the tree takes over.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            if (! restored.getChildWithProperty ("id", ranged->paramID).isValid())
            {
                juce::ValueTree child ("PARAM");
                child.setProperty ("id", ranged->paramID, nullptr);
                child.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
                restored.appendChild (child, nullptr);
            }
        }
    }

    // The preset store's current name follows to the new tree, from inside this call.
    parameterTree.replaceState (restored);
    lock.unlock();

    // A state without choices leaves the ports as they are. Ports open on the message thread only.
    if (! choices.has_value())
        return;

    {
        const std::lock_guard<std::mutex> guard (portChoiceLock);
        restoredPortChoices = choices;
    }

    restoredPorts.triggerAsyncUpdate();
}

void MyPluginAudioProcessor::setMidiInputName (const juce::String& deviceName)
{
    const std::lock_guard<std::mutex> guard (portChoiceLock);
    midiInputName = deviceName;
}

void MyPluginAudioProcessor::setMidiOutputName (const juce::String& deviceName)
{
    const std::lock_guard<std::mutex> guard (portChoiceLock);
    midiOutputName = deviceName;
}

void MyPluginAudioProcessor::setMidiChannel (int channel)
{
    const std::lock_guard<std::mutex> guard (portChoiceLock);
    midiChannel = channel;
}

PortChoices MyPluginAudioProcessor::portChoices() const
{
    const std::lock_guard<std::mutex> guard (portChoiceLock);
    return restoredPortChoices.value_or (PortChoices { midiInputName, midiOutputName, midiChannel });
}

void MyPluginAudioProcessor::reconnectRestoredPorts()
{
    std::optional<PortChoices> choices;

    {
        const std::lock_guard<std::mutex> guard (portChoiceLock);
        choices = restoredPortChoices;
    }

    if (! choices.has_value())
        return;

    reconnect (*choices);

    // Only now that they are the processor's own: a state saved meanwhile keeps them either way.
    // A state restored meanwhile is still to come.
    const std::lock_guard<std::mutex> guard (portChoiceLock);

    if (restoredPortChoices == choices)
        restoredPortChoices.reset();
}

bool MyPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void MyPluginAudioProcessor::setParameterValue (const juce::String& parameterID, float normalisedValue)
{
    if (auto* parameter = parameterTree.getParameter (parameterID))
        setParameterValue (*parameter, normalisedValue);
}

namespace
{
    // Per thread, since the threads that apply values and the threads that automate others run at
    // the same time; a pointer identifies the parameter across every instance in the process.
    thread_local const juce::AudioProcessorParameter* parameterBeingApplied = nullptr;
}

bool MyPluginAudioProcessor::isApplyingValue (const juce::AudioProcessorParameter& parameter) noexcept
{
    return parameterBeingApplied == &parameter;
}

void MyPluginAudioProcessor::setParameterValue (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // The parameter would keep its value anyway, but the host would be told the one refused.
    if (! std::isfinite (normalisedValue))
        return;

    // A listener may apply another value inside this one; the outer value is guarded again after.
    const juce::ScopedValueSetter<const juce::AudioProcessorParameter*> applying (parameterBeingApplied, &parameter);
    const auto& parameterID = parameter.paramID;

    if (hostIsPlaying.load (std::memory_order_relaxed))
    {
        if (! parametersInGesture.contains (parameterID))
        {
            parameter.beginChangeGesture();
            parametersInGesture.add (parameterID);
        }

        parameter.setValueNotifyingHost (normalisedValue);
        parameter.endChangeGesture();
        parametersInGesture.removeAll (parameterID);
    }
    else
    {
        if (parametersInGesture.contains (parameterID))
        {
            parameter.endChangeGesture();
            parametersInGesture.removeAll (parameterID);
        }

        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalisedValue);
        parameter.endChangeGesture();
    }
}
