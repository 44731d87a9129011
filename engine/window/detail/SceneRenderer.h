#pragma once
// Draws a world's meshes, sky, trigger zones, ground paths and outlines with OpenGL, into the
// window's framebuffer or into the minimap's texture. Private to the window module.

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/math/Math.h"
#include "engine/window/FrameExtras.h"
#include "engine/window/detail/Gl.h"

namespace engine {

class Camera;

class World;
class MeshRenderer;
struct DrawStats;

namespace window_detail {

/// A framebuffer with a colour texture and a depth-stencil buffer.
struct Target {
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depthStencil = 0;
    int width = 0;
    int height = 0;

    void Resize(int w, int h);
    void Release();
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Draws the world through `camera` (the active one; null: an empty picture) into `target`
    /// (bound on return).
    void DrawWorld(World& world, Camera* camera, const FrameExtras& extras, bool showZones, Target& target,
                   DrawStats& stats);
    /// Draws the top-down minimap into its own texture and returns it.
    GLuint DrawMinimap(World& world, const MinimapView& view, const std::vector<PathLine>& paths,
                       bool showZones);

private:
    struct Geometry {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        Vec3 boundsCenter{0, 0, 0}; ///< local (m)
        float boundsRadius = 0;     ///< local (m)
        std::uint64_t lastUsed = 0;
    };
    using GeometryKey = std::tuple<int, float, float, float, float, float, float, std::uint32_t,
                                   std::uint32_t, std::uint64_t>;
    struct Lighting {
        Vec3 ambient;
        Vec3 sunDirection;
        Vec3 sunColor;
    };
    struct Draw {
        const Geometry* geometry;
        Mat4 model;
        Color color;
    };

    Geometry& GeometryFor(const MeshRenderer& renderer);
    void Collect(World& world, const Mat4& viewProjection, std::vector<Draw>& opaque,
                 std::vector<Draw>& clear);
    void DrawScene(World& world, const Mat4& viewProjection, const Lighting& light, const Color& sky,
                   const FrameExtras& extras, float pathWidthFloor, bool showZones, bool outlines,
                   Vec2 viewport, DrawStats* stats);
    void DrawList(const std::vector<Draw>& draws, const Mat4& viewProjection, bool lit);
    void DrawZones(World& world, const Mat4& viewProjection);
    void DrawPaths(const std::vector<PathLine>& paths, const Mat4& viewProjection, float widthFloor);
    void DrawOutlines(const FrameExtras& extras, const Mat4& viewProjection, Vec2 viewport);
    void DrawItems(const MinimapView& view, const Mat4& viewProjection);
    void Uniforms(const Mat4& viewProjection, const Mat4& model, const Color& color, bool lit, float inflate,
                  const Vec3& center);
    void ForgetUnused();

    GLuint program_ = 0;
    struct {
        GLint model, viewProj, normalMat, color, ambient, sunDir, sunColor, lit, inflate, viewport, center,
            instanced;
    } loc_{};
    std::map<GeometryKey, Geometry> geometry_;
    Geometry unitBox_;
    GLuint dynamicVao_ = 0, dynamicVbo_ = 0;
    GLuint instanceVbo_ = 0;
    Target minimap_;
    std::uint64_t frame_ = 0;
    Vec2 viewport_{1, 1};
};

} // namespace window_detail
} // namespace engine
