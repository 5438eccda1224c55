/*
 * Stores each message as a four-byte, native-order length header followed by its bytes in one
 * circular buffer, with juce::AbstractFifo tracking the read and write positions. Copies go
 * through write and read, which wrap at the buffer's end themselves instead of using the fifo's
 * two blocks. A message becomes visible to the consumer only when finishedWrite publishes its
 * header and body together.
 */
#include "link/HostMidiQueue.h"

#include <cstring>

// One byte more than asked, since AbstractFifo keeps one slot free to tell full from empty, so
// exactly capacityInBytes bytes can be queued.
HostMidiQueue::HostMidiQueue (int capacityInBytes)
    : fifo (capacityInBytes + 1), storage (static_cast<size_t> (capacityInBytes + 1))
{
}

// Copies across the end of the buffer: with a total size of 9, start 7 and 4 bytes, 2 land at 7
// and 8 and 2 at 0 and 1.
void HostMidiQueue::write (int start, const std::uint8_t* source, int numBytes) noexcept
{
    const auto size = fifo.getTotalSize();
    const auto firstPart = juce::jmin (numBytes, size - start);
    std::memcpy (storage.data() + start, source, static_cast<size_t> (firstPart));
    std::memcpy (storage.data(), source + firstPart, static_cast<size_t> (numBytes - firstPart));
}

void HostMidiQueue::read (int start, std::uint8_t* destination, int numBytes) const noexcept
{
    const auto size = fifo.getTotalSize();
    const auto firstPart = juce::jmin (numBytes, size - start);
    std::memcpy (destination, storage.data() + start, static_cast<size_t> (firstPart));
    std::memcpy (destination + firstPart, storage.data(), static_cast<size_t> (numBytes - firstPart));
}

bool HostMidiQueue::push (const std::uint8_t* data, int numBytes) noexcept
{
    if (numBytes <= 0)
        return false;

    // Header and body must fit together, so a 3-byte message needs 7 free bytes.
    if (fifo.getFreeSpace() < headerSize + numBytes)
    {
        // The producer is the only writer, so a plain load and store is enough: no locked
        // read-modify-write on the audio thread.
        droppedMessages.store (droppedMessages.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        droppedBytes.store (droppedBytes.load (std::memory_order_relaxed) + static_cast<std::uint64_t> (numBytes), std::memory_order_relaxed);
        return false;
    }

    int start1, size1, start2, size2;
    fifo.prepareToWrite (headerSize + numBytes, start1, size1, start2, size2);

    const auto length = static_cast<std::uint32_t> (numBytes);
    std::uint8_t header[headerSize];
    std::memcpy (header, &length, sizeof (length));

    const auto size = fifo.getTotalSize();
    write (start1, header, headerSize);
    // The body follows the header, wrapping to the front when the header ends at the buffer's end.
    write ((start1 + headerSize) % size, data, numBytes);
    fifo.finishedWrite (headerSize + numBytes);
    return true;
}

HostMidiQueue::Dropped HostMidiQueue::dropped() const noexcept
{
    return { droppedMessages.load (std::memory_order_relaxed), droppedBytes.load (std::memory_order_relaxed) };
}

int HostMidiQueue::nextSize() const noexcept
{
    if (fifo.getNumReady() < headerSize)
        return 0;

    int start1, size1, start2, size2;
    // Only peeks at the header: there is no finishedRead, so the message stays queued for pop.
    fifo.prepareToRead (headerSize, start1, size1, start2, size2);

    std::uint8_t header[headerSize];
    read (start1, header, headerSize);

    std::uint32_t length = 0;
    std::memcpy (&length, header, sizeof (length));
    return static_cast<int> (length);
}

int HostMidiQueue::pop (std::uint8_t* destination) noexcept
{
    const auto numBytes = nextSize();

    if (numBytes == 0)
        return 0;

    int start1, size1, start2, size2;
    fifo.prepareToRead (headerSize + numBytes, start1, size1, start2, size2);
    read ((start1 + headerSize) % fifo.getTotalSize(), destination, numBytes);
    fifo.finishedRead (headerSize + numBytes);
    return numBytes;
}

void HostMidiQueue::clear() noexcept
{
    // Advances the read position past every message ready now; a push racing with this stays
    // queued.
    fifo.finishedRead (fifo.getNumReady());
}
