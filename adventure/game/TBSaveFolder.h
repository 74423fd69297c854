#pragma once
// The save folder: "Quorrel Interactive/Tamsel Brovaldi/" in the user's
// personal folder, found or made once when the program starts.
#include "foundation/uu/UUDirectory.h"

// The caption and text of the box shown when no save folder can be had.
inline constexpr const char* kTBErrorCaption = "Tamsel Brovaldi Error";
inline constexpr const char* kTBNoSaveFolderText = "Could not get or create a the personal share folder";

// Finds or makes the save folder; the program calls it first. When it can
// be neither found nor made, the error box is shown and the result is false
// (the program then ends with a non-zero code).
bool TBInitializeSaveFolder();
// Finds folder + name as a folder, or makes it; false when neither can be
// done.
bool TBFindOrCreateSubfolder(const UUDirectory& parent, const char* name, UUDirectory& out);
// Copy the save folder (empty before TBInitializeSaveFolder succeeds) and
// the save-file extension ".dat" into a buffer of kUUMaxPath bytes, and give
// the buffer.
char* TBGetSaveFolder(char* buffer);
char* TBGetSaveFileExtension(char* buffer);
// The save folder itself.
const UUDirectory& TBGetSaveDirectory();
