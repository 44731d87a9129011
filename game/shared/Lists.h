#pragma once
// Reading a designer-set list by index, with an error that names the list rather than the
// standard library's range-check text.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

/// Element `index` of `list`; throws std::out_of_range naming the list when it is empty or the
/// index lies outside it (the engine logs it with the component and its object).
template <class T>
T& ElementOf(std::vector<T>& list, long long index, const char* listName) {
    if (list.empty()) throw std::out_of_range("the list '" + std::string(listName) + "' is empty");
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw std::out_of_range("index " + std::to_string(index) + " is outside the list '" + listName +
                                "' (" + std::to_string(list.size()) + " entries)");
    return list[static_cast<std::size_t>(index)];
}

} // namespace game
