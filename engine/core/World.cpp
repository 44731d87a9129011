/*
 * Owns the game objects, decides when component hooks run, and drives a frame. Activation changes
 * pass through ActiveStateChanged into ActivateTree or DeactivateTree; enabling queues OnStart,
 * and the phase loops call behaviours whose stepReady_ is set. Step runs posted work, physics
 * steps, the frame pass, tasks and the late pass, then frees what Destroy queued and performs a
 * requested scene change. Hooks may create, destroy or switch objects, so the loops around them
 * hold handles or indexes and test state again. Indexes stored in objects and phase records must
 * match the lists they point into.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cxxabi.h>
#include <set>
#include <tuple>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
// The newest world is current; each world remembers the one before it in previous_ and puts it
// back when destroyed, so worlds must end in reverse order of creation.
World* gCurrent = nullptr;

template <class F>
void ForEachBehaviour(GameObject& object, F&& f) {
    // Index loop: hooks may add components to the object.
    auto& comps = object.Components();
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (auto* b = comps[i]->AsBehaviour()) f(*b);
}

// Handles instead of pointers, because the hooks run for one child may destroy a later one; its
// handle then yields null and the caller skips it.
std::vector<Handle<GameObject>> ChildHandles(GameObject& object) {
    std::vector<Handle<GameObject>> out;
    for (Transform* t : object.GetTransform().Children())
        out.emplace_back(&t->GetGameObject());
    return out;
}

// Lists a parent before its children. DestroyNow relies on this: front() is the root, and walking
// the list backwards reaches children before their parents.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* t : root.GetTransform().Children())
        CollectSubtree(t->GetGameObject(), out);
}
} // namespace

std::string DescribeForLog(const Component* component) {
    if (!component) return "(no component)";
    std::string type;
    if (component->Type()) {
        type = component->Type()->Name();
    } else {
        int status = 0;
        // __cxa_demangle returns a malloc'ed buffer, or null on failure, so the text is copied
        // into `type` before std::free, which accepts null.
        char* demangled = abi::__cxa_demangle(typeid(*component).name(), nullptr, nullptr, &status);
        type = status == 0 && demangled ? demangled : typeid(*component).name();
        std::free(demangled);
    }
    return type + " on '" + component->GetGameObject().Path() + "'";
}

void LogException(const Component* where, const char* what, const char* message) {
    Log::Error(std::string("Exception in ") + what + " of " + DescribeForLog(where) + ": " + message);
}

namespace {
// Which registered field of which component holds the reference at `address`: "" when none does
// (a local, say). The component in whose hook it failed is asked first.
std::string FieldOfReference(const Component& where, const void* address) {
    auto nameIn = [address](const Component& c) -> std::string {
        const TypeInfo* type = c.Type();
        return type ? type->FieldHolding(c, address) : std::string();
    };
    if (std::string field = nameIn(where); !field.empty()) return "field '" + field + "'";
    if (World* world = World::CurrentOrNull()) {
        // Searches every component in the world, which is slow; LogException gets here once for
        // each component and reference, after its duplicate test.
        for (GameObject* g : world->Objects())
            for (const auto& c : g->Components())
                if (std::string field = nameIn(*c); !field.empty())
                    return "field '" + field + "' of " + DescribeForLog(c.get());
    }
    return {};
}
} // namespace

void LogException(const Component* where, const char* what, const std::exception& e) {
    const auto* missing = dynamic_cast<const MissingReferenceError*>(&e);
    // Without a component there is no id to remember and no field to look up, so such errors are
    // logged plainly each time.
    if (!missing || !where) {
        LogException(where, what, e.what());
        return;
    }
    // A per-frame hook would repeat the line every frame: once per component and reference.
    static std::set<std::tuple<std::uint32_t, std::uint32_t, const void*>> reported;
    ObjectId id = where->Id();
    // emplace reports false in `second` when the key is already there. The key uses the
    // component's index and generation, not its address, since a freed address may be used again
    // by another component.
    if (!reported.emplace(id.index, id.generation, missing->HandleAddress()).second) return;
    std::string field = missing->HandleAddress() ? FieldOfReference(*where, missing->HandleAddress()) : "";
    Log::Error(DescribeForLog(where) + ": " + (field.empty() ? "" : field + ": ") + e.what() + " (in " +
               what + "; reported once)");
}

// ---- world ----

World::World() : tasks_(std::make_unique<TaskScheduler>(*this)) {
    // Shared by all worlds and raised before use, so the first world gets 1 and no two worlds have
    // the same serial.
    static std::atomic<std::uint64_t> serials{0};
    serial_ = ++serials;
    previous_ = gCurrent;
    gCurrent = this;
}

World::~World() {
    // Everything goes, kept objects included, with their hooks.
    pendingSceneChange_ = nullptr;
    // Both are cleared before the hooks below run, so no scene loader stays set while the world
    // goes down.
    sceneLoader_ = nullptr;
    for (GameObject* root : RootObjects())
        DestroyNow(*root);
    // OnDisable and OnDestroy hooks may have queued further destroys; they are carried out while
    // the task scheduler still exists, because the destroy path calls tasks_->DropOwner.
    FlushDestroys();
    tasks_.reset();
    changedTransforms_.clear();
    objects_.clear();
    // Put back last, so that hooks run during the teardown still find this world through
    // World::Current().
    gCurrent = previous_;
}

World& World::Current() {
    assert(gCurrent && "no World exists: create one first");
    return *gCurrent;
}

World* World::CurrentOrNull() { return gCurrent; }

GameObject& World::CreateObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this));
    GameObject& object = *owned;
    object.name = std::move(name);
    object.sceneSerial_ = sceneSerial_;
    // Must equal the object's position in objects_: FreeObject uses it to clear the slot, and
    // CreatedBefore to compare ages.
    object.creationIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    ++liveObjects_;
    // Attached before the activation below, so that an object made under an inactive parent stays
    // inactive and runs no hooks.
    if (parent) object.GetTransform().Attach(parent, parent->ChildCount());
    // During a load the object waits in loading_ and runs no hooks until EndLoad, when the whole
    // set exists.
    if (loadDepth_ > 0) {
        object.awaitingLoad_ = true;
        loading_.emplace_back(&object);
    } else {
        ActiveStateChanged(object);
    }
    return object;
}

std::vector<GameObject*> World::Objects() const {
    std::vector<GameObject*> out;
    out.reserve(liveObjects_);
    // Freed objects leave null slots behind until FlushDestroys compacts the list, so each walk
    // over objects_ has to skip them.
    for (const auto& o : objects_)
        if (o) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && !o->GetTransform().Parent()) out.push_back(o.get());
    return out;
}

// Splits off the root's name: "Level/Door/Handle" gives first = "Level" and rest = "Door/Handle".
// Several roots may share a name; they are tried in creation order until one has the rest of the
// path. Without a slash, rest is empty and the root itself is the result.
GameObject* World::FindObject(std::string_view path) const {
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
    for (const auto& o : objects_) {
        if (!o || o->GetTransform().Parent() || o->name != first) continue;
        if (rest.empty()) return o.get();
        if (Transform* t = o->GetTransform().Find(rest)) return &t->GetGameObject();
    }
    return nullptr;
}

// ---- lifecycle: the one place where hook order is decided ----

void World::OnComponentAttached(GameObject& object, Component& component) {
    if (auto* b = component.AsBehaviour()) {
        // Records of unregistered behaviours are used again, so phaseRecords_ grows no larger than
        // the highest number of behaviours registered at once.
        if (!freePhaseRecords_.empty()) {
            b->phaseRecord_ = freePhaseRecords_.back();
            freePhaseRecords_.pop_back();
        } else {
            b->phaseRecord_ = static_cast<int>(phaseRecords_.size());
            phaseRecords_.emplace_back();
        }
        auto& record = phaseRecords_[static_cast<std::size_t>(b->phaseRecord_)];
        // The record keeps the behaviour's position in each of the three phase lists, so
        // DropPhaseSlot can clear an entry without searching.
        for (int p = 0; p < 3; ++p) {
            record[static_cast<std::size_t>(p)] = static_cast<int>(phaseLists_[p].size());
            phaseLists_[p].push_back(b);
        }
    }
    // Hooks held back here are run later by CreateAndEnable, once the object becomes active.
    if (!object.activeInHierarchy_ || object.awaitingLoad_ || object.destroyPending_) return;
    // Set before the hook: if OnCreate switches the object off and on, CreateAndEnable must not
    // call OnCreate a second time.
    component.created_ = true;
    Guarded(&component, "OnCreate", [&] { component.OnCreate(); });
    auto* b = component.AsBehaviour();
    // Everything is tested again because OnCreate may have disabled the behaviour, switched off or
    // destroyed the object, or already caused OnEnable through a switch off and on.
    if (b && b->enabled_ && object.activeInHierarchy_ && !object.destroyPending_ && !b->enableNotified_) {
        SetEnableNotified(*b, true);
        Guarded(b, "OnEnable", [&] { b->OnEnable(); });
        QueueStart(*b);
    }
}

void World::ActiveStateChanged(GameObject& object) {
    if (object.awaitingLoad_) return;
    Transform* parent = object.GetTransform().Parent();
    // An object is active when its own switch is on and its parent, if any, is active. With the
    // switch on under an inactive parent the result is false, and no hook runs until the parent's
    // activation reaches it.
    bool should = object.activeSelf_ && (!parent || parent->GetGameObject().activeInHierarchy_);
    if (should == object.activeInHierarchy_) return;
    if (should)
        ActivateTree(object);
    else
        DeactivateTree(object);
}

// Finishes one component, OnCreate then OnEnable, before it goes to the next, so a later
// component's OnCreate sees the earlier ones enabled. The size is read on each pass, which
// includes components added by hooks. Components already created or notified are skipped, so a
// repeated activation runs just what is still due.
void World::CreateAndEnable(GameObject& object) {
    auto& comps = object.components_;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (object.destroyPending_ || !object.activeInHierarchy_) return;
        Component* c = comps[i].get();
        if (c->destroyPending_) continue;
        if (!c->created_) {
            c->created_ = true;
            Guarded(c, "OnCreate", [&] { c->OnCreate(); });
            // OnCreate may have ended the activation; going on would send OnEnable to an object
            // that is inactive or being destroyed.
            if (object.destroyPending_ || !object.activeInHierarchy_) return;
        }
        auto* b = c->AsBehaviour();
        if (b && b->enabled_ && !b->enableNotified_) {
            SetEnableNotified(*b, true);
            Guarded(b, "OnEnable", [&] { b->OnEnable(); });
            QueueStart(*b);
        }
    }
}

// Parents run their hooks before their children. The flag is set first, so hooks see the object as
// active and components they add get their own hooks straight from OnComponentAttached.
void World::ActivateTree(GameObject& object) {
    object.activeInHierarchy_ = true;
    RefreshStepReady(object);
    if (!object.destroyPending_) CreateAndEnable(object);
    for (auto& h : ChildHandles(object)) {
        if (!object.activeInHierarchy_) return; // a hook switched this object off again
        GameObject* child = h.Get();
        if (!child || &child->GetTransform().Parent()->GetGameObject() != &object) continue;
        if (child->activeSelf_ && !child->activeInHierarchy_ && !child->awaitingLoad_) ActivateTree(*child);
    }
}

void World::DeactivateTree(GameObject& object) {
    object.activeInHierarchy_ = false;
    RefreshStepReady(object);
    ForEachBehaviour(object, [&](Behaviour& b) {
        // Deactivation drops a behaviour's tasks even if OnDisable is not due; activating the
        // object again does not bring them back.
        if (b.taskCount_ > 0) tasks_->DropOwner(b);
        // The active flag is read again for each behaviour, since an earlier OnDisable may have
        // switched the object back on; the remaining ones then keep their enabled state.
        if (b.enableNotified_ && !object.activeInHierarchy_) {
            SetEnableNotified(b, false);
            Guarded(&b, "OnDisable", [&] { b.OnDisable(); });
        }
    });
    for (auto& h : ChildHandles(object)) {
        if (object.activeInHierarchy_) return; // a hook switched it back on
        GameObject* child = h.Get();
        if (child && child->activeInHierarchy_) DeactivateTree(*child);
    }
}

void World::BehaviourEnabledChanged(Behaviour& b) {
    // Comes before the early return, because stepReady_ depends on enabled_ and must follow it
    // even when no hook is due.
    RefreshStepReady(b);
    GameObject& object = b.GetGameObject();
    // A behaviour not yet created gets its OnEnable from CreateAndEnable, after OnCreate; sending
    // it here would reverse that order.
    if (!object.activeInHierarchy_ || object.awaitingLoad_ || object.destroyPending_ || !b.created_ ||
        b.destroyPending_)
        return;
    if (b.enabled_ && !b.enableNotified_) {
        SetEnableNotified(b, true);
        Guarded(&b, "OnEnable", [&] { b.OnEnable(); });
        QueueStart(b);
    } else if (!b.enabled_ && b.enableNotified_) {
        SetEnableNotified(b, false);
        Guarded(&b, "OnDisable", [&] { b.OnDisable(); });
    }
}

// Keeps the tracked lists in step with the enabled state; callers do this before OnEnable or
// OnDisable, so a hook already sees the updated lists. Bit n of trackedIn_ says that the list in
// slot n accepted the behaviour: accepted by slots 0 and 2, it holds binary 101, and switching off
// withdraws from just those two and stops at zero.
void World::SetEnableNotified(Behaviour& b, bool on) {
    b.enableNotified_ = on;
    if (on) {
        for (std::size_t slot = 0; slot < tracked_.size(); ++slot)
            if (tracked_[slot] && tracked_[slot]->Offer(b)) b.trackedIn_ |= 1u << slot;
        return;
    }
    for (std::size_t slot = 0; b.trackedIn_ != 0; ++slot) {
        if (!(b.trackedIn_ & (1u << slot))) continue;
        b.trackedIn_ &= ~(1u << slot);
        tracked_[slot]->Withdraw(b);
    }
}

int World::NewTrackedSlot() {
    // One counter for all worlds, so a slot number means the same kind of list in each. The limit
    // comes from trackedIn_, where each slot takes one bit.
    static int next = 0;
    assert(next < 32 && "at most 32 kinds of enabled-behaviour lists");
    return next++;
}

bool World::CreatedBefore(const Component& a, const Component& b) {
    const GameObject& ga = a.GetGameObject();
    const GameObject& gb = b.GetGameObject();
    // Compaction renumbers the objects without changing their order, so comparing indexes stays
    // valid after it.
    if (&ga != &gb) return ga.creationIndex_ < gb.creationIndex_;
    for (const auto& c : ga.components_) {
        if (c.get() == &a) return true;
        if (c.get() == &b) return false;
    }
    return false;
}

World::TrackedListBase& World::StartTracking(int slot, std::unique_ptr<TrackedListBase> list) const {
    const auto s = static_cast<std::size_t>(slot);
    // Slots below this one may not be tracked in this world yet; they stay null, and
    // SetEnableNotified passes over them.
    if (tracked_.size() <= s) tracked_.resize(s + 1);
    tracked_[s] = std::move(list);
    // The behaviours enabled before anybody asked.
    for (const auto& o : objects_) {
        if (!o) continue;
        for (const auto& c : o->components_) {
            auto* b = c->AsBehaviour();
            if (b && b->enableNotified_ && tracked_[s]->Offer(*b)) b->trackedIn_ |= 1u << s;
        }
    }
    return *tracked_[s];
}

// startQueued_ keeps a behaviour that is switched off and on before the next flush from being
// queued twice.
void World::QueueStart(Behaviour& b) {
    if (b.started_ || b.startQueued_) return;
    b.startQueued_ = true;
    startQueue_.emplace_back(&b);
}

void World::FlushStarts() {
    // Starts queued by other starts run in the same flush.
    while (!startQueue_.empty()) {
        auto batch = std::move(startQueue_);
        startQueue_.clear();
        for (auto& h : batch) {
            Behaviour* b = h.Get();
            if (!b) continue;
            // Cleared before the test below, or a behaviour skipped now could not enter the queue
            // when it is enabled later.
            b->startQueued_ = false;
            if (b->started_ || !b->enabled_ || !b->GetGameObject().activeInHierarchy_ ||
                b->GetGameObject().destroyPending_ || b->destroyPending_)
                continue; // queued again when next enabled
            // Set before the hook, so that toggling the behaviour inside OnStart does not queue a
            // second start.
            b->started_ = true;
            RefreshStepReady(*b);
            Guarded(b, "OnStart", [&] { b->OnStart(); });
        }
    }
}

// stepReady_ caches five conditions so that the phase loops test a single flag. Code that changes
// one of them has to call this afterwards, or the behaviour keeps stepping, or stays idle, on the
// old answer.
void World::RefreshStepReady(Behaviour& b) {
    const GameObject& o = *b.owner_;
    b.stepReady_ =
        b.started_ && b.enabled_ && o.activeInHierarchy_ && !o.destroyPending_ && !b.destroyPending_;
}

void World::RefreshStepReady(GameObject& object) {
    for (auto& c : object.components_)
        if (auto* b = c->AsBehaviour()) RefreshStepReady(*b);
}

template <int P>
void World::RunPhase() {
    // Indexed by the phase number, so the order must match the values of kFrame, kPhysics and
    // kLate.
    static constexpr const char* kNames[] = {"OnFrame", "OnPhysicsStep", "OnLateFrame"};
    // While this is above zero CompactPhases does nothing; moving entries under the loop would
    // skip behaviours or run them twice.
    ++iterating_;
    auto& list = phaseLists_[P];
    // The length is fixed at the start: behaviours added by a hook are appended beyond n and wait
    // for the next run of the phase. Entries are read by index because appending may move the
    // list's storage.
    const std::size_t n = list.size();
    std::size_t i = 0;
    // One try around the loop keeps the per-behaviour path lean; after an exception the loop
    // goes on with the next behaviour.
    while (i < n) {
        try {
            for (; i < n; ++i) {
                Behaviour* b = list[i];
                if (!b || !b->stepReady_) continue;
                if constexpr (P == kFrame) {
                    b->OnFrame();
                } else if constexpr (P == kPhysics) {
                    b->OnPhysicsStep();
                } else {
                    b->OnLateFrame();
                }
            }
        } catch (const std::exception& e) {
            // The slot is read again here. If the hook destroyed its own behaviour before
            // throwing, the slot is null by now and the log says "(no component)".
            LogException(list[i], kNames[P], e);
            ++i;
        } catch (...) {
            LogException(list[i], kNames[P], "unknown exception");
            ++i;
        }
    }
    --iterating_;
}

void World::DropPhaseSlot(Behaviour& b, Phase phase) {
    if (b.phaseRecord_ < 0) return;
    int& slot = phaseRecords_[static_cast<std::size_t>(b.phaseRecord_)][static_cast<std::size_t>(phase)];
    if (slot < 0) return;
    // Nulled, not erased, so that a running phase loop and the positions in other records stay
    // valid. The -1 makes a second call do nothing.
    phaseLists_[phase][static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    phasesNeedCompaction_ = true;
}

void World::CompactPhases() {
    if (!phasesNeedCompaction_ || iterating_ > 0) return;
    phasesNeedCompaction_ = false;
    for (int p = 0; p < 3; ++p) {
        auto& list = phaseLists_[p];
        std::size_t out = 0;
        // Closes the gaps and keeps the order: [A, null, B] becomes [A, B], and B's recorded
        // position changes from 2 to 1.
        for (Behaviour* b : list) {
            if (!b) continue;
            phaseRecords_[static_cast<std::size_t>(b->phaseRecord_)][static_cast<std::size_t>(p)] =
                static_cast<int>(out);
            list[out++] = b;
        }
        list.resize(out);
    }
}

void World::DispatchTrigger(Behaviour& receiver, TriggerReport report, Collider& other) {
    // Holds for all three reports: a behaviour not yet started, disabled, or marked for
    // destruction gets none, Exit included.
    if (!receiver.stepReady_) return;
    switch (report) {
    case TriggerReport::Enter:
        Guarded(&receiver, "OnTriggerEnter", [&] { receiver.OnTriggerEnter(other); });
        break;
    case TriggerReport::Stay:
        Guarded(&receiver, "OnTriggerStay", [&] { receiver.OnTriggerStay(other); });
        break;
    case TriggerReport::Exit:
        Guarded(&receiver, "OnTriggerExit", [&] { receiver.OnTriggerExit(other); });
        break;
    }
}

// ---- destruction ----

void World::Destroy(GameObject& object) {
    if (object.destroyPending_) return;
    // Marks the whole subtree at once, which stops its stepping from now on, while the memory
    // stays until FlushDestroys. Just the top object is queued, as DestroyNow collects the rest.
    MarkDestroy(object);
    destroyQueue_.emplace_back(&object);
}

void World::MarkDestroy(GameObject& object) {
    object.destroyPending_ = true;
    RefreshStepReady(object);
    for (Transform* t : object.GetTransform().Children())
        MarkDestroy(t->GetGameObject());
}

void World::Destroy(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("A Transform cannot be destroyed; destroy its object instead ('" +
                   component.GetGameObject().Path() + "')");
        return;
    }
    // The mark keeps a component from being queued twice; clearing stepReady_ through the refresh
    // stops its steps before the flush.
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    if (auto* b = component.AsBehaviour()) RefreshStepReady(*b);
    componentDestroyQueue_.emplace_back(&component);
}

// Runs the hooks and frees the subtree before returning, so the caller's reference is dead
// afterwards. An entry left in the destroy queue by an earlier Destroy does no harm, as its handle
// yields null.
void World::DestroyImmediate(GameObject& object) {
    object.destroyPending_ = false;
    MarkDestroy(object);
    DestroyNow(object);
}

// Works in three passes over the subtree: OnDisable everywhere, then OnDestroy everywhere, then
// freeing. Hooks can therefore still reach the other objects of the subtree, unless a hook has
// destroyed them itself.
void World::DestroyNow(GameObject& root) {
    MarkDestroy(root);
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    // A hook may destroy part of the subtree immediately, so each pass looks the objects up again
    // through handles.
    std::vector<Handle<GameObject>> handles(subtree.begin(), subtree.end());
    for (auto& h : handles) {
        GameObject* o = h.Get();
        if (!o) continue;
        o->activeInHierarchy_ = false;
        RefreshStepReady(*o);
        ForEachBehaviour(*o, [&](Behaviour& b) {
            if (b.taskCount_ > 0) tasks_->DropOwner(b);
            if (b.enableNotified_) {
                SetEnableNotified(b, false);
                Guarded(&b, "OnDisable", [&] { b.OnDisable(); });
            }
        });
    }
    for (auto& h : handles) {
        GameObject* o = h.Get();
        if (!o) continue;
        auto& comps = o->components_;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            // Components whose OnCreate never ran, as on an object that was never active, get no
            // OnDestroy either.
            if (!c->created_) continue;
            c->created_ = false; // OnDestroy runs once
            Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    }
    // Taken off its parent before anything is freed; the backwards walk then frees children ahead
    // of their parents.
    if (GameObject* r = handles.front().Get()) r->GetTransform().Detach();
    for (auto it = handles.rbegin(); it != handles.rend(); ++it)
        if (GameObject* o = it->Get()) FreeObject(*o);
}

void World::DestroyComponentNow(Component& c) {
    GameObject& object = c.GetGameObject();
    if (auto* b = c.AsBehaviour()) {
        if (b->taskCount_ > 0) tasks_->DropOwner(*b);
        if (b->enableNotified_) {
            SetEnableNotified(*b, false);
            Guarded(b, "OnDisable", [&] { b->OnDisable(); });
        }
    }
    if (c.created_) {
        c.created_ = false;
        Guarded(&c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    // Must come before the erase, which frees the component: phase lists and tracked lists would
    // otherwise keep a pointer to it.
    Unregister(c);
    auto& comps = object.components_;
    auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != comps.end()) comps.erase(it);
}

// Removes a behaviour from every list that refers to it, without running hooks. FreeObject also
// calls it for objects of an abandoned load. Setting phaseRecord_ to -1 keeps the record from
// being handed back twice.
void World::Unregister(Component& c) {
    if (auto* b = c.AsBehaviour()) {
        if (b->trackedIn_) SetEnableNotified(*b, false);
        if (b->taskCount_ > 0) tasks_->DropOwner(*b);
        for (int p = 0; p < 3; ++p)
            DropPhaseSlot(*b, static_cast<Phase>(p));
        if (b->phaseRecord_ >= 0) freePhaseRecords_.push_back(b->phaseRecord_);
        b->phaseRecord_ = -1;
    }
}

std::vector<Transform*> World::TakeChangedTransforms() {
    std::vector<Transform*> changed;
    // The swap leaves the member list empty. FreeObject removes a dying transform from that member
    // list but not from the returned one, so callers should use the result before objects are
    // freed.
    changed.swap(changedTransforms_);
    for (Transform* t : changed) {
        t->changeQueued_ = false;
        t->UpdateWorld(); // clean again, so that its next change queues it
    }
    return changed;
}

// Runs no hooks; callers have done that or mean to skip it. Children still attached are not freed
// but become roots. Other objects keep their creationIndex_, since the slot is emptied and not
// erased.
void World::FreeObject(GameObject& object) {
    if (object.transform_.changeQueued_) std::erase(changedTransforms_, &object.transform_);
    for (auto& c : object.components_)
        Unregister(*c);
    for (Transform* child : object.GetTransform().children_)
        child->parent_ = nullptr;
    object.GetTransform().children_.clear();
    object.GetTransform().Detach();
    // Copied out first, because reset() destroys the object that holds it.
    std::size_t index = object.creationIndex_;
    --liveObjects_;
    objects_[index].reset();
}

void World::FlushDestroys() {
    // Hooks run in here may queue more destroys, so it repeats until both queues are empty. Each
    // queue is moved out first, as adding to it during the walk could move its storage.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& h : comps)
            if (Component* c = h.Get()) DestroyComponentNow(*c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& h : objs)
            if (GameObject* o = h.Get()) DestroyNow(*o);
    }
    // Keep the creation-order list short when many objects come and go.
    if (objects_.size() > 64 && liveObjects_ < objects_.size() / 2) {
        // With 100 slots this runs at 49 live objects but not at 50; with 64 slots or fewer it
        // never does. Every index has to be renumbered, since they name positions in the list.
        std::erase_if(objects_, [](const auto& o) { return !o; });
        for (std::size_t i = 0; i < objects_.size(); ++i)
            objects_[i]->creationIndex_ = i;
    }
}

// ---- loads and scenes ----

World::LoadScope::LoadScope(World& world) : world_(world) { ++world_.loadDepth_; }

// Leaving the scope ends the load; after Abandon it discards the loaded objects instead of
// activating them.
World::LoadScope::~LoadScope() { world_.EndLoad(abandoned_); }

void World::LoadScope::Abandon() { abandoned_ = true; }

void World::EndLoad(bool abandon) {
    --loadDepth_;
    if (abandon) {
        auto made = std::move(loading_);
        loading_.clear();
        // Newest first, and without hooks: these objects were still waiting, so their OnCreate has
        // not been run by the world.
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            GameObject* o = it->Get();
            if (!o) continue;
            // An object placed under a parent from outside the load is detached from it, so the
            // surviving parent keeps no pointer to it.
            if (!o->GetTransform().Parent() || !o->GetTransform().Parent()->GetGameObject().awaitingLoad_)
                o->GetTransform().Detach();
            for (auto& c : o->components_)
                c->created_ = false;
            FreeObject(*o);
        }
        return;
    }
    // With nested scopes, the outermost one activates everything.
    if (loadDepth_ > 0) return;
    auto made = std::move(loading_);
    loading_.clear();
    // All flags are cleared before the first activation. ActivateTree skips children still
    // waiting, so clearing and activating in one loop would put off a child's hooks until its own
    // turn in the list.
    for (auto& h : made)
        if (GameObject* o = h.Get()) o->awaitingLoad_ = false;
    for (auto& h : made)
        if (GameObject* o = h.Get()) ActiveStateChanged(*o);
}

void World::KeepAcrossLoads(GameObject& object) {
    // Serial 0 means "keep". It is set on the root because UnloadScene looks at roots alone and
    // destroys whole trees.
    object.GetTransform().Root().GetGameObject().sceneSerial_ = 0;
}

void World::UnloadScene() {
    // Roots still waiting for a load to end are left alone, so a scene being read can survive the
    // unloading of the old one.
    for (GameObject* root : RootObjects())
        if (root->sceneSerial_ != 0 && !root->awaitingLoad_) DestroyNow(*root);
    FlushDestroys();
    ++sceneSerial_;
}

// A second request before the change happens replaces the first. Step runs it after the late pass
// and the destroys, when no phase loop of that frame is running.
void World::RequestSceneChange(std::function<void(World&)> load) { pendingSceneChange_ = std::move(load); }

// ---- frame loop ----

World::SystemId World::AddSystem(SystemPhase phase, std::function<void()> run) {
    SystemId id = nextSystemId_++;
    systems_.push_back({id, phase, std::move(run)});
    return id;
}

void World::RemoveSystem(SystemId id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

void World::RunSystems(SystemPhase phase) {
    // Snapshot: a system may add or remove systems.
    std::vector<std::function<void()>> run;
    // Systems run in the order they were added. As the functions are copied, one removed during
    // this pass still runs in it, and one added waits for the next.
    for (auto& s : systems_)
        if (s.phase == phase) run.push_back(s.run);
    for (auto& f : run) {
        try {
            f();
        } catch (const std::exception& e) {
            LogException(nullptr, "engine system", e.what());
        }
    }
}

World::FrameEndId World::AddFrameEndCallback(std::function<void()> run) {
    FrameEndId id = nextFrameEndId_++;
    frameEndCallbacks_.emplace_back(id, std::move(run));
    return id;
}

void World::RemoveFrameEndCallback(FrameEndId id) {
    std::erase_if(frameEndCallbacks_, [id](const auto& c) { return c.first == id; });
}

void World::Post(std::function<void()> work) {
    // Guards posted_ alone, so other threads may hand in work; it runs on the thread that calls
    // Step, at the start of a frame.
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
}

void World::DrainPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex_);
        // Swapped out under the lock and run without it, so that work may call Post without a
        // deadlock; what it posts waits for the next drain.
        work.swap(posted_);
    }
    for (auto& f : work) {
        try {
            f();
        } catch (const std::exception& e) {
            LogException(nullptr, "posted work", e.what());
        }
    }
}

void World::Step(double realDeltaTime) {
    // Makes World::Current() name this world for the length of the frame, even when a newer world
    // exists.
    World* saved = gCurrent;
    gCurrent = this;
    inFrame_ = true;
    // Also if something escapes the frame: a frame left marked running would hold the store's
    // writes back for good.
    struct EndFrame {
        bool& inFrame;
        ~EndFrame() { inFrame = false; }
    } endFrame{inFrame_};
    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = static_cast<float>(realDeltaTime);
    t.realTime += realDeltaTime;
    double scaled = realDeltaTime * static_cast<double>(std::max(0.0f, t.timeScale));
    // The cap applies after scaling: 0.08 real seconds at scale 2 with a maximum of 0.1 give
    // min(0.16, 0.1) = 0.1. unscaledDeltaTime and realTime keep the full 0.08.
    t.deltaTime = static_cast<float>(std::min(scaled, static_cast<double>(t.maximumDeltaTime)));
    t.time += t.deltaTime;

    DrainPosted();
    RunSystems(SystemPhase::FrameBegin);

    // A fixed step of zero or less switches physics off; the loop below would never end with it.
    if (t.fixedDeltaTime > 0) {
        physicsAccumulator_ += t.deltaTime;
        // With a fixed step of 0.02 and a delta of 0.05, two steps run and 0.01 stays for the next
        // frame. The 1e-7 lets a sum that rounding left just short of a step still count, so the
        // remainder may fall slightly below zero.
        while (physicsAccumulator_ + 1e-7 >= t.fixedDeltaTime) {
            physicsAccumulator_ -= t.fixedDeltaTime;
            ++t.physicsStepCount;
            // Makes Time::DeltaTime return the fixed step for the hooks, systems and tasks run in
            // here.
            t.inPhysicsStep = true;
            FlushStarts();
            RunPhase<kPhysics>();
            RunSystems(SystemPhase::PhysicsSimulate);
            RunSystems(SystemPhase::PhysicsReports);
            tasks_->ResumePhysics();
            t.inPhysicsStep = false;
        }
    }

    // Behaviours enabled since the last flush get OnStart before their first OnFrame.
    FlushStarts();
    RunPhase<kFrame>();
    tasks_->ResumeFrame();
    RunSystems(SystemPhase::AfterTasks);
    // Picks up behaviours enabled during the frame pass or by tasks, so they can take part in this
    // frame's late pass.
    FlushStarts();
    RunPhase<kLate>();

    FlushDestroys();
    if (pendingSceneChange_) {
        // Moved out and cleared before the call, so that a change requested by the loader itself
        // is kept for the next frame.
        auto load = std::move(pendingSceneChange_);
        pendingSceneChange_ = nullptr;
        load(*this);
    }
    if (requestedBuildIndex_ && sceneLoader_) {
        // The exchange empties the request first; an index requested while the scene loader runs
        // is then not lost.
        int index = *std::exchange(requestedBuildIndex_, std::nullopt);
        sceneLoader_(*this, index);
    }
    RunSystems(SystemPhase::FrameEnd);
    CompactPhases();
    // Snapshot: a callback may add or remove callbacks.
    auto callbacks = frameEndCallbacks_;
    for (auto& [id, run] : callbacks) {
        try {
            run();
        } catch (const std::exception& e) {
            LogException(nullptr, "frame-end callback", e.what());
        }
    }
    gCurrent = saved;
}

// ---- Time facade ----

float Time::DeltaTime() {
    const TimeState& t = World::Current().GetTime();
    // Lets the same movement code work in OnFrame and OnPhysicsStep: inside a physics step it gets
    // the fixed length, elsewhere the frame's scaled and capped one.
    return t.inPhysicsStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() { return World::Current().GetTime().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return World::Current().GetTime().fixedDeltaTime; }
double Time::Elapsed() { return World::Current().GetTime().time; }
double Time::RealTime() { return World::Current().GetTime().realTime; }
std::uint64_t Time::FrameCount() { return World::Current().GetTime().frameCount; }
float Time::TimeScale() { return World::Current().GetTime().timeScale; }
// Negative scales become 0, which stops scaled time; real time goes on.
void Time::SetTimeScale(float scale) { World::Current().GetTime().timeScale = std::max(0.0f, scale); }
int Time::TargetFrameRate() { return World::Current().GetTime().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { World::Current().GetTime().targetFrameRate = fps; }
bool Time::InPhysicsStep() { return World::Current().GetTime().inPhysicsStep; }

} // namespace engine
