/*
 * Plays the game one frame at a time, through input axes and posted button clicks. BeforeFrame
 * checks the end states and the time limit, then either gets through the menu or runs Play, which
 * asks StoryScreens, GarageDoor and Deliveries in that order and stops at the first that claims
 * the frame. They look at the world afresh on every call instead of following a stored plan. The
 * state mostly names the stage for the log and starts its timers; it picks the path only while the
 * garage door opens and at the two ends.
 */
#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/text/NumberText.h"
#include "engine/timeline/Director.h"
#include "engine/ui/Widgets.h"
#include "game/character/CameraHandler.h"
#include "game/character/CharacterMover.h"
#include "game/dialogue/BargainSystem.h"
#include "game/dialogue/CallTranscript.h"
#include "game/dialogue/ChoiceSystem.h"
#include "game/dialogue/DialogueManager.h"
#include "game/dialogue/timelineManager.h"
#include "game/gameplay/CashManager.h"
#include "game/gameplay/DeliverBox.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GarageDoor.h"
#include "game/gameplay/OrderGenerator.h"
#include "game/gameplay/PC.h"
#include "game/gameplay/level_steps/StayTrigger.h"
#include "game/vehicles/Drivable.h"
#include "packages/minimap/Minimap.h"
#include "packages/outline/Outline.h"

namespace app {

using engine::Input;
using engine::Vec3;
namespace math = engine::math;

namespace {

// The texts stand in the order of Autopilot::State, whose value is the unchecked index: Drive is 5
// and gives "driving to the zone". A state added in the header needs its text at the same position
// here.
const char* Name(int state) {
    static const char* names[] = {"walking to the computer",
                                  "accepting the order",
                                  "waiting for the packing",
                                  "walking to the box",
                                  "walking to the car",
                                  "driving to the zone",
                                  "driving back to the garage",
                                  "leaving the car",
                                  "walking to the garage door",
                                  "opening the garage door",
                                  "buying in the shop",
                                  "playing the story",
                                  "done",
                                  "given up"};
    return names[state];
}

/// The shown highlight of an object (its own, or its body's).
bool Highlighted(engine::GameObject& g) {
    auto* outline = g.GetComponentInParent<packages::outline::Outline>();
    return outline && outline->IsEnabled();
}

// The posted call holds a handle and a copy of the path, not the reference, because the button may
// be gone by the time it runs. The click is then logged but not made.
void Click(engine::World& world, engine::Button& button) {
    engine::Handle<engine::Button> h(button);
    std::string path = button.GetGameObject().Path();
    world.Post([h, path] {
        engine::Log::Info("Autopilot: click '" + path + "'");
        if (engine::Button* b = h.Get()) b->Click();
    });
}

/// Look input that turns the orbit camera toward `to`, as a player swiping the screen would;
/// returns how far off the camera's yaw still is (degrees).
float TurnCamera(game::CharacterMover& mover, const Vec3& to) {
    // Only the horizontal direction counts. Closer than half a metre that direction swings wildly,
    // so the error is taken as 0, which also lets WalkAndUse go on walking.
    Vec3 d = to - mover.Cam->Position();
    d.y = 0;
    float error = glm::length(d) < 0.5f
                      ? 0.0f
                      : math::DeltaAngle(mover.Cam->EulerAngles().y, std::atan2(d.x, d.z) * math::kRad2Deg);
    // The swipe is proportional up to 30 degrees and full beyond: an error of 15 gives 0.5, one of
    // 90 gives 1. Easing off near the target avoids swinging past it.
    Input::SetAxis("Mouse X", std::clamp(error / 30.0f, -1.0f, 1.0f));
    return error;
}

/// Axis values that move the walker toward `to`, relative to its camera's yaw.
void SteerWalker(game::CharacterMover& mover, const Vec3& to) {
    Vec3 d = to - mover.GetTransform().Position();
    d.y = 0;
    // A direction taken from a nearly zero vector means nothing, so the walker stops here.
    if (glm::length(d) < 0.05f) {
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
        return;
    }
    // The angle runs from +z toward +x, as the yaw does. With the target at 90 degrees and the
    // camera at 0 the result is Horizontal 1, Vertical 0; with the camera at 90 too it is 0 and 1.
    // Sine and cosine of one angle keep the push at full strength in every direction.
    float wanted = std::atan2(d.x, d.z);
    float camYaw = mover.Cam->EulerAngles().y * math::kDeg2Rad;
    Input::SetAxis("Horizontal", std::sin(wanted - camYaw));
    Input::SetAxis("Vertical", std::cos(wanted - camYaw));
}

} // namespace

std::string Autopilot::Stage() const { return Name(static_cast<int>(state_)); }

Autopilot::Autopilot(engine::World& world, double timeLimit) : world_(world), timeLimit_(timeLimit) {}

// Restarts both clocks along with the stage. LeaveTheCar measures its braking time from
// stateSince_, and without a fresh stuckSince_ a drive that follows a long walk would start by
// backing up.
void Autopilot::Enter(State s) {
    state_ = s;
    stateSince_ = world_.GetTime().time;
    stuckSince_ = stateSince_;
    engine::Log::Info(std::string("Autopilot: ") + Name(static_cast<int>(s)));
}

// Made for calls on every frame: repeating the current stage leaves its clocks running, where
// Enter would restart them each time.
void Autopilot::Be(State s) {
    if (state_ != s) Enter(s);
}

// This lets go of the brake (Jump) as well, so a caller that wants the car to stay put has to set
// Jump again afterwards, as Deliveries does.
void Autopilot::Release() {
    Input::SetAxis("Horizontal", 0);
    Input::SetAxis("Vertical", 0);
    Input::SetAxis("Jump", 0);
    Input::SetAxis("Mouse X", 0);
}

// Gives true just on the frame that posts the click; until then it needs a call every frame. A
// missing walker, hub or target gives false and leaves the axes as they are.
bool Autopilot::WalkAndUse(engine::GameObject* target) {
    auto* mover = world_.FindObjectOfType<game::CharacterMover>();
    game::GameManager* hub = game::GameManager::Instance.Get();
    if (!mover || !hub || !target) return false;
    // One button serves whatever can be used, so its being shown is not enough: the target's own
    // highlight tells that the press would go to this object and not to a neighbour.
    engine::Button& button = *hub->interactionButton;
    if (button.GetGameObject().ActiveInHierarchy() && Highlighted(*target)) {
        Release();
        Click(world_, button);
        return true;
    }
    // Look first, then walk: the look ray goes where the camera looks.
    if (std::abs(TurnCamera(*mover, target->GetTransform().Position())) > 25) {
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
        return false;
    }
    SteerWalker(*mover, target->GetTransform().Position());
    return false;
}

// Nothing is pressed until both objects are there and active, so the two clicks go out together,
// the character before PLAY. pressedPlay_ keeps later frames from pressing again while the game
// scene loads; BeforeFrame clears it once a GameManager exists.
void Autopilot::FrontEnd() {
    if (pressedPlay_) return;
    engine::GameObject* slot = world_.FindObject("Canvas/CharacterSelect/Slot0");
    engine::GameObject* play = world_.FindObject("Canvas/Play");
    if (!slot || !play || !slot->ActiveInHierarchy() || !play->ActiveInHierarchy()) return;
    auto* pick = slot->GetComponent<engine::Button>();
    auto* press = play->GetComponent<engine::Button>();
    if (!pick || !press) return;
    Click(world_, *pick);
    Click(world_, *press);
    pressedPlay_ = true;
}

bool Autopilot::BeforeFrame() {
    if (state_ == State::Done || state_ == State::GaveUp) return false;
    if (world_.GetTime().frameCount == 0) Enter(State::WalkToComputer);
    // Tested before the menu branch, so the limit also ends a run that never gets as far as the
    // game scene.
    if (world_.GetTime().time > timeLimit_) {
        // The text has to be built before state_ changes, since it names the stage that ran out of
        // time.
        message_ = std::string("Autopilot: gave up while ") + Name(static_cast<int>(state_)) + " after " +
                   std::to_string(static_cast<int>(timeLimit_)) + " s";
        Release();
        state_ = State::GaveUp;
        engine::Log::Error(message_);
        return false;
    }
    game::GameManager* hub = game::GameManager::Instance.Get();
    if (!hub) {
        FrontEnd(); // a loading screen or the menu; else the scene is still starting
        return true;
    }
    if (pressedPlay_) {
        // The game scene came after the menu: its stages start now.
        pressedPlay_ = false;
        Enter(State::WalkToComputer);
    }
    return Play();
}

namespace {

/// Game seconds between two taps on the same kind of button (a player reads what changed first).
constexpr double kTapPause = 0.6;

bool Shown(const engine::Handle<engine::GameObject>& g) { return g && g->ActiveInHierarchy(); }

bool Clickable(const engine::Handle<engine::Button>& b) {
    return b && b->interactable && b->IsActiveAndEnabled();
}

/// Horizontal distance (m).
float Flat(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    d.y = 0;
    return glm::length(d);
}

/// A shown, clickable button below `root` named `name`, or null.
engine::Button* ButtonNamed(engine::GameObject& root, const std::string& name) {
    for (auto* b : root.GetComponentsInChildren<engine::Button>())
        if (b->GetGameObject().name == name && b->interactable && b->IsActiveAndEnabled()) return b;
    return nullptr;
}

/// A shown button below `root` whose click list calls `method`, or null.
engine::Button* ButtonCalling(engine::GameObject& root, const char* method) {
    // Finds the button by what its click is wired to, not by its object's name. Listeners without
    // a method are passed over.
    for (auto* b : root.GetComponentsInChildren<engine::Button>()) {
        if (!b->interactable || !b->IsActiveAndEnabled()) continue;
        for (const auto& l : b->onClick.SceneListeners())
            if (l.method && l.method->name == method) return b;
    }
    return nullptr;
}

/// The nearest box lying in the town (not yet picked up), or null.
engine::GameObject* LooseBox(engine::World& world, const Vec3& from) {
    engine::GameObject* best = nullptr;
    // Boxes already marked for destruction are still in the object list and must not be walked to.
    // Of two boxes equally far away the first in the list wins.
    for (engine::GameObject* g : world.Objects()) {
        if (!g->ActiveInHierarchy() || g->IsDestroyPending() || !g->GetComponent<game::DeliverBox>())
            continue;
        if (!best || Flat(g->GetTransform().Position(), from) < Flat(best->GetTransform().Position(), from))
            best = g;
    }
    return best;
}

/// The delivery zone to drive to: the route's, when it is on, else the nearest one that is on.
engine::GameObject* OpenZone(engine::World& world, game::GameManager& hub, const Vec3& from) {
    // A destination with none of its "Finish" children active does not end the search: the scan
    // below then takes the nearest active one that has a trigger collider.
    if (packages::minimap::MinimapRoute* route = hub.RouteManager.Get(); route && route->destination) {
        for (engine::Transform* c : route->destination->Children())
            if (c->GetGameObject().tag == "Finish" && c->GetGameObject().ActiveInHierarchy())
                return &c->GetGameObject();
    }
    engine::GameObject* best = nullptr;
    for (engine::GameObject* g : world.Objects()) {
        if (g->tag != "Finish" || !g->ActiveInHierarchy()) continue;
        auto* c = g->GetComponent<engine::Collider>();
        if (!c || !c->IsTrigger()) continue;
        if (!best || Flat(g->GetTransform().Position(), from) < Flat(best->GetTransform().Position(), from))
            best = g;
    }
    return best;
}

/// The first order card that is not on its way out, or null.
game::OrderDetails* FirstCard(game::GameManager& hub) {
    // The search includes inactive cards (the `true`), so an order is found while the computer's
    // panel is closed. That is what sends Deliveries to the computer in the first place.
    for (auto* card : hub.PCPanel->GetComponentsInChildren<game::OrderDetails>(true))
        if (!card->IsDestroyPending() && card->acceptBtn) return card;
    return nullptr;
}

/// The asking price a seller repeats after a refusal ("... stands at 200"), or 0.
float RepeatedPrice(const std::string& line) {
    // Takes what follows the last space: "... stands at 200" gives 200. A line without a space, or
    // one whose last word is not a number, gives 0.
    std::size_t at = line.find_last_of(' ');
    if (at == std::string::npos) return 0;
    return engine::text::TryParseFloat(line.substr(at + 1)).value_or(0.0f);
}

/// The button that a price guard keeps for this field (the one that submits an offer), or null.
engine::Button* GuardedButton(engine::World& world, const engine::InputField* field) {
    for (engine::GameObject* g : world.Objects())
        for (auto* guard : g->GetComponents<game::CashController>())
            if (field && guard->inputPrice == field) return guard->ApproveButton.Get();
    return nullptr;
}

/// A shown button that skips the cutscene (its click list calls skipScene), or null.
engine::Button* SkipButton(engine::World& world) {
    for (engine::GameObject* g : world.Objects()) {
        if (!g->ActiveInHierarchy()) continue;
        auto* b = g->GetComponent<engine::Button>();
        if (!b || !b->interactable || !b->IsEnabled()) continue;
        for (const auto& l : b->onClick.SceneListeners())
            if (l.method && l.method->name == "skipScene") return b;
    }
    return nullptr;
}

} // namespace

bool Autopilot::Play() {
    // The hub is dereferenced without a test here and in the steps below, which is sound only
    // because BeforeFrame returns early while there is none.
    game::GameManager& hub = *game::GameManager::Instance;
    auto* car = world_.FindObjectOfType<game::Drivable>();
    // Must happen before any driving: the first position seen becomes home_, which ReachOnFoot
    // later treats as the garage.
    if (car && !homeKnown_) {
        home_ = car->GetTransform().Position();
        homeKnown_ = true;
    }
    // Only a changed hint is searched. Deliveries clears lightsAsked_ after its click, and the
    // same hint still on show must not set it again.
    if (hub.SecretaryMessage && hub.SecretaryMessage->text != lastHint_) {
        lastHint_ = hub.SecretaryMessage->text;
        if (lastHint_.find("LIGHTS") != std::string::npos) lightsAsked_ = true;
    }
    // The open end after the story: its last level is on.
    if (!hub.Levels.empty() && hub.currentLevel >= static_cast<int>(hub.Levels.size()) - 1) {
        // Levels count from 0, so with five of them this point is reached at currentLevel 4.
        Release();
        message_ = "Autopilot: story played through";
        engine::Log::Info(message_);
        state_ = State::Done;
        return false;
    }
    // Drops the last frame's swipe before the steps run, so the camera turns only while one of
    // them asks for it again.
    Input::SetAxis("Mouse X", 0);
    // The first step to return true ends the frame; a later one would overwrite the axes it has
    // just set.
    if (StoryScreens()) return true;
    if (GarageDoor()) return true;
    Deliveries();
    return true;
}

bool Autopilot::DriveTo(const Vec3& target, float near) {
    auto* car = world_.FindObjectOfType<game::Drivable>();
    if (!car) return false;
    double now = world_.GetTime().time;
    engine::Transform& t = car->GetTransform();
    Vec3 to = target - t.Position();
    // Height is left out, so a target above or below the car still counts as reached.
    to.y = 0;
    float distance = glm::length(to);
    float wanted = std::atan2(to.x, to.z) * math::kRad2Deg;
    float error = math::DeltaAngle(t.EulerAngles().y, wanted);
    auto* body = car->GetGameObject().GetComponent<engine::Rigidbody>();
    float speed = body ? glm::length(body->Velocity()) : 0.0f;
    // Inside the radius the car brakes, and true comes only once it is slower than 0.5. Renewing
    // stuckSince_ keeps the standing car from being taken for a stuck one.
    if (distance <= near) {
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
        Input::SetAxis("Jump", 1); // hold it there
        stuckSince_ = now;
        return speed < 0.5f;
    }
    // Jump may still be held from an earlier stop or from LeaveTheCar, and the car would pull
    // against its own brake.
    Input::SetAxis("Jump", 0);
    // Backing up with the wheels the other way turns the nose toward the target: a turn in three
    // moves where the street is too narrow, and the way out when the car is stuck against something.
    if (now < reverseUntil_) {
        Input::SetAxis("Horizontal", reverseSteer_);
        // Speed is a length without direction, so this pushes backward up to 4 and then lets the
        // car roll.
        Input::SetAxis("Vertical", speed < 4 ? -1.0f : 0.0f);
        stuckSince_ = now;
        return false;
    }
    // Two causes start a backing-up move: the target lies more than 100 degrees off the nose, or
    // the speed has not passed 1 for 1.5 seconds. Started at 20.0 it runs until 21.5, and since
    // stuckSince_ is renewed meanwhile, the car then has another 1.5 seconds to get going before
    // it counts as stuck again.
    if (std::abs(error) > 100 || now - stuckSince_ > 1.5) {
        reverseUntil_ = now + 1.5;
        // Opposite to the forward steering below, which turns toward the sign of the error.
        reverseSteer_ = error > 0 ? -1.0f : 1.0f;
        return false;
    }
    float wantedSpeed = distance > 25 ? 10.0f : 4.0f;
    if (speed > 1.0f) stuckSince_ = now;
    // Full lock from 25 degrees on and proportional below: an error of 10 steers 0.4.
    Input::SetAxis("Horizontal", std::clamp(error / 25.0f, -1.0f, 1.0f));
    // A band of 2 above the wanted speed keeps throttle and brake from alternating. More than 25 m
    // away that means gas below 10, rolling from 10 to 12 and braking above; nearer in, the same
    // around 4.
    Input::SetAxis("Vertical", speed < wantedSpeed ? 1.0f : (speed > wantedSpeed + 2 ? -0.5f : 0.0f));
    return false;
}

// Called each frame while the vehicle canvas is up. It goes by time, not by measured speed: half a
// second of braking from the start of the stage, then at most one Exit click per second.
void Autopilot::LeaveTheCar() {
    game::GameManager& hub = *game::GameManager::Instance;
    Be(State::LeaveCar);
    Input::SetAxis("Horizontal", 0);
    Input::SetAxis("Vertical", 0);
    Input::SetAxis("Jump", 1);
    double now = world_.GetTime().time;
    if (now - stateSince_ < 0.5 || now - lastClickAt_ < 1.0) return; // one click, then wait for the walker
    if (engine::Button* exit = ButtonNamed(*hub.VehicleCanvas, "Exit")) {
        Input::SetAxis("Jump", 0);
        Click(world_, *exit);
        lastClickAt_ = now;
    }
}

// True means the player is on foot and may walk straight to the target. Otherwise this call has
// already set the frame's input and the caller should return. The car is fetched only for targets
// within 25 m of home_, and only when it stands more than 5 m from there.
bool Autopilot::ReachOnFoot(engine::GameObject* target) {
    game::GameManager& hub = *game::GameManager::Instance;
    auto* car = world_.FindObjectOfType<game::Drivable>();
    bool driving = hub.VehicleCanvas->ActiveInHierarchy();
    // The computer and the boxes are in the garage: from elsewhere, drive back and park there first.
    bool carFar = car && homeKnown_ && Flat(target->GetTransform().Position(), home_) < 25 &&
                  Flat(car->GetTransform().Position(), home_) > 5;
    if (driving) {
        // Once the car is within 5 m of home_, carFar turns false and the other branch takes over
        // with braking and getting out.
        if (carFar) {
            Be(State::DriveBack);
            DriveTo(home_, 3);
        } else {
            LeaveTheCar();
        }
        return false;
    }
    if (carFar) {
        Be(State::WalkToCar);
        WalkAndUse(&car->GetGameObject());
        return false;
    }
    return true;
}

bool Autopilot::GarageDoor() {
    game::GameManager& hub = *game::GameManager::Instance;
    auto* door = world_.FindObjectOfType<game::GarageDoor>();
    if (!door) return false;
    if (state_ == State::OpenGarageDoor) {
        // The door counts as open when its object's layer becomes 0. Until then the frame is
        // claimed, so Deliveries cannot walk off.
        if (door->GetGameObject().Layer() != 0) return true;
        Release();
        message_ = "Autopilot: garage door open";
        engine::Log::Info(message_);
        // Leaving OpenGarageDoor is what matters here; in that state this branch would run again
        // on every frame.
        Enter(State::Story);
        return true;
    }
    if (!door->HUD || !door->HUD->ActiveInHierarchy()) return false;
    if (hub.VehicleCanvas->ActiveInHierarchy()) {
        LeaveTheCar();
        return true;
    }
    Be(State::WalkToGarageDoor);
    if (WalkAndUse(&door->GetGameObject())) Enter(State::OpenGarageDoor);
    return true;
}

// The tests run from the most pressing to the least: shop panel, zone, box, then the computer. A
// zone is looked for only when no box is left to fetch, so everything is gathered before the
// drive.
void Autopilot::Deliveries() {
    game::GameManager& hub = *game::GameManager::Instance;
    double now = world_.GetTime().time;
    auto* car = world_.FindObjectOfType<game::Drivable>();
    auto* mover = world_.FindObjectOfType<game::CharacterMover>();
    bool driving = hub.VehicleCanvas->ActiveInHierarchy();
    // The point distances are measured from: the car while driving, else the walker, else the
    // origin.
    Vec3 at = driving && car ? car->GetTransform().Position()
                             : (mover ? mover->GetTransform().Position() : Vec3(0.0f));

    // The hands are full and the shop panel opened: buy the carry strap once, else close it.
    if (Shown(hub.ShopPanel)) {
        Be(State::Shop);
        Release();
        // The pause runs from the last tap made here or by LeaveTheCar, as both use lastClickAt_.
        if (now - lastClickAt_ < kTapPause) return;
        // One attempt to buy per round: after it only Close is pressed, whether or not the
        // purchase went through. shopTried_ stays set until the next drive begins.
        engine::Button* buy = shopTried_ ? nullptr : ButtonCalling(*hub.ShopPanel, "CheckCash");
        engine::Button* close = ButtonNamed(*hub.ShopPanel, "Close");
        if (buy || close) Click(world_, buy ? *buy : *close);
        if (buy) shopTried_ = true;
        lastClickAt_ = now;
        return;
    }

    // A delivery zone that is on, with nothing left to pick up: drive there.
    engine::GameObject* box = LooseBox(world_, at);
    // Until the shop has been tried, full hands still count as free. With 2 of 2 boxes held the
    // walker goes for a third, which is how the shop panel comes up; after the attempt the box is
    // dropped as a goal and the zone gets its turn.
    bool handsFree = hub.boxInHandCount < hub.boxInHandCapacity || !shopTried_;
    if (box && !handsFree) box = nullptr; // the shop said no: go with what the hands hold
    engine::GameObject* zone = box ? nullptr : OpenZone(world_, hub, at);
    // A zone that was being driven to and is now switched off means the delivery went through.
    // Clearing the handle makes this report once.
    if (zone_ && !zone_->ActiveSelf()) {
        Release();
        message_ = "Autopilot: delivery complete";
        engine::Log::Info(message_);
        zone_ = {};
        Input::SetAxis("Jump", 1); // keep the car standing
    }
    if (zone) {
        if (!driving) {
            Be(State::WalkToCar);
            if (car) WalkAndUse(&car->GetGameObject());
            return;
        }
        Be(State::Drive);
        // The next load may need the shop again, so its single attempt is given back here.
        shopTried_ = false;
        zone_ = engine::Handle<engine::GameObject>(*zone);
        // The request stays pending until a Lights button can be clicked, so a canvas that does
        // not show one yet only delays it.
        if (lightsAsked_ && car && car->lights && !car->lights->ActiveSelf()) {
            if (engine::Button* lights = ButtonNamed(*hub.VehicleCanvas, "Lights")) {
                Click(world_, *lights);
                lightsAsked_ = false;
            }
        }
        DriveTo(zone->GetTransform().Position(), 4);
        return;
    }
    if (box) {
        // May spend many frames on driving back and getting out before the walk to the box starts.
        if (!ReachOnFoot(box)) return;
        Be(State::WalkToBox);
        WalkAndUse(box);
        return;
    }
    game::OrderDetails* card = FirstCard(hub);
    if (Shown(hub.PCPanel) && !card) {
        // The order is taken: close the computer's panel.
        if (engine::Button* close = ButtonNamed(*hub.PCPanel, "Close");
            close && now - lastClickAt_ >= kTapPause) {
            Click(world_, *close);
            lastClickAt_ = now;
        }
    }
    // Packing, or a gate that waits for something in the hands: stand by.
    if (Shown(hub.deliveryInfoBox) || (!card && hub.boxInHandCount > 0)) {
        Be(State::WaitForBox);
        Release();
        // After Release, not before it, or the brake would be let go again.
        if (driving) Input::SetAxis("Jump", 1);
        return;
    }
    // Nothing to fetch, deliver or accept: stand still and leave the stage as it was.
    if (!card) {
        Release();
        if (driving) Input::SetAxis("Jump", 1);
        return;
    }
    if (Shown(hub.PCPanel)) {
        Be(State::AcceptCard);
        Release();
        if (now - lastClickAt_ < kTapPause) return;
        // A card whose accept button is off cannot be taken now. Closing the panel leads back here
        // later: the card is still found while hidden, so the walker returns to the computer.
        if (card->acceptBtn->IsActiveAndEnabled()) {
            Click(world_, *card->acceptBtn);
        } else if (engine::Button* close = ButtonNamed(*hub.PCPanel, "Close")) {
            Click(world_, *close);
        }
        lastClickAt_ = now;
        return;
    }
    auto* pc = world_.FindObjectOfType<game::PC>();
    if (!pc || !ReachOnFoot(&pc->GetGameObject())) return;
    Be(State::WalkToComputer);
    WalkAndUse(&pc->GetGameObject());
}

// ---- the story's screens and steps ----

bool Autopilot::StoryScreens() {
    // The screens are tested in a fixed order and the first that is up claims the frame, even when
    // there is nothing to press yet. Otherwise GarageDoor or Deliveries would walk off in the
    // middle of a talk.
    double now = world_.GetTime().time;
    // Safe to call every frame with the same text: only a text that differs from the last one is
    // logged.
    auto seen = [&](const std::string& what) {
        Be(State::Story);
        if (what == lastSeen_) return;
        lastSeen_ = what;
        engine::Log::Info("Autopilot: " + what);
    };
    // A player reads what changed before the next tap.
    bool ready = now >= nextActionAt_;
    // A tap at 12.0 makes `ready` true again at 12.6. This clock is separate from lastClickAt_,
    // which times the taps in Deliveries.
    auto acted = [&] { nextActionAt_ = now + kTapPause; };
    if (auto* look = world_.FindObjectOfType<game::CameraHandler>(); look && look->checkSwipe) {
        seen("swiping to look around");
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
        Input::SetAxis("Mouse X", 0.6f);
        return true;
    }
    if (auto* wait = world_.FindObjectOfType<game::StayTrigger>(); wait && wait->IsActiveAndEnabled()) {
        // The zone is waited in on foot, so a driver gets out first.
        if (game::GameManager::Instance->VehicleCanvas->ActiveInHierarchy()) {
            LeaveTheCar();
            return true;
        }
        if (auto* mover = world_.FindObjectOfType<game::CharacterMover>()) {
            seen("waiting in the zone that asks for it");
            Vec3 to = wait->GetTransform().Position() - mover->GetTransform().Position();
            to.y = 0;
            Input::SetAxis("Horizontal", 0);
            Input::SetAxis("Vertical", 0);
            // Steers back only when more than 0.6 m from the middle; nearer than that the zeros
            // set above keep the walker standing.
            if (glm::length(to) > 0.6f) SteerWalker(*mover, wait->GetTransform().Position());
        }
        return true;
    }
    // Each of these may be null, so every branch below tests its own before use.
    auto* talk = world_.FindObjectOfType<game::DialogueManager>();
    auto* choice = world_.FindObjectOfType<game::ChoiceSystem>();
    auto* haggle = world_.FindObjectOfType<game::BargainSystem>();
    auto* phone = world_.FindObjectOfType<game::CallTranscript>();
    auto* cutscene = world_.FindObjectOfType<game::timelineManager>();

    // Appended, not "'" + text: GCC 12 reports a false overlap there in optimised builds (-Wrestrict).
    auto said = [](const engine::Handle<engine::Label>& a, const engine::Handle<engine::Label>& b) {
        std::string s = "'";
        s += a ? a->text : std::string();
        s += "' / '";
        s += b ? b->text : std::string();
        s += '\'';
        return s;
    };
    auto still = [] {
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
    };
    if (talk && Shown(talk->DialogueScreen)) {
        still();
        seen("reading a talk: " + said(talk->dialogue1, talk->dialogue2));
        // The screen can be up before its buttons are; until then the frame is held without a tap.
        if (ready && Shown(talk->DialogueButtons) && Clickable(talk->ContinueBtn)) {
            seen("continuing the talk");
            Click(world_, *talk->ContinueBtn);
            acted();
        }
        return true;
    }
    if (choice && Shown(choice->ChoiceScreen)) {
        still();
        seen("reading a choice: " + said(choice->dialogue1, choice->dialogue2));
        if (ready && Shown(choice->DialogueButtons) && Clickable(choice->Choice1)) {
            seen("answering '" + (choice->choice1text ? choice->choice1text->text : std::string()) + "'");
            Click(world_, *choice->Choice1);
            acted();
        }
        return true;
    }
    if (haggle && Shown(haggle->TalkingScreen)) {
        still();
        seen("listening to a seller: " + said(haggle->dialogue1, haggle->dialogue2));
        if (!ready || !Shown(haggle->DialogueButtons)) return true;
        engine::InputField* field = haggle->offerInput.Get();
        engine::Button* approve = GuardedButton(world_, field);
        if (!Shown(haggle->BargainPanel)) {
            // Bargains at most twice, then buys at the asking price; it also buys at once when the
            // bargain button cannot be clicked. Nothing resets offersMade_, so the count covers
            // the whole run.
            if (offersMade_ < 2 && Clickable(haggle->bargainButton)) {
                seen(offersMade_ == 0 ? "bargaining" : "bargaining again");
                Click(world_, *haggle->bargainButton);
                acted();
            } else if (Clickable(haggle->buyButton)) {
                seen("buying at the asking price");
                Click(world_, *haggle->buyButton);
                acted();
            }
            return true;
        }
        if (!field || !approve || !field->IsActiveAndEnabled()) return true;
        // Half the cash first (a player trying their luck), then halfway to the asking price.
        float cash = game::CashManager::Instance ? game::CashManager::Instance->totalCash : 0.0f;
        // With 150 in cash the first offer is 75. If the seller then repeats 200, the second is
        // (75 + 200) / 2 = 137.5, rounded down to 137 and never above the cash. A price that
        // cannot be read counts as 0, which makes the second offer half the first.
        float offer = 0;
        if (offersMade_ == 0) {
            offer = std::floor(cash / 2);
            firstOffer_ = offer;
        } else {
            float asked = RepeatedPrice(haggle->dialogue2 ? haggle->dialogue2->text : std::string());
            offer = std::floor(std::min(cash, (firstOffer_ + asked) / 2));
        }
        // Empties the field key by key as a player would; the loop relies on each Backspace
        // shortening the text.
        while (!field->text.empty())
            field->Backspace();
        std::string typed = engine::text::General(offer);
        field->Type(typed);
        engine::Log::Info("Autopilot: offering " + typed);
        // Counted before the click, so an offer the guard locks out still uses up one of the two
        // tries.
        ++offersMade_;
        // Forgetting the last text lets the seller's line be logged again even if it has not
        // changed.
        lastSeen_.clear();
        acted();
        // Click() above would drop the button's answer; here it is needed to log a refused press.
        // The handle covers a button that is gone by then.
        world_.Post([h = engine::Handle<engine::Button>(approve)] {
            if (engine::Button* b = h.Get(); b && !b->Click())
                engine::Log::Info("Autopilot: the offer button is locked by the price guard");
        });
        return true;
    }
    if (phone && Clickable(phone->phoneRinging)) {
        still();
        seen("answering the phone");
        if (ready) {
            Click(world_, *phone->phoneRinging);
            acted();
        }
        return true;
    }
    // There is nothing to press during a call, so the frame is just held while its text shows.
    if (phone && phone->dialogueText && phone->dialogueText->IsActiveAndEnabled()) {
        still();
        seen("listening to the call");
        return true;
    }
    engine::Director* director = cutscene ? cutscene->_Director.Get() : nullptr;
    if (director && director->State() != engine::PlayState::Stopped) {
        still();
        // Set on the first frame of a cutscene and not reset, so the five seconds count from the
        // first one seen.
        if (cutsceneSince_ < 0) cutsceneSince_ = now;
        seen("watching the cutscene");
        // Watch a good part of it, then skip to its last moment as an impatient player does.
        if (now - cutsceneSince_ > 5.0 && !skipped_) {
            // skipped_ is set only once a button is found; until then the search repeats each
            // frame.
            if (engine::Button* skip = SkipButton(world_)) {
                skipped_ = true;
                seen("skipping the rest of the cutscene");
                Click(world_, *skip);
            }
        }
        return true;
    }
    return false;
}

} // namespace app
