// delivery-headless, run in-process: exit codes, log, input scripts and the state dump.

#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Headless.h"
#include "engine/io/Json.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

using testkit::ReadFile;
using testkit::RunResult;
using testkit::Source;

testkit::RunResult Headless(std::vector<std::string> args) {
    return testkit::RunMain(app::RunHeadless, "delivery-headless", std::move(args));
}

TEST(Headless, TheExampleScenePlaysItsLogAndTheScriptedClick) {
    testkit::TempDir dir;
    RunResult r = Headless({"--scene-file", Source("docs/example-scene.json"), "--frames", "120", "--input",
                            Source("docs/example-input.json"), "--prefs", dir.File("p.db").string(),
                            "--dump-state", dir.File("state.json").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("[info] Example scene started"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[info] The hint is showing"), std::string::npos) << r.out;
    std::string error;
    auto state = engine::json::Parse(ReadFile(dir.File("state.json")), error);
    ASSERT_TRUE(state) << error;
    EXPECT_EQ(state->Find("frame")->AsNumber(), 120);
    bool hintActive = false, gaugeQuarter = false;
    for (const auto& o : state->Find("objects")->AsArray()) {
        const std::string& path = o.Find("path")->AsString();
        if (path == "Canvas/Hint") hintActive = o.Find("activeInHierarchy")->AsBool();
        if (path == "Canvas/Gauge")
            gaugeQuarter = o.Find("widgets")->AsArray()[0].Find("fill")->AsNumber() == 0.25;
    }
    EXPECT_TRUE(hintActive) << "the click at frame 30 showed the hint";
    EXPECT_TRUE(gaugeQuarter);
}

TEST(Headless, TheHubSceneAcceptsTheDemoOrderAndPacksIt) {
    testkit::TempDir dir;
    RunResult r =
        Headless({"--scene-file", Source("tests/data/hub-scene.json"), "--input",
                  Source("tests/data/hub-input.json"), "--assets", Source("assets"), "--frames", "400",
                  "--prefs", dir.File("p.db").string(), "--dump-state", dir.File("state.json").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::size_t click = r.out.find("Input script: click 'Canvas/PCPanel/OrdersWindow/Card/Accept'");
    std::size_t open = r.out.find("The demo delivery point is open");
    ASSERT_NE(click, std::string::npos) << r.out;
    ASSERT_NE(open, std::string::npos) << r.out;
    EXPECT_LT(click, open);
    std::string error;
    auto state = engine::json::Parse(ReadFile(dir.File("state.json")), error);
    ASSERT_TRUE(state) << error;
    std::map<std::string, const engine::Value*> byPath;
    for (const auto& o : state->Find("objects")->AsArray())
        byPath[o.Find("path")->AsString()] = &o;
    auto text = [&](const std::string& path) {
        return byPath.at(path)->Find("widgets")->AsArray()[0].Find("text")->AsString();
    };
    EXPECT_EQ(text("Canvas/Gear"), "7") << "12 gear less 5 for the packing";
    EXPECT_EQ(text("Canvas/PackingBox/Caption"), "Packing Food in ");
    EXPECT_FALSE(byPath.at("Canvas/PackingBox")->Find("activeInHierarchy")->AsBool());
    EXPECT_TRUE(byPath.at("DemoPoint")->Find("activeInHierarchy")->AsBool());
    EXPECT_TRUE(byPath.count("Box")) << "the packed box was cloned";
}

TEST(Headless, TheWalkerWalksToTheComputerAndOpensItThroughTheInteractionButton) {
    testkit::TempDir dir;
    RunResult r = Headless({"--scene-file", Source("tests/data/walker-scene.json"), "--input",
                            Source("tests/data/walker-input.json"), "--frames", "160", "--prefs",
                            dir.File("p.db").string(), "--dump-state", dir.File("state.json").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Secretary: Accept the delivery order"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not clickable"), std::string::npos) << "the button was shown when clicked";
    std::string error;
    auto state = engine::json::Parse(ReadFile(dir.File("state.json")), error);
    ASSERT_TRUE(state) << error;
    for (const auto& o : state->Find("objects")->AsArray()) {
        const std::string& path = o.Find("path")->AsString();
        if (path == "Canvas/PCPanel") {
            EXPECT_TRUE(o.Find("activeInHierarchy")->AsBool());
        } else if (path == "Computer/Hud") {
            EXPECT_FALSE(o.Find("activeInHierarchy")->AsBool());
        } else if (path == "Walker") {
            EXPECT_GT(o.Find("position")->AsArray()[2].AsNumber(), 3.0) << "walked toward the computer";
        }
    }
}

TEST(Headless, ScriptedTypingFillsTheFieldAtItsPathAsAKeyboardWould) {
    testkit::TempDir dir;
    std::ofstream(dir.File("scene.json")) << R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Offer", "components": [{"type": "InputField", "characterLimit": 8}]},
        {"name": "Hidden", "active": false, "components": [{"type": "InputField"}]}]}]})";
    std::ofstream(dir.File("script.json")) << R"({"events": [
        {"frame": 2, "text": "Gr\u00fc\u00dfe ", "into": "Canvas/Offer"},
        {"frame": 3, "text": "\ud83d\ude00 and more", "into": "Canvas/Offer"},
        {"frame": 3, "text": "1", "into": "Canvas/Hidden"},
        {"frame": 4, "text": "1", "into": "Canvas/Nowhere"}]})";
    RunResult r = Headless({"--scene-file", dir.File("scene.json").string(), "--frames", "5", "--input",
                            dir.File("script.json").string(), "--prefs", dir.File("p.db").string(),
                            "--dump-state", dir.File("state.json").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("field 'Canvas/Hidden' takes no typing now"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no input field at 'Canvas/Nowhere'"), std::string::npos) << r.out;
    std::string error;
    auto state = engine::json::Parse(ReadFile(dir.File("state.json")), error);
    ASSERT_TRUE(state) << error;
    std::map<std::string, std::string> texts;
    for (const auto& o : state->Find("objects")->AsArray())
        if (const engine::Value* w = o.Find("widgets"))
            texts[o.Find("path")->AsString()] = w->AsArray()[0].Find("text")->AsString();
    EXPECT_EQ(texts["Canvas/Offer"], "Gr\xC3\xBC\xC3\x9F"
                                     "e \xF0\x9F\x98\x80 ")
        << "eight characters at most";
    EXPECT_EQ(texts["Canvas/Hidden"], "");
}

struct BadRun {
    const char* name;
    std::vector<std::string> args;
    std::string mustMention;
};

TEST(Headless, BadArgumentsAndFilesExitWithTwoAndSayWhy) {
    testkit::TempDir dir;
    std::ofstream(dir.File("broken.json")) << R"({"objects": [{"id": 7, "name": "Gauge",
        "components": [{"type": "Image", "fillAmount": "full"}]}]})";
    std::ofstream(dir.File("script.json")) << R"({"events": [{"frame": 0, "click": "X"}]})";
    std::ofstream(dir.File("typing.json")) << R"({"events": [{"frame": 1, "text": "500"}]})";
    std::string prefs = dir.File("p.db").string();
    const BadRun cases[] = {
        {"no scene at all", {"--frames", "3"}, "--scene-file"},
        {"an unknown flag", {"--scene-file", "x.json", "--fast"}, "unknown argument '--fast'"},
        {"a frame count that is not a number", {"--scene-file", "x.json", "--frames", "many"}, "--frames"},
        {"a missing scene file",
         {"--scene-file", dir.File("none.json").string(), "--prefs", prefs},
         "cannot be read"},
        {"a broken scene names the object and field",
         {"--scene-file", dir.File("broken.json").string(), "--prefs", prefs},
         "object 'Gauge' (id 7), component Image: field 'fillAmount'"},
        {"a script event without a frame",
         {"--scene-file", Source("docs/example-scene.json"), "--input", dir.File("script.json").string()},
         "event 0"},
        {"typed text without the field it goes into",
         {"--scene-file", Source("docs/example-scene.json"), "--input", dir.File("typing.json").string()},
         "typed text needs \"into\""},
        {"a build index without a list",
         {"--build-index", "3", "--assets", dir.Path().string(), "--prefs", prefs},
         "build.json"},
    };
    for (const auto& c : cases) {
        RunResult r = Headless(c.args);
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_NE(r.err.find(c.mustMention), std::string::npos) << c.name << ": " << r.err;
    }
}

} // namespace
