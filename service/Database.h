#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement; values are always bound, never spliced into the SQL text.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    void bind(int index, const std::string& value);
    void bind(int index, const char* value) { bind(index, std::string(value)); }
    void bind(int index, int64_t value);
    void bind(int index, int value) { bind(index, static_cast<int64_t>(value)); }
    void bindBlob(int index, const std::string& bytes);

    // Next row; false when done.
    bool step();
    int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The service's one SQLite file (WAL), over a small pool of connections. Statements run only
// inside transaction() or read() on the calling thread: one writer at a time, readers side by
// side with it and with each other.
class Database {
public:
    // traceFile, when not empty, receives the SQL text of every statement run (one a line).
    Database(const std::string& path, const std::string& traceFile = "");
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    template <class... Args> Statement query(const char* sql, const Args&... args) {
        Statement s(current(), sql);
        int index = 1;
        (s.bind(index++, args), ...);
        return s;
    }
    template <class... Args> void run(const char* sql, const Args&... args) {
        auto s = query(sql, args...);
        while (s.step()) {
        }
    }
    // First column of the first row, or fallback when there is no row.
    template <class... Args>
    int64_t integer(int64_t fallback, const char* sql, const Args&... args) {
        auto s = query(sql, args...);
        return s.step() ? s.integer(0) : fallback;
    }
    template <class... Args>
    std::string text(const std::string& fallback, const char* sql, const Args&... args) {
        auto s = query(sql, args...);
        return s.step() ? s.text(0) : fallback;
    }

    // Runs work in one write transaction; nested calls, reads included, join the outer one.
    void transaction(const std::function<void()>& work);
    // Runs work in one read-only transaction (a snapshot); nested inside a write it joins that.
    void read(const std::function<void()>& work);
    int64_t lastInsertId() const;
    int changes() const;

private:
    sqlite3* open();
    sqlite3* acquire();
    void release(sqlite3* connection);
    void runLeased(const std::function<void()>& work, bool writing);
    // The connection of this thread's transaction; statements outside one are a program error.
    sqlite3* current() const;
    void execScript(const char* sql);
    void addMissingColumn(const char* table, const char* column, const char* definition);

    std::string path_;
    std::FILE* trace_ = nullptr;
    // In-process writers queue here rather than in SQLite's sleeping busy handler.
    std::mutex writer_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<sqlite3*> idle_;
    std::vector<sqlite3*> all_;
};
