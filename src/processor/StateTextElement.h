// An element of the plug-in state document read straight from the document's text, without
// building juce::XmlElements: the tag, the attributes as stretches of the text, and the children.
// It answers the calls the element readers make with exactly what juce::XmlElement answers for the
// same text, so that one reader serves both.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class StateTextTree;

class StateTextElement
{
public:
    /** As juce::XmlElement::hasTagName: the case of the letters does not count. */
    bool hasTagName (const char* name) const;

    bool hasAttribute (const char* key) const noexcept { return find (key) != nullptr; }
    int getIntAttribute (const char* key, int missing) const;
    double getDoubleAttribute (const char* key, double missing) const;
    bool getBoolAttribute (const char* key, bool missing) const;
    juce::int64 getLargeIntAttribute (const char* key, juce::int64 missing) const;
    juce::String getStringAttribute (const char* key) const;

    /** For the tree's outermost element, the children read so far: all of them once an
        iteration has reached the element's end. */
    int getNumChildElements() const noexcept { return numChildren; }

    class ChildIterator
    {
    public:
        ChildIterator (const StateTextTree* t, std::int32_t i, const char* next) noexcept : tree (t), index (i), nextInText (next) {}
        const StateTextElement* operator*() const noexcept;
        ChildIterator& operator++();
        bool operator!= (const ChildIterator& other) const noexcept { return index != other.index; }

    private:
        const StateTextTree* tree;
        std::int32_t index;
        const char* nextInText;     // the outermost element's children are read as the iterator moves
    };

    struct Children
    {
        ChildIterator first;
        ChildIterator begin() const noexcept { return first; }
        ChildIterator end() const noexcept { return { nullptr, -1, nullptr }; }
    };

    /** The children in document order. The children of the tree's outermost element are read
        from the text one at a time: each (with everything inside it) is valid until the
        iterator moves on, and the iteration ends early at the first child that is not in the
        plain form (StateTextTree::finish then says so). */
    Children getChildIterator() const;

private:
    friend class StateTextTree;

    struct Attribute
    {
        const char* name;
        const char* value;              // followed in the text by its closing quote
        std::uint32_t nameLength;
        std::uint32_t valueLength;
        char quote;
        bool hasReferences;             // "&...;" in the value: its text is not its value
    };

    const Attribute* find (const char* key) const noexcept;

    const StateTextTree* tree = nullptr;
    const char* tag = nullptr;
    std::uint32_t tagLength = 0;
    std::uint32_t firstAttribute = 0, numAttributes = 0;
    std::int32_t firstChild = -1, nextSibling = -1;
    std::int32_t numChildren = 0;
    bool childrenInText = false;
};

/** One element of the document's text with everything inside it, read in place: only the child
    of the outermost element being looked at is held, never the whole. The children are checked
    as they are read, so the element can be read while it is checked: open() reads the start tag,
    an iteration over root()'s children reads them, and finish() reads what no iteration reached
    and says whether the whole element was in the plain form. Its elements point back at it, so
    it stays where it was made. */
class StateTextTree
{
public:
    StateTextTree() = default;

    /** Reads the start tag of the element whose '<' is at `text`. The plain form is the one the
        state writer produces: start tags with quoted attributes, nested elements, white space
        between them, and the framework's character references in values. Anything else (text,
        comments, other markup, an end tag that does not name its element, damaged references)
        makes this or finish() return false: the framework's own parser must then read the
        document, and whatever was read from root() meanwhile counts for nothing. The text must
        outlive the tree. */
    bool open (const char* text, const char* end);

    /** Reads the children no iteration has reached, up to the element's end tag. True when the
        whole element is in the plain form, with `elementEnd` just past its end. */
    bool finish (const char*& elementEnd);

    /** The element opened by open(). */
    const StateTextElement& root() const noexcept { return outermost; }

    /** An ASCII character that the framework's parser takes into a tag or key name. */
    static bool isNameCharacter (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

private:
    friend class StateTextElement;

    // Reads the child of the outermost element that starts at or after `p` (after white space)
    // into the arena: 1 for a child, -1 at the outermost element's end tag, 0 for damage. Notes
    // how far the children have been read.
    std::int32_t readChild (const char*& p) const;
    bool parseElement (const char*& p, int depth) const;
    bool parseAttributes (const char*& p, StateTextElement& element, bool& isEmpty) const;
    void forgetChild() const;

    const char* textEnd = nullptr;
    const char* firstChildText = nullptr;
    mutable StateTextElement outermost;     // its count of children grows as they are read
    std::uint32_t outermostAttributes = 0;

    // How far any iteration has read the outermost element's children: just past the last child
    // read there, or past the end tag once it was met; and whether a child there was damaged.
    mutable const char* childrenReadTo = nullptr;
    mutable const char* endOfElement = nullptr;
    mutable bool damaged = false;

    // The child being looked at (element 0) and everything inside it; the outermost element's
    // attributes come first in `attributes`.
    mutable std::vector<StateTextElement> elements;
    mutable std::vector<StateTextElement::Attribute> attributes;

    JUCE_DECLARE_NON_COPYABLE (StateTextTree)
};
