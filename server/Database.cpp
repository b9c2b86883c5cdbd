#include "Database.h"

#include "PrivateFiles.h"

// A length of -1 reads the text up to its NUL. On failure stmt_ is null, so binds are ignored,
// Step returns false and Run returns this error.
TStatement::TStatement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        status_ = TStatus::IOError(std::string("SQL prepare: ") + sqlite3_errmsg(db));
        stmt_ = nullptr;
    }
}

TStatement::~TStatement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

TStatement& TStatement::Bind(int i, int64_t v) {
    if (stmt_) sqlite3_bind_int64(stmt_, i, v);
    return *this;
}

TStatement& TStatement::Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the value, so the caller's string may go right after
    // Bind.
    if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}

TStatement& TStatement::Bind(int i, const std::vector<uint8_t>& v) {
    // A zero-length blob must still bind as a blob, not as NULL.
    if (stmt_) {
        sqlite3_bind_blob(stmt_, i, v.empty() ? "" : static_cast<const void*>(v.data()),
                          static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

TStatement& TStatement::BindNull(int i) {
    if (stmt_) sqlite3_bind_null(stmt_, i);
    return *this;
}

// SQLITE_DONE leaves status_ untouched; any other code stores the error and ends the loop the same
// way the last row does.
bool TStatement::Step() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) status_ = TStatus::IOError(std::string("SQL: ") + sqlite3_errmsg(db_));
    return false;
}

TStatus TStatement::Run() {
    if (!stmt_) return status_;
    while (Step()) {
    }
    return status_;
}

// Columns count from 0, unlike bind parameters. A NULL column reads as 0 here and as an empty
// string in Text.
int64_t TStatement::Int(int col) const {
    return sqlite3_column_int64(stmt_, col);
}

std::string TStatement::Text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
}

// An empty blob reads as a null pointer, which gives an empty vector.
std::vector<uint8_t> TStatement::Blob(int col) const {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

bool TStatement::IsNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

TStatus TDatabase::Open(const std::string& path, const std::vector<const char*>& schema,
                        std::unique_ptr<TDatabase>* out) {
    // SQLite gives its journal, WAL and shared-memory files the mode of the database file, so
    // making that one 0600 first covers them all; files left by an older, laxer server are
    // narrowed too.
    if (TStatus s = MakePrivateFile(path); !s.ok()) return s;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (TStatus s = NarrowIfPresent(path + suffix); !s.ok()) return s;
    }
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return TStatus::IOError("cannot open " + path + ": " + msg);
    }
    std::unique_ptr<TDatabase> d(new TDatabase(db));
    // A locked database is retried for up to 5000 ms before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    for (const char* sql :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
        if (TStatus s = d->Exec(sql); !s.ok()) return s;
    }
    for (const char* sql : schema) {
        if (TStatus s = d->Exec(sql); !s.ok()) return s;
    }
    *out = std::move(d);
    return TStatus::OK();
}

TDatabase::~TDatabase() {
    sqlite3_close(db_);
}

TStatus TDatabase::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        return TStatus::IOError(std::string("SQL: ") + msg);
    }
    return TStatus::OK();
}

TTransaction::TTransaction(TDatabase* db) : db_(db) {
    // IMMEDIATE takes the write lock at once. If BEGIN fails, open_ stays false: Commit returns an
    // error and the destructor does nothing.
    open_ = db_->Exec("BEGIN IMMEDIATE").ok();
}

TTransaction::~TTransaction() {
    // Nothing is left to undo when even the rollback fails: closing the database drops
    // the open transaction.
    if (open_) (void)db_->Exec("ROLLBACK");
}

TStatus TTransaction::Commit() {
    if (!open_) return TStatus::IOError("no transaction");
    // open_ is cleared before COMMIT runs, so after any Commit call the destructor never issues
    // ROLLBACK.
    open_ = false;
    return db_->Exec("COMMIT");
}
