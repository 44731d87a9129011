// A fixed-frame window run from the first loading screen: the menu's scene file is a pipe that
// the test fills only once the frames are done or have stopped to wait for it, as a slow disk
// on a busy machine would, so the run reaches the menu on the same frame every time or not at all.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/Window.h"
#include "engine/core/World.h"
#include "engine/net/WebRequest.h"
#include "tests/server/TestServer.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Writes a file into a pipe once a reader has opened it, after `Release` or `hold`, whichever
// comes first.
class SlowFile {
public:
    SlowFile(const fs::path& pipe, std::string text, std::chrono::milliseconds hold)
        : text_(std::move(text)), hold_(hold) {
        EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0) << pipe;
        feeder_ = std::thread([this, pipe] { Feed(pipe); });
    }
    ~SlowFile() {
        Release();
        feeder_.join();
    }
    /// Lets the text go now.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }
    /// Waits (at most 10 s) until a reader has opened the pipe.
    bool WaitUntilOpened() {
        std::unique_lock<std::mutex> lock(mutex_);
        return wake_.wait_for(lock, kPatience, [this] { return opened_; });
    }

private:
    static constexpr std::chrono::seconds kPatience{10};

    void Feed(const fs::path& pipe) {
        // No blocking open: it would never return if the reader never came. A reader may come
        // after the release (a read started just before it), so the feeder waits a while longer.
        int fd = -1;
        auto deadline = std::chrono::steady_clock::time_point::max();
        while (fd < 0) {
            fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) break;
            std::unique_lock<std::mutex> lock(mutex_);
            if (released_ && deadline == std::chrono::steady_clock::time_point::max())
                deadline = std::chrono::steady_clock::now() + kPatience;
            if (std::chrono::steady_clock::now() > deadline) return;
            wake_.wait_for(lock, std::chrono::milliseconds(2));
        }
        fcntl(fd, F_SETFL, 0);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            opened_ = true;
            wake_.notify_all();
            wake_.wait_for(lock, hold_, [this] { return released_; });
        }
        for (std::size_t at = 0; at < text_.size();) {
            ssize_t n = write(fd, text_.data() + at, text_.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        close(fd);
    }

    std::string text_;
    std::chrono::milliseconds hold_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    bool opened_ = false;
    std::thread feeder_;
};

class LoadingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        engine::WebSettings::Reset();
        engine::WebSettings::AllowPlainHttpForTests(true);
        engine::WebSettings::Current().timeServiceHost = server.Host();
        server.SetClock(*engine::DateTime::FromParts(2024, 3, 9, 18, 5, 42));
        // The shipped loading screen and data; the menu's file comes through a pipe.
        assets = dir.Path() / "assets";
        fs::create_directories(assets / "scenes");
        fs::create_directory_symlink(testkit::Source("assets/data"), assets / "data");
        fs::create_directory_symlink(testkit::Source("assets/audio"), assets / "audio");
        fs::create_symlink(testkit::Source("assets/scenes/loading.json"), assets / "scenes/loading.json");
        std::ofstream(assets / "scenes/build.json")
            << R"({"scenes": ["scenes/loading.json", "scenes/menu.json"]})";
    }
    void TearDown() override { engine::WebSettings::Reset(); }
    static std::string MenuText() { return testkit::ReadFile(testkit::Source("assets/scenes/menu.json")); }

    std::unique_ptr<app::Session> Start(int frames) {
        app::WindowOptions o;
        o.frames = frames;
        o.buildIndex = 0;
        o.assets = assets.string();
        o.width = 320;
        o.height = 180;
        o.offscreen = true;
        o.sound = false;
        o.prefs = dir.File("prefs.db").string();
        std::string error;
        auto session = app::Session::Start(o, error);
        EXPECT_TRUE(session) << error;
        return session;
    }

    testkit::TestServer server;
    testkit::TempDir dir;
    fs::path assets;
};

TEST_F(LoadingWindow, AFixedFrameRunReachesTheMenuOnTheSameFrameHoweverSlowTheRead) {
    // Long enough that frames which do not wait for the read have all run by then.
    SlowFile menuFile(assets / "scenes/menu.json", MenuText(), std::chrono::milliseconds(300));
    constexpr int kFrames = 60;
    auto session = Start(kFrames);
    ASSERT_TRUE(session);
    // At 1/60 s: the 0.2 s delay ends in frame 12 and starts the read; frame 13 shows the bar
    // empty and, at its end, the read done; frames 14 to 33 fill it by 0.05 each, and the menu
    // replaces the loading screen at the end of frame 33.
    int menuFrame = 0;
    for (int f = 1; f <= kFrames && !menuFrame; ++f) {
        session->HandleEvents();
        session->Simulate(1.0 / 60);
        if (session->GetWorld().FindObject("MenuManager")) menuFrame = f;
    }
    menuFile.Release();
    EXPECT_EQ(menuFrame, 33);
    EXPECT_TRUE(session->GetWorld().FindObject("Services")) << "the services stay";
}

TEST_F(LoadingWindow, OnTheRealClockTheFramesDoNotWaitForTheRead) {
    // Held far longer than the frames take, unless they wait for it.
    SlowFile menuFile(assets / "scenes/menu.json", MenuText(), std::chrono::seconds(10));
    auto session = Start(0);
    ASSERT_TRUE(session);
    auto frames = [&](int n) {
        for (int f = 0; f < n; ++f) {
            session->HandleEvents();
            session->Simulate(1.0 / 60);
        }
    };
    frames(15); // the read starts in frame 12
    ASSERT_TRUE(menuFile.WaitUntilOpened());
    frames(45);
    // The pipe is still held: frames that had waited would have come back only with the menu.
    EXPECT_FALSE(session->GetWorld().FindObject("MenuManager"));
    EXPECT_TRUE(session->GetWorld().FindObject("Services"));
    menuFile.Release();
}

} // namespace
