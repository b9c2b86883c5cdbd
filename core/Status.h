// TStatus: the result of a fallible core operation, a kind plus a short text.
// No exception leaves core; callers test ok() and show or log message(). A status that is
// dropped unread is a compile error: a failure must be handled or said to be ignorable.
#pragma once

#include <string>
#include <utility>

class [[nodiscard]] TStatus {
  public:
    enum class Kind { Ok, NotFound, Corruption, IOError, InvalidArgument, Unavailable };

    TStatus() = default;

    static TStatus OK() { return TStatus(); }
    static TStatus NotFound(std::string msg) { return TStatus(Kind::NotFound, std::move(msg)); }
    static TStatus Corruption(std::string msg) { return TStatus(Kind::Corruption, std::move(msg)); }
    static TStatus IOError(std::string msg) { return TStatus(Kind::IOError, std::move(msg)); }
    static TStatus InvalidArgument(std::string msg) {
        return TStatus(Kind::InvalidArgument, std::move(msg));
    }
    static TStatus Unavailable(std::string msg) {
        return TStatus(Kind::Unavailable, std::move(msg));
    }

    bool ok() const { return kind_ == Kind::Ok; }
    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }

    // "Corruption: short code table" and the like, for traces and dialogs.
    std::string ToString() const;

  private:
    TStatus(Kind kind, std::string msg) : kind_(kind), message_(std::move(msg)) {}

    Kind kind_ = Kind::Ok;
    std::string message_;
};
