#pragma once
// A banner or medium-rectangle view. It exists from the moment the manager makes it and loads
// its ad by itself; it reports loaded, failed and clicked through its events.

#include <atomic>
#include <memory>

#include "packages/ad_mediation/AdTypes.h"
#include "packages/ad_mediation/SdkEvent.h"

namespace packages::ad_mediation {

class MediationManager;

class AdView : public std::enable_shared_from_this<AdView> {
public:
    /// An ad is in the view (after each successful load or refresh).
    SdkEvent<AdView&> loaded;
    /// A load or refresh failed.
    SdkEvent<AdView&, const AdError&> failed;
    /// The player tapped the view.
    SdkEvent<AdView&> clicked;

    BannerSize Size() const { return size_; }
    /// An ad has loaded into the view.
    bool IsReady() const { return ready_; }
    ScreenPosition Position() const { return position_; }
    void SetPosition(ScreenPosition position) { position_ = position; }
    /// Shown (true) or hidden. A new view is shown.
    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }

    /// Releases the view: it hides, drops its handlers and reports nothing more.
    void Dispose();
    bool IsDisposed() const { return disposed_; }

    /// A tap by the player (the window, tools, tests): reported as clicked while the view is
    /// shown, ready and not released.
    void Tap();

private:
    friend class MediationManager;
    AdView(std::weak_ptr<MediationManager> manager, BannerSize size)
        : manager_(std::move(manager)), size_(size) {}

    std::weak_ptr<MediationManager> manager_;
    BannerSize size_;
    ScreenPosition position_ = ScreenPosition::BottomCenter;
    bool ready_ = false;
    bool active_ = true;
    // Read by the delivery thread before it hands over a report.
    std::atomic<bool> disposed_ = false;
};

} // namespace packages::ad_mediation
