/*
 * Runs a state machine for each animator from named parameters and a shared controller asset. Game
 * code writes parameters at any time; they take effect at the next Advance, which the system added
 * by Install calls once per frame. Advance first moves the time of the current state, then tests
 * the transitions against the parameters. State changes go through Enter, which restarts the time,
 * while parameters outlive both state and controller changes. The rig types only keep a weight and
 * a build count.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/StatePose.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

// The first match wins when names repeat. The pointer leads into the states vector, so it must not
// be kept across changes to that vector.
const AnimatorController::State* AnimatorController::Find(const std::string& name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// An empty default falls back to the first state. The name is not checked: with an unknown one the
// animator holds that name and Advance does nothing.
void Animator::OnCreate() {
    if (controller)
        Enter(controller->defaultState.empty() && !controller->states.empty()
                  ? controller->states.front().name
                  : controller->defaultState);
}

// Names are not checked against the controller. Reading one that was never set gives false or 0
// and adds no entry.
void Animator::SetBool(const std::string& name, bool value) { bools_[name] = value; }
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}
void Animator::SetFloat(const std::string& name, float value) { floats_[name] = value; }
float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
// A trigger is a flag, not a count: setting it twice before a transition uses it has the effect of
// one.
void Animator::SetTrigger(const std::string& name) { triggers_[name] = true; }
void Animator::ResetTrigger(const std::string& name) { triggers_[name] = false; }

void Animator::Enter(const std::string& state) {
    state_ = state;
    normalizedTime_ = 0;
}

void Animator::Play(const std::string& state) {
    if (!controller || !controller->Find(state)) {
        Log::Warning("Animator on '" + GetGameObject().Path() + "' has no state '" + state + "'");
        return;
    }
    if (state_ != state) Enter(state);
}

void Animator::SetController(AssetRef<AnimatorController> c) {
    controller = std::move(c);
    // Cleared first so that a null controller leaves no current state. A real one goes through
    // Rebind and therefore raises the rebind count.
    state_.clear();
    normalizedTime_ = 0;
    if (controller) Rebind();
}

void Animator::Rebind() {
    // Counted before the check, so calls without a controller count too.
    ++rebinds_;
    if (!controller) return;
    Enter(controller->defaultState.empty() && !controller->states.empty() ? controller->states.front().name
                                                                          : controller->defaultState);
}

void Animator::Advance(float deltaTime) {
    if (!controller || state_.empty()) return;
    const AnimatorController::State* s = controller->Find(state_);
    if (!s) return;
    // Time is measured in passes: 0.5 s at speed 1 in a state of 2 s adds 0.25. A length of 0 adds
    // a full pass per step, which avoids the division and meets ExitTime at once.
    normalizedTime_ += s->length > 0 ? deltaTime * speed / s->length : 1.0f;
    // Looping states run on past 1, so ExitTime keeps holding for them after the first pass.
    if (!s->loop) normalizedTime_ = std::min(normalizedTime_, 1.0f);
    // The first transition whose condition holds is taken (one per frame).
    for (const auto& t : controller->transitions) {
        if (!t.from.empty() && t.from != state_) continue;
        // Without this, a from-any transition would restart its own target every frame while its
        // condition holds. A transition that names the same state in both fields may still restart
        // it.
        if (t.to == state_ && t.from.empty()) continue;
        bool go = false;
        switch (t.condition) {
        case AnimatorController::Condition::IfTrue:
            go = GetBool(t.parameter);
            break;
        case AnimatorController::Condition::IfFalse:
            go = !GetBool(t.parameter);
            break;
        case AnimatorController::Condition::Greater:
            go = GetFloat(t.parameter) > t.threshold;
            break;
        case AnimatorController::Condition::Less:
            go = GetFloat(t.parameter) < t.threshold;
            break;
        case AnimatorController::Condition::Trigger:
            go = triggers_[t.parameter];
            // Testing a set trigger uses it up. Transitions skipped above do not reach this point,
            // so the trigger waits until its state is current.
            if (go) triggers_[t.parameter] = false;
            break;
        case AnimatorController::Condition::ExitTime:
            go = normalizedTime_ >= 1.0f;
            break;
        }
        // A transition to an unknown state is passed over and the search goes on.
        if (go && controller->Find(t.to)) {
            Enter(t.to);
            break;
        }
    }
}

// Call once per world: a second call would add another system and advance each animator twice per
// frame.
void Animator::Install(World& world) {
    world.EnabledBehaviours<Animator>(); // the world keeps the list from here on
    world.AddSystem(SystemPhase::AfterTasks, [&world] {
        const float dt = world.GetTime().deltaTime;
        const auto& animators = world.EnabledBehaviours<Animator>();
        for (std::size_t i = 0; i < animators.size(); ++i)
            if (animators[i]) animators[i]->Advance(dt);
    });
}

void Rig::SetWeight(float w) { weight_ = std::clamp(w, 0.0f, 1.0f); }

void RigBuilder::Build() { ++builds_; }

void RegisterAnimTypes() {
    auto& r = TypeRegistry::Instance();
    // The numbers must follow the order of the Condition enum.
    r.AddEnum<AnimatorController::Condition>(
        "AnimatorCondition",
        {{"IfTrue", 0}, {"IfFalse", 1}, {"Greater", 2}, {"Less", 3}, {"Trigger", 4}, {"ExitTime", 5}});
    r.AddRecord<AnimatorController::State>("AnimatorState")
        .Field("name", &AnimatorController::State::name)
        .Field("length", &AnimatorController::State::length)
        .Field("loop", &AnimatorController::State::loop);
    r.AddRecord<AnimatorController::Transition>("AnimatorTransition")
        .Field("from", &AnimatorController::Transition::from)
        .Field("to", &AnimatorController::Transition::to)
        .Field("condition", &AnimatorController::Transition::condition)
        .Field("parameter", &AnimatorController::Transition::parameter)
        .Field("threshold", &AnimatorController::Transition::threshold);
    r.AddAsset<AnimatorController>("AnimatorController")
        .Field("states", &AnimatorController::states)
        .Field("defaultState", &AnimatorController::defaultState)
        .Field("transitions", &AnimatorController::transitions);
    r.AddAsset<Avatar>("Avatar").Field("model", &Avatar::model);
    r.AddComponent<Animator, Behaviour>("Animator")
        .Field("controller", &Animator::controller)
        .Field("avatar", &Animator::avatar)
        .Field("speed", &Animator::speed)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("Play", &Animator::Play)
        .Method("SetController", &Animator::SetController)
        .Method("Rebind", &Animator::Rebind);
    r.AddComponent<Rig, Behaviour>("Rig").Field("weight", &Rig::weight_).Method("SetWeight", &Rig::SetWeight);
    r.AddRecord<RigBuilder::Layer>("RigLayer")
        .Field("rig", &RigBuilder::Layer::rig)
        .Field("active", &RigBuilder::Layer::active);
    r.AddComponent<RigBuilder, Behaviour>("RigBuilder")
        .Field("layers", &RigBuilder::layers)
        .Method("Build", &RigBuilder::Build);
    RegisterStatePose();
}

} // namespace engine
