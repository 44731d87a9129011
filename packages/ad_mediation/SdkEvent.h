#pragma once
// An SDK event: handlers are added and removed by id. The SDK takes a snapshot of the handlers
// when a report falls due (on the main thread) and calls that snapshot where it delivers
// reports, so handlers added or removed later miss or still get a report already due.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace packages::ad_mediation {

using HandlerId = std::uint64_t;

template <class... Args>
class SdkEvent {
public:
    using Handler = std::function<void(Args...)>;

    /// Adds a handler; the id removes it again (0 is never handed out).
    HandlerId Add(Handler handler) {
        handlers_.push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    /// Removes one handler; unknown ids (and 0) do nothing.
    void Remove(HandlerId id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { handlers_.clear(); }
    std::size_t Count() const { return handlers_.size(); }

    std::vector<Handler> Snapshot() const {
        std::vector<Handler> copy;
        copy.reserve(handlers_.size());
        for (const Entry& e : handlers_)
            copy.push_back(e.handler);
        return copy;
    }

private:
    struct Entry {
        HandlerId id;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    HandlerId lastId_ = 0;
};

} // namespace packages::ad_mediation
