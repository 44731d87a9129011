#pragma once
// The garage store: lists the upgrades with name and price, previews the picked one's objects,
// sells it for cash, and plays the garage's background music with a stored choice of clip.

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/frontend/Upgrade.h"

namespace engine {
class Button;
class Image;
class Label;
} // namespace engine

namespace game {

class StoreUpgrades : public engine::Behaviour {
public:
    // ---- designer data, in the game's declaration order ----
    /// The catalogue, by upgrade ID.
    std::vector<Upgrade> Upgrades;
    /// One per upgrade, same order; each carries an image and a label on itself or a child.
    std::vector<engine::Handle<engine::Button>> upgradeButtons;
    /// Highlight images for SelectButton; their count bounds EnableOnlyPurchased.
    std::vector<engine::Handle<engine::Image>> SelectionImages;
    engine::Color SelectionColor = engine::Color::White();
    /// Buys the picked upgrade.
    engine::Handle<engine::Button> BuyButton;
    /// The background-music choices.
    std::vector<engine::AssetRef<engine::AudioClip>> BGMclips;
    /// Plays the background music.
    engine::Handle<engine::AudioSource> Bgm;

    /// Highlights selection image `x` (white with black labels for the others).
    void SelectButton(int x);
    /// Shows the objects of bought upgrades only.
    void EnableOnlyPurchased();
    /// Steps the music by `x`, wrapping to the first or last clip; stores "BGM" and plays it.
    void ChangeBGM(int x);

    /// Index of the current music clip.
    int CurrentClip() const { return bgmclip; }
    /// Whether upgrade `i` is bought ("Upgrade_" + i is 1 or more).
    static bool IsBought(int i);

protected:
    void OnStart() override;

private:
    void AddMethod(int i);
    void SelectUpgrade(int x);
    void BuyUpgrade(int x);
    /// Names the first limit of the scene data that does not hold, or "" when all do.
    std::string CheckData() const;

    int bgmclip = 0;
};

void RegisterStoreUpgrades();

} // namespace game
