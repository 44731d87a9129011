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

// Takes the arguments by value and moves them on; the result carries the exit code and the texts
// the run wrote to its output and error streams.
testkit::RunResult Headless(std::vector<std::string> args) {
    return testkit::RunMain(app::RunHeadless, "delivery-headless", std::move(args));
}

// Checks the same run twice over: through the log, which tells what happened on the way, and
// through the state dump, which tells how the scene stood after the last frame.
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
    // The dump's frame number equals the number of frames asked for, so the run neither stopped
    // early nor went on.
    EXPECT_EQ(state->Find("frame")->AsNumber(), 120);
    // Both flags start false, so an object missing from the dump fails the test just as a wrong
    // value does.
    bool hintActive = false, gaugeQuarter = false;
    for (const auto& o : state->Find("objects")->AsArray()) {
        const std::string& path = o.Find("path")->AsString();
        if (path == "Canvas/Hint") hintActive = o.Find("activeInHierarchy")->AsBool();
        // Comparing for equality is exact here, since 0.25 is a power of two and has an exact
        // binary form.
        if (path == "Canvas/Gauge")
            gaugeQuarter = o.Find("widgets")->AsArray()[0].Find("fill")->AsNumber() == 0.25;
    }
    EXPECT_TRUE(hintActive) << "the click at frame 30 showed the hint";
    EXPECT_TRUE(gaugeQuarter);
}

// Follows one order from the scripted click to its results: the gear is paid, the packing box has
// closed again, the delivery point is open and a box stands in the scene.
TEST(Headless, TheHubSceneAcceptsTheDemoOrderAndPacksIt) {
    testkit::TempDir dir;
    RunResult r =
        Headless({"--scene-file", Source("tests/data/hub-scene.json"), "--input",
                  Source("tests/data/hub-input.json"), "--assets", Source("assets"), "--frames", "400",
                  "--prefs", dir.File("p.db").string(), "--dump-state", dir.File("state.json").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::size_t click = r.out.find("Input script: click 'Canvas/PCPanel/OrdersWindow/Card/Accept'");
    std::size_t open = r.out.find("The demo delivery point is open");
    // Both lines must exist before their offsets are compared, because a missing one gives npos,
    // which is larger than any real offset.
    ASSERT_NE(click, std::string::npos) << r.out;
    ASSERT_NE(open, std::string::npos) << r.out;
    EXPECT_LT(click, open);
    std::string error;
    auto state = engine::json::Parse(ReadFile(dir.File("state.json")), error);
    ASSERT_TRUE(state) << error;
    // Keeps pointers into the parsed state for lookups by path; the state must outlive them.
    std::map<std::string, const engine::Value*> byPath;
    for (const auto& o : state->Find("objects")->AsArray())
        byPath[o.Find("path")->AsString()] = &o;
    // Reads the first widget of the object, so it suits objects whose label comes first in their
    // widget list. An unknown path throws and fails the test.
    auto text = [&](const std::string& path) {
        return byPath.at(path)->Find("widgets")->AsArray()[0].Find("text")->AsString();
    };
    EXPECT_EQ(text("Canvas/Gear"), "7") << "12 gear less 5 for the packing";
    EXPECT_EQ(text("Canvas/PackingBox/Caption"), "Packing Food in ");
    // The caption checked above is still in the dump although the box is closed, because inactive
    // objects are dumped with their widgets too.
    EXPECT_FALSE(byPath.at("Canvas/PackingBox")->Find("activeInHierarchy")->AsBool());
    EXPECT_TRUE(byPath.at("DemoPoint")->Find("activeInHierarchy")->AsBool());
    EXPECT_TRUE(byPath.count("Box")) << "the packed box was cloned";
}

// Here the log shows that the tutorial moved on to its next hint, and the final state shows that
// the panel is open, the computer's hud is hidden and the walker has moved.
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
    // One pass over the dump picks out three objects by their full paths; the others are passed
    // over.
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

// Covers the character limit, text beyond ASCII, a field that is inactive and a path with no
// field. The last two are reported in the log and leave the exit code at 0.
TEST(Headless, ScriptedTypingFillsTheFieldAtItsPathAsAKeyboardWould) {
    testkit::TempDir dir;
    // The stream is a temporary, so it is closed and its text written out at the end of the
    // statement, before the run reads the file.
    std::ofstream(dir.File("scene.json")) << R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Offer", "components": [{"type": "InputField", "characterLimit": 8}]},
        {"name": "Hidden", "active": false, "components": [{"type": "InputField"}]}]}]})";
    std::ofstream(dir.File("script.json")) << R"({"events": [
        {"frame": 2, "text": "Gr\u00fc\u00dfe ", "into": "Canvas/Offer"},
        {"frame": 3, "text": "\ud83d\ude00 and more", "into": "Canvas/Offer"},
        {"frame": 3, "text": "1", "into": "Canvas/Hidden"},
        {"frame": 4, "text": "1", "into": "Canvas/Nowhere"}]})";
    // Five frames are enough, as the last scripted event is at frame 4.
    RunResult r = Headless({"--scene-file", dir.File("scene.json").string(), "--frames", "5", "--input",
                            dir.File("script.json").string(), "--prefs", dir.File("p.db").string(),
                            "--dump-state", dir.File("state.json").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("field 'Canvas/Hidden' takes no typing now"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no input field at 'Canvas/Nowhere'"), std::string::npos) << r.out;
    std::string error;
    auto state = engine::json::Parse(ReadFile(dir.File("state.json")), error);
    ASSERT_TRUE(state) << error;
    // Objects without a widget list are left out; for the rest the text of the first widget is
    // kept.
    std::map<std::string, std::string> texts;
    for (const auto& o : state->Find("objects")->AsArray())
        if (const engine::Value* w = o.Find("widgets"))
            texts[o.Find("path")->AsString()] = w->AsArray()[0].Find("text")->AsString();
    // The first event types six characters, "Grüße" and a space, which leaves room for two of the
    // second: the emoji and the space after it. The limit therefore counts characters, not bytes,
    // as these eight take 13 bytes in UTF-8. The literal is split before the "e" because a hex
    // escape would otherwise take that letter as another digit.
    EXPECT_EQ(texts["Canvas/Offer"], "Gr\xC3\xBC\xC3\x9F"
                                     "e \xF0\x9F\x98\x80 ")
        << "eight characters at most";
    EXPECT_EQ(texts["Canvas/Hidden"], "");
}

// One refused run: the arguments it is given and a piece of text its error output has to contain.
struct BadRun {
    const char* name;
    std::vector<std::string> args;
    std::string mustMention;
};

// A refusal must be useful as well as certain: besides the exit code, each case requires the
// message to name the flag, file, event or field at fault.
TEST(Headless, BadArgumentsAndFilesExitWithTwoAndSayWhy) {
    testkit::TempDir dir;
    // The Image has text where a number belongs. The object has both an id and a name, so that the
    // message can be checked for both.
    std::ofstream(dir.File("broken.json")) << R"({"objects": [{"id": 7, "name": "Gauge",
        "components": [{"type": "Image", "fillAmount": "full"}]}]})";
    // Frame 0 is refused, so scripted events count from frame 1.
    std::ofstream(dir.File("script.json")) << R"({"events": [{"frame": 0, "click": "X"}]})";
    std::ofstream(dir.File("typing.json")) << R"({"events": [{"frame": 1, "text": "500"}]})";
    std::string prefs = dir.File("p.db").string();
    // The script cases use a scene that loads, which leaves the script as the reason for the
    // refusal. The last case points the assets folder at the temporary folder, where there is no
    // build list.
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

namespace {

// One malformed file, the option through which the run receives it and the text the refusal has to
// contain.
struct HostileFile {
    const char* name;
    const char* flag; // which file the run is given: "--scene-file", "--input" or "--build-index"
    // A std::string keeps its length apart from its content, so the text may hold NUL bytes.
    std::string text; // the file's bytes
    std::string mustMention;
};

// Wraps an empty object in the given number of parents: a depth of 1 gives {"objects": [{"name":
// "N", "children": [{}]}]}. Each parent adds two levels of JSON, an object and an array, so depth
// 101 comes to 205 levels. That stays below the JSON limit of 256, and the limit on the object
// tree is the one that is met.
std::string NestedObjects(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += R"({"name": "N", "children": [)";
    s += "{}";
    for (int i = 0; i < depth; ++i)
        s += "]}";
    return R"({"objects": [)" + s + "]}";
}

TEST(Headless, HostileFilesAreRefusedWithExitTwoAndTheirPlace) {
    testkit::TempDir dir;
    // An output stream does not create folders, so they have to exist before the files are
    // written.
    std::filesystem::create_directories(dir.File("assets/data"));
    // 1e400 lies beyond the largest double, about 1.8e308. The scene that names this asset is
    // itself well formed, so the message must give the asset's file and position, not the scene's.
    std::ofstream(dir.File("assets/data/huge.json")) << R"({"class": "Order", "reward": 1e400})";
    // An empty but valid scene for the script cases. It is a different file from the scene.json
    // directly in the temporary folder, which the scene cases overwrite.
    std::ofstream(dir.File("assets/scene.json")) << R"({"objects": []})";
    // The brackets are never closed, yet the expected message is about depth: the reader has to
    // stop at its limit instead of descending to the end of the text.
    const std::string deep(50000, '[');
    // Columns count from 1 and point at the start of the offending token: in the first case the
    // number begins at character 28. The texts with a NUL byte are built with an explicit length,
    // 20 and 28, because construction from a plain literal would end at the NUL and lose what
    // follows it.
    const HostileFile cases[] = {
        {"a number past the double's range", "--scene-file", R"({"objects": [{"position": [1e400, 0, 0]}]})",
         "scene.json: not valid JSON at line 1, column 28: number overflow"},
        {"a 400-digit whole number", "--scene-file",
         R"({"objects": [{"layer": )" + std::string(400, '9') + "}]}", "number overflow"},
        {"nesting 50,000 deep", "--scene-file", R"({"objects": )" + deep, "nested deeper than 256 levels"},
        {"objects nested past the object tree's limit", "--scene-file", NestedObjects(101),
         "objects nested deeper than 100 levels"},
        {"a NUL byte followed by junk", "--scene-file", std::string("{\"objects\": []}\0junk", 20),
         "a NUL byte"},
        {"an id of 2^63", "--scene-file", R"({"objects": [{"id": 9223372036854775808}]})",
         "\"id\" must be a whole number"},
        {"a reference to id 2^64 - 1", "--scene-file",
         R"({"objects": [{"id": 1, "components": [{"type": "Button", "onClick": [{"target": 18446744073709551615,
             "component": "GameObject", "method": "SetActive", "arg": true}]}]}]})",
         "a listener needs a target object id"},
        {"a layer of 2^64 - 1", "--scene-file", R"({"objects": [{"layer": 18446744073709551615}]})",
         "\"layer\" must be a whole number 0..31"},
        {"an asset with a number past the range", "--scene-file",
         R"({"objects": [{"components": [{"type": "OrderGenerator", "demoOrder": {"orderData": {"asset": "data/huge.json"}}}]}]})",
         "huge.json: not valid JSON at line 1, column 30: number overflow"},
        {"a script frame past the int range", "--input", R"({"events": [{"frame": 1e10, "click": "X"}]})",
         "event 0"},
        {"a script frame of 2^64 - 1", "--input",
         R"({"events": [{"frame": 18446744073709551615, "click": "X"}]})", "event 0"},
        {"a script with text after the document", "--input", R"({"events": []}])",
         "script.json: not valid JSON"},
        {"a build list with a NUL byte", "--build-index",
         std::string("{\"scenes\": [\"scene.json\"]}\0x", 28),
         "build.json: not valid JSON at line 1, column 27: a NUL byte"},
        {"a build list nested too deep", "--build-index", R"({"scenes": )" + deep,
         "nested deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        // These arguments are common to all cases; the branches below add the file under test.
        std::vector<std::string> args = {"--prefs", dir.File("p.db").string(), "--assets",
                                         dir.File("assets").string()};
        // Copied into a std::string so that == compares the text and not the pointers.
        std::string flag = c.flag;
        if (flag == "--scene-file") {
            // Binary mode writes the bytes unchanged, and truncation removes the text of the case
            // before.
            std::ofstream(dir.File("scene.json"), std::ios::binary | std::ios::trunc) << c.text;
            args.insert(args.end(), {"--scene-file", dir.File("scene.json").string()});
        } else if (flag == "--input") {
            std::ofstream(dir.File("script.json"), std::ios::binary | std::ios::trunc) << c.text;
            args.insert(args.end(), {"--scene-file", dir.File("assets/scene.json").string(), "--input",
                                     dir.File("script.json").string()});
        } else {
            std::ofstream(dir.File("build.json"), std::ios::binary | std::ios::trunc) << c.text;
            // --build-list names the list file directly, so it need not lie in the assets folder;
            // index 0 asks for its first scene.
            args.insert(args.end(), {"--build-index", "0", "--build-list", dir.File("build.json").string()});
        }
        RunResult r = Headless(args);
        EXPECT_EQ(r.code, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.mustMention), std::string::npos) << c.name << ": " << r.err;
    }
}

} // namespace
