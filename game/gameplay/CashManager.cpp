/*
 * Keeps one live cash manager through Instance and passes every cash change through AddCash, which
 * brings store, member and label into step.
 */
#include "game/gameplay/CashManager.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/text/NumberText.h"
#include "engine/ui/Widgets.h"

namespace game {

void CashManager::OnCreate() {
    // A second manager removes its own object and leaves before touching the cash or Instance.
    if (Instance && Instance.Get() != this) {
        engine::World::Current().Destroy(GetGameObject());
        return;
    }
    Instance = this;
    // Loads, shows and stores the cash, so "Cash" exists before the hub reads it at its start.
    AddCash(0);
}

void CashManager::AddCash(float f) {
    // Starts from the stored value, not from totalCash: 50 stored and -80 added gives -30, kept as
    // 0.
    float sum = engine::Prefs::Current().GetFloat("Cash", 0) + f;
    totalCash = sum < 0 ? 0 : sum;
    cashtext->text = engine::text::General(totalCash) + "$";
    engine::Prefs::Current().SetFloat("Cash", totalCash);
}

void RegisterCashManager() {
    engine::TypeRegistry::Instance()
        .AddComponent<CashManager, engine::Behaviour>("CashManager")
        .Field("cashtext", &CashManager::cashtext)
        .Field("TriggerInfo", &CashManager::TriggerInfo)
        .Method("AddCash", &CashManager::AddCash);
}

} // namespace game
