#pragma once
// Plays the first delivery through the input facade and button clicks only, as a player would:
// it steers from what the game shows (object positions, the interaction button and its
// highlight, the cards, the route) and never calls game operations itself. After the delivery
// it plays the story's steps from what the screen shows: it answers talks, haggles by typing
// offers, answers the phone and watches (then skips) the cutscene.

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
        // After the delivery, when the story asks for the garage door:
        WaitForStory,
        LeaveCar,
        WalkToGarageDoor,
        OpenGarageDoor,
        Story,
        Done,
        GaveUp,
    };
    void Enter(State s);
    /// Walks toward `target` until the look ray highlights it, then clicks the interaction button.
    bool WalkAndUse(engine::GameObject* target);
    void Release();
    /// The after-delivery stages (the garage door); false once finished.
    bool GarageDoorStages();
    /// One frame of the story: true once it has been played through.
    bool PlayStory();

    /// Before the game scene: in the menu, picks the first character and presses PLAY once.
    void FrontEnd();

    engine::World& world_;
    double timeLimit_;
    bool pressedPlay_ = false;
    State state_ = State::WalkToComputer;
    double stateSince_ = 0;
    std::string message_;
    // The story's progress as the autopilot saw it.
    int offersMade_ = 0;
    float firstOffer_ = 0;
    bool cutsceneSeen_ = false;
    bool skipped_ = false;
    double cutsceneSince_ = -1;
    double lastStoryActivity_ = 0;
    double nextActionAt_ = 0;
    std::string lastSeen_;
};

} // namespace app
