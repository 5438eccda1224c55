/*
 * Simulates MIDI ports in memory for tests: the test lists ports and delivers input, and the code
 * under test opens ports, hears deliveries and writes output the test reads back. Every port
 * shares one State through shared_ptr, so it keeps working on the same lists. Started input ports
 * are called back on delivery; outputs record each message per identifier, can loop it into an
 * input, and can be held in a stall on a separate lock.
 */
#include "VirtualMidiDevices.h"

#include <algorithm>
#include <condition_variable>
#include <set>

struct VirtualMidiDevices::State
{
    // One per open input port, shared by the port and the listeners list, so a delivery can find
    // it and the port can remove it when destroyed.
    struct Listener
    {
        juce::String identifier;
        juce::MidiInputCallback* callback = nullptr;
        bool started = false;
    };

    // Guards the lists and the recordings; a delivery holds it while it calls back, so a port that
    // is being closed waits for a delivery in progress and is never called afterwards.
    mutable std::recursive_mutex lock;
    juce::Array<MidiPortInfo> inputs, outputs;
    // Messages written to each output, kept until clearReceived; writes to an unlisted output are
    // not recorded.
    std::map<juce::String, std::vector<juce::MidiMessage>> recordings;
    std::vector<std::shared_ptr<Listener>> listeners;
    // Listed ports that opening still refuses.
    std::set<juce::String> unopenable;
    std::map<juce::String, juce::String> loopBacks;
    std::map<juce::String, int> openAttempts;

    // Stalls have a lock of their own: a write waiting in a stall holds nothing else.
    mutable std::mutex stallLock;
    mutable std::condition_variable stallChanged;
    std::set<juce::String> stalled;
    // How many writes are waiting in a stall on each output, so a test can wait until a writer is
    // really blocked.
    std::map<juce::String, int> stalledWrites;
};

namespace
{
    using State = VirtualMidiDevices::State;

    bool lists (const juce::Array<MidiPortInfo>& ports, const juce::String& identifier)
    {
        return std::any_of (ports.begin(), ports.end(), [&] (const MidiPortInfo& p) { return p.identifier == identifier; });
    }

    void deliverTo (State& state, const juce::String& identifier, const juce::MidiMessage& message)
    {
        const std::lock_guard<std::recursive_mutex> guard (state.lock);

        // A message to an input that is no longer listed (removed or replaced) reaches no one,
        // even if a port opened on it is still open.
        if (! lists (state.inputs, identifier))
            return;

        // Iterating a copy keeps the loop valid if a callback opens or closes a port, which
        // changes the list; the recursive lock lets such a callback take the lock again on this
        // thread.
        const auto listeners = state.listeners;

        for (const auto& listener : listeners)
            if (listener->identifier == identifier && listener->started)
                listener->callback->handleIncomingMidiMessage (nullptr, message);
    }

    bool tryOpen (State& state, const juce::Array<MidiPortInfo>& ports, const juce::String& identifier)
    {
        // Counted before the checks, so openAttempts includes refused opens.
        ++state.openAttempts[identifier];
        return lists (ports, identifier) && state.unopenable.count (identifier) == 0;
    }

    class VirtualInputPort final : public MidiInputPort
    {
    public:
        VirtualInputPort (std::shared_ptr<State> s, std::shared_ptr<State::Listener> l) : state (std::move (s)), listener (std::move (l)) {}

        // Removes only this port's own listener; other ports opened on the same identifier stay.
        ~VirtualInputPort() override
        {
            const std::lock_guard<std::recursive_mutex> guard (state->lock);
            auto& all = state->listeners;
            all.erase (std::remove (all.begin(), all.end(), listener), all.end());
        }

        void start() override { setStarted (true); }
        void stop() override { setStarted (false); }

    private:
        void setStarted (bool shouldRun)
        {
            const std::lock_guard<std::recursive_mutex> guard (state->lock);
            listener->started = shouldRun;
        }

        std::shared_ptr<State> state;
        std::shared_ptr<State::Listener> listener;
    };

    class VirtualOutputPort final : public MidiOutputPort
    {
    public:
        VirtualOutputPort (std::shared_ptr<State> s, juce::String id) : state (std::move (s)), identifier (std::move (id)) {}

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            // Waits out a stall before taking the main lock, so a stalled write blocks no
            // delivery, listing or other port.
            waitWhileStalled();
            const std::lock_guard<std::recursive_mutex> guard (state->lock);

            // A write to an output removed or replaced after it was opened is dropped without
            // being recorded.
            if (! lists (state->outputs, identifier))
                return;

            state->recordings[identifier].push_back (message);

            // Delivers while the lock is held, so a started listener on the looped input receives
            // the message on the writing thread before this call returns.
            if (const auto loop = state->loopBacks.find (identifier); loop != state->loopBacks.end())
                deliverTo (*state, loop->second, message);
        }

    private:
        void waitWhileStalled()
        {
            std::unique_lock<std::mutex> guard (state->stallLock);

            if (state->stalled.count (identifier) == 0)
                return;

            // Counts this writer as waiting and wakes waitForStalledWrite before sleeping until
            // setStalled lifts the stall.
            ++state->stalledWrites[identifier];
            state->stallChanged.notify_all();
            state->stallChanged.wait (guard, [this] { return state->stalled.count (identifier) == 0; });
            --state->stalledWrites[identifier];
        }

        std::shared_ptr<State> state;
        juce::String identifier;
    };
}

VirtualMidiDevices::VirtualMidiDevices() : state (std::make_shared<State>()) {}

void VirtualMidiDevices::addInput (const juce::String& name, const juce::String& identifier)
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);
    state->inputs.add ({ name, identifier });
}

void VirtualMidiDevices::addOutput (const juce::String& name, const juce::String& identifier)
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);
    state->outputs.add ({ name, identifier });
}

// Removes the identifier from both lists; ports already open stay open, but deliveries to them and
// writes through them no longer have any effect, since both check the lists.
void VirtualMidiDevices::remove (const juce::String& identifier)
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);
    const auto matches = [&] (const MidiPortInfo& p) { return p.identifier == identifier; };
    state->inputs.removeIf (matches);
    state->outputs.removeIf (matches);
}

// Renames matching ports in place in both lists; ports opened under the old identifier then count
// as unlisted.
void VirtualMidiDevices::replace (const juce::String& identifier, const juce::String& newName, const juce::String& newIdentifier)
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);

    for (auto* ports : { &state->inputs, &state->outputs })
        for (auto& port : *ports)
            if (port.identifier == identifier)
                port = { newName, newIdentifier };
}

void VirtualMidiDevices::setOpenable (const juce::String& identifier, bool canOpen)
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);

    if (canOpen)
        state->unopenable.erase (identifier);
    else
        state->unopenable.insert (identifier);
}

void VirtualMidiDevices::loopBack (const juce::String& outputIdentifier, const juce::String& inputIdentifier)
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);
    // One input per output: a later call for the same output replaces its target.
    state->loopBacks[outputIdentifier] = inputIdentifier;
}

void VirtualMidiDevices::deliver (const juce::String& identifier, const juce::MidiMessage& message)
{
    deliverTo (*state, identifier, message);
}

std::vector<juce::MidiMessage> VirtualMidiDevices::received (const juce::String& identifier) const
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);
    const auto found = state->recordings.find (identifier);
    return found == state->recordings.end() ? std::vector<juce::MidiMessage>() : found->second;
}

void VirtualMidiDevices::clearReceived (const juce::String& identifier)
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);
    state->recordings.erase (identifier);
}

int VirtualMidiDevices::openInputCount (const juce::String& identifier) const
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);
    return static_cast<int> (std::count_if (state->listeners.begin(), state->listeners.end(),
                                            [&] (const auto& l) { return l->identifier == identifier; }));
}

void VirtualMidiDevices::setStalled (const juce::String& identifier, bool shouldStall)
{
    const std::lock_guard<std::mutex> guard (state->stallLock);

    if (shouldStall)
        state->stalled.insert (identifier);
    else
        state->stalled.erase (identifier);

    // Wakes stalled writers to recheck, and waitForStalledWrite, which also returns once the stall
    // is lifted.
    state->stallChanged.notify_all();
}

bool VirtualMidiDevices::isStalled (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> guard (state->stallLock);
    return state->stalled.count (identifier) != 0;
}

bool VirtualMidiDevices::waitForStalledWrite (const juce::String& identifier) const
{
    std::unique_lock<std::mutex> guard (state->stallLock);
    // Blocks until a writer waits in the stall on this output or the output is no longer stalled,
    // then reports true only while a writer is counted as waiting. On an output that was never
    // stalled it returns false at once.
    state->stallChanged.wait (guard, [&] { return state->stalledWrites[identifier] > 0 || state->stalled.count (identifier) == 0; });
    return state->stalledWrites[identifier] > 0;
}

int VirtualMidiDevices::openAttempts (const juce::String& identifier) const
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);
    const auto found = state->openAttempts.find (identifier);
    return found == state->openAttempts.end() ? 0 : found->second;
}

juce::Array<MidiPortInfo> VirtualMidiDevices::inputs() const
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);
    return state->inputs;
}

juce::Array<MidiPortInfo> VirtualMidiDevices::outputs() const
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);
    return state->outputs;
}

std::unique_ptr<MidiInputPort> VirtualMidiDevices::openInput (const juce::String& identifier, juce::MidiInputCallback& callback)
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);

    // nullptr when the identifier is unlisted or set unopenable; a new port starts stopped and
    // hears nothing until start.
    if (! tryOpen (*state, state->inputs, identifier))
        return nullptr;

    auto listener = std::make_shared<State::Listener>();
    listener->identifier = identifier;
    listener->callback = &callback;
    state->listeners.push_back (listener);
    return std::make_unique<VirtualInputPort> (state, std::move (listener));
}

std::unique_ptr<MidiOutputPort> VirtualMidiDevices::openOutput (const juce::String& identifier)
{
    const std::lock_guard<std::recursive_mutex> guard (state->lock);

    if (! tryOpen (*state, state->outputs, identifier))
        return nullptr;

    return std::make_unique<VirtualOutputPort> (state, identifier);
}
