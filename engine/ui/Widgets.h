#pragma once
// UI widgets are components that hold state; the window draws them, tests read them.

#include <string>
#include <string_view>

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

/// Where a label's text sits inside its rect.
enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

/// A text label (rich-text tags such as <size=80%> are kept as text).
class Label : public Behaviour {
public:
    std::string text;
    Color color = Color::White();
    /// Size in points; 0 = the window's default.
    float fontSize = 0;
    TextAlign alignment = TextAlign::TopLeft;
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
    /// How a partial fill is drawn: from the left, from the bottom, or clockwise from the top.
    enum class FillMethod { Horizontal, Vertical, Radial };

    Color color = Color::White();
    FillMethod fillMethod = FillMethod::Horizontal;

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

/// A one-line text field the player types into.
class InputField : public Behaviour {
public:
    std::string text;
    /// Shown greyed while the text is empty.
    std::string placeholder;
    Color color = Color::White();
    bool interactable = true;
    /// Most characters kept (0 = no limit).
    int characterLimit = 0;

    /// Typing from a keyboard (the window's, or an input script's): appends the text's
    /// characters up to the limit, without control characters. Only while the field is active
    /// in hierarchy, enabled and interactable; returns whether it took the text.
    bool Type(std::string_view utf8);
    /// Drops the last character, under the same conditions.
    bool Backspace();
};

/// Registers the widgets for scene files.
void RegisterUiTypes();

} // namespace engine
