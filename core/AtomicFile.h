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

bool FileExists(const std::string& path);

// Creates the folder and its missing parents; OK when it already exists.
TStatus EnsureDirectory(const std::string& path);

// "dir/name", tolerating a trailing slash on dir and an empty dir.
std::string JoinPath(std::string_view dir, std::string_view name);
