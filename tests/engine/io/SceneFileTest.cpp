// Scene files: every kind of field, every kind of refusal, replacing scenes, writing back.

#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/ui/Widgets.h"
#include "tests/testkit/Probe.h"
#include "tests/testkit/Recorder.h"
#include "tests/testkit/TempDir.h"

using namespace engine;
using testkit::Probe;
using testkit::Recorder;

namespace {

// gtest builds a fresh fixture for each test, so each one starts with its own temporary folder,
// which serves as the asset root and holds one good asset file. The probe registry, the asset
// database and the recorder log are reached through static calls and outlive the fixture, which is
// why SetUp and TearDown both reset state.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scene text names component types by string, so the probe types have to be registered
        // before a test loads a scene that uses them.
        testkit::RegisterProbeTypes();
        // Paths such as "data/sweet.json" in a scene are looked up under this root, the same
        // folder that Write puts its files in.
        AssetDatabase::SetRoot(dir.Path());
        Write("data/sweet.json", R"({"class": "ProbeData", "reward": 12.5, "flavour": "Bitter"})");
        // Called for its side effect: entries left in the log by an earlier test would otherwise
        // turn up in the exact comparisons below.
        Recorder::Take();
    }
    void TearDown() override {
        // The database is static while the folder belongs to this fixture, so nothing loaded from
        // it may carry over into the next test.
        AssetDatabase::Clear();
        Recorder::Take();
    }
    // Creates the parent folders first, because ofstream does not make missing directories. The
    // stream is a temporary that closes at the end of the statement, so the text is on disk before
    // the caller loads it. Writing the same name again replaces the file.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((dir.Path() / name).parent_path());
        std::ofstream(dir.Path() / name) << text;
    }

    testkit::TempDir dir;
};

// Object 1 refers to its child, id 2, which comes later in the text, and the lists inside the
// component refer back to id 1. References can therefore be resolved only once the objects they
// name exist. The child's position is relative to its parent. The loading test and the write-back
// test share this scene.
constexpr const char* kFullScene = R"({
  "objects": [
    { "id": 1, "name": "Hub", "tag": "Player", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [
        { "type": "Probe", "flag": true, "number": 7, "amount": 2.5, "title": "FOR SALE",
          "offset": [1, 0, -1], "turn": [0, 180, 0], "tint": [1, 0, 0], "flavour": "Sour",
          "object": {"ref": 2}, "point": {"ref": 2}, "peer": {"ref": 2, "component": "Probe"},
          "data": {"asset": "data/sweet.json"}, "numbers": [1, 2, 3], "objects": [{"ref": 1}, null],
          "record": {"count": 4, "where": {"ref": 2}},
          "records": [{"count": 1}, {"count": 2, "where": {"ref": 1}}],
          "onPing": [ {"target": 2, "component": "Probe", "method": "Add", "arg": 50},
                      {"target": 2, "component": "GameObject", "method": "SetActive", "arg": false} ] }
      ],
      "children": [
        { "id": 2, "name": "Spot", "position": [0, 0, 5], "components": [ { "type": "Probe", "enabled": false } ] }
      ] }
  ]
})";

// Loads the full scene and checks each field against the text, then fires the event to show that
// its listeners were really bound and not just parsed.
TEST_F(SceneFileTest, EveryKindOfFieldIsRead) {
    World w;
    LoadResult r = SceneFile::LoadText(w, kFullScene, "full.json");
    ASSERT_TRUE(r) << r.error;
    GameObject* hub = w.FindObject("Hub");
    GameObject* spot = w.FindObject("Hub/Spot");
    // A fatal check, because both pointers are dereferenced from here on.
    ASSERT_TRUE(hub && spot);
    EXPECT_EQ(hub->tag, "Player");
    EXPECT_EQ(hub->Layer(), 3);
    // The hub stands at x = 1 with a yaw of 90, which turns the child's local +z offset of 5 onto
    // +x, so the world x is 1 + 5 = 6.
    EXPECT_NEAR(spot->GetTransform().Position().x, 6, 1e-5) << "child 5 m ahead of a hub that faces +x";
    auto* p = hub->GetComponent<Probe>();
    auto* spotProbe = spot->GetComponent<Probe>();
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->number, 7);
    EXPECT_FLOAT_EQ(p->amount, 2.5f);
    EXPECT_EQ(p->title, "FOR SALE");
    EXPECT_EQ(p->offset, Vec3(1, 0, -1));
    // A quaternion and its negation are the same rotation, so the dot product may come out as 1 or
    // -1; the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(p->turn, math::Euler(0, 180, 0))), 1, 1e-6);
    // The scene gives three numbers for the colour, and alpha comes out as 1.
    EXPECT_EQ(p->tint, (Color{1, 0, 0, 1}));
    EXPECT_EQ(p->flavour, testkit::Flavour::Sour);
    EXPECT_EQ(p->object.Get(), spot);
    // The same {"ref": 2} that gave the object above yields that object's transform here: the type
    // of the field decides what a reference resolves to.
    EXPECT_EQ(p->point.Get(), &spot->GetTransform());
    EXPECT_EQ(p->peer.Get(), spotProbe);
    ASSERT_TRUE(p->data);
    EXPECT_FLOAT_EQ(p->data->reward, 12.5f);
    EXPECT_EQ(p->data->flavour, testkit::Flavour::Bitter);
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(p->objects.size(), 2u);
    EXPECT_EQ(p->objects[0].Get(), hub);
    // A null element keeps its place in the list as an empty reference, which is why the size
    // above is 2 and not 1.
    EXPECT_FALSE(p->objects[1]);
    EXPECT_EQ(p->record.count, 4);
    EXPECT_EQ(p->record.where.Get(), spot);
    ASSERT_EQ(p->records.size(), 2u);
    EXPECT_EQ(p->records[1].where.Get(), hub);
    EXPECT_FALSE(spotProbe->IsEnabled());
    // Runs both listeners. Add reaches the probe on the child although that component is disabled,
    // and the false argument then switches the child off. SetActive is bound to the GameObject, so
    // the probe's own call list holds only "Add 50".
    p->onPing.Invoke();
    EXPECT_EQ(spotProbe->calls, (std::vector<std::string>{"Add 50"}));
    EXPECT_FALSE(spot->ActiveSelf());
}

// Both probes name the same path. The data fields themselves are compared, not the reward inside
// them, so the two must refer to one shared asset.
TEST_F(SceneFileTest, AssetsAreLoadedOnceAndShared) {
    World w;
    const char* scene = R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "data": {"asset": "data/sweet.json"}}]},
        {"name": "B", "components": [{"type": "Probe", "data": {"asset": "data/sweet.json"}}]}]})";
    ASSERT_TRUE(SceneFile::LoadText(w, scene, "s.json"));
    EXPECT_EQ(w.FindObject("A")->GetComponent<Probe>()->data, w.FindObject("B")->GetComponent<Probe>()->data);
}

// One refused scene. Each string in mustMention has to occur somewhere in the error, in any order,
// so the wording around those parts can change without breaking the test.
struct BadCase {
    const char* name;
    const char* scene;
    std::vector<std::string> mustMention;
};

// Each case loads into a fresh world that already holds a working object. A refusal must explain
// itself, add no objects, run no hooks and leave the old object running.
TEST_F(SceneFileTest, ABadFileIsRefusedWholeWithAMessageNamingWhereItIsWrong) {
    // Valid JSON with a known class, so the failure comes from reading the reward field and not
    // from parsing the file.
    Write("data/wrong.json", R"({"class": "ProbeData", "reward": "lots"})");
    // The cases cover JSON syntax, object keys, component types and fields, references, event
    // listeners and assets. Messages give a path to the fault: 'A/B' for a child,
    // 'records[1].count' for a list element, counted from zero, and the id where the object has
    // one.
    const BadCase cases[] = {
        {"text that is not JSON", R"({"objects": [)", {"bad.json", "not valid JSON"}},
        {"an unknown component type",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Nope"}]}]})",
         {"bad.json", "object 'A' (id 1)", "unknown component type 'Nope'"}},
        {"an unknown field",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "colour": 1}]}]})",
         {"object 'A' (id 1)", "component Probe", "field 'colour'", "unknown field"}},
        {"a text where a number belongs",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "amount": "ten"}]}]})",
         {"component Probe", "field 'amount'", "expected a number"}},
        {"a fraction in a whole-number field",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "number": 2.5}]}]})",
         {"field 'number'", "whole number"}},
        {"a reference to an id nobody has",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "object": {"ref": 99}}]}]})",
         {"field 'object'", "no object with id 99"}},
        {"a reference to a component the object lacks",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "peer": {"ref": 2}}]},
                         {"id": 2, "name": "B"}]})",
         {"field 'peer'", "object 'B' has no component"}},
        {"a bad element deep in a list of records",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "records": [{"count": 1}, {"count": true}]}]}]})",
         {"field 'records[1].count'", "expected a number"}},
        {"an enumeration value that does not exist",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "flavour": "Salty"}]}]})",
         {"field 'flavour'", "'Salty' is not a value of Flavour"}},
        {"a method argument of the wrong type",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe",
             "onPing": [{"target": 1, "component": "Probe", "method": "Add", "arg": "many"}]}]}]})",
         {"field 'onPing[0].arg'", "expected a number"}},
        {"a method that does not exist",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe",
             "onPing": [{"target": 1, "component": "Probe", "method": "Explode"}]}]}]})",
         {"field 'onPing[0]'", "no scene-bindable method 'Explode'"}},
        {"an argument for a method that takes none",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe",
             "onPing": [{"target": 1, "component": "Probe", "method": "Ping", "arg": 1}]}]}]})",
         {"method Ping takes no argument"}},
        {"a missing argument",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe",
             "onPing": [{"target": 1, "component": "Probe", "method": "Toggle"}]}]}]})",
         {"method Toggle needs an argument"}},
        {"a listener on a component the target lacks",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe",
             "onPing": [{"target": 1, "component": "Button", "method": "Click"}]}]}]})",
         {"field 'onPing[0]'", "has no component Button"}},
        {"one id used twice",
         R"({"objects": [{"id": 1, "name": "A"}, {"id": 1, "name": "B"}]})",
         {"object 'B' (id 1)", "used twice"}},
        {"an unknown key on an object",
         R"({"objects": [{"name": "A", "colour": "red"}]})",
         {"object 'A'", "unknown key 'colour'"}},
        {"a bad position in a child",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "position": [1, 2]}]}]})",
         {"object 'A/B'", "field 'position'", "3 numbers"}},
        {"an asset path that leaves the assets folder",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "data": {"asset": "../secret.json"}}]}]})",
         {"field 'data'", "stay inside"}},
        {"an asset whose own fields are bad",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "data": {"asset": "data/wrong.json"}}]}]})",
         {"wrong.json", "field 'reward'", "expected a number"}},
        {"a missing asset file",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "data": {"asset": "data/none.json"}}]}]})",
         {"none.json", "cannot be read"}},
        {"a component type that cannot be placed in a scene",
         R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
         {"cannot be placed"}},
    };
    for (const auto& c : cases) {
        World w;
        auto& before = w.CreateObject("AlreadyHere");
        testkit::AddRecorder(before, "old");
        // Drops whatever adding the recorder logged, so the emptiness check below sees only hooks
        // caused by the load.
        Recorder::Take();
        LogCapture log;
        LoadResult r = SceneFile::LoadText(w, c.scene, "bad.json");
        EXPECT_FALSE(r) << c.name;
        for (const auto& part : c.mustMention)
            EXPECT_NE(r.error.find(part), std::string::npos)
                << c.name << ": '" << part << "' missing in: " << r.error;
        // The one object is AlreadyHere. This is checked before the step, so leftovers cannot be
        // tidied away by a frame first.
        EXPECT_EQ(w.Objects().size(), 1u) << c.name << ": the refused file left objects behind";
        EXPECT_TRUE(Recorder::Take().empty()) << c.name << ": hooks ran for a refused file";
        w.Step(1.0 / 60);
        auto after = Recorder::Take();
        // Searches for the entry instead of comparing the whole log, since a frame may run other
        // hooks as well.
        EXPECT_NE(std::find(after.begin(), after.end(), "old:Frame"), after.end())
            << c.name << ": the game stopped";
    }
}

// The expected log also fixes the order: objects go in file order, and each gets Create and then
// Enable before the next one starts. The inactive object gets neither hook, not even Create.
TEST_F(SceneFileTest, NoHookRunsUntilTheWholeFileIsRead) {
    World w;
    const char* scene = R"({"objects": [
        {"name": "First", "components": [{"type": "Recorder", "label": "first"}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Recorder", "label": "hidden"}]},
        {"name": "Second", "components": [{"type": "Recorder", "label": "second"}]}]})";
    ASSERT_TRUE(SceneFile::LoadText(w, scene, "s.json"));
    EXPECT_EQ(Recorder::Take(),
              (std::vector<std::string>{"first:Create", "first:Enable", "second:Create", "second:Enable"}));
}

// Goes from scene one to a refused file and then to scene two. The refusal must leave One in
// place; the good load removes One but keeps Service, which is marked keepAcrossLoads.
TEST_F(SceneFileTest, ReplacingTheSceneKeepsTheOldOneWhenTheNewFileIsBad) {
    Write("scenes/one.json",
          R"({"objects": [{"name": "One"}, {"name": "Service", "keepAcrossLoads": true}]})");
    Write("scenes/two.json", R"({"objects": [{"name": "Two"}]})");
    Write("scenes/bad.json", R"({"objects": [{"name": "Bad", "layer": 40}]})");
    World w;
    ASSERT_TRUE(SceneFile::Replace(w, dir.File("scenes/one.json")));
    LoadResult bad = SceneFile::Replace(w, dir.File("scenes/bad.json"));
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error.find("\"layer\""), std::string::npos) << bad.error;
    EXPECT_TRUE(w.FindObject("One"));
    // No step is needed after Replace: the new objects are looked up straight away, unlike with
    // BuildList::RequestLoad.
    ASSERT_TRUE(SceneFile::Replace(w, dir.File("scenes/two.json")));
    EXPECT_FALSE(w.FindObject("One"));
    EXPECT_TRUE(w.FindObject("Two"));
    EXPECT_TRUE(w.FindObject("Service")) << "kept across loads";
}

TEST_F(SceneFileTest, TheBuildListLoadsScenesByIndexAtTheEndOfTheFrame) {
    Write("scenes/zero.json", R"({"objects": [{"name": "Zero"}]})");
    Write("scenes/two.json", R"({"objects": [{"name": "Two"}]})");
    // The null entry holds index 1 open, so two.json keeps index 2 and the count is 3.
    Write("scenes/build.json", R"({"scenes": ["scenes/zero.json", null, "scenes/two.json"]})");
    std::string error;
    ASSERT_TRUE(BuildList::Load(dir.File("scenes/build.json"), error)) << error;
    EXPECT_EQ(BuildList::Count(), 3);
    EXPECT_TRUE(BuildList::SceneFile(1).empty());
    World w;
    // An index whose entry is null has no scene to load, so the request is turned down at once.
    EXPECT_FALSE(BuildList::RequestLoad(w, 1));
    ASSERT_TRUE(BuildList::RequestLoad(w, 2));
    EXPECT_FALSE(w.FindObject("Two")) << "not before the frame ends";
    // The accepted request waits until this step, and the active build index follows the load.
    w.Step(1.0 / 60);
    EXPECT_TRUE(w.FindObject("Two"));
    EXPECT_EQ(w.ActiveBuildIndex(), 2);
    // An absolute path in the list makes the whole list fail to load.
    Write("scenes/escape.json", R"({"scenes": ["/etc/passwd"]})");
    EXPECT_FALSE(BuildList::Load(dir.File("scenes/escape.json"), error));
}

// Compares a saved and reloaded scene with the values in the original text, with most attention to
// references and listeners, which have to be written as ids and bound again.
TEST_F(SceneFileTest, AWrittenSceneLoadsBackTheSame) {
    World w;
    ASSERT_TRUE(SceneFile::LoadText(w, kFullScene, "full.json"));
    std::string error;
    // Only the root objects are passed in; the child must be written along with its parent, as the
    // Hub/Spot lookup below requires.
    ASSERT_TRUE(SceneFile::Save(w.RootObjects(), dir.File("again.json"), error)) << error;
    // A second world, so the lookups can find only objects that came from the saved file.
    World w2;
    LoadResult r = SceneFile::Load(w2, dir.File("again.json"));
    ASSERT_TRUE(r) << r.error;
    auto* p = w2.FindObject("Hub")->GetComponent<Probe>();
    GameObject* spot = w2.FindObject("Hub/Spot");
    EXPECT_EQ(p->title, "FOR SALE");
    EXPECT_EQ(p->flavour, testkit::Flavour::Sour);
    EXPECT_EQ(p->peer.Get(), spot->GetComponent<Probe>());
    EXPECT_EQ(p->records[1].where.Get(), w2.FindObject("Hub"));
    EXPECT_FLOAT_EQ(p->data->reward, 12.5f);
    // Counts the bound listeners without firing them, so the child stays as it was loaded for the
    // checks that follow.
    EXPECT_EQ(p->onPing.SceneListenerCount(), 2u);
    EXPECT_FALSE(spot->GetComponent<Probe>()->IsEnabled());
    EXPECT_NEAR(spot->GetTransform().Position().x, 6, 1e-4);
}

} // namespace
