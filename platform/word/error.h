#pragma once
// The failures of the document layer, numbered as the word processor numbers them, so that code
// branching on a number (a missing style, an unreadable template) works as the callers expect.
#include "platform/error/runerror.h"
#include <QString>

#include <stdexcept>

namespace word {

inline constexpr int ErrCommandFailed = 4198; // a command could not be carried out (saving…)
inline constexpr int ErrUnreadable = 5151;    // the file is not a document that can be read
inline constexpr int ErrPictureUnreadable = 5152;
inline constexpr int ErrFileNotFound = 5174;
inline constexpr int ErrNoSuchMember = 5941; // no style, form field… of that name

class Error : public RunError {
public:
    using RunError::RunError;
};

} // namespace word
