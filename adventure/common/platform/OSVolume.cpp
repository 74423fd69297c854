/*
 * Lists mounted file systems by parsing a mount table in the kernel's mountinfo form.
 * OSListVolumes splits each line, undoes its escapes, drops pseudo file systems and converts the
 * mount point to the code page. It then asks FindLabel for a label and IsRemovableDevice for the
 * removable flag, and hands the result to the visitor. The three paths read come from one source
 * record, which OSSetVolumeSource can swap through an atomic pointer.
 */
#include "platform/OSVolume.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/OSCodePage.h"
#include "platform/OSFile.h"

namespace {
const OSVolumeSource kSystemSource = {"/proc/self/mountinfo", "/dev/disk/by-label", "/sys/block"};
// Null stands for kSystemSource, so the default needs no setup call.
std::atomic<const OSVolumeSource*> gSource{nullptr};

const char* const kPseudoTypes[] = {
    "proc",      "sysfs",     "devtmpfs", "devpts",  "tmpfs",      "securityfs", "cgroup",   "cgroup2",
    "pstore",    "efivarfs",  "bpf",      "debugfs", "tracefs",    "mqueue",     "hugetlbfs", "configfs",
    "fusectl",   "autofs",    "binfmt_misc", "rpc_pipefs", "nsfs", "ramfs",      "selinuxfs", "squashfs",
    "fuse.gvfsd-fuse", "fuse.portal", "nfsd",  "devfs",      "sockfs",     "pipefs",
};

// Types that count as removable whatever their device is; IsRemovableDevice is not asked about
// them.
const char* const kRemoteTypes[] = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "afs", "ceph", "glusterfs", "davfs",
    "fuse.rclone",
};

bool InList(const char* type, const char* const* list, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(type, list[i]) == 0)
            return true;
    return false;
}

// Undoes the kernel's octal escapes (\040 for a space) in place.
void DecodeOctal(char* text)
{
    // The output is never longer than the input, so writing through out cannot overtake the
    // reading pointer p.
    char* out = text;
    for (const char* p = text; *p != '\0';) {
        // The first digit stops at 3 so that the value fits a byte: \377 is 3*64 + 7*8 + 7 = 255.
        // The tests run left to right and stop at the terminator, so a backslash near the end of
        // the text is copied as it is.
        if (p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' && p[3] <= '7') {
            *out++ = static_cast<char>((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
            p += 4;
        } else {
            *out++ = *p++;
        }
    }
    *out = '\0';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Undoes the device manager's escapes (\x20 for a space) in place.
void DecodeHex(char* text)
{
    char* out = text;
    for (const char* p = text; *p != '\0';) {
        // HexValue gives -1 for the terminator, so a cut-off escape is not read past its end. For
        // \x20 the value is 2*16 + 0 = 32.
        if (p[0] == '\\' && p[1] == 'x' && HexValue(p[2]) >= 0 && HexValue(p[3]) >= 0) {
            *out++ = static_cast<char>(HexValue(p[2]) * 16 + HexValue(p[3]));
            p += 4;
        } else {
            *out++ = *p++;
        }
    }
    *out = '\0';
}

// Splits a line at spaces into at most max fields; returns the count.
int SplitFields(char* line, char** fields, int max)
{
    int n = 0;
    char* save = nullptr;
    // strtok_r writes terminators into line and the fields point into it, so they last as long as
    // the caller's buffer is left alone. Runs of separators count as one.
    for (char* field = strtok_r(line, " \t\n", &save); field != nullptr && n < max;
         field = strtok_r(nullptr, " \t\n", &save))
        fields[n++] = field;
    return n;
}

// The label whose link in the label folder leads to device.
bool FindLabel(const char* labelFolder, const char* device, char* label, size_t size)
{
    char wanted[PATH_MAX];
    // Both sides are resolved to real paths, so a device named through a link still matches. A
    // device that is no existing path has no label here.
    if (::realpath(device, wanted) == nullptr)
        return false;
    DIR* dir = ::opendir(labelFolder);
    if (dir == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        char link[PATH_MAX];
        char target[PATH_MAX];
        if (std::snprintf(link, sizeof link, "%s/%s", labelFolder, entry->d_name) >= static_cast<int>(sizeof link))
            continue;
        if (::realpath(link, target) == nullptr || std::strcmp(target, wanted) != 0)
            continue;
        // Checked on the escaped name, which is at least as long as the decoded one, so both the
        // copy and the decoding fit.
        if (std::strlen(entry->d_name) >= size)
            continue;
        std::strcpy(label, entry->d_name);
        DecodeHex(label);
        found = true;
        break;
    }
    ::closedir(dir);
    return found;
}

bool ReadFlag(const char* path)
{
    FILE* f = std::fopen(path, "r");
    if (f == nullptr)
        return false;
    const int c = std::fgetc(f);
    std::fclose(f);
    // An empty file gives EOF, which counts as not removable.
    return c == '1';
}

// Whether the block device of device (a whole disk or one of its
// partitions) is removable. Disc drives count with the fixed drives.
bool IsRemovableDevice(const char* blockFolder, const char* device)
{
    char resolved[PATH_MAX];
    const char* name = device;
    if (::realpath(device, resolved) != nullptr)
        name = resolved;
    const char* slash = std::strrchr(name, '/');
    if (slash != nullptr)
        name = slash + 1;
    // Names starting with "sr" are the disc drives.
    if (name[0] == '\0' || std::strncmp(name, "sr", 2) == 0)
        return false;
    char path[PATH_MAX];
    if (std::snprintf(path, sizeof path, "%s/%s/removable", blockFolder, name) >= static_cast<int>(sizeof path))
        return false;
    struct stat st;
    // A whole disk has its own folder here: sdb is answered by sdb/removable.
    if (::stat(path, &st) == 0)
        return ReadFlag(path);
    // A partition: its folder lies inside the folder of its disk.
    DIR* dir = ::opendir(blockFolder);
    if (dir == nullptr)
        return false;
    bool removable = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        char partition[PATH_MAX];
        if (std::snprintf(partition, sizeof partition, "%s/%s/%s", blockFolder, entry->d_name, name) >=
            static_cast<int>(sizeof partition))
            continue;
        // For sdb1 the scan finds the folder sdb/sdb1 and then reads sdb/removable, since the flag
        // belongs to the disk. The first disk that holds the partition decides.
        if (::stat(partition, &st) == 0 && S_ISDIR(st.st_mode)) {
            removable = std::snprintf(path, sizeof path, "%s/%s/removable", blockFolder, entry->d_name) <
                            static_cast<int>(sizeof path) &&
                        ReadFlag(path);
            break;
        }
    }
    ::closedir(dir);
    return removable;
}
} // namespace

void OSSetVolumeSource(const OSVolumeSource* source)
{
    gSource.store(source);
}

bool OSListVolumes(bool (*visit)(void* context, const OSVolumeInfo& volume), void* context)
{
    // Loaded once, so a source swapped during the listing does not mix two sets of paths.
    const OSVolumeSource* source = gSource.load();
    if (source == nullptr)
        source = &kSystemSource;
    FILE* table = std::fopen(source->mountTable, "r");
    if (table == nullptr)
        return false;
    char line[8192];
    while (std::fgets(line, sizeof line, table) != nullptr) {
        char* fields[64];
        const int n = SplitFields(line, fields, 64);
        // id, parent, device numbers, root, mount point, options, optional
        // fields, "-", type, source, super options.
        int dash = -1;
        // The optional fields vary in number, so the type is found from the dash. In "36 35 8:17 /
        // /mnt/a rw shared:1 - vfat /dev/sdb1 rw" the dash is field 7, the type field 8 and the
        // device field 9.
        for (int i = 6; i < n; ++i)
            if (std::strcmp(fields[i], "-") == 0) {
                dash = i;
                break;
            }
        if (n < 5 || dash < 0 || dash + 2 >= n)
            continue;
        char* mountPoint = fields[4];
        char* type = fields[dash + 1];
        char* device = fields[dash + 2];
        // Decoded after the split, because a decoded space would otherwise have cut the path in
        // two.
        DecodeOctal(mountPoint);
        DecodeOctal(device);
        // An escaped zero ("\000") can leave an empty mount point.
        if (mountPoint[0] == '\0')
            continue;
        if (InList(type, kPseudoTypes, sizeof kPseudoTypes / sizeof kPseudoTypes[0]))
            continue;
        OSVolumeInfo volume{};
        bool exact = false;
        char root[OSMaxNativePath];
        // "/" stays as it is and "/mnt/a" becomes "/mnt/a/". Looking at the last character relies
        // on the mount point not being empty.
        const int written = std::snprintf(root, sizeof root, "%s%s", mountPoint,
                                          mountPoint[std::strlen(mountPoint) - 1] == '/' ? "" : "/");
        if (written <= 0 || written >= static_cast<int>(sizeof root))
            continue;
        // The root must convert exactly, or it would name another path; the label below is for
        // show and may lose characters.
        if (OSUTF8ToCodePage(root, volume.root, sizeof volume.root, &exact) < 0 || !exact)
            continue;
        char label[OSMaxNativePath] = "";
        if (!FindLabel(source->labelFolder, device, label, sizeof label)) {
            const char* last = std::strrchr(mountPoint, '/');
            // For "/mnt/a" this gives "a", for "/" an empty label.
            std::snprintf(label, sizeof label, "%s", last != nullptr ? last + 1 : mountPoint);
        }
        if (OSUTF8ToCodePage(label, volume.label, sizeof volume.label) < 0)
            volume.label[0] = '\0';
        const bool disc = std::strcmp(type, "iso9660") == 0 || std::strcmp(type, "udf") == 0;
        // A device not starting with "/" is no local device path, so the block folder is not
        // searched for it.
        volume.removable = InList(type, kRemoteTypes, sizeof kRemoteTypes / sizeof kRemoteTypes[0]) ||
                           (!disc && device[0] == '/' && IsRemovableDevice(source->blockFolder, device));
        // Stopping early is the visitor's choice and not a failure, so the function still returns
        // true.
        if (!visit(context, volume))
            break;
    }
    std::fclose(table);
    return true;
}
