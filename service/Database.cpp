/*
 * Leases SQLite connections to threads one transaction at a time and turns failed prepares, binds
 * and steps into exceptions. An outermost transaction() or read() goes through runLeased(), which
 * takes a connection from the pool, records it in the thread-local active pointer, runs the work,
 * then commits or rolls back. Queries and scripts find their connection through current(), so they
 * depend on that pointer being set. A Statement must be gone before the work returns, because its
 * connection may then go to another thread.
 */
#include "Database.h"

#include "Schema.h"

#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>

namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    // If this throws, the destructor does not run, but SQLite leaves stmt_ null after a failed
    // prepare, so nothing leaks.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

Statement::~Statement() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

void Statement::bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a caller may bind a temporary and step
    // after it is gone.
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
}

void Statement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        fail(db_, "bind");
}

void Statement::bindBlob(int index, const std::string& bytes) {
    if (sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(db_, "step");
}

int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::text(int column) const {
    // Reading a blob with its byte count keeps embedded zero bytes. NULL and a zero-length value
    // both give an empty string; isNull() tells them apart.
    const void* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
                : std::string();
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

namespace {

// The transaction running on this thread, if any.
struct ActiveTransaction {
    const Database* owner;
    sqlite3* connection;
    bool writing;
};
// Points at a local of runLeased(); the owner field keeps a second Database on this thread from
// using a connection that is not its own.
thread_local ActiveTransaction* active = nullptr;

// More connections than this wait for one to come free.
constexpr size_t maxConnections = 32;

int traceStatement(unsigned, void* file, void* statement, void*) {
    // One write per line: lines of two threads never interleave.
    std::string line = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    // sqlite3_sql() returns the text with its ?1 placeholders, so bound values do not appear in
    // the trace.
    std::replace(line.begin(), line.end(), '\n', ' ');
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), static_cast<std::FILE*>(file));
    std::fflush(static_cast<std::FILE*>(file));
    return 0;
}

} // namespace

Database::Database(const std::string& path, const std::string& traceFile) : path_(path) {
    // Opened before the first connection, because open() attaches the trace to each one it
    // creates.
    if (!traceFile.empty() && !(trace_ = std::fopen(traceFile.c_str(), "a")))
        throw std::runtime_error("cannot write " + traceFile);
    idle_.push_back(open());
    all_.push_back(idle_.back());
    // The script runs before the upgrades because ALTER TABLE needs its table to exist. One
    // transaction means that a failed upgrade leaves no half-changed schema.
    transaction([&] {
        execScript(schemaSql());
        for (const auto& upgrade : columnUpgrades())
            addMissingColumn(upgrade.table, upgrade.column, upgrade.definition);
    });
}

Database::~Database() {
    // The trace file is closed after the connections, which still hold it as their callback
    // argument.
    for (sqlite3* connection : all_)
        sqlite3_close(connection);
    if (trace_)
        std::fclose(trace_);
}

sqlite3* Database::open() {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so the pool must lease it to one
    // thread at a time.
    if (sqlite3_open_v2(path_.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open database " + path_ + ": " + message);
    }
    // The admin command works on the same file while the service runs.
    sqlite3_busy_timeout(db, 10000);
    char* error = nullptr;
    // foreign_keys is a setting of the connection, not of the file, so each new connection has to
    // run this.
    if (sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;",
                     nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error("cannot open database " + path_ + ": " + message);
    }
    if (trace_)
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, trace_);
    return db;
}

sqlite3* Database::acquire() {
    std::unique_lock lock(poolMutex_);
    // A new connection is opened only when none is idle; with all 32 leased, the thread waits for
    // release().
    poolFree_.wait(lock, [&] { return !idle_.empty() || all_.size() < maxConnections; });
    if (idle_.empty()) {
        all_.push_back(open());
        return all_.back();
    }
    sqlite3* connection = idle_.back();
    idle_.pop_back();
    return connection;
}

void Database::release(sqlite3* connection) {
    {
        std::lock_guard lock(poolMutex_);
        idle_.push_back(connection);
    }
    poolFree_.notify_one();
}

sqlite3* Database::current() const {
    if (!active || active->owner != this)
        throw std::logic_error("a statement outside a transaction");
    return active->connection;
}

void Database::runLeased(const std::function<void()>& work, bool writing) {
    sqlite3* connection = acquire();
    ActiveTransaction lease{this, connection, writing};
    active = &lease;
    struct Release {
        Database& db;
        sqlite3* connection;
        // Runs after the commit or rollback, and also when BEGIN itself throws, so the lease ends
        // on every path.
        ~Release() {
            active = nullptr;
            db.release(connection);
        }
    } release{*this, connection};
    // BEGIN IMMEDIATE takes the write lock at once, so work that reads first cannot fail later
    // when it tries to become a writer. Plain BEGIN takes its snapshot at the first read.
    execScript(writing ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
        work();
        // Inside the try, so that a failed COMMIT is rolled back before the connection returns to
        // the pool.
        execScript("COMMIT");
    } catch (...) {
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Database::transaction(const std::function<void()>& work) {
    if (active && active->owner == this) {
        if (!active->writing)
            throw std::logic_error("a write inside a read transaction");
        // No commit here: these changes last only if the outermost transaction commits.
        work();
        return;
    }
    std::lock_guard lock(writer_);
    runLeased(work, true);
}

void Database::read(const std::function<void()>& work) {
    if (active && active->owner == this) {
        work();
        return;
    }
    runLeased(work, false);
}

void Database::execScript(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(current(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sql: " + message);
    }
}

void Database::addMissingColumn(const char* table, const char* column, const char* definition) {
    // The names come from this program, never from a request.
    auto s = query(
        (std::string("SELECT COUNT(*) FROM pragma_table_info('") + table + "') WHERE name = ?1")
            .c_str(),
        std::string(column));
    if (s.step() && s.integer(0) == 0)
        execScript(
            (std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + definition)
                .c_str());
}

int64_t Database::lastInsertId() const {
    // The value belongs to the connection, so ask inside the same transaction as the insert.
    return sqlite3_last_insert_rowid(current());
}

int Database::changes() const {
    return sqlite3_changes(current());
}
