#include "IsolatedStateRun.h"
#include "StateProbe.h"

#include "support/RepeatedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace lumaris::host;
using namespace lumaris::streams;
using lumaris::test::repeated;

/** What a damaged stream may do: restore the plug-in's intact block in front
    of a damaged trailer, or change nothing at all. */
enum class Outcome
{
    blockRestored,
    nothingChanged
};

struct Fixture
{
    const char* name;
    std::function<juce::MemoryBlock (const StateProbe&)> make;
    Outcome outcome;
    int maxBytesPerRead = 0;
    bool bypassedAfter = false;
};

/** Runs the fixture in a child process: from the probe's start state, the
    fixture's stream is handed to setState, then the component must save a
    sound stream showing the fixture's outcome, all within the time limit. */
std::vector<std::string> runFixture (const Fixture& fixture, int milliseconds)
{
    IsolatedStateRun run (fixture.name,
                          [&] (BundleComponent& component, int) { return fixture.make (probeFor (component)); },
                          [&] (BundleComponent& component, const juce::MemoryBlock& input, int) -> juce::String
                          {
                              component.setState (probeFor (component).start);
                              component.setState (input, fixture.maxBytesPerRead);

                              juce::MemoryBlock saved;

                              if (const auto problem = saveAndCheck (component, saved); problem.isNotEmpty())
                                  return problem;

                              const auto expected = fixture.outcome == Outcome::blockRestored ? StateProbe::restoredValue
                                                                                              : StateProbe::startValue;
                              const auto value = StateProbe::valueIn (saved);

                              if (std::abs (value - expected) > 0.5)
                                  return juce::String (StateProbe::parameterId) + " is " + juce::String (value)
                                       + " where " + juce::String (expected) + " was expected";

                              if (bypassIn (saved) != fixture.bypassedAfter)
                                  return "the host's bypass is " + juce::String (bypassIn (saved) ? "on" : "off");

                              return {};
                          });
    run.millisecondsPerInput = milliseconds * sanitizerSlowdown();
    return run.run (0, 1);
}

juce::MemoryBlock withBitFlipped (juce::MemoryBlock stream, size_t byte, int bit)
{
    static_cast<juce::uint8*> (stream.getData())[byte] ^= (juce::uint8) (1 << bit);
    return stream;
}

juce::MemoryBlock appended (juce::MemoryBlock stream, const void* bytes, size_t size)
{
    stream.append (bytes, size);
    return stream;
}

juce::MemoryBlock withPrivateTree (const StateProbe& probe, const juce::MemoryBlock& tree)
{
    return componentStream (probe.restoredText, tree);
}

constexpr int deepNesting = 1'000'000;

/** Properties named "x0", "x1", ... beside the host's bypass. */
juce::NamedValueSet extraProperties (int count, const juce::var& value)
{
    juce::NamedValueSet properties;

    for (int i = 0; i < count; ++i)
        properties.set ("x" + juce::String (i), value);

    return properties;
}

/** The host's bypass on, padded by a string property to exactly size bytes. */
juce::MemoryBlock privateTreeOfSize (int size)
{
    auto properties = extraProperties (1, juce::String());
    properties.set ("x0", juce::String::repeatedString ("a", size - (int) privateTree (true, properties).getSize()));
    return privateTree (true, properties);
}

/** Damage to the framework's trailer and to its private tree.  Whatever the
    trailer holds, the plug-in's block in front of it is restored when it is
    intact, and nothing outside the stream is read.  An intact trailer still
    restores the host's bypass. */
const Fixture trailerFixtures[] {
    { "IntactStateWithTheHostBypassOn",
      [] (const StateProbe& p) { return withPrivateTree (p, privateTree (true)); },
      Outcome::blockRestored, 0, true },
    { "TrailerSizeWithAFlippedBit",
      [] (const StateProbe& p) { return withBitFlipped (p.restored, p.restored.getSize() - trailerMagicSize - 4, 1); },
      Outcome::blockRestored },
    { "OnlyATrailerSizeAndTheMagic",
      [] (const StateProbe&)
      {
          // Far outside the stream, and still a positive int when cut to one.
          juce::MemoryOutputStream out;
          out.writeInt64 (((juce::int64) 1 << 40) + 16);
          out.write (trailerMagic, trailerMagicSize);
          return out.getMemoryBlock();
      },
      Outcome::nothingChanged },
    { "MagicAppendedToAValidState",
      [] (const StateProbe& p) { return appended (p.restored, trailerMagic, trailerMagicSize); },
      Outcome::blockRestored },
    { "TrailerSizeSlightlyTooLarge",
      [] (const StateProbe& p)
      {
          // Reaches eight bytes in front of the stream.
          auto stream = p.restored;
          setTrailerSize (stream, stream.getSize() - trailerMagicSize - 8 + 8);
          return stream;
      },
      Outcome::blockRestored },
    { "PrivateTreeWithAHugePropertyCount",
      [] (const StateProbe& p) { return withPrivateTree (p, treeWithPropertyCount (0x7fffffff)); },
      Outcome::blockRestored },
    { "PrivateTreeWithAHugeArrayCount",
      [] (const StateProbe& p) { return withPrivateTree (p, treeOfArrays (1, 0x7fffffff)); },
      Outcome::blockRestored },
    { "PrivateTreeOfDeeplyNestedArrays",
      [] (const StateProbe& p) { return withPrivateTree (p, treeOfArrays (deepNesting, 1)); },
      Outcome::blockRestored },
    { "PrivateTreeOfDeeplyNestedChildren",
      [] (const StateProbe& p) { return withPrivateTree (p, treeOfNestedChildren (deepNesting)); },
      Outcome::blockRestored },
    // The reader's work grows with the square of the number of distinct names,
    // so a tree of a few megabytes must be refused before it is read.
    { "PrivateTreeOfManyDistinctNames",
      [] (const StateProbe& p) { return withPrivateTree (p, treeOfDistinctProperties (1'000'000)); },
      Outcome::blockRestored },
    // The bounds on what the framework's tree may hold: eight properties in
    // 256 bytes still restore the host's bypass, one more of either does not.
    { "PrivateTreeWithTheMostProperties",
      [] (const StateProbe& p) { return withPrivateTree (p, privateTree (true, extraProperties (7, true))); },
      Outcome::blockRestored, 0, true },
    { "PrivateTreeWithOnePropertyTooMany",
      [] (const StateProbe& p) { return withPrivateTree (p, privateTree (true, extraProperties (8, true))); },
      Outcome::blockRestored },
    { "PrivateTreeOfTheMostBytes",
      [] (const StateProbe& p) { return withPrivateTree (p, privateTreeOfSize (256)); },
      Outcome::blockRestored, 0, true },
    { "PrivateTreeOneByteTooLong",
      [] (const StateProbe& p) { return withPrivateTree (p, privateTreeOfSize (257)); },
      Outcome::blockRestored },
    // The VST3 stream contract lets a read return fewer bytes than asked for.
    { "StreamInShortReads", [] (const StateProbe& p) { return p.restored; }, Outcome::blockRestored, 7 },
    { "StreamInSingleByteReads", [] (const StateProbe& p) { return p.restored; }, Outcome::blockRestored, 1 },
};

/** Plug-in documents that JUCE's XML reader cannot be trusted with, each
    inside an intact block and trailer: ignored as damaged, quickly. */
std::string insideRoot (const std::string& text, const std::string& inner)
{
    const auto rootEnd = text.find ('>', text.find ("?>") + 2);
    return text.substr (0, rootEnd + 1) + inner + text.substr (rootEnd + 1);
}

const Fixture documentFixtures[] {
    { "DeeplyNestedElements",
      [] (const StateProbe& p)
      {
          return componentStream (insideRoot (p.restoredText, repeated ("<a>", 32000) + repeated ("</a>", 32000)), privateTree (false));
      },
      Outcome::nothingChanged },
    { "ProcessingInstructionAndTextInsideTheRoot",
      [] (const StateProbe& p) { return componentStream (insideRoot (p.restoredText, "<?x?>a"), privateTree (false)); },
      Outcome::nothingChanged },
    { "SelfReferencingDoctypeEntity",
      [] (const StateProbe& p)
      {
          const auto declarationEnd = p.restoredText.find ("?>") + 2;
          const auto text = p.restoredText.substr (0, declarationEnd) + "<!DOCTYPE r [<!ENTITY e \"x&e;\">]>"
                          + insideRoot (p.restoredText.substr (declarationEnd), "<a b=\"&e;\">&e;</a>");
          return componentStream (text, privateTree (false));
      },
      Outcome::nothingChanged },
    { "AttributeOfManyEntityReferences",
      [] (const StateProbe& p)
      {
          const auto rootNameEnd = p.restoredText.find (' ', p.restoredText.find ('<', p.restoredText.find ("?>") + 2));
          const auto text = p.restoredText.substr (0, rootNameEnd) + " junk=\"" + repeated ("&amp;", 300'000) + "\""
                          + p.restoredText.substr (rootNameEnd);
          return componentStream (text, privateTree (false));
      },
      Outcome::nothingChanged },
};

void PrintTo (const Fixture& fixture, std::ostream* out)
{
    *out << fixture.name;
}

class DamagedComponentStateSanitized : public ::testing::TestWithParam<Fixture> {};
class DamagedPluginDocumentSanitized : public ::testing::TestWithParam<Fixture> {};

TEST_P (DamagedComponentStateSanitized, RestoresOnlyTheIntactBlock)
{
    const auto failures = runFixture (GetParam(), 5000);
    EXPECT_TRUE (failures.empty()) << describe (failures);
}

TEST_P (DamagedPluginDocumentSanitized, IsIgnoredQuickly)
{
    const auto failures = runFixture (GetParam(), 1000);
    EXPECT_TRUE (failures.empty()) << describe (failures);
}

std::string fixtureName (const ::testing::TestParamInfo<Fixture>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P (Trailer, DamagedComponentStateSanitized, ::testing::ValuesIn (trailerFixtures), fixtureName);
INSTANTIATE_TEST_SUITE_P (Reader, DamagedPluginDocumentSanitized, ::testing::ValuesIn (documentFixtures), fixtureName);
} // namespace
