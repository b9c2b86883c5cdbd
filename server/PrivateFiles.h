// The server's files that only its own user may read: the data folder (0700) and the files
// in it that hold account data or verification codes (0600). A folder or file that exists
// with wider rights is narrowed. Refused: one owned by another user (the server could
// neither narrow it nor trust what that user may put there), a shared folder such as /tmp
// (world-writable or sticky: not the server's to narrow), and a file that is a symbolic link.
#pragma once

#include <string>

#include "core/Status.h"

// Creates `dir` (and missing parents) when needed; `dir` itself ends up 0700.
TStatus MakePrivateFolder(const std::string& dir);

// Creates `path` empty when missing; it ends up 0600.
TStatus MakePrivateFile(const std::string& path);

// Narrows an existing file to 0600; a missing file is fine.
TStatus NarrowIfPresent(const std::string& path);
