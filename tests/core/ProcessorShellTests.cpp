#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorShell, FreshInstance)
{
    TKLumarisAudioProcessor p;
    EXPECT_EQ (p.getName(), "TKVale Lumaris");
    EXPECT_EQ (p.getParameters().size(), 61);
}
