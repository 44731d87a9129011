#pragma once
// The one owner of the cash: re-reads the stored value at every change, never lets the total
// fall below 0, shows it and stores it.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Label;
}

namespace game {

class CashManager : public engine::Behaviour {
public:
    static inline engine::Handle<CashManager> Instance;

    engine::Handle<engine::Label> cashtext;
    /// The current cash; written only by AddCash.
    float totalCash = 0;
    /// The hint line that a task zone writes.
    engine::Handle<engine::Label> TriggerInfo;

    /// Adds a signed amount to the stored cash, floors it at 0, shows value + "$" and stores it.
    void AddCash(float f);

protected:
    void OnCreate() override;
};

void RegisterCashManager();

} // namespace game
