/*
 * Walks down from the user's personal folder to the save folder, making the two lower levels when
 * they are missing, and keeps the result in one file-wide directory. TBInitializeSaveFolder fills
 * that directory, and the getters only hand it out, so they depend on that call having succeeded.
 */
#include "game/TBSaveFolder.h"

#include "foundation/uu/UUCopyString.h"
#include "platform/OSMessageBox.h"

namespace {
UUDirectory gSaveFolder;

constexpr const char* kCompanyFolder = "Quorrel Interactive";
constexpr const char* kProgramFolder = "Tamsel Brovaldi";

// The short form of a folder where the system gives one, else the folder.
UUDirectory ShortForm(const UUDirectory& folder)
{
    char path[kUUMaxPath];
    return UUGetShortPath(folder, path, sizeof path) ? UUDirectory(path) : folder;
}

bool FindSaveFolder(UUDirectory& out)
{
    out.Clear();
    UUDirectory personal;
    if (!UUGetPersonalDirectory(personal))
        return false;
    personal = ShortForm(personal);
    UUDirectory company;
    // The personal folder must already exist; only the two levels below it are ever made. The
    // chain stops at the first step that fails.
    return UUDirectoryExists(personal) && TBFindOrCreateSubfolder(personal, kCompanyFolder, company) &&
           TBFindOrCreateSubfolder(company, kProgramFolder, out);
}
}  // namespace

bool TBFindOrCreateSubfolder(const UUDirectory& parent, const char* name, UUDirectory& out)
{
    const UUDirectory shortParent = ShortForm(parent);
    if (UUFindSubdirectory(shortParent, name, out))
        return true;
    UUDirectory made;
    if (!UUCreateSubdirectory(shortParent, name, made)) {
        out.Clear();
        return false;
    }
    out = ShortForm(made);
    return out.IsValid();
}

bool TBInitializeSaveFolder()
{
    if (FindSaveFolder(gSaveFolder))
        return true;
    // The search writes straight into the shared directory, so it is emptied here to keep the
    // getters from giving a leftover path.
    gSaveFolder.Clear();
    OSMessageBox(nullptr, kTBNoSaveFolderText, kTBErrorCaption, OS_MB_OK | OS_MB_ICONERROR);
    return false;
}

const UUDirectory& TBGetSaveDirectory()
{
    return gSaveFolder;
}

char* TBGetSaveFolder(char* buffer)
{
    UUCopyString(gSaveFolder.Get(), buffer, kUUMaxPath);
    return buffer;
}

char* TBGetSaveFileExtension(char* buffer)
{
    UUCopyString(".dat", buffer, kUUMaxPath);
    return buffer;
}
