// Queries and colliders: rays with layer masks and triggers, hit transforms, sphere overlaps,
// bounds, the layer collision matrix.

#include <functional>

#include "tests/engine/physics/Fixture.h"
#include "tests/testkit/Scenes.h"

namespace physics_test {
namespace {

using QueryTest = PhysicsTest;

// The mask holding one layer, which must be from 0 to 31 because a wider shift is undefined.
// Bit(8) is 256, and ~Bit(8) is every layer but 8.
constexpr std::uint32_t Bit(int layer) { return 1u << layer; }

// The walls stand one behind the other, so the name of the hit shows which layers the mask let
// through.
TEST_F(QueryTest, ARayReturnsTheNearestHitOnTheMaskedLayers) {
    // Three walls across the +z axis, 0.2 m thick, fronts at z = 2.9, 4.9 and 6.9.
    Block("Near", {0, 0, 3}, {4, 4, 0.2f}).SetLayer(8);
    Block("Middle", {0, 0, 5}, {4, 4, 0.2f}).SetLayer(9);
    // Left on the default layer, which is layer 0, as the Bit(0) case relies on.
    Block("Far", {0, 0, 7}, {4, 4, 0.2f});
    struct Case {
        const char* name;
        std::uint32_t mask;
        float maxDistance;
        const char* expected; // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {"every layer: the nearest wall", kAllLayers, 100, "Near", 2.9f},
        {"without layer 8 the ray passes the near wall", ~Bit(8), 100, "Middle", 4.9f},
        {"only the default layer: the far wall", Bit(0), 100, "Far", 6.9f},
        {"a mask of nothing hits nothing", 0, 100, nullptr, 0},
        {"a short ray stops before the first wall", kAllLayers, 2.5f, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The direction has length 2 on purpose. Distances must still come out in metres, so the
        // near wall is at 2.9 and not at 1.45.
        auto hit = physics.Raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        // ASSERT leaves the whole test on failure, which keeps the lines below from reading an
        // empty result.
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider->GetGameObject().name, c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        // The normal points back against the ray, out of the face that was hit.
        EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    }
}

// Made in the order C, A, B, so neither the order of making nor its reverse would pass for nearest
// first.
TEST_F(QueryTest, AllHitsComeNearestFirst) {
    Block("C", {0, 0, 7}, {4, 4, 0.2f});
    Block("A", {0, 0, 3}, {4, 4, 0.2f});
    Block("B", {0, 0, 5}, {4, 4, 0.2f});
    auto hits = physics.RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
    // The count is asserted before the elements are indexed.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->GetGameObject().name, "A");
    EXPECT_EQ(hits[1].collider->GetGameObject().name, "B");
    EXPECT_EQ(hits[2].collider->GetGameObject().name, "C");
}

// A hit names the collider that was struck, but its transform is that of the body the collider
// belongs to. Code that looks up the object from the transform therefore gets the car and not its
// cabin.
TEST_F(QueryTest, AHitOnABodysChildColliderGivesTheBodysTransform) {
    auto& car = world.CreateObject("Car");
    car.GetTransform().SetPosition({0, 0, 5});
    auto& rb = car.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    car.AddComponent<BoxCollider>().SetSize({2, 1, 4});
    auto& cabin = world.CreateObject("Cabin", &car.GetTransform());
    cabin.GetTransform().SetLocalPosition({0, 1, 0});
    auto& cabinBox = cabin.AddComponent<BoxCollider>();
    cabinBox.SetSize({2, 1, 2});
    auto& post = Block("Post", {3, 1, 5}, {0.2f, 2, 0.2f});

    // At y = 1 the ray passes over the car's own box, whose top is at 0.5, and meets only the
    // cabin, which spans y from 0.5 to 1.5 and z from 4 to 6. A hit on the lower box would have
    // read 8 m instead of 9.
    auto onCabin = physics.Raycast({0, 1, -5}, {0, 0, 1});
    ASSERT_TRUE(onCabin);
    EXPECT_EQ(onCabin->collider.Get(), &cabinBox);
    EXPECT_EQ(onCabin->transform.Get(), &car.GetTransform());
    EXPECT_EQ(onCabin->rigidbody.Get(), &rb);
    EXPECT_NEAR(onCabin->distance, 9, 1e-3f) << "cabin back face at z = 4";
    EXPECT_EQ(cabinBox.AttachedRigidbody(), &rb);

    // The post stands at x = 3, clear of the car, which ends at x = 1.
    auto onPost = physics.Raycast({3, 1, 0}, {0, 0, 1});
    ASSERT_TRUE(onPost);
    EXPECT_EQ(onPost->transform.Get(), &post.GetTransform()) << "a static collider gives its own transform";
    EXPECT_EQ(onPost->rigidbody.Get(), nullptr);
}

// The zone stands in front of the wall, so a ray that honours triggers stops at the zone and one
// that skips them reaches the wall.
TEST_F(QueryTest, TriggersAreHitOrSkippedAsAsked) {
    Zone("Zone", {0, 0, 3}, {4, 4, 1});
    Block("Wall", {0, 0, 6}, {4, 4, 1});
    struct Case {
        const char* name;
        bool global;
        QueryTriggers triggers;
        const char* expected;
    };
    const Case cases[] = {
        {"by default queries hit triggers", true, QueryTriggers::UseGlobal, "Zone"},
        {"with the global setting off the ray passes the trigger", false, QueryTriggers::UseGlobal, "Wall"},
        {"asking to hit triggers overrides the global setting", false, QueryTriggers::Hit, "Zone"},
        {"asking to ignore triggers overrides the global setting", true, QueryTriggers::Ignore, "Wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case because all cases share the fixture's physics world.
        physics.SetQueriesHitTriggers(c.global);
        auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, c.triggers);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->GetGameObject().name, c.expected);
        // The small sphere sits in the middle of the zone, more than 2 m from the wall, so it
        // finds either the zone or nothing. This holds overlaps to the same trigger rules as rays.
        auto inside = physics.OverlapSphere({0, 0, 3}, 0.1f, kAllLayers, c.triggers);
        // The string is built so that the text is compared; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(inside.size(), std::string(c.expected) == "Zone" ? 1u : 0u);
    }
}

// Seen from the origin the near faces are at 2 m for Far, 0 for Near and 1 m for Middle, so
// sorting by distance would give a different list from the one expected.
TEST_F(QueryTest, SphereOverlapsComeInColliderCreationOrder) {
    // Made far, near, middle: the order of the result is the order of making.
    Block("Far", {2.5f, 0, 0}, {1, 1, 1});
    Block("Near", {0.5f, 0, 0}, {1, 1, 1});
    Block("Middle", {-1.5f, 0, 0}, {1, 1, 1}).SetLayer(5);
    Block("Outside", {0, 0, 10}, {1, 1, 1});
    struct Case {
        const char* name;
        float radius;
        std::uint32_t mask;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a 2.1 m sphere touches three boxes, listed as made", 2.1f, kAllLayers, {"Far", "Near", "Middle"}},
        {"a 1.1 m sphere reaches only the boxes within 1.1 m", 1.1f, kAllLayers, {"Near", "Middle"}},
        {"the mask leaves layer 5 out", 2.1f, ~Bit(5), {"Far", "Near"}},
        {"a tiny sphere inside a box still finds it", 0.01f, kAllLayers, {"Near"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tiny sphere goes to the centre of Near, where it touches none of the box's faces. It
        // is found only if the inside of a box counts as overlap.
        Vec3 centre = c.radius < 0.1f ? Vec3(0.5f, 0, 0) : Vec3(0, 0, 0);
        std::vector<std::string> names;
        for (Collider* col : physics.OverlapSphere(centre, c.radius, c.mask))
            names.push_back(col->GetGameObject().name);
        // Comparing whole lists checks the order as well as the names, and catches a collider
        // reported twice.
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(QueryTest, ALayerChangeTakesEffectForTheNextQuery) {
    auto& wall = Block("Wall", {0, 0, 3}, {4, 4, 1});
    EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, Bit(0)));
    // No step runs between the change and the queries, so the queries themselves must pick up the
    // new layer.
    wall.SetLayer(3);
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, Bit(0)));
    EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, Bit(3)));
}

TEST_F(QueryTest, QueriesSeeTransformsAsTheyAreNow) {
    auto& wall = Block("Wall", {0, 0, 3}, {4, 4, 1});
    // Moved without a step. The front face is now at 10 - 0.5 = 9.5, where a stale pose would give
    // 2.5.
    wall.GetTransform().SetPosition({0, 0, 10});
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    wall.SetActive(false);
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1})) << "an inactive collider is not there";
    // Switching back on must put the collider into the scene again, not just undo a flag.
    wall.SetActive(true);
    EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}));
}

// The scene is read incrementally (only what changed since the last query or step): each case
// changes a small scene after a first query has read it, and a ray along +z must see the change.
TEST_F(QueryTest, QueriesSeeEveryKindOfChangeSinceTheLastQuery) {
    struct Case {
        const char* name;
        // Makes one change to the scene built in the loop. A case names only the parameters it
        // uses.
        std::function<void(World&, GameObject& holder, GameObject& wall, GameObject& car)> change;
        const char* expected; // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {"nothing changed", [](World&, GameObject&, GameObject&, GameObject&) {}, "Wall", 4.5f},
        {"a static collider moved",
         [](World&, GameObject&, GameObject& wall, GameObject&) {
             // The wall is 1 m thick, so its front lies half a metre before its centre: 8 - 0.5 =
             // 7.5.
             wall.GetTransform().SetPosition({0, 0, 8});
         },
         "Wall", 7.5f},
        {"its parent moved twice with nothing read between",
         [](World&, GameObject& holder, GameObject&, GameObject&) {
             holder.GetTransform().SetPosition({0, 0, 10});
             // Only the last position may count: the wall ends at 2 + 5 = 7 with its front at 6.5.
             // Stopping at the first move would give 14.5, and the car would be hit first.
             holder.GetTransform().SetPosition({0, 0, 2});
         },
         "Wall", 6.5f},
        {"its parent moved it out of the way",
         [](World&, GameObject& holder, GameObject&, GameObject&) {
             // The wall itself is not touched; it has to follow its parent up. The ray then meets
             // the car, whose front is at 12 - 1 = 11.
             holder.GetTransform().SetPosition({0, 50, 0});
         },
         "Car", 11},
        {"a new collider in front",
         [](World& w, GameObject&, GameObject&, GameObject&) {
             auto& g = w.CreateObject("New");
             g.GetTransform().SetPosition({0, 0, 2});
             g.AddComponent<BoxCollider>().SetSize({4, 4, 1});
         },
         "New", 1.5f},
        {"the wall destroyed",
         [](World& w, GameObject&, GameObject& wall, GameObject&) { w.DestroyImmediate(wall); }, "Car", 11},
        {"the wall disabled",
         [](World&, GameObject&, GameObject& wall, GameObject&) {
             wall.GetComponent<BoxCollider>()->SetEnabled(false);
         },
         "Car", 11},
        {"the wall scaled thicker",
         [](World&, GameObject&, GameObject& wall, GameObject&) {
             // Scaling works about the wall's centre, so a 3 m thickness brings the front from 4.5
             // to 5 - 1.5 = 3.5.
             wall.GetTransform().SetLocalScale({1, 1, 3});
         },
         "Wall", 3.5f},
        {"the wall on a layer the ray skips",
         [](World&, GameObject&, GameObject& wall, GameObject&) { wall.SetLayer(5); }, "Car", 11},
        {"the wall reparented under the moved car",
         [](World&, GameObject&, GameObject& wall, GameObject& car) {
             // Taking the new parent keeps the wall where it is, at z = 5 and so 7 m before the
             // car. Moving the car by 8 m then takes the wall to 13 and its front to 12.5. The
             // wall is now under a body, yet the hit still names the wall's own object.
             wall.GetTransform().SetParent(&car.GetTransform());
             car.GetTransform().SetPosition({0, 0, 20});
         },
         "Wall", 12.5f},
        {"a body teleported in front",
         [](World&, GameObject&, GameObject&, GameObject& car) {
             // The body's front comes to 3 - 1 = 2, before the wall at 4.5. No step has run, so
             // the query must take the new pose from the transform.
             car.GetTransform().SetPosition({0, 0, 3});
         },
         "Car", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world, since some changes, such as destroying the wall, cannot be
        // undone for the next one.
        World w;
        PhysicsWorld& p = Physics::Install(w);
        // A 1 m wall whose front is at z = 4.5, under a holder; a body (a 2 m box) at z = 12.
        auto& holder = w.CreateObject("Holder");
        auto& wall = w.CreateObject("Wall", &holder.GetTransform());
        wall.GetTransform().SetPosition({0, 0, 5});
        wall.AddComponent<BoxCollider>().SetSize({4, 4, 1});
        auto& car = w.CreateObject("Car");
        car.GetTransform().SetPosition({0, 0, 12});
        car.AddComponent<BoxCollider>().SetSize({2, 2, 2});
        car.AddComponent<Rigidbody>().SetUseGravity(false);
        // This first query is what makes the test mean something. Without it the change would be
        // part of the first full reading, and a missed update would go unnoticed.
        ASSERT_TRUE(p.Raycast({0, 0, 0}, {0, 0, 1}, 100, Bit(0))); // everything read once
        c.change(w, holder, wall, car);
        // Asks for the default layer only, so that the wall moved to layer 5 drops out and the car
        // behind it is found.
        auto hit = p.Raycast({0, 0, 0}, {0, 0, 1}, 100, Bit(0));
        if (!c.expected) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->GetGameObject().name, c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    }
}

TEST_F(QueryTest, ARayWithNoDirectionHitsNothing) {
    // The block's face is 3 m ahead of the ray's start along +z, so a zero direction replaced by
    // some forward default would hit it.
    Block("Wall", {0, 0, 0}, {4, 4, 4});
    EXPECT_FALSE(physics.Raycast({0, 0, -5}, {0, 0, 0}));
    EXPECT_TRUE(physics.RaycastAll({0, 0, -5}, {0, 0, 0}).empty());
}

// Extents are half sizes along the world axes. The box returned must enclose the shape after
// turning and scaling, so it changes with the rotation even when the shape does not.
TEST_F(QueryTest, BoundsFollowTheShapeAndTheTransform) {
    struct Case {
        const char* name;
        // Adds the collider under test and returns it as its base type, so one loop can check all
        // shapes.
        std::function<Collider&(GameObject&)> make;
        Vec3 euler;
        Vec3 scale;
        Vec3 centre, extents;
    };
    const Case cases[] = {
        {"a box turned 90 degrees about y swaps its x and z extents",
         [](GameObject& g) -> Collider& {
             // The half sizes are (1, 0.5, 2); a quarter turn about y brings the long side onto x,
             // giving (2, 0.5, 1).
             auto& b = g.AddComponent<BoxCollider>();
             b.SetSize({2, 1, 4});
             return b;
         },
         {0, 90, 0},
         {1, 1, 1},
         {1, 2, 3},
         {2, 0.5f, 1}},
        {"a cube turned 45 degrees about y reaches out by half a diagonal",
         [](GameObject& g) -> Collider& {
             // The square seen from above has half sides of 1, so its corners lie √2 = 1.41421
             // from the centre and point along x and z after the turn. The height does not change.
             auto& b = g.AddComponent<BoxCollider>();
             b.SetSize({2, 2, 2});
             return b;
         },
         {0, 45, 0},
         {1, 1, 1},
         {1, 2, 3},
         {1.41421f, 1, 1.41421f}},
        {"a sphere's centre and radius scale with the object",
         [](GameObject& g) -> Collider& {
             // The offset of 1 m doubles with the scale, which puts the centre at y = 2 + 2 = 4,
             // and the default radius of 0.5 grows to 1.
             auto& s = g.AddComponent<SphereCollider>();
             s.SetCenter({0, 1, 0});
             return s;
         },
         {0, 0, 0},
         {2, 2, 2},
         {1, 4, 3},
         {1, 1, 1}},
        {"a capsule laid along x by a 90 degree turn about z",
         [](GameObject& g) -> Collider& { return g.AddComponent<CapsuleCollider>(); },
         {0, 0, 90},
         {1, 1, 1},
         {1, 2, 3},
         {1, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shapes of all cases pile up in one world, which does no harm because bounds are
        // asked of one collider and no step is run.
        auto& g = world.CreateObject("Shape");
        g.GetTransform().SetPosition({1, 2, 3});
        g.GetTransform().SetEulerAngles(c.euler);
        g.GetTransform().SetLocalScale(c.scale);
        // Read straight after the collider is added, so the bounds must not depend on a step
        // having run.
        Aabb b = c.make(g).Bounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.center[i], c.centre[i], 1e-4f);
            EXPECT_NEAR(b.extents[i], c.extents[i], 1e-4f);
        }
    }
}

TEST_F(QueryTest, AStaticMeshCollidesAndIsHitByRays) {
    // Two triangles making a 10 m square floor at y = 0.
    auto& ground = world.CreateObject("Ground");
    // Both triangles are wound so that their right-hand normals point up, towards the ray and the
    // ball.
    ground.AddComponent<MeshCollider>().SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                                {0, 2, 1, 0, 3, 2});
    // The point x = 1, z = 1 lies on the diagonal the two triangles share, so a gap along that
    // edge would let the ray through.
    auto hit = physics.Raycast({1, 3, 1}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3, 1e-3f);
    // Either sign is accepted, so the test does not fix which side of a mesh the normal is
    // reported for.
    EXPECT_NEAR(std::fabs(hit->normal.y), 1, 1e-3f);
    auto& ball = world.CreateObject("Ball");
    ball.GetTransform().SetPosition({0, 2, 0});
    ball.AddComponent<SphereCollider>().SetRadius(0.5f);
    ball.AddComponent<Rigidbody>();
    // The ball falls 1.5 m, also onto the shared diagonal, and has 3 s to come to rest at its
    // radius.
    Step(150);
    EXPECT_NEAR(Y(ball), 0.5f, 0.03f);
    Aabb b = ground.GetComponent<MeshCollider>()->Bounds();
    EXPECT_NEAR(b.extents.x, 5, 1e-5f);
    // A flat mesh has no height, so its bounds must not be padded in y.
    EXPECT_NEAR(b.extents.y, 0, 1e-5f);
}

TEST_F(QueryTest, TheCollisionMatrixLetsLayersPassThroughEachOther) {
    struct Case {
        const char* name;
        bool collide;
        bool expectResting;
    };
    const Case cases[] = {
        {"layers that collide: the box rests on the floor", true, true},
        {"layers that do not collide: the box falls through", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld& p = Physics::Install(w);
        p.SetLayerCollision(8, 9, c.collide);
        // Set as (8, 9) and read as (9, 8): the matrix is symmetric, so the order of the pair does
        // not matter.
        EXPECT_EQ(p.GetLayerCollision(9, 8), c.collide);
        auto& floor = testkit::Floor(w, 0, {20, 1, 20});
        floor.SetLayer(9);
        auto& box = w.CreateObject("Box");
        box.GetTransform().SetPosition({0, 1, 0});
        box.AddComponent<BoxCollider>();
        box.AddComponent<Rigidbody>();
        // The layers are set after the colliders and the body are added, so they must still reach
        // the simulation before the first step.
        box.SetLayer(8);
        for (int i = 0; i < 50; ++i)
            w.Step(kStep);
        // The two outcomes are far apart after one second: a box that rests has its centre at 0.5,
        // while one that falls freely from 1 m is near y = -4. The limit of 0.4 only has to lie
        // between them.
        EXPECT_EQ(box.GetTransform().Position().y > 0.4f, c.expectResting);
    }
}

} // namespace
} // namespace physics_test
