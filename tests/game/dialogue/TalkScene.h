#pragma once
// The talk screens built in code: the one-button, two-choice and haggling screens with their
// line boxes, buttons and talking camera, the player's and the car's controls, on the test kit's
// hub (its canvas and its cash owner).

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/dialogue/BargainSystem.h"
#include "game/dialogue/ChoiceSystem.h"
#include "game/dialogue/DialogueManager.h"
#include "game/gameplay/CashManager.h"
#include "packages/virtual_camera/ConversationCamera.h"
#include "tests/testkit/Probe.h"
#include "tests/testkit/game/HubScene.h"

namespace talktest {

/// One line of a screen: the box (the label's parent) and the label.
struct Line {
    engine::GameObject* box = nullptr;
    engine::Label* label = nullptr;
};

struct TalkScene {
    /// Builds the screens in one load (a fresh preference store, so cash starts at 0) and steps one frame.
    explicit TalkScene(engine::World& world);

    /// Steps whole frames of `dt` seconds for `seconds`.
    void Run(double seconds, double dt = 0.25);
    /// A speaker standing somewhere, facing -z.
    engine::Transform& Speaker(const std::string& name, const engine::Vec3& at);
    /// A probe to hang listeners on.
    testkit::Probe& Probe(const std::string& name);

    engine::World& world;
    std::unique_ptr<hubtest::HubScene> hub;
    engine::GameObject* playerControls = nullptr;
    engine::GameObject* carControls = nullptr;
    packages::virtual_camera::ConversationCamera* camera = nullptr;

    game::DialogueManager* talk = nullptr;
    engine::GameObject* talkScreen = nullptr;
    engine::GameObject* talkButtons = nullptr;
    Line talk1, talk2;
    engine::Button* continueButton = nullptr;

    game::ChoiceSystem* choice = nullptr;
    engine::GameObject* choiceScreen = nullptr;
    engine::GameObject* choiceButtons = nullptr;
    Line choiceLine1, choiceLine2;
    engine::Button* choice1 = nullptr;
    engine::Button* choice2 = nullptr;
    engine::Label* caption1 = nullptr;
    engine::Label* caption2 = nullptr;

    game::BargainSystem* bargain = nullptr;
    engine::GameObject* bargainScreen = nullptr;
    engine::GameObject* bargainButtons = nullptr;
    engine::GameObject* bargainPanel = nullptr;
    Line bargainLine1, bargainLine2;
    engine::Button* buyButton = nullptr;
    engine::InputField* offer = nullptr;

    game::CashManager* cash = nullptr;
};

} // namespace talktest
