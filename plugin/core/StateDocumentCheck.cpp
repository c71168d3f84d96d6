#include "StateDocumentCheck.h"

#include <cstring>
#include <initializer_list>

namespace
{
// A state of ours is one line of about 10 KB: the standard declaration, the
// root with three attributes, one PARAM element per parameter (61 today) and a
// COMPARE element holding up to two snapshots with the same PARAM elements.
// That is four levels, fewer than 200 elements, ASCII only (the writer turns
// every other character into a reference) and no value longer than a number.
// Each bound below leaves ample room above that and keeps the framework's
// parser, its quadratic corners included, to milliseconds on the largest
// document it lets through.

/** 25 times our largest state: room for many more parameters. */
constexpr size_t maxDocumentBytes = 256 * 1024;

/** Ours nest four deep (root, COMPARE, snapshot, PARAM).  The parser recurses
    once per level, and building a tree from it costs depth squared. */
constexpr int maxDepth = 8;

/** Ours have fewer than 200.  Bounds the tree the parser builds and every
    look-up the restore makes in it. */
constexpr int maxElements = 4096;

/** Ours carry at most three.  Attribute names are looked up one by one, so the
    work per element grows with the square of this. */
constexpr int maxAttributesPerElement = 16;

/** Our longest name is the root's, 16 characters. */
constexpr size_t maxNameBytes = 64;

/** Ours are numbers, flags and parameter ids, under 30 bytes.  The parser
    regrows a value's string for each reference it holds, so this also bounds
    that quadratic work. */
constexpr size_t maxAttributeValueBytes = 1024;

/** Ours is the 38-byte standard declaration. */
constexpr size_t maxDeclarationBytes = 128;

/** The longest numeric references that can name a character: "&#1114111;" and "&#x10FFFF;". */
constexpr int maxDecimalDigits = 7;
constexpr int maxHexDigits = 6;

bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isLetter (char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
bool isNameStart (char c) noexcept { return isLetter (c) || c == '_'; }
bool isNameChar (char c) noexcept { return isNameStart (c) || isDigit (c) || c == '-' || c == '.' || c == ':'; }
bool isPrintableAscii (char c) noexcept { return c >= 0x20 && c < 0x7f; }

int hexValue (char c) noexcept
{
    if (isDigit (c))
        return c - '0';

    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}

/** A character that XML allows in a document.  The parser would store a
    reference to anything else as it stands, zero and surrogate halves included. */
bool isDocumentCharacter (long code) noexcept
{
    return code == 0x9 || code == 0xa || code == 0xd
        || (code >= 0x20 && code <= 0xd7ff)
        || (code >= 0xe000 && code <= 0xfffd)
        || (code >= 0x10000 && code <= 0x10ffff);
}

/** Walks the text once.  Elements are followed with a counter and a fixed
    stack of open names rather than by recursion, so no input can make the
    check itself deep. */
class Scanner
{
public:
    Scanner (const char* text, size_t numBytes) noexcept : p (text), end (text + numBytes) {}

    bool document() noexcept
    {
        if (startsWith ("<?xml") && ! declaration())
            return false;

        skipSpace();

        if (! elements())
            return false;

        skipSpace();
        return p == end;
    }

private:
    struct Name
    {
        const char* start = nullptr;
        size_t length = 0;
    };

    const char* p;
    const char* const end;
    Name open[maxDepth];
    int depth = 0;
    int numElements = 0;

    bool atEnd() const noexcept { return p == end; }
    bool at (char c) const noexcept { return p != end && *p == c; }
    bool next (char c) const noexcept { return end - p > 1 && p[1] == c; }

    bool startsWith (const char* literal) const noexcept
    {
        const auto length = std::strlen (literal);
        return (size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
    }

    bool consume (char c) noexcept
    {
        if (! at (c))
            return false;

        ++p;
        return true;
    }

    /** True if any white space was skipped. */
    bool skipSpace() noexcept
    {
        const auto* start = p;

        while (! atEnd() && isSpace (*p))
            ++p;

        return p != start;
    }

    /** Only the standard declaration may stand before the root; every other
        processing instruction, DOCTYPE and comment is refused wherever it is. */
    bool declaration() noexcept
    {
        const auto* start = p;
        p += 5;

        if (atEnd() || ! isSpace (*p))
            return false;

        for (; ! atEnd() && (size_t) (p - start) < maxDeclarationBytes; ++p)
        {
            if (*p == '?')
            {
                if (! next ('>'))
                    return false;

                p += 2;
                return true;
            }

            if (! isPrintableAscii (*p) || *p == '<' || *p == '>' || *p == '&')
                return false;
        }

        return false;
    }

    bool name (Name& result) noexcept
    {
        result.start = p;

        if (atEnd() || ! isNameStart (*p))
            return false;

        while (! atEnd() && isNameChar (*p))
            ++p;

        result.length = (size_t) (p - result.start);
        return result.length <= maxNameBytes;
    }

    /** The root, then everything inside it one tag at a time.  Between tags
        only white space may stand: we never write text, CDATA or comments. */
    bool elements() noexcept
    {
        if (! at ('<') || ! openTag())
            return false;

        while (depth > 0)
        {
            skipSpace();

            if (! at ('<'))
                return false;

            if (! (next ('/') ? closeTag() : openTag()))
                return false;
        }

        return true;
    }

    bool openTag() noexcept
    {
        ++p; // '<'
        Name tag;

        if (depth == maxDepth || ++numElements > maxElements || ! name (tag))
            return false;

        for (int numAttributes = 0;; ++numAttributes)
        {
            const bool spaced = skipSpace();

            if (consume ('/'))
                return consume ('>');

            if (consume ('>'))
            {
                open[depth++] = tag;
                return true;
            }

            if (! spaced || numAttributes == maxAttributesPerElement || ! attribute())
                return false;
        }
    }

    bool closeTag() noexcept
    {
        p += 2; // "</"
        Name tag;

        if (! name (tag))
            return false;

        const auto& opened = open[depth - 1];

        if (tag.length != opened.length || std::memcmp (tag.start, opened.start, tag.length) != 0)
            return false;

        skipSpace();
        --depth;
        return consume ('>');
    }

    bool attribute() noexcept
    {
        Name attributeName;

        if (! name (attributeName))
            return false;

        skipSpace();

        if (! consume ('='))
            return false;

        skipSpace();

        if (! at ('"') && ! at ('\''))
            return false;

        const auto quote = *p++;
        const auto* valueStart = p;

        // A reference may step a few bytes past the bound before it is checked again.
        while (! atEnd() && *p != quote && (size_t) (p - valueStart) <= maxAttributeValueBytes)
        {
            if (*p == '&')
            {
                if (! reference())
                    return false;
            }
            else if (*p == '<' || ! (isPrintableAscii (*p) || isSpace (*p)))
            {
                return false;
            }
            else
            {
                ++p;
            }
        }

        return (size_t) (p - valueStart) <= maxAttributeValueBytes && consume (quote);
    }

    /** The five predefined entities as we write them, and numeric references
        to characters a document may hold.  Nothing else can name an entity,
        since no DOCTYPE is allowed to declare one. */
    bool reference() noexcept
    {
        ++p; // '&'

        for (const auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (entity))
            {
                p += std::strlen (entity);
                return true;
            }
        }

        if (! consume ('#'))
            return false;

        const bool hex = consume ('x');
        const int maxDigits = hex ? maxHexDigits : maxDecimalDigits;
        long code = 0;
        int numDigits = 0;

        for (; ! atEnd() && *p != ';'; ++p)
        {
            const auto digit = hex ? hexValue (*p) : (isDigit (*p) ? *p - '0' : -1);

            if (digit < 0 || ++numDigits > maxDigits)
                return false;

            code = code * (hex ? 16 : 10) + digit;
        }

        return numDigits > 0 && consume (';') && isDocumentCharacter (code);
    }
};
} // namespace

size_t tklumaris::checkedStateDocumentLength (const char* text, size_t numBytes) noexcept
{
    if (text == nullptr)
        return 0;

    // Looked for only within the bound, so that a huge blob costs no more than a small one.
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes < maxDocumentBytes + 1 ? numBytes : maxDocumentBytes + 1));
    const auto length = zero != nullptr ? (size_t) (zero - text) : numBytes;

    return length <= maxDocumentBytes && Scanner (text, length).document() ? length : 0;
}
