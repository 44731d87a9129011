#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Widgets.h"
#include "game/character/CharacterMover.h"
#include "game/gameplay/DeliverBox.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GarageDoor.h"
#include "game/gameplay/OrderGenerator.h"
#include "game/gameplay/PC.h"
#include "game/vehicles/Drivable.h"
#include "packages/minimap/Minimap.h"
#include "packages/outline/Outline.h"

namespace app {

using engine::Input;
using engine::Vec3;
namespace math = engine::math;

namespace {

const char* Name(int state) {
    static const char* names[] = {"walking to the computer",
                                  "accepting the order",
                                  "waiting for the packing",
                                  "walking to the box",
                                  "walking to the car",
                                  "driving to the zone",
                                  "waiting for the story",
                                  "leaving the car",
                                  "walking to the garage door",
                                  "opening the garage door",
                                  "done",
                                  "given up"};
    return names[state];
}

/// The shown highlight of an object (its own, or its body's).
bool Highlighted(engine::GameObject& g) {
    auto* outline = g.GetComponentInParent<packages::outline::Outline>();
    return outline && outline->IsEnabled();
}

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
    Vec3 d = to - mover.Cam->Position();
    d.y = 0;
    float error = glm::length(d) < 0.5f
                      ? 0.0f
                      : math::DeltaAngle(mover.Cam->EulerAngles().y, std::atan2(d.x, d.z) * math::kRad2Deg);
    Input::SetAxis("Mouse X", std::clamp(error / 30.0f, -1.0f, 1.0f));
    return error;
}

/// Axis values that move the walker toward `to`, relative to its camera's yaw.
void SteerWalker(game::CharacterMover& mover, const Vec3& to) {
    Vec3 d = to - mover.GetTransform().Position();
    d.y = 0;
    if (glm::length(d) < 0.05f) {
        Input::SetAxis("Horizontal", 0);
        Input::SetAxis("Vertical", 0);
        return;
    }
    float wanted = std::atan2(d.x, d.z);
    float camYaw = mover.Cam->EulerAngles().y * math::kDeg2Rad;
    Input::SetAxis("Horizontal", std::sin(wanted - camYaw));
    Input::SetAxis("Vertical", std::cos(wanted - camYaw));
}

} // namespace

Autopilot::Autopilot(engine::World& world, double timeLimit) : world_(world), timeLimit_(timeLimit) {}

void Autopilot::Enter(State s) {
    state_ = s;
    stateSince_ = world_.GetTime().time;
    engine::Log::Info(std::string("Autopilot: ") + Name(static_cast<int>(s)));
}

void Autopilot::Release() {
    Input::SetAxis("Horizontal", 0);
    Input::SetAxis("Vertical", 0);
    Input::SetAxis("Jump", 0);
    Input::SetAxis("Mouse X", 0);
}

bool Autopilot::WalkAndUse(engine::GameObject* target) {
    auto* mover = world_.FindObjectOfType<game::CharacterMover>();
    game::GameManager* hub = game::GameManager::Instance.Get();
    if (!mover || !hub || !target) return false;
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

bool Autopilot::BeforeFrame() {
    if (state_ == State::Done || state_ == State::GaveUp) return false;
    if (world_.GetTime().frameCount == 0) Enter(State::WalkToComputer);
    if (world_.GetTime().time > timeLimit_) {
        message_ = std::string("Autopilot: gave up while ") + Name(static_cast<int>(state_)) + " after " +
                   std::to_string(static_cast<int>(timeLimit_)) + " s";
        Release();
        state_ = State::GaveUp;
        engine::Log::Error(message_);
        return false;
    }
    game::GameManager* hub = game::GameManager::Instance.Get();
    if (!hub) return true; // the scene is still starting
    switch (state_) {
    case State::WalkToComputer: {
        auto* pc = world_.FindObjectOfType<game::PC>();
        if (WalkAndUse(pc ? &pc->GetGameObject() : nullptr)) Enter(State::AcceptCard);
        break;
    }
    case State::AcceptCard: {
        if (!hub->PCPanel->ActiveInHierarchy()) break; // the panel opens with the click
        for (auto* card : hub->PCPanel->GetComponentsInChildren<game::OrderDetails>()) {
            if (card->IsDestroyPending() || !card->acceptBtn) continue;
            Click(world_, *card->acceptBtn);
            Enter(State::WaitForBox);
            break;
        }
        break;
    }
    case State::WaitForBox:
        if (world_.FindObjectOfType<game::DeliverBox>()) Enter(State::WalkToBox);
        break;
    case State::WalkToBox: {
        auto* box = world_.FindObjectOfType<game::DeliverBox>();
        if (WalkAndUse(box ? &box->GetGameObject() : nullptr)) Enter(State::WalkToCar);
        break;
    }
    case State::WalkToCar: {
        // Wait for the box to be in the hands before going on.
        if (world_.FindObjectOfType<game::DeliverBox>()) break;
        auto* car = world_.FindObjectOfType<game::Drivable>();
        if (WalkAndUse(car ? &car->GetGameObject() : nullptr)) Enter(State::Drive);
        break;
    }
    case State::Drive: {
        auto* car = world_.FindObjectOfType<game::Drivable>();
        packages::minimap::MinimapRoute* route = hub->RouteManager.Get();
        if (!car || !route || !route->destination) break;
        engine::GameObject& point = route->destination->GetGameObject();
        if (!point.ActiveInHierarchy()) break;
        // The zone is the "Finish" child of the delivery point; done once it is switched off.
        engine::GameObject* zone = nullptr;
        for (engine::Transform* c : point.GetTransform().Children())
            if (c->GetGameObject().tag == "Finish") zone = &c->GetGameObject();
        if (!zone) break;
        if (!zone->ActiveSelf()) {
            Release();
            message_ = "Autopilot: delivery complete";
            engine::Log::Info(message_);
            Input::SetAxis("Jump", 1); // keep the car standing
            Enter(State::WaitForStory);
            break;
        }
        engine::Transform& t = car->GetTransform();
        Vec3 to = zone->GetTransform().Position() - t.Position();
        to.y = 0;
        float distance = glm::length(to);
        float wanted = std::atan2(to.x, to.z) * math::kRad2Deg;
        float error = math::DeltaAngle(t.EulerAngles().y, wanted);
        auto* body = car->GetGameObject().GetComponent<engine::Rigidbody>();
        float speed = body ? glm::length(body->Velocity()) : 0.0f;
        float wantedSpeed = distance > 25 ? 10.0f : distance > 4 ? 4.0f : 0.0f;
        Input::SetAxis("Horizontal", std::clamp(error / 25.0f, -1.0f, 1.0f));
        if (distance <= 4) {
            Input::SetAxis("Vertical", 0);
            Input::SetAxis("Jump", 1); // hold it in the zone
        } else {
            Input::SetAxis("Jump", 0);
            Input::SetAxis("Vertical", speed < wantedSpeed ? 1.0f : (speed > wantedSpeed + 2 ? -0.5f : 0.0f));
        }
        break;
    }
    case State::WaitForStory:
    case State::LeaveCar:
    case State::WalkToGarageDoor:
    case State::OpenGarageDoor:
        return GarageDoorStages();
    case State::Done:
    case State::GaveUp:
        break;
    }
    return true;
}

// ---- after the first delivery: the garage door, when the story shows its marker ----

bool Autopilot::GarageDoorStages() {
    game::GameManager& hub = *game::GameManager::Instance;
    auto* door = world_.FindObjectOfType<game::GarageDoor>();
    auto finish = [this](const char* message) {
        Release();
        if (*message) {
            message_ = message;
            engine::Log::Info(message_);
        }
        state_ = State::Done;
        return false;
    };
    switch (state_) {
    case State::WaitForStory:
        if (door && door->HUD && door->HUD->ActiveInHierarchy())
            Enter(State::LeaveCar);
        else if (world_.GetTime().time - stateSince_ > 2.0)
            return finish(""); // nothing more asked
        break;
    case State::LeaveCar:
        if (!hub.VehicleCanvas->ActiveInHierarchy()) {
            Enter(State::WalkToGarageDoor);
            break;
        }
        for (auto* button : hub.VehicleCanvas->GetComponentsInChildren<engine::Button>())
            if (button->GetGameObject().name == "Exit" && world_.GetTime().time - stateSince_ > 0.5) {
                Input::SetAxis("Jump", 0);
                Click(world_, *button);
                stateSince_ = world_.GetTime().time; // one click, then wait for the walker
            }
        break;
    case State::WalkToGarageDoor:
        if (door && WalkAndUse(&door->GetGameObject())) Enter(State::OpenGarageDoor);
        break;
    case State::OpenGarageDoor:
        if (door && door->GetGameObject().Layer() == 0) return finish("Autopilot: garage door open");
        break;
    default:
        break;
    }
    return true;
}

} // namespace app
