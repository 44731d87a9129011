/*
 * Paints the 2D layer over the rendered scene, using Dear ImGui purely as a draw list and font
 * renderer: no ImGui windows are made and no input is passed to it. Draw opens an ImGui frame,
 * appends rain, world texts, markers, the laid-out screen elements, the minimap and the help bar
 * to the background list, then hands the list to the OpenGL backend. Whatever is added later
 * covers what came before, so the order of calls is the layering. The drawing helpers keep no
 * state between frames; the font and the ImGui context live as long as the Hud.
 */
#include "engine/window/detail/Hud.h"
#include "engine/window/detail/Rain.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/View.h"
#include "engine/ui/Widgets.h"
#include "engine/window/RichText.h"

namespace engine::window_detail {

namespace {

constexpr float kPi = 3.14159265f;
// Label size when a label gives none (reference pixels).
constexpr float kDefaultTextSize = 24.0f;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

ImU32 ToU32(const Color& c, float alpha = 1.0f) {
    auto ch = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return ImGui::ColorConvertFloat4ToU32(ImVec4(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha)));
}
ImVec2 V(const Vec2& v) { return ImVec2(v.x, v.y); }

// Returns the first enabled component of the type, or null. A disabled one is passed over rather
// than ending the search, so an enabled one behind it still counts.
template <class T>
T* EnabledOn(const GameObject& g) {
    for (T* c : g.GetComponents<T>())
        if (c->IsEnabled()) return c;
    return nullptr;
}

void DrawImage(ImDrawList* dl, const Image& image, const Rect& r) {
    float fill = image.FillAmount();
    if (fill <= 0) return;
    ImU32 col = ToU32(image.color);
    switch (image.fillMethod) {
    case Image::FillMethod::Horizontal:
        // Grows from the left edge: a rect from x 100 to 300 with fill 0.25 is painted up to x
        // 150.
        dl->AddRectFilled(V(r.min), ImVec2(r.min.x + r.Size().x * fill, r.max.y), col);
        break;
    case Image::FillMethod::Vertical:
        // Screen y grows downward, so the bottom edge stays and the top edge moves: the fill rises
        // from below.
        dl->AddRectFilled(ImVec2(r.min.x, r.max.y - r.Size().y * fill), V(r.max), col);
        break;
    case Image::FillMethod::Radial: {
        // Clockwise from the top, as a fan clipped to the rect.
        Vec2 c = r.Center();
        // Half the diagonal reaches the corners of the rect. The extra pixel makes up for the
        // straight outer edges of the fan, which lie slightly inside the circle.
        float radius = glm::length(r.Size()) * 0.5f + 1;
        // The number of triangles follows the fill, which keeps their angle about the same: fill
        // 0.5 gives 32 triangles of about 5.6 degrees. Small fills still get two.
        int steps = std::max(2, static_cast<int>(64 * fill));
        dl->PushClipRect(V(r.min), V(r.max), true);
        for (int i = 0; i < steps; ++i) {
            float a0 = -kPi / 2 + 2 * kPi * fill * i / steps;
            float a1 = -kPi / 2 + 2 * kPi * fill * (i + 1) / steps;
            dl->AddTriangleFilled(V(c), ImVec2(c.x + std::cos(a0) * radius, c.y + std::sin(a0) * radius),
                                  ImVec2(c.x + std::cos(a1) * radius, c.y + std::sin(a1) * radius), col);
        }
        dl->PopClipRect();
        break;
    }
    }
}

// A piece of one style, measured at its own size, or a forced line break, which has empty text and
// no width.
struct Word {
    std::string text;
    float size;
    ImU32 color;
    bool bold;
    bool newline;
    float width;
};

// Rich text laid out in a rect: words wrap at the rect's width, lines align as the label says.
void DrawText(ImDrawList* dl, ImFont* font, const std::string& text, float baseSize, const Color& color,
              const Rect& r, TextAlign align) {
    std::vector<Word> words;
    for (const TextRun& run : ParseRichText(text)) {
        float size = run.SizeFor(baseSize);
        // A tag's colour replaces the label's, but is multiplied by the label's alpha so that
        // fading a label fades its coloured runs too. Without a tag the label's alpha is already
        // in `color`, and a factor other than 1 would apply it twice.
        ImU32 col = ToU32(run.color ? *run.color : color, run.color ? color.a : 1.0f);
        std::size_t i = 0;
        while (i < run.text.size()) {
            if (run.text[i] == '\n') {
                words.push_back({"", size, col, run.bold, true, 0});
                ++i;
                continue;
            }
            // Cuts after a space but before a line break, which is left for the next pass: "go
            // to\nx" becomes "go ", "to", a break and "x".
            std::size_t end = run.text.find_first_of(" \n", i);
            if (end == std::string::npos) end = run.text.size();
            if (end < run.text.size() && run.text[end] == ' ') ++end; // a word keeps its space
            std::string w = run.text.substr(i, end - i);
            // The huge maximum width and the zero wrap width keep ImGui from cutting or wrapping
            // the word while it is measured.
            float width = font->CalcTextSizeA(size, 1e9f, 0, w.c_str()).x;
            words.push_back({w, size, col, run.bold, false, width});
            i = end;
        }
    }
    // Covers words[first] up to, but not including, words[last].
    struct Line {
        std::size_t first, last;
        float width, height;
    };
    std::vector<Line> lines;
    float maxWidth = r.Size().x;
    // The height starts at the label's size, so a blank line still takes up room and a line of
    // small runs does not shrink.
    Line line{0, 0, 0, baseSize};
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Word& w = words[i];
        // A wrap needs a word already on the line, so a word wider than the rect gets a line of
        // its own instead of leaving an empty one before it. The half pixel absorbs rounding in
        // the summed widths.
        if (w.newline || (line.last > line.first && line.width + w.width > maxWidth + 0.5f)) {
            lines.push_back(line);
            // After a break the next line starts past it; after a wrap it starts at the current
            // word, which is then added below. With a break at index 2 the lines are [0, 2) and
            // one starting at 3.
            line = {i + (w.newline ? 1 : 0), i + (w.newline ? 1 : 0), 0, baseSize};
            if (w.newline) continue;
        }
        line.last = i + 1;
        line.width += w.width;
        line.height = std::max(line.height, w.size);
    }
    lines.push_back(line);
    float total = 0;
    for (auto& l : lines)
        total += l.height * 1.15f;
    // The alignment counts through a three by three grid, row by row: value 5 gives column 2 and
    // row 1, which is right and middle.
    int col = static_cast<int>(align) % 3;
    int row = static_cast<int>(align) / 3;
    float y = r.min.y + (row == 0 ? 0 : row == 1 ? (r.Size().y - total) * 0.5f : r.Size().y - total);
    dl->PushClipRect(ImVec2(r.min.x - 2, r.min.y - 2), ImVec2(r.max.x + 2, r.max.y + 2), true);
    for (const Line& l : lines) {
        float x = r.min.x + (col == 0 ? 0 : col == 1 ? (maxWidth - l.width) * 0.5f : maxWidth - l.width);
        for (std::size_t i = l.first; i < l.last; ++i) {
            const Word& w = words[i];
            // Smaller words are moved down to sit near the baseline of the tallest: size 20 on a
            // line of height 30 drops by 8 pixels.
            ImVec2 at(x, y + (l.height - w.size) * 0.8f);
            dl->AddText(font, w.size, at, w.color, w.text.c_str());
            // Bold is the same text drawn again slightly to the right, 2 pixels at size 48. The
            // word's width stays as measured, so bold does not alter the layout.
            if (w.bold)
                dl->AddText(font, w.size, ImVec2(at.x + std::max(1.0f, w.size / 24), at.y), w.color,
                            w.text.c_str());
            x += w.width;
        }
        y += l.height * 1.15f;
    }
    dl->PopClipRect();
}

void DrawSlider(ImDrawList* dl, const Slider& s, const Rect& r, float scale) {
    float span = s.maxValue - s.minValue;
    // An empty range puts the knob at the left instead of dividing by zero. A reversed range works
    // as well: from 10 to 0, the value 2.5 gives 0.75.
    float t = span != 0 ? std::clamp((s.Value() - s.minValue) / span, 0.0f, 1.0f) : 0.0f;
    float h = std::max(4.0f, r.Size().y * 0.4f);
    float cy = r.Center().y;
    ImVec2 a(r.min.x, cy - h / 2), b(r.max.x, cy + h / 2);
    dl->AddRectFilled(a, b, IM_COL32(40, 44, 52, 220), h / 2);
    dl->AddRectFilled(a, ImVec2(r.min.x + r.Size().x * t, b.y), IM_COL32(70, 170, 255, 255), h / 2);
    dl->AddCircleFilled(ImVec2(r.min.x + r.Size().x * t, cy), std::max(h * 0.9f, 6 * scale),
                        IM_COL32(235, 240, 245, 255));
}

// With an image, which Draw has painted just before, only a dark or light tint is laid over it;
// without one the button paints its own body and border.
void DrawButton(ImDrawList* dl, const Button& b, bool hasImage, const Rect& r, bool hovered, bool pressed,
                float scale) {
    float rounding = 6 * scale;
    if (!hasImage) {
        ImU32 fill = !b.interactable ? IM_COL32(60, 62, 68, 150)
                     : pressed       ? IM_COL32(30, 90, 160, 240)
                     : hovered       ? IM_COL32(55, 120, 200, 240)
                                     : IM_COL32(40, 96, 170, 235);
        dl->AddRectFilled(V(r.min), V(r.max), fill, rounding);
        dl->AddRect(V(r.min), V(r.max), IM_COL32(255, 255, 255, 60), rounding);
    } else if (!b.interactable) {
        dl->AddRectFilled(V(r.min), V(r.max), IM_COL32(0, 0, 0, 110));
    } else if (hovered) {
        dl->AddRectFilled(V(r.min), V(r.max), pressed ? IM_COL32(0, 0, 0, 60) : IM_COL32(255, 255, 255, 45));
    }
}

void DrawInputField(ImDrawList* dl, ImFont* font, const InputField& f, const Rect& r, bool focused,
                    double time, float scale) {
    float rounding = 4 * scale;
    dl->AddRectFilled(V(r.min), V(r.max), IM_COL32(20, 22, 28, 225), rounding);
    dl->AddRect(V(r.min), V(r.max), focused ? IM_COL32(70, 170, 255, 255) : IM_COL32(150, 150, 160, 200),
                rounding, 0, focused ? 2.0f : 1.0f);
    float size = std::max(8.0f, r.Size().y * 0.55f);
    float pad = 6 * scale;
    bool empty = f.text.empty();
    const std::string& shown = empty ? f.placeholder : f.text;
    ImU32 col = empty ? IM_COL32(140, 140, 150, 255) : ToU32(f.color, f.interactable ? 1.0f : 0.5f);
    ImVec2 at(r.min.x + pad, r.Center().y - size * 0.55f);
    dl->PushClipRect(V(r.min), V(r.max), true);
    dl->AddText(font, size, at, col, shown.c_str());
    // The caret shows in the first half of each second: at time 3.2 it is drawn, at 3.7 it is not.
    if (focused && std::fmod(time, 1.0) < 0.5) {
        // Only typed text moves the caret; over a placeholder it stays at the start.
        float x = at.x + (empty ? 0 : font->CalcTextSizeA(size, 1e9f, 0, f.text.c_str()).x) + 1;
        dl->AddLine(ImVec2(x, at.y), ImVec2(x, at.y + size * 1.1f), IM_COL32(235, 240, 245, 255), 1.5f);
    }
    dl->PopClipRect();
}

// Texts face the screen, centred on their point and shrinking with distance. There is no depth
// test here, so scene geometry does not hide them.
void DrawWorldTexts(ImDrawList* dl, ImFont* font, World& world, Camera* camera, const Vec2& size) {
    if (!camera) return;
    Mat4 vp = ProjectionMatrix(camera->fieldOfView, size.x / size.y, camera->nearClip, camera->farClip) *
              ViewMatrix(camera->GetTransform());
    // For a field of view of 60 degrees on 1080 rows this is about 935, so a text of size 0.5 at
    // 10 m is about 47 pixels high.
    float focal =
        size.y / (2 * std::tan(glm::radians(camera->fieldOfView) * 0.5f)); // pixels per metre at 1 m
    for (WorldText* t : world.EnabledBehaviours<WorldText>()) {
        if (t->text.empty()) continue;
        auto p = WorldToScreen(vp, t->GetTransform().Position(), size);
        if (!p || p->depth < camera->nearClip || p->depth > camera->farClip) continue;
        float px = t->size * focal / p->depth;
        if (px < 6 || px > size.y) continue;
        // The whole text is drawn in one colour and size, so tags are removed before it is
        // measured.
        std::string text = StripRichText(t->text);
        ImVec2 extent = font->CalcTextSizeA(px, 1e9f, 0, text.c_str());
        ImVec2 at(p->pixel.x - extent.x / 2, p->pixel.y - extent.y / 2);
        dl->AddText(font, px, ImVec2(at.x + px / 16, at.y + px / 16), IM_COL32(0, 0, 0, 160), text.c_str());
        dl->AddText(font, px, at, ToU32(t->color), text.c_str());
    }
}

// Markers: a pin in the marker's colour over the point, its label above, its distance below.
void DrawMarkers(ImDrawList* dl, ImFont* font, Camera* camera, const Vec2& size,
                 const std::vector<WorldMarker>& markers, float scale) {
    if (!camera || markers.empty()) return;
    Mat4 vp = ProjectionMatrix(camera->fieldOfView, size.x / size.y, camera->nearClip, camera->farClip) *
              ViewMatrix(camera->GetTransform());
    for (const WorldMarker& m : markers) {
        auto p = WorldToScreen(vp, m.position, size);
        // Unlike world texts, markers have no far limit; only those nearer than the near plane are
        // dropped.
        if (!p || p->depth < camera->nearClip) continue;
        // A point outside the screen is held at its edge: at scale 1 on a width of 1920, x 2500
        // becomes 1896.
        Vec2 at = glm::clamp(p->pixel, Vec2{24 * scale}, size - Vec2{24 * scale});
        float r = 9 * scale;
        ImU32 col = ToU32(m.color);
        dl->AddTriangleFilled(ImVec2(at.x - r * 0.8f, at.y - r), ImVec2(at.x + r * 0.8f, at.y - r),
                              ImVec2(at.x, at.y + r * 0.4f), col);
        dl->AddCircleFilled(ImVec2(at.x, at.y - r * 1.4f), r, col);
        dl->AddCircleFilled(ImVec2(at.x, at.y - r * 1.4f), r * 0.4f, IM_COL32(0, 0, 0, 140));
        float text = 15 * scale;
        auto centred = [&](const std::string& s, float y) {
            ImVec2 e = font->CalcTextSizeA(text, 1e9f, 0, s.c_str());
            dl->AddText(font, text, ImVec2(at.x - e.x / 2 + 1, y + 1), IM_COL32(0, 0, 0, 170), s.c_str());
            dl->AddText(font, text, ImVec2(at.x - e.x / 2, y), IM_COL32(255, 255, 255, 235), s.c_str());
        };
        // The pin's head ends 2.4 r above the point, so the label's lower edge keeps a gap of 0.2
        // r.
        if (!m.label.empty()) centred(StripRichText(m.label), at.y - r * 2.6f - text);
        // A negative distance means that no distance is shown.
        if (m.distance >= 0)
            centred(std::to_string(static_cast<int>(std::lround(m.distance))) + " m", at.y + r * 0.6f);
    }
}

} // namespace

// Needs a current OpenGL context, since the backend is set up here.
Hud::Hud() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without file names ImGui writes neither its settings nor a log to disk.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // ImGui asserts on a font file it cannot open, so the path is checked first; the built-in font
    // steps in when nothing was loaded.
    if (std::filesystem::exists(kFontFile)) font_ = io.Fonts->AddFontFromFileTTF(kFontFile, 40.0f);
    if (!font_) font_ = io.Fonts->AddFontDefault();
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

Hud::~Hud() {
    // The backend keeps its data in the ImGui context, so it must shut down before the context is
    // destroyed.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

// Draws into the framebuffer that is bound by the caller and returns the number of laid-out
// elements. A `minimapTexture` of 0 leaves the map out.
int Hud::Draw(World& world, Camera* camera, const Vec2& size, const HudState& state,
              const FrameExtras& extras, unsigned minimapTexture) {
    const MinimapView* minimap = extras.minimap ? &*extras.minimap : nullptr;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(size.x, size.y);
    // No platform backend fills in the display size and time, and ImGui wants a step above zero; a
    // fixed one will do for plain drawing.
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    float scale = UiScale(size);

    DrawRain(dl, world, size);
    DrawWorldTexts(dl, font_, world, camera, size);
    DrawMarkers(dl, font_, camera, size, extras.markers, scale);

    std::vector<UiElement> elements = LayoutScreen(world, size);
    // The pointer is tested against the same list that is drawn, so the highlighted button matches
    // what is on screen.
    PointerTarget hover = FindPointerTarget(elements, state.pointer);
    for (const UiElement& e : elements) {
        const GameObject& g = *e.object;
        const Image* image = EnabledOn<Image>(g);
        if (image) DrawImage(dl, *image, e.rect);
        // The pressed look needs the pointer over the button as well as held down; moving off it
        // shows it released.
        if (const Button* b = EnabledOn<Button>(g))
            DrawButton(dl, *b, image != nullptr, e.rect, hover.button == b,
                       hover.button == b && state.pointerDown, scale);
        if (const Slider* s = EnabledOn<Slider>(g)) DrawSlider(dl, *s, e.rect, scale);
        if (const InputField* f = EnabledOn<InputField>(g))
            DrawInputField(dl, font_, *f, e.rect, state.focused == f, state.time, scale);
        if (const Label* l = EnabledOn<Label>(g)) {
            float base = (l->fontSize > 0 ? l->fontSize : kDefaultTextSize) * scale;
            DrawText(dl, font_, l->text, base, l->color, e.rect, l->alignment);
        }
    }

    if (minimap && minimapTexture) {
        float side = 200 * scale, margin = 16 * scale;
        Rect r = minimap->rect ? *minimap->rect
                               : Rect{{size.x - margin - side, margin}, {size.x - margin, margin + side}};
        // OpenGL's first texture row is the bottom one, so v runs from 1 at the top to 0 at the
        // bottom; otherwise the map would be upside down.
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(minimapTexture)), V(r.min),
                     V(r.max), ImVec2(0, 1), ImVec2(1, 0));
        dl->AddRect(V(r.min), V(r.max), IM_COL32(255, 255, 255, 200), 0, 0, 2.0f);
        Vec2 c = r.Center();
        float m = 7 * scale;
        dl->AddTriangleFilled(ImVec2(c.x, c.y - m), ImVec2(c.x + m * 0.7f, c.y + m * 0.7f),
                              ImVec2(c.x - m * 0.7f, c.y + m * 0.7f), IM_COL32(255, 255, 255, 255));
    }

    if (state.showHelp && !state.helpLine.empty()) {
        float h = 26 * scale;
        dl->AddRectFilled(ImVec2(0, size.y - h), ImVec2(size.x, size.y), IM_COL32(0, 0, 0, 130));
        float text = 15 * scale;
        dl->AddText(font_, text, ImVec2(10 * scale, size.y - h + (h - text) * 0.5f),
                    IM_COL32(235, 235, 235, 255), state.helpLine.c_str());
    }

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return static_cast<int>(elements.size());
}

} // namespace engine::window_detail
