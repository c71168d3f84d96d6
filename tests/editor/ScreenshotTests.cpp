#include "PaintTestSupport.h"

#include "editor/Palette.h"

using namespace lumaris::test;

namespace
{
/** Where things are at one editor size, worked out by hand from the layout
    rules rather than asked of the code that places or draws them. */
struct Layout
{
    int lensPanelX;                                // 10 px after the macro panel, which is (W - 44) / 2 wide from x 22
    juce::Point<int> lens;                         // the lens panel's centre
    int lensTop;                                   // the centre less 0.29 x the panel's shorter side, truncated
    juce::Rectangle<int> driveKnob, diffuseKnob;   // the macro grid: cells of (W / 2 - 92) / 2 by (H - 200) / 2
    int pitch;                                     // band columns of (W - 44) / 4 from x 22
    int bandKnobWidth;                             // (pitch - 20) / 4, at most 68; band b's first knob at 32 + b * pitch
    int frameRight;                                // the spectrum frame runs from x 36 to W - 36
};

const Layout smallest { 570, { 829, 378 }, 227, { 46, 138, 234, 212 }, { 280, 378, 234, 212 }, 269, 62, 1084 };
const Layout largest { 760, { 1114, 513 }, 307, { 46, 138, 329, 347 }, { 375, 513, 329, 347 }, 364, 68, 1464 };

struct ScreenshotCase
{
    const char* name;
    int width, height;
    bool expert;
    Layout layout;
};

void PrintTo (const ScreenshotCase& c, std::ostream* os) { *os << c.name; }

/** A pixel the picture must show, with how far its channels may stray. */
struct PixelCheck
{
    const char* what;
    int x, y;
    juce::Colour expected;
    int tolerance = 2;
    int reach = 0;
};

juce::Colour withAlpha (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

/** The centre of a knob's face: the middle of the knob's area above its text
    box, 3 px up to leave room for the drop shadow. */
juce::Point<int> faceCentre (juce::Rectangle<int> knob, int textBoxHeight)
{
    return { knob.getX() + knob.getWidth() / 2, knob.getY() + (knob.getHeight() - textBoxHeight) / 2 - 3 };
}

/** The knob face's gradient, 43 % of the way along it at the centre. */
const juce::Colour knobFaceAtCentre { 0xFF32363F };

/** The framework's own text-box outline, which no value box may show. */
const juce::Colour frameworkBoxOutline { 0xFF8E989B };

/** Checks every value box the editor shows (the text boxes of its visible
    sliders) in a picture of it: the text is drawn in pearl and no pixel of the
    box carries the framework's outline colour. */
void expectPearlValueBoxes (TKLumarisAudioProcessorEditor& editor, const juce::Image& image)
{
    auto boxes = 0;

    for (auto* child : editor.getChildren())
    {
        auto* slider = dynamic_cast<juce::Slider*> (child);

        if (slider == nullptr || ! slider->isVisible())
            continue;

        for (auto* part : slider->getChildren())
        {
            auto* box = dynamic_cast<juce::Label*> (part);

            if (box == nullptr)
                continue;

            const auto area = editor.getLocalArea (box, box->getLocalBounds());
            auto pearlPixels = 0;
            auto outlinePixels = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    pearlPixels += channelDistance (pixel, Palette::pearl) <= 2 ? 1 : 0;
                    outlinePixels += channelDistance (pixel, frameworkBoxOutline) <= 2 ? 1 : 0;
                }
            }

            ++boxes;
            EXPECT_GE (pearlPixels, 4) << slider->getName() << " value box at " << area.toString() << " has no pearl text";
            EXPECT_EQ (outlinePixels, 0) << slider->getName() << " value box at " << area.toString() << " has a frame";
        }
    }

    // Basic view: the four macros; expert view: 16 band knobs, 3 crossovers, 8 gain and mix sliders.
    EXPECT_EQ (boxes, editor.expert ? 27 : 4);
}

class Screenshot : public ::testing::TestWithParam<ScreenshotCase>
{
protected:
    void SetUp() override
    {
        const auto& c = GetParam();
        open.editor.setSize (c.width, c.height);
        open.processor.expertView = c.expert;

        // A second of programme: the meters and the spectrum settle on it.
        open.processor.inputPeak = 0.6f;
        open.processor.outputPeak = 0.45f;

        for (int tick = 0; tick < 30; ++tick)
        {
            open.pushAnalysis (noise (0.5f, 1600, tick));
            open.tick();
        }

        ASSERT_EQ (open.editor.expert, c.expert);
        image = open.editor.createComponentSnapshot (open.editor.getLocalBounds(), true, 1.0f);
        save();
    }

    void save() const
    {
        // Beside the test executable, in the build folder, for a person to look at.
        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                .getParentDirectory().getChildFile ("screenshots");
        folder.createDirectory();
        const auto file = folder.getChildFile (juce::String (GetParam().name) + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    void expectPixels (const std::vector<PixelCheck>& checks) const
    {
        for (const auto& check : checks)
            EXPECT_LE (nearestDistance (image, check.x, check.y, check.expected, check.reach), check.tolerance)
                << check.what << " at (" << check.x << ", " << check.y << "): found "
                << image.getPixelAt (check.x, check.y).toDisplayString (true) << ", expected "
                << check.expected.toDisplayString (true);
    }

    /** Checks that hold in both views. */
    std::vector<PixelCheck> headerChecks()
    {
        const auto w = open.editor.getWidth();
        const auto inputBar = over (Palette::voidBlack, withAlpha (Palette::ion, 0xCC));
        const auto outputBar = over (Palette::voidBlack, withAlpha (Palette::solar, 0xCC));
        const auto mixKnob = faceCentre ({ w - 274, 6, 62, 62 }, 0);

        return {
            { "background", 10, 97, Palette::voidBlack, 1 },
            { "background between scan lines", 10, 81, Palette::voidBlack, 1 },
            { "scan line", 10, 80, over (Palette::voidBlack, withAlpha (juce::Colours::white, 2)), 1 },
            { "accent strip", 3, 40, Palette::ultraviolet, 1 },
            { "header band", 612, 70, Palette::carbon, 1 },
            { "header rule", 612, 75, over (Palette::carbon, withAlpha (Palette::ultraviolet, 0x2E)) },
            { "lit input meter", w - 205 + 4, 68, inputBar },
            { "lit output meter", w - 143 + 4, 68, outputBar },
            { "unlit end of the input meter", w - 205 + 53, 68, Palette::voidBlack, 1 },
            { "mix knob face", mixKnob.x, mixKnob.y, knobFaceAtCentre, 4, 1 },
        };
    }

    OpenEditor open;
    juce::Image image;
};
} // namespace

TEST_P (Screenshot, ShowsTheViewAsDrawn)
{
    const auto& layout = GetParam().layout;
    auto checks = headerChecks();

    if (! GetParam().expert)
    {
        const auto outlineHalf = over (Palette::carbon, withAlpha (Palette::ultraviolet, 0x17));
        const auto drive = faceCentre (layout.driveKnob, 18);
        const auto diffuse = faceCentre (layout.diffuseKnob, 18);

        checks.insert (checks.end(), {
            { "macro panel", 300, 130, Palette::carbon, 1 },
            { "macro panel outline", 300, 98, outlineHalf, 4 },
            { "lens panel outline", layout.lensPanelX, layout.lens.y + 100, outlineHalf, 4 },
            { "lens disc centre", layout.lens.x, layout.lens.y, juce::Colour (0xFF1E1A23), 3 },
            { "lens rim", layout.lens.x, layout.lensTop, over (juce::Colour (0xFF2E2935), withAlpha (Palette::ultraviolet, 0xB8)), 14 },
            { "drive knob face", drive.x, drive.y, knobFaceAtCentre, 4, 1 },
            { "diffuse knob face", diffuse.x, diffuse.y, knobFaceAtCentre, 4, 1 },
        });
    }
    else
    {
        const auto tintY = 600;
        auto columnColour = [&] (int x)
        {
            const auto band = juce::jlimit (0, 3, (x - 22) / layout.pitch);
            return over (Palette::carbon, withAlpha (Palette::bands[(size_t) band], 0x0E));
        };

        for (int b = 0; b < 4; ++b)
        {
            const auto left = 22 + b * layout.pitch;
            const auto middle = left + layout.pitch / 2;
            checks.push_back ({ "band column tint", middle, tintY, columnColour (middle) });

            if (b > 0)
                checks.push_back ({ "column separator", left, tintY, over (columnColour (left), withAlpha (Palette::slate, 0x29)) });

            const auto knob = faceCentre ({ 32 + b * layout.pitch, 333, layout.bandKnobWidth, 82 }, 15);
            checks.push_back ({ "band drive knob face", knob.x, knob.y, knobFaceAtCentre, 4, 1 });
        }

        // The frame's x runs logarithmically from 20 Hz at x 36 to 20 kHz at its right end.
        const auto frameWidth = (double) (layout.frameRight - 36);
        const char* const crossoverIds[] { "xover1", "xover2", "xover3" };

        for (int n = 0; n < 3; ++n)
        {
            const auto hz = (double) open.processor.parameters.getRawParameterValue (crossoverIds[n])->load();
            const auto x = 36 + (int) (std::log (hz / 20.0) / std::log (1000.0) * frameWidth);
            checks.push_back ({ "crossover marker", x, 204, over (columnColour (x), withAlpha (Palette::bands[(size_t) n], 0x73)) });
            checks.push_back ({ "beside a crossover marker", x - 3, 204, columnColour (x - 3) });
        }

        checks.push_back ({ "spectrum grid at -12 dB", 41, 218, over (columnColour (41), withAlpha (Palette::slate, 0x17)) });

        // The curve passes where the analyser puts it: 256 points across the frame,
        // 0 dB (a value of 1) at its top, y 202, and -72 dB at its bottom, y 298.
        const auto curve = Palette::ultraviolet.brighter (0.2f);

        for (int point : { 40, 128, 200 })
        {
            const auto x = (int) std::lround (36.0 + point * frameWidth / 255.0);
            const auto y = (int) std::lround (298.0 - 96.0 * open.editor.spectrum[(size_t) point]);
            checks.push_back ({ "spectrum curve", x, y, over (columnColour (x), withAlpha (curve, 0xEB)), 40, 1 });
        }
    }

    expectPixels (checks);
}

TEST_P (Screenshot, ValueBoxesDrawInTheLooksColours)
{
    expectPearlValueBoxes (open.editor, image);
}

INSTANTIATE_TEST_SUITE_P (Editor, Screenshot,
                          ::testing::Values (ScreenshotCase { "basic_1120x680", 1120, 680, false, smallest },
                                             ScreenshotCase { "expert_1120x680", 1120, 680, true, smallest },
                                             ScreenshotCase { "basic_1500x950", 1500, 950, false, largest },
                                             ScreenshotCase { "expert_1500x950", 1500, 950, true, largest }),
                          [] (const ::testing::TestParamInfo<ScreenshotCase>& testCase) { return std::string (testCase.param.name); });

TEST (ValueBoxes, KeepTheLooksColoursWhenTheEditorIsReopened)
{
    TKLumarisAudioProcessor processor;

    // The host closes the editor in the expert view and opens it again later.
    TKLumarisAudioProcessorEditor { processor }.setExpert (true);
    TKLumarisAudioProcessorEditor reopened { processor };
    ASSERT_TRUE (reopened.expert);

    const auto image = reopened.createComponentSnapshot (reopened.getLocalBounds(), true, 1.0f);
    expectPearlValueBoxes (reopened, image);
}
