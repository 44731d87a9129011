#pragma once
// The game's key-value preference store: 32-bit ints, 32-bit floats and strings by key, kept in one
// database file.
//
// Reads are served from memory (the whole store is loaded when it opens). Every Set/Delete is written
// and flushed to disk before it returns, so a value survives the process being killed right after;
// that flush takes from a fraction of a millisecond to several, so don't write every frame.
//
// A file that can't be read is moved aside (never deleted) and the store starts empty; if no file can
// be used at all the store lives in memory for the session. Either way one error line is logged and
// nothing is thrown to the game.
//
// Thread rule: a store, and Current(), are used from the main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    /// A store in memory only, with no file (nothing persists).
    Prefs();
    /// Opens the store at `path`, creating the file and its folder when missing.
    explicit Prefs(const std::filesystem::path& path);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    /// The game's store. Until SetCurrent is called it is an in-memory store.
    static Prefs& Current();
    /// Makes `store` the game's store (null: a fresh in-memory store). References returned by
    /// Current() before this call are no longer valid.
    static void SetCurrent(std::unique_ptr<Prefs> store);
    /// $XDG_DATA_HOME/delivery/prefs.db, or ~/.local/share/delivery/prefs.db.
    static std::filesystem::path DefaultPath();

    /// A value read with another type than it was written with gives `defaultValue`.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    /// Writing a key with another type replaces the old value. Floats keep their exact bits.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    /// True whatever the value's type.
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Whether writes reach a file (false for an in-memory store, or when no file could be used).
    bool IsPersistent() const;
    /// The file written to; empty when not persistent.
    const std::filesystem::path& Path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
