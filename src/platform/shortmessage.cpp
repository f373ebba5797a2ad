#include "outputs.h"

namespace platform {

namespace {

// Bytes on the wire for a status byte, 0 where a short message cannot carry it.
std::uint8_t lengthFor(std::uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0: // program change
    case 0xD0: // channel pressure
        return 2;
    case 0xF0:
        break;
    default:
        return 3;
    }
    switch (status) {
    case 0xF1: // time code quarter frame
    case 0xF3: // song select
        return 2;
    case 0xF2: // song position
        return 3;
    case 0xF0: // system exclusive needs a long message
    case 0xF7:
    case 0xF4:
    case 0xF5:
    case 0xF9:
    case 0xFD:
        return 0;
    default: // tune request and real-time messages
        return 1;
    }
}

} // namespace

std::optional<ShortMessage> decodeShortMessage(DWORD word)
{
    ShortMessage message;
    message.status = static_cast<std::uint8_t>(word & 0xFF);
    message.data1 = static_cast<std::uint8_t>((word >> 8) & 0xFF);
    message.data2 = static_cast<std::uint8_t>((word >> 16) & 0xFF);
    if (message.status < 0x80)
        return std::nullopt;
    message.length = lengthFor(message.status);
    if (message.length == 0)
        return std::nullopt;
    if (message.length < 3)
        message.data2 = 0;
    if (message.length < 2)
        message.data1 = 0;
    if ((message.data1 | message.data2) & 0x80)
        return std::nullopt;
    return message;
}

} // namespace platform
