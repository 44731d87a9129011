/*
 * Turns SDL events into UI clicks, typed text and control input, and draws each frame into one
 * framebuffer that is then shown or read back. Impl holds the shared state: HandleEvents updates
 * the controls, the pointer and the focused field, and Draw passes the pointer and focus on to the
 * HUD. Presses and releases are hit-tested against a layout made at the size of that framebuffer.
 * The Queue methods push synthetic events into SDL's own queue, so they take the same path as real
 * input. Open must succeed before anything else can run, since it builds the GL objects the other
 * methods use.
 */
#include "engine/window/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/View.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "engine/window/detail/Gl.h"
#include "engine/window/detail/Hud.h"
#include "engine/window/detail/SceneRenderer.h"

namespace engine {

namespace {

// Searched in both directions, first match wins. "Return" stands for two keys, so CodeOf("Return")
// gives SDLK_RETURN and never the keypad key.
struct KeyName {
    SDL_Keycode code;
    const char* name;
};
// Keys with names of their own; letters and digits are their upper-case character.
const KeyName kKeyNames[] = {
    {SDLK_SPACE, "Space"},
    {SDLK_LSHIFT, "LeftShift"},
    {SDLK_RSHIFT, "RightShift"},
    {SDLK_LCTRL, "LeftControl"},
    {SDLK_RCTRL, "RightControl"},
    {SDLK_LALT, "LeftAlt"},
    {SDLK_RALT, "RightAlt"},
    {SDLK_ESCAPE, "Escape"},
    {SDLK_RETURN, "Return"},
    {SDLK_KP_ENTER, "Return"},
    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_TAB, "Tab"},
    {SDLK_UP, "UpArrow"},
    {SDLK_DOWN, "DownArrow"},
    {SDLK_LEFT, "LeftArrow"},
    {SDLK_RIGHT, "RightArrow"},
    {SDLK_PAGEUP, "PageUp"},
    {SDLK_PAGEDOWN, "PageDown"},
    {SDLK_HOME, "Home"},
    {SDLK_END, "End"},
    {SDLK_F1, "F1"},
};

// SDL's letter codes are the lower-case characters in sequence, so SDLK_d is 3 past SDLK_a and
// gives 'A' + 3 = "D". A key without a name gives an empty string.
std::string NameOf(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) return std::string(1, static_cast<char>('A' + (code - SDLK_a)));
    if (code >= SDLK_0 && code <= SDLK_9) return std::string(1, static_cast<char>('0' + (code - SDLK_0)));
    for (const auto& k : kKeyNames)
        if (k.code == code) return k.name;
    return {};
}

// The inverse of NameOf, for synthetic keys. Letters must be upper case: "w" matches nothing and
// gives SDLK_UNKNOWN.
SDL_Keycode CodeOf(const std::string& name) {
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return SDLK_a + (name[0] - 'A');
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return SDLK_0 + (name[0] - '0');
    for (const auto& k : kKeyNames)
        if (name == k.name) return k.code;
    return SDLK_UNKNOWN;
}

// A variable that is set but empty counts as no display.
bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

} // namespace

struct Window::Impl {
    WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool offscreen = false;
    std::unique_ptr<window_detail::SceneRenderer> renderer;
    std::unique_ptr<window_detail::Hud> hud;
    // Every frame is drawn here, on screen or not; Present copies it to the window and ReadPixels
    // reads it.
    window_detail::Target frame;
    Controls controls;
    window_detail::HudState hudState;
    // The button under the last left press, kept until the release decides whether it was a click;
    // null when the press landed elsewhere.
    Handle<Button> pressed;
    DrawStats stats;

    Vec2 PixelSize() const { return {static_cast<float>(frame.width), static_cast<float>(frame.height)}; }

    // Window coordinates to framebuffer pixels (they differ on high-density displays).
    Vec2 ToPixels(int x, int y) const {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        // A 1280-wide window with a 2560-wide drawable gives a scale of 2, so x = 100 becomes 200.
        // A zero window size falls back to 1 to avoid dividing by zero.
        float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f;
        float sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
        // Pure scaling with no offset, which is why HandleEvents can also use it for relative
        // motion.
        return {x * sx, y * sy};
    }

    // Focus and SDL text input end together, so text events are requested only while a field can
    // take them.
    void Unfocus() {
        hudState.focused = nullptr;
        SDL_StopTextInput();
    }

    void PointerDown(World& world, int button, const Vec2& p) {
        if (button == SDL_BUTTON_RIGHT) {
            controls.BeginLook();
            return;
        }
        if (button != SDL_BUTTON_LEFT) return;
        hudState.pointerDown = true;
        // The layout is computed afresh at the framebuffer's current size, the same size Draw
        // gives the HUD.
        PointerTarget target = FindPointerTarget(LayoutScreen(world, PixelSize()), p);
        if (target.inputField) {
            // A field that isn't interactable still swallows the press: focus stays as it was and
            // no look drag starts.
            if (target.inputField->interactable) {
                // From here key presses go to the field, so keys already held are let go first;
                // otherwise a held movement key could go on acting while the player types.
                controls.ReleaseAll();
                hudState.focused = target.inputField;
                SDL_StartTextInput();
            }
            return;
        }
        // A left press anywhere outside an input field ends typing, even when it lands on a
        // button.
        Unfocus();
        if (target.button) {
            pressed = target.button;
            return;
        }
        // A drag on the right half looks around, as a thumb on a touch screen would.
        if (!target.hit && p.x >= PixelSize().x * 0.5f) controls.BeginLook();
    }

    void PointerUp(World& world, int button, const Vec2& p) {
        if (button == SDL_BUTTON_RIGHT) {
            controls.EndLook();
            return;
        }
        if (button != SDL_BUTTON_LEFT) return;
        hudState.pointerDown = false;
        controls.EndLook();
        // The handle is read and cleared before the click runs, so each press can click at most
        // once and a release without a press does nothing.
        Button* down = pressed.Get();
        pressed = nullptr;
        // A click is a press and a release on the same button.
        if (down && FindPointerTarget(LayoutScreen(world, PixelSize()), p).button == down) down->Click();
    }

    void Key(const SDL_KeyboardEvent& e) {
        std::string name = NameOf(e.keysym.sym);
        // Releases reach the controls even while a field has focus, so a key let go during typing
        // doesn't stay held.
        if (e.type == SDL_KEYUP) {
            controls.KeyUp(name);
            return;
        }
        // A focused field consumes every key press. Characters arrive separately through Text;
        // only editing and leaving the field are handled here.
        if (InputField* field = hudState.focused.Get()) {
            if (name == "Backspace") field->Backspace();
            if (name == "Return" || name == "Escape" || name == "Tab") Unfocus();
            return;
        }
        // Auto-repeat is ignored, or holding F1 would flip the help line on and off.
        if (name == "F1" && !e.repeat) hudState.showHelp = !hudState.showHelp;
        controls.KeyDown(name);
    }

    void Text(const char* utf8) {
        if (InputField* field = hudState.focused.Get()) field->Type(utf8);
    }

    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The HUD, renderer and framebuffer go first because their GL objects need the context. Left to
// Impl's own destructor, they would be released after the context was gone.
Window::~Window() {
    if (!impl_) return;
    impl_->hud.reset();
    impl_->renderer.reset();
    impl_->frame.Release();
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Each failure path undoes the earlier steps by hand, because no Window exists yet whose
// destructor would do it.
std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->offscreen = settings.offscreen || !HaveDisplay();
    // Must come before SDL_InitSubSystem, which is where SDL picks its video driver.
    if (impl->offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI |
                   (impl->offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
    impl->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    settings.width, settings.height, flags);
    if (!impl->window) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(impl->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    SDL_GL_SetSwapInterval(settings.vsync && !impl->offscreen ? 1 : 0);
    int w = settings.width, h = settings.height;
    // On a high-density display the drawable can be larger than the requested size. Offscreen, the
    // picture keeps exactly the size in the settings.
    if (!impl->offscreen) SDL_GL_GetDrawableSize(impl->window, &w, &h);
    impl->frame.Resize(w, h);
    // Built only now that a context is current, as GL calls need one.
    impl->renderer = std::make_unique<window_detail::SceneRenderer>();
    impl->hud = std::make_unique<window_detail::Hud>();
    impl->hudState.helpLine = settings.helpLine;
    // SDL can switch text input on when video starts; it should be on only while a field has
    // focus.
    SDL_StopTextInput();
    Log::Info(std::string("window: ") + (impl->offscreen ? "offscreen, " : "") + std::to_string(w) + "x" +
              std::to_string(h) + ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The constructor is private, so std::make_unique can't call it.
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::HandleEvents(World& world) {
    Impl& m = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            m.controls.RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            // Keys released while another window has focus are never reported here, so without
            // this they would stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m.controls.ReleaseAll();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) m.controls.RequestQuit();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            m.Key(e.key);
            break;
        case SDL_TEXTINPUT:
            m.Text(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            m.hudState.pointer = m.ToPixels(e.button.x, e.button.y);
            m.PointerDown(world, e.button.button, m.hudState.pointer);
            break;
        case SDL_MOUSEBUTTONUP:
            m.hudState.pointer = m.ToPixels(e.button.x, e.button.y);
            m.PointerUp(world, e.button.button, m.hudState.pointer);
            break;
        case SDL_MOUSEMOTION:
            m.hudState.pointer = m.ToPixels(e.motion.x, e.motion.y);
            m.controls.PointerMoved(m.ToPixels(e.motion.xrel, e.motion.yrel));
            break;
        default:
            break;
        }
    }
    // The request is taken first, so it is used up even when interactTarget is empty.
    if (m.controls.TakeInteractRequest() && interactTarget) {
        if (Button* b = interactTarget()) b->Click();
    }
    // Runs after the queue is drained and the interact click is done, so the controls have seen
    // all of this frame's events.
    m.controls.BeginFrame();
    return !m.controls.QuitRequested();
}

void Window::Draw(World& world, const FrameExtras& extras) {
    Impl& m = *impl_;
    if (!m.offscreen) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m.window, &w, &h);
        // A zero size, as a minimised window may report, keeps the previous framebuffer.
        if (w > 0 && h > 0) m.frame.Resize(w, h);
    }
    Camera* camera = FindActiveCamera(world); // once a frame: the 3D view and the HUD share it
    m.renderer->DrawWorld(world, camera, extras, m.settings.showTriggerZones, m.frame, m.stats);
    // Stays 0 when the extras hold no minimap, and the HUD receives that value.
    unsigned minimap = 0;
    if (extras.minimap)
        minimap = m.renderer->DrawMinimap(world, *extras.minimap, extras.paths, m.settings.showTriggerZones);
    // The minimap pass may leave another target bound, so the frame is bound again before the HUD
    // is drawn over the 3D view.
    glBindFramebuffer(GL_FRAMEBUFFER, m.frame.framebuffer);
    glViewport(0, 0, m.frame.width, m.frame.height);
    m.hudState.time = SDL_GetTicks() / 1000.0;
    m.stats.uiElements = m.hud->Draw(world, camera, m.PixelSize(), m.hudState, extras, minimap);
}

void Window::Present() {
    Impl& m = *impl_;
    if (m.offscreen) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frame.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and destination rectangles are equal, so pixels are copied one to one without
    // scaling.
    glBlitFramebuffer(0, 0, m.frame.width, m.frame.height, 0, 0, m.frame.width, m.frame.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(m.window);
}

void Window::Finish() { glFinish(); }

std::vector<std::uint8_t> Window::ReadPixels() {
    Impl& m = *impl_;
    int w = m.frame.width, h = m.frame.height;
    // Four bytes per pixel: 1280 x 720 needs 3,686,400. The cast comes first so that the whole
    // product is computed as size_t.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frame.framebuffer);
    // Rows are packed without padding, which the row offsets below rely on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL reads bottom row first.
    std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from the outside in. With h = 5, rows 0 and 4 then 1 and 3 change places, and the
    // middle row stays.
    for (int y = 0; y < h / 2; ++y) {
        std::uint8_t* a = pixels.data() + y * row;
        std::uint8_t* b = pixels.data() + (h - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // Alpha is every fourth byte from index 3. Setting it to 255 makes the picture opaque whatever
    // blending left in the framebuffer.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return pixels;
}

Vec2 Window::Size() const { return impl_->PixelSize(); }
bool Window::IsOffscreen() const { return impl_->offscreen; }
Controls& Window::GetControls() { return impl_->controls; }
const DrawStats& Window::Stats() const { return impl_->stats; }

// The name becomes a key code here and turns back into the same name in Key: "W" to SDLK_w to "W".
// It produces no text event; typing needs QueueText.
void Window::QueueKey(const std::string& key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(impl_->window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = CodeOf(key);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    impl_->Push(e);
}

void Window::QueueMouseButton(int button, bool down, const Vec2& pixel) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(impl_->window);
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // Fractions are dropped, so 10.9 becomes 10.
    e.button.x = static_cast<Sint32>(pixel.x);
    e.button.y = static_cast<Sint32>(pixel.y);
    impl_->Push(e);
}

void Window::QueueMouseMotion(const Vec2& pixel, const Vec2& delta) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(impl_->window);
    e.motion.x = static_cast<Sint32>(pixel.x);
    e.motion.y = static_cast<Sint32>(pixel.y);
    // The delta is cut to whole units too, so a motion of 0.9 arrives as 0.
    e.motion.xrel = static_cast<Sint32>(delta.x);
    e.motion.yrel = static_cast<Sint32>(delta.y);
    impl_->Push(e);
}

void Window::QueueText(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(impl_->window);
    // The event starts zeroed and its last byte is never written, so the text stays terminated;
    // longer text is cut to fit. It reaches a field only if one has focus when the event is read,
    // so a focusing click must be queued earlier.
    std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    impl_->Push(e);
}

} // namespace engine
