#pragma once
// Whether an emulator's folder may take our files: one we write cheats and settings into must be
// there, be a folder we can read and write, and be the player's own, so that files another user
// controls are never read as theirs nor written for them.
#include <string>

// Why Folder cannot take our files ("FOLDER: reason": missing, not a folder, not the player's own,
// not readable or writable), empty when it can.
std::string FolderRefusal(const std::string& Folder);

// Why Folder, owned by Owner, is not the player's own; empty when it is.
std::string OwnerRefusal(const std::string& Folder, unsigned Owner);

// Whether anything stands at Path, a link to nothing included: a name we would write over.
bool PathExists(const std::string& Path);
