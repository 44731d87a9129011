// A reference used while unset or after its target is gone: the log names the component, the
// field and the object path, once per component and reference, and the frame goes on.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Uses one of its references (or another follower's) every frame.
class Follower : public Behaviour {
public:
    // Left unset unless a test assigns it, so going through it with -> is the use of an unset
    // reference.
    Handle<Transform> target;
    std::vector<Handle<GameObject>> stops;
    // Gets the running follower as its argument, so a lambda without captures can still reach that
    // follower's fields.
    std::function<void(Follower&)> use;
    int frames = 0;

protected:
    void OnFrame() override {
        // Counted before the use, so the total tells how often the hook was entered, whatever the
        // missing reference does to the rest of it.
        ++frames;
        if (use) use(*this);
    }
};

void RegisterFollower() {
    // A function-local static is initialised once, so the lambda runs on the first call only and
    // each test can ask for the registration without caring which runs first.
    static const bool done = [] {
        RegisterCoreTypes();
        TypeRegistry::Instance()
            .AddComponent<Follower, Behaviour>("Follower")
            .Field("target", &Follower::target)
            .Field("stops", &Follower::stops);
        return true;
    }();
    (void)done;
}

TEST(MissingReference, TheLogNamesComponentFieldAndPathOnceAndTheFrameGoesOn) {
    RegisterFollower();
    struct Case {
        const char* name;
        std::function<void(World&, Follower&, Follower& other)> use;
        std::vector<std::string> mustMention;
    };
    const Case cases[] = {
        {"an unset field",
         [](World&, Follower& f, Follower&) {
             f.use = [](Follower& self) { (void)self.target->Position(); };
         },
         {"Follower on 'Car/Driver'", "field 'target'", "reference not set", "in OnFrame"}},
        {"a list element whose object is gone",
         [](World& w, Follower& f, Follower&) {
             // Three stops with the middle one destroyed: the log has to give the index 1, which
             // neither the first nor the last element would show.
             for (int i = 0; i < 3; ++i)
                 f.stops.emplace_back(&w.CreateObject("Stop" + std::to_string(i)));
             // Destroyed at once and not at the end of a frame, so the handle is already stale in
             // the first step.
             w.DestroyImmediate(*f.stops[1]);
             f.use = [](Follower& self) { self.stops[1]->SetActive(true); };
         },
         {"Follower on 'Car/Driver'", "field 'stops[1]'", "reference to a destroyed object"}},
        {"another component's field",
         [](World&, Follower& f, Follower& other) {
             // The running component and the owner of the field differ here, and the message must
             // name both. The captured reference stays valid because the world holding it outlives
             // the steps.
             f.use = [&other](Follower&) { (void)other.target->Position(); };
         },
         {"Follower on 'Car/Driver'", "field 'target' of Follower on 'Other'", "reference not set"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject& car = w.CreateObject("Car");
        // The parent transform is what makes the object path 'Car/Driver'.
        auto& follower = w.CreateObject("Driver", &car.GetTransform()).AddComponent<Follower>();
        auto& other = w.CreateObject("Other").AddComponent<Follower>();
        c.use(w, follower, other);
        // Capturing starts after the setup, so the lines counted below come from the five steps.
        LogCapture log;
        for (int i = 0; i < 5; ++i)
            w.Step(1.0 / 60);
        const auto errors = log.Texts(LogLevel::Error);
        // Has to stop the test on a mismatch, because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << "one line, not one a frame";
        for (const auto& part : c.mustMention)
            EXPECT_NE(errors[0].find(part), std::string::npos)
                << "'" << part << "' missing in: " << errors[0];
        EXPECT_EQ(follower.frames, 5) << "the hook ran on every frame";
    }
}

TEST(MissingReference, EachComponentReportsItsOwnMissingReference) {
    RegisterFollower();
    World w;
    auto& a = w.CreateObject("A").AddComponent<Follower>();
    auto& b = w.CreateObject("B").AddComponent<Follower>();
    // Iterates over pointers so that the hook is set on the components themselves.
    for (Follower* f : {&a, &b})
        f->use = [](Follower& self) { (void)self.target->Position(); };
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        w.Step(1.0 / 60);
    const auto errors = log.Texts(LogLevel::Error);
    // Two components failing in three frames make six failed uses but two lines, so one
    // component's report does not silence the other's.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Follower on 'A': field 'target'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Follower on 'B': field 'target'"), std::string::npos) << errors[1];
}

} // namespace
