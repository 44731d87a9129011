#pragma once
// The record of one phone call: its sentences and the voice clip spoken with each.

#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace game {

struct Dialogue {
    /// The sentences in speaking order.
    std::vector<std::string> sentences;
    /// Clip k is spoken with sentence k.
    std::vector<engine::AssetRef<engine::AudioClip>> dialogueClip;
};

} // namespace game
