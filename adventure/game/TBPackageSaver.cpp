#include "game/TBPackageSaver.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/uu/UUCRC32.h"
#include "foundation/uu/UUCopyString.h"
#include "foundation/uu/UUMemoryStream.h"
#include "platform/OSError.h"

namespace {
const UUCRC32& Checksum()
{
    static const UUCRC32 checksum;
    return checksum;
}

// The length of the text in a header buffer: up to its first zero byte.
size_t HeaderTextLength(const char* text)
{
    const void* zero = std::memchr(text, 0, TBPackageSaver::kHeaderSize);
    return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text)
                           : static_cast<size_t>(TBPackageSaver::kHeaderSize);
}

// The highest number a kept copy gets before saving gives up.
constexpr int32_t kMaxKeptCopies = 100;
}  // namespace

TBPackageSaver::TBPackageSaver(const UUDirectory& folder, const char* fileName, const char* headerText, uint8_t version)
    : version_(version), folder_(folder), file_(ALMake<UUFile>())
{
    std::memcpy(header_, headerText, sizeof header_);
    if (fileName == nullptr || !UUCopyString(fileName, fileName_, sizeof fileName_))
        fileName_[0] = '\0';
    if (file_->Open(folder_, fileName_, UUFileModeOpenAlways))
        file_->Lock();
}

TBPackageSaver::~TBPackageSaver() = default;

void TBPackageSaver::AddPackage(TBSavePackage* package, int32_t id)
{
    packages_.EraseKey(id);
    packages_.Emplace(id, UUOwned<TBSavePackage>(package));
}

TBSavePackage* TBPackageSaver::GetPackage(int32_t id) const
{
    auto found = packages_.Find(id);
    return found != packages_.End() ? found->second.Get() : nullptr;
}

bool TBPackageSaver::Load()
{
    bool ok = file_->Seek(0, UUSeekStart) && ReadHeader(*file_);
    for (auto it = packages_.Begin(); ok && it != packages_.End(); ++it)
        ok = it->second->Read(*file_);
    // Bytes after the last package are covered by the checksum and dropped
    // by the next save.
    if (!ok)
        ResetAfterFailure();
    return ok;
}

bool TBPackageSaver::ReadHeader(UURandomAccessStream& stream)
{
    char text[kHeaderSize];
    if (!stream.Read(text, kHeaderSize))
        return false;
    const size_t length = HeaderTextLength(text);
    if (length != HeaderTextLength(header_) || std::memcmp(text, header_, length) != 0)
        return false;
    uint8_t version = 0;
    if (!stream.ReadByte(version) || version != version_)
        return false;
    uint32_t stored = 0;
    if (!stream.ReadByteOrderMark() || !stream.ReadLong(stored))
        return false;
    const uint32_t computed = ComputeChecksum(stream);
    return stream.GetError() == 0 && computed == stored;
}

uint32_t TBPackageSaver::ComputeChecksum(UURandomAccessStream& stream) const
{
    int64_t position = -1;
    int64_t size = -1;
    if (!stream.Tell(&position) || !stream.GetSize(&size))
        return 0;
    const uint32_t value = Checksum().Update(stream, size > position ? size - position : 0, 0);
    stream.Seek(position, UUSeekStart);
    return value;
}

void TBPackageSaver::ResetAfterFailure()
{
    // Nothing is cut: a file that held anything is kept whole for the
    // player to recover, and moved aside by the first save.
    file_->SetError(0);
    int64_t size = 0;
    if (file_->IsOpen() && file_->GetSize(&size) && size > 0)
        damaged_ = true;
    file_->SetError(0);
    for (auto& entry : packages_)
        entry.second->Reset();
}

bool TBPackageSaver::WriteHeader(UURandomAccessStream& stream)
{
    if (!stream.Write(header_, kHeaderSize) || !stream.WriteByte(version_) || !stream.WriteByteOrderMark() ||
        !stream.Tell(&checksumPosition_))
        return false;
    // A zero placeholder: the checksum of the bytes from here, with it in
    // front, equals that of the bytes after it.
    return stream.WriteLong(uint32_t{0});
}

bool TBPackageSaver::WriteAll(UURandomAccessStream& stream)
{
    if (!WriteHeader(stream))
        return false;
    for (auto& entry : packages_)
        if (!entry.second->Write(stream))
            return false;
    if (!stream.Seek(checksumPosition_, UUSeekStart))
        return false;
    const uint32_t checksum = ComputeChecksum(stream);
    return stream.GetError() == 0 && stream.WriteLong(checksum);
}

bool TBPackageSaver::KeepDamagedFile(char* keptName, int32_t size)
{
    for (int32_t copy = 1; copy <= kMaxKeptCopies; ++copy) {
        char suffix[32];
        if (copy == 1)
            std::snprintf(suffix, sizeof suffix, ".damaged");
        else
            std::snprintf(suffix, sizeof suffix, ".damaged.%d", static_cast<int>(copy));
        if (!UUCopyString(fileName_, keptName, size) || !UUAppendString(suffix, keptName, size))
            return false;
        const int32_t error = UURenameEntryIfFree(folder_, fileName_, keptName);
        if (error == 0)
            return true;
        if (error == OSErrorFileNotFound) {
            // Someone took the file away: there is nothing left to keep.
            keptName[0] = '\0';
            return true;
        }
        if (error != OSErrorAlreadyExists)
            return false;
    }
    return false;
}

bool TBPackageSaver::Save()
{
    if (file_->GetError() != 0 || !file_->IsOpen())
        return false;
    // The whole file is made in memory, then written at once.
    UUMemoryStream bytes;
    if (!WriteAll(bytes))
        return false;
    UUOwned<UUReplacingFile> replacement(ALMake<UUReplacingFile>());
    bool ok = replacement->OpenReplacing(folder_, fileName_) && replacement->Lock() &&
              replacement->Write(bytes.GetData(), bytes.GetCount());
    char kept[kUUMaxPath] = "";
    if (ok && damaged_)
        ok = KeepDamagedFile(kept, sizeof kept);
    if (ok)
        ok = replacement->Commit();
    if (!replacement->HasReplaced()) {
        // The old file is put back where it was.
        if (kept[0] != '\0')
            UURenameEntryIfFree(folder_, kept, fileName_);
        return false;
    }
    if (damaged_ && kept[0] != '\0')
        std::fprintf(stderr, "The save file %s%s could not be loaded; its bytes are kept in %s%s\n", folder_.Get(),
                     fileName_, folder_.Get(), kept);
    damaged_ = false;
    // The new file, still locked, is the saver's file from now on; the old
    // one closes.
    file_ = UUOwned<UUFile>(std::move(replacement));
    // A folder that could not be written through is this save's failure,
    // not the file's.
    file_->SetError(0);
    return ok;
}
