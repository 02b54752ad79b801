// Numbers in the state document's text. A double is written as the framework serialises it: zero
// and magnitudes from 1e6 up or to 1e-5 down in scientific form with 15 decimals, whole numbers
// with one decimal, everything else with a number of decimals that depends on the magnitude, each
// rounded exactly from the binary value (half to even, as the C library does) and then shortened
// by the framework's rule for trailing zeros. Reading takes the correctly rounded value of plain
// decimal text and leaves every other text to the framework's own reader.
#include "processor/StateNumberText.h"

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    __extension__ typedef unsigned __int128 uint128;

    constexpr double kScientificFrom = 1.0e6;
    constexpr double kScientificUpTo = 1.0e-5;
    constexpr int kScientificDecimals = 15;

    constexpr std::uint64_t kPowersOfTen[] = { 1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                               10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                               100000000000ull, 1000000000000ull, 10000000000000ull,
                                               100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                                               100000000000000000ull, 1000000000000000000ull,
                                               10000000000000000000ull };
    constexpr int kLargestPowerInTable = 19;

    uint128 powerOfTen (int n) noexcept
    {
        return n <= kLargestPowerInTable ? (uint128) kPowersOfTen[n] : (uint128) kPowersOfTen[kLargestPowerInTable] * 10u;
    }

    // The framework's decimals for a magnitude between its scientific ranges (not a whole number).
    int fixedDecimals (double magnitude) noexcept
    {
        if (magnitude < 1.0)
        {
            if (magnitude >= 1.0e-3)
            {
                if (magnitude >= 1.0e-1) return 16;
                if (magnitude >= 1.0e-2) return 17;
                return 18;
            }

            if (magnitude >= 1.0e-4) return 19;
            return 20;
        }

        if (magnitude < 1.0e3)
        {
            if (magnitude < 1.0e1) return 15;
            if (magnitude < 1.0e2) return 14;
            return 13;
        }

        if (magnitude < 1.0e4) return 12;
        if (magnitude < 1.0e5) return 11;
        return 10;
    }

    std::size_t writeUnsigned (std::uint64_t value, char* out) noexcept
    {
        return (std::size_t) (std::to_chars (out, out + StateNumberText::kMaxChars, value).ptr - out);
    }

    // `magnitude` times 10^decimals, rounded half to even from the exact binary value. Only for the
    // magnitudes written with fixed decimals, where the scaled value stays below 10^17.
    std::uint64_t scaledAndRounded (double magnitude, int decimals) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &magnitude, sizeof (bits));

        constexpr int kMantissaBits = 52;
        constexpr int kExponentBias = 1075;   // the bias plus the mantissa bits: value = m * 2^(e - 1075)
        const auto mantissa = (bits & ((1ull << kMantissaBits) - 1)) | (1ull << kMantissaBits);
        const int shift = kExponentBias - (int) (bits >> kMantissaBits);

        const auto product = (uint128) mantissa * powerOfTen (decimals);
        auto quotient = product >> shift;
        const auto remainder = product - (quotient << shift);
        const auto half = (uint128) 1 << (shift - 1);

        if (remainder > half || (remainder == half && (quotient & 1u) != 0))
            ++quotient;

        return (std::uint64_t) quotient;
    }

    // The framework's shortening of a number text: trailing zeros of the decimals go (one stays
    // after the point), and so do the exponent's sign "+", its leading zeros, and an exponent of 0.
    std::size_t shorten (char* s, std::size_t length) noexcept
    {
        const std::size_t end = length;
        std::size_t trimStart = end, trimEnd = end, exponentTrimStart = end, exponentTrimEnd = end;
        char current = 0;

        for (std::size_t c = end - 1; c > 0; --c)
        {
            current = s[c];

            if (current == '0' && c + 1 == trimStart)
            {
                --trimStart;
            }
            else if (current == '.')
            {
                if (trimStart == c + 1 && trimStart != end && s[trimStart] == '0')
                    ++trimStart;
                break;
            }
            else if (current == 'e' || current == 'E')
            {
                auto next = c + 1;
                if (next != end)
                {
                    if (s[next] == '-')
                        ++next;
                    exponentTrimStart = next;
                    if (next != end && s[next] == '+')
                        ++next;
                    exponentTrimEnd = next;
                }

                while (next != end && s[next++] == '0')
                    exponentTrimEnd = next;

                if (exponentTrimEnd == end)
                    exponentTrimStart = c;

                trimStart = c;
                trimEnd = trimStart;
            }
        }

        if (! ((trimStart != trimEnd && current == '.') || exponentTrimStart != exponentTrimEnd))
            return length;

        std::size_t written = 0;
        auto keep = [s, &written] (std::size_t from, std::size_t to)
        {
            std::memmove (s + written, s + from, to - from);
            written += to - from;
        };

        if (trimStart == trimEnd)
        {
            keep (0, exponentTrimStart);
            keep (exponentTrimEnd, end);
        }
        else if (exponentTrimStart == exponentTrimEnd)
        {
            keep (0, trimStart);
            keep (trimEnd, end);
        }
        else if (trimEnd == exponentTrimStart)
        {
            keep (0, trimStart);
            keep (exponentTrimEnd, end);
        }
        else
        {
            keep (0, trimStart);
            keep (trimEnd, exponentTrimStart);
            keep (exponentTrimEnd, end);
        }
        return written;
    }

    // The framework's shortening of a number with fixed decimals comes down to this: the trailing
    // zeros of the decimals go, and one zero stays when all of them were zeros.
    std::size_t writeFixed (double value, double magnitude, char* out) noexcept
    {
        const int decimals = fixedDecimals (magnitude);
        const auto scaled = scaledAndRounded (magnitude, decimals);

        std::uint64_t whole = 0, fraction = scaled;
        if (decimals <= kLargestPowerInTable)
        {
            whole = scaled / kPowersOfTen[decimals];
            fraction = scaled % kPowersOfTen[decimals];
        }

        std::size_t length = 0;
        if (value < 0.0)
            out[length++] = '-';

        length += writeUnsigned (whole, out + length);
        out[length++] = '.';

        if (fraction == 0)
        {
            out[length++] = '0';
            return length;
        }

        // The trailing zeros go eight, four, two and one at a time: a half has fifteen of them.
        int digits = decimals;
        for (; fraction % 100000000 == 0; fraction /= 100000000)
            digits -= 8;
        for (const std::uint64_t step : { 10000u, 100u, 10u })
        {
            if (fraction % step == 0)
            {
                fraction /= step;
                digits -= step == 10000u ? 4 : step == 100u ? 2 : 1;
            }
        }

        for (int i = digits; --i >= 0;)
        {
            out[length + (std::size_t) i] = (char) ('0' + fraction % 10);
            fraction /= 10;
        }
        return length + (std::size_t) digits;
    }

    std::size_t writeWholeNumber (double value, char* out) noexcept
    {
        const auto whole = (int) value;
        std::size_t length = 0;
        if (whole < 0)
            out[length++] = '-';

        length += writeUnsigned ((std::uint64_t) std::abs ((std::int64_t) whole), out + length);
        out[length++] = '.';
        out[length++] = '0';
        return length;
    }

    std::size_t writeScientific (double value, char* out) noexcept
    {
        const auto result = std::to_chars (out, out + StateNumberText::kMaxChars, value,
                                           std::chars_format::scientific, kScientificDecimals);
        return shorten (out, (std::size_t) (result.ptr - out));
    }

    // Text whose value every correct reader agrees on: a sign, whole digits, decimals, an exponent
    // within double's normal range, and few enough digits that the framework keeps them all.
    bool isPlainDecimal (const char* p, const char* end) noexcept
    {
        constexpr int kMostDigits = 17;
        constexpr int kMostExponentDigits = 3;
        constexpr int kLargestExponent = 300;

        auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };

        if (p != end && *p == '-')
            ++p;

        int digits = 0;
        bool leading = true;
        const auto* wholeStart = p;
        for (; p != end && isDigit (*p); ++p)
        {
            leading = leading && *p == '0';
            if (! leading)
                ++digits;
        }
        if (p == wholeStart)
            return false;

        if (p != end && *p == '.')
        {
            const auto* fractionStart = ++p;
            for (; p != end && isDigit (*p); ++p)
                ++digits;
            if (p == fractionStart)
                return false;
        }

        if (digits == 0 || digits > kMostDigits)
            return false;

        if (p != end && *p == 'e')
        {
            ++p;
            if (p != end && *p == '-')
                ++p;
            int exponent = 0, exponentDigits = 0;
            for (; p != end && isDigit (*p); ++p, ++exponentDigits)
                exponent = exponent * 10 + (*p - '0');
            if (exponentDigits == 0 || exponentDigits > kMostExponentDigits || exponent > kLargestExponent)
                return false;
        }

        return p == end;
    }
}

namespace StateNumberText
{
    std::size_t writeDouble (double value, char* out)
    {
        if (! std::isfinite (value))
        {
            // Not a number and the infinities: rare enough to ask the framework itself.
            const auto text = juce::var (value).toString();
            const auto length = std::min (text.getNumBytesAsUTF8(), kMaxChars);
            std::memcpy (out, text.toRawUTF8(), length);
            return length;
        }

        // Zero is the commonest number of a curve; its scientific form shortens to this.
        if (value == 0.0)
        {
            const auto* text = std::signbit (value) ? "-0.0" : "0.0";
            const auto length = std::strlen (text);
            std::memcpy (out, text, length);
            return length;
        }

        const auto magnitude = std::abs (value);
        if (magnitude >= kScientificFrom || magnitude <= kScientificUpTo)
            return writeScientific (value, out);

        if ((double) (int) value == value)
            return writeWholeNumber (value, out);

        return writeFixed (value, magnitude, out);
    }

    std::size_t writeInt (int value, char* out) noexcept
    {
        return (std::size_t) (std::to_chars (out, out + kMaxChars, value).ptr - out);
    }

    double readDouble (const char* text, const char* end) noexcept
    {
        // Zero as the writer writes it: the commonest number of a curve.
        if (end - text == 3 && text[0] == '0' && text[1] == '.' && text[2] == '0')
            return 0.0;

        if (isPlainDecimal (text, end))
        {
            double value = 0.0;
            const auto result = std::from_chars (text, end, value);
            if (result.ec == std::errc() && result.ptr == end)
                return value;
        }

        auto p = juce::CharPointer_UTF8 (text);
        return juce::CharacterFunctions::readDoubleValue (p);
    }
}
