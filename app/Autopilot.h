#pragma once
// Plays the game scene's story through the input facade, button clicks and typed text only, as a
// player would: it steers from what the game shows (object positions, the interaction button and
// its highlight, the cards, the hints, the route) and never calls game operations itself. It takes
// every order that shows on the computer (packs, carries, drives and parks it), opens the garage
// door when its marker shows, buys in the shop panel when the hands are full, answers talks,
// haggles by typing offers, answers the phone and watches (then skips) the cutscene. It is done
// when the last level (the open end after the story) has been reached.

#include <string>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace engine {
class GameObject;
class World;
} // namespace engine

namespace app {

class Autopilot {
public:
    /// Gives up after `timeLimit` seconds of game time.
    Autopilot(engine::World& world, double timeLimit);

    /// Sets this frame's input; call before each World::Step. False once finished or given up.
    bool BeforeFrame();
    bool Succeeded() const { return state_ == State::Done; }
    bool GaveUp() const { return state_ == State::GaveUp; }
    const std::string& Message() const { return message_; }
    /// What it is doing now ("driving to the zone", "playing the story", ...).
    std::string Stage() const;

private:
    enum class State {
        WalkToComputer,
        AcceptCard,
        WaitForBox,
        WalkToBox,
        WalkToCar,
        Drive,
        DriveBack,
        LeaveCar,
        WalkToGarageDoor,
        OpenGarageDoor,
        Shop,
        Story,
        Done,
        GaveUp,
    };
    void Enter(State s);
    /// Enters `s` unless it is the stage already (logs only changes).
    void Be(State s);
    /// Walks toward `target` until the look ray highlights it, then clicks the interaction button.
    bool WalkAndUse(engine::GameObject* target);
    void Release();
    /// One frame of the game scene; false once finished.
    bool Play();
    /// The story's screens and steps (talks, choice, haggle, call, cutscene, swipe, stay zone):
    /// true while one of them needs this frame.
    bool StoryScreens();
    /// The garage door, while its marker asks for it: true while it needs this frame.
    bool GarageDoor();
    /// Orders: the computer, packing, boxes, the shop, driving and parking.
    void Deliveries();
    /// Drives the entered car toward `to`; true once it stands within `near` metres.
    bool DriveTo(const engine::Vec3& to, float near);
    /// Gets the walker to `target`'s side: by car to the garage first when the car stands far from it.
    bool ReachOnFoot(engine::GameObject* target);
    /// Clicks the car's Exit once it stands still.
    void LeaveTheCar();

    /// Before the game scene: in the menu, picks the first character and presses PLAY once.
    void FrontEnd();

    engine::World& world_;
    double timeLimit_;
    bool pressedPlay_ = false;
    State state_ = State::WalkToComputer;
    double stateSince_ = 0;
    std::string message_;
    // Where the car stood when the game scene started: the garage's parking place.
    bool homeKnown_ = false;
    engine::Vec3 home_{0.0f};
    // The delivery zone being driven to, and whether the hints asked for the lights.
    engine::Handle<engine::GameObject> zone_;
    bool lightsAsked_ = false;
    // Driving: a backing-up move under way, and since when the car has not moved.
    double reverseUntil_ = -1;
    float reverseSteer_ = 0;
    double stuckSince_ = 0;
    std::string lastHint_;
    // The shop panel was tried this time the hands were full.
    bool shopTried_ = false;
    double lastClickAt_ = -1;
    // The story's progress as the autopilot saw it.
    int offersMade_ = 0;
    float firstOffer_ = 0;
    bool skipped_ = false;
    double cutsceneSince_ = -1;
    double nextActionAt_ = 0;
    std::string lastSeen_;
};

} // namespace app
