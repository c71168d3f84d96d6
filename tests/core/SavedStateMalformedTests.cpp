#include "SavedStateFixtures.h"

#include "support/RepeatedText.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace lumaris::state;
using lumaris::test::repeated;
using Processor = TKLumarisAudioProcessor;

enum class Outcome
{
    ignored,
    restored
};

struct MalformedCase
{
    std::string name;
    juce::MemoryBlock blob;
    Outcome outcome;
    std::function<void (Processor&)> check = [] (Processor&) {};
};

void PrintTo (const MalformedCase& c, std::ostream* os) { *os << c.name; }

/** What another instance saved: drive1 33 and mix 50, slot A only. */
juce::MemoryBlock validBlob()
{
    Processor source;
    setPlain (source, "drive1", 33.0f);
    setPlain (source, "mix", 50.0f);
    return save (source);
}

juce::String validText()
{
    const auto block = validBlob();
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

juce::MemoryBlock withLengthField (juce::MemoryBlock block, juce::uint32 length)
{
    const auto stored = juce::ByteOrder::swapIfBigEndian (length);
    std::memcpy (static_cast<char*> (block.getData()) + 4, &stored, 4);
    return block;
}

juce::MemoryBlock prefixOf (const juce::MemoryBlock& block, size_t size)
{
    return { block.getData(), size };
}

juce::MemoryBlock withText (const std::function<juce::String (juce::String)>& edit)
{
    return wrap (edit (validText()));
}

/** The valid document with markup put just inside the root, before its first parameter. */
juce::MemoryBlock insideRoot (const juce::String& markup)
{
    return withText ([&] (juce::String t) { return t.replace (R"(usingB="0">)", R"(usingB="0">)" + markup); });
}

/** The valid document with one more attribute on its root. */
juce::MemoryBlock withRootAttribute (const juce::String& attribute)
{
    return withText ([&] (juce::String t) { return t.replace (R"( usingB="0">)", R"( usingB="0" )" + attribute + ">"); });
}

std::vector<MalformedCase> malformedCases()
{
    const auto valid = validBlob();
    std::vector<MalformedCase> cases;

    for (size_t size = 0; size <= 8; ++size)
        cases.push_back ({ "Only" + std::to_string (size) + "Bytes", prefixOf (valid, size), Outcome::ignored });

    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[3] = '?';
    cases.push_back ({ "WrongMagic", wrongMagic, Outcome::ignored });

    cases.push_back ({ "LengthZero", withLengthField (valid, 0), Outcome::ignored });
    cases.push_back ({ "LengthNegative", withLengthField (valid, 0xffffffffu), Outcome::ignored });
    cases.push_back ({ "LengthMostNegative", withLengthField (valid, 0x80000000u), Outcome::ignored });
    cases.push_back ({ "TruncatedText", prefixOf (valid, valid.getSize() / 2), Outcome::ignored });
    cases.push_back ({ "NotXml", wrap ("drive1=33"), Outcome::ignored });
    cases.push_back ({ "BrokenXml", withText ([] (juce::String t) { return t.replace (R"(usingB="0")", R"(usingB="0)"); }), Outcome::ignored });
    cases.push_back ({ "UnterminatedXml", withText ([] (juce::String t) { return t.upToFirstOccurrenceOf ("</COMPARE>", false, false); }), Outcome::ignored });
    cases.push_back ({ "ForeignRoot", withText ([] (juce::String t) { return t.replace ("TK_LUMARIS_STATE", "OTHER_STATE"); }), Outcome::ignored });

    // A stray byte would be read as one character inside a number and written
    // as another: the document is not text, so it is ignored.
    auto notText = validText().toStdString();
    const std::string drive1 = R"("drive1" value="33.0")";
    notText.replace (notText.find (drive1), drive1.size(), "\"drive1\" value=\"3\xb0.0\"");
    cases.push_back ({ "InvalidUtf8", wrapBytes (notText), Outcome::ignored });

    // Text that only a damaged or crafted state holds never reaches the XML
    // parser, which would overflow its stack on deep nesting, loop on a
    // processing instruction inside the root, expand entities without end and
    // take seconds over long runs of references or non-ASCII text.
    cases.push_back ({ "NestedTooDeepForTheParser", insideRoot (repeated ("<a>", 60000)), Outcome::ignored });
    cases.push_back ({ "NestedDeepEnoughToStall", insideRoot (repeated ("<a>", 12000) + repeated ("</a>", 12000)), Outcome::ignored });
    cases.push_back ({ "NestedOneLevelTooDeep", insideRoot (repeated ("<a>", 8) + repeated ("</a>", 8)), Outcome::ignored });
    cases.push_back ({ "ProcessingInstructionInsideRoot", insideRoot ("<?x?>a"), Outcome::ignored });
    cases.push_back ({ "SelfReferencingEntity",
                       withText ([] (juce::String t)
                       {
                           return t.replace ("?> <", R"(?> <!DOCTYPE TK_LUMARIS_STATE [<!ENTITY e "&xe;">]><)")
                               .replace (R"( usingB="0">)", R"( usingB="0" note="&e;">)");
                       }),
                       Outcome::ignored });
    cases.push_back ({ "LongEntityRunInOneAttribute", withRootAttribute ("note=\"" + repeated ("&amp;", 40000) + "\""), Outcome::ignored });
    cases.push_back ({ "LargeNonAsciiText", withRootAttribute ("note=\"" + repeated ("\xc3\xa9", 100000) + "\""), Outcome::ignored });

    const auto restoredDrive = [] (Processor& p) { EXPECT_FLOAT_EQ (plain (p, "drive1"), 33.0f); };

    cases.push_back ({ "LengthLargerThanData", withLengthField (valid, (juce::uint32) valid.getSize() * 4), Outcome::restored, restoredDrive });

    // Accepted in any letter case, but the parameter state keeps its own type,
    // so the next save is ours again (checked for every case below).
    cases.push_back ({ "LowerCaseRoot", withText ([] (juce::String t) { return t.replace ("TK_LUMARIS_STATE", "tk_lumaris_state"); }),
                       Outcome::restored, restoredDrive });

    // A foreign compare snapshot must not become the parameter state when the
    // user switches to its slot: it counts as missing.
    cases.push_back ({ "ForeignCompareSlotCountsAsMissing",
                       withText ([] (juce::String t)
                       {
                           const auto slotStart = t.indexOf ("<COMPARE>") + 9;
                           const auto slotA = t.substring (slotStart, t.indexOf ("</COMPARE>"));
                           const auto foreign = slotA.replace ("TK_LUMARIS_STATE", "FOREIGN")
                                                    .replace (R"("drive1" value="33")", R"("drive1" value="60")");
                           return t.replace (R"(usingB="0")", R"(usingB="1")")
                               .replace ("<COMPARE>" + slotA, "<COMPARE>" + foreign + slotA);
                       }),
                       Outcome::restored,
                       [] (Processor& p)
                       {
                           EXPECT_TRUE (p.slotA.hasType ("TK_LUMARIS_STATE"));
                           p.selectCompare (false);
                           EXPECT_FLOAT_EQ (plain (p, "drive1"), 33.0f);
                           EXPECT_TRUE (p.parameters.copyState().hasType ("TK_LUMARIS_STATE"));
                       } });

    // An attribute given twice: the first counts, in the live value and in the
    // next save alike.
    cases.push_back ({ "RepeatedAttribute", withText ([] (juce::String t) { return t.replace (R"("drive1" value="33.0")", R"("drive1" value="33.0" value="80")"); }),
                       Outcome::restored, restoredDrive });

    // Only "PARAM" children carry values: a child of another type naming a
    // parameter would play its value while the next save drops it.
    cases.push_back ({ "SnapshotChildOfAnotherType",
                       withText ([] (juce::String t)
                       {
                           const juce::String mix (R"(<PARAM id="mix" value="50.0"/>)");
                           const auto inSlotA = t.lastIndexOf (mix);
                           return t.replaceSection (inSlotA, mix.length(), R"(<COMPARE id="mix" value="50.0"/>)")
                               .replace (R"(usingB="0")", R"(usingB="1")");
                       }),
                       Outcome::restored,
                       [] (Processor& p)
                       {
                           p.selectCompare (false);
                           EXPECT_FLOAT_EQ (plain (p, "mix"), 100.0f);
                       } });

    // Non-finite numbers fall back to the parameter's default, in the restored
    // parameters and in a slot switched to later; huge finite ones are limited.
    cases.push_back ({ "NonFiniteValuesRestoreAsDefaults",
                       withText ([] (juce::String t)
                       {
                           const auto slotStart = t.indexOf ("<COMPARE>") + 9;
                           const auto slotA = t.substring (slotStart, t.indexOf ("</COMPARE>"));
                           const auto slotB = slotA.replace (R"("stereo1" value="100.0")", R"("stereo1" value="nan")");
                           return t.replace (R"("drive1" value="33.0")", R"("drive1" value="nan")")
                               .replace (R"("mix" value="50.0")", R"("mix" value="inf")")
                               .replace (R"("output" value="0.0")", R"("output" value="-inf")")
                               .replace (R"("input" value="0.0")", R"("input" value="1e300")")
                               .replace ("</COMPARE>", slotB + "</COMPARE>");
                       }),
                       Outcome::restored,
                       [] (Processor& p)
                       {
                           EXPECT_FLOAT_EQ (plain (p, "drive1"), 0.0f);
                           EXPECT_FLOAT_EQ (plain (p, "mix"), 100.0f);
                           EXPECT_FLOAT_EQ (plain (p, "output"), 0.0f);
                           EXPECT_FLOAT_EQ (plain (p, "input"), 12.0f);

                           p.selectCompare (true);
                           EXPECT_FLOAT_EQ (plain (p, "stereo1"), 100.0f);
                       } });

    // What a restore keeps is exactly what the next save writes: nothing of the
    // input's own beyond the three flags and the known parameters' values.
    cases.push_back ({ "ForeignRootAttributeIsNotSavedAgain", withRootAttribute (R"(note="&#233;&#8364;")"), Outcome::restored,
                       [] (Processor& p) { EXPECT_EQ (bytesOf (save (p)).find ("note"), std::string::npos); } });

    cases.push_back ({ "DamagedRootAttributesStayOutOfTheSlots",
                       withText ([] (juce::String t) { return t.replace (R"(expertView="0" presetIndex="0")", R"(expertView="nan" presetIndex="b")"); }),
                       Outcome::restored,
                       [restoredDrive] (Processor& p)
                       {
                           EXPECT_EQ (p.parameters.copyState().getNumProperties(), 0);
                           EXPECT_EQ (p.slotA.getNumProperties(), 0);
                           EXPECT_EQ (p.slotB.getNumProperties(), 0);
                           restoredDrive (p);
                       } });

    cases.push_back ({ "NonFiniteInParamsWithoutOrWithUnknownId", insideRoot (R"(<PARAM value="nan"/><PARAM id="nope" value="inf"/>)"),
                       Outcome::restored, restoredDrive });

    cases.push_back ({ "NonFiniteInNestedParam",
                       withText ([] (juce::String t)
                       {
                           return t.replace (R"(<PARAM id="drive1" value="33.0"/>)", R"(<PARAM id="drive1" value="33.0"><PARAM id="mix" value="nan"/></PARAM>)");
                       }),
                       Outcome::restored, restoredDrive });

    // The first of two elements for one parameter counts, as the first of two
    // attributes does.
    cases.push_back ({ "RepeatedParam", insideRoot (R"(<PARAM id="drive1" value="60"/>)"), Outcome::restored,
                       [] (Processor& p) { EXPECT_FLOAT_EQ (plain (p, "drive1"), 60.0f); } });

    return cases;
}

class SavedStateMalformed : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P (SavedStateMalformed, IsHandledSafely)
{
    const auto& c = GetParam();

    Processor p;
    setPlain (p, "drive1", 77.0f);
    setPlain (p, "mode", 1.0f);
    p.presetIndex.store (5);
    p.selectCompare (true);
    setPlain (p, "mix", 20.0f);
    const auto before = save (p);

    restore (p, c.blob);

    if (c.outcome == Outcome::ignored)
        EXPECT_EQ (save (p), before);
    else
        EXPECT_NE (save (p), before);

    c.check (p);
    expectPlayable (p);
    expectSaveReadable (p);

    // A slot switched to after the restore must not bring back anything the
    // restore left out.
    p.selectCompare (! p.usingB.load());
    expectSaveReadable (p);
}

std::string caseName (const ::testing::TestParamInfo<MalformedCase>& testCase) { return testCase.param.name; }

INSTANTIATE_TEST_SUITE_P (Blobs, SavedStateMalformed, ::testing::ValuesIn (malformedCases()), caseName);
} // namespace
