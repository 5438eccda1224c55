#pragma once

#include "core/ParameterTable.h"
#include "link/LatestValueQueue.h"

#include <atomic>
#include <cstdint>
#include <cstring>

// Editor updates, handed over from any thread (the audio thread included) without locks or
// allocation, and taken out on the message thread. A control that changed several times before
// the editor caught up is refreshed once, with its newest value.
class ViewMailbox
{
public:
    static constexpr int numControls = ParameterTable::count;

    void postControl (int row, float plainValue) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &plainValue, sizeof (bits));
        controls.post (row, bits);
    }

    bool takeControl (int& row, float& plainValue) noexcept
    {
        std::uint32_t bits = 0;

        if (! controls.pop (row, bits))
            return false;

        std::memcpy (&plainValue, &bits, sizeof (plainValue));
        return true;
    }

    void requestSendFlash() noexcept { sendFlash.store (true, std::memory_order_release); }
    void requestReceiveFlash() noexcept { receiveFlash.store (true, std::memory_order_release); }
    void requestPresetMark() noexcept { presetMark.store (true, std::memory_order_release); }
    void requestCaption (int slot) noexcept { captions.fetch_or (1u << slot, std::memory_order_acq_rel); }

    bool takeSendFlash() noexcept { return sendFlash.exchange (false, std::memory_order_acq_rel); }
    bool takeReceiveFlash() noexcept { return receiveFlash.exchange (false, std::memory_order_acq_rel); }
    bool takePresetMark() noexcept { return presetMark.exchange (false, std::memory_order_acq_rel); }
    std::uint32_t takeCaptions() noexcept { return captions.exchange (0, std::memory_order_acq_rel); }

private:
    LatestValueQueue<numControls> controls;
    std::atomic<bool> sendFlash { false }, receiveFlash { false }, presetMark { false };
    std::atomic<std::uint32_t> captions { 0 };
};
