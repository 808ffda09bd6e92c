#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The program's own files in its folder, how a new one is put in place, and starting one.
inline constexpr const char* kProgramFileName = "pelmix";
// A downloaded program is saved under this name, started, and renames itself over the program.
inline constexpr const char* kUpgradeCopyFileName = "zup";

// A name that stays inside the folder it is put in: no separator, not "." or "..", not empty.
bool isPlainFileName(std::string_view name);

// The user may create files in the folder.
bool folderWritable(const std::string& folder);

// Writes the bytes to a new file beside path, gives it the mode, flushes it to the disk and
// renames it over path: a crash leaves either the old file or the whole new one. 0, or the
// errno of the step that failed (nothing is left behind then).
int putFileInPlace(const std::string& path, std::string_view bytes, mode_t mode);

// Starts the program at path with these arguments (after its own name), without waiting for
// it. False when it could not be started.
bool startProgram(const std::string& path, const std::vector<std::string>& args);
