#pragma once
// Animators: parameters (bool, float, trigger) driving a small state machine from a
// controller asset. Animation runs once per frame, after the tasks and before the late steps.
// Writing a parameter without a controller is harmless: the value is kept for later.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

class World;

/// A state machine: named states with a length, and transitions between them.
class AnimatorController : public Asset {
public:
    struct State {
        std::string name;
        /// Length of one pass (s of scaled time).
        float length = 1.0f;
        bool loop = true;
    };
    enum class Condition { IfTrue, IfFalse, Greater, Less, Trigger, ExitTime };
    struct Transition {
        /// Empty: from any state.
        std::string from;
        std::string to;
        Condition condition = Condition::IfTrue;
        std::string parameter;
        float threshold = 0;
    };

    std::vector<State> states;
    /// The state entered at the start and after a rebind (the first state when empty).
    std::string defaultState;
    std::vector<Transition> transitions;

    const State* Find(const std::string& name) const;
};

/// A bone mapping of a character model (data only here).
class Avatar : public Asset {
public:
    std::string model;
};

class Animator : public Behaviour {
public:
    AssetRef<AnimatorController> controller;
    AssetRef<Avatar> avatar;
    float speed = 1.0f;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    /// Set until a transition uses it (or ResetTrigger).
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    /// Jumps to a state by name from its start; a state that is already playing keeps its time.
    /// Unknown names (or no controller) log a warning and change nothing.
    void Play(const std::string& state);
    /// Sets the controller (nullptr: none, the animator then plays none of its states).
    void SetController(AssetRef<AnimatorController> c);
    /// Back to the default state with time 0; parameters keep their values.
    void Rebind();
    int RebindCount() const { return rebinds_; }

    /// The current state's name (empty without a controller).
    const std::string& CurrentState() const { return state_; }
    /// Passes through the current state (1 = one full length).
    float NormalizedTime() const { return normalizedTime_; }

    /// Advances every enabled animator of the world by the frame time (the frame loop runs it).
    static void Install(World& world);
    /// One step of this animator (s).
    void Advance(float deltaTime);

protected:
    void OnCreate() override;

private:
    void Enter(const std::string& state);
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    std::map<std::string, bool> triggers_;
    std::string state_;
    float normalizedTime_ = 0;
    int rebinds_ = 0;
};

/// An animation-rigging pose whose effect is scaled by its weight.
class Rig : public Behaviour {
public:
    float Weight() const { return weight_; }
    /// Clamped to 0..1.
    void SetWeight(float w);

private:
    friend void RegisterAnimTypes();
    float weight_ = 1.0f;
};

/// Holds an ordered list of rig layers and builds them into the animation.
class RigBuilder : public Behaviour {
public:
    struct Layer {
        Handle<Rig> rig;
        bool active = true;
    };
    std::vector<Layer> layers;

    /// Rebuilds the rig graph from the layers (counted; the pose is evaluated by the renderer).
    void Build();
    int BuildCount() const { return builds_; }

private:
    int builds_ = 0;
};

void RegisterAnimTypes();

} // namespace engine
