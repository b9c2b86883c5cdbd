// The start account ("account:name:digest") reaches the terminal without showing the
// password digest to other users of the machine. A launcher hands it over on an inherited
// descriptor ("--account-fd N": the text up to the end of the stream) or in a file only its
// owner can read ("--account-file PATH": taken once, then removed). The older form, the
// text itself as a parameter, still works; the terminal then blanks the digest in its own
// copy of the command line, which is what the process list shows, as soon as it has read it.
//
// Main thread, at start, before anything else reads the parameters.
#pragma once

#include <QString>

// The handed-over text, trimmed; empty with `error` set when the descriptor or file cannot
// be read or the file is not private to the user.
QString ReadAccountFromDescriptor(int fd, QString* error);
QString ReadAccountFromFile(const QString& path, QString* error);

// Overwrites the digest of every "account:name:digest" parameter with "*" in place.
void HideStartAccount(int argc, char** argv);
