/*
 * Turns the parsed options into one run and its exit code. The constructor settles which clock and
 * wait pace the game; Run then sets up the log, the engine and the window and takes one of two
 * routes: a single walked map, or the start-up services with the home scene, room and combat
 * services and perhaps a bot. Both routes end in loading scene 0 and handing over to the
 * FrameLoop. The locals of Run are destroyed in reverse order, so where each is declared decides
 * what outlives what.
 */
#include "app/application/Application.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "app/application/CombatServicesRun.h"
#include "app/application/FrameLoop.h"
#include "app/application/GameComponentTypes.h"
#include "app/application/GameScenes.h"
#include "app/application/LogFile.h"
#include "app/application/RoomServiceRun.h"
#include "match/MapScenes.h"
#include "home/SocialBot.h"
#include "match/bots/BotBrain.h"
#include "offline/MissionScene.h"
#include "offline/bots/MissionBot.h"
#include "platform/content/ObjectFileLoader.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/navigation/NavMeshCache.h"
#include "session/StartUpServices.h"

namespace sf {

// clock may point at a member and the fast wait captures this, so an Application must stay at its
// address until Run has returned.
Application::Application(AppOptions optionsIn, const Clock* clockIn, std::function<void(double)> waitIn,
                         FramePresenterFactory openPresenterIn)
    : options(std::move(optionsIn)),
      clock(clockIn ? clockIn : &steadyClock),
      wait(std::move(waitIn)),
      openPresenter(std::move(openPresenterIn)) {
    // A clock passed in wins over --fast. For a 16 ms wait the game clock moves 16 ms while the
    // thread sleeps 2 ms; work done between waits adds no game time.
    if (!clockIn && options.isFast) {
        clock = &fastClock;
        // Still a little real time each frame, so answers from the network arrive in a
        // few frames of game time as they would at the real pace.
        wait = [this](double seconds) {
            fastClock.Advance(seconds);
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds / kFastSpeedUp));
        };
    } else if (!clockIn && !wait) {
        // With a clock passed in but no wait, wait stays empty and the FrameLoop runs its frames
        // back to back.
        wait = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    }
}

int Application::Run(const std::atomic<bool>* stopRequested) {
    std::error_code error;
    // A folder that already exists is no error. This comes before LogFile because opening a stream
    // creates no directories, so a failure is reported on the terminal.
    std::filesystem::create_directories(options.dataDir, error);
    if (error) {
        std::cerr << "squadfall: cannot create the data folder " << options.dataDir << ": " << error.message()
                  << "\n";
        return 1;
    }
    // Declared ahead of the engine and the services, so it still takes the lines logged while they
    // are torn down.
    const LogFile logFile(options.dataDir / "squadfall.log");
    std::unique_ptr<LogSinkHandle> terminal;
    if (options.logToTerminal) {
        terminal = std::make_unique<LogSinkHandle>([](LogLevel level, std::string_view line) {
            std::cout << LogFile::FormatLine(level, line) << std::endl;
        });
    }

    Log("Squadfall starting; data folder " + options.dataDir.string());
    const bool hasWindow = !options.isHeadless && openPresenter;
    if (!options.isHeadless && !openPresenter) LogWarning("This build has no window; running headless");

    // Declared before the engine so the scene objects that use the services go first.
    std::unique_ptr<StartUpServices> services;
    // combatServices may hold a network built on the room service, so it is declared after it and
    // destroyed before it.
    std::unique_ptr<RoomServiceRun> roomService;
    std::unique_ptr<CombatServicesRun> combatServices;
    Engine engine(EngineSettings{.clock = clock});
    // Maps, templates and families come from the object files under the resource root.
    const ComponentRegistry componentTypes = GameComponentTypes();
    const ObjectFileLoader objectFiles(engine, componentTypes);
    // Declared after the engine: the window leaves before the engine does.
    std::unique_ptr<FramePresenter> presenter;
    if (hasWindow) {
        presenter = openPresenter(engine, {options.screenshotFile, options.isMouseTouch});
        if (!presenter) return 1;
    }
    // A walked map keeps its baked navigation where the game does, so walking it again loads it.
    std::unique_ptr<NavMeshCache> walkNavMeshCache;
    if (!options.mapId.empty() && !options.isBot) {
        Log("Walking map " + options.mapId);
        walkNavMeshCache = std::make_unique<NavMeshCache>(options.dataDir / "navmesh");
        Services::Set<NavMeshCache>(walkNavMeshCache.get());
        engine.SetBuildList({MapWalkScene(options.mapId)});
    } else {
        // A bot answers the start-up's panels as a run without a window does, also in a window.
        services = StartUpServices::Create(engine, {options.dataDir, !hasWindow || options.isBot});
        // Without start-up services the list is one empty scene, and the loop ends after its first
        // frame unless --seconds keeps it going.
        engine.SetBuildList(services ? WithHomeScene(services->BuildList()) : GameScenes());
        if (services) {
            roomService = std::make_unique<RoomServiceRun>(engine, services->deployment());
            combatServices = std::make_unique<CombatServicesRun>(roomService->service());
            RegisterMapScenes(engine, [](Engine& scene) { AddGameOfflineController(scene); });
            if (options.isBot) {
                Log("Playing as a bot");
                GameObject& bot = engine.CreateGameObject("Bot");
                // A script wins over a mission, and a mission over an online match.
                if (!options.socialScript.empty()) {
                    bot.AddComponent<SocialBot>(SocialBotSettings{.scriptFile = options.socialScript});
                } else if (options.missionId != 0) {
                    bot.AddComponent<MissionBot>(MissionBotSettings{
                        .missionId = options.missionId, .isStandingStill = options.isStandingStill});
                } else {
                    bot.AddComponent<BotBrain>(BotSettings{
                        .battleMode = options.botMode,
                        .mapId = options.mapId,
                        .friendRoom = {.roomKey = options.roomKey,
                                       .isCreator = options.isRoomCreator,
                                       .team = options.roomTeam,
                                       .startAtPlayers = options.roomStartAt,
                                       .leaveAfterSeconds = static_cast<float>(options.leaveAfterSeconds)}});
                }
                // The bot is created before scene 0 is loaded, so it has to be marked to survive
                // that load and the later ones.
                engine.DontDestroyOnLoad(bot);
            }
        }
    }
    engine.LoadScene(0);
    FrameLoop loop(engine, *clock, wait);
    const FrameLoopStop reason = loop.Run(options.seconds, stopRequested);
    Log(std::string("Squadfall stopped (") + FrameLoopStopName(reason) + ") after " +
        std::to_string(engine.time().frameCount) + " frames and " +
        std::to_string(engine.time().unscaledTime) + " s");
    // The cache is destroyed before the engine, so it is unregistered first; engine teardown must
    // not find a dangling pointer.
    if (walkNavMeshCache) Services::Set<NavMeshCache>(nullptr);
    // Finish runs while the engine is still alive; if it returns false, a run that otherwise ended
    // normally exits with 1.
    if (presenter && !presenter->Finish()) return 1;
    return 0;
}

}  // namespace sf
