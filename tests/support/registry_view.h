// Reads the stand-in registry the way a person would look at it: which
// declarations a producer has, and what each one holds.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/event2/registry_name_reader.h"

// Directory of the tool's producer below |root|.
std::string producer_dir(const std::string &root);

// Path of the declaration file of |name| below |root|.
std::string declaration_path(const std::string &root, const std::string &name);

// Every declaration file of the tool's producer: its name, as stored in the
// file, mapped to the file's full text.
std::map<std::string, std::string> registry_contents(const std::string &root);

// Every entry of the producer's directory, declaration or not, sorted.
std::vector<std::string> producer_entries(const std::string &root);

// One field of one group of a declaration file, or "<absent>".
std::string declaration_field(const std::string &root, const std::string &name,
                              const std::string &group, const std::string &field);

// Every declaration file of the tool's producer, by file name, with its text;
// cheaper than registry_contents when only whole-file equality matters.
std::map<std::string, std::string> registry_files(const std::string &root);
