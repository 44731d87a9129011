/*
 * Holds the rules that keep widget state valid. Player input through Click, Type and Backspace is
 * refused unless the widget is interactable, active and enabled. Fill amounts and slider values
 * are clamped when set and again when read, because registration binds the raw members and a
 * loaded value bypasses the setters.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/text/Utf16.h"

namespace engine {

bool Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return false;
    onClick.Invoke();
    return true;
}

bool InputField::Type(std::string_view utf8) {
    if (!interactable || !IsActiveAndEnabled()) return false;
    std::string add;
    // Filters byte by byte, which leaves UTF-8 intact: every byte of a multi-byte character is
    // 0x80 or above. The unsigned cast keeps those bytes from comparing as negative where char is
    // signed.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) add += c;
    if (characterLimit > 0) {
        std::size_t room = static_cast<std::size_t>(characterLimit);
        // The text field does not hide the text namespace here, since a name before :: is looked
        // up only among namespaces and types.
        std::size_t have = text::CountCharacters(text);
        // Trims the new text from its end, never the text already there. With a limit of 5, "abc"
        // plus "defg" loses g and f and becomes "abcde". A full field adds nothing, yet Type still
        // returns true.
        while (!add.empty() && have + text::CountCharacters(add) > room)
            text::PopCharacter(add);
    }
    text += add;
    return true;
}

bool InputField::Backspace() {
    if (!interactable || !IsActiveAndEnabled()) return false;
    text::PopCharacter(text);
    return true;
}

float Image::FillAmount() const { return std::clamp(fillAmount_, 0.0f, 1.0f); }

// Sorts the bounds first because std::clamp is undefined when the low one exceeds the high one.
// The stored value stays as it was: 8 set within 0..10 reads 5 while maxValue is 5, and 8 again
// once it is back at 10.
float Slider::Value() const {
    return std::clamp(value_, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

void Slider::SetValue(float value) {
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    value_ = std::clamp(value, lo, hi);
}

void RegisterUiTypes() {
    auto& r = TypeRegistry::Instance();
    r.AddComponent<Button, Behaviour>("Button")
        .Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable);
    r.AddComponent<Label, Behaviour>("Label")
        .Field("text", &Label::text)
        .Field("color", &Label::color)
        .Field("fontSize", &Label::fontSize)
        .Field("alignment", &Label::alignment);
    // These numbers must follow the order of the enumerators in TextAlign, which start at 0; the
    // same goes for FillMethod below.
    r.AddEnum<TextAlign>("TextAlign", {{"TopLeft", 0},
                                       {"Top", 1},
                                       {"TopRight", 2},
                                       {"Left", 3},
                                       {"Center", 4},
                                       {"Right", 5},
                                       {"BottomLeft", 6},
                                       {"Bottom", 7},
                                       {"BottomRight", 8}});
    r.AddComponent<InputField, Behaviour>("InputField")
        .Field("text", &InputField::text)
        .Field("placeholder", &InputField::placeholder)
        .Field("color", &InputField::color)
        .Field("interactable", &InputField::interactable)
        .Field("characterLimit", &InputField::characterLimit);
    r.AddComponent<WorldText, Behaviour>("WorldText")
        .Field("text", &WorldText::text)
        .Field("color", &WorldText::color)
        .Field("size", &WorldText::size);
    r.AddEnum<Image::FillMethod>("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial", 2}});
    // fillAmount_ is private and reachable here only because this function is a friend of Image,
    // as it is of Slider.
    r.AddComponent<Image, Behaviour>("Image")
        .Field("color", &Image::color)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount_)
        .Method("SetFillAmount", &Image::SetFillAmount);
    r.AddComponent<Slider, Behaviour>("Slider")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value_)
        .Method("SetValue", &Slider::SetValue);
}

} // namespace engine
