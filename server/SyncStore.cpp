/*
 * Keeps each user's synchronised objects in one table of the account database, keyed by user,
 * object and group. Each row carries a version that rises by one with every write. The constructor
 * creates the table. Upload, Download and DeleteCatalogMember each hold the account store's mutex
 * for their whole run, so reading a version and writing the next one cannot interleave with
 * another call. Deleting a catalogue member keeps the row as a tombstone (deleted = 1, empty name
 * and payload) with a raised version, so Download can tell a client that its copy is gone.
 */
#include "SyncStore.h"

#include <mutex>

#include "AccountStore.h"

TSyncStore::TSyncStore(TAccountStore* accounts) : accounts_(accounts) {
    std::lock_guard lock(accounts_->mutex());
    // Without the table every later statement fails and reports a store error.
    (void)accounts_->db()->Exec(
        "CREATE TABLE IF NOT EXISTS sync_objects("
        " user_id INTEGER NOT NULL REFERENCES users(id),"
        " object INTEGER NOT NULL, grp INTEGER NOT NULL,"
        " version INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0,"
        " name TEXT NOT NULL DEFAULT '', payload BLOB NOT NULL,"
        " PRIMARY KEY(user_id, object, grp))");
}

TSyncStore::TUploadResult TSyncStore::Upload(int64_t user, uint8_t object, uint8_t group,
                                             const std::string& name,
                                             const std::vector<uint8_t>& payload) {
    TUploadResult r;
    // Only objects 0 and 1 pass. Object 0 accepts any group, while object 1 allows at most
    // kMaxCatalogGroup. A bad request is rejected before the lock is taken, so it never touches
    // the database.
    if (object > 1 || (object == 1 && group > syncr::kMaxCatalogGroup)) {
        r.result = syncr::kBadRequest;
        return r;
    }
    std::lock_guard lock(accounts_->mutex());
    TDatabase* db = accounts_->db();
    // The transaction covers both the version read and the replace, so the stored version always
    // grows by exactly one per upload.
    TTransaction tx(db);
    TStatement cur = db->Prepare(
        "SELECT version FROM sync_objects WHERE user_id = ?1 AND object = ?2 AND grp = ?3");
    cur.Bind(1, user).Bind(2, int64_t{object}).Bind(3, int64_t{group});
    // With no row the version is 1. Over a tombstone at version 3 it becomes 4, and the replace
    // clears the deleted flag, so the member comes back with a newer version than the deletion.
    const int64_t version = (cur.Step() ? cur.Int(0) : 0) + 1;
    TStatus s = db->Prepare(
                      "INSERT OR REPLACE INTO sync_objects(user_id, object, grp, version, deleted,"
                      " name, payload) VALUES(?1, ?2, ?3, ?4, 0, ?5, ?6)")
                    .Bind(1, user)
                    .Bind(2, int64_t{object})
                    .Bind(3, int64_t{group})
                    .Bind(4, version)
                    .Bind(5, name)
                    .Bind(6, payload)
                    .Run();
    // A failed replace or commit reports kStoreError, and r.version stays 0.
    if (!s.ok() || !tx.Commit().ok()) {
        r.result = syncr::kStoreError;
        return r;
    }
    r.version = version;
    return r;
}

TSyncStore::TDownload TSyncStore::Download(int64_t user, uint8_t object, uint8_t group,
                                           int64_t held_version) {
    TDownload d;
    d.group = group;
    if (object > 1 || (object == 1 && group > syncr::kMaxCatalogGroup)) {
        d.result = syncr::kBadRequest;
        return d;
    }
    std::lock_guard lock(accounts_->mutex());
    TStatement st = accounts_->db()->Prepare(
        "SELECT version, deleted, name, payload FROM sync_objects"
        " WHERE user_id = ?1 AND object = ?2 AND grp = ?3");
    st.Bind(1, user).Bind(2, int64_t{object}).Bind(3, int64_t{group});
    // With no row, result stays kNothing and version stays 0.
    if (!st.Step()) return d;  // nothing stored
    d.version = st.Int(0);
    // This is a tombstone. A client that holds nothing (held_version 0) gets kNothing with version
    // 0. Any other held version gets kOk with kGoneGroup and the tombstone's version, even when it
    // equals the held one.
    if (st.Int(1) != 0) {
        if (held_version == 0) {
            d.version = 0;
            return d;
        }
        d.result = syncr::kOk;
        d.group = syncr::kGoneGroup;
        return d;
    }
    // An equal version returns kNothing but still carries the stored version.
    if (held_version == d.version) return d;  // the client is current
    d.result = syncr::kOk;
    d.name = st.Text(2);
    d.payload = st.Blob(3);
    return d;
}

uint8_t TSyncStore::DeleteCatalogMember(int64_t user, uint8_t group) {
    if (group < 1 || group > syncr::kMaxCatalogGroup) return syncr::kBadRequest;
    std::lock_guard lock(accounts_->mutex());
    TDatabase* db = accounts_->db();
    // A tombstone with a new version, so other clients holding the member learn it is gone.
    TStatus s = db->Prepare(
                      "UPDATE sync_objects SET deleted = 1, version = version + 1, name = '',"
                      " payload = x'' WHERE user_id = ?1 AND object = 1 AND grp = ?2"
                      " AND deleted = 0")
                    .Bind(1, user)
                    .Bind(2, int64_t{group})
                    .Run();
    if (!s.ok()) return syncr::kStoreError;
    // Changes() counts the rows the update touched. Because of the deleted = 0 condition, a second
    // deletion of the same member matches nothing, returns kNothing and leaves the version as it
    // was.
    return db->Changes() > 0 ? syncr::kOk : syncr::kNothing;
}
