#include "ComponentStreamMutator.h"
#include "IsolatedStateRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace
{
using namespace lumaris::host;

int environmentNumber (const char* name, juce::int64 fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    return (int) (text.isEmpty() ? fallback : text.getLargeIntValue());
}

/** Whatever stream a host hands the component, in whatever reads, it returns
    in bounded time and then saves a stream whose document holds only finite
    values and that settles once restored.  LUMARIS_FUZZ_INPUTS sets the number of inputs for a longer run,
    LUMARIS_FUZZ_SEED the seed.  A failing input is named by its number and
    kept in a file; LUMARIS_FUZZ_FIRST=number with LUMARIS_FUZZ_INPUTS=1 runs
    it again on its own. */
TEST (ComponentStateFuzz, MutatedStreamsLeaveTheComponentSound)
{
    // Some twenty seconds in an optimised build, about as long in a sanitized one.
    const auto numInputs = environmentNumber ("LUMARIS_FUZZ_INPUTS", 8000 / sanitizerSlowdown());
    const auto seed = environmentNumber ("LUMARIS_FUZZ_SEED", 0x4c756d);
    const auto first = environmentNumber ("LUMARIS_FUZZ_FIRST", 0);

    IsolatedStateRun run (
        "fuzz-" + juce::String (seed),
        [seed] (BundleComponent& component, int index)
        {
            juce::Random random (seed * 7919LL + index);
            return mutatedStream (probeFor (component), random);
        },
        [seed] (BundleComponent& component, const juce::MemoryBlock& input, int index) -> juce::String
        {
            juce::Random random (seed * 104729LL + index);
            component.setState (input, random.nextBool() ? 0 : 1 + random.nextInt (4096));

            juce::MemoryBlock saved;

            if (const auto problem = saveAndCheck (component, saved); problem.isNotEmpty())
                return problem;

            // What was accepted settles: a save restored and saved again, twice
            // over, gives the same bytes both times.
            juce::MemoryBlock again, andAgain;
            component.setState (saved);
            component.getState (again);
            component.setState (again);
            component.getState (andAgain);

            if (again != andAgain)
                return "saving a restored save changes it again:\n" + juce::String (lumaris::streams::pluginText (again))
                     + "\nthen\n" + juce::String (lumaris::streams::pluginText (andAgain));

            return {};
        });

    run.millisecondsPerInput = 5000 * sanitizerSlowdown();
    const auto failures = run.run (first, numInputs);
    EXPECT_TRUE (failures.empty()) << "seed " << seed << "\n" << describe (failures);
}

/** Saved values damaged into exponents too large to count, the first by one
    byte of the crossover's saved "1482.603149414062".  Each restores as the
    value it stands for: an infinity is no value and gives the default, a
    vanishing number is 0 and is limited to the range. */
TEST (ComponentStateFuzz, HugeExponentsRestoreTheValuesTheyStandFor)
{
    struct Damage
    {
        const char* text;
        double restored;
    };

    static constexpr Damage damages[] {
        { "1482e603149414062", 1483.0 },
        { "7e214748364899999", 1483.0 },
        { "1e4294967297", 1483.0 }, // an exponent that wraps round to 1 in an int
        { "-1e-9999999999999", 20.0 },
    };

    IsolatedStateRun run (
        "huge-exponent",
        [] (BundleComponent& component, int index)
        {
            auto text = probeFor (component).restoredText;
            const auto value = text.find ("value=\"", text.find ("id=\"" + std::string (StateProbe::parameterId) + "\"")) + 7;
            text.replace (value, text.find ('"', value) - value, damages[index].text);
            return lumaris::streams::componentStream (text, lumaris::streams::privateTree (false));
        },
        [] (BundleComponent& component, const juce::MemoryBlock& input, int index) -> juce::String
        {
            component.setState (input);
            juce::MemoryBlock saved;

            if (const auto problem = saveAndCheck (component, saved); problem.isNotEmpty())
                return problem;

            const auto value = StateProbe::valueIn (saved);

            if (std::abs (value - damages[index].restored) > 0.5)
                return juce::String (damages[index].text) + " restored as " + juce::String (value);

            return {};
        });

    run.millisecondsPerInput = 5000 * sanitizerSlowdown();
    const auto failures = run.run (0, (int) std::size (damages));
    EXPECT_TRUE (failures.empty()) << describe (failures);
}
} // namespace
