#pragma once
// Phone calls: a trigger per call rings the phone; a tap on the ringing-phone button plays the
// call through the scene's one transcript player, which types each sentence into the call's
// label one 16-bit text unit at a time while the sentence's voice clip plays, and fires the
// call's completion list after the last one. AudioDialogueOnly plays voice lines without text.

#include <deque>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "game/shared/Dialogue.h"

namespace engine {
class Button;
class Label;
} // namespace engine

namespace game {

class CallTranscript : public engine::Behaviour {
public:
    /// The label of the call being played; set by the trigger at each call (run time).
    engine::Handle<engine::Label> dialogueText;
    /// Plays the voice clips.
    engine::Handle<engine::AudioSource> dialogueAudio;
    /// The ringing-phone button.
    engine::Handle<engine::Button> phoneRinging;
    /// Fired when the current call's queue runs empty.
    engine::EventList endEvent;

    // ---- run time ----
    /// The sentences of the current call not yet started.
    std::deque<std::string> sentences;
    /// The current call's wait after each 16-bit text unit (s).
    float typeSpeed = 0;
    /// Index within the current call of the sentence being typed (selects its clip); 0 between calls.
    int currentDialogue = 0;
    /// The record of the current call.
    Dialogue DLog;

    /// Starts playing a call, abandoning one still being typed. `completeEvent` fires once, after
    /// the last sentence; when `owner` is given, not after the owner is gone.
    void StartDialogue(Dialogue dialogue, float speed, engine::EventList& completeEvent,
                       engine::Component* owner = nullptr);
    /// Starts the next sentence at once, or ends the call when none is left.
    void DisplayNextSentence();

protected:
    void OnStart() override;

private:
    engine::Task TypeSentence(std::string sentence, int index);
};

class CallTrigger : public engine::Behaviour {
public:
    engine::Handle<CallTranscript> DManager;
    /// Wait after each typed 16-bit text unit (s).
    float typingSpeed = 0;
    Dialogue dialogue;
    /// Fired when the call's last sentence is done.
    engine::EventList onDialogueComplete;
    /// The label this call is typed into.
    engine::Handle<engine::Label> diologueText;

    /// Rings the phone for this call: the one ringing-phone button now starts it.
    void RingCall();

private:
    void TriggerCall();
};

class AudioDialogueOnly : public engine::Behaviour {
public:
    engine::Handle<engine::AudioSource> Audio;
    /// The lines in playing order.
    std::vector<engine::AssetRef<engine::AudioClip>> Clips;
    /// Fired when the last clip starts.
    engine::EventList OnEnd;
    /// Index of the next clip to play; never reset (run time).
    int currentClip = 0;

    /// Plays the next clip; once every clip has played it does nothing.
    void StartDialogue();
};

} // namespace game
