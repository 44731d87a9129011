#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <variant>

namespace engine {

namespace {

// Stored in PRAGMA user_version; bump when the table's shape or value encoding changes.
constexpr int kSchemaVersion = 1;
// How long to wait for another process holding the file's lock, in milliseconds.
constexpr int kBusyTimeoutMs = 2000;
// Pause between tries to open a store that another process is setting up, in milliseconds.
constexpr int kRetryPauseMs = 5;

// Floats are stored as their bit pattern (an INTEGER) so NaN payloads and -0 survive: SQLite turns a
// NaN REAL into NULL.
constexpr const char* kCreateSql = "CREATE TABLE IF NOT EXISTS prefs ("
                                   "key TEXT PRIMARY KEY NOT NULL, "
                                   "type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')), "
                                   "value NOT NULL)";
constexpr const char* kSelectSql = "SELECT key, type, value FROM prefs";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";

using Value = std::variant<std::int32_t, float, std::string>;

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

// Appended, not "'" + text: GCC 12 reports a false overlap there in optimised builds (-Wrestrict).
std::string InQuotes(std::string_view text) {
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

std::string Quoted(const std::filesystem::path& path) { return InQuotes(path.string()); }

// Why opening failed, and whether the file itself is to blame (then it is moved aside). Only a file
// that SQLite finds damaged or not a database, or one that holds no preference format this game
// reads, is to blame: a missing permission, a folder, a read-only place, a lock held by another
// process or a lack of memory say nothing about the file.
struct OpenError {
    std::string reason;
    bool fileAtFault = true;
    bool busy = false; // another process holds a lock: worth another try
};

OpenError ErrorFrom(sqlite3* db, int code) {
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    int primary = code & 0xff;
    bool busy = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    return {std::move(reason), primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB, busy};
}

struct OpenedStore {
    Database db;
    Statement upsert;
    Statement erase;
    Statement eraseAll;
    ValueMap values;
};

// Runs one statement that returns at most one row and gives its first column as text.
std::optional<OpenError> QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) return ErrorFrom(db, rc);
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        out = text ? text : "";
        return std::nullopt;
    }
    if (rc == SQLITE_DONE) {
        out.clear();
        return std::nullopt;
    }
    return ErrorFrom(db, rc);
}

std::optional<OpenError> Exec(sqlite3* db, const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return ErrorFrom(db, rc);
    return std::nullopt;
}

std::optional<OpenError> Prepare(sqlite3* db, const char* sql, Statement& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    if (rc != SQLITE_OK) return ErrorFrom(db, rc);
    return std::nullopt;
}

// Checks, without writing, that the database is empty or ours in a format this code reads.
std::optional<OpenError> ReadFormat(sqlite3* db, bool& empty) {
    // One statement, so that both come from one moment of the file: another process may be
    // creating the store in between.
    std::string versionAndTables;
    if (auto error = QueryText(db,
                               "SELECT (SELECT user_version FROM pragma_user_version) || ' ' || "
                               "(SELECT count(*) FROM sqlite_schema)",
                               versionAndTables))
        return error;
    const std::string version = versionAndTables.substr(0, versionAndTables.find(' '));
    const std::string tables = versionAndTables.substr(versionAndTables.find(' ') + 1);
    if (version == "0") {
        if (tables != "0") return OpenError{"it holds other tables and no preference format", true};
        empty = true;
        return std::nullopt;
    }
    if (version != std::to_string(kSchemaVersion)) {
        return OpenError{"it has preference format " + version + ", this game reads format " +
                             std::to_string(kSchemaVersion),
                         true};
    }
    std::string check;
    if (auto error = QueryText(db, "PRAGMA quick_check", check)) return error;
    if (check != "ok") return OpenError{"integrity check: " + check, true};
    empty = false;
    return std::nullopt;
}

// Other processes may be creating the store at the same moment: the one that takes the write lock
// first creates it, the others find it made when they get the lock, so the check is repeated inside
// the transaction and the table made only if absent.
std::optional<OpenError> CreateSchema(sqlite3* db) {
    if (auto error = Exec(db, "BEGIN IMMEDIATE")) return error;
    bool empty = false;
    std::optional<OpenError> error = ReadFormat(db, empty);
    if (!error && empty) {
        std::string setVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
        error = Exec(db, kCreateSql);
        if (!error) error = Exec(db, setVersion.c_str());
    }
    if (!error) error = Exec(db, "COMMIT");
    if (error) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return error;
}

// Text with any bytes, embedded zeros included.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::optional<OpenError> LoadValues(sqlite3* db, ValueMap& values) {
    Statement select;
    if (auto error = Prepare(db, kSelectSql, select)) return error;
    sqlite3_stmt* s = select.get();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return OpenError{"a key is not text", true};
        std::string key = ColumnText(s, 0);
        std::string type = ColumnText(s, 1);
        int valueType = sqlite3_column_type(s, 2);
        sqlite3_int64 number = sqlite3_column_int64(s, 2);
        if (type == "int" && valueType == SQLITE_INTEGER &&
            number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max()) {
            values[std::move(key)] = static_cast<std::int32_t>(number);
        } else if (type == "float" && valueType == SQLITE_INTEGER && number >= 0 &&
                   number <= std::numeric_limits<std::uint32_t>::max()) {
            values[std::move(key)] = std::bit_cast<float>(static_cast<std::uint32_t>(number));
        } else if (type == "string" && valueType == SQLITE_TEXT) {
            values[std::move(key)] = ColumnText(s, 2);
        } else {
            return OpenError{"key '" + key + "' holds a value this game cannot read", true};
        }
    }
    if (rc != SQLITE_DONE) return ErrorFrom(db, rc);
    return std::nullopt;
}

// Preparing the writes also checks the table's shape: the upsert needs `key` to be unique. A table
// of another shape is the file's fault.
std::optional<OpenError> PrepareWrites(sqlite3* db, OpenedStore& store) {
    std::optional<OpenError> error = Prepare(db, kUpsertSql, store.upsert);
    if (!error) error = Prepare(db, kDeleteSql, store.erase);
    if (!error) error = Prepare(db, kDeleteAllSql, store.eraseAll);
    if (error && (sqlite3_errcode(db) & 0xff) == SQLITE_ERROR) error->fileAtFault = true;
    return error;
}

std::optional<OpenError> OpenStore(const std::filesystem::path& path, OpenedStore& out) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) return ErrorFrom(raw, rc);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    // Until the file is known to be ours nothing may change it, so that a file moved aside keeps its
    // bytes: no journal mode switch yet, and no checkpoint (which also deletes the -wal) on close.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // A file we may read but not write opens read-only without a word: progress would be lost.
    if (sqlite3_db_readonly(raw, "main") == 1) return OpenError{"the file is read-only", false};
    bool empty = false;
    if (auto error = ReadFormat(raw, empty)) return error;
    OpenedStore store;
    if (!empty) {
        if (auto error = PrepareWrites(raw, store)) return error;
        if (auto error = LoadValues(raw, store.values)) return error;
    }
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    std::string mode;
    if (auto error = QueryText(raw, "PRAGMA journal_mode = WAL", mode)) return error;
    if (mode != "wal") {
        Log::Warning("Preference store " + Quoted(path) +
                     " cannot use a write-ahead log; using journal mode '" + mode + "'");
    }
    if (auto error = Exec(raw, "PRAGMA synchronous = FULL")) return error;
    // Statement journals of writes inside a frame's transaction stay in memory, not in temporary files.
    if (auto error = Exec(raw, "PRAGMA temp_store = MEMORY")) return error;
    if (empty) {
        if (auto error = CreateSchema(raw)) return error;
        if (auto error = PrepareWrites(raw, store)) return error;
        // Another process may have created it and written first.
        if (auto error = LoadValues(raw, store.values)) return error;
    }
    store.db = std::move(db);
    out = std::move(store);
    return std::nullopt;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path out = path;
    out += suffix;
    return out;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Moves the file and its -wal/-shm companions to the first free '<path>.corrupt-<n>' name. A stale
// -wal left beside a fresh file could be replayed into it, so any failure here stops the fresh start.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string& reason) {
    constexpr std::string_view kCompanions[] = {"-wal", "-shm"};
    std::filesystem::path target;
    for (int n = 1;; ++n) {
        target = WithSuffix(path, ".corrupt-" + std::to_string(n));
        bool taken = Exists(target);
        for (auto companion : kCompanions)
            taken = taken || Exists(WithSuffix(target, companion));
        if (!taken) break;
    }
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    if (ec) {
        reason = ec.message();
        return std::nullopt;
    }
    for (auto companion : kCompanions) {
        auto from = WithSuffix(path, companion);
        if (!Exists(from)) continue;
        std::filesystem::rename(from, WithSuffix(target, companion), ec);
        if (ec) {
            reason = "moving " + Quoted(from) + ": " + ec.message();
            return std::nullopt;
        }
    }
    return target;
}

// Why the operating system refuses the path, in plain words ("" when it does not).
std::string Diagnose(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "a folder, not a file";
    if (Exists(path) && access(path.c_str(), R_OK | W_OK) != 0) return std::strerror(errno);
    auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (access(folder.c_str(), W_OK | X_OK) != 0) return "its folder: " + std::string(std::strerror(errno));
    return {};
}

// A null pointer would bind SQL NULL, so an empty view always binds "".
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                        SQLITE_UTF8);
}

std::unique_ptr<Prefs>& CurrentSlot() {
    static std::unique_ptr<Prefs> current;
    return current;
}

} // namespace

struct Prefs::Impl {
    std::filesystem::path path; // empty: in memory only
    OpenedStore store;
    bool writeFailing = false;    // after a failed write, later failures are not logged until one succeeds
    std::uint64_t frameWorld = 0; // Serial() of the world whose frames gather writes (0: none)
    bool inTransaction = false;   // a frame's writes are waiting for the frame's end

    ~Impl() { Commit(); }
    void Open(const std::filesystem::path& wanted);
    // Before each write: inside a frame of the hooked world, join (or begin) the frame's
    // transaction; outside one, commit what a frame left and write on its own.
    void BeginWrite();
    void Commit();
    void Write(std::string_view key, const Value& value);
    // Runs a bound write; `what` (called only on failure) names the change for the log.
    template <typename What>
    void Step(sqlite3_stmt* statement, What what);
};

void Prefs::Impl::Open(const std::filesystem::path& wanted) {
    const std::string name = "Preference store " + Quoted(wanted);
    const std::string inMemory = "; progress is not saved this run (preferences are kept in memory)";
    if (wanted.empty()) {
        Log::Error("Preference store has no file path" + inMemory);
        return;
    }
    std::error_code ec;
    if (wanted.has_parent_path()) std::filesystem::create_directories(wanted.parent_path(), ec);
    if (ec) {
        Log::Error(name + " cannot be created (folder: " + ec.message() + ")" + inMemory);
        return;
    }

    const bool existed = Exists(wanted);
    // SQLite does not wait for every lock it meets while a store is being set up (switching the
    // journal mode, say), so a start beside other processes tries again for a while.
    auto error = OpenStore(wanted, store);
    for (int attempt = 1; error && error->busy && attempt * kRetryPauseMs < kBusyTimeoutMs; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
        error = OpenStore(wanted, store);
    }
    if (!error) {
        path = wanted;
        Log::Info(name + " opened (" + std::to_string(store.values.size()) + " values)");
        return;
    }
    if (!existed) {
        std::string why = Diagnose(wanted);
        Log::Error(name + " cannot be created (" + error->reason + (why.empty() ? "" : ": " + why) + ")" +
                   inMemory);
        return;
    }
    if (!error->fileAtFault) {
        std::string why = Diagnose(wanted);
        Log::Error(name + " cannot be opened (" + error->reason + (why.empty() ? "" : ": " + why) + ")" +
                   inMemory);
        return;
    }

    std::string moveReason;
    auto moved = MoveAside(wanted, moveReason);
    if (!moved) {
        Log::Error(name + " is unreadable (" + error->reason + ") and could not be moved aside (" +
                   moveReason + ")" + inMemory);
        return;
    }
    auto freshError = OpenStore(wanted, store);
    if (freshError) {
        store = {};
        Log::Error(name + " is unreadable (" + error->reason + "); moved it to " + Quoted(*moved) +
                   ", but a fresh store cannot be created (" + freshError->reason + ")" + inMemory);
        return;
    }
    path = wanted;
    Log::Error(name + " is unreadable (" + error->reason + "); moved it to " + Quoted(*moved) +
               " and started empty");
}

void Prefs::Impl::BeginWrite() {
    if (!store.db) return;
    World* world = World::CurrentOrNull();
    bool inFrame = frameWorld != 0 && world && world->Serial() == frameWorld && world->InFrame();
    if (!inFrame) {
        Commit();
        return;
    }
    if (inTransaction) return;
    // IMMEDIATE takes the write lock now, so the frame's commit cannot fail for a lock.
    if (sqlite3_exec(store.db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        inTransaction = true;
    } else if (!writeFailing) {
        // The write goes on by itself; it is still saved, only not together with the frame's others.
        Log::Warning("Preference store " + Quoted(path) + " cannot gather this frame's changes (" +
                     sqlite3_errmsg(store.db.get()) + "); saving each at once");
    }
}

void Prefs::Impl::Commit() {
    if (!inTransaction) return;
    inTransaction = false;
    sqlite3* db = store.db.get();
    if (sqlite3_get_autocommit(db)) return; // a failed write ended it already (and was logged)
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return;
    if (!writeFailing) {
        Log::Error("Preference store " + Quoted(path) + " could not save this frame's changes (" +
                   sqlite3_errmsg(db) + "); changes last until the game closes");
    }
    writeFailing = true;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

template <typename What>
void Prefs::Impl::Step(sqlite3_stmt* statement, What what) {
    BeginWrite();
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) {
        if (writeFailing) Log::Info("Preference store " + Quoted(path) + " saves again");
        writeFailing = false;
        return;
    }
    if (!writeFailing) {
        Log::Error("Preference store " + Quoted(path) + " could not save " + what() + " (" +
                   sqlite3_errmsg(store.db.get()) + "); changes last until the game closes");
    }
    writeFailing = true;
}

void Prefs::Impl::Write(std::string_view key, const Value& value) {
    if (!store.db) return;
    sqlite3_stmt* s = store.upsert.get();
    BindText(s, 1, key);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        BindText(s, 2, "int");
        sqlite3_bind_int64(s, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        BindText(s, 2, "float");
        sqlite3_bind_int64(s, 3, std::bit_cast<std::uint32_t>(*f));
    } else {
        BindText(s, 2, "string");
        BindText(s, 3, std::get<std::string>(value));
    }
    Step(s, [key] { return InQuotes(key); });
}

Prefs::Prefs() : impl_(std::make_shared<Impl>()) {}

Prefs::Prefs(const std::filesystem::path& path) : impl_(std::make_shared<Impl>()) { impl_->Open(path); }

void Prefs::CommitWithFrames(World& world) {
    impl_->Commit();
    impl_->frameWorld = world.Serial();
    // The callback outlives neither the store (weak) nor its use: it drops itself once the store
    // is gone.
    std::weak_ptr<Impl> weak = impl_;
    auto id = std::make_shared<World::FrameEndId>(0);
    World* owner = &world;
    *id = world.AddFrameEndCallback([weak, id, owner] {
        if (auto impl = weak.lock())
            impl->Commit();
        else
            owner->RemoveFrameEndCallback(*id);
    });
}

void Prefs::Flush() { impl_->Commit(); }

Prefs::~Prefs() = default;

Prefs& Prefs::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<Prefs>();
    return *slot;
}

void Prefs::SetCurrent(std::unique_ptr<Prefs> store) { CurrentSlot() = std::move(store); }

std::filesystem::path Prefs::DefaultPath() {
    const std::filesystem::path tail = std::filesystem::path("delivery") / "prefs.db";
    // Relative XDG paths are to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / tail;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    std::filesystem::path base =
        home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
    return base / ".local" / "share" / tail;
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    auto it = impl_->store.values.find(key);
    if (it == impl_->store.values.end()) return defaultValue;
    const auto* value = std::get_if<std::int32_t>(&it->second);
    return value ? *value : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    auto it = impl_->store.values.find(key);
    if (it == impl_->store.values.end()) return defaultValue;
    const auto* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = impl_->store.values.find(key);
    if (it == impl_->store.values.end()) return std::string(defaultValue);
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

namespace {
void Assign(ValueMap& values, std::string_view key, Value value) {
    auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
}
} // namespace

void Prefs::SetInt(std::string_view key, int value) {
    Value v = static_cast<std::int32_t>(value);
    impl_->Write(key, v);
    Assign(impl_->store.values, key, std::move(v));
}

void Prefs::SetFloat(std::string_view key, float value) {
    Value v = value;
    impl_->Write(key, v);
    Assign(impl_->store.values, key, std::move(v));
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Value v = std::string(value);
    impl_->Write(key, v);
    Assign(impl_->store.values, key, std::move(v));
}

bool Prefs::HasKey(std::string_view key) const { return impl_->store.values.contains(key); }

void Prefs::DeleteKey(std::string_view key) {
    auto it = impl_->store.values.find(key);
    if (it == impl_->store.values.end()) return;
    if (impl_->store.db) {
        sqlite3_stmt* s = impl_->store.erase.get();
        BindText(s, 1, key);
        impl_->Step(s, [key] { return "the removal of '" + std::string(key) + "'"; });
    }
    impl_->store.values.erase(it);
}

void Prefs::DeleteAll() {
    if (impl_->store.db)
        impl_->Step(impl_->store.eraseAll.get(), [] { return std::string("the removal of all values"); });
    impl_->store.values.clear();
}

bool Prefs::IsPersistent() const { return impl_->store.db != nullptr; }

const std::filesystem::path& Prefs::Path() const { return impl_->path; }

} // namespace engine
