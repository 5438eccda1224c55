#include "plugin/XerilProcessor.h"

#include "core/ParameterRecords.h"
#include "core/StateValues.h"
#include "core/WorkingValues.h"
#include "core/XmlText.h"

juce::ValueTree XerilProcessor::copyState()
{
    const auto lock = stateLock.hold();
    return parameterTree.copyState();
}

void XerilProcessor::applyWorkingValues()
{
    const auto lock = stateLock.hold();
    WorkingValues::setInitial (parameterTree.state);
}

const juce::String XerilProcessor::getName() const { return "XERIL Control"; }

void XerilProcessor::prepareToPlay (double, int) {}

void XerilProcessor::releaseResources() {}

double XerilProcessor::getTailLengthSeconds() const { return 0.0; }
bool XerilProcessor::acceptsMidi() const { return true; }
bool XerilProcessor::producesMidi() const { return true; }
bool XerilProcessor::isMidiEffect() const { return false; }
void XerilProcessor::reset() {}

bool XerilProcessor::hasEditor() const { return true; }
int XerilProcessor::getNumPrograms() { return 1; }
int XerilProcessor::getCurrentProgram() { return 0; }
void XerilProcessor::setCurrentProgram (int) {}

// VST3 validators reject a program list whose only program has no name, and hosts would show
// an empty entry, so the single program carries a name.
const juce::String XerilProcessor::getProgramName (int) { return "Default"; }

void XerilProcessor::changeProgramName (int, const juce::String&) {}

void XerilProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();

    const auto xml = copyState().createXml();

    if (xml == nullptr)
        return;

    // Beside the parameters' tree rather than in it, since presets are copies of that tree.
    if (const auto choices = ports.saved(); ! choices.isEmpty())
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

void XerilProcessor::setStateInformation (const void* data, int sizeInBytes)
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
    auto lock = stateLock.hold();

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

    // The preset store's current name follows to the new tree, from inside this call. The
    // parameters take their values over on this thread: a restore's changes.
    {
        const ParameterEdits::Scope origin (edits, EditOrigin::stateRestore);
        parameterTree.replaceState (restored);
    }

    lock.unlock();

    // A state without choices leaves the ports as they are. Ports open on the message thread only.
    if (! choices.has_value())
        return;

    ports.keepRestored (*choices);
    restoredPorts.triggerAsyncUpdate();
}

void XerilProcessor::reconnectRestoredPorts()
{
    const auto choices = ports.restored();

    if (! choices.has_value())
        return;

    reconnect (*choices);

    // Only now that they are the instance's own: a state saved meanwhile keeps them either way.
    // A state restored meanwhile is still to come.
    ports.settleRestored (*choices);
}

bool XerilProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
