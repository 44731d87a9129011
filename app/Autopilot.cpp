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

std::string Autopilot::Stage() const { return Name(static_cast<int>(state_)); }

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
    if (world_.GetTime().time > timeLimit_) {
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
    case State::Story:
        if (PlayStory()) {
            Release();
            message_ = "Autopilot: story played through";
            engine::Log::Info(message_);
            state_ = State::Done;
            return false;
        }
        break;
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
        Enter(State::Story);
        lastStoryActivity_ = world_.GetTime().time;
        return true;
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

// ---- the story after the first delivery ----

namespace {

/// Game seconds without any step of the story showing after which it is over.
constexpr double kStoryPatience = 100;

bool Shown(const engine::Handle<engine::GameObject>& g) { return g && g->ActiveInHierarchy(); }

bool Clickable(const engine::Handle<engine::Button>& b) {
    return b && b->interactable && b->IsActiveAndEnabled();
}

/// The asking price a seller repeats after a refusal ("... stands at 200"), or 0.
float RepeatedPrice(const std::string& line) {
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

bool Autopilot::PlayStory() {
    double now = world_.GetTime().time;
    // A player reads what changed before the next tap.
    if (now < nextActionAt_) return false;
    auto acted = [&] { nextActionAt_ = now + 0.6; };
    auto seen = [&](const std::string& what) {
        lastStoryActivity_ = now;
        if (what == lastSeen_) return;
        lastSeen_ = what;
        engine::Log::Info("Autopilot: " + what);
    };
    // The level steps between the garage door and the talks: the swipe step and the waiting zone.
    Input::SetAxis("Mouse X", 0);
    Input::SetAxis("Horizontal", 0);
    Input::SetAxis("Vertical", 0);
    if (auto* look = world_.FindObjectOfType<game::CameraHandler>(); look && look->checkSwipe) {
        seen("swiping to look around");
        Input::SetAxis("Mouse X", 0.6f);
        return false;
    }
    if (auto* wait = world_.FindObjectOfType<game::StayTrigger>(); wait && wait->IsActiveAndEnabled()) {
        if (auto* mover = world_.FindObjectOfType<game::CharacterMover>()) {
            seen("waiting in the zone that asks for it");
            Vec3 to = wait->GetTransform().Position() - mover->GetTransform().Position();
            to.y = 0;
            if (glm::length(to) > 0.6f) SteerWalker(*mover, wait->GetTransform().Position());
        }
        return false;
    }
    auto* talk = world_.FindObjectOfType<game::DialogueManager>();
    auto* choice = world_.FindObjectOfType<game::ChoiceSystem>();
    auto* haggle = world_.FindObjectOfType<game::BargainSystem>();
    auto* phone = world_.FindObjectOfType<game::CallTranscript>();
    auto* cutscene = world_.FindObjectOfType<game::timelineManager>();
    if (!talk && !choice && !haggle && !phone && !cutscene) return true; // a scene without a story

    // Appended, not "'" + text: GCC 12 reports a false overlap there in optimised builds (-Wrestrict).
    auto said = [](const engine::Handle<engine::Label>& a, const engine::Handle<engine::Label>& b) {
        std::string s = "'";
        s += a ? a->text : std::string();
        s += "' / '";
        s += b ? b->text : std::string();
        s += '\'';
        return s;
    };
    if (talk && Shown(talk->DialogueScreen)) {
        seen("reading a talk: " + said(talk->dialogue1, talk->dialogue2));
        if (Shown(talk->DialogueButtons) && Clickable(talk->ContinueBtn)) {
            seen("continuing the talk");
            Click(world_, *talk->ContinueBtn);
            acted();
        }
        return false;
    }
    if (choice && Shown(choice->ChoiceScreen)) {
        seen("reading a choice: " + said(choice->dialogue1, choice->dialogue2));
        if (Shown(choice->DialogueButtons) && Clickable(choice->Choice1)) {
            seen("answering '" + (choice->choice1text ? choice->choice1text->text : std::string()) + "'");
            Click(world_, *choice->Choice1);
            acted();
        }
        return false;
    }
    if (haggle && Shown(haggle->TalkingScreen)) {
        seen("listening to a seller: " + said(haggle->dialogue1, haggle->dialogue2));
        if (!Shown(haggle->DialogueButtons)) return false;
        engine::InputField* field = haggle->offerInput.Get();
        engine::Button* approve = GuardedButton(world_, field);
        if (!Shown(haggle->BargainPanel)) {
            if (offersMade_ < 2 && Clickable(haggle->bargainButton)) {
                seen(offersMade_ == 0 ? "bargaining" : "bargaining again");
                Click(world_, *haggle->bargainButton);
                acted();
            } else if (Clickable(haggle->buyButton)) {
                seen("buying at the asking price");
                Click(world_, *haggle->buyButton);
                acted();
            }
            return false;
        }
        if (!field || !approve || !field->IsActiveAndEnabled()) return false;
        // Half the cash first (a player trying their luck), then halfway to the asking price.
        float cash = game::CashManager::Instance ? game::CashManager::Instance->totalCash : 0.0f;
        float offer = 0;
        if (offersMade_ == 0) {
            offer = std::floor(cash / 2);
            firstOffer_ = offer;
        } else {
            float asked = RepeatedPrice(haggle->dialogue2 ? haggle->dialogue2->text : std::string());
            offer = std::floor(std::min(cash, (firstOffer_ + asked) / 2));
        }
        while (!field->text.empty())
            field->Backspace();
        std::string typed = engine::text::General(offer);
        field->Type(typed);
        engine::Log::Info("Autopilot: offering " + typed);
        ++offersMade_;
        lastSeen_.clear();
        acted();
        world_.Post([h = engine::Handle<engine::Button>(approve)] {
            if (engine::Button* b = h.Get(); b && !b->Click())
                engine::Log::Info("Autopilot: the offer button is locked by the price guard");
        });
        return false;
    }
    if (phone && Clickable(phone->phoneRinging)) {
        seen("answering the phone");
        Click(world_, *phone->phoneRinging);
        acted();
        return false;
    }
    if (phone && phone->dialogueText && phone->dialogueText->IsActiveAndEnabled()) {
        seen("listening to the call");
        return false;
    }
    engine::Director* director = cutscene ? cutscene->_Director.Get() : nullptr;
    if (director && director->State() != engine::PlayState::Stopped) {
        if (!cutsceneSeen_) cutsceneSince_ = now;
        cutsceneSeen_ = true;
        seen("watching the cutscene");
        // Watch a good part of it, then skip to its last moment as an impatient player does.
        if (now - cutsceneSince_ > 5.0 && !skipped_) {
            if (engine::Button* skip = SkipButton(world_)) {
                skipped_ = true;
                seen("skipping the rest of the cutscene");
                Click(world_, *skip);
            }
        }
        return false;
    }
    if (cutsceneSeen_) return true;
    // Nothing of the story shows for a while: there is no more of it (a level may hold the story
    // back for a long while, as the night shift does).
    return now - lastStoryActivity_ > kStoryPatience;
}

} // namespace app
