#include "HostHarness.h"

#include <gtest/gtest.h>

#include <functional>

// The screen is read straight from the X server: the plug-in draws its editor
// in a window of its own, with its own copy of the framework, so the host can
// only see the result on screen.  Xlib is opened at run time, as the framework
// itself does, so the tests need no extra link dependency.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
/** Snapshots of an area of the X screen. */
class ScreenReader
{
public:
    ScreenReader()
    {
        if (! xlib.open ("libX11.so.6"))
            return;

        lumaris::host::installHostXErrorHandler();

        openDisplay = (OpenDisplay) xlib.getFunction ("XOpenDisplay");
        closeDisplay = (CloseDisplay) xlib.getFunction ("XCloseDisplay");
        getImage = (GetImage) xlib.getFunction ("XGetImage");

        if (openDisplay != nullptr && closeDisplay != nullptr && getImage != nullptr)
            display = openDisplay (nullptr);
    }

    ~ScreenReader()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    bool isOpen() const { return display != nullptr; }

    juce::Image capture (juce::Rectangle<int> area) const
    {
        auto* shot = getImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                               (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

        if (shot == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (shot, x, y);
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff),
                                                      (juce::uint8) ((pixel >> 8) & 0xff),
                                                      (juce::uint8) (pixel & 0xff)));
            }

        XDestroyImage (shot);
        return image;
    }

private:
    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using GetImage = XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);

    juce::DynamicLibrary xlib;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    GetImage getImage = nullptr;
    Display* display = nullptr;
};

/** The spectrum curve's colour stands out in the dark frame. */
bool isCurve (juce::Colour c)
{
    return c.getRed() > 150 && c.getRed() > c.getBlue() + 60;
}

/** How many of the frame's columns show the curve within rows top..bottom. */
int columnsWithCurve (const juce::Image& editor, int top, int bottom)
{
    int columns = 0;

    for (int x = 60; x < 1060; x += 10)
        for (int y = top; y <= bottom; ++y)
            if (isCurve (editor.getPixelAt (x, y)))
            {
                ++columns;
                break;
            }

    return columns;
}

// The frame spans rows 202 (0 dB) to 298 (-72 dB and below).
int columnsAboveFloor (const juce::Image& editor) { return columnsWithCurve (editor, 204, 292); }
int columnsOnFloor (const juce::Image& editor)    { return columnsWithCurve (editor, 296, 299); }

/** Brightness of a meter bar a few pixels in from its left end. */
int meterBrightness (const juce::Image& editor, int meterX)
{
    const auto c = editor.getPixelAt (editor.getWidth() - meterX + 4, 68);
    return c.getRed() + c.getGreen() + c.getBlue();
}

/** Runs the host, blocks of audio paced in real time with the message loop
    turning between them, until the editor on screen shows what `shows` looks
    for or the time runs out.  Returns the last picture. */
juce::Image runHostUntil (juce::AudioPluginInstance& plugin,
                          const ScreenReader& screen,
                          juce::Rectangle<int> area,
                          const std::function<float()>& nextSample,
                          const std::function<bool (const juce::Image&)>& shows)
{
    juce::AudioBuffer<float> buffer (2, 512);
    const auto deadline = juce::Time::getMillisecondCounter() + 15000u;
    juce::Image picture;

    do
    {
        for (int block = 0; block < 10; ++block)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto s = nextSample();
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }

            lumaris::host::processBlock (plugin, buffer);
            lumaris::host::pumpMessages (10);
        }

        picture = screen.capture (area);
    }
    while (! (picture.isValid() && shows (picture)) && juce::Time::getMillisecondCounter() < deadline);

    return picture;
}

void save (const juce::Image& image, const juce::String& name)
{
    // Beside the test executable, in the build folder, for a person to look at.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory().getChildFile ("screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

TEST (HostEditorRun, SpectrumAndMetersFollowNoiseOnScreen)
{
    ScreenReader screen;
    ASSERT_TRUE (screen.isOpen()) << "the X server cannot be read; run the tests under Xvfb";

    juce::String error;
    auto plugin = lumaris::host::loadPlugin (lumaris::host::builtBundle(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (48000.0, 512);

    // The expert view shows the spectrum; the host switches to it through "Mode".
    auto* mode = lumaris::host::findParameter (*plugin, "Mode");
    ASSERT_NE (mode, nullptr);
    mode->setValueNotifyingHost (1.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    juce::Component window;
    window.addAndMakeVisible (*editor);
    window.setBounds (editor->getBounds().withPosition (0, 0));
    window.addToDesktop (0);
    window.setVisible (true);

    const auto area = window.getScreenBounds();
    ASSERT_EQ (area.getWidth(), 1120);

    // In silence the curve lies on the floor and the meters are dark; under
    // noise the curve rises across the frame and both meters light up.
    const auto silent = runHostUntil (*plugin, screen, area, [] { return 0.0f; },
                                      [] (const juce::Image& shot) { return columnsOnFloor (shot) > 80 && columnsAboveFloor (shot) < 5; });
    save (silent, "host_silent");
    EXPECT_GT (columnsOnFloor (silent), 80) << "the expert view never showed its spectrum";
    EXPECT_LT (columnsAboveFloor (silent), 5);

    juce::Random random (3);
    const auto playing = runHostUntil (*plugin, screen, area, [&random] { return 0.5f * (2.0f * random.nextFloat() - 1.0f); },
                                       [] (const juce::Image& shot)
                                       { return columnsAboveFloor (shot) > 80 && meterBrightness (shot, 205) > 250 && meterBrightness (shot, 143) > 250; });
    save (playing, "host_noise");
    EXPECT_GT (columnsAboveFloor (playing), 80);

    for (const auto meterX : { 205, 143 })
    {
        EXPECT_LT (meterBrightness (silent, meterX), 60) << "meter at W - " << meterX;
        EXPECT_GT (meterBrightness (playing, meterX), 250) << "meter at W - " << meterX;
    }

    editor.reset();
    plugin->releaseResources();
}
