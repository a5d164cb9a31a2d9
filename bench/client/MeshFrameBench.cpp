// The CPU cost of drawing one frame of a town of about 3,000 mesh renderers
// (collecting them, culling to the view and the sun's box, packing and uploading
// the instances, the draw calls) and of the game's largest map (the one with the
// most mesh renderers, seen from its camera's parking pose over the whole map)
// against an empty frame (sky only) in the same run, and the part of the town's
// frame spent without OpenGL. Time is the drawing thread's
// own CPU time; the GPU's work is finished outside the timing. Needs a display
// (xvfb-run -a with LIBGL_ALWAYS_SOFTWARE=1 where there is none); goal: under 4 ms.
#include <GL/glcorearb.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ClientBenchFigures.h"
#include "client/MeshInstances.h"
#include "client/OffscreenTarget.h"
#include "client/SceneRenderer.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/MeshRenderer.h"

namespace sf {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
const ShadowQuality kNormalShadows{true, 2048, 1, 50};

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A hidden window's OpenGL 3.3 context, made once for the whole run.
bool HasGlContext() {
    static const bool isMade = [] {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return window && SDL_GL_CreateContext(window);
    }();
    return isMade;
}

MeshRenderer& AddMesh(Engine& engine, Transform* parent, const char* tag, PrimitiveKind kind, Vector3 size,
                      Vector3 at, Color color, float turn = 0) {
    GameObject& object = engine.CreateGameObject("Piece");
    object.SetTag(tag);
    if (parent) object.transform().SetParent(parent, false);
    object.transform().SetLocalPosition(at);
    object.transform().SetLocalEulerAngles({0, turn, 0});
    MeshRenderer& mesh = *object.AddComponent<MeshRenderer>();
    mesh.mesh = kind;
    mesh.size = size;
    mesh.material.color = color;
    return mesh;
}

// A town of 15 x 15 lots, 20 m apart: a house of walls, gabled roof, door and
// windows under one parent object, crates, a barrel, a fence, and a street lamp
// on every third lot: 3,001 mesh renderers. The eye stands outside a corner at
// head height looking across it, as a player would.
void BuildTown(Engine& engine) {
    GameObject& eye = engine.CreateGameObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.transform().SetPosition({-152, 1.7f, -152});
    eye.transform().SetRotation(Quaternion::LookRotation(Vector3{1, -0.05f, 1}));
    eye.AddComponent<Camera>();
    AddMesh(engine, nullptr, "Ground", PrimitiveKind::Box, {320, 0.2f, 320}, {0, -0.1f, 0},
            {0.4f, 0.5f, 0.32f, 1});
    const Color brick{0.66f, 0.3f, 0.22f, 1}, roof{0.35f, 0.2f, 0.15f, 1}, wood{0.6f, 0.42f, 0.24f, 1},
        glass{0.6f, 0.8f, 0.9f, 0.5f}, metal{0.5f, 0.55f, 0.6f, 1};
    int lot = 0;
    for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 15; ++column, ++lot) {
            GameObject& house = engine.CreateGameObject("House");
            house.transform().SetPosition({-140.0f + column * 20, 0, -140.0f + row * 20});
            house.transform().SetEulerAngles({0, static_cast<float>((lot % 4) * 90), 0});
            Transform* at = &house.transform();
            AddMesh(engine, at, "Brick", PrimitiveKind::Box, {8, 3, 0.3f}, {0, 1.5f, 3}, brick);
            AddMesh(engine, at, "Brick", PrimitiveKind::Box, {8, 3, 0.3f}, {0, 1.5f, -3}, brick);
            AddMesh(engine, at, "Brick", PrimitiveKind::Box, {0.3f, 3, 6}, {4, 1.5f, 0}, brick);
            AddMesh(engine, at, "Brick", PrimitiveKind::Box, {0.3f, 3, 6}, {-4, 1.5f, 0}, brick);
            AddMesh(engine, at, "Wood", PrimitiveKind::Wedge, {8.4f, 1.5f, 3.2f}, {0, 3.75f, -1.6f}, roof);
            AddMesh(engine, at, "Wood", PrimitiveKind::Wedge, {8.4f, 1.5f, 3.2f}, {0, 3.75f, 1.6f}, roof,
                    180);
            AddMesh(engine, at, "Wood", PrimitiveKind::Box, {1, 2, 0.1f}, {0, 1, -3.2f}, wood);
            AddMesh(engine, at, "Glass", PrimitiveKind::Box, {1.2f, 1, 0.05f}, {-2.5f, 1.6f, -3.2f}, glass);
            AddMesh(engine, at, "Glass", PrimitiveKind::Box, {1.2f, 1, 0.05f}, {2.5f, 1.6f, -3.2f}, glass);
            AddMesh(engine, at, "Wood", PrimitiveKind::Box, {1, 1, 1}, {6, 0.5f, -5}, wood);
            AddMesh(engine, at, "Wood", PrimitiveKind::Box, {0.8f, 0.8f, 0.8f}, {6.2f, 1.4f, -5}, wood, 20);
            AddMesh(engine, at, "Metal", PrimitiveKind::Cylinder, {0.8f, 1.2f, 0.8f}, {-6, 0.6f, -5}, metal);
            AddMesh(engine, at, "Wood", PrimitiveKind::Box, {18, 1, 0.1f}, {0, 0.5f, 9}, wood);
            if (lot % 3 == 0) {
                AddMesh(engine, at, "Untagged", PrimitiveKind::Sphere, {0.5f, 0.5f, 0.5f}, {8, 4, -8},
                        {1, 0.9f, 0.6f, 1})
                    .material.isEmissive = true;
            }
        }
    }
    engine.StepFrame(0.02f);
}

// A map file loaded with the real loader, its camera moved to the parking pose.
struct LoadedMap {
    LoadedMap() { RegisterPlatformComponentTypes(registry); }

    void Load(const std::string& mapId) {
        id = mapId;
        loader = std::make_unique<ObjectFileLoader>(engine, registry);
        loader->LoadIntoScene("Maps/" + mapId);
        meshes = static_cast<int>(engine.FindObjectsOfType<MeshRenderer>().size());
    }

    void Start() {
        GameObject* camera = engine.Find("sceneCamera");
        const GameObject* parking = engine.Find("sceneCameraStartPos");
        if (camera && parking) {
            camera->transform().SetPositionAndRotation(parking->transform().position(),
                                                       parking->transform().rotation());
        }
        engine.StepFrame(0.02f);
    }

    Engine engine;
    ComponentRegistry registry;
    std::unique_ptr<ObjectFileLoader> loader;
    std::string id;
    int meshes = 0;
};

// The map with the most mesh renderers among the map files.
std::unique_ptr<LoadedMap> LoadLargestMap() {
    std::unique_ptr<LoadedMap> largest;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SQUADFALL_DATA_DIR) / "Maps", error)) {
        if (entry.path().extension() != ".json") continue;
        auto map = std::make_unique<LoadedMap>();
        map->Load(entry.path().stem().string());
        if (!largest || map->meshes > largest->meshes) largest = std::move(map);
    }
    if (largest) largest->Start();
    return largest;
}

struct Frame {
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SceneRenderer> renderer;
};

std::unique_ptr<Frame> MakeFrame(benchmark::State& state) {
    if (!HasGlContext()) {
        state.SkipWithError("needs a display: run under xvfb-run -a (LIBGL_ALWAYS_SOFTWARE=1 without a GPU)");
        return nullptr;
    }
    auto frame = std::make_unique<Frame>();
    frame->target = std::make_unique<OffscreenTarget>(kWidth, kHeight);
    frame->renderer = SceneRenderer::Create();
    if (!frame->target->isComplete() || !frame->renderer) {
        state.SkipWithError("the offscreen target or the scene shaders were refused");
        return nullptr;
    }
    return frame;
}

SceneDrawStats townStats;
SceneDrawStats mapStats;
std::string mapName;

void DrawFrames(benchmark::State& state, const Engine& engine, const ShadowQuality& shadows,
                SceneDrawStats* stats) {
    const std::unique_ptr<Frame> frame = MakeFrame(state);
    if (!frame) return;
    frame->target->Bind();
    const float aspect = static_cast<float>(kWidth) / kHeight;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        frame->renderer->Collect(engine);
        frame->renderer->Draw(frame->renderer->ViewOf(engine, aspect), shadows);
        glFlush();
        state.SetIterationTime(ThreadSeconds() - start);
        // The (software) GPU finishes outside the timing, so frames do not queue up.
        glFinish();
    }
    if (stats) *stats = frame->renderer->lastStats();
    OffscreenTarget::Unbind();
}

void EmptyFrame(benchmark::State& state) {
    Engine engine;
    GameObject& eye = engine.CreateGameObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    engine.StepFrame(0.02f);
    DrawFrames(state, engine, kNormalShadows, nullptr);
}

void TownFrame(benchmark::State& state) {
    Engine engine;
    BuildTown(engine);
    DrawFrames(state, engine, kNormalShadows, &townStats);
}

void LargestMapFrame(benchmark::State& state) {
    const std::unique_ptr<LoadedMap> map = LoadLargestMap();
    if (!map) {
        state.SkipWithError("no map files under " SQUADFALL_DATA_DIR "/Maps");
        return;
    }
    mapName = map->id;
    DrawFrames(state, map->engine, kNormalShadows, &mapStats);
}

// Collecting, culling and packing alone: the frame's CPU work that is ours, not the driver's.
void TownFrameWithoutGl(benchmark::State& state) {
    Engine engine;
    BuildTown(engine);
    const Transform& eye = engine.Find("Main Camera")->transform();
    const ViewFrustum frustum{
        eye.position(), eye.rotation(), 60, static_cast<float>(kWidth) / kHeight, 0.3f, 1000};
    const ViewPlanes view = ViewPlanes::Of(Matrix4::Perspective(60, frustum.aspect, 0.3f, 1000) *
                                           Matrix4::View(frustum.eye, frustum.rotation));
    const ViewPlanes lightBox = ViewPlanes::Of(ShadowMap::FitLight(
        frustum, SceneLook::Daylight().sunDirection, kNormalShadows.distance, kNormalShadows.mapSize));
    std::vector<MeshInstance> instances;
    DrawList list;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        CollectInstances(engine, instances);
        const SceneLook look = SceneLook::Of(engine);
        list.Clear();
        list.AddView(instances, view, frustum.eye, look.fogEnd);
        list.AddCasters(instances, lightBox);
        benchmark::DoNotOptimize(list.packed().data());
        state.SetIterationTime(ThreadSeconds() - start);
    }
}

BENCHMARK(EmptyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TownFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(LargestMapFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TownFrameWithoutGl)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

void PrintMeshFrameFigures(const BenchmarkTimes& times) {
    if (times.HasBoth("TownFrame/manual_time", "EmptyFrame/manual_time")) {
        const double empty = times.Of("EmptyFrame/manual_time"), town = times.Of("TownFrame/manual_time");
        std::printf(
            "town frame (%d mesh renderers, %d in view, %d shadow casters, %d draw calls): %.2f ms CPU, "
            "goal < 4 ms; %.1fx the empty frame (%.3f ms)\n",
            townStats.collected, townStats.drawn, townStats.casters, townStats.drawCalls, town / 1000,
            town / empty, empty / 1000);
    }
    if (times.HasBoth("TownFrameWithoutGl/manual_time", "EmptyFrame/manual_time")) {
        const double cpu = times.Of("TownFrameWithoutGl/manual_time");
        std::printf("  of which collecting, culling and packing: %.2f ms (%.1fx the empty frame)\n",
                    cpu / 1000, cpu / times.Of("EmptyFrame/manual_time"));
    }
    if (times.HasBoth("LargestMapFrame/manual_time", "EmptyFrame/manual_time")) {
        const double empty = times.Of("EmptyFrame/manual_time"),
                     map = times.Of("LargestMapFrame/manual_time");
        std::printf(
            "largest map %s from its parking pose (%d mesh renderers, %d in view, %d shadow casters, %d draw "
            "calls): %.2f ms CPU, goal < 4 ms; %.1fx the empty frame\n",
            mapName.c_str(), mapStats.collected, mapStats.drawn, mapStats.casters, mapStats.drawCalls,
            map / 1000, map / empty);
    }
}

}  // namespace sf
