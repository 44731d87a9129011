#pragma once
// Authoring command "replace boxes with points": every object below this one whose name holds
// "box" in any letter case is replaced by an empty object with the same placement, named the
// box's name followed by "_point". Used while building scenes; the game never calls it.

#include <string>

#include "engine/core/Component.h"

namespace game {

class PointMaker : public engine::Behaviour {
public:
    /// When the replaced boxes go.
    enum class Removal {
        EndOfFrame, ///< while the game runs
        AtOnce,     ///< while authoring, outside any frame
    };

    void ReplaceBoxesWithPoints() { ReplaceBoxesWithPoints(Removal::EndOfFrame); }
    /// A box inside another box goes with the outer one and gets no point of its own.
    /// Returns the number of points made.
    int ReplaceBoxesWithPoints(Removal removal);
};

/// Whether an object's name holds "box" in any letter case.
bool NamesABox(const std::string& name);

} // namespace game
