#pragma once
// The few folder operations DirectoryTree is built from, one implementation
// per system: folders opened below a folder handle without following a link,
// and made there.

#include <string>

#include "platform/nativehandle.h"

namespace platform::folderaccess {

// The folder the user chose, made with its missing parents (links on the way
// are followed: the user named them); NoHandle and `error` (an errno) on failure.
NativeHandle openRoot(const std::string &path, unsigned mode, int &error);

enum class Outcome { Opened, Missing, Link, NotAFolder, Failed };
// The folder `name` inside `folder`, never through a link.
NativeHandle openBelow(NativeHandle folder, const std::string &name, Outcome &outcome);
// Makes the folder `name` inside `folder`; false when something stands there or it failed.
bool makeBelow(NativeHandle folder, const std::string &name, unsigned mode);
void close(NativeHandle handle);

} // namespace platform::folderaccess
