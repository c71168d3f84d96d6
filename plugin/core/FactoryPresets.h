#pragma once

#include <array>

/** The stored values of one factory preset.  Per-band arrays run from band 1
    (SUB, lowest) to band 4 (AIR); crossover arrays from the lowest crossover up.
    Float fields are in the units of the parameters they feed; int fields are
    choice indices.  Nothing is stored for "mode", "bypass", "autoGain" or the
    four macro controls: a load takes the view from the editor, leaves the
    other two off and lets the macros follow the bands. */
struct PresetValues
{
    std::array<float, 4> drive;          // "drive1".."drive4", 0..100
    std::array<float, 4> punch;          // "punch1".."punch4", -100..100
    std::array<float, 4> stereo;         // "stereo1".."stereo4", 0..200
    std::array<float, 4> diffuse;        // "diffuse1".."diffuse4", 0..100
    std::array<float, 4> bandOutput;     // "bandOutput1".."bandOutput4", dB
    std::array<float, 4> bandMix;        // "bandMix1".."bandMix4", percent
    std::array<int, 4> bandDriveType;    // "driveType1".."driveType4": 0 Soft, 1 Warm, 2 Hard
    std::array<int, 4> bandStereoType;   // "stereoType1".."stereoType4": 0 Width, 1 Haas, 2 Spread
    std::array<int, 4> bandBypass;       // "bandBypass1".."bandBypass4", 0 or 1
    std::array<int, 4> muteSolo;         // "muteSolo1".."muteSolo4": 0 Normal .. 4 Listen
    std::array<float, 3> xover;          // "xover1".."xover3", Hz
    std::array<int, 3> slope;            // "slope1".."slope3": index 0 = 6 dB/oct .. 11 = 72 dB/oct
    std::array<float, 4> macroValues;    // drive, punch, stereo, diffuse as first saved; never loaded
    int driveType;                       // "driveType"
    int stereoType;                      // "stereoType"
    float mix;                           // "mix", percent
    float input;                         // "input", dB
    float output;                        // "output", dB
    int splitStyle;                      // "splitStyle"
    int rowFlag;                         // 0 or 1; kept with the row, never loaded
    bool hq;                             // "hq"
    bool limiter;                        // "limiter"
};

/** One row of the factory table: the editor groups its preset menu by category
    and shows the name; the loader voices the values by category. */
struct FactoryPreset
{
    const char* category;
    const char* name;
    PresetValues values;
    PresetValues valuesCopy;             // always equal to values; nothing reads it
};

namespace tklumaris
{
inline constexpr int numFactoryPresets = 110;

/** The factory presets in program order: program n (1..110) is row n - 1.
    Rows of one category stand together, categories in menu order, names in
    byte order within a category. */
extern const std::array<FactoryPreset, numFactoryPresets> factoryPresets;
} // namespace tklumaris
