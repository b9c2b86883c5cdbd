/*
 * Renders a status as text: the English name of its kind, followed by ": " and the message when
 * one is set.
 */
#include "Status.h"

std::string TStatus::ToString() const {
    const char* name = "OK";
    switch (kind_) {
        case Kind::Ok:
            return name;
        case Kind::NotFound:
            name = "Not found";
            break;
        case Kind::Corruption:
            name = "Corruption";
            break;
        case Kind::IOError:
            name = "I/O error";
            break;
        case Kind::InvalidArgument:
            name = "Invalid argument";
            break;
        case Kind::Unavailable:
            name = "Unavailable";
            break;
    }
    // Ok returns early without its message; any other kind with an empty message gives just its
    // name.
    return message_.empty() ? std::string(name) : std::string(name) + ": " + message_;
}
