#include "engine/runtime/Runtime.h"

#include <atomic>
#include <optional>
#include <thread>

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

struct Runtime::PendingLoad {
    std::shared_ptr<SceneLoad> handle;
    std::filesystem::path file;
    // Written by the worker before `read` is set, read by the main thread after it.
    std::optional<Value> root;
    std::string error;
    std::atomic<bool> read{false};
    // Progress is reported from the frame after the start, so that what a frame sees does not
    // depend on how fast the worker was.
    std::uint64_t startFrame = 0;
    std::thread worker;
    ~PendingLoad() {
        if (worker.joinable()) worker.join();
    }
};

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
    if (!r->Begin(settings, error) || !r->OpenGame(error)) return nullptr; // the destructor clears
    return r;
}

std::unique_ptr<Runtime> Runtime::Start(const RuntimeSettings& settings, const FirstScene& first,
                                        std::string& error) {
    std::unique_ptr<Runtime> r(new Runtime());
    // The scene is found before the store opens, so that a run refused for its scene writes nothing.
    std::filesystem::path file;
    int index = -1;
    if (!r->Begin(settings, error) || !r->FindFirst(first, file, index, error) || !r->OpenGame(error))
        return nullptr;
    if (index < 0) {
        LoadResult loaded = SceneFile::Load(*r->world_, file);
        if (!loaded) {
            error = loaded.error;
            return nullptr;
        }
    } else if (SceneLoad load = r->LoadScene(index); !load.error.empty()) {
        error = load.error;
        return nullptr;
    }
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
    return true;
}

bool Runtime::FindFirst(const FirstScene& first, std::filesystem::path& file, int& index,
                        std::string& error) {
    if (!first.sceneFile.empty()) {
        file = first.sceneFile;
        return true;
    }
    std::filesystem::path list =
        settings_.buildList.empty() ? settings_.assets / "scenes" / "build.json" : settings_.buildList;
    if (!BuildList::Load(list, error)) {
        if (first.buildIndex < 0) error = "no --scene-file or --build-index given, and " + error;
        return false;
    }
    index = first.buildIndex;
    if (index < 0) {
        for (int i = 0; i < BuildList::Count() && index < 0; ++i)
            if (std::filesystem::exists(BuildList::SceneFile(i))) index = i;
        if (index < 0) {
            error = list.string() + ": no scene of the build list exists";
            return false;
        }
    }
    if (BuildList::SceneFile(index).empty()) {
        error = "build index " + std::to_string(index) + " has no scene";
        return false;
    }
    return true;
}

bool Runtime::OpenGame(std::string& error) {
    std::unique_ptr<Prefs> store;
    if (settings_.writesNothing) {
        store = std::make_unique<Prefs>();
    } else {
        std::filesystem::path prefsFile =
            settings_.prefsFile.empty() ? Prefs::DefaultPath() : settings_.prefsFile;
        dataFolder_ = settings_.dataFolder.empty() ? prefsFile.parent_path() : settings_.dataFolder;
        if (dataFolder_.empty()) dataFolder_ = ".";
        std::error_code ec;
        std::filesystem::create_directories(dataFolder_, ec);
        if (ec || !std::filesystem::is_directory(dataFolder_)) {
            error =
                "data folder " + dataFolder_.string() + ": cannot be made" + (ec ? ": " + ec.message() : "");
            dataFolder_.clear();
            return false;
        }
        store = std::make_unique<Prefs>(prefsFile);
    }
    Prefs::SetCurrent(std::move(store));

    world_ = std::make_unique<World>();
    world_->SetSceneLoader([this](World&, int index) {
        // A refused switch keeps the old scene; the reason goes to the log.
        SceneLoad load = LoadScene(index);
        if (!load.error.empty()) Log::Error(load.error);
    });
    world_->AddFrameEndCallback([this] { PollLoads(); });
    Input::Install(*world_);
    Director::Install(*world_);
    Animator::Install(*world_);
    Physics::Install(*world_);
    // A frame's writes commit together when the frame ends.
    Prefs::Current().CommitWithFrames(*world_);
    return true;
}

Runtime::~Runtime() {
    pending_.clear(); // joins the workers
    // The world goes first: its objects' destruction hooks may still write preferences.
    world_.reset();
    if (current_) {
        ClearCurrent();
        gRuntime = nullptr;
    }
}

Runtime* Runtime::Current() { return gRuntime; }

Prefs& Runtime::GetPrefs() { return Prefs::Current(); }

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

std::shared_ptr<SceneLoad> Runtime::LoadSceneAsync(int buildIndex) {
    auto handle = std::make_shared<SceneLoad>();
    handle->buildIndex = buildIndex;
    std::filesystem::path file = BuildList::SceneFile(buildIndex);
    if (file.empty()) {
        handle->error = "build index " + std::to_string(buildIndex) + " has no scene";
        handle->done = true;
        return handle;
    }
    auto pending = std::make_unique<PendingLoad>();
    pending->handle = handle;
    pending->file = file;
    pending->startFrame = world_->GetTime().frameCount;
    PendingLoad* p = pending.get();
    p->worker = std::thread([p] {
        p->root = SceneFile::Read(p->file, p->error);
        p->read.store(true, std::memory_order_release);
    });
    pending_.push_back(std::move(pending));
    return handle;
}

void Runtime::WaitForReads() {
    for (auto& p : pending_)
        if (p->worker.joinable()) p->worker.join();
}

void Runtime::PollLoads() {
    // A read scene waiting for an activation that nobody can allow any more (its handle let go,
    // e.g. with the loading screen that held it) is dropped: the scene stays, the parse is freed.
    std::erase_if(pending_, [](const std::unique_ptr<PendingLoad>& p) {
        return p->read.load(std::memory_order_acquire) && !p->handle->allowActivation &&
               p->handle.use_count() == 1;
    });
    // In start order; an activation replaces the scene, so one per frame end is enough.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        PendingLoad& p = *pending_[i];
        if (p.startFrame >= world_->GetTime().frameCount || !p.read.load(std::memory_order_acquire)) continue;
        SceneLoad& load = *p.handle;
        if (p.root) {
            load.progress = 0.9f;
            if (!load.allowActivation) continue;
            LoadResult loaded = SceneFile::ReplaceWith(*world_, *p.root, p.file.string());
            if (loaded) {
                world_->SetActiveBuildIndex(load.buildIndex);
                load.progress = 1;
            } else {
                load.error = loaded.error;
            }
        } else {
            load.error = p.error;
        }
        if (!load.error.empty()) Log::Error(load.error);
        load.done = true;
        lastLoad_ = load;
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

} // namespace engine
