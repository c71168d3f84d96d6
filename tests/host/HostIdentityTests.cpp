#include "HostHarness.h"

#include <gtest/gtest.h>

TEST (HostIdentity, Loads)
{
    juce::String error;
    auto plugin = lumaris::host::loadPlugin (lumaris::host::builtBundle(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    std::cout << lumaris::host::describe (*plugin) << std::endl;
}
