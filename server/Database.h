// TDatabase: one SQLite connection with prepared statements. Every value reaches SQL as a
// bound parameter; statement texts are constants of the code. Not thread-safe by itself:
// its owners (TAccountStore, TSyncStore) serialise use behind their own lock.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Status.h"

class TStatement {
  public:
    TStatement() = default;
    TStatement(sqlite3* db, const char* sql);
    ~TStatement();
    TStatement(TStatement&& o) noexcept : stmt_(o.stmt_), db_(o.db_) { o.stmt_ = nullptr; }
    TStatement& operator=(TStatement&&) = delete;
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    bool prepared() const { return stmt_ != nullptr; }

    // Parameters are numbered from 1, as in SQL "?1".
    TStatement& Bind(int i, int64_t v);
    TStatement& Bind(int i, const std::string& v);
    TStatement& Bind(int i, const std::vector<uint8_t>& v);
    TStatement& BindNull(int i);

    // True while a row is available; false at the end or on an error (see status()).
    bool Step();
    // Runs a statement that returns no rows.
    TStatus Run();
    TStatus status() const { return status_; }

    int64_t Int(int col) const;
    std::string Text(int col) const;
    std::vector<uint8_t> Blob(int col) const;
    bool IsNull(int col) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    TStatus status_;
};

class TDatabase {
  public:
    // Opens or creates the file and applies the schema statements (each idempotent). The
    // file and its companions (journal, WAL) are readable by the server's user only.
    static TStatus Open(const std::string& path, const std::vector<const char*>& schema,
                        std::unique_ptr<TDatabase>* out);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    TStatement Prepare(const char* sql) { return TStatement(db_, sql); }
    TStatus Exec(const char* sql);  // constant statements only (schema, transactions)
    int64_t Changes() const { return sqlite3_changes64(db_); }

  private:
    explicit TDatabase(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when not committed.
class TTransaction {
  public:
    explicit TTransaction(TDatabase* db);
    ~TTransaction();
    TStatus Commit();

  private:
    TDatabase* db_;
    bool open_ = false;
};
