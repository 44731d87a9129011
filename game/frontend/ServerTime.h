#pragma once
// What the time service's JSON reply says: both texts as they came.

#include <string>

namespace game {

struct ServerTime {
    /// The local time of the caller's zone, with its offset ("2024-03-09T19:05:42.513+01:00").
    std::string datetime;
    /// The same moment in UTC.
    std::string utc_datetime;
};

} // namespace game
