/*
 * Runs the A/B compare slots through a table of named cases, each on a fresh processor. A case
 * edits parameters with `setPlain`, switches or copies slots with `selectCompare`, `copyAToB` or
 * `loadFactoryPreset`, and then checks three things: the live values, which slot is active
 * (`usingB`), and which slots hold a stored state (`isValid`). The parameterised test runs every
 * case in turn, and after each one it also requires that `loadingPreset` has been cleared.
 */
#include "SavedStateFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace lumaris::state;
using Processor = TKLumarisAudioProcessor;

// One scenario: `name` becomes the gtest case name, and `run` gets a processor built just for that
// case.
struct CompareCase
{
    const char* name;
    std::function<void (Processor&)> run;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo (const CompareCase& c, std::ostream* os) { *os << c.name; }

const CompareCase compareCases[] {
    { "BOnAFreshInstanceKeepsEveryParameter", [] (Processor& p)
      {
          const auto before = liveValues (p);
          // Going to B on a fresh instance stores the live sound in A and keeps it live, so B
          // stays empty until something is stored there.
          p.selectCompare (true);

          EXPECT_EQ (liveValues (p), before);
          EXPECT_TRUE (p.usingB.load());
          EXPECT_TRUE (p.slotA.isValid());
          EXPECT_FALSE (p.slotB.isValid());
      } },

    { "EditThenAThenBSwapsTheTwoSounds", [] (Processor& p)
      {
          p.selectCompare (true);
          setPlain (p, "drive", 40.0f);
          // The macro "drive" writes through to the band parameters. This is a fatal check because
          // the rest of the case relies on it.
          ASSERT_FLOAT_EQ (plain (p, "drive3"), 40.0f);

          p.selectCompare (false);
          EXPECT_FALSE (p.usingB.load());
          // Returning to A brings back the defaults stored on the first switch, for both the macro
          // and its band.
          EXPECT_FLOAT_EQ (plain (p, "drive"), 0.0f);
          EXPECT_FLOAT_EQ (plain (p, "drive3"), 0.0f);

          p.selectCompare (true);
          EXPECT_TRUE (p.usingB.load());
          EXPECT_FLOAT_EQ (plain (p, "drive"), 40.0f);
          EXPECT_FLOAT_EQ (plain (p, "drive3"), 40.0f);
      } },

    { "AToBWithAActiveCopiesTheLiveSound", [] (Processor& p)
      {
          setPlain (p, "drive1", 20.0f);
          const auto before = liveValues (p);
          // With A active the copy goes into slot B only: the live values and the active slot stay
          // as they were.
          p.copyAToB();

          EXPECT_EQ (liveValues (p), before);
          EXPECT_FALSE (p.usingB.load());
          EXPECT_FLOAT_EQ (storedValue (p.slotB, "drive1"), 20.0f);

          // B is a copy of its own: editing A afterwards leaves it alone.
          setPlain (p, "drive1", 70.0f);
          p.selectCompare (true);
          EXPECT_FLOAT_EQ (plain (p, "drive1"), 20.0f);
      } },

    { "AToBWithBActiveBringsBackA", [] (Processor& p)
      {
          setPlain (p, "drive1", 20.0f);
          p.selectCompare (true);
          setPlain (p, "drive1", 70.0f);
          // With B active, the stored A (20) becomes the live sound while B stays selected, and
          // slot A keeps 20.
          p.copyAToB();

          EXPECT_TRUE (p.usingB.load());
          EXPECT_FLOAT_EQ (plain (p, "drive1"), 20.0f);
          EXPECT_FLOAT_EQ (storedValue (p.slotA, "drive1"), 20.0f);

          setPlain (p, "drive1", 90.0f);
          p.selectCompare (false);
          // Slot A still holds 20, so the live edit to 90 made on B is not what comes back.
          EXPECT_FLOAT_EQ (plain (p, "drive1"), 20.0f);
      } },

    { "SelectingTheActiveSlotChangesNothing", [] (Processor& p)
      {
          setPlain (p, "mix", 30.0f);
          // Selecting the slot that is already active stores nothing, so slot A stays empty.
          p.selectCompare (false);
          EXPECT_FALSE (p.slotA.isValid());
          EXPECT_FALSE (p.usingB.load());
          EXPECT_FLOAT_EQ (plain (p, "mix"), 30.0f);

          p.selectCompare (true);
          setPlain (p, "mix", 60.0f);
          // Re-selecting B leaves B empty and does not overwrite A's stored 30, so the live 60
          // stays.
          p.selectCompare (true);
          EXPECT_FALSE (p.slotB.isValid());
          EXPECT_FLOAT_EQ (storedValue (p.slotA, "mix"), 30.0f);
          EXPECT_FLOAT_EQ (plain (p, "mix"), 60.0f);
      } },

    { "SwitchingNeverChangesTheView", [] (Processor& p)
      {
          setPlain (p, "mode", 1.0f);
          p.selectCompare (true);
          setPlain (p, "mode", 0.0f);
          ASSERT_FALSE (p.expertView.load());

          // Slot A was stored in the expert view; the basic view stays.
          p.selectCompare (false);
          // Slot A was stored with mode 1, yet mode stays 0, so the switch does not restore this
          // parameter.
          EXPECT_FLOAT_EQ (plain (p, "mode"), 0.0f);
          EXPECT_FALSE (p.expertView.load());
      } },

    { "AProgramLoadRestartsBothSlots", [] (Processor& p)
      {
          p.selectCompare (true);
          setPlain (p, "drive1", 70.0f);
          // A program load throws away B's live edit of 70, fills both slots with the program
          // (drive1 55) and makes A active.
          p.loadFactoryPreset (1);

          EXPECT_FALSE (p.usingB.load());
          EXPECT_FLOAT_EQ (storedValue (p.slotA, "drive1"), 55.0f);
          EXPECT_FLOAT_EQ (storedValue (p.slotB, "drive1"), 55.0f);

          setPlain (p, "drive1", 10.0f);
          p.selectCompare (true);
          // A's live edit of 10 is stored on the way to B and comes back on the return.
          EXPECT_FLOAT_EQ (plain (p, "drive1"), 55.0f);
          p.selectCompare (false);
          EXPECT_FLOAT_EQ (plain (p, "drive1"), 10.0f);
      } },

    { "SlotsDoNotShareTheLiveState", [] (Processor& p)
      {
          p.selectCompare (true);
          p.selectCompare (false);
          setPlain (p, "input", -6.0f);
          p.parameters.copyState(); // writes the live values into the parameter state's own tree

          // The parameter tree now holds -6, yet both slots keep 0, so neither slot shares the
          // live tree.
          EXPECT_FLOAT_EQ (storedValue (p.slotA, "input"), 0.0f);
          EXPECT_FLOAT_EQ (storedValue (p.slotB, "input"), 0.0f);
      } },
};

class Compare : public ::testing::TestWithParam<CompareCase>
{
};

// A separate processor per case keeps slot state from one case out of the next.
TEST_P (Compare, Behaves)
{
    Processor p;
    GetParam().run (p);
    EXPECT_FALSE (p.loadingPreset.load());
}

// gtest accepts only letters, digits and underscores in parameter names, so each case's name must
// keep to these.
std::string caseName (const ::testing::TestParamInfo<CompareCase>& testCase) { return testCase.param.name; }

INSTANTIATE_TEST_SUITE_P (Slots, Compare, ::testing::ValuesIn (compareCases), caseName);
} // namespace
