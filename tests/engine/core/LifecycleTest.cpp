// Hook order: each case builds a small scene, runs some frames and compares the journal.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/testkit/Recorder.h"

using engine::GameObject;
using engine::World;
using testkit::AddRecorder;
using testkit::Recorder;
using Journal = std::vector<std::string>;

namespace {

// Shorter than the 0.02 s physics step seen in the journals below: one frame makes 0.0167 s and no
// step, two make 0.033 s and the first step, three make 0.05 s and the second.
constexpr double kFrame = 1.0 / 60.0;

// run gets an empty world. expected is the whole journal since it was last emptied, so a hook too
// many fails a case just as a missing one does.
struct Case {
    const char* name;
    std::function<void(World&)> run; // builds the scene and steps it
    Journal expected;
};

// Create and Enable hooks come when the scope closes, after build has returned. That lets a case
// switch objects off or set a recorder's actions before the first hook runs.
void Build(World& w, const std::function<void()>& build) {
    World::LoadScope scope(w);
    build();
}

const Case kCases[] = {
    {"a loaded scene is created and enabled object by object, started before the first frame step",
     [](World& w) {
         Build(w, [&] {
             AddRecorder(w.CreateObject("A"), "A");
             auto& b = w.CreateObject("B");
             AddRecorder(b, "B1");
             AddRecorder(b, "B2");
         });
         w.Step(kFrame);
     },
     {"A:Create", "A:Enable", "B1:Create", "B1:Enable", "B2:Create", "B2:Enable", "A:Start", "B1:Start",
      "B2:Start", "A:Frame", "B1:Frame", "B2:Frame", "A:Late", "B1:Late", "B2:Late"}},

    {"an object inactive at load is created only when first activated, inside that call",
     [](World& w) {
         GameObject* c = nullptr;
         Build(w, [&] {
             c = &w.CreateObject("C");
             // Off before the scope closes, so neither loading nor the first frame writes
             // anything, and the journal opens with the marker "activate".
             c->SetActive(false);
             AddRecorder(*c, "C");
         });
         w.Step(kFrame);
         // The two markers enclose the call: entries between them ran inside SetActive, and Start,
         // after "returned", belongs to the next step.
         Recorder::Journal().push_back("activate");
         c->SetActive(true);
         Recorder::Journal().push_back("returned");
         w.Step(kFrame);
     },
     // The second frame reaches 0.033 s: its one physics step comes right after the start.
     {"activate", "C:Create", "C:Enable", "returned", "C:Start", "C:Physics", "C:Frame", "C:Late"}},

    {"a disabled behaviour is created but waits for enabling to start",
     [](World& w) {
         Recorder* r = nullptr;
         Build(w, [&] {
             r = &AddRecorder(w.CreateObject("D"), "D");
             // The object is active, so D:Create comes at load, but Enable waits for the call
             // after the first frame. That frame adds nothing to the journal.
             r->SetEnabled(false);
         });
         w.Step(kFrame);
         r->SetEnabled(true);
         w.Step(kFrame);
     },
     {"D:Create", "D:Enable", "D:Start", "D:Physics", "D:Frame", "D:Late"}},

    {"an object activated during another start starts in the same frame, before any frame step",
     [](World& w) {
         Build(w, [&] {
             auto& later = w.CreateObject("Later");
             later.SetActive(false);
             AddRecorder(later, "L");
             auto& first = AddRecorder(w.CreateObject("First"), "F");
             // Capturing the local reference binds to the object in the world, so the action is
             // still good when it runs after the build function has returned.
             first.actions["Start"] = [&later](Recorder&) { later.SetActive(true); };
         });
         w.Step(kFrame);
     },
     // Steps run in creation order: "Later" was made first.
     {"F:Create", "F:Enable", "F:Start", "L:Create", "L:Enable", "L:Start", "L:Frame", "F:Frame", "L:Late",
      "F:Late"}},

    {"deactivating a parent disables the child; reactivating enables it without a second creation",
     [](World& w) {
         GameObject* parent = nullptr;
         Build(w, [&] {
             parent = &w.CreateObject("P");
             AddRecorder(w.CreateObject("Child", &parent->GetTransform()), "C");
         });
         w.Step(kFrame);
         // Drops the entries of loading and of the first frame, so the expected journal begins
         // with the deactivation.
         Recorder::Take();
         // Only the parent is switched; the child follows through the hierarchy. When it returns
         // it gets Enable but no second Create or Start.
         parent->SetActive(false);
         w.Step(kFrame);
         parent->SetActive(true);
         w.Step(kFrame);
     },
     // Frame 2's physics step finds the child inactive; frame 3 (0.05 s) has one of its own.
     {"C:Disable", "C:Enable", "C:Physics", "C:Frame", "C:Late"}},

    {"a component that destroys its own object at creation gets nothing more but destruction",
     [](World& w) {
         Build(w, [&] {
             auto& dup = w.CreateObject("Duplicate");
             auto& first = AddRecorder(dup, "X");
             // Set inside the scope, so the action is in place before Create runs. X then gets no
             // Enable. Y, second on the same object, is not created any more and so gets no
             // Destroy either.
             first.actions["Create"] = [&w](Recorder& self) { w.Destroy(self.GetGameObject()); };
             AddRecorder(dup, "Y");
         });
         w.Step(kFrame);
         // The object goes at the end of the first frame; a second one shows that nothing follows.
         w.Step(kFrame);
     },
     {"X:Create", "X:Destroy"}},

    {"destruction waits for the end of the frame, then disables and destroys",
     [](World& w) {
         GameObject* g = nullptr;
         Build(w, [&] {
             g = &w.CreateObject("G");
             auto& r = AddRecorder(*g, "G");
             r.actions["Frame"] = [&w](Recorder& self) {
                 w.Destroy(self.GetGameObject());
                 // Written after the call to Destroy, so the marker shows that the object can
                 // still be read within the hook. The frame's Late hook is skipped, though, as the
                 // expected journal has no "G:Late".
                 Recorder::Journal().push_back("still here: " + self.GetGameObject().name);
             };
         });
         w.Step(kFrame);
     },
     {"G:Create", "G:Enable", "G:Start", "G:Frame", "still here: G", "G:Disable", "G:Destroy"}},

    {"physics steps come first in the frame and run only as often as the scaled time allows",
     [](World& w) {
         Build(w, [&] { AddRecorder(w.CreateObject("P"), "P"); });
         // Too short for a step, but the time is kept: with the next 0.03 s it makes 0.04 s and
         // two steps, where 0.03 s alone would give one.
         w.Step(0.01); // 0.01 s: no step yet
         Recorder::Take();
         w.Step(0.03); // 0.04 s in all: two steps
     },
     {"P:Physics", "P:Physics", "P:Frame", "P:Late"}},

    {"at time scale zero there are no physics steps but frames still run",
     [](World& w) {
         Build(w, [&] { AddRecorder(w.CreateObject("P"), "P"); });
         w.GetTime().timeScale = 0;
         // At normal scale half a second would hold many physics steps; none may appear.
         w.Step(0.5);
     },
     {"P:Create", "P:Enable", "P:Start", "P:Frame", "P:Late"}},

    {"deactivation inside a start pass keeps the remaining starts of other objects",
     [](World& w) {
         Build(w, [&] {
             auto& a = AddRecorder(w.CreateObject("A"), "A");
             auto& b = w.CreateObject("B");
             AddRecorder(b, "B");
             // B is already enabled and waiting to start when A switches it off. It gets Disable
             // in place of Start and no frame hooks, while C, behind it, starts as usual.
             a.actions["Start"] = [&b](Recorder&) { b.SetActive(false); };
             AddRecorder(w.CreateObject("C"), "C");
         });
         w.Step(kFrame);
     },
     {"A:Create", "A:Enable", "B:Create", "B:Enable", "C:Create", "C:Enable", "A:Start", "B:Disable",
      "C:Start", "A:Frame", "C:Frame", "A:Late", "C:Late"}},
};

// Test names and failure messages show the case's sentence, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HookOrder : public ::testing::TestWithParam<Case> {};

TEST_P(HookOrder, Journal) {
    // The journal is shared by all recorders of the program, so entries left by earlier tests are
    // thrown away first.
    Recorder::Take();
    {
        // The braces end the world's life before the last Take. What recorders write while the
        // world is torn down is then dropped, and the comparison above it does not see it.
        World world;
        GetParam().run(world);
        EXPECT_EQ(Recorder::Take(), GetParam().expected);
    }
    Recorder::Take();
}

// Test names may hold only letters, digits and underscores, so everything else becomes an
// underscore: "a disabled behaviour" turns into "a_disabled_behaviour". Names must also be unique,
// so two sentences may not differ in punctuation alone. The cast is needed because isalnum is
// undefined for negative char values.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string out;
    for (const char* p = info.param.name; *p; ++p)
        out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, HookOrder, ::testing::ValuesIn(kCases), CaseName);

TEST(Lifecycle, HandlesReadEmptyOnceTheTargetIsDestroyedAtTheEndOfTheFrame) {
    World w;
    auto& g = w.CreateObject("G");
    auto& r = AddRecorder(g, "G");
    // One handle for the object and one for its component: destroying the object must empty both.
    engine::Handle<GameObject> object(g);
    engine::Handle<Recorder> component(r);
    w.Destroy(g);
    EXPECT_TRUE(object) << "still answers until the end of the frame";
    EXPECT_TRUE(g.IsDestroyPending());
    w.Step(kFrame);
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_TRUE(object == nullptr);
    // Reading through an empty handle throws an error that can be caught, where a plain pointer
    // would be undefined behaviour.
    EXPECT_THROW((void)object->name, engine::MissingReferenceError);
    // A new object in the freed slot never answers to the old handle.
    auto& fresh = w.CreateObject("Fresh");
    EXPECT_FALSE(object);
    EXPECT_NE(engine::Handle<GameObject>(fresh), object);
}

TEST(Lifecycle, UnloadingTheSceneKeepsObjectsMarkedToSurviveWithTheirChildren) {
    World w;
    auto& kept = w.CreateObject("Service");
    auto& child = w.CreateObject("Overlay", &kept.GetTransform());
    auto& gone = w.CreateObject("Level");
    w.KeepAcrossLoads(child); // marks its root
    engine::Handle<GameObject> hk(kept), hc(child), hg(gone);
    // No step follows before the checks, so unloading destroys at once and does not wait for the
    // end of a frame.
    w.UnloadScene();
    EXPECT_TRUE(hk);
    EXPECT_TRUE(hc);
    EXPECT_FALSE(hg);
}

TEST(Lifecycle, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    engine::LogCapture log;
    World w;
    // Made outside a LoadScope, so Create and Enable run straight away; the Take below removes
    // them from the journal.
    auto& a = AddRecorder(w.CreateObject("A"), "A");
    a.actions["Frame"] = [](Recorder&) { throw std::runtime_error("boom"); };
    AddRecorder(w.CreateObject("B"), "B");
    Recorder::Take();
    w.Step(kFrame);
    auto j = Recorder::Take();
    // B was made after A and so has its turn after the exception. Finding its entry shows that the
    // pass went on.
    EXPECT_NE(std::find(j.begin(), j.end(), "B:Frame"), j.end());
    auto errors = log.Texts(engine::LogLevel::Error);
    // One throw in one frame gives one error, which must carry both the exception's text and the
    // object's name.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    EXPECT_NE(errors[0].find("'A'"), std::string::npos);
}

TEST(Lifecycle, FindObjectOfTypeSkipsInactiveObjectsUnlessAsked) {
    World w;
    auto& off = w.CreateObject("Off");
    AddRecorder(off, "off");
    // Off was made first, so a search that includes inactive objects finds it ahead of On, and the
    // default search has to pass over it.
    off.SetActive(false);
    auto& on = w.CreateObject("On");
    auto& r = AddRecorder(on, "on");
    EXPECT_EQ(w.FindObjectOfType<Recorder>(), &r);
    EXPECT_EQ(w.FindObjectOfType<Recorder>(true)->label, "off");
    on.SetActive(false);
    EXPECT_EQ(w.FindObjectOfType<Recorder>(), nullptr);
}

TEST(Lifecycle, ReparentingKeepsWorldPlacementAndSetsTheSiblingIndex) {
    World w;
    auto& a = w.CreateObject("A");
    a.GetTransform().SetPosition({10, 0, 0});
    a.GetTransform().SetEulerAngles({0, 90, 0});
    a.GetTransform().SetLocalScale({2, 2, 2});
    auto& b = w.CreateObject("B");
    b.GetTransform().SetPosition({10, 0, 5});
    // Already a child when b arrives, so b is appended at index 1.
    auto& first = w.CreateObject("First", &a.GetTransform());
    b.GetTransform().SetParent(&a.GetTransform());
    glm::vec3 p = b.GetTransform().Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    // a faces +x (yaw 90) and is scaled 2: the child 5 m ahead in world is 2.5 local units to its left.
    glm::vec3 local = b.GetTransform().LocalPosition();
    EXPECT_NEAR(local.x, -2.5f, 1e-4);
    EXPECT_NEAR(local.z, 0, 1e-4);
    // b had scale 1 and keeps it under a parent scaled by 2, so its local scale must have become
    // 0.5.
    EXPECT_NEAR(b.GetTransform().LossyScale().x, 1, 1e-5);
    EXPECT_EQ(b.GetTransform().GetSiblingIndex(), 1);
    // Moves b to the front, and First slides from 0 to 1.
    b.GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(&a.GetTransform().GetChild(0), &b.GetTransform());
    EXPECT_EQ(&a.GetTransform().GetChild(1), &first.GetTransform());
}

TEST(Lifecycle, MovingAnObjectUnderAnInactiveParentDisablesIt) {
    World w;
    auto& off = w.CreateObject("Off");
    off.SetActive(false);
    auto& g = w.CreateObject("G");
    AddRecorder(g, "G");
    Recorder::Take();
    // G's own active flag is not touched; it is the new parent that makes it inactive. The Disable
    // hook runs inside SetParent, since no step follows.
    g.GetTransform().SetParent(&off.GetTransform());
    EXPECT_FALSE(g.ActiveInHierarchy());
    EXPECT_EQ(Recorder::Take(), (Journal{"G:Disable"}));
}

} // namespace
