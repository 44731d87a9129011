#pragma once
// The World owns every scene object and runs the frame loop. One world is current at a time
// (the game's, or a test's); handles and the Time facade resolve through it.
//
// Frame order (Step):
//   1. time; posted main-thread work; FrameBegin systems (input, clicks)
//   2. physics steps while the accumulated scaled time allows (none at time scale 0), each:
//      pending first activations, OnPhysicsStep, PhysicsSimulate and PhysicsReports systems,
//      tasks waiting for a physics step
//   3. pending first activations, OnFrame
//   4. tasks resumed (next frame, seconds, conditions), in start order
//   5. AfterTasks systems (animation), pending first activations, OnLateFrame
//   6. deferred destruction, then a requested scene change (RequestSceneChange, then
//      RequestSceneLoad), then FrameEnd systems, then the frame-end callbacks

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

enum class SystemPhase { FrameBegin, PhysicsSimulate, PhysicsReports, AfterTasks, FrameEnd };
enum class TriggerReport { Enter, Stay, Exit };

class TaskScheduler;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world; there must be one.
    static World& Current();
    static World* CurrentOrNull();

    // ---- objects ----

    /// A new active root object (or child of `parent`).
    GameObject& CreateObject(std::string name = "Object", Transform* parent = nullptr);
    /// Marks the object and its subtree for destruction at the end of the frame. Until then it
    /// still answers, but gets no further hooks except OnDisable and OnDestroy.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    /// Destroys at once (authoring tools only, never during a frame step).
    void DestroyImmediate(GameObject& object);

    /// Copies an object subtree with its components' serialized fields and scene listeners;
    /// references into the subtree point into the copy. Local placement is kept under `parent`.
    GameObject& Clone(const GameObject& original, Transform* parent = nullptr);
    /// As Clone, placed at a world position and rotation.
    GameObject& Clone(const GameObject& original, const Vec3& position, const Quat& rotation,
                      Transform* parent = nullptr);

    /// Keeps the object's root, its children and their tasks across scene loads.
    void KeepAcrossLoads(GameObject& object);

    /// First component of type T in creation order, on active objects unless asked.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    /// The enabled behaviours of type T (subclasses included) on active objects, for engine
    /// systems that visit them every frame instead of scanning the world. The world keeps the
    /// list from the first call on: a behaviour joins when it is enabled (just before its
    /// OnEnable) and leaves when it is disabled or destroyed (just before its OnDisable). The
    /// order is the order of enabling. A behaviour that leaves while a caller walks the list
    /// leaves a null in its place until the next call.
    template <class T>
    const std::vector<T*>& EnabledBehaviours() const;
    /// The first of EnabledBehaviours<T>() in creation order, or nullptr.
    template <class T>
    T* FirstEnabled() const;
    /// Creation order of two components: their objects', then their places on one object.
    static bool CreatedBefore(const Component& a, const Component& b);
    /// Object by "Root/Child/Name" path, or nullptr.
    GameObject* FindObject(std::string_view path) const;
    /// Live objects in creation order.
    std::vector<GameObject*> Objects() const;
    std::vector<GameObject*> RootObjects() const;

    /// While a LoadScope lives, new objects and components get no hooks; when it ends, every
    /// object made in it that is active in hierarchy is created and enabled, object by object.
    class LoadScope {
    public:
        explicit LoadScope(World& world);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;
        /// Throws the objects made in this scope away without any hook (a refused load).
        void Abandon();

    private:
        World& world_;
        bool abandoned_ = false;
    };

    // ---- scenes ----

    /// Destroys every object not kept across loads, at once, with their hooks (objects of a
    /// load in progress stay).
    void UnloadScene();
    /// Runs `load` at the end of the current frame, after deferred destruction (the loader
    /// decides when the old scene goes).
    void RequestSceneChange(std::function<void(World&)> load);
    bool SceneChangePending() const { return static_cast<bool>(pendingSceneChange_); }
    /// Asks for the scene of a build index to replace the active one at the end of this frame,
    /// after deferred destruction (the last request of a frame wins). The runtime running the
    /// world honours it through its scene loader; without one it waits for TakeSceneLoadRequest.
    void RequestSceneLoad(int buildIndex) { requestedBuildIndex_ = buildIndex; }
    /// The build index requested and not yet honoured, or -1.
    int RequestedBuildIndex() const { return requestedBuildIndex_.value_or(-1); }
    /// Build index of the active scene (-1 when none was loaded by index).
    int ActiveBuildIndex() const { return activeBuildIndex_; }
    void SetActiveBuildIndex(int index) { activeBuildIndex_ = index; }
    /// The same, under the names scene files and tests used first.
    int ActiveSceneIndex() const { return activeBuildIndex_; }
    void SetActiveSceneIndex(int index) { activeBuildIndex_ = index; }
    /// The request not honoured yet, if any; taking it clears it (a loop without a runtime).
    std::optional<int> TakeSceneLoadRequest() { return std::exchange(requestedBuildIndex_, std::nullopt); }
    /// What honours RequestSceneLoad at the end of the frame (set by the runtime); without one
    /// the request stays for the program's loop to take.
    void SetSceneLoader(std::function<void(World&, int)> loader) { sceneLoader_ = std::move(loader); }

    // ---- frame loop ----

    /// Runs one frame of `realDeltaTime` seconds (the test or the window decides the time).
    void Step(double realDeltaTime);
    TimeState& GetTime() { return time_; }
    const TimeState& GetTime() const { return time_; }

    using SystemId = std::uint32_t;
    /// Engine modules (physics, input, animation) hook into the frame here.
    SystemId AddSystem(SystemPhase phase, std::function<void()> run);
    void RemoveSystem(SystemId id);

    /// True from the start of Step to its end (after the frame-end callbacks).
    bool InFrame() const { return inFrame_; }
    /// A number no other world of this process has had: tells worlds apart after one is gone.
    std::uint64_t Serial() const { return serial_; }

    using FrameEndId = std::uint32_t;
    /// Runs `run` at the very end of every frame, after everything else the frame does (while
    /// InFrame() is still true), in the order added. For services that gather a frame's work, such
    /// as the preference store committing the frame's writes together.
    FrameEndId AddFrameEndCallback(std::function<void()> run);
    void RemoveFrameEndCallback(FrameEndId id);

    /// The watched transforms (Transform::Watch) changed since the last call, each once, with
    /// their world placement brought up to date.
    std::vector<Transform*> TakeChangedTransforms();

    /// Queues work for the main thread (any thread); it runs at the start of the next frame.
    void Post(std::function<void()> work);

    /// Delivers a trigger report to a behaviour (physics layer), only while it is active and
    /// enabled and its object is not being destroyed.
    void DispatchTrigger(Behaviour& receiver, TriggerReport report, Collider& other);

    /// Runs `f`, logging instead of propagating an exception (what = hook name for the log).
    template <class F>
    static void Guarded(const Component* where, const char* what, F&& f);

    TaskScheduler& Tasks() { return *tasks_; }

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    friend class TaskScheduler;

    enum Phase { kFrame = 0, kPhysics = 1, kLate = 2 };

    void OnComponentAttached(GameObject& object, Component& component);
    void ActivateTree(GameObject& root);
    void DeactivateTree(GameObject& root);
    void ActiveStateChanged(GameObject& object);
    void CreateAndEnable(GameObject& object);
    void BehaviourEnabledChanged(Behaviour& b);
    void QueueStart(Behaviour& b);
    void FlushStarts();
    template <int P>
    void RunPhase();
    void DropPhaseSlot(Behaviour& b, Phase phase);
    void CompactPhases();
    void RunSystems(SystemPhase phase);
    void MarkDestroy(GameObject& object);
    void DestroyNow(GameObject& root);
    void DestroyComponentNow(Component& component);
    void FlushDestroys();
    void FreeObject(GameObject& object);
    void EndLoad(bool abandon);
    void DrainPosted();
    // Caches "started, enabled, active and not being destroyed" in the behaviour, so that the
    // step loops read one flag; called wherever one of those changes.
    void RefreshStepReady(Behaviour& b);
    void RefreshStepReady(GameObject& object);
    void Unregister(Component& component);
    // Every change of a behaviour's "OnEnable ran without OnDisable" goes through here, so that
    // the enabled-behaviour lists follow it.
    void SetEnableNotified(Behaviour& b, bool on);

    // One list per type that a system asked for; slots are numbered per process.
    struct TrackedListBase {
        virtual ~TrackedListBase() = default;
        virtual bool Offer(Behaviour& b) = 0; // joins when it is of the type
        virtual void Withdraw(Behaviour& b) = 0;
    };
    // Leaving is O(1): the place is nulled and the gaps are closed at the next read, so that a
    // scene unload does not search the list once per behaviour.
    template <class T>
    struct TrackedList final : TrackedListBase {
        std::vector<T*> items;
        std::unordered_map<const Behaviour*, std::size_t> at; // index in items
        bool gaps = false;
        bool Offer(Behaviour& b) override {
            T* t = dynamic_cast<T*>(&b);
            if (!t) return false;
            at[&b] = items.size();
            items.push_back(t);
            return true;
        }
        void Withdraw(Behaviour& b) override {
            auto it = at.find(&b);
            if (it == at.end()) return;
            items[it->second] = nullptr;
            at.erase(it);
            gaps = true;
        }
        const std::vector<T*>& Read() {
            if (gaps) {
                std::erase(items, nullptr);
                for (std::size_t i = 0; i < items.size(); ++i)
                    at[items[i]] = i;
                gaps = false;
            }
            return items;
        }
    };
    static int NewTrackedSlot();
    template <class T>
    static int TrackedSlot() {
        static const int slot = NewTrackedSlot();
        return slot;
    }
    TrackedListBase& StartTracking(int slot, std::unique_ptr<TrackedListBase> list) const;

    // By slot; null = nobody asked. Mutable: asking for a list from a const world starts it.
    mutable std::vector<std::unique_ptr<TrackedListBase>> tracked_;
    std::vector<std::unique_ptr<GameObject>> objects_; // creation order; null = freed
    std::vector<Transform*> changedTransforms_;        // see Transform::Watch
    std::size_t liveObjects_ = 0;
    std::vector<Behaviour*> phaseLists_[3];
    std::vector<std::array<int, 3>> phaseRecords_; // per behaviour: its index in each list, or -1
    std::vector<int> freePhaseRecords_;
    int iterating_ = 0;
    bool phasesNeedCompaction_ = false;
    std::vector<Handle<Behaviour>> startQueue_;
    std::vector<Handle<GameObject>> destroyQueue_;
    std::vector<Handle<Component>> componentDestroyQueue_;
    std::vector<Handle<GameObject>> loading_;
    int loadDepth_ = 0;
    std::uint32_t sceneSerial_ = 1;
    int activeBuildIndex_ = -1;
    std::optional<int> requestedBuildIndex_;
    std::function<void(World&)> pendingSceneChange_;
    std::function<void(World&, int)> sceneLoader_;
    struct System {
        SystemId id;
        SystemPhase phase;
        std::function<void()> run;
    };
    std::vector<System> systems_;
    SystemId nextSystemId_ = 1;
    std::vector<std::pair<FrameEndId, std::function<void()>>> frameEndCallbacks_;
    FrameEndId nextFrameEndId_ = 1;
    bool inFrame_ = false;
    std::uint64_t serial_ = 0;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    TimeState time_;
    double physicsAccumulator_ = 0;
    std::unique_ptr<TaskScheduler> tasks_;
    World* previous_ = nullptr;
};

// ---- templates ----

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (const auto& o : objects_) {
        if (!o || (!includeInactive && !o->ActiveInHierarchy())) continue;
        if (T* found = o->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
const std::vector<T*>& World::EnabledBehaviours() const {
    static_assert(std::is_base_of_v<Behaviour, T>, "only behaviours have an enabled state");
    const auto slot = static_cast<std::size_t>(TrackedSlot<T>());
    if (slot < tracked_.size() && tracked_[slot]) return static_cast<TrackedList<T>&>(*tracked_[slot]).Read();
    return static_cast<TrackedList<T>&>(
               StartTracking(static_cast<int>(slot), std::make_unique<TrackedList<T>>()))
        .Read();
}

template <class T>
T* World::FirstEnabled() const {
    T* first = nullptr;
    for (T* b : EnabledBehaviours<T>())
        if (b && (!first || CreatedBefore(*b, *first))) first = b;
    return first;
}

std::string DescribeForLog(const Component* component);
void LogException(const Component* where, const char* what, const char* message);
/// As above; a missing reference names the field that holds it and is logged once per component
/// and reference, not every frame.
void LogException(const Component* where, const char* what, const std::exception& e);

template <class F>
void World::Guarded(const Component* where, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogException(where, what, e);
    } catch (...) {
        LogException(where, what, "unknown exception");
    }
}

} // namespace engine
