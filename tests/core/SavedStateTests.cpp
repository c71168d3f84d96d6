/*
 * Tests that check how a saved state block is laid out and how restoring a saved document rebuilds
 * parameter values, view and program flags, and the two compare slots. The layout tests save an
 * instance, read the text and the parsed XML through the fixture helpers, and compare PARAM
 * children by id. The restore suite takes one document saved by a source instance with drive1 at
 * 33 and mix at 50. Each case edits that XML, and the result is restored into an instance whose
 * values and flags all differ; the case's checks then run on it. A last test shows that a restore
 * drops changes parked while a derivation was in flight.
 */
#include "SavedStateFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace lumaris::state;
using Processor = TKLumarisAudioProcessor;

// Returns the first COMPARE child, or null when the element has none.
juce::XmlElement* compareOf (juce::XmlElement& root)
{
    return root.getChildByName ("COMPARE");
}

/** The PARAM children of a root or snapshot as id -> value, to compare two of them whole. */
std::map<juce::String, juce::String> paramsOf (const juce::XmlElement& element)
{
    std::map<juce::String, juce::String> values;

    // A repeated id keeps the value of its last PARAM child, so the map holds one entry per id.
    for (auto* child : element.getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = child->getStringAttribute ("value");

    return values;
}

TEST (SavedStateLayout, FreshInstance)
{
    Processor p;
    const auto block = save (p);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Nine bytes of framing are checked below: a 4-byte tag, a 4-byte little-endian length and one
    // trailing zero byte.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (bytes, bytes + 4), "VC2!");
    // The length field leaves out the 8 header bytes and the trailing zero: a 1009-byte block
    // carries 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    // The XML text is written as a single line with no CR or LF.
    EXPECT_EQ (text.find_first_of ("\r\n"), std::string::npos);
    // rfind starting at position 0 can only match at the start, so this is a prefix test; a fresh
    // instance writes all three flags as 0, in this order.
    EXPECT_EQ (text.rfind (R"(<?xml version="1.0" encoding="UTF-8"?> <TK_LUMARIS_STATE expertView="0" presetIndex="0" usingB="0">)", 0), 0u);
    // 29 is the length of the two closing tags together (10 + 19), so the text must end with
    // COMPARE closed inside the root.
    EXPECT_EQ (text.substr (text.size() - 29), "</COMPARE></TK_LUMARIS_STATE>");

    const auto xml = document (block);
    ASSERT_NE (xml, nullptr);
    const auto params = paramsOf (*xml);
    // The root holds 61 distinct ids, and the loop shows that each processor parameter appears
    // exactly once with its live value.
    EXPECT_EQ (params.size(), 61u);

    for (auto* parameter : p.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
        EXPECT_EQ (params.count (id), 1u) << id;
        EXPECT_FLOAT_EQ (storedValue (*xml, id), plain (p, id)) << id;
    }

    // The last child holds slot A only: the live sound, with B never filled.
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1), compareOf (*xml));
    // A fresh instance has only slot A, and it matches the root's parameters exactly.
    ASSERT_EQ (compareOf (*xml)->getNumChildElements(), 1);
    const auto* slotA = compareOf (*xml)->getChildElement (0);
    EXPECT_EQ (slotA->getTagName(), "TK_LUMARIS_STATE");
    EXPECT_EQ (paramsOf (*slotA), params);
}

// With B active, the save writes A as it was stored at the switch (drive1 10), followed by the
// live B sound (drive1 80); with mode at 1 the root carries expertView 1.
TEST (SavedStateLayout, WithBActiveSavesStoredAThenLiveB)
{
    Processor p;
    setPlain (p, "drive1", 10.0f);
    p.selectCompare (true);
    setPlain (p, "drive1", 80.0f);
    setPlain (p, "mode", 1.0f);
    p.presetIndex.store (12);

    const auto block = save (p);
    EXPECT_NE (textOf (block).find (R"(<TK_LUMARIS_STATE expertView="1" presetIndex="12" usingB="1">)"), std::string::npos);

    const auto xml = document (block);
    ASSERT_NE (xml, nullptr);
    // The first COMPARE child is A and the second is B; B mirrors the live parameters in the root.
    ASSERT_EQ (compareOf (*xml)->getNumChildElements(), 2);
    const auto* slotA = compareOf (*xml)->getChildElement (0);
    const auto* slotB = compareOf (*xml)->getChildElement (1);

    EXPECT_FLOAT_EQ (storedValue (*xml, "drive1"), 80.0f);
    EXPECT_FLOAT_EQ (storedValue (*slotA, "drive1"), 10.0f);
    EXPECT_EQ (paramsOf (*slotB), paramsOf (*xml));
}

//==============================================================================
/** A document saved by another instance (drive1 33, mix 50, A active), edited
    per case and restored into an instance whose every flag differs. */
struct RestoreCase
{
    // Used both as the generated test name and for printing the case.
    const char* name;
    // Changes the parsed document before it is restored.
    std::function<void (juce::XmlElement&)> edit;
    // Runs on the instance after the restore.
    std::function<void (Processor&)> check;
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo (const RestoreCase& c, std::ostream* os) { *os << c.name; }

// Sets the value on every PARAM child with this id; if the id is absent, nothing changes.
void setStored (juce::XmlElement& element, const juce::String& id, const juce::String& value)
{
    for (auto* child : element.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            child->setAttribute ("value", value);
}

const RestoreCase restoreCases[] {
    { "RestoresValuesFlagsAndFillsSlotB", [] (juce::XmlElement&) {}, [] (Processor& p)
      {
          EXPECT_FLOAT_EQ (plain (p, "drive1"), 33.0f);
          EXPECT_FLOAT_EQ (plain (p, "mix"), 50.0f);
          EXPECT_FALSE (p.expertView.load());
          EXPECT_FLOAT_EQ (plain (p, "mode"), 0.0f);
          EXPECT_EQ (p.presetIndex.load(), 0);
          EXPECT_FALSE (p.usingB.load());
          EXPECT_FLOAT_EQ (storedValue (p.slotA, "drive1"), 33.0f);
          // The document carries no B, so slot B is filled from the restored sound and both slots
          // hold 33.
          EXPECT_FLOAT_EQ (storedValue (p.slotB, "drive1"), 33.0f);
      } },

    { "ProgramNumberIsLimitedAndNotLoaded", [] (juce::XmlElement& x) { x.setAttribute ("presetIndex", "500"); }, [] (Processor& p)
      {
          // The stored 500 is limited to 110. The program itself is not loaded: drive1 and mix
          // keep the document's values.
          EXPECT_EQ (p.presetIndex.load(), 110);
          EXPECT_EQ (p.getCurrentProgram(), 110);
          EXPECT_FLOAT_EQ (plain (p, "drive1"), 33.0f);
          EXPECT_FLOAT_EQ (plain (p, "mix"), 50.0f);
      } },

    { "ViewComesFromExpertViewNotFromMode", [] (juce::XmlElement& x)
      {
          x.setAttribute ("expertView", "0");
          // The stored mode says 1, but expertView 0 wins, so mode ends at 0.
          setStored (x, "mode", "1");
      },
      [] (Processor& p)
      {
          EXPECT_FALSE (p.expertView.load());
          EXPECT_FLOAT_EQ (plain (p, "mode"), 0.0f);
      } },

    { "ExpertViewSetsMode", [] (juce::XmlElement& x) { x.setAttribute ("expertView", "1"); }, [] (Processor& p)
      {
          EXPECT_TRUE (p.expertView.load());
          EXPECT_FLOAT_EQ (plain (p, "mode"), 1.0f);
      } },

    { "MacrosFollowTheirBands", [] (juce::XmlElement& x)
      {
          // The stored drive macro 90 is ignored: the macro is derived from bands 10, 20, 30 and
          // 40 as (10+20+30+40)/4 = 25.
          setStored (x, "drive", "90");
          for (int band = 1; band <= 4; ++band)
              setStored (x, "drive" + juce::String (band), juce::String (10 * band));
      },
      [] (Processor& p)
      {
          EXPECT_FLOAT_EQ (plain (p, "drive"), 25.0f);
          EXPECT_FLOAT_EQ (plain (p, "drive4"), 40.0f);
      } },

    { "MissingParametersTakeDefaults", [] (juce::XmlElement& x)
      {
          // Leaves a document with drive1 as its only PARAM and no COMPARE, so every other
          // parameter must come back at its default.
          x.deleteAllChildElementsWithTagName ("COMPARE");
          const auto drive1 = storedValue (x, "drive1");
          x.deleteAllChildElementsWithTagName ("PARAM");
          x.createNewChildElement ("PARAM")->setAttribute ("id", "drive1");
          x.getChildByName ("PARAM")->setAttribute ("value", drive1);
      },
      [] (Processor& p)
      {
          EXPECT_FLOAT_EQ (plain (p, "drive1"), 33.0f);
          EXPECT_FLOAT_EQ (plain (p, "mix"), 100.0f);
          EXPECT_FLOAT_EQ (plain (p, "stereo2"), 100.0f);
          EXPECT_FLOAT_EQ (plain (p, "slope1"), 3.0f);
      } },

    { "MissingAttributesAndCompareTakeDefaults", [] (juce::XmlElement& x)
      {
          // With no flags and no COMPARE, both slots are filled from the restored root, where mix
          // is 50.
          x.removeAllAttributes();
          x.deleteAllChildElementsWithTagName ("COMPARE");
      },
      [] (Processor& p)
      {
          EXPECT_FALSE (p.expertView.load());
          EXPECT_EQ (p.presetIndex.load(), 0);
          EXPECT_FALSE (p.usingB.load());
          EXPECT_FLOAT_EQ (storedValue (p.slotA, "mix"), 50.0f);
          EXPECT_FLOAT_EQ (storedValue (p.slotB, "mix"), 50.0f);
      } },

    { "SavedSlotsComeBackByPosition", [] (juce::XmlElement& x)
      {
          x.setAttribute ("usingB", "1");
          auto* compare = x.getChildByName ("COMPARE");
          // The copy is taken before A is edited, so B keeps drive1 33 while A gets 5; only
          // position tells the two apart. addChildElement gives the new element to COMPARE.
          auto* slotB = new juce::XmlElement (*compare->getChildElement (0));
          setStored (*compare->getChildElement (0), "drive1", "5");
          compare->addChildElement (slotB);
      },
      [] (Processor& p)
      {
          EXPECT_TRUE (p.usingB.load());
          EXPECT_FLOAT_EQ (storedValue (p.slotA, "drive1"), 5.0f);
          EXPECT_FLOAT_EQ (storedValue (p.slotB, "drive1"), 33.0f);

          p.selectCompare (false);
          EXPECT_FLOAT_EQ (plain (p, "drive1"), 5.0f);
      } },
};

class SavedStateRestore : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P (SavedStateRestore, Restores)
{
    Processor source;
    setPlain (source, "drive1", 33.0f);
    setPlain (source, "mix", 50.0f);
    auto xml = document (save (source));
    ASSERT_NE (xml, nullptr);
    GetParam().edit (*xml);

    // Every value and flag starts different from the document, so each check proves that the
    // restore wrote it.
    Processor p;
    setPlain (p, "drive1", 77.0f);
    setPlain (p, "mix", 20.0f);
    setPlain (p, "stereo2", 150.0f);
    setPlain (p, "mode", 1.0f);
    p.presetIndex.store (5);
    p.selectCompare (true);

    // wrap turns the edited XML back into the same form that save returns, so it goes through the
    // real restore path.
    restore (p, wrap (*xml));
    GetParam().check (p);
    // Every case must leave the loading flag cleared.
    EXPECT_FALSE (p.loadingPreset.load());
}

// Case names contain only letters, which gtest requires of parameter names.
std::string caseName (const ::testing::TestParamInfo<RestoreCase>& testCase) { return testCase.param.name; }

INSTANTIATE_TEST_SUITE_P (Documents, SavedStateRestore, ::testing::ValuesIn (restoreCases), caseName);

TEST (SavedStateRestoreParked, ChangesParkedBeforeARestoreAreDropped)
{
    Processor source;
    setPlain (source, "drive1", 33.0f);
    const auto saved = save (source);

    Processor p;
    // With applyingChange set, the drive write is parked in pendingMask instead of being derived
    // at once.
    p.applyingChange.store (true); // as if another thread were deriving
    setPlain (p, "drive", 80.0f);
    p.applyingChange.store (false);
    ASSERT_NE (p.pendingMask.load(), 0u);

    restore (p, saved);
    // Drains the parked changes; after the restore there are none, so drive stays derived from the
    // bands: 33/4 = 8.25, not 80.
    p.synchroniseControls();

    EXPECT_EQ (p.pendingMask.load(), 0u);
    EXPECT_FLOAT_EQ (plain (p, "drive1"), 33.0f);
    EXPECT_FLOAT_EQ (plain (p, "drive"), 33.0f / 4.0f);
}
} // namespace
