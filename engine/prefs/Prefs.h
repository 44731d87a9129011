#pragma once
// The game's key-value preference store: 32-bit ints, 32-bit floats and strings by key, kept in one
// database file.
//
// Reads are served from memory (the whole store is loaded when it opens). Once the store is hooked to
// a world (CommitWithFrames), the writes made while one of its frames runs are committed together, in
// one transaction, at the end of that frame: a crash keeps all of a frame's writes or none of them,
// and they are on disk once the frame ends. A write outside a frame (tools, tests, shutdown) is
// flushed to disk before it returns. The store commits what is pending when it closes. A commit
// costs a disk flush (a fraction of a millisecond to several).
//
// A file that SQLite finds damaged or not a preference store is moved aside (never deleted) and the
// store starts empty. A file that cannot be opened for any other reason (permission, a folder, a
// read-only place) is left alone and the store lives in memory for the session. Either way one error
// line names the file and the cause, and nothing is thrown to the game.
//
// Thread rule: a store, and Current(), are used from the main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class World;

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

    /// From now on, writes made while a frame of `world` runs commit together at the end of that
    /// frame. One call, made when the game's world and store are set up; a later call moves the
    /// store to another world.
    void CommitWithFrames(World& world);
    /// Commits the writes gathered so far in this frame at once.
    void Flush();

    /// Whether writes reach a file (false for an in-memory store, or when no file could be used).
    bool IsPersistent() const;
    /// The file written to; empty when not persistent.
    const std::filesystem::path& Path() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_; // shared with the frame-end callback (weakly)
};

} // namespace engine
