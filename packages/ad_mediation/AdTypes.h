#pragma once
// Plain types of the ad-mediation SDK: sizes, screen positions, ad types (with the numbers that
// scenes store), load errors and the initialisation result.

#include <optional>
#include <string>
#include <string_view>

namespace packages::ad_mediation {

enum class BannerSize {
    Banner = 1,
    AdaptiveBanner = 2,
    SmartBanner = 3,
    Leaderboard = 4,
    MediumRectangle = 5,
    AdaptiveFullWidth = 6,
    ThinBanner = 7,
};

enum class ScreenPosition {
    TopCenter = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomCenter = 3,
    BottomLeft = 4,
    BottomRight = 5,
    MiddleCenter = 6,
    MiddleLeft = 7,
    MiddleRight = 8,
    Undefined = 9,
};

enum class AdType { Banner = 0, Interstitial = 1, Rewarded = 2, AppOpen = 3, Native = 4, None = 5 };

/// "Banner", "Interstitial", "Rewarded", "AppOpen", "Native" or "None".
std::string_view AdTypeName(AdType type);
std::string_view BannerSizeName(BannerSize size);
std::string_view ScreenPositionName(ScreenPosition position);

/// Why an ad did not load.
struct AdError {
    int code = 0;
    std::string message;
};

/// Codes of AdError.
enum AdErrorCode : int {
    kNotInitialized = 1,
    kAdTypeDisabled = 2,
    kNoFill = 3,
};

/// What the SDK reports when an initialisation attempt ends.
struct InitResult {
    /// Why the attempt failed; nothing on success.
    std::optional<std::string> error;
    /// ISO country code of the device ("US").
    std::string countryCode;
    /// Whether the user must be asked for consent before personalised ads.
    bool consentRequired = false;
};

/// When the rewarded completion is reported relative to the ad's close.
enum class RewardTiming { BeforeClose = 0, AfterClose = 1, Never = 2 };

} // namespace packages::ad_mediation
