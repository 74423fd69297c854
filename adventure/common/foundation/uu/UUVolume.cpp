/*
 * Gathers the system's volumes into a list through a callback, then hands them to a processor in
 * two passes over that list. The search by label is one such processor: it ends the walk at its
 * first match and keeps that root for the caller.
 */
#include "foundation/uu/UUVolume.h"

#include "foundation/uu/UUVector.h"
#include "platform/OSCodePage.h"
#include "platform/OSVolume.h"

namespace {
struct Listed {
    UUVolumeEntryInfo entry;
    bool removable;
};

bool Collect(void* context, const OSVolumeInfo& volume)
{
    auto* list = static_cast<UUVector<Listed>*>(context);
    Listed listed{};
    listed.entry.root.Set(volume.root);
    // A volume whose root is not valid is left out, but the listing goes on.
    if (!listed.entry.root.IsValid())
        return true;
    UUCopyString(volume.label, listed.entry.label, sizeof listed.entry.label);
    listed.removable = volume.removable;
    list->PushBack(listed);
    return true;
}
} // namespace

UUMatchVolumeName::UUMatchVolumeName(const char* label)
{
    UUCopyString(label, wantedLabel_, sizeof wantedLabel_);
}

bool UUMatchVolumeName::Process(const UUVolumeEntryInfo& entry)
{
    if (OSCompareIgnoringCase(entry.label, wantedLabel_) != 0)
        return true;
    foundRoot_ = entry.root;
    return false;
}

bool UUWalkVolumes(UUVolumeEntryProcessor& processor)
{
    UUVector<Listed> volumes;
    if (!OSListVolumes(Collect, &volumes) || volumes.IsEmpty())
        return false;
    for (bool removablePass : {false, true})
        for (const Listed& listed : volumes)
            if (listed.removable == removablePass && !processor.Process(listed.entry))
                return false;
    return true;
}

bool UUFindVolumeByName(const char* label, UUDirectory& root)
{
    UUMatchVolumeName match(label);
    UUWalkVolumes(match);
    // The walk's result is no help here, since false means either a match or no volumes; the root
    // tells them apart.
    root = match.foundRoot_;
    return root.IsValid();
}
