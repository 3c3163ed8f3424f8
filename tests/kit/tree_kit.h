// What a folder holds, as the library tests compare it before and after a
// run.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace morvane::kit {

// Every file, link and folder below a folder: its relative name (with '/')
// and, for a file, its bytes with the time stamp of a document's comment
// masked; a folder is "/", a link "-> " and its target.
using Tree = std::map<std::string, std::string>;

// The text with the time stamp after " disassembled by Morvane " masked.
std::string MaskTime(std::string text);
Tree Snapshot(const std::string& dir);
// The relative names of the tree, in order.
std::vector<std::string> Names(const Tree& tree);
// A relative name, or a text of them, with the system's separator, as a
// library run names the files it finds.
std::string Host(std::string names);

}  // namespace morvane::kit
