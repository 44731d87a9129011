// The three services' registration: the first registers and survives scene loads; a later copy
// destroys its own object; a registered one whose object is gone counts as absent.

#include <gtest/gtest.h>

#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "game/services/connectionChecker.h"
#include "packages/app_analytics/AppAnalytics.h"
#include "tests/game/services/ServicesFixture.h"

using servicestest::ServicesTest;

namespace {

// Make closes its load scope before it returns, so the hooks have run and the caller can check the
// registration at once, without a frame.
class Services : public ServicesTest {
public:
    template <class T>
    T& Make(const std::string& name) {
        T* made = nullptr;
        {
            engine::World::LoadScope scope(world());
            made = &world().CreateObject(name).AddComponent<T>();
        }
        return *made;
    }
};

// Takes each service through the same life: first instance, rejected copy, scene unload,
// destruction and replacement.
TEST_F(Services, OneInstanceOfEachRegistersAndACopyDestroysItsOwnObject) {
    struct Case {
        const char* name;
        std::function<engine::Behaviour&(Services&)> make;
        std::function<engine::Behaviour*()> registered;
    };
    // The services expose their instance differently, AdManager through a function and the others
    // through a handle, so each row brings lambdas that reduce both to a Behaviour pointer.
    const Case cases[] = {
        {"AdManager", [](Services& s) -> engine::Behaviour& { return s.Make<game::AdManager>("Ads"); },
         [] { return static_cast<engine::Behaviour*>(game::AdManager::Instance()); }},
        {"Analytics", [](Services& s) -> engine::Behaviour& { return s.Make<game::Analytics>("Analytics"); },
         [] { return static_cast<engine::Behaviour*>(game::Analytics::instance.Get()); }},
        {"connectionChecker",
         [](Services& s) -> engine::Behaviour& { return s.Make<game::connectionChecker>("Connectivity"); },
         [] { return static_cast<engine::Behaviour*>(game::connectionChecker::Instance.Get()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // From the second row on, Fresh has just destroyed a world that held services.
        EXPECT_EQ(c.registered(), nullptr) << "the previous world's instance counts as absent";
        engine::Behaviour& first = c.make(*this);
        EXPECT_EQ(c.registered(), &first);
        EXPECT_TRUE(first.GetGameObject().KeptAcrossLoads());
        Frame();

        engine::Behaviour& copy = c.make(*this);
        // The handle is taken before the frame because the reference to the copy is no longer
        // valid once its object is destroyed. The destruction is pending at first and complete
        // after the next frame.
        engine::Handle<engine::GameObject> copyObject(copy.GetGameObject());
        EXPECT_TRUE(copy.IsDestroyPending());
        Frame();
        EXPECT_FALSE(copyObject);
        EXPECT_EQ(c.registered(), &first);

        world().UnloadScene();
        EXPECT_EQ(c.registered(), &first) << "it survives the scene load";

        world().Destroy(first.GetGameObject());
        Frame();
        EXPECT_EQ(c.registered(), nullptr);
        engine::Behaviour& next = c.make(*this);
        EXPECT_EQ(c.registered(), &next) << "a newcomer registers once the old one is gone";
        // Rows that start no dependency check have nothing to wait for. Where there is one, it
        // must finish before the next Fresh resets the SDK.
        if (packages::app_analytics::AppAnalytics::LatestDependencyCheck())
            packages::app_analytics::AppAnalytics::LatestDependencyCheck()->Wait();
    }
}

TEST_F(Services, ACopyOfTheFacadeBuildsNoSecondManager) {
    Make<game::AdManager>("Ads");
    Frame();
    Make<game::AdManager>("Ads 2");
    // One second goes past the initialisation at 0.5 s, so a second manager would have had time to
    // appear and to log its own pre-warming line.
    Run(1.0);
    EXPECT_EQ(packages::ad_mediation::AdMediation::Managers().size(), 1u);
    EXPECT_EQ(log.Count("[AdManager] Banner pre-warming..."), 1);
}

} // namespace
