// The world's enabled-behaviour lists: what systems visit each frame instead of scanning.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"

using engine::Behaviour;
using engine::GameObject;
using engine::World;

namespace {

class Watched : public Behaviour {
public:
    std::string label;
};
// A subclass must appear in the list of Watched, while Other shares only the Behaviour base and
// must stay out.
class WatchedToo final : public Watched {};
class Other final : public Behaviour {};

// Keeps the order of the list, so comparing with the result checks the order as well as the
// members.
std::vector<std::string> Labels(World& w) {
    std::vector<std::string> out;
    for (Watched* b : w.EnabledBehaviours<Watched>())
        out.push_back(b->label);
    return out;
}

Watched& Add(GameObject& g, const std::string& label, bool subclass = false) {
    // The conditional turns WatchedToo& into Watched&, so b refers to the component itself and not
    // to a copy.
    Watched& b = subclass ? g.AddComponent<WatchedToo>() : g.AddComponent<Watched>();
    b.label = label;
    return b;
}

// Plain pointers into the world: they are good only until the change under test destroys what they
// point to.
struct Scene {
    GameObject* root;
    GameObject* child;
    Watched* a; // on the root
    Watched* b; // on the child, a subclass
    Watched* c; // on the child
};

Scene Build(World& w) {
    auto& root = w.CreateObject("Root");
    auto& child = w.CreateObject("Child", &root.GetTransform());
    root.AddComponent<Other>();
    // Braced initialisers are evaluated from left to right, so the components are made in the
    // order a, b, c, on which the expected lists depend.
    Scene s{&root, &child, &Add(root, "a"), &Add(child, "b", true), &Add(child, "c")};
    return s;
}

struct Case {
    const char* name;
    std::function<void(World&, Scene&)> change;
    std::vector<std::string> expected;
};

// Each change starts from the list a, b, c on a fresh world.
const Case kCases[] = {
    {"every enabled one of the type and its subclasses joins, other types do not",
     [](World&, Scene&) {},
     {"a", "b", "c"}},
    {"a disabled behaviour leaves", [](World&, Scene& s) { s.b->SetEnabled(false); }, {"a", "c"}},
    {"enabled again it joins at the end",
     [](World&, Scene& s) {
         // The front entry goes out and comes back behind c.
         s.a->SetEnabled(false);
         s.a->SetEnabled(true);
     },
     {"b", "c", "a"}},
    {"deactivating a parent takes its subtree out", [](World&, Scene& s) { s.root->SetActive(false); }, {}},
    {"reactivating brings back only the enabled ones",
     [](World&, Scene& s) {
         // c is switched off on its own before its object goes inactive, so activating the object
         // again brings back b alone.
         s.c->SetEnabled(false);
         s.child->SetActive(false);
         s.child->SetActive(true);
     },
     {"a", "b"}},
    {"a destroyed object stays until the end of the frame, then leaves",
     [](World& w, Scene& s) {
         w.Destroy(*s.child);
         // Destroy has only marked the child so far, so b and c are still listed.
         EXPECT_EQ(Labels(w).size(), 3u);
         w.Step(1.0 / 60);
     },
     {"a"}},
    {"a destroyed component leaves at the end of the frame",
     [](World& w, Scene& s) {
         w.Destroy(*s.a);
         w.Step(1.0 / 60);
     },
     {"b", "c"}},
    {"a behaviour added to an inactive object joins when the object is activated",
     [](World& w, Scene& s) {
         auto& late = w.CreateObject("Late");
         late.SetActive(false);
         Add(late, "d");
         // d sits on an inactive object and is not counted yet.
         EXPECT_EQ(Labels(w).size(), 3u);
         late.SetActive(true);
         // Takes b and c out, leaving a and the newly joined d.
         s.child->SetActive(false);
     },
     {"a", "d"}},
    {"a scene unload empties it", [](World& w, Scene&) { w.UnloadScene(); }, {}},
};

TEST(EnabledBehaviours, FollowEnablingDisablingAndDestruction) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        World w;
        // With the list already in use, building the scene and the change must both keep it up to
        // date; the next test covers a list first asked for later.
        w.EnabledBehaviours<Watched>(); // asked for before the scene is made
        Scene s = Build(w);
        c.change(w, s);
        EXPECT_EQ(Labels(w), c.expected);
    }
}

TEST(EnabledBehaviours, AListAskedForLateFindsTheBehavioursEnabledBefore) {
    World w;
    Scene s = Build(w);
    s.c->SetEnabled(false);
    {
        // Behaviours made inside the scope are enabled when it closes, so e is missing within the
        // braces and listed after them.
        World::LoadScope load(w); // made but not yet enabled: not in the list
        Add(w.CreateObject("Loading"), "e");
        EXPECT_EQ(Labels(w), (std::vector<std::string>{"a", "b"}));
    }
    EXPECT_EQ(Labels(w), (std::vector<std::string>{"a", "b", "e"}));
}

TEST(EnabledBehaviours, TheFirstEnabledIsTheEarliestMadeNotTheEarliestEnabled) {
    World w;
    Scene s = Build(w);
    EXPECT_EQ(w.FirstEnabled<Watched>(), s.a);
    s.a->SetEnabled(false);
    EXPECT_EQ(w.FirstEnabled<Watched>(), s.b);
    s.a->SetEnabled(true); // now last in the list, still first made
    EXPECT_EQ(w.FirstEnabled<Watched>(), s.a);
    s.b->SetEnabled(false);
    s.b->SetEnabled(true);
    // The list has gone from b, c, a to c, a, b and now to c, b. Its front is c, yet b is the
    // answer because it was made earlier.
    s.a->SetEnabled(false);
    EXPECT_EQ(w.FirstEnabled<Watched>(), s.b) << "before c on their object";
    EXPECT_EQ(w.FirstEnabled<Other>(), w.FindObject("Root")->GetComponent<Other>());
}

} // namespace
