#pragma once

namespace game {

/// Everything the walking character can use through the interaction button.
class iInteraction {
public:
    virtual ~iInteraction() = default;
    virtual void Interact() = 0;
};

} // namespace game
