#pragma once
// The one owner of a running game: its world with the installed subsystems (input, timelines,
// animation, physics), the preference store, the assets folder and build list, the random seed, the data
// folder, and the switch between scenes by build index.
//
// Start-up is all or nothing: a runtime that fails to start leaves nothing current (no store,
// no assets folder, no build list, no world). While a runtime lives, the static entry points
// game code calls (`Prefs::Current()`, `AssetDatabase`, `BuildList`, `World::Current()`) answer
// for it; they are set in Start and cleared in the destructor, nowhere else.
//
// Scene switching: `World::RequestSceneLoad(buildIndex)` during a frame is honoured at its end
// (after deferred destruction, before the frame-end systems), synchronously. `LoadSceneAsync`
// reads and parses on a worker thread instead; the objects are made on the main thread at the
// end of a frame once the read is done and activation is allowed.
//
// Thread rule: a runtime is made, stepped and destroyed on the main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Prefs;
class World;

/// What a runtime starts from; the executables fill it from their flags.
struct RuntimeSettings {
    /// The assets folder (scenes, data assets, sounds).
    std::filesystem::path assets = "assets";
    /// The build list; empty: <assets>/scenes/build.json.
    std::filesystem::path buildList;
    /// The preference file; empty: the user's (`Prefs::DefaultPath()`).
    std::filesystem::path prefsFile;
    /// Where everything the game writes goes; empty: the preference file's folder.
    std::filesystem::path dataFolder;
    /// Writes nothing at all: an in-memory store and no data folder (authoring tools).
    bool writesNothing = false;
    /// Seed of the game's random numbers.
    std::uint32_t seed = 0;
    /// Registers every type scene files may name (the game's register function, which gathers
    /// the engine's and the packages'); empty: the engine's types only.
    std::function<void()> registerTypes;
};

/// The first scene: a file, or a build index; neither: the first build index whose scene file
/// exists. The same rule for every executable.
struct FirstScene {
    std::filesystem::path sceneFile;
    int buildIndex = -1;
};

/// A scene switch in progress (or done). Synchronous today: Begin returns it finished.
struct SceneLoad {
    int buildIndex = -1;
    /// 0..1; a background load holds at 0.9 until activation is allowed.
    float progress = 0;
    /// When false, a finished read waits before its objects replace the scene.
    bool allowActivation = true;
    bool done = false;
    /// Set when the switch was refused; the old scene stays.
    std::string error;
};

class Runtime {
public:
    /// Starts a game and loads its first scene; null with the reason when any step fails, and
    /// then nothing of it is left current.
    static std::unique_ptr<Runtime> Start(const RuntimeSettings& settings, const FirstScene& first,
                                          std::string& error);
    /// Starts a game with an empty world (tests and tools that build scenes in code).
    static std::unique_ptr<Runtime> StartEmpty(const RuntimeSettings& settings, std::string& error);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The running game, or null.
    static Runtime* Current();
    /// The running game's data folder; empty when no game runs (then nothing may be written).
    static std::filesystem::path DataFolder();

    World& GetWorld() { return *world_; }
    /// The game's store (`Prefs::Current()`: a test may swap it for a fresh one).
    Prefs& GetPrefs();
    const RuntimeSettings& Settings() const { return settings_; }
    /// The folder the game writes to (exists once started; empty when it writes nothing).
    const std::filesystem::path& DataPath() const { return dataFolder_; }

    /// One frame of `dt` seconds of real time (the caller decides the clock).
    void Step(double dt);

    /// Replaces the active scene with the scene of a build index, now (between frames). The
    /// old scene stays when the new one cannot be loaded; the result says why.
    SceneLoad LoadScene(int buildIndex);
    /// Starts loading the scene of a build index in the background and returns its handle (shared
    /// with the runtime, which keeps it current at each frame end). Progress is 0 while the file
    /// is read, 0.9 once it is parsed; the scene replaces the active one at the end of the first
    /// frame where the read is done and `allowActivation` is true. A build index without a scene
    /// is refused at once (error set, done, nothing started); a bad file ends with its error.
    /// A held load stays while anyone keeps its handle (until the runtime ends); once the handle
    /// is let go with activation still held, it is dropped at a frame end and the scene stays.
    std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
    /// Waits until every background read has finished (tests, so that frames need no wall clock).
    void WaitForReads();
    /// The last scene switch (requested or direct).
    const SceneLoad& LastLoad() const { return lastLoad_; }

private:
    Runtime() = default;
    bool Begin(const RuntimeSettings& settings, std::string& error);
    bool FindFirst(const FirstScene& first, std::filesystem::path& file, int& index, std::string& error);
    bool OpenGame(std::string& error);
    void PollLoads();
    struct PendingLoad;

    RuntimeSettings settings_;
    std::filesystem::path dataFolder_;
    std::unique_ptr<World> world_;
    SceneLoad lastLoad_;
    std::vector<std::unique_ptr<PendingLoad>> pending_;
    bool current_ = false;
};

} // namespace engine
