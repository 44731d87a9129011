/*
 * Describes the dialogue types to the engine's type registry, tying text names to classes, member
 * pointers and methods. Components, the Dialogue record and the timeline assets are added in one
 * pass, most with the fields that files fill and the methods that can be called by name. State set
 * while running, such as the current trigger of a talk screen, is left out.
 */
#include "game/dialogue/DialogueTypes.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/dialogue/BargainSystem.h"
#include "game/dialogue/CallTranscript.h"
#include "game/dialogue/ChoiceSystem.h"
#include "game/dialogue/DialogueManager.h"
#include "game/dialogue/subtitleTrack.h"
#include "game/dialogue/timelineManager.h"
#include "packages/virtual_camera/ConversationCamera.h"

namespace game {

// The strings are the names that scene and asset files use. A C++ member can be renamed freely
// while its string stays, but changing a string cuts off files that still hold the old one.
void RegisterDialogueTypes() {
    auto& r = engine::TypeRegistry::Instance();
    // The trigger handle is not listed because UpdateDialogues sets it at each opening. No method
    // is listed either: a talk opens through its DialogueTrigger.
    r.AddComponent<DialogueManager, engine::Behaviour>("DialogueManager")
        .Field("DialogueScreen", &DialogueManager::DialogueScreen)
        .Field("DialogueButtons", &DialogueManager::DialogueButtons)
        .Field("PlayerControls", &DialogueManager::PlayerControls)
        .Field("CarControls", &DialogueManager::CarControls)
        .Field("dialogue1", &DialogueManager::dialogue1)
        .Field("dialogue2", &DialogueManager::dialogue2)
        .Field("talkingCamera", &DialogueManager::talkingCamera)
        .Field("ContinueBtn", &DialogueManager::ContinueBtn);
    // TriggerDialogue takes no arguments, so a scene's event list can open the talk by name.
    r.AddComponent<DialogueTrigger, engine::Behaviour>("DialogueTrigger")
        .Field("dManager", &DialogueTrigger::dManager)
        .Field("dialogue1", &DialogueTrigger::dialogue1)
        .Field("dialogue2", &DialogueTrigger::dialogue2)
        .Field("focusPoint", &DialogueTrigger::focusPoint)
        .Field("onContinue", &DialogueTrigger::onContinue)
        .Method("TriggerDialogue", &DialogueTrigger::TriggerDialogue);
    // UpdateDialogues dereferences the lines, captions, camera and both buttons directly, so a
    // scene must fill those fields. The screen root, the controls and DialogueButtons go through
    // talk::Show and may stay empty.
    r.AddComponent<ChoiceSystem, engine::Behaviour>("ChoiceSystem")
        .Field("ChoiceScreen", &ChoiceSystem::ChoiceScreen)
        .Field("DialogueButtons", &ChoiceSystem::DialogueButtons)
        .Field("PlayerControls", &ChoiceSystem::PlayerControls)
        .Field("CarControls", &ChoiceSystem::CarControls)
        .Field("dialogue1", &ChoiceSystem::dialogue1)
        .Field("dialogue2", &ChoiceSystem::dialogue2)
        .Field("talkingCamera", &ChoiceSystem::talkingCamera)
        .Field("Choice1", &ChoiceSystem::Choice1)
        .Field("Choice2", &ChoiceSystem::Choice2)
        .Field("choice1text", &ChoiceSystem::choice1text)
        .Field("choice2text", &ChoiceSystem::choice2text);
    // The two Picked methods are listed although the buttons are bound in code, so a scene can
    // also give an answer without a click on them.
    r.AddComponent<ChoiceTrigger, engine::Behaviour>("ChoiceTrigger")
        .Field("choiceSystem", &ChoiceTrigger::choiceSystem)
        .Field("Choice1Event", &ChoiceTrigger::Choice1Event)
        .Field("Choice2Event", &ChoiceTrigger::Choice2Event)
        .Field("dialogueText1", &ChoiceTrigger::dialogueText1)
        .Field("dialogueText2", &ChoiceTrigger::dialogueText2)
        .Field("choice1", &ChoiceTrigger::choice1)
        .Field("choice2", &ChoiceTrigger::choice2)
        .Field("FocusPoint", &ChoiceTrigger::FocusPoint)
        .Method("TriggerChoice", &ChoiceTrigger::TriggerChoice)
        .Method("Choice1Picked", &ChoiceTrigger::Choice1Picked)
        .Method("Choice2Picked", &ChoiceTrigger::Choice2Picked);

    // CheckOffer is listed because no code here binds it to a button. Buy stays unlisted and is
    // reached through the click list of buyButton. Unlike the other two talk screens, this one has
    // no CarControls field.
    r.AddComponent<BargainSystem, engine::Behaviour>("BargainSystem")
        .Field("TalkingScreen", &BargainSystem::TalkingScreen)
        .Field("DialogueButtons", &BargainSystem::DialogueButtons)
        .Field("PlayerControls", &BargainSystem::PlayerControls)
        .Field("BargainPanel", &BargainSystem::BargainPanel)
        .Field("dialogue1", &BargainSystem::dialogue1)
        .Field("dialogue2", &BargainSystem::dialogue2)
        .Field("talkingCamera", &BargainSystem::talkingCamera)
        .Field("bargainButton", &BargainSystem::bargainButton)
        .Field("buyButton", &BargainSystem::buyButton)
        .Field("denyButton", &BargainSystem::denyButton)
        .Field("offerInput", &BargainSystem::offerInput)
        .Method("CheckOffer", &BargainSystem::CheckOffer);
    // Prices, lines and the onBuy list belong to the seller, so sellers with different prices can
    // use one BargainSystem.
    r.AddComponent<BargainTrigger, engine::Behaviour>("BargainTrigger")
        .Field("System", &BargainTrigger::System)
        .Field("dialogueText1", &BargainTrigger::dialogueText1)
        .Field("dialogueText2", &BargainTrigger::dialogueText2)
        .Field("Bargainer", &BargainTrigger::Bargainer)
        .Field("MinValue", &BargainTrigger::MinValue)
        .Field("SellingPrice", &BargainTrigger::SellingPrice)
        .Field("onBuy", &BargainTrigger::onBuy)
        .Method("TriggerBargain", &BargainTrigger::TriggerBargain);
    // No method is listed because the work happens in OnFrame, which does nothing while either
    // field is empty.
    r.AddComponent<CashController, engine::Behaviour>("CashController")
        .Field("inputPrice", &CashController::inputPrice)
        .Field("ApproveButton", &CashController::ApproveButton);

    // A record, not a component: it is stored inside CallTrigger. The two lists run in parallel,
    // so dialogueClip[2] is the voice for sentences[2].
    r.AddRecord<Dialogue>("Dialogue")
        .Field("sentences", &Dialogue::sentences)
        .Field("dialogueClip", &Dialogue::dialogueClip);
    // The label is left out because CallTrigger sets it for each call, and the queue, speed and
    // index because StartDialogue and the typing set them. Listing DisplayNextSentence lets a
    // scene button skip a sentence.
    r.AddComponent<CallTranscript, engine::Behaviour>("CallTranscript")
        .Field("dialogueAudio", &CallTranscript::dialogueAudio)
        .Field("phoneRinging", &CallTranscript::phoneRinging)
        .Field("endEvent", &CallTranscript::endEvent)
        .Method("DisplayNextSentence", &CallTranscript::DisplayNextSentence);
    // A typingSpeed of 0.05 types about 20 text units a second. TriggerCall is left out because
    // the phone button reaches it through the listener that RingCall adds.
    r.AddComponent<CallTrigger, engine::Behaviour>("CallTrigger")
        .Field("DManager", &CallTrigger::DManager)
        .Field("typingSpeed", &CallTrigger::typingSpeed)
        .Field("dialogue", &CallTrigger::dialogue)
        .Field("onDialogueComplete", &CallTrigger::onDialogueComplete)
        .Field("diologueText", &CallTrigger::diologueText)
        .Method("RingCall", &CallTrigger::RingCall);
    // The currentClip index is left out, so files do not set it and playing starts from its
    // default of 0.
    r.AddComponent<AudioDialogueOnly, engine::Behaviour>("AudioDialogueOnly")
        .Field("Audio", &AudioDialogueOnly::Audio)
        .Field("Clips", &AudioDialogueOnly::Clips)
        .Field("OnEnd", &AudioDialogueOnly::OnEnd)
        .Method("StartDialogue", &AudioDialogueOnly::StartDialogue);

    // The text is the one field the clip adds. The behaviour and mixer classes need no entry,
    // since the code creates them for each graph.
    r.AddAsset<subtitleClip, engine::TimelineClip>("subtitleClip")
        .Field("subtitleText", &subtitleClip::subtitleText);
    // No fields are listed; the track does its part through its overrides for accepting clips,
    // creating the mixer and finding the label.
    r.AddAsset<subtitleTrack, engine::TimelineTrack>("subtitleTrack");
    // Only methods are listed, so scenes drive cutscenes by these names, whose mixed capitals must
    // be kept exactly.
    r.AddComponent<timelineManager, engine::Behaviour>("timelineManager")
        .Method("playCutscene", &timelineManager::playCutscene)
        .Method("skipScene", &timelineManager::skipScene)
        .Method("PauseTimeline", &timelineManager::PauseTimeline)
        .Method("ResumeTimeline", &timelineManager::ResumeTimeline)
        .Method("removecontroller", &timelineManager::removecontroller)
        .Method("addAnimator", &timelineManager::addAnimator)
        .Method("addController", &timelineManager::addController);
}

} // namespace game
