/*
 * Builds a parameter message from single control changes that share one sample offset, so the
 * receiver depends on the order of the calls.
 */
#include "engine/RpnWriter.h"

namespace
{
    constexpr int kRpnMsb = 101;
    constexpr int kRpnLsb = 100;
    constexpr int kDataEntryMsb = 6;
    constexpr int kDataEntryLsb = 38;
    constexpr int kNullRpn = 127;
    constexpr int kBendRangeRpn = 0;
}

void RpnWriter::sendController (int channel, int controller, int value) noexcept
{
    midiOut.controller (out, channel, controller, value, sample);
}

void RpnWriter::sendBendRange (int channel, int semitones) noexcept
{
    const int ch = juce::jlimit (1, 16, channel);
    sendController (ch, kRpnMsb, kBendRangeRpn);
    sendController (ch, kRpnLsb, kBendRangeRpn);
    // The RPN must be selected first, since data entry acts on the current one; 48 semitones sends
    // 48, then 0.
    sendController (ch, kDataEntryMsb, semitones & 0x7F);
    sendController (ch, kDataEntryLsb, 0);
    sendController (ch, kRpnMsb, kNullRpn);
    sendController (ch, kRpnLsb, kNullRpn);
}
