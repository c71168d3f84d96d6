/*
 * Checks which texts looksLikeStateDocument accepts before they can reach the XML parser. The
 * cases begin with a real save from the processor and harmless edits of it. They then probe each
 * size bound once at the bound and once past it, and reject markup kinds that are never written,
 * unknown or out-of-range references, and broken syntax. Each row becomes one gtest instance named
 * after the case.
 */
#include "SavedStateFixtures.h"

#include "support/RepeatedText.h"

#include "core/StateDocumentCheck.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumaris::state;
using lumaris::test::repeated;

struct DocumentCase
{
    std::string name;
    std::string text;
    bool accepted;
};

// Prints only the name, so a failure does not dump texts of up to 256 KiB.
void PrintTo (const DocumentCase& c, std::ostream* os) { *os << c.name; }

// nested (3) gives <a><a><a/></a></a>. levels must be at least 1, since levels - 1 is a size_t and
// would wrap at 0.
std::string nested (size_t levels)
{
    return repeated ("<a>", levels - 1) + "<a/>" + repeated ("</a>", levels - 1);
}

// rootWith (" a=\"x\"") gives <R a="x"/>, and with content it gives <R>content</R>, so the root
// adds one level to any nesting.
std::string rootWith (const std::string& attributes, const std::string& content = {})
{
    return "<R" + attributes + (content.empty() ? "/>" : ">" + content + "</R>");
}

/** What this version writes, with B active in the expert view. */
std::string ownSave()
{
    // Gives the save a changed band value, a filled B slot, a crossover edit, expert view and a
    // non-zero preset index.
    TKLumarisAudioProcessor p;
    setPlain (p, "drive1", 12.5f);
    p.selectCompare (true);
    setPlain (p, "xover2", 2222.2f);
    setPlain (p, "mode", 1.0f);
    p.presetIndex.store (110);
    return textOf (save (p));
}

std::vector<DocumentCase> documentCases()
{
    const auto own = ownSave();
    // Offset just past the "?> " the save puts after its declaration; the splice cases below
    // insert markup there.
    const auto declarationEnd = own.find ("?> ") + 3;
    std::vector<DocumentCase> cases;

    // Ours, and the harmless ways a hand-edited copy of it may differ.
    cases.push_back ({ "OwnSave", own, true });
    cases.push_back ({ "OwnSaveWithoutDeclaration", own.substr (declarationEnd), true });
    cases.push_back ({ "OwnSavePrettyPrinted", document (wrapBytes (own))->toString().toStdString(), true });
    // Accepted because the check stops at the zero byte, leaving the trailing markup unexamined.
    cases.push_back ({ "OwnSaveEndsAtZeroByte", own + std::string (1, '\0') + "<!DOCTYPE", true });
    cases.push_back ({ "SingleQuotesAndSpaces", "<R a = 'x' >\r\n\t<b c=\"1\" />\n</R >", true });
    cases.push_back ({ "EveryReferenceKind", rootWith (R"( a="&amp;&lt;&gt;&quot;&apos;&#233;&#x1F600;&#10;&#x10FFFF;")"), true });

    // Each bound, reached and passed.
    cases.push_back ({ "DepthAtBound", rootWith ("", nested (7)), true });
    cases.push_back ({ "DepthPastBound", rootWith ("", nested (8)), false });
    // The root plus 4095 children makes 4096 elements, which is accepted; 4097 are rejected.
    cases.push_back ({ "ElementsAtBound", rootWith ("", repeated ("<a/>", 4095)), true });
    cases.push_back ({ "ElementsPastBound", rootWith ("", repeated ("<a/>", 4096)), false });
    cases.push_back ({ "AttributesAtBound", "<R" + repeated (R"( a="")", 16) + "/>", true });
    cases.push_back ({ "AttributesPastBound", "<R" + repeated (R"( a="")", 17) + "/>", false });
    // 1019 x plus the five characters of &amp; make 1024 characters as written; one more x is
    // rejected.
    cases.push_back ({ "ValueAtBound", rootWith (" a=\"" + repeated ("x", 1019) + "&amp;\""), true });
    cases.push_back ({ "ValuePastBound", rootWith (" a=\"" + repeated ("x", 1020) + "&amp;\""), false });
    cases.push_back ({ "NameAtBound", "<" + repeated ("R", 64) + "/>", true });
    cases.push_back ({ "NamePastBound", "<" + repeated ("R", 65) + "/>", false });
    // 4 + 262140 = 262144 bytes in total is accepted; one byte more is rejected.
    cases.push_back ({ "SizeAtBound", "<R/>" + repeated (" ", 256 * 1024 - 4), true });
    cases.push_back ({ "SizePastBound", "<R/>" + repeated (" ", 256 * 1024 - 3), false });

    // Markup we never write, some of which the parser mishandles.
    cases.push_back ({ "Doctype", "<!DOCTYPE R><R/>", false });
    cases.push_back ({ "DoctypeAfterDeclaration", own.substr (0, declarationEnd) + "<!DOCTYPE R>" + own.substr (declarationEnd), false });
    cases.push_back ({ "Comment", rootWith ("", "<!-- x -->"), false });
    cases.push_back ({ "Cdata", rootWith ("", "<![CDATA[x]]>"), false });
    cases.push_back ({ "ProcessingInstructionInRoot", rootWith ("", "<?x?>a"), false });
    cases.push_back ({ "ProcessingInstructionBeforeRoot", own.substr (0, declarationEnd) + "<?x?>" + own.substr (declarationEnd), false });
    cases.push_back ({ "SecondDeclaration", own.substr (0, declarationEnd) + own, false });
    cases.push_back ({ "DeclarationNameOnly", "<?xmlx?><R/>", false });
    cases.push_back ({ "UnterminatedDeclaration", R"(<?xml version="1.0")", false });
    cases.push_back ({ "Text", rootWith ("", "a"), false });
    cases.push_back ({ "ReferenceAsText", rootWith ("", "&amp;"), false });

    // References other than the five entities and characters a document may hold.
    for (const auto* reference : { "&e;", "&AMP;", "&amp", "&#;", "&#x;", "&#0;", "&#1;", "&#xD800;", "&#xFFFE;",
                                   "&#x110000;", "&#12345678;", "&#x1234567;", "&#-1;", "&#12a;" })
        cases.push_back ({ std::string ("Reference") + reference, rootWith (std::string (" a=\"") + reference + "\""), false });

    // Broken or foreign text.
    cases.push_back ({ "Empty", "", false });
    cases.push_back ({ "OnlySpace", "  ", false });
    // Valid UTF-8, yet rejected: outside references, only raw ASCII passes.
    cases.push_back ({ "RawNonAscii", rootWith (" a=\"\xc3\xa9\""), false });
    cases.push_back ({ "ControlByte", rootWith (" a=\"\x01\""), false });
    cases.push_back ({ "LessThanInValue", rootWith (R"( a="<")"), false });
    cases.push_back ({ "UnquotedValue", "<R a=1/>", false });
    cases.push_back ({ "AttributeWithoutSpace", R"(<R a="1"b="2"/>)", false });
    cases.push_back ({ "AttributeWithoutValue", "<R a/>", false });
    cases.push_back ({ "UnterminatedValue", R"(<R a="1/>)", false });
    cases.push_back ({ "NameStartsWithDigit", "<1R/>", false });
    cases.push_back ({ "SpaceBeforeName", "< R/>", false });
    cases.push_back ({ "MismatchedClose", "<R></S>", false });
    cases.push_back ({ "CloseInOtherCase", "<R></r>", false });
    cases.push_back ({ "Unclosed", "<R><a>", false });
    cases.push_back ({ "TwoRoots", "<R/><R/>", false });
    cases.push_back ({ "TextAfterRoot", "<R/>x", false });
    cases.push_back ({ "CloseWithoutOpen", "</R>", false });

    return cases;
}

class SavedStateDocumentCheck : public ::testing::TestWithParam<DocumentCase>
{
};

TEST_P (SavedStateDocumentCheck, AcceptsOnlyTheShapeOfOurStates)
{
    const auto& c = GetParam();
    // The explicit size makes the check see the text after an embedded zero byte.
    EXPECT_EQ (tklumaris::looksLikeStateDocument (c.text.data(), c.text.size()), c.accepted);
}

// Turns each non-alphanumeric character into an underscore, so "Reference&#x;" becomes
// Reference__x_; the reference names stay distinct this way.
std::string caseName (const ::testing::TestParamInfo<DocumentCase>& testCase)
{
    auto name = testCase.param.name;

    for (auto& c : name)
        if (! std::isalnum ((unsigned char) c))
            c = '_';

    return name;
}

INSTANTIATE_TEST_SUITE_P (Texts, SavedStateDocumentCheck, ::testing::ValuesIn (documentCases()), caseName);
} // namespace
