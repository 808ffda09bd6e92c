#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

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

// The service's one SQLite file (WAL). Every call from every thread goes through one lock, so a
// transaction groups its statements without interference from other request threads.
class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    template <class... Args> Statement query(const char* sql, const Args&... args) {
        Statement s(db_, sql);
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

    // Runs work inside one IMMEDIATE transaction under the lock; nested calls join the outer one.
    void transaction(const std::function<void()>& work);
    int64_t lastInsertId() const;
    int changes() const;

private:
    void execScript(const char* sql);
    void addMissingColumn(const char* table, const char* column, const char* definition);

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    int depth_ = 0;
};
