#pragma once
// Volumes: the mounted file systems, with their labels and whether their
// device is removable (or the file system is remote).
#include <cstdint>

// Where the layer reads about volumes. Tests give a tree of their own.
struct OSVolumeSource {
    // The mount table in the kernel's mountinfo form.
    const char* mountTable;
    // A folder of links named by volume label, each to its device.
    const char* labelFolder;
    // A folder with one folder per block device holding a "removable" file.
    const char* blockFolder;
};

// Replaces the source (null restores /proc/self/mountinfo,
// /dev/disk/by-label and /sys/block). The source must outlive its use.
void OSSetVolumeSource(const OSVolumeSource* source);

struct OSVolumeInfo {
    // The mount point in the code page, ending with "/".
    char root[260];
    // The label in the code page: the device's label, else the last
    // component of the mount point (empty for "/").
    char label[260];
    // On a removable device (a stick, a card; disc drives do not count), or
    // a remote file system.
    bool removable;
};

// Calls visit for each volume, in the order of the mount table, until it
// returns false. Pseudo file systems (proc, sysfs, tmpfs, ...) and mount
// points the code page cannot show are left out. Returns false when the
// mount table cannot be read.
bool OSListVolumes(bool (*visit)(void* context, const OSVolumeInfo& volume), void* context);
