// Reading elements straight from the state document's text. The reader takes only a form whose
// meaning to the framework's parser is beyond doubt and leaves everything else to that parser;
// the values are answered by the framework's own number and text readers (or readers proven to
// agree with them), so an element answers exactly what the parsed juce::XmlElement would.
#include "processor/StateTextElement.h"

#include "processor/StateNumberText.h"
#include "platform/BoundedDocuments.h"

#include <cstdlib>
#include <cstring>

namespace
{
    // Deeper than any element the state writes; a deeper document goes to the framework's parser.
    constexpr int kMaxDepth = 64;
    constexpr int kLargestCharacter = 0x10FFFF;
    constexpr int kFirstSurrogate = 0xD800;
    constexpr int kLastSurrogate = 0xDFFF;

    bool isSpace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

    char lowerAscii (char c) noexcept { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

    // Names are a few characters long: a plain loop beats a call to memcmp.
    bool sameCharacters (const char* a, const char* b, size_t length) noexcept
    {
        for (size_t i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    const char* skipSpace (const char* p, const char* end) noexcept
    {
        while (p != end && isSpace (*p))
            ++p;
        return p;
    }

    /** The end of the name at `p`, or nullptr where there is none or where the framework would
        read on into characters outside ASCII. */
    const char* endOfName (const char* p, const char* end) noexcept
    {
        const auto* start = p;
        while (p != end && StateTextTree::isNameCharacter (*p))
            ++p;
        if (p == start || p == end || (unsigned char) *p >= 0x80)
            return nullptr;
        return p;
    }

    bool startsWith (const char* p, const char* end, const char* text) noexcept
    {
        const auto length = std::strlen (text);
        return (size_t) (end - p) >= length && std::memcmp (p, text, length) == 0;
    }

    /** Past the character reference at `p` (its '&'), or nullptr for any reference other than
        the five named ones and a decimal or hexadecimal one naming a character. */
    const char* endOfReference (const char* p, const char* end) noexcept
    {
        ++p;
        for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWith (p, end, named))
                return p + std::strlen (named);

        if (p == end || *p != '#')
            return nullptr;
        ++p;

        const bool hex = p != end && *p == 'x';
        if (hex)
            ++p;

        constexpr int kMostDigits = 7;
        int code = 0, digits = 0;
        for (; p != end && *p != ';'; ++p, ++digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *p)
                                  : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0 || digits >= kMostDigits)
                return nullptr;
            code = code * (hex ? 16 : 10) + digit;
        }

        if (p == end || digits == 0 || code == 0 || code > kLargestCharacter
            || (code >= kFirstSurrogate && code <= kLastSurrogate))
            return nullptr;
        return p + 1;
    }
}

//==================================================================================================
bool StateTextTree::open (const char* text, const char* end)
{
    textEnd = end;
    elements.clear();
    attributes.clear();
    outermost = {};
    firstChildText = childrenReadTo = endOfElement = nullptr;
    damaged = false;

    auto* p = text;
    if (p == end || *p != '<')
        return false;

    const auto* tagEnd = endOfName (p + 1, end);
    if (tagEnd == nullptr)
        return false;

    outermost.tree = this;
    outermost.tag = p + 1;
    outermost.tagLength = (std::uint32_t) (tagEnd - outermost.tag);
    p = tagEnd;

    bool isEmpty = false;
    if (! parseAttributes (p, outermost, isEmpty))
        return false;
    outermostAttributes = (std::uint32_t) attributes.size();

    if (isEmpty)
        endOfElement = p;
    else
        outermost.childrenInText = true;

    firstChildText = childrenReadTo = p;
    return true;
}

bool StateTextTree::finish (const char*& end)
{
    auto* p = childrenReadTo;
    while (! damaged && endOfElement == nullptr)
        readChild (p);

    forgetChild();
    if (damaged)
        return false;

    end = endOfElement;
    return true;
}

void StateTextTree::forgetChild() const
{
    elements.clear();
    attributes.resize (outermostAttributes);
}

std::int32_t StateTextTree::readChild (const char*& p) const
{
    constexpr std::int32_t kEndTag = -1, kDamaged = 0, kChild = 1;

    // Every iteration reads the same children from the same text: only the first to pass a
    // point moves the marks.
    const auto readTo = [this] (const char* at, std::int32_t result)
    {
        if (result == kDamaged)
            damaged = true;
        else if (result == kEndTag)
            endOfElement = at;
        else if (at > childrenReadTo)
        {
            childrenReadTo = at;
            ++outermost.numChildren;
        }
        return result;
    };

    p = skipSpace (p, textEnd);
    if (textEnd - p < 2 || *p != '<')
        return readTo (p, kDamaged);

    if (p[1] == '/')
    {
        const auto tagLength = (size_t) outermost.tagLength;
        if ((size_t) (textEnd - p - 2) <= tagLength || std::memcmp (p + 2, outermost.tag, tagLength) != 0 || p[2 + tagLength] != '>')
            return readTo (p, kDamaged);
        p += 3 + tagLength;
        return readTo (p, kEndTag);
    }

    // The child is element 0 of the arena: index 0 of the children links means "none", and
    // the child itself is never anyone's next sibling or first child.
    forgetChild();
    elements.emplace_back();
    elements.front().tree = this;
    return readTo (p, parseElement (p, 1) ? kChild : kDamaged);
}

bool StateTextTree::parseElement (const char*& p, int depth) const
{
    // The element is the arena's last, already added by the caller.
    const auto index = elements.size() - 1;
    if (depth > kMaxDepth || p == textEnd || *p != '<')
        return false;

    const auto* tag = p + 1;
    const auto* tagEnd = endOfName (tag, textEnd);
    if (tagEnd == nullptr)
        return false;

    elements[index].tag = tag;
    elements[index].tagLength = (std::uint32_t) (tagEnd - tag);
    p = tagEnd;

    bool isEmpty = false;
    if (! parseAttributes (p, elements[index], isEmpty))
        return false;
    if (isEmpty)
        return true;

    std::int32_t lastChild = -1;
    for (;;)
    {
        p = skipSpace (p, textEnd);
        if (textEnd - p < 2 || *p != '<')
            return false;

        if (p[1] == '/')
        {
            const auto tagLength = (size_t) (tagEnd - tag);
            p += 2;
            if ((size_t) (textEnd - p) <= tagLength || std::memcmp (p, tag, tagLength) != 0 || p[tagLength] != '>')
                return false;
            p += tagLength + 1;
            return true;
        }

        const auto child = (std::int32_t) elements.size();
        elements.emplace_back();
        elements.back().tree = this;
        if (! parseElement (p, depth + 1))
            return false;

        if (lastChild < 0)
            elements[index].firstChild = child;
        else
            elements[(size_t) lastChild].nextSibling = child;
        lastChild = child;
        ++elements[index].numChildren;
    }
}

bool StateTextTree::parseAttributes (const char*& p, StateTextElement& element, bool& isEmpty) const
{
    element.firstAttribute = (std::uint32_t) attributes.size();

    for (;;)
    {
        p = skipSpace (p, textEnd);
        if (p == textEnd)
            return false;

        if (*p == '>')
        {
            ++p;
            return true;
        }

        if (*p == '/')
        {
            if (textEnd - p < 2 || p[1] != '>')
                return false;
            p += 2;
            isEmpty = true;
            return true;
        }

        const auto* name = p;
        const auto* nameEnd = endOfName (name, textEnd);
        if (nameEnd == nullptr)
            return false;

        p = skipSpace (nameEnd, textEnd);
        if (p == textEnd || *p != '=')
            return false;
        p = skipSpace (p + 1, textEnd);
        if (p == textEnd || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;
        const auto* value = p;
        bool hasReferences = false;
        while (p != textEnd && *p != quote)
        {
            if (*p == '&')
            {
                p = endOfReference (p, textEnd);
                if (p == nullptr)
                    return false;
                hasReferences = true;
            }
            else
            {
                ++p;
            }
        }
        if (p == textEnd)
            return false;

        // The framework's double reader would overflow on such a value, or the value is larger
        // than a document may hold; the document goes to the framework's parser, whose check
        // refuses it.
        if (! BoundedDocuments::valueSizeWithin (value, (size_t) (p - value))
            || ! BoundedDocuments::xmlAttributeNumbersWithinParser (value, p))
            return false;

        // Field by field: a whole record built on the stack first would be copied with loads
        // wider than the stores that made it, which stalls.
        auto& attribute = attributes.emplace_back();
        attribute.name = name;
        attribute.value = value;
        attribute.nameLength = (std::uint32_t) (nameEnd - name);
        attribute.valueLength = (std::uint32_t) (p - value);
        attribute.quote = quote;
        attribute.hasReferences = hasReferences;
        ++element.numAttributes;
        ++p;
    }
}

//==================================================================================================
StateTextElement::Children StateTextElement::getChildIterator() const
{
    if (! childrenInText)
        return { { tree, firstChild, nullptr } };

    const auto* p = tree->firstChildText;
    const auto child = tree->readChild (p);
    return { { tree, child > 0 ? 0 : -1, p } };
}

const StateTextElement* StateTextElement::ChildIterator::operator*() const noexcept
{
    return &tree->elements[(size_t) index];
}

StateTextElement::ChildIterator& StateTextElement::ChildIterator::operator++()
{
    if (nextInText == nullptr)
    {
        index = tree->elements[(size_t) index].nextSibling;
        return *this;
    }

    // An end tag or damage ends the iteration alike; the tree remembers which it was.
    const auto child = tree->readChild (nextInText);
    index = child > 0 ? 0 : -1;
    return *this;
}

const StateTextElement::Attribute* StateTextElement::find (const char* key) const noexcept
{
    // The comparison stops at the key's end, so the key's length is never counted.
    const auto* a = tree->attributes.data() + firstAttribute;
    for (const auto* last = a + numAttributes; a != last; ++a)
        if (sameCharacters (a->name, key, a->nameLength) && key[a->nameLength] == 0)
            return a;
    return nullptr;
}

bool StateTextElement::hasTagName (const char* name) const
{
    for (size_t i = 0; i < tagLength; ++i)
        if (lowerAscii (tag[i]) != lowerAscii (name[i]))
            return false;
    if (name[tagLength] != 0)
        return false;
    if (sameCharacters (tag, name, tagLength))
        return true;

    // Letters that differ only in case: the framework's comparison follows the C library's locale.
    return juce::String::fromUTF8 (tag, (int) tagLength).equalsIgnoreCase (name);
}

juce::String StateTextElement::getStringAttribute (const char* key) const
{
    const auto* a = find (key);
    if (a == nullptr)
        return {};

    if (! a->hasReferences)
        return juce::String::fromUTF8 (a->value, (int) a->valueLength);

    // The references are whole and inside the value, so the framework reads them alone as it
    // reads them in the document.
    const juce::String quote = juce::String::charToString ((juce::juce_wchar) a->quote);
    const auto element = juce::parseXML ("<v a=" + quote + juce::String::fromUTF8 (a->value, (int) a->valueLength) + quote + "/>");
    return element != nullptr ? element->getStringAttribute ("a") : juce::String();
}

int StateTextElement::getIntAttribute (const char* key, int missing) const
{
    const auto* a = find (key);
    if (a == nullptr)
        return missing;
    return a->hasReferences ? getStringAttribute (key).getIntValue() : std::atoi (a->value);
}

juce::int64 StateTextElement::getLargeIntAttribute (const char* key, juce::int64 missing) const
{
    const auto* a = find (key);
    if (a == nullptr)
        return missing;
    return a->hasReferences ? getStringAttribute (key).getLargeIntValue() : (juce::int64) std::atoll (a->value);
}

double StateTextElement::getDoubleAttribute (const char* key, double missing) const
{
    const auto* a = find (key);
    if (a == nullptr)
        return missing;
    return a->hasReferences ? getStringAttribute (key).getDoubleValue()
                            : StateNumberText::readDouble (a->value, a->value + a->valueLength);
}

bool StateTextElement::getBoolAttribute (const char* key, bool missing) const
{
    const auto* a = find (key);
    if (a == nullptr)
        return missing;

    const auto text = a->hasReferences ? getStringAttribute (key) : juce::String();
    const auto first = *(a->hasReferences ? text.getCharPointer() : juce::CharPointer_UTF8 (a->value)).findEndOfWhitespace();
    return first == '1' || first == 't' || first == 'y' || first == 'T' || first == 'Y';
}
