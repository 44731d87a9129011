#pragma once
// Plays the first delivery through the input facade and button clicks only, as a player would:
// it steers from what the game shows (object positions, the interaction button and its
// highlight, the cards, the route) and never calls game operations itself.

#include <string>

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

private:
    enum class State {
        WalkToComputer,
        AcceptCard,
        WaitForBox,
        WalkToBox,
        WalkToCar,
        Drive,
        // After the delivery, when the story asks for the garage door:
        WaitForStory,
        LeaveCar,
        WalkToGarageDoor,
        OpenGarageDoor,
        Done,
        GaveUp,
    };
    void Enter(State s);
    /// Walks toward `target` until the look ray highlights it, then clicks the interaction button.
    bool WalkAndUse(engine::GameObject* target);
    void Release();
    /// The after-delivery stages (the garage door); false once finished.
    bool GarageDoorStages();

    engine::World& world_;
    double timeLimit_;
    State state_ = State::WalkToComputer;
    double stateSince_ = 0;
    std::string message_;
};

} // namespace app
