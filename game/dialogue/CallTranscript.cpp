/*
 * Plays a call as a chain of tasks: StartDialogue fills the queue, DisplayNextSentence takes the
 * front sentence and starts TypeSentence, and that calls DisplayNextSentence again when it is
 * done, until the empty queue fires endEvent. Calling DisplayNextSentence from outside skips ahead
 * by the same path. CallTrigger supplies the label and the completion list, while
 * AudioDialogueOnly just steps an index through its clips.
 */
#include "game/dialogue/CallTranscript.h"

#include "engine/core/GameObject.h"
#include "engine/text/Utf16.h"
#include "engine/ui/Widgets.h"

namespace game {

void CallTranscript::OnStart() { sentences.clear(); }

void CallTranscript::StartDialogue(Dialogue dialogue, float speed, engine::EventList& completeEvent,
                                   engine::Component* owner) {
    DLog = std::move(dialogue);
    // Drops the previous call's listener, which would otherwise fire that call's completion list
    // again when this one ends.
    endEvent.RemoveAllListeners();
    engine::Handle<engine::Component> keeper(owner);
    engine::EventList* complete = &completeEvent;
    // An empty handle alone cannot tell "no owner was given" from "the owner is gone", so the
    // first case is recorded in owned.
    endEvent.AddListener([complete, keeper, owned = owner != nullptr] {
        if (owned && !keeper) return; // the list went with its owner
        complete->Invoke();
    });
    typeSpeed = speed;
    sentences.clear();
    for (const std::string& s : DLog.sentences)
        sentences.push_back(s);
    // Also stops the typing of an abandoned call; a call without sentences goes straight to
    // endEvent.
    DisplayNextSentence();
}

void CallTranscript::DisplayNextSentence() {
    // Whatever is being typed stops here: a skipped sentence, or the last one cut short, never
    // calls back, so a call ends once.
    StopAllTasks();
    if (!sentences.empty()) {
        std::string sentence = std::move(sentences.front());
        sentences.pop_front();
        // With three sentences, two remain after the first is taken, giving 3 - 2 - 1 = 0; the
        // last one gives 3 - 0 - 1 = 2.
        int index = static_cast<int>(DLog.sentences.size() - sentences.size()) - 1;
        StartTask(TypeSentence(std::move(sentence), index));
        return;
    }
    endEvent.Invoke();
    currentDialogue = 0;
}

engine::Task CallTranscript::TypeSentence(std::string sentence, int index) {
    currentDialogue = index;
    if (engine::Label* label = dialogueText.Get()) label->text.clear();
    // A call with fewer clips than sentences stays silent for the ones without.
    if (index >= 0 && index < static_cast<int>(DLog.dialogueClip.size()) && DLog.dialogueClip[index]) {
        if (engine::AudioSource* audio = dialogueAudio.Get()) {
            audio->clip = DLog.dialogueClip[index];
            audio->Play();
        }
    }
    engine::text::Utf16Appender typist;
    for (char16_t unit : engine::text::ToUtf16(sentence)) {
        // The label is fetched anew after each wait because it may be gone by then; the timing
        // carries on without it.
        if (engine::Label* label = dialogueText.Get()) typist.Append(label->text, unit);
        co_await engine::WaitSeconds{typeSpeed};
    }
    if (engine::Label* label = dialogueText.Get()) typist.Flush(label->text);
    // Leaves the full sentence readable for a moment: 20 units at 0.05 s take about 1 s, plus this
    // second.
    co_await engine::WaitSeconds{1.0f};
    // Must stay the last step, because the call stops all tasks of this component, this one
    // included.
    DisplayNextSentence();
}

void CallTrigger::RingCall() {
    engine::Button& button = *DManager->phoneRinging;
    // The button serves one call at a time, so a later ring replaces a call not yet answered.
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener([self = engine::Handle<CallTrigger>(this)] {
        if (CallTrigger* call = self.Get()) call->TriggerCall();
    });
    button.GetGameObject().SetActive(true);
}

void CallTrigger::TriggerCall() {
    // Set before the start, because typing writes to whatever label the player holds.
    DManager->dialogueText = diologueText;
    DManager->StartDialogue(dialogue, typingSpeed, onDialogueComplete, this);
}

void AudioDialogueOnly::StartDialogue() {
    if (currentClip >= static_cast<int>(Clips.size())) return; // every line has been played
    if (engine::AudioSource* audio = Audio.Get()) {
        audio->clip = Clips[currentClip];
        audio->Play();
    }
    ++currentClip;
    // With three clips, the third call raises the index to 3 and fires OnEnd; a fourth returns at
    // the top. An empty list never fires it.
    if (currentClip == static_cast<int>(Clips.size())) OnEnd.Invoke();
}

} // namespace game
