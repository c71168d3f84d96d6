/*  States saved by the first release must restore as they were saved.

    The fixtures in host/fixtures/first-release are the exact bytes that the
    first release's bundle (0.7.1, commit fbf6129, built in Release with the
    installed JUCE's own VST3 wrapper) returned from IComponent::getState.  A
    throwaway program, kept out of this repository, made each state with that
    release's processor and wrote the values the processor held at save time
    into the plain-text sidecar beside it; the bundle then produced the bytes:

    - default:  a fresh instance's save, nothing touched.
    - edited:   a fresh instance edited through host parameter changes and
                saved: expert view; the punch and stereo macros moved, then
                stereo band 3, all four band drives, diffuse band 2 and the
                curves of bands 1 and 3 (Warm, Hard); the crossovers (two as
                knob positions on their skewed ranges, one as 2200 Hz) and a
                slope; the split style; HQ, limiter, auto gain, bypass band 2,
                solo band 3; a band gain and mix, the mix, input and output;
                the host's bypass on.  Compare slot B was never used, so the
                save holds slot A only.
    - compare:  program 29 (Crunch Kit) loaded, slot A edited (drive macro,
                crossover 2, output), then B selected and edited apart (hard
                curves everywhere, punch band 2, limiter, stereo macro), B left
                active.  Built in the processor, handed to the bundle through
                setState and saved by it, so the trailer is the wrapper's.

    The first release reloads each of these to the same values; a slot missing
    from a save comes back as a copy of the live parameters.  Each fixture
    runs in a child process, as the other component state tests do. */

#include "ComponentStreams.h"
#include "IsolatedStateRun.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using namespace lumaris::host;

const juce::File fixtureFolder { LUMARIS_FIRST_RELEASE_FIXTURES };

/** What one save holds: the document's flags and the host's bypass, then the
    live parameters and each compare slot as parameter id to value.  Values
    are floats, as the parameters keep them. */
struct SavedValues
{
    using Snapshot = std::map<juce::String, float>;

    std::map<juce::String, int> flags;
    std::map<juce::String, Snapshot> snapshots; // "live", "slotA", "slotB"
};

/** Reads a sidecar: "name value" a line, "live.", "slotA." or "slotB." in front
    of a parameter id, and # for comments. */
SavedValues readSidecar (const juce::File& file)
{
    SavedValues values;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWithChar ('#'))
            continue;

        const auto key = line.upToFirstOccurrenceOf (" ", false, false);
        const auto value = line.fromFirstOccurrenceOf (" ", false, false).trim();

        if (key.containsChar ('.'))
            values.snapshots[key.upToFirstOccurrenceOf (".", false, false)][key.fromFirstOccurrenceOf (".", false, false)]
                = value.getFloatValue();
        else
            values.flags[key] = value.getIntValue();
    }

    return values;
}

SavedValues::Snapshot paramsOf (const juce::XmlElement& element)
{
    SavedValues::Snapshot snapshot;

    for (const auto* param : element.getChildWithTagNameIterator ("PARAM"))
        snapshot[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");

    return snapshot;
}

SavedValues valuesIn (const juce::MemoryBlock& stream)
{
    SavedValues values;
    const auto document = lumaris::streams::pluginDocument (stream);

    if (document == nullptr)
        return values;

    for (auto* flag : { "expertView", "presetIndex", "usingB" })
        values.flags[flag] = document->getIntAttribute (flag);

    values.flags["hostBypass"] = lumaris::streams::bypassIn (stream) ? 1 : 0;
    values.snapshots["live"] = paramsOf (*document);

    if (const auto* compare = document->getChildByName ("COMPARE"))
        for (int slot = 0; slot < compare->getNumChildElements() && slot < 2; ++slot)
            values.snapshots[slot == 0 ? "slotA" : "slotB"] = paramsOf (*compare->getChildElement (slot));

    return values;
}

juce::String differences (const juce::String& what, const SavedValues::Snapshot& expected, const SavedValues::Snapshot& actual)
{
    juce::String found;

    for (const auto& [id, value] : expected)
    {
        const auto restored = actual.find (id);

        if (restored == actual.end())
            found << what << "." << id << " is missing; ";
        else if (restored->second != value) // no tolerance: the parameters keep floats and a save writes them back
            found << what << "." << id << " is " << juce::String (restored->second, 9) << " where "
                  << juce::String (value, 9) << " was saved; ";
    }

    for (const auto& [id, value] : actual)
        if (expected.count (id) == 0)
            found << what << "." << id << " was not saved but is " << juce::String (value, 9) << "; ";

    return found;
}

/** Empty when the save holds what was saved; a slot the first release left out
    of its save restores as a copy of the live parameters, as it did there. */
juce::String differences (const SavedValues& expected, const SavedValues& actual)
{
    juce::String found;

    for (const auto& [flag, value] : expected.flags)
    {
        const auto restored = actual.flags.find (flag);

        if (restored == actual.flags.end() || restored->second != value)
            found << flag << " is " << (restored == actual.flags.end() ? juce::String ("missing") : juce::String (restored->second))
                  << " where " << value << " was saved; ";
    }

    for (const auto& [flag, value] : actual.flags)
        if (expected.flags.count (flag) == 0)
            found << flag << " was not saved but is " << value << "; ";

    const auto live = expected.snapshots.find ("live");

    if (live == expected.snapshots.end())
        return found + "the sidecar lists no live values";

    for (auto* what : { "live", "slotA", "slotB" })
    {
        const auto saved = expected.snapshots.find (what);
        const auto restored = actual.snapshots.find (what);

        if (restored == actual.snapshots.end())
            found << what << " is missing; ";
        else
            found << differences (what, saved != expected.snapshots.end() ? saved->second : live->second, restored->second);
    }

    return found;
}

struct Fixture
{
    const char* name;
    juce::MemoryBlock stream;
    SavedValues saved;
};

/** Every fixture once; the order of the one-component run.  The default state
    comes after the compare state, so a slot the default left out cannot be
    kept from the state before it. */
const std::vector<Fixture>& fixtures()
{
    static const auto all = []
    {
        std::vector<Fixture> list;

        for (auto* name : { "edited", "compare", "default" })
        {
            Fixture fixture { name, {}, readSidecar (fixtureFolder.getChildFile (juce::String (name) + ".values.txt")) };
            fixtureFolder.getChildFile (juce::String (name) + ".vststate").loadFileAsData (fixture.stream);
            list.push_back (std::move (fixture));
        }

        return list;
    }();

    return all;
}

/** Restores a fixture, then checks the component's save against its sidecar,
    and that restoring that save saves the same bytes again. */
juce::String restoreAndCheck (BundleComponent& component, const Fixture& fixture)
{
    const auto fail = [&fixture] (const juce::String& problem) { return juce::String (fixture.name) + ": " + problem; };

    if (! component.setState (fixture.stream))
        return fail ("setState refused the state");

    juce::MemoryBlock saved, savedAgain;

    if (! component.getState (saved))
        return fail ("getState failed");

    const auto wrong = differences (fixture.saved, valuesIn (saved));

    if (wrong.isNotEmpty())
        return fail (wrong);

    component.setState (saved);
    component.getState (savedAgain);

    if (savedAgain != saved)
        return fail ("restoring its save and saving again changes the bytes:\n" + juce::String (lumaris::streams::pluginText (saved))
                     + "\nthen\n" + juce::String (lumaris::streams::pluginText (savedAgain)));

    return {};
}

std::vector<std::string> runFixtures (const juce::String& name, int batchSize, int rounds)
{
    const auto count = (int) fixtures().size();
    IsolatedStateRun run (
        name,
        [count] (BundleComponent&, int index) { return fixtures()[(size_t) (index % count)].stream; },
        [count] (BundleComponent& component, const juce::MemoryBlock&, int index)
        { return restoreAndCheck (component, fixtures()[(size_t) (index % count)]); });

    run.batchSize = batchSize;
    run.millisecondsPerInput = 10000 * sanitizerSlowdown();
    return run.run (0, count * rounds);
}

TEST (HostFirstReleaseState, EachStateRestoresIntoAFreshComponent)
{
    const auto failures = runFixtures ("first-release-fresh", 1, 1);
    EXPECT_TRUE (failures.empty()) << describe (failures);
}

/** One component takes the states one after another, twice round: each
    restore replaces everything the state before it left. */
TEST (HostFirstReleaseState, OneComponentTakesEachStateInTurn)
{
    const auto failures = runFixtures ("first-release-in-turn", 100, 2);
    EXPECT_TRUE (failures.empty()) << describe (failures);
}
} // namespace
