#pragma once

#include "core/PluginProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

/** Small helpers shared by the compare, saved-state and fuzz tests: reading and
    writing parameters as the editor does, and building or reading saved blobs. */
namespace lumaris::state
{
using lumaris::test::plain;
using lumaris::test::setPlain;

/** Every parameter's live value, in host order. */
inline std::vector<float> liveValues (TKLumarisAudioProcessor& p)
{
    std::vector<float> values;

    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back (plain (p, ranged->paramID));

    return values;
}

inline juce::MemoryBlock save (TKLumarisAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restore (TKLumarisAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** The document inside a saved blob, without the wrapper. */
inline std::string textOf (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    return { bytes + 8, bytes + block.getSize() - 1 };
}

/** The whole blob as bytes, so that a failed comparison prints the difference. */
inline std::string bytesOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

inline std::unique_ptr<juce::XmlElement> document (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** The framework's wrapper around a text: magic, length, text, zero byte.
    Takes raw bytes, so a test can hand over text that is not valid UTF-8. */
inline juce::MemoryBlock wrapBytes (const std::string& text)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
    }
    return block;
}

inline juce::MemoryBlock wrap (const juce::String& text)
{
    return wrapBytes (text.toStdString());
}

inline juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    return wrap (xml.toString (juce::XmlElement::TextFormat().singleLine()));
}

/** The value a snapshot or document holds for one parameter, NaN when absent. */
inline float storedValue (const juce::ValueTree& snapshot, const juce::String& id)
{
    const auto child = snapshot.getChildWithProperty ("id", id);
    return child.isValid() ? (float) child.getProperty ("value") : std::numeric_limits<float>::quiet_NaN();
}

inline float storedValue (const juce::XmlElement& element, const juce::String& id)
{
    return storedValue (juce::ValueTree::fromXml (element), id);
}

/** No attribute anywhere in a saved document reads as a non-finite number. */
inline void expectOnlyFiniteNumbers (const juce::MemoryBlock& block)
{
    const auto xml = document (block);
    ASSERT_NE (xml, nullptr);
    std::vector<const juce::XmlElement*> pending { xml.get() };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        for (int i = 0; i < element->getNumAttributes(); ++i)
            EXPECT_TRUE (std::isfinite (element->getAttributeValue (i).getDoubleValue()))
                << element->getTagName() << " " << element->getAttributeName (i) << "=" << element->getAttributeValue (i);

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }
}

/** Every live value is a number inside its parameter's range. */
inline void expectPlayable (TKLumarisAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto value = plain (p, ranged->paramID);
        const auto& range = ranged->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (value)) << ranged->paramID;
        EXPECT_GE (value, range.start) << ranged->paramID;
        EXPECT_LE (value, range.end) << ranged->paramID;
    }
}

/** The next save is one of our documents, holds only finite numbers, and a
    fresh instance restores from it exactly the values and flags that were
    saved.  Saved again, it gives the same bytes: a fixed point.  (A slot never
    filled is filled by the restore, so in that case only the next round must
    repeat.) */
inline void expectSaveReadable (TKLumarisAudioProcessor& p)
{
    const auto saved = save (p);
    const auto xml = document (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TK_LUMARIS_STATE");
    expectOnlyFiniteNumbers (saved);

    TKLumarisAudioProcessor reloaded;
    restore (reloaded, saved);

    for (auto* parameter : p.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
        EXPECT_EQ (plain (reloaded, id), plain (p, id)) << id;
    }

    EXPECT_EQ (reloaded.expertView.load(), p.expertView.load());
    EXPECT_EQ (reloaded.presetIndex.load(), p.presetIndex.load());
    EXPECT_EQ (reloaded.usingB.load(), p.usingB.load());

    const auto savedAgain = save (reloaded);

    if (p.slotA.isValid() && p.slotB.isValid())
    {
        EXPECT_EQ (bytesOf (savedAgain), bytesOf (saved));
        return;
    }

    TKLumarisAudioProcessor thirdRound;
    restore (thirdRound, savedAgain);
    EXPECT_EQ (bytesOf (save (thirdRound)), bytesOf (savedAgain));
}
} // namespace lumaris::state
