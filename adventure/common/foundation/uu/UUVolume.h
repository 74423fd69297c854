#pragma once
// The walk over the volumes, and the search for the data disc by its label.
#include "foundation/uu/UUCopyString.h"
#include "foundation/uu/UUDirectory.h"

struct UUVolumeEntryInfo {
    // The volume's root folder (its mount point).
    UUDirectory root;
    char label[kUUMaxPath];
};

class UUVolumeEntryProcessor {
public:
    virtual ~UUVolumeEntryProcessor() = default;
    // True to go on with the walk.
    virtual bool Process(const UUVolumeEntryInfo& entry) = 0;
};

// Stops at the first volume whose label equals the wanted one ignoring case.
class UUMatchVolumeName : public UUVolumeEntryProcessor {
public:
    explicit UUMatchVolumeName(const char* wantedLabel);
    bool Process(const UUVolumeEntryInfo& entry) override;

    UUDirectory foundRoot_;
    char wantedLabel_[kUUMaxPath];
};

// Hands every volume to the processor: first the fixed ones, then the
// removable and remote ones, each in the order of the mount table. False
// when there is none or the processor stopped the walk.
bool UUWalkVolumes(UUVolumeEntryProcessor& processor);

// The root of the volume labelled label (ignoring case); empty and false
// when there is none.
bool UUFindVolumeByName(const char* label, UUDirectory& root);
