// Files of the data folder: the person's schedules, notes and summaries, for
// their eyes only. Folders are made 0700 and files 0600, and what is read or
// copied from there is a regular file reached without a link, so that a link
// or a FIFO planted under a backup's name neither hands out a file from
// elsewhere nor blocks a thread.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "shell/files.hpp"

namespace trelvik {

using shell::Fd;

// A new file of mode 0600 under `path`, never one reached through a link. A
// name already taken (a file left by a failed write, or a link put there) is
// removed first: unlinking a link removes the link, not what it points at.
// An empty Fd with errno on failure.
Fd create_private_file(const std::filesystem::path& path);
// The same for the name `name` in the folder `dir`.
Fd create_private_file_at(int dir, const std::string& name);

// True when `path` itself is a symbolic link.
bool is_link(const std::filesystem::path& path);

// Copies the regular file `from` of the folder `from_dir` (never through a
// link) to a new private file `to` of the folder `to_dir`, replacing a file
// or link of that name.
std::error_code copy_regular_file(int from_dir, const std::string& from, int to_dir, const std::string& to);

// Makes `dir` (with missing parents, those with the usual mode) and gives it
// mode 0700; an existing folder is narrowed to 0700. A link in its place is
// refused (ELOOP), unless `links` is `follow` (the data folder itself, which a
// person may have moved elsewhere and linked).
enum class FolderLink { refuse, follow };
std::error_code make_private_folder(const std::filesystem::path& dir, FolderLink links = FolderLink::refuse);
// The folder `name` of the folder `dir`, made when missing, narrowed to 0700
// and opened; never a link in its place. An empty Fd with errno on failure.
Fd make_private_folder_at(int dir, const std::string& name);

// The data folder at start: made when missing, then the folder and every
// folder under it 0700 and every file 0600, links neither followed nor
// changed. Only modes that differ are written. Failures are skipped: a file
// that cannot be changed is no reason not to start.
void secure_data_folder(const std::filesystem::path& dir);

}  // namespace trelvik
