// How long one picture of a full world takes: every kind at its limit, mirrored onto the stage
// with the shipped models and textures, drawn off-screen at 1280 x 720 (or --size WxH).
//
// Run under a display (xvfb-run -a -s '-screen 0 1280x800x24' build/questrel_render_bench).
// The figure to read is the median of the repetitions. With --picture FILE it measures nothing
// and writes the frame it would draw as a 24-bit BMP file instead, to compare pictures by.
// Under scripts/instructions it counts the instructions of a picture instead of timing it: with
// software GL drawing in the one thread, that count does not depend on how busy the machine is.

#include "Instructions.h"
#include "frontend/fAssets.h"
#include "frontend/fMirror.h"
#include "scene/OffscreenRenderer.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/SceneViewer.h"
#include "world/cAIWorld.h"

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

/// A world with every kind at its limit, its mirrors, and a renderer, made once for all runs.
struct TFullWorld {
    std::unique_ptr<AIReality> Reality;
    std::unique_ptr<TScene> Scene;
    std::unique_ptr<TSceneMirror> Mirror;
    std::unique_ptr<TAssets> Assets;
    TOffscreenRenderer Renderer;
    std::string Error;
    bool Ready = false;

    TFullWorld()
    {
        Scene = std::make_unique<TScene>();
        Mirror = std::make_unique<TSceneMirror>(*Scene);
        Assets = std::make_unique<TAssets>(QUESTREL_ASSET_ROOT);
        Assets->LoadTextures(Scene->Materials());
        Assets->AttachTemplates(Mirror->ModelCube.get(), Mirror->BirdModels.get());
        Assets->LoadModels();
        Assets->BuildNumberTextures(Scene->Materials());
        PointModels();
        Mirror->SetLandMaterial("grass");
        Mirror->SetWallMaterial("pond");

        Reality = std::make_unique<AIReality>();
        SeedRandom(1);
        AIThingList& things = *Reality->Environment->ThingList;
        // Bots first: they make the squads and the nets. Bricks alternate textured and coloured.
        const ThingKind order[] = {tkQuestrelBot, tkBall, tkApple, tkBird,   tkAppleTree, tkBrick, tkExplosion,
                                   tkBomb,        tkCrab, tkHawk,  tkGrazer, tkTrex,      tkWeapon};
        for (ThingKind kind : order) {
            int made = 0;
            while (AIThing* t = things.CreateThing(kind)) {
                // Spread the things over the field so the picture is a fair one.
                t->Position->SetLocation(static_cast<float>(Random(200) - 100), static_cast<float>(Random(200) - 100),
                                         kind == tkBird || kind == tkHawk ? 8.0f : t->Position->H);
                if (kind == tkBrick) Mirror->Textured = (++made % 2) == 0;
            }
        }
        Mirror->MirrorNewThings(things);
        Mirror->UpdateMirrors();

        // From high over a corner, looking at the middle: the whole field in view.
        Mirror->GLCamera->Position = {-110, 70, -110};
        Mirror->FocusCube->Position = {0, 0, 0};
        Mirror->GLCamera->TargetObject.Set(Mirror->FocusCube.get());

        Ready = Renderer.Initialize(Error);
    }

    ~TFullWorld()
    {
        Mirror->ClearMirrors();
        Reality.reset();
    }

    /// Triangles of the template meshes that the proxies draw, once each (shadows draw them again).
    size_t MeshTriangles() const
    {
        size_t triangles = 0;
        for (int32_t i = 0; i < Mirror->Crossovers.Count(); ++i) {
            const auto* proxy = dynamic_cast<const TProxy*>(Mirror->Crossovers.Crossover(i)->Object());
            if (proxy && proxy->Master() && proxy->Master()->MeshData())
                triangles += proxy->Master()->MeshData()->Indices.size() / 3;
        }
        return triangles;
    }

    void PointModels() { Mirror->Models = &Assets->Templates; }
};

TFullWorld* World = nullptr;
int Width = 1280, Height = 720;

void BM_RenderFullWorld(benchmark::State& state)
{
    if (!World->Ready) {
        state.SkipWithError(World->Error.c_str());
        return;
    }
    std::string error;
    {
        TCountedScope count("RenderFullWorld/" + std::to_string(Width) + "x" + std::to_string(Height),
                            state.max_iterations);
        for (auto _ : state) {
            if (!World->Renderer.RenderFrame(*World->Scene, Width, Height, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            World->Renderer.Finish();
        }
    }
    const TRenderStats& stats = World->Renderer.LastStats();
    state.counters["things"] = static_cast<double>(World->Reality->Environment->ThingList->Count());
    state.counters["draws"] = stats.DrawCalls;
    state.counters["instances"] = stats.Instances;
    state.counters["particles"] = stats.Particles;
    state.counters["triangles"] = stats.Triangles;
    state.counters["shadow_triangles"] = stats.ShadowTriangles;
    state.counters["mesh_triangles"] = static_cast<double>(World->MeshTriangles());
}
BENCHMARK(BM_RenderFullWorld)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One whole frame step of a full world without the picture: the tick, the three mirror steps
// and the freeing of the departed.
void BM_TickAndMirrorFullWorld(benchmark::State& state)
{
    AIThingList& things = *World->Reality->Environment->ThingList;
    TCountedScope count("TickAndMirrorFullWorld", state.max_iterations);
    for (auto _ : state) {
        World->Reality->Tick();
        World->Mirror->RemoveDeadMirrors(things);
        things.PurgeDeparted();
        World->Mirror->MirrorNewThings(things);
        World->Mirror->UpdateMirrors();
    }
}
BENCHMARK(BM_TickAndMirrorFullWorld)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    SetDefaultSceneFormat();
    QGuiApplication application(argc, argv);
    // --size WxH: the picture's size, taken out before the benchmark library reads the rest.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--size") == 0) {
            if (std::sscanf(argv[i + 1], "%dx%d", &Width, &Height) != 2 || Width < 1 || Height < 1 || Width > 16384
                || Height > 16384) {
                std::fprintf(stderr, "questrel_render_bench: --size wants WxH, each 1 to 16384, not %s\n", argv[i + 1]);
                return 2;
            }
            for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    if (argc == 3 && std::string(argv[1]) == "--picture") {
        TFullWorld world;
        std::string error = world.Error;
        if (!world.Ready || !world.Renderer.RenderToBmpFile(*world.Scene, argv[2], Width, Height, error)) {
            std::fprintf(stderr, "questrel_render_bench: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    {
        TFullWorld world;
        World = &world;
        benchmark::RunSpecifiedBenchmarks();
        World = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
