#include "ComponentStreams.h"
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace lumaris::host;
using lumaris::streams::pluginDocument;

/** A host's saved state for a VST3 plug-in is its component's stream (the
    plug-in's own block followed by the framework's trailer) inside the host's
    own wrapper; this puts one back into it. */
juce::MemoryBlock withComponentStream (const juce::MemoryBlock& hostState, const juce::MemoryBlock& stream)
{
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = head->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (stream.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*head, result);
    return result;
}

/** Replaces the plug-in's document in a component stream, keeping the trailer. */
juce::MemoryBlock withPluginDocument (const juce::MemoryBlock& stream, const juce::XmlElement& document)
{
    const auto oldSize = 9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (stream.getData()) + 4);

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (document, result);
    result.append (static_cast<const char*> (stream.getData()) + oldSize, stream.getSize() - oldSize);
    return result;
}

std::map<juce::String, juce::String> paramsOf (const juce::XmlElement& element)
{
    std::map<juce::String, juce::String> values;

    for (auto* child : element.getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = child->getStringAttribute ("value");

    return values;
}

void setStored (juce::XmlElement& element, const juce::String& id, const juce::String& value)
{
    for (auto* child : element.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            child->setAttribute ("value", value);
}

/** A choice or switch keeps only its steps; setting one of those makes the
    host's own copy of the value match what the plug-in keeps. */
float legalValue (const juce::AudioProcessorParameter& parameter, float normalised)
{
    if (! parameter.isDiscrete())
        return normalised;

    const auto last = (float) (parameter.getNumSteps() - 1);
    return std::round (normalised * last) / last;
}

bool isDerived (const juce::String& name)
{
    for (auto* family : { "Drive", "Punch", "Stereo", "Diffuse" })
        if (name.startsWith (family))
            return true;

    return false;
}

std::unique_ptr<juce::AudioPluginInstance> loadPrepared()
{
    juce::String error;
    auto plugin = loadPlugin (builtBundle(), 48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;

    if (plugin != nullptr)
        plugin->prepareToPlay (48000.0, 512);

    return plugin;
}

void settle (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 512);

    for (int i = 0; i < 3; ++i)
    {
        buffer.clear();
        processBlock (plugin, buffer);
        pumpMessages (50);
    }
}

TEST (HostState, RoundTripIntoANewInstance)
{
    auto original = loadPrepared();
    ASSERT_NE (original, nullptr);

    // Every parameter away from its default, the expert view and the host's
    // bypass on; the program parameter is left alone, it would load a program.
    auto* programParameter = findParameter (*original, "Program");
    auto& parameterList = original->getParameters();

    for (int i = 0; i < parameterList.size(); ++i)
        if (parameterList[i] != programParameter)
            parameterList[i]->setValue (legalValue (*parameterList[i], std::fmod (0.37f * (float) (i + 1), 1.0f)));

    findParameter (*original, "Mode")->setValue (1.0f);
    original->getBypassParameter()->setValue (1.0f);
    settle (*original);

    juce::MemoryBlock saved;
    original->getStateInformation (saved);
    const auto stream = lumaris::streams::componentStreamOf (saved);
    auto document = pluginDocument (stream);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("expertView"), "1");

    // The document as it would be after a compare session on program 7: B
    // active with the live sound, A holding a different drive.
    document->setAttribute ("presetIndex", 7);
    document->setAttribute ("usingB", 1);
    auto* compare = document->getChildByName ("COMPARE");
    ASSERT_EQ (compare->getNumChildElements(), 1);
    compare->addChildElement (new juce::XmlElement (*compare->getChildElement (0)));
    setStored (*compare->getChildElement (0), "drive1", "12.5");

    auto copy = loadPrepared();
    ASSERT_NE (copy, nullptr);
    const auto edited = withComponentStream (saved, withPluginDocument (stream, *document));
    copy->setStateInformation (edited.getData(), (int) edited.getSize());
    settle (*copy);

    // The host's own copy of a value it set matches the plug-in's; values the
    // macro machinery derived are not reported back while the host automates,
    // so those are compared in the documents below.
    for (int i = 0; i < parameterList.size(); ++i)
    {
        const auto name = parameterList[i]->getName (64);

        if (parameterList[i] != programParameter && ! isDerived (name))
        {
            EXPECT_NEAR (copy->getParameters()[i]->getValue(), parameterList[i]->getValue(), 1.0e-5f) << name;
        }
    }

    EXPECT_FLOAT_EQ (copy->getBypassParameter()->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (findParameter (*copy, "Mode")->getValue(), 1.0f);
    EXPECT_EQ (copy->getCurrentProgram(), 7);

    juce::MemoryBlock resaved;
    copy->getStateInformation (resaved);
    const auto restored = pluginDocument (lumaris::streams::componentStreamOf (resaved));
    ASSERT_NE (restored, nullptr);

    EXPECT_EQ (restored->getStringAttribute ("expertView"), "1");
    EXPECT_EQ (restored->getStringAttribute ("presetIndex"), "7");
    EXPECT_EQ (restored->getStringAttribute ("usingB"), "1");
    EXPECT_EQ (paramsOf (*restored), paramsOf (*document));

    const auto* restoredCompare = restored->getChildByName ("COMPARE");
    ASSERT_EQ (restoredCompare->getNumChildElements(), 2);
    EXPECT_EQ (paramsOf (*restoredCompare->getChildElement (0)), paramsOf (*compare->getChildElement (0)));
    EXPECT_EQ (paramsOf (*restoredCompare->getChildElement (1)), paramsOf (*document));
}
} // namespace
