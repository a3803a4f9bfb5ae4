// Fills the stand-in registry as an earlier add run would have.
#pragma once

#include <string>
#include <vector>

// Registers a small declaration under each of |names| in the registry at
// |root|, through the stand-in library, as an earlier add run would have.
void register_names(const std::string &root, const std::vector<std::string> &names);
