// Whole-file reading and atomic writing for the files the program keeps in its folder
// (cached market files, configuration and user documents). A write goes to a temporary
// file in the same folder, is flushed to disk and then renamed over the target, so a crash
// or a full disk leaves either the old file or the new one, never a torn mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Status.h"

// NotFound when the file does not exist; IOError for other failures.
TStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>* out);
// The first `n` bytes of the file (fewer when it is shorter) and its size, without reading
// the rest: enough to tell whether a cached file is whole.
TStatus ReadFileHead(const std::string& path, size_t n, std::vector<uint8_t>* head, size_t* size);

// Permissions of a written file: readable by everyone, or by the owner only (files that hold
// account secrets).
enum class TFileMode : uint16_t { Shared = 0644, Private = 0600 };

TStatus WriteFileAtomic(const std::string& path, const void* data, size_t size,
                        TFileMode mode = TFileMode::Shared);
inline TStatus WriteFileAtomic(const std::string& path, std::string_view bytes,
                               TFileMode mode = TFileMode::Shared) {
    return WriteFileAtomic(path, bytes.data(), bytes.size(), mode);
}
inline TStatus WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileAtomic(path, bytes.data(), bytes.size());
}

// As WriteFileAtomic, with the flush to disk and the rename done on a worker thread: for
// the start-up's cache files, whose flushes would hold up the main thread for milliseconds
// each. The temporary file is written before the call returns, so a killed program leaves
// either the old file or the new one; writes land in the order they were made. Reading a
// file (the functions here) first waits for the writes still under way. An error after the
// call returned (a failed flush or rename) leaves the old file in place and is logged to
// stderr.
TStatus WriteFileAtomicBehind(const std::string& path, const void* data, size_t size);
inline TStatus WriteFileAtomicBehind(const std::string& path, std::string_view bytes) {
    return WriteFileAtomicBehind(path, bytes.data(), bytes.size());
}
inline TStatus WriteFileAtomicBehind(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileAtomicBehind(path, bytes.data(), bytes.size());
}
// Waits until every write made by WriteFileAtomicBehind is on disk and in place.
void FlushWritesBehind();

bool FileExists(const std::string& path);

// Creates the folder and its missing parents; OK when it already exists.
TStatus EnsureDirectory(const std::string& path);

// "dir/name", tolerating a trailing slash on dir and an empty dir.
std::string JoinPath(std::string_view dir, std::string_view name);
