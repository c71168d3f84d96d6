#pragma once

#include "core/ParameterWrite.h"
#include "core/PluginProcessor.h"

#include <atomic>
#include <thread>

namespace lumaris::test
{
/** Sets a parameter to a plain value (in its own unit) as the editor would:
    through the host notification, so the macro machinery and the view follow. */
inline void setPlain (TKLumarisAudioProcessor& p, const juce::String& id, float value)
{
    tklumaris::clampAndWrite (p.parameters.getParameter (id), value);
}

/** The live value the engine reads, in the parameter's own unit. */
inline float plain (TKLumarisAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

/** Band copies of a macro, band 1 first ("drive1" .. "drive4"). */
inline std::array<float, 4> bandValues (TKLumarisAudioProcessor& p, const juce::String& macroId)
{
    std::array<float, 4> values {};
    for (int band = 0; band < 4; ++band)
        values[(size_t) band] = plain (p, macroId + juce::String (band + 1));
    return values;
}
/** Another thread that keeps moving a macro, a band copy and a global type and
    drains parked changes, as host automation with the editor's timer would,
    until it goes out of scope. */
class BackgroundAutomation
{
public:
    explicit BackgroundAutomation (TKLumarisAudioProcessor& p)
        : thread ([this, &p]
                  {
                      for (int i = 0; running.load(); ++i)
                      {
                          setPlain (p, "drive", (float) (i % 100));
                          setPlain (p, "stereo2", (float) (i % 200));
                          setPlain (p, "driveType", (float) (i % 3));
                          p.synchroniseControls();
                      }
                  })
    {
    }

    ~BackgroundAutomation() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};
} // namespace lumaris::test
