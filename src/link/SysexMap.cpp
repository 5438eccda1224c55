#include "link/SysexMap.h"


namespace
{
    // Ordered as the instrument lists its parameters: by group, then type, then index. Every entry
    // has an address and type of its own, so the order is total.
    constexpr int orderOf (const SysexMapEntry& e) noexcept
    {
        return ((e.address >> 4) << 16) | (e.type << 8) | (e.address & 0x0F);
    }

    // Made when the program is compiled, so that reading it on a change costs nothing more.
    constexpr std::array<SysexMapEntry, SysexMap::numEntries> makeTable() noexcept
    {
        std::array<SysexMapEntry, SysexMap::numEntries> result {};
        size_t n = 0;

        for (int r = 0; r < ParameterTable::count; ++r)
        {
            const auto& row = ParameterTable::row (r);

            if (! row.travels())
                continue;

            SysexMapEntry entry { row.id, row.address, row.type, row.wire, r };
            auto at = n++;

            for (; at > 0 && orderOf (entry) < orderOf (result[at - 1]); --at)
                result[at] = result[at - 1];

            result[at] = entry;
        }

        return result;
    }

    constexpr auto table = makeTable();

    constexpr int numTypes = 17;

    // Entry number by exact (address, type), built once from the table.
    const std::array<std::int8_t, 128 * numTypes>& exactLookup() noexcept
    {
        static const auto lookup = []
        {
            std::array<std::int8_t, 128 * numTypes> result {};
            result.fill (-1);

            for (int i = 0; i < SysexMap::numEntries; ++i)
                result[static_cast<size_t> (table[static_cast<size_t> (i)].address * numTypes
                                            + table[static_cast<size_t> (i)].type)] = static_cast<std::int8_t> (i);

            return result;
        }();

        return lookup;
    }

    // The address at which the map lists a received (address, type), or -1.
    int canonicalAddress (int address, int type) noexcept
    {
        const auto group = address >> 4;
        const auto index = address & 0x0F;

        switch (group)
        {
            case 1:
                if (type <= 7)
                    return 0x10;
                if (type == 14)
                    return (index == 0 || index == 2) ? address : -1;
                return (type <= 16 && index <= 3) ? address : -1;

            case 2:
                return (type == 4 || type > 7) ? -1 : 0x20;

            case 4:
                return (index <= 3 && type <= 6 && type != 2) ? address : -1;

            case 5:
                return (index <= 1 && type <= 6) ? address : -1;

            case 6:
                return (index <= 1 && type <= 5) ? 0x60 : -1;

            default:
                return -1;
        }
    }
}

namespace SysexMap
{
    const std::array<SysexMapEntry, numEntries>& entries() noexcept { return table; }

    int find (std::uint8_t address, std::uint8_t type) noexcept
    {
        if (address >= 0x80 || type >= numTypes)
            return -1;

        const auto canonical = canonicalAddress (address, type);

        if (canonical < 0)
            return -1;

        return exactLookup()[static_cast<size_t> (canonical * numTypes + type)];
    }

    int modulationSlotOf (std::uint8_t address, std::uint8_t type) noexcept
    {
        const auto isModulationGroup = (address >> 4) == 4;
        const auto slot = address & 0x0F;
        return (isModulationGroup && slot <= 3 && type <= 6) ? slot : -1;
    }
}
