/*
 * Runs the volume walk and the search by name against a made-up system instead of the machine's
 * own mounts. FakeVolumes writes the files that the platform layer reads and points it at them
 * through OSSetVolumeSource, a setting that would outlast the test if the destructor did not clear
 * it. Device comes first, because Label and Mount take the path it returns. A Recorder then
 * receives each volume as the walk reports it, and the tests compare roots, labels and their
 * order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/uu/UUVolume.h"
#include "platform/OSVolume.h"
#include "support/foundation/TempFolder.h"

namespace {
// A fake system: a mount table, label links and block devices in a
// temporary tree.
class FakeVolumes {
public:
    // source_ holds raw pointers into the three strings, and the platform layer gets the address
    // of source_, so none of them may change or move while the fake is in use. The mount table
    // itself is not written until the first Mount.
    FakeVolumes()
    {
        temp_.MakeFolder("dev");
        temp_.MakeFolder("by-label");
        temp_.MakeFolder("block");
        mountTable_ = temp_.Path("mountinfo").string();
        labels_ = temp_.Path("by-label").string();
        blocks_ = temp_.Path("block").string();
        source_ = {mountTable_.c_str(), labels_.c_str(), blocks_.c_str()};
        OSSetVolumeSource(&source_);
    }
    // Runs before the members are destroyed, so the source is dropped while its strings and folder
    // still exist.
    ~FakeVolumes() { OSSetVolumeSource(nullptr); }

    // A device node (a plain file here), with a block folder saying whether
    // it is removable; a partition lies inside its disk's folder.
    std::string Device(const std::string& name, bool removable, const std::string& disk = "")
    {
        temp_.WriteFile("dev/" + name, "");
        if (disk.empty()) {
            temp_.MakeFolder("block/" + name);
            temp_.WriteFile("block/" + name + "/removable", removable ? "1\n" : "0\n");
        } else {
            temp_.MakeFolder("block/" + disk + "/" + name);
            // The flag goes into the disk's folder, not the partition's: for sdb1 on sdb it is
            // block/sdb/removable, so it has to be found one level up.
            temp_.WriteFile("block/" + disk + "/removable", removable ? "1\n" : "0\n");
        }
        return temp_.Path("dev/" + name).string();
    }
    void Label(const std::string& escapedLabel, const std::string& device)
    {
        std::filesystem::create_symlink(device, temp_.Path("by-label/" + escapedLabel));
    }
    void Mount(const std::string& mountPoint, const std::string& type, const std::string& device)
    {
        // As the first call, Mount("/proc", "proc", "proc") writes "20 1 8:0 / /proc rw,relatime
        // shared:1 - proc proc rw". The mount point goes in as given, so the caller escapes it.
        lines_ += std::to_string(20 + count_) + " 1 8:" + std::to_string(count_) + " / " + mountPoint +
                  " rw,relatime shared:1 - " + type + " " + device + " rw\n";
        ++count_;
        temp_.WriteFile("mountinfo", lines_);
    }

private:
    TempFolder temp_;
    std::string mountTable_;
    std::string labels_;
    std::string blocks_;
    OSVolumeSource source_{};
    std::string lines_;
    int count_ = 0;
};

class Recorder : public UUVolumeEntryProcessor {
public:
    bool Process(const UUVolumeEntryInfo& entry) override
    {
        roots.emplace_back(entry.root.Get());
        labels.emplace_back(entry.label);
        // The volume is recorded before this decision, so the one that stops the walk is in the
        // lists too. With an empty stopAt the walk runs to its end.
        return stopAt.empty() || labels.back() != stopAt;
    }
    std::vector<std::string> roots;
    std::vector<std::string> labels;
    std::string stopAt;
};
} // namespace

TEST(Volume, FixedVolumesComeBeforeRemovableAndRemoteOnes)
{
    FakeVolumes fake;
    // sr0 is marked removable, so the flag alone would place it after /home; its disc file system
    // is what brings it to the front.
    const std::string disc = fake.Device("sr0", true);
    const std::string disk = fake.Device("sda1", false, "sda");
    const std::string stick = fake.Device("sdb1", true, "sdb");
    fake.Label("TAMSEL", disc);
    // A space is \x20 in a link name but \040 in the mount table, so this stick needs both
    // decodings.
    fake.Label("My\\x20Stick", stick);
    fake.Mount("/media/user/TAMSEL", "iso9660", disc);
    fake.Mount("/proc", "proc", "proc");
    fake.Mount("/", "ext4", disk);
    fake.Mount("/run", "tmpfs", "tmpfs");
    fake.Mount("/media/user/My\\040Stick", "vfat", stick);
    fake.Mount("/net/share", "nfs4", "server:/export");
    fake.Mount("/home", "ext4", disk);

    Recorder recorder;
    ASSERT_TRUE(UUWalkVolumes(recorder));
    // Disc drives go with the fixed disks, in the table's order.
    EXPECT_EQ(recorder.roots, (std::vector<std::string>{"/media/user/TAMSEL/", "/", "/home/", "/media/user/My Stick/",
                                                         "/net/share/"}));
    // Labels from the label links, else the mount point's last component.
    EXPECT_EQ(recorder.labels, (std::vector<std::string>{"TAMSEL", "", "home", "My Stick", "share"}));

    Recorder stopper;
    stopper.stopAt = "home";
    EXPECT_FALSE(UUWalkVolumes(stopper));
    // The three are TAMSEL, the root with its empty label, and home, on which the walk stopped;
    // the stick and the share are not reached.
    EXPECT_EQ(stopper.labels.size(), 3u);
}

TEST(Volume, RemovablePartitionsAndDiscImages)
{
    FakeVolumes fake;
    const std::string card = fake.Device("mmcblk0p1", true, "mmcblk0");
    const std::string image = fake.Device("loop3", false);
    const std::string stickDisc = fake.Device("sdc", true);
    fake.Mount("/media/card", "exfat", card);
    fake.Mount("/media/image", "iso9660", image);
    // A disc file system on a removable device still counts as a disc.
    fake.Mount("/media/usbdisc", "udf", stickDisc);
    Recorder recorder;
    ASSERT_TRUE(UUWalkVolumes(recorder));
    EXPECT_EQ(recorder.roots, (std::vector<std::string>{"/media/image/", "/media/usbdisc/", "/media/card/"}));
}

TEST(Volume, FindingTheDiscIgnoresCase)
{
    FakeVolumes fake;
    const std::string disc = fake.Device("sr0", true);
    fake.Label("TAMSEL", disc);
    fake.Mount("/media/cdrom", "iso9660", disc);
    // The old value shows that a hit overwrites the directory. The last lines show that a miss
    // leaves it invalid instead of keeping the earlier hit.
    UUDirectory root("/stale");
    ASSERT_TRUE(UUFindVolumeByName("Tamsel", root));
    EXPECT_STREQ(root.Get(), "/media/cdrom/");
    ASSERT_TRUE(UUFindVolumeByName("tamsel", root));
    EXPECT_FALSE(UUFindVolumeByName("Explore", root));
    EXPECT_FALSE(root.IsValid());
}

TEST(Volume, ALabelOnlyAsTheMountPointsName)
{
    FakeVolumes fake;
    const std::string image = fake.Device("loop0", false);
    // There is no label link, so the name to match is the last component of the mount point, and
    // its case is ignored as well.
    fake.Mount("/mnt/tamsel", "iso9660", image);
    UUDirectory root;
    ASSERT_TRUE(UUFindVolumeByName("TAMSEL", root));
    EXPECT_STREQ(root.Get(), "/mnt/tamsel/");
}

TEST(Volume, NoVolumesOrNoTable)
{
    FakeVolumes fake;
    fake.Mount("/proc", "proc", "proc");
    Recorder recorder;
    // False has several causes: no volume in the table, as here, no table at all, as below, or a
    // processor that stopped the walk.
    EXPECT_FALSE(UUWalkVolumes(recorder));
    const OSVolumeSource missing = {"/nonexistent/mountinfo", "/nonexistent", "/nonexistent"};
    OSSetVolumeSource(&missing);
    EXPECT_FALSE(UUWalkVolumes(recorder));
    EXPECT_TRUE(recorder.roots.empty());
}

TEST(Volume, DamagedMountTableLinesAreSkipped)
{
    FakeVolumes fake;
    const std::string disk = fake.Device("sda1", false, "sda");
    fake.Mount("/", "ext4", disk);
    TempFolder extra;
    // Short lines, a line without the separator, a separator at the end.
    const std::string table = "1 2\n\n3 4 5:6 / /x rw - \n7 8 9:0 / /y rw shared:1 ext4 /dev/x rw\n"
                              "7 8 9:0 / /z\\ rw - ext4\n"
                              "5 5 5:5 / \\000 rw - ext4 /dev/x rw\n"
                              "9 9 9:9 / / rw - ext4 " + disk + " rw\n";
    extra.WriteFile("mountinfo", table);
    const std::string path = extra.Path("mountinfo").string();
    const OSVolumeSource source = {path.c_str(), "/nonexistent", "/nonexistent"};
    // Replaces the fake's own source, so its "/" line is not read and the root found below can
    // only come from the extra table. The fake's destructor clears this setting too.
    OSSetVolumeSource(&source);
    Recorder recorder;
    ASSERT_TRUE(UUWalkVolumes(recorder));
    // Only the last line is whole, and it is reported even though the label and block folders do
    // not exist.
    EXPECT_EQ(recorder.roots, (std::vector<std::string>{"/"}));
}
