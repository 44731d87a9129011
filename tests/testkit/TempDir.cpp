/*
 * Ties a uniquely named folder on disk to an object's lifetime.
 */
#include "tests/testkit/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace testkit {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "delivery-test-XXXXXX").string();
    // mkdtemp replaces the X's inside `pattern` itself.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Taking `ec` keeps a failed removal from throwing here.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace testkit
