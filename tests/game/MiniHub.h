#pragma once
// The least of a game hub that level steps call into: levels, the secretary panel with its
// sound, the joystick and the labels the start fills. Built in one load; the first frame runs.

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/gameplay/GameManager.h"

namespace minihub {

struct MiniHub {
    explicit MiniHub(engine::World& w, double firstFrame = 1.0 / 60, int levelCount = 4) {
        game::RegisterGameTypes();
        {
            engine::World::LoadScope scope(w);
            auto& hubObject = w.CreateObject("Hub");
            hub = &hubObject.AddComponent<game::GameManager>();
            hub->notificationSound = &hubObject.AddComponent<engine::AudioSource>();
            hub->cashText = &w.CreateObject("Cash").AddComponent<engine::Label>();
            hub->gearText = &w.CreateObject("Gear").AddComponent<engine::Label>();
            hub->GarageTitle = &w.CreateObject("Sign").AddComponent<engine::WorldText>();
            engine::GameObject& panel = w.CreateObject("Secretary");
            panel.SetActive(false);
            hub->SecretaryPanel = &panel;
            secretary = &w.CreateObject("Message", &panel.GetTransform()).AddComponent<engine::Label>();
            hub->SecretaryMessage = secretary;
            joystick = &w.CreateObject("Joystick");
            joystick->SetActive(false);
            hub->joystick = joystick;
            player = &w.CreateObject("Player");
            hub->ActivePlayer = &player->GetTransform();
            for (int i = 0; i < levelCount; ++i) {
                levels.push_back(&w.CreateObject("Level" + std::to_string(i)));
                levels.back()->SetActive(false);
                hub->Levels.emplace_back(levels.back());
            }
        }
        w.Step(firstFrame);
    }

    /// The index of the one active level, or -1.
    int ActiveLevel() const {
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (levels[i]->ActiveSelf()) return static_cast<int>(i);
        return -1;
    }

    game::GameManager* hub = nullptr;
    engine::Label* secretary = nullptr;
    engine::GameObject* joystick = nullptr;
    engine::GameObject* player = nullptr;
    std::vector<engine::GameObject*> levels;
};

} // namespace minihub
