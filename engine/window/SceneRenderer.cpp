/*
 * Renders the world with OpenGL into an offscreen target, and the minimap into a second one of its
 * own. DrawWorld and DrawMinimap each set up a camera matrix and lighting and share DrawScene,
 * which draws opaque shapes, path ribbons, transparent shapes, trigger zones and outlines in that
 * order. Mesh buffers come from a cache filled on first use by GeometryFor and thinned out by
 * ForgetUnused. Meshes are drawn instanced; the other passes draw one shape at a time through
 * uniforms set by Uniforms. An OpenGL context must be current throughout, including construction
 * and destruction.
 */
#include "engine/window/detail/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/View.h"
#include "engine/window/Window.h"

namespace engine::window_detail {

namespace {

// Serves both instanced and single draws; uInstanced picks whether model, colour and normal matrix
// come from attributes or uniforms. For outlines a vertex is shifted in clip space, scaled by w so
// that the perspective division leaves a fixed number of pixels: 4 pixels on a width of 800 are 4
// * 2 / 800 = 0.01, as the screen spans 2 units.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel; // per instance (locations 2..5)
layout(location = 6) in vec4 aColor; // per instance
layout(location = 7) in mat3 aNormalMat; // per instance (locations 7..9)
uniform int uInstanced;
uniform vec4 uColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform float uInflate;
uniform vec2 uViewport;
uniform vec3 uCenter;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = uInstanced == 1 ? aModel : uModel;
    vColor = uInstanced == 1 ? aColor : uColor;
    vec4 world = model * vec4(aPos, 1.0);
    vNormal = uInstanced == 1 ? aNormalMat * aNormal : uNormalMat * aNormal;
    vec4 clip = uViewProj * world;
    if (uInflate > 0.0) {
        // Push the silhouette outward on the screen by uInflate pixels, away from the centre.
        vec3 away = mat3(model) * (aPos - uCenter);
        if (dot(away, away) > 1e-12) {
            vec4 further = uViewProj * vec4(world.xyz + normalize(away) * 0.01, 1.0);
            vec2 d = (further.xy / further.w - clip.xy / clip.w) * uViewport;
            if (dot(d, d) > 1e-12) clip.xy += normalize(d) / uViewport * 2.0 * uInflate * clip.w;
        }
    }
    gl_Position = clip;
}
)";

// uSunDir points the way the light travels, so it is negated to compare with the normal. Faces
// turned from the sun get only the ambient part. Light changes the colour but not the alpha.
const char* const kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
out vec4 oColor;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uLit;
void main() {
    vec3 c = vColor.rgb;
    if (uLit == 1) {
        float d = max(dot(normalize(vNormal), -uSunDir), 0.0);
        c *= uAmbient + uSunColor * d;
    }
    oColor = vec4(min(c, vec3(1.0)), vColor.a);
}
)";

// A failed compile is logged, and the shader name is returned all the same.
GLuint Compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("window: shader does not compile: ") + log);
    }
    return s;
}

// Packs position and normal as six floats per vertex, so the mesh must have a normal for each
// position.
void Upload(GLuint vao, GLuint vbo, GLuint ebo, const MeshData& mesh) {
    std::vector<float> interleaved;
    interleaved.reserve(mesh.positions.size() * 6);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        const Vec3& n = mesh.normals[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    // The vertex array records this index buffer binding, so it has to be bound first; it is
    // unbound at the end so that later bindings do not change it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Scales first, then rotates, then moves, as the rightmost matrix applies first.
Mat4 ModelMatrix(const Transform& t) {
    return glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation()) *
           glm::scale(Mat4(1.0f), t.LossyScale());
}

} // namespace

// Does nothing when the size is unchanged. Otherwise the texture is made anew, so a name read from
// `color` earlier no longer holds. The new framebuffer is left bound.
void Target::Resize(int w, int h) {
    if (w == width && h == height && framebuffer) return;
    // Release sets the size to zero, so the new size must be stored after it.
    Release();
    width = w;
    height = h;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    // Depth and stencil share one buffer; the stencil part is needed by DrawOutlines.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("window: the framebuffer is incomplete");
}

void Target::Release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (color) glDeleteTextures(1, &color);
    if (depthStencil) glDeleteRenderbuffers(1, &depthStencil);
    // With the names back at 0, a second Release deletes nothing and the next Resize builds
    // everything again.
    framebuffer = color = depthStencil = 0;
    width = height = 0;
}

SceneRenderer::SceneRenderer() {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Shaders attached to a program are only marked here and go away together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    auto at = [this](const char* name) { return glGetUniformLocation(program_, name); };
    // The values are assigned by position, so their order must match the fields of `loc_`.
    loc_ = {at("uModel"),   at("uViewProj"), at("uNormalMat"), at("uColor"),
            at("uAmbient"), at("uSunDir"),   at("uSunColor"),  at("uLit"),
            at("uInflate"), at("uViewport"), at("uCenter"),    at("uInstanced")};
    glGenBuffers(1, &instanceVbo_);

    glGenVertexArrays(1, &unitBox_.vao);
    glGenBuffers(1, &unitBox_.vbo);
    glGenBuffers(1, &unitBox_.ebo);
    // A box with sides of 1, which zones and map items stretch to their size through the model
    // matrix.
    MeshData box = BuildBox({1, 1, 1});
    Upload(unitBox_.vao, unitBox_.vbo, unitBox_.ebo, box);
    unitBox_.count = static_cast<GLsizei>(box.indices.size());

    glGenVertexArrays(1, &dynamicVao_);
    glGenBuffers(1, &dynamicVbo_);
    // The attribute layout is recorded once for this buffer. DrawPaths later refills the same
    // buffer, so the layout stays valid.
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() {
    auto release = [](Geometry& g) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    };
    for (auto& [key, g] : geometry_)
        release(g);
    release(unitBox_);
    glDeleteVertexArrays(1, &dynamicVao_);
    glDeleteBuffers(1, &dynamicVbo_);
    glDeleteBuffers(1, &instanceVbo_);
    minimap_.Release();
    glDeleteProgram(program_);
}

// Returns the cached buffers for a renderer's shape, building them on first use. Draw lists keep
// pointers to the entries, so none may be erased while such a list is in use. An edited mesh has a
// new version and so gets a new entry, while the old one ages until ForgetUnused removes it.
SceneRenderer::Geometry& SceneRenderer::GeometryFor(const MeshRenderer& r) {
    bool own = r.shape == MeshRenderer::Shape::Mesh;
    // Primitives of one shape and size share their geometry; a mesh has its own.
    GeometryKey key{static_cast<int>(r.shape),
                    own ? 0 : r.size.x,
                    own ? 0 : r.size.y,
                    own ? 0 : r.size.z,
                    r.center.x,
                    r.center.y,
                    r.center.z,
                    own ? r.Id().index : 0,
                    own ? r.Id().generation : 0,
                    own ? r.Version() : 0};
    auto [it, made] = geometry_.try_emplace(key);
    Geometry& g = it->second;
    if (made) {
        MeshData mesh = BuildMesh(r);
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        Upload(g.vao, g.vbo, g.ebo, mesh);
        g.count = static_cast<GLsizei>(mesh.indices.size());
        // Starts inside out, so the first vertex sets both corners. The bounding sphere then
        // reaches from the middle of the box to its corners: a box of 2 by 2 by 1 has a radius of
        // 1.5.
        Vec3 lo{1e30f}, hi{-1e30f};
        for (const auto& p : mesh.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // Without vertices the corners are still the huge start values, so the bounds are left
        // alone.
        if (!mesh.positions.empty()) {
            g.boundsCenter = (lo + hi) * 0.5f;
            g.boundsRadius = glm::length(hi - lo) * 0.5f;
        }
    }
    g.lastUsed = frame_;
    return g;
}

void SceneRenderer::ForgetUnused() {
    // Meshes of renderers that are gone (or changed) are let go after a few seconds unused.
    for (auto it = geometry_.begin(); it != geometry_.end();) {
        // Ages are counted in DrawWorld calls. As the check runs only on every 600th, an entry can
        // stay unused for up to about 900 before it goes.
        if (frame_ - it->second.lastUsed > 300) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = geometry_.erase(it);
        } else {
            ++it;
        }
    }
}

// Sets the values that change from draw to draw; the program must already be in use. It leaves
// uInstanced and uViewport alone.
void SceneRenderer::Uniforms(const Mat4& viewProjection, const Mat4& model, const Color& color, bool lit,
                             float inflate, const Vec3& center) {
    glUniformMatrix4fv(loc_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(loc_.model, 1, GL_FALSE, glm::value_ptr(model));
    // Normals need the inverse transpose to stay perpendicular under uneven scale: when x is
    // stretched by 2, the x part of a normal is halved.
    glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(loc_.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform4f(loc_.color, color.r, color.g, color.b, color.a);
    glUniform1i(loc_.lit, lit ? 1 : 0);
    glUniform1f(loc_.inflate, inflate);
    glUniform3f(loc_.center, center.x, center.y, center.z);
}

// Sorts the visible renderers into an opaque and a transparent list. Geometry is fetched before
// the frustum test because the test needs its bounds, so shapes out of view are built and kept in
// the cache too.
void SceneRenderer::Collect(World& world, const Mat4& viewProjection, std::vector<Draw>& opaque,
                            std::vector<Draw>& clear) {
    Frustum frustum(viewProjection);
    for (MeshRenderer* r : world.EnabledBehaviours<MeshRenderer>()) {
        Geometry& geo = GeometryFor(*r);
        if (geo.count == 0) continue;
        const Transform& t = r->GetTransform();
        Mat4 model = ModelMatrix(t);
        Vec3 scale = glm::abs(t.LossyScale());
        // The largest axis scale keeps the sphere around the whole shape: radius 1.5 with scale
        // (1, 2, -3) becomes 4.5. The scale is made positive above, since a mirrored axis would
        // otherwise be overlooked.
        float radius = geo.boundsRadius * std::max({scale.x, scale.y, scale.z});
        if (!frustum.SeesSphere(Vec3(model * Vec4(geo.boundsCenter, 1)), radius)) continue;
        // Anything below 0.999 alpha counts as transparent; the small margin keeps nearly solid
        // colours in the opaque pass.
        Color color = r->DrawColor();
        (color.a < 0.999f ? clear : opaque).push_back({&geo, model, color});
    }
}

void SceneRenderer::DrawList(const std::vector<Draw>& draws, const Mat4& viewProjection, bool lit) {
    if (draws.empty()) return;
    // One instanced draw per geometry: the software renderer pays per call, not per shape.
    // Per instance: model matrix (16 floats), colour (4), normal matrix (9).
    constexpr std::size_t kFloats = 29;
    std::map<const Geometry*, std::vector<float>> batches;
    for (const Draw& d : draws) {
        auto& b = batches[d.geometry];
        const float* m = glm::value_ptr(d.model);
        b.insert(b.end(), m, m + 16);
        b.insert(b.end(), {d.color.r, d.color.g, d.color.b, d.color.a});
        glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(d.model)));
        const float* n = glm::value_ptr(normalMat);
        b.insert(b.end(), n, n + 9);
    }
    // All batches go into one buffer in map order. The drawing loop walks the same map, which is
    // what makes its running offset fit.
    std::vector<float> all;
    all.reserve(draws.size() * kFloats);
    for (const auto& [geometry, b] : batches)
        all.insert(all.end(), b.begin(), b.end());
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(float)), all.data(),
                 GL_STREAM_DRAW);
    // In this mode the shader takes model, colour and normal matrix from the attributes, so those
    // values are fillers; the view matrix, the lighting switch and the zero inflation do count.
    Uniforms(viewProjection, Mat4(1.0f), Color::White(), lit, 0, {0, 0, 0});
    glUniform1i(loc_.instanced, 1);
    constexpr GLsizei kStride = kFloats * sizeof(float);
    std::size_t offset = 0;
    for (const auto& [geometry, b] : batches) {
        glBindVertexArray(geometry->vao);
        for (GLuint i = 0; i < 8; ++i) {
            // Four columns of the model matrix, the colour, three columns of the normal matrix.
            GLint width = i < 5 ? 4 : 3;
            // Offset in floats within an instance: the colour (i = 4) starts at 16, the normal
            // matrix at 20, and its last column at 26, ending at 29.
            std::size_t at = i < 5 ? i * 4 : 20 + (i - 5) * 3;
            glEnableVertexAttribArray(2 + i);
            glVertexAttribPointer(2 + i, width, GL_FLOAT, GL_FALSE, kStride,
                                  reinterpret_cast<void*>(offset + at * sizeof(float)));
            // Advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(2 + i, 1);
        }
        GLsizei count = static_cast<GLsizei>(b.size() / kFloats);
        glDrawElementsInstanced(GL_TRIANGLES, geometry->count, GL_UNSIGNED_INT, nullptr, count);
        // Single draws read the uniforms again, so the instance attributes go off.
        for (GLuint i = 0; i < 8; ++i)
            glDisableVertexAttribArray(2 + i);
        // Moves on in bytes: ten instances take 10 * 29 * 4 = 1160.
        offset += b.size() * sizeof(float);
    }
    // Zones, paths, outlines and map items rely on finding this at 0.
    glUniform1i(loc_.instanced, 0);
}

// Shows enabled triggers of active objects as see-through boxes. Those attached to a rigidbody and
// character controllers are left out. The box is the collider's axis-aligned bounds, so a rotated
// collider appears larger than it is.
void SceneRenderer::DrawZones(World& world, const Mat4& viewProjection) {
    glBindVertexArray(unitBox_.vao);
    for (GameObject* g : world.Objects()) {
        if (!g->ActiveInHierarchy()) continue;
        for (Collider* c : g->GetComponents<Collider>()) {
            if (!c->IsTrigger() || !c->IsEnabled() || c->AttachedRigidbody()) continue;
            if (dynamic_cast<CharacterController*>(c)) continue;
            Aabb b = c->Bounds();
            Mat4 model = glm::translate(Mat4(1.0f), b.center) * glm::scale(Mat4(1.0f), b.Size());
            Uniforms(viewProjection, model, {0.25f, 0.95f, 0.55f, 0.22f}, false, 0, {0, 0, 0});
            glDrawElements(GL_TRIANGLES, unitBox_.count, GL_UNSIGNED_INT, nullptr);
        }
    }
}

// Lays each path out as a flat ribbon in world space, two triangles per segment: five points give
// four segments and 24 vertices. `widthFloor` widens thin paths so that they stay visible on the
// map.
void SceneRenderer::DrawPaths(const std::vector<PathLine>& paths, const Mat4& viewProjection,
                              float widthFloor) {
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    for (const PathLine& path : paths) {
        if (path.points.size() < 2) continue;
        float half = std::max(path.width, widthFloor) * 0.5f;
        std::vector<float> v;
        auto put = [&v](const Vec3& p) { v.insert(v.end(), {p.x, p.y, p.z, 0, 1, 0}); };
        for (std::size_t i = 0; i + 1 < path.points.size(); ++i) {
            // Raised a little so that the ribbon does not lie in the ground it follows.
            Vec3 a = path.points[i] + Vec3{0, 0.08f, 0};
            Vec3 b = path.points[i + 1] + Vec3{0, 0.08f, 0};
            Vec3 along = b - a;
            // Dropping the height keeps the ribbon level across its width, even on a slope.
            along.y = 0;
            Vec3 side = math::Normalized(glm::cross(math::kUp, along)) * half;
            // A zero side would give triangles without area, so such a segment is left out.
            if (side == Vec3{0, 0, 0}) continue;
            put(a - side);
            put(a + side);
            put(b + side);
            put(a - side);
            put(b + side);
            put(b - side);
        }
        if (v.empty()) continue;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                     GL_STREAM_DRAW);
        Uniforms(viewProjection, Mat4(1.0f), path.color, false, 0, {0, 0, 0});
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 6));
    }
}

// Draws a rim of `width` pixels around each requested object and its children. The parts are
// gathered first, so with nothing to outline no GL state is touched.
void SceneRenderer::DrawOutlines(const FrameExtras& extras, const Mat4& viewProjection, Vec2 viewport) {
    struct Part {
        const Geometry* geometry;
        Mat4 model;
        Color color;
        float width;
    };
    std::vector<Part> parts;
    for (const OutlineRequest& o : extras.outlines) {
        GameObject* g = o.object.Get();
        if (!g || !g->ActiveInHierarchy()) continue;
        for (MeshRenderer* r : g->GetComponentsInChildren<MeshRenderer>()) {
            if (!r->IsEnabled()) continue;
            Geometry& geo = GeometryFor(*r);
            if (geo.count) parts.push_back({&geo, ModelMatrix(r->GetTransform()), o.color, o.width});
        }
    }
    if (parts.empty()) return;
    glEnable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    // Without the depth test the outline shows through whatever stands in front of the object.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The shapes themselves mark the stencil; the inflated shapes draw only outside them.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    // The third operation applies when the tests pass, so each covered pixel is set to 1 while
    // colour writes are off.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    for (const Part& p : parts) {
        Uniforms(viewProjection, p.model, p.color, false, 0, p.geometry->boundsCenter);
        glBindVertexArray(p.geometry->vao);
        glDrawElements(GL_TRIANGLES, p.geometry->count, GL_UNSIGNED_INT, nullptr);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // All parts have marked the stencil by now, so no lines appear where parts of an object meet
    // or overlap; only the outer rim remains.
    glStencilFunc(GL_NOTEQUAL, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glUniform2f(loc_.viewport, viewport.x, viewport.y);
    for (const Part& p : parts) {
        Uniforms(viewProjection, p.model, p.color, false, p.width, p.geometry->boundsCenter);
        glBindVertexArray(p.geometry->vao);
        glDrawElements(GL_TRIANGLES, p.geometry->count, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
}

// Draws each item as a thin slab one unit above its position. The program must be in use, and the
// caller switches the depth test off so that roofs do not cover items.
void SceneRenderer::DrawItems(const MinimapView& view, const Mat4& viewProjection) {
    glBindVertexArray(unitBox_.vao);
    for (const auto& item : view.items) {
        Mat4 model = glm::translate(Mat4(1.0f), item.position + Vec3{0, 1, 0}) *
                     glm::scale(Mat4(1.0f), Vec3{item.size, 0.1f, item.size});
        Uniforms(viewProjection, model, item.color, false, 0, {0, 0, 0});
        glDrawElements(GL_TRIANGLES, unitBox_.count, GL_UNSIGNED_INT, nullptr);
    }
}

// Clears and draws one view into the framebuffer and viewport that the caller has set. `stats` may
// be null, as it is for the minimap. Afterwards no program or vertex array is bound.
void SceneRenderer::DrawScene(World& world, const Mat4& viewProjection, const Lighting& light,
                              const Color& sky, const FrameExtras& extras, float pathWidthFloor,
                              bool showZones, bool outlines, Vec2 viewport, DrawStats* stats) {
    glClearColor(std::clamp(sky.r, 0.0f, 1.0f), std::clamp(sky.g, 0.0f, 1.0f), std::clamp(sky.b, 0.0f, 1.0f),
                 1);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(program_);
    glUniform3f(loc_.ambient, light.ambient.x, light.ambient.y, light.ambient.z);
    glUniform3f(loc_.sunDir, light.sunDirection.x, light.sunDirection.y, light.sunDirection.z);
    glUniform3f(loc_.sunColor, light.sunColor.x, light.sunColor.y, light.sunColor.z);
    glUniform2f(loc_.viewport, viewport.x, viewport.y);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // With the default front face, back-face culling would remove the outer sides.
    glFrontFace(GL_CW); // left-handed: clockwise seen from outside
    glDisable(GL_BLEND);

    std::vector<Draw> opaque, clear;
    Collect(world, viewProjection, opaque, clear);
    DrawList(opaque, viewProjection, true);
    // Counts the meshes left after frustum culling, not the draw calls.
    if (stats) stats->meshes = static_cast<int>(opaque.size() + clear.size());

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Ribbons are single sheets, so both sides are drawn.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A negative offset pulls the ribbons towards the viewer in depth, so they win over the
    // surface they lie on.
    glPolygonOffset(-1, -1);
    DrawPaths(extras.paths, viewProjection, pathWidthFloor);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Transparent shapes are still tested against the depth buffer but do not write to it;
    // otherwise a near one drawn first would hide one behind it.
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    DrawList(clear, viewProjection, true);
    glDisable(GL_CULL_FACE);
    if (showZones) DrawZones(world, viewProjection);
    // glClear obeys the depth mask, so leaving it off would keep old depths at the next clear.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (outlines) DrawOutlines(extras, viewProjection, viewport);
    glBindVertexArray(0);
    glUseProgram(0);
}

namespace {

struct Environment {
    Color sky;
    Vec3 ambient;
    Vec3 sunDirection;
    Vec3 sunColor;
};

// Starts from default values and replaces what the world provides. Of a skybox only its colour
// times the exposure is used, as one flat background colour; results above 1 are clamped by
// DrawScene.
Environment ReadEnvironment(World& world) {
    Environment e{{0.45f, 0.62f, 0.85f, 1}, {0.4f, 0.4f, 0.45f}, {}, {1, 1, 1}};
    if (RenderSettings* s = RenderSettings::Find(world)) {
        e.ambient = Rgb(s->ambientLight);
        if (s->skybox) {
            float exposure = s->skybox->GetFloat("_Exposure", 1.0f);
            const Color& c = s->skybox->color;
            e.sky = {c.r * exposure, c.g * exposure, c.b * exposure, 1};
        }
    }
    if (DirectionalLight* sun = DirectionalLight::Find(world)) {
        e.sunDirection = sun->GetTransform().Forward();
        e.sunColor = Rgb(sun->color) * sun->intensity;
    } else {
        // Without a sun the light still falls at a slant, so faces of different direction remain
        // distinguishable.
        e.sunDirection = math::Euler(50, -30, 0) * math::kForward;
    }
    return e;
}

} // namespace

// Draws the main view into `target`, which must already have its size. Without a camera it is only
// cleared to a dark colour.
void SceneRenderer::DrawWorld(World& world, Camera* camera, const FrameExtras& extras, bool showZones,
                              Target& target, DrawStats& stats) {
    ++frame_;
    // Runs before anything is collected, so no draw list holds a pointer to an entry that is
    // erased.
    if (frame_ % 600 == 0) ForgetUnused();
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    Vec2 viewport{static_cast<float>(target.width), static_cast<float>(target.height)};
    if (!camera) {
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Keeps the count of an earlier frame from being reported.
        stats.meshes = 0;
        return;
    }
    // Writes the target's shape back to the camera: 800 by 600 gives 1.33.
    camera->aspect = viewport.x / viewport.y;
    Mat4 viewProjection =
        ProjectionMatrix(camera->fieldOfView, camera->aspect, camera->nearClip, camera->farClip) *
        ViewMatrix(camera->GetTransform());
    Environment env = ReadEnvironment(world);
    DrawScene(world, viewProjection, {env.ambient, env.sunDirection, env.sunColor}, env.sky, extras, 0,
              showZones, true, viewport, &stats);
}

// Returns the texture of `minimap_`, which stays owned by the renderer. The minimap's framebuffer
// and viewport are left set, so the caller must bind its own target again before drawing
// elsewhere.
GLuint SceneRenderer::DrawMinimap(World& world, const MinimapView& view, const std::vector<PathLine>& paths,
                                  bool showZones) {
    constexpr int kSize = 256; // (pixels)
    minimap_.Resize(kSize, kSize);
    glBindFramebuffer(GL_FRAMEBUFFER, minimap_.framebuffer);
    glViewport(0, 0, kSize, kSize);
    // Straight down, north (+z) up on the map.
    Vec3 eye = view.center + Vec3{0, view.height, 0};
    // A pitch of 90 degrees turns the view straight down; the inverse of this placement is the
    // view matrix.
    Mat4 eyeWorld = glm::translate(Mat4(1.0f), eye) * glm::mat4_cast(math::Euler(90, 0, 0));
    // The far plane lies 200 units below the map's centre, whatever the height of the eye.
    Mat4 viewProjection =
        OrthographicMatrix(view.halfWidth, 1.0f, 0.1f, view.height + 200.0f) * glm::inverse(eyeWorld);
    Environment env = ReadEnvironment(world);
    // The map is lit from straight above so that it reads the same by day and night.
    FrameExtras onMap;
    onMap.paths = paths;
    // Upward faces get 0.55 + 0.5, which the shader caps at 1, while walls get only the ambient
    // part. The sky is halved and lifted by 0.1 as a muted background. Paths are at least a
    // twentieth of the half width: with 60 that is 3 units.
    DrawScene(world, viewProjection, {{0.55f, 0.55f, 0.55f}, {0, -1, 0}, {0.5f, 0.5f, 0.5f}},
              {env.sky.r * 0.5f + 0.1f, env.sky.g * 0.5f + 0.1f, env.sky.b * 0.5f + 0.1f, 1}, onMap,
              view.halfWidth * 0.05f, showZones, false, {kSize, kSize}, nullptr);
    // DrawScene ends with no program in use, and DrawItems needs one for its uniforms.
    glUseProgram(program_);
    glDisable(GL_DEPTH_TEST);
    DrawItems(view, viewProjection);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(0);
    glBindVertexArray(0);
    return minimap_.color;
}

} // namespace engine::window_detail
