#include "engine/runtime/Runtime.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/SceneFile.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/timeline/Director.h"

namespace engine {

namespace {

Runtime* gRuntime = nullptr;

// Clears every static entry point a runtime sets, so that nothing of a game outlives it.
void ClearCurrent() {
    Prefs::SetCurrent(nullptr);
    AssetDatabase::Clear();
    AssetDatabase::SetRoot("assets");
    BuildList::Clear();
    Input::Reset();
}

} // namespace

std::unique_ptr<Runtime> Runtime::StartEmpty(const RuntimeSettings& settings, std::string& error) {
    std::unique_ptr<Runtime> r(new Runtime());
    if (!r->Begin(settings, error)) return nullptr; // the destructor clears what was set
    return r;
}

std::unique_ptr<Runtime> Runtime::Start(const RuntimeSettings& settings, const FirstScene& first,
                                        std::string& error) {
    std::unique_ptr<Runtime> r(new Runtime());
    if (!r->Begin(settings, error) || !r->LoadFirst(first, error)) return nullptr;
    return r;
}

bool Runtime::Begin(const RuntimeSettings& settings, std::string& error) {
    if (gRuntime) {
        error = "a game is running already: stop it before starting another";
        return false;
    }
    settings_ = settings;
    current_ = true;
    gRuntime = this;

    if (settings.registerTypes)
        settings.registerTypes();
    else
        RegisterEngineTypes();
    Random::Seed(settings.seed);
    Input::Reset();
    AssetDatabase::Clear();
    AssetDatabase::SetRoot(settings.assets);

    std::unique_ptr<Prefs> store;
    if (settings.writesNothing) {
        store = std::make_unique<Prefs>();
    } else {
        std::filesystem::path prefsFile =
            settings.prefsFile.empty() ? Prefs::DefaultPath() : settings.prefsFile;
        dataFolder_ = settings.dataFolder.empty() ? prefsFile.parent_path() : settings.dataFolder;
        if (dataFolder_.empty()) dataFolder_ = ".";
        std::error_code ec;
        std::filesystem::create_directories(dataFolder_, ec);
        if (ec || !std::filesystem::is_directory(dataFolder_)) {
            error =
                "data folder " + dataFolder_.string() + ": cannot be made" + (ec ? ": " + ec.message() : "");
            return false;
        }
        store = std::make_unique<Prefs>(prefsFile);
    }
    prefs_ = store.get();
    Prefs::SetCurrent(std::move(store));

    world_ = std::make_unique<World>();
    world_->SetSceneLoader([this](World&, int index) {
        // A refused switch keeps the old scene; the reason goes to the log.
        SceneLoad load = LoadScene(index);
        if (!load.error.empty()) Log::Error(load.error);
    });
    Input::Install(*world_);
    Director::Install(*world_);
    Animator::Install(*world_);
    Physics::Install(*world_);
    return true;
}

bool Runtime::LoadFirst(const FirstScene& first, std::string& error) {
    if (!first.sceneFile.empty()) {
        LoadResult loaded = SceneFile::Load(*world_, first.sceneFile);
        if (!loaded) error = loaded.error;
        return static_cast<bool>(loaded);
    }
    std::filesystem::path list =
        settings_.buildList.empty() ? settings_.assets / "scenes" / "build.json" : settings_.buildList;
    if (!BuildList::Load(list, error)) {
        if (first.buildIndex < 0) error = "no --scene-file or --build-index given, and " + error;
        return false;
    }
    int index = first.buildIndex;
    if (index < 0) {
        for (int i = 0; i < BuildList::Count() && index < 0; ++i)
            if (std::filesystem::exists(BuildList::SceneFile(i))) index = i;
        if (index < 0) {
            error = list.string() + ": no scene of the build list exists";
            return false;
        }
    }
    SceneLoad load = LoadScene(index);
    error = load.error;
    return load.error.empty();
}

Runtime::~Runtime() {
    // The world goes first: its objects' destruction hooks may still write preferences.
    world_.reset();
    if (current_) {
        ClearCurrent();
        gRuntime = nullptr;
    }
}

Runtime* Runtime::Current() { return gRuntime; }

std::filesystem::path Runtime::DataFolder() {
    return gRuntime ? gRuntime->dataFolder_ : std::filesystem::path();
}

void Runtime::Step(double dt) { world_->Step(dt); }

SceneLoad Runtime::LoadScene(int buildIndex) {
    SceneLoad load;
    load.buildIndex = buildIndex;
    std::filesystem::path file = BuildList::SceneFile(buildIndex);
    if (file.empty()) {
        load.error = "build index " + std::to_string(buildIndex) + " has no scene";
    } else {
        LoadResult loaded = SceneFile::Replace(*world_, file);
        if (loaded) {
            world_->SetActiveBuildIndex(buildIndex);
            load.progress = 1;
        } else {
            load.error = loaded.error;
        }
    }
    load.done = true;
    lastLoad_ = load;
    return load;
}

} // namespace engine
