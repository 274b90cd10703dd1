#pragma once
// A small stage for rendering tests: a camera looking down at the origin, a light high above,
// and an off-screen renderer. Pictures are small so that every test stays quick.

#include "scene/OffscreenRenderer.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

struct TRgb {
    int R, G, B;
};

inline TRgb PixelAt(const TImage& image, int x, int y)
{
    const uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

inline int Brightness(const TRgb& c) { return c.R + c.G + c.B; }

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Renderer.Initialize(error)) << error;
        Camera.SetParent(&Scene.Root());
        Camera.Position = {0.0f, 10.0f, 10.0f};
        Camera.TargetObject.Set(&Scene.Root());
        Scene.SetCamera(&Camera);
        Light.SetParent(&Scene.Root());
        Light.Position = {0.0f, 1000.0f, 0.0f};
    }

    TImage Render(int w = 64, int h = 64)
    {
        TImage image;
        std::string error;
        EXPECT_TRUE(Renderer.RenderToImage(Scene, w, h, image, error)) << error;
        return image;
    }

    /// A material that shows exactly `colour`, whatever the light does.
    static TMaterial Flat(const glm::vec4& colour)
    {
        TMaterial m;
        m.Ambient = {0, 0, 0, 1};
        m.Diffuse = {0, 0, 0, colour.a};
        m.Emission = colour;
        return m;
    }

    TScene Scene;
    TOffscreenRenderer Renderer;
    TCamera Camera;
    TLightSource Light;
};
