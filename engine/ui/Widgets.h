#pragma once
// UI widgets are components that hold state; the window draws them, tests read them.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"

namespace engine {

/// A clickable button with a click list.
class Button : public Behaviour {
public:
    EventList onClick;
    bool interactable = true;

    /// A click from the player: runs the click list only while the button is active in
    /// hierarchy, enabled and interactable. Returns whether it ran.
    bool Click();
    /// A click from code (onClick.Invoke) ignores those conditions.
};

/// A text label (rich-text tags such as <size=80%> are kept as text).
class Label : public Behaviour {
public:
    std::string text;
    Color color = Color::White();
    /// Size in points; 0 = the window's default.
    float fontSize = 0;
};

/// Text shown in the world at its object's place (a sign, a name plate); a distinct type
/// from the screen label.
class WorldText : public Behaviour {
public:
    std::string text;
    Color color = Color::White();
    /// Height of a line (m).
    float size = 0.5f;
};

/// An image with a colour and a fill amount.
class Image : public Behaviour {
public:
    Color color = Color::White();

    float FillAmount() const;
    /// Clamped to 0..1 when set.
    void SetFillAmount(float amount);

private:
    friend void RegisterUiTypes();
    float fillAmount_ = 1;
};

/// A slider whose value is kept within [minValue, maxValue].
class Slider : public Behaviour {
public:
    float minValue = 0;
    float maxValue = 1;

    float Value() const;
    void SetValue(float value);

private:
    friend void RegisterUiTypes();
    float value_ = 0;
};

/// Registers the widgets for scene files.
void RegisterUiTypes();

} // namespace engine
