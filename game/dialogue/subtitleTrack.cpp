/*
 * Turns subtitle clips on a timeline into text on a label. Each clip creates a node carrying its
 * text, the track creates the mixer node, and MixFrame reads the weighted inputs and writes one
 * text and its opacity to the bound label.
 */
#include "game/dialogue/subtitleTrack.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

namespace game {

engine::Playable& subtitleClip::CreateNode(engine::PlayableGraph& graph, engine::GameObject& owner) const {
    (void)owner;
    auto behaviour = std::make_unique<subtitleBehavior>();
    // The node gets its own copy, so MixFrame reads the text without going back to the clip.
    behaviour->subtitleText = subtitleText;
    return graph.CreateNode(std::move(behaviour));
}

void subtitleTrackMixer::MixFrame(engine::Playable& node, engine::Object* bound) {
    auto* label = dynamic_cast<engine::Label*>(bound);
    if (!label) return;
    std::string text;
    float alpha = 0;
    for (int i = 0; i < node.InputCount(); ++i) {
        float w = node.InputWeight(i);
        if (w <= 0) continue;
        engine::Playable* input = node.Input(i);
        auto* clip = input ? input->BehaviourAs<subtitleBehavior>() : nullptr;
        if (!clip) continue;
        // Texts are not blended: the last input with a positive weight wins. With weights 0.7 and
        // 0.3, the second text shows at alpha 0.3.
        text = clip->subtitleText;
        alpha = w;
    }
    // With no active clip this writes an empty text at alpha 0, which clears the last subtitle.
    label->text = text;
    // Replaces the label's own colour with white; only the opacity follows the clip.
    label->color = engine::Color{1, 1, 1, alpha};
}

bool subtitleTrack::Accepts(const engine::TimelineClip& clip) const {
    return dynamic_cast<const subtitleClip*>(&clip) != nullptr;
}

engine::Playable& subtitleTrack::CreateMixer(engine::PlayableGraph& graph, engine::GameObject& owner,
                                             int inputCount) const {
    (void)owner;
    return graph.CreateNode(std::make_unique<subtitleTrackMixer>(), inputCount);
}

engine::Object* subtitleTrack::ResolveBinding(engine::GameObject* bound) const {
    // Yields the Label that MixFrame expects; with null, MixFrame returns without writing.
    return bound ? bound->GetComponent<engine::Label>() : nullptr;
}

} // namespace game
